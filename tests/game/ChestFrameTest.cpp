// The chest frame's rules, told once on a fixture level made of the shared tools only: the
// injection with its overlay and tap, the red bottle and cotton, the marker, the cutter with its
// overlay and cut, the claw's opening taps, a closing set of taps, the stapler and the end. The
// build and the opening zoom, picks, drags, early releases, the panel change, the overlays'
// pages and closes, the paced contacts, the guide arrows, the level end and the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChestProbe.h"
#include "ChestTestSupport.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"

using namespace chest_testing;

namespace {

// Plays a small chest level, built from the shared ChestScene tools, by sending touches and
// stepping time. ChestFixture supplies the tool sets and reacts to two set numbers that have no
// panel pieces: 7 starts the closing taps and 13 ends the level. Tests start the level, offer a
// set, pick a piece and move its tip onto a target, then read the private state through
// ChestProbe. A finished step leaves the number of the following set in nextPanelTool, and
// ChangePanelTool brings that set in. Positions are only worth reading once actions have settled,
// hence the many idle and touchOn waits.
constexpr int kClosingSet = 7;
constexpr int kEndSet = 13;

// One entry per set that puts pieces on the panel: its number, its pieces, its spoken prompt or
// nullptr for none, and its hint path. The injection is missing because the level opens with it; 7
// and 13 are missing because onRestock handles them.
const ChestScene::ToolSet kSets[] = {
    {2,
     {ChestScene::kRedBottleShadow, ChestScene::kRedBottle, ChestScene::kRedCap},
     "apply the iodine.mp3",
     ChestScene::HintPath{{428, 112}, {389, 507}}},
    {3,
     {ChestScene::kRedCottonShadow, ChestScene::kRedCotton},
     "rub the iodine now.mp3",
     ChestScene::HintPath{{428, 112}, {389, 507}}},
    {4,
     {ChestScene::kMarkerShadow, ChestScene::kMarker, ChestScene::kMarkerCap},
     "MAKE A MARK .mp3",
     ChestScene::HintPath{{428, 112}, {389, 730}}},
    {5,
     {ChestScene::kCutterShadow, ChestScene::kCutter},
     "lets make an incision.mp3",
     ChestScene::HintPath{{428, 112}, {389, 730}}},
    {6, {ChestScene::kPanelClaw}, nullptr, ChestScene::HintPath{{428, 112}, {389, 507}}},
    {12,
     {ChestScene::kStaplerShadow, ChestScene::kStapler},
     nullptr,
     ChestScene::HintPath{{428, 112}, {389, 507}}},
};

// Filled by a lambda run once, so the result can be const. It has to stay below kSets: objects in
// one source file are initialised in the order of their definition.
const ChestScene::ChestConfig kConfig = [] {
    ChestScene::ChestConfig c;
    c.screenName = "wardlark_ChestFixture";
    c.sets = kSets;
    // Followed after the fourth opening tap of the claw, where the change leads straight into the
    // closing taps.
    c.setAfterOpening = kClosingSet;
    c.setAfterStapler = kEndSet;
    return c;
}();

// A chest level of the shared tools only; set 7 is a closing tap stage, set 13 the end.
class ChestFixture : public ChestScene {
  public:
    static engine::Scene* scene() { return sceneOf<ChestFixture>(); }

  protected:
    // The constructor and the hooks below are protected; this opens them to SurgeryScene.
    friend class SurgeryScene;
    ChestFixture() : ChestScene(kConfig) {}

    void buildBodyContent() override {
        // Kept in chestSkin because the claw's taps swap the texture of this sprite, from
        // Chest_UpperScreen0 up to 4 and back.
        chestSkin = addBodySprite("Chest_UpperScreen0.png", {395, 516});
        addIncisionPieces();
    }
    void OnBodyTool() override {
        addBodyInjectionAndProgressBar();
        addBodyClaw({430, 582});
    }
    void OnPanelTool() override {
        addCommonPanelTools();
        addStaplerTools();
    }
    // Runs when a set is brought in. Set 7 has no tool to pick, so the taps are put in hand
    // directly and the body claw answers as soon as touch is back on. Set 13 ends the level
    // instead of offering anything.
    void onRestock(int set) override {
        if (set == kClosingSet) toolInHand = kClosingTaps;
        if (set == kEndSet) levelEnd("THE HEART SURGERY IS DONE YOU DONE A FANTASTIC JOB .mp3");
    }
};

class ChestFrameTest : public ChestLevelTest<ChestFixture> {
  protected:
    // Judges by position alone, so a hidden piece in its place still counts. Pieces not on offer
    // are parked well outside these bounds, while the margin in height lets a piece overlap the
    // screen's edge.
    bool onScreen(const engine::Node* n) const {
        Vec2 p = n->getPosition();
        return p.x >= 0 && p.x <= 768 && p.y >= -100 && p.y <= 1100;
    }
    // Needs a level that is playing with the injection on offer. A failed ASSERT leaves only this
    // helper: the failure is recorded, but the calling test goes on.
    void openInjectionOverlay() {
        pickPiece(ChestScene::kPanelInjection);
        // The pick sets the body layer moving, and a target read from it before it rests would be
        // out of date at the time of the drop.
        ASSERT_TRUE(idle(level->bodyLayer));
        Vec2 f = fingerForTip(boxCentre(ChestProbe::bodyInjection(level)), {-60, -115});
        move(f);
        up(f);
        ASSERT_EQ(ChestProbe::openSelectionLayer(level), ChestScene::kInjectionOverlay);
        ASSERT_TRUE(idle(ChestProbe::layer(ChestProbe::injectionSelection(level))));
    }
    // Unlike the injection's, this overlay opens during the move, as soon as the cutter's box
    // meets a marker line, so it is checked before the finger is lifted.
    void openCutterOverlay() {
        offer(5);
        pickPiece(ChestScene::kCutter);
        move(fingerForBox(level->piece(ChestScene::kCutter),
                          boxCentre(ChestProbe::markerLines(level)[0])));
        ASSERT_EQ(ChestProbe::openSelectionLayer(level), ChestScene::kCutterOverlay);
        up({100, 600});
        // The overlay's buttons can only be tapped at their world positions once its entry has
        // finished.
        ASSERT_TRUE(idle(ChestProbe::layer(ChestProbe::cutterSelection(level))));
    }
    int particleSystems(const char* file) {
        int n = 0;
        for (engine::Node* child : level->getChildren())
            if (auto* p = dynamic_cast<engine::ParticleSystem*>(child))
                n += p->getFileName() == file;
        return n;
    }
};

// ---------------------------------------------------------------- build and opening

TEST_F(ChestFrameTest, OpensZoomedWithOnlyTheInjectionOfferedAndTouchOffForTheZoom) {
    // Unlike startPlaying, this leaves the opening zoom running, which is what the checks that
    // follow are about.
    start();
    engine::Scene* scene = running();
    EXPECT_NEAR(level->bodyLayer->getScale(), 1.4f, 0.001);
    EXPECT_EQ(level->bodyLayer->getAnchorPoint(), Vec2(0.5f, 0.5f))
        << "the zoom pivots on the centre";
    EXPECT_FALSE(level->isTouchEnabled());
    // Goes through every panel piece, so a tool that is wrongly on offer fails as well as a
    // missing one.
    for (size_t id = 0; id < ChestProbe::panelPieces(level).size(); ++id) {
        bool shown = id == ChestScene::kPlate || id == ChestScene::kPanelInjection ||
                     id == ChestScene::kInjectionShadow;
        EXPECT_EQ(onScreen(ChestProbe::panelPieces(level)[id]), shown) << "piece " << id;
    }
    back();
    seconds(0.2);
    EXPECT_EQ(running(), scene) << "no back key during the zoom";
    // With the 0.2 s above this makes 1.4 s, when touch must still be off; it then has to come on
    // within the next 0.2 s.
    seconds(1.2);
    EXPECT_FALSE(level->isTouchEnabled());
    EXPECT_TRUE(touchOn(0.2));
    EXPECT_FLOAT_EQ(level->bodyLayer->getScale(), 1);
    EXPECT_TRUE(level->isKeypadEnabled());
    EXPECT_EQ(count("sound play Ambulance Sound.mp3"), 1);
    EXPECT_EQ(count("analytics wardlark_ChestFixture"), 1);
}

// ---------------------------------------------------------------- the panel change

TEST_F(ChestFrameTest, APanelChangeKeepsTouchOffForOneAndAHalfSecondsAndRestocksOnce) {
    startPlaying();
    // Set by hand to skip the injection step. ChangePanelTool uses the number up: it is back to 0
    // once the pieces are restocked.
    ChestProbe::nextPanelTool(level) = 2;
    level->ChangePanelTool();
    EXPECT_FALSE(level->isTouchEnabled());
    seconds(1.0);
    EXPECT_TRUE(onScreen(level->piece(ChestScene::kRedBottle))) << "restocked at 1 s";
    EXPECT_FALSE(onScreen(level->piece(ChestScene::kPanelInjection)));
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 0);
    // Reaches 1.48 s, just short of the 1.5 s, and the wait of 0.1 s after it closes the bracket
    // from the other side.
    seconds(0.48);
    EXPECT_FALSE(level->isTouchEnabled());
    EXPECT_TRUE(touchOn(0.1));
    EXPECT_EQ(ChestProbe::panelLayer(level)->getPosition(), Vec2(0, 0));
    // One change plays the sound twice, for the panel's way out and its way back.
    EXPECT_EQ(count("sound play panel Entry & Exit.mp3"), 2);
    EXPECT_EQ(count("sound play apply the iodine.mp3"), 1);
}

// ---------------------------------------------------------------- picks and early releases

TEST_F(ChestFrameTest, AToolLetGoEarlyGoesHomeInHalfASecondWithTouchOffAndItsShadowBack) {
    struct Case {
        int set, piece, shadow, tool;
    };
    // Set 0 stands for the opening, where the injection is already on offer and nothing has to be
    // brought in. A shadow of -1 marks the claw, which has none.
    const Case kCases[] = {
        {0, ChestScene::kPanelInjection, ChestScene::kInjectionShadow, ChestScene::kInjectionTool},
        {2, ChestScene::kRedBottle, ChestScene::kRedBottleShadow, ChestScene::kRedBottleTool},
        {3, ChestScene::kRedCotton, ChestScene::kRedCottonShadow, ChestScene::kRedCottonTool},
        {4, ChestScene::kMarker, ChestScene::kMarkerShadow, ChestScene::kMarkerTool},
        {5, ChestScene::kCutter, ChestScene::kCutterShadow, ChestScene::kCutterTool},
        {6, ChestScene::kPanelClaw, -1, ChestScene::kClawTool},
        {12, ChestScene::kStapler, ChestScene::kStaplerShadow, ChestScene::kStaplerTool},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tool);
        replay();
        startPlaying();
        if (c.set) offer(c.set);
        engine::Sprite* tool = level->piece(c.piece);
        // Read before the pick, since the pick moves the tool away from its place.
        Vec2 home = tool->getPosition();
        pickPiece(c.piece);
        ASSERT_EQ(ChestProbe::toolInHand(level), c.tool);
        // The setting menu is hidden for as long as a tool is held and returns with the release.
        EXPECT_FALSE(level->settingPanel->panelMenu->isVisible());
        if (c.shadow >= 0) {
            EXPECT_FALSE(level->piece(c.shadow)->isVisible());
        }
        move({150, 800});
        up({150, 800});  // a tap and release with a move away: both early releases
        EXPECT_EQ(ChestProbe::toolInHand(level), 0);
        EXPECT_TRUE(level->settingPanel->panelMenu->isVisible());
        EXPECT_FALSE(level->isTouchEnabled());
        // 0.45 s and then at most 0.1 s more bracket the half second of the way home.
        seconds(0.45);
        EXPECT_FALSE(level->isTouchEnabled());
        EXPECT_TRUE(touchOn(0.1));
        EXPECT_NEAR(tool->getPositionX(), home.x, 0.01);
        EXPECT_NEAR(tool->getPositionY(), home.y, 0.01);
        if (c.shadow >= 0) {
            EXPECT_TRUE(level->piece(c.shadow)->isVisible());
        }
        EXPECT_TRUE(idle(level->bodyLayer));
        EXPECT_FLOAT_EQ(level->bodyLayer->getScale(), 1) << "a zoom is undone";
        // An unarmed hint hand waits far to the right, so its x tells whether the hint is running
        // again.
        EXPECT_LT(level->hint->hintHand->getPositionX(), 1000) << "the hint is armed again";
    }
}

TEST_F(ChestFrameTest, ATapOnAToolReleasedAtOnceIsAnEarlyReleaseAndAParkedToolNeverPicks) {
    startPlaying();
    // No move comes between the touch and the release, so even a plain tap has to send the tool
    // home.
    tap(worldCentre(level->piece(ChestScene::kPanelInjection)));
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    EXPECT_FALSE(level->isTouchEnabled());
    ASSERT_TRUE(touchOn());
    down({300, 200});  // the stapler's place on the panel; it is parked far to the right
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    EXPECT_EQ(count("sound play tap button.mp3"), 1) << "a touch on nothing plays nothing";
}

// ---------------------------------------------------------------- the overlays

TEST_F(ChestFrameTest, OverlayPagesThreeDesignsAtATimeAndIgnoresInertAndBusyButtons) {
    startPlaying();
    openInjectionOverlay();
    VariantSelection& o = ChestProbe::injectionSelection(level);
    // A design on another page lies beyond x = 700, so its position tells whether it is on the
    // current page.
    auto shown = [&](int d) { return ChestProbe::designButtons(o)[d]->getPosition().x < 700; };
    // An opacity of 150 marks a paging button that has nowhere to go.
    EXPECT_EQ(ChestProbe::previousButton(o)->getOpacity(), 150);
    int clicks = count("sound play tap button.mp3");
    tap(worldCentre(ChestProbe::previousButton(o)));
    EXPECT_EQ(ChestProbe::selectionPage(o), 1) << "previous is inert on page 1";
    EXPECT_EQ(count("sound play tap button.mp3"), clicks) << "without a sound";
    tap(worldCentre(ChestProbe::nextButton(o)));
    EXPECT_EQ(ChestProbe::selectionPage(o), 2);
    tap(worldCentre(ChestProbe::nextButton(o)));
    EXPECT_EQ(ChestProbe::selectionPage(o), 2) << "a second tap within 0.4 s is ignored";
    // Waits out the slide of the page; until then the buttons take no taps.
    seconds(0.4);
    tap(worldCentre(ChestProbe::nextButton(o)));
    EXPECT_EQ(ChestProbe::selectionPage(o), 3);
    EXPECT_EQ(ChestProbe::nextButton(o)->getOpacity(), 150);
    // Page p shows designs 3p - 2 to 3p, so page 3 holds 7, 8 and 9.
    for (int d = 1; d <= 9; ++d) EXPECT_EQ(shown(d), d >= 7) << "design " << d;
    seconds(0.4);
    tap(worldCentre(ChestProbe::nextButton(o)));
    EXPECT_EQ(ChestProbe::selectionPage(o), 3) << "next is inert on page 3";
    // Follows the inert tap without a wait: a tap that turns no page must not start the busy time
    // either.
    tap(worldCentre(ChestProbe::previousButton(o)));
    seconds(0.4);
    tap(worldCentre(ChestProbe::previousButton(o)));
    EXPECT_EQ(ChestProbe::selectionPage(o), 1);
    EXPECT_EQ(ChestProbe::previousButton(o)->getOpacity(), 150);
    for (int d = 1; d <= 9; ++d) EXPECT_EQ(shown(d), d <= 3) << "design " << d;
    tap(worldCentre(ChestProbe::designButtons(o)[2]));
    seconds(0.4);
    tap(worldCentre(ChestProbe::designButtons(o)[3]));
    EXPECT_EQ(ChestProbe::selectedInjection(level), 3) << "the last choice holds";
    EXPECT_EQ(ChestProbe::bodyInjection(level)->getTexture()->getName(), "InjectionOnBody3.png");
}

TEST_F(ChestFrameTest, ClosingAnOverlayByOkOrAboveTheLineWithoutAChoiceKeepsThePresetDesign) {
    struct Case {
        bool cutter, byOk;
    };
    for (Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
        SCOPED_TRACE(std::string(c.cutter ? "cutter" : "injection") + (c.byOk ? " ok" : " tap"));
        replay();
        startPlaying();
        if (c.cutter)
            openCutterOverlay();
        else
            openInjectionOverlay();
        VariantSelection& o =
            c.cutter ? ChestProbe::cutterSelection(level) : ChestProbe::injectionSelection(level);
        // The height of the touch decides: 170 lies below the closing line at 177 and does
        // nothing, while 600 lies above it and closes.
        tap({150, 170});
        EXPECT_NE(ChestProbe::openSelectionLayer(level), 0) << "at 177 or below nothing closes";
        tap(c.byOk ? worldCentre(ChestProbe::okButton(o)) : Vec2{150, 600});
        EXPECT_EQ(ChestProbe::openSelectionLayer(level), 0);
        // With OK the scene is already free, shown by the open layer being 0, while the overlay
        // itself still counts as open.
        EXPECT_EQ(o.isOpen(), c.byOk) << "a touch close also removes the overlay";
        if (c.cutter) {
            EXPECT_EQ(ChestProbe::selectedCutter(level), 10);
            EXPECT_EQ(level->piece(ChestScene::kCutter)->getTexture()->getName(),
                      "Use_Cutter_10.png");
            // The cutter has to be picked up again after its overlay, whereas the injection goes
            // straight on to waiting for the tap on the body.
            EXPECT_EQ(ChestProbe::toolInHand(level), 0);
        } else {
            EXPECT_EQ(ChestProbe::selectedInjection(level), 1);
            EXPECT_EQ(ChestProbe::toolInHand(level), ChestScene::kInjectionReady);
        }
        EXPECT_TRUE(level->isTouchEnabled());
    }
}

TEST_F(ChestFrameTest, WhileAnOverlayIsOpenDragsAndReleasesDoNothingInTheScene) {
    startPlaying();
    openInjectionOverlay();
    // Remembered so that the drag below can be shown not to move the piece under the overlay.
    Vec2 injection = level->piece(ChestScene::kPanelInjection)->getPosition();
    down({150, 150});
    move({300, 700});
    up({300, 700});
    EXPECT_EQ(ChestProbe::openSelectionLayer(level), ChestScene::kInjectionOverlay);
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    EXPECT_EQ(level->piece(ChestScene::kPanelInjection)->getPosition(), injection);
    EXPECT_TRUE(level->isTouchEnabled());
}

// A close in the first 0.5 s cuts the injection's jump before its hide: it is hidden anyway.
TEST_F(ChestFrameTest, AQuickInjectionCloseLeavesThePanelInjectionHidden) {
    startPlaying();
    pickPiece(ChestScene::kPanelInjection);
    ASSERT_TRUE(idle(level->bodyLayer));
    move(fingerForTip(boxCentre(ChestProbe::bodyInjection(level)), {-60, -115}));
    // Let go far from the target, yet the drop counts, because the move before it left the tip on
    // the body's injection.
    up({150, 800});
    tap({150, 600});
    ASSERT_EQ(ChestProbe::toolInHand(level), ChestScene::kInjectionReady);
    engine::Sprite* injection = level->piece(ChestScene::kPanelInjection);
    EXPECT_FALSE(injection->isVisible());
    // The end state has to be set outright, as the jump that would have led to it was cut short.
    EXPECT_EQ(injection->getPosition(), Vec2(576, 834));
    EXPECT_EQ(injection->getTexture()->getName(), "InjectionOnBody1_1.png");
}

TEST_F(ChestFrameTest, TheInjectionDropsOnTheBlinkingHandAndItsTapStopsTheAlarm) {
    startPlaying();
    pickPiece(ChestScene::kPanelInjection);
    ASSERT_TRUE(idle(level->bodyLayer));
    // The injection can drop either on the body's injection or on the hint hand. Moving the first
    // out of reach proves that the hand alone is enough.
    ChestProbe::bodyInjection(level)->setPosition(2000, 2000);  // only the hand can take it now
    Vec2 f = fingerForTip(boxCentre(level->hint->hintHand), {-60, -115});
    move(f);
    up(f);
    ASSERT_EQ(ChestProbe::openSelectionLayer(level), ChestScene::kInjectionOverlay);
    // Put back because the tap further down is aimed at this sprite.
    ChestProbe::bodyInjection(level)->setPosition(466, 598);
    ASSERT_TRUE(idle(ChestProbe::layer(ChestProbe::injectionSelection(level))));
    tap(worldCentre(ChestProbe::okButton(ChestProbe::injectionSelection(level))));
    tap(worldCentre(ChestProbe::bodyInjection(level)));
    // The next set is recorded at the tap itself, long before the panel moves.
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 2);
    EXPECT_EQ(count("sound play Injection.mp3"), 1);
    EXPECT_EQ(count("sound stop " + std::to_string(level->sirenSoundId)), 1);
    seconds(0.6);
    EXPECT_EQ(level->redAlarm->getOpacity(), 0);
    tap(worldCentre(ChestProbe::bodyInjection(level)));
    EXPECT_EQ(count("sound play Injection.mp3"), 1) << "touch is off; a second tap does nothing";
    // 0.6 + 1.4 = 2.0 s since the tap, the moment at which the panel sets off.
    seconds(1.4);
    EXPECT_EQ(count("sound play panel Entry & Exit.mp3"), 1)
        << "the panel leaves 2 s after the tap";
}

// ---------------------------------------------------------------- paced contacts

TEST_F(ChestFrameTest, TheRubTakesEightyNineContactsAndPacesItsGrowthAndSound) {
    startPlaying();
    offer(3);
    // The stain belongs to the red bottle's step, which is skipped here, so it is shown and sized
    // by hand.
    ChestProbe::chestStain(level)->setVisible(true);
    ChestProbe::chestStain(level)->setScale(0.5f);
    pickPiece(ChestScene::kRedCotton);
    ASSERT_TRUE(idle(level->bodyLayer));
    Vec2 on = fingerForTip(ChestProbe::chestStain(level)->getPosition(), {-35, 280});
    for (int i = 0; i < 10; ++i) move({100, 900});
    EXPECT_EQ(ChestProbe::chestStain(level)->getOpacity(), 255) << "misses change nothing";
    // Each contact takes 2 from the stain, so 84 of them leave 255 - 168 = 87. The target shifts
    // from side to side so that no two moves in a row end in the same place.
    for (int i = 0; i < 84; ++i) move(on + Vec2{i % 2 ? 1.0f : -1.0f, 0});
    EXPECT_EQ(ChestProbe::redCotton(level).liquid->getOpacity(), 252)
        << "the soaked tip stops at 252";
    EXPECT_EQ(ChestProbe::chestStain(level)->getOpacity(), 255 - 2 * 84);
    int rubs = count("sound play cotton rub.mp3");
    // Each move lasts one frame and 0.2 s is 12 frames, so 84 moves give 7 sounds, or 8 if the
    // first comes at once.
    EXPECT_LE(rubs, 84 / 12 + 1) << "one rub sound per 0.2 s growth step";
    EXPECT_GE(rubs, 84 / 12);
    // Skips three contacts, from 87 to 81. The count in full: 88 contacts bring 255 down to 79,
    // and the 89th finds it below the limit and ends the step.
    ChestProbe::chestStain(level)->setOpacity(81);
    move(on);
    EXPECT_EQ(ChestProbe::chestStain(level)->getOpacity(), 79) << "a contact at 81 leaves 79";
    EXPECT_EQ(ChestProbe::toolInHand(level), ChestScene::kRedCottonTool);
    move(on);
    EXPECT_EQ(ChestProbe::toolInHand(level), 0) << "the next contact ends the step";
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 4);
}

TEST_F(ChestFrameTest, TheMarkerDrawsEveryDashItCrossesOnceAndMarksOnlyMissingOnes) {
    startPlaying();
    offer(4);
    pickPiece(ChestScene::kMarker);
    // The pick has already laid six dash marks with consecutive tags, so the first of them is six
    // behind the next free tag.
    int firstTag = ChestProbe::nextArrowTag(level) - 6;
    // A tip tall enough to cover the first two dashes in one move.
    ChestProbe::layerDummy(level)->setScale(1, 12);
    move(fingerForTip({378, 659 + 50}, {-125, -235}));
    EXPECT_EQ(ChestProbe::markerLines(level)[0]->getOpacity(), 255);
    EXPECT_EQ(ChestProbe::markerLines(level)[1]->getOpacity(), 255);
    EXPECT_EQ(count("sound play Marker pen.mp3"), 2);
    EXPECT_EQ(level->bodyLayer->getChildByTag(firstTag), nullptr);
    // The third mark must survive: only the marks of dashes that were drawn are removed during the
    // drag.
    EXPECT_NE(level->bodyLayer->getChildByTag(firstTag + 2), nullptr);
    move(fingerForTip({378, 659 + 50}, {-125, -235}));
    EXPECT_EQ(count("sound play Marker pen.mp3"), 2) << "a drawn dash is never drawn again";
    up({100, 900});
    for (int tag = firstTag; tag < ChestProbe::nextArrowTag(level); ++tag)
        EXPECT_EQ(level->bodyLayer->getChildByTag(tag), nullptr) << "a release removes all";
    ASSERT_TRUE(touchOn());
    pickPiece(ChestScene::kMarker);
    // Six tags went to the first pick and six to the second, although two dashes were already
    // drawn. A drawn dash uses up its tag without getting a mark.
    EXPECT_EQ(ChestProbe::nextArrowTag(level), firstTag + 12) << "tags are used up, removed or not";
    int marked = 0;
    for (int tag = firstTag + 6; tag < ChestProbe::nextArrowTag(level); ++tag)
        marked += level->bodyLayer->getChildByTag(tag) != nullptr;
    EXPECT_EQ(marked, 4) << "only the dashes still missing";
}

TEST_F(ChestFrameTest, TheCutterOpensOneOverlayThenCutsOnceAFrameInTwentyFiveContacts) {
    startPlaying();
    offer(5);
    pickPiece(ChestScene::kCutter);
    engine::Sprite* cutter = level->piece(ChestScene::kCutter);
    // A cutter box over the first two dashes: one overlay, one move.
    move(fingerForBox(cutter, {378, 720}));
    ASSERT_EQ(ChestProbe::openSelectionLayer(level), ChestScene::kCutterOverlay);
    // Counts how often the layer appears among the children, which would reveal an overlay added
    // once for each dash the box touched.
    int overlays = 0;
    for (engine::Node* child : level->getChildren())
        overlays += child == ChestProbe::layer(ChestProbe::cutterSelection(level));
    EXPECT_EQ(overlays, 1);
    // Exactly one action, the snap to the cut: touching two dashes in one move must not start it
    // twice.
    EXPECT_EQ(cutter->numberOfRunningActions(), 1u);
    // From now on the cutter's home is the end of the cut and no longer the panel, so a release
    // sends it back here.
    EXPECT_EQ(ChestProbe::cutterHome(level),
              (ChestProbe::chestPoint(level)->getPosition() + Vec2{120, 214}));
    up({100, 900});
    ASSERT_TRUE(idle(ChestProbe::layer(ChestProbe::cutterSelection(level))));
    tap(worldCentre(ChestProbe::okButton(ChestProbe::cutterSelection(level))));
    ASSERT_TRUE(idle(cutter));
    down(worldCentre(cutter));
    ASSERT_EQ(ChestProbe::toolInHand(level), ChestScene::kCutterTool);
    int moves = 0;
    // Each round moves onto the end of the cut and then one contact's length, 19.76, above it. The
    // pair may add no more than one contact's 4 percent, and 25 contacts make 100. The limit of
    // 200 rounds stops the loop if the cut never finishes.
    for (; moves < 200 && ChestProbe::toolInHand(level) == ChestScene::kCutterTool; ++moves) {
        float before = ChestProbe::chestLine(level)->getPercentage();
        move(fingerForTip(ChestProbe::chestPoint(level)->getPosition(), {-120, -200}));
        move(fingerForTip(ChestProbe::chestPoint(level)->getPosition() + Vec2{0, 19.76f},
                          {-120, -200}));
        EXPECT_LE(ChestProbe::chestLine(level)->getPercentage() - before, 4)
            << "one contact a frame";
    }
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 6);
    seconds(0.1);
    EXPECT_EQ(ChestProbe::chestLine(level)->getPercentage(), 100);
    // The end of the cut travels down 19.76 per contact: 809 - 25 * 19.76 = 315.
    EXPECT_NEAR(ChestProbe::chestPoint(level)->getPositionY(), 809 - 25 * 19.76f, 0.01);
    int knives = count("sound play Knife.mp3");
    // Each round is two moves of one frame each, and 30 frames make 0.5 s; the extra one allows
    // for a sound on the first contact.
    EXPECT_LE(knives, moves * 2 / 30 + 1) << "the knife sounds at most every 0.5 s";
}

TEST_F(ChestFrameTest, ACutterLetGoBeforeTheSnapGoesHomeAndDuringTheCutBackToTheCut) {
    startPlaying();
    offer(5);
    engine::Sprite* cutter = level->piece(ChestScene::kCutter);
    pickPiece(ChestScene::kCutter);
    up({100, 900});
    ASSERT_TRUE(touchOn());
    // The overlay has not opened yet, so home is still the cutter's place on the panel.
    EXPECT_NEAR(cutter->getPositionX(), 485, 0.01);
    EXPECT_NEAR(cutter->getPositionY(), 268, 0.01);
    openCutterOverlay();
    tap(worldCentre(ChestProbe::okButton(ChestProbe::cutterSelection(level))));
    ASSERT_TRUE(idle(cutter));
    down(worldCentre(cutter));
    // Three contacts are enough to start the incision without finishing it.
    for (int i = 0; i < 3; ++i) {
        move(fingerForTip(ChestProbe::chestPoint(level)->getPosition(), {-120, -200}));
        steps(1);
    }
    up({100, 900});
    ASSERT_TRUE(touchOn());
    // Home is the end of the cut as the last move found it (a contact moves chestPoint after).
    Vec2 back = ChestProbe::chestPoint(level)->getPosition() + Vec2{120, 214};
    EXPECT_NEAR(cutter->getPositionX(), ChestProbe::cutterHome(level).x, 0.01);
    EXPECT_NEAR(cutter->getPositionY(), ChestProbe::cutterHome(level).y, 0.01);
    EXPECT_NEAR(ChestProbe::cutterHome(level).x, back.x, 0.01);
    // The tolerance is one contact's 19.76 and a little more, since the end of the cut may have
    // moved on by one contact after home was taken.
    EXPECT_NEAR(ChestProbe::cutterHome(level).y, back.y, 19.77);
    EXPECT_GT(ChestProbe::chestLine(level)->getPercentage(), 0) << "the cut stays where it is";
    EXPECT_TRUE(ChestProbe::incisionStarted(level));
}

TEST_F(ChestFrameTest, TheStaplerSetsEveryStapleItCrossesAndSucceedsOnTheMoveOfTheLast) {
    startPlaying();
    offer(12);
    engine::Sprite* stapler = level->piece(ChestScene::kStapler);
    pickPiece(ChestScene::kStapler);
    ASSERT_TRUE(idle(stapler));
    ChestProbe::layerDummy(level)->setScale(8, 8);  // tall enough for the first two staples at once
    move(fingerForTip({386, 712}, {190, -130}));
    EXPECT_TRUE(ChestProbe::staplePins(level)[0]->isVisible());
    EXPECT_TRUE(ChestProbe::staplePins(level)[1]->isVisible());
    // Each staple gets its own burst even when two are set in one move, while the sound is not
    // repeated.
    EXPECT_EQ(particleSystems("KnifeParticle.plist"), 2);
    EXPECT_EQ(count("sound play Stapler Use.mp3"), 1) << "one clack while it is busy";
    // Back to a low tip, so that each of the remaining six staples needs a move of its own.
    ChestProbe::layerDummy(level)->setScale(8, 1);
    for (int i = 2; i < 8; ++i) {
        // Checked before every further staple, so a success that comes before the eighth would
        // fail here.
        EXPECT_EQ(ChestProbe::toolInHand(level), ChestScene::kStaplerTool);
        move(fingerForTip(ChestProbe::staplePins(level)[i]->getPosition(), {190, -130}));
    }
    EXPECT_EQ(ChestProbe::toolInHand(level), 0) << "on the move in which the last staple shows";
    EXPECT_EQ(ChestProbe::nextPanelTool(level), kEndSet);
    EXPECT_TRUE(level->isTouchEnabled()) << "the success leaves touch on";
    // Picked again in that second: the panel change is cancelled, and a move succeeds again.
    up({100, 900});
    down(worldCentre(stapler));
    ASSERT_EQ(ChestProbe::toolInHand(level), ChestScene::kStaplerTool);
    // Longer than the second after which the panel would have changed, so the unchanged sound
    // count proves that the new pick cancelled it.
    seconds(1.2);
    EXPECT_EQ(count("sound play panel Entry & Exit.mp3"), 2) << "only the offer's";
    // The place does not matter: all staples are set, so the first move with the stapler in hand
    // succeeds and the change to the end set is started anew.
    move({200, 200});
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    EXPECT_TRUE(waitFor([&] { return level->settingPanel->isLevelComplete; }));
}

// ---------------------------------------------------------------- the claw's taps

TEST_F(ChestFrameTest, TheClawOpensInFourTapsAndTheClosingBarRisesAgain) {
    startPlaying();
    offer(6);
    pickPiece(ChestScene::kPanelClaw);
    Vec2 f = fingerForTip(ChestProbe::bodyClaw(level)->getPosition(), {0, 200});
    move(f);
    EXPECT_EQ(ChestProbe::toolInHand(level), ChestScene::kOpeningTaps);
    EXPECT_FALSE(level->isTouchEnabled());
    // Together with the wait below this brackets the half second from both sides; a tap sent
    // earlier would be lost.
    seconds(0.45);
    EXPECT_FALSE(level->isTouchEnabled()) << "touch is off for the claw's 0.5 s";
    ASSERT_TRUE(touchOn(0.1));
    std::vector<float> opening;
    for (int n = 0; n < 4; ++n) {
        tap(worldCentre(ChestProbe::bodyClaw(level)));
        opening.push_back(level->progressBar->getPercentage());
    }
    // Four equal steps of 25, all exact as floats, so the lists can be compared without a
    // tolerance.
    EXPECT_EQ(opening, (std::vector<float>{25, 50, 75, 100}));
    EXPECT_EQ(ChestProbe::chestSkin(level)->getTexture()->getName(), "Chest_UpperScreen4.png");
    EXPECT_EQ(ChestProbe::bodyClaw(level)->getTexture()->getName(), "P5_Connecter5.png");
    EXPECT_EQ(count("sound play heart beat.mp3"), 1);
    // Nothing is in hand between the two stages. The closing taps only arrive with set 7, once the
    // panel change has given touch back.
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    ASSERT_TRUE(touchOn());
    ASSERT_EQ(ChestProbe::toolInHand(level), ChestScene::kClosingTaps);
    std::vector<float> closing;
    for (int n = 0; n < 4; ++n) {
        tap(worldCentre(ChestProbe::bodyClaw(level)));
        closing.push_back(level->progressBar->getPercentage());
    }
    // The bar starts from empty again and rises, while the pictures run backwards to the closed
    // chest and the first claw.
    EXPECT_EQ(closing, (std::vector<float>{25, 50, 75, 100}));
    EXPECT_EQ(ChestProbe::chestSkin(level)->getTexture()->getName(), "Chest_UpperScreen0.png");
    EXPECT_EQ(ChestProbe::bodyClaw(level)->getTexture()->getName(), "P5_Connecter1.png");
    EXPECT_TRUE(ChestProbe::chestLine(level)->isVisible());
    // The finished closing stage leads on to the stapler's set.
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 12);
    EXPECT_TRUE(level->isTouchEnabled()) << "until the panel change";
}

// ---------------------------------------------------------------- the end and the back key

TEST_F(ChestFrameTest, TheLevelEndSendsThePanelAwayOpensTheSettingPanelAndTurnsTouchOff) {
    startPlaying();
    ChestProbe::nextPanelTool(level) = kEndSet;
    level->ChangePanelTool();
    // The wait is meant to run out: for a full 3 s touch must not come back on, unlike after an
    // ordinary panel change.
    EXPECT_FALSE(waitFor([&] { return level->isTouchEnabled(); }, 3)) << "touch stays off";
    // Far outside the screen, so no panel piece can be seen or touched behind the setting panel.
    EXPECT_EQ(ChestProbe::panelLayer(level)->getPosition(), Vec2(10000, 100000));
    EXPECT_TRUE(level->settingPanel->isLevelComplete);
    EXPECT_EQ(count("sound play THE HEART SURGERY IS DONE"), 1);
    EXPECT_TRUE(game_testing::hasCompleteBurst(level->particles));
    back();
    seconds(2);
    EXPECT_EQ(running()->getDescription(), "Level_Screen") << "the back key still works";
}

TEST_F(ChestFrameTest, TheBackKeyLeavesAtOnceAnytimeButDuringAShare) {
    struct Case {
        const char* when;
        int set;
    };
    for (Case c : {Case{"idle", 0}, Case{"panel change", 2}, Case{"tap stage", 6}}) {
        SCOPED_TRACE(c.when);
        replay();
        startPlaying();
        if (c.set == 2) {
            ChestProbe::nextPanelTool(level) = 2;
            level->ChangePanelTool();
            // Stops in the middle of the change, while touch is off and the panel has not been
            // restocked.
            seconds(0.3);
        }
        // Enters the tap stage directly, without going through the claw's drag.
        if (c.set == 6) ChestProbe::toolInHand(level) = ChestScene::kOpeningTaps;
        // Stands for a share in progress. It must be cleared before the second press, which would
        // otherwise be ignored too.
        isSettingWorking = 1;
        back();
        EXPECT_TRUE(level->isKeypadEnabled()) << "ignored during a share";
        isSettingWorking = 0;
        back();
        EXPECT_FALSE(level->isKeypadEnabled());
        EXPECT_FALSE(level->isTouchEnabled());
        // A count of one also shows that the ignored press stopped no sound.
        EXPECT_EQ(count("sound stopall"), 1) << "the siren and every prompt stop";
        seconds(2);
        EXPECT_EQ(running()->getDescription(), "Level_Screen");
    }
}

}  // namespace
