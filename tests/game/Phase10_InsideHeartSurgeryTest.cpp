// Level 10, the heart-valve replacement: a whole play-through by touches aimed by the scene graph,
// and the rules of its own steps (the two cutter passes, the automatic heart cut, the retractor's
// taps and its picture, the scissors' hidden box, the valve scissors' two ways home, the plier's
// lock on the heart, the heart beat's stale stop, the needle), random touches and the monkey.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ChestProbe.h"
#include "ChestTestSupport.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "levels/Phase10_InsideHeartSurgery.h"
#include "services/HintAnimation.h"
#include "services/SettingPanel.h"

using namespace chest_testing;
using P10 = Phase10_InsideHeartSurgery;

namespace {

// The effect id in a trace line "sound play FILE id N[ loop]".
unsigned idOf(const std::string& body) {
    // The offset 4 is the length of " id ", so the number starts right behind it, and stoul stops
    // at the first character that is not a digit: "id 7 loop" gives 7. A line without an id gives
    // 0, which callers treat as nothing found.
    size_t at = body.find(" id ");
    return at == std::string::npos ? 0 : static_cast<unsigned>(std::stoul(body.substr(at + 4)));
}

// The steps are methods that leave the level ready for the next one, so a test can play up to the
// stage it needs and check from there. They return void because the ASSERT macros need it. A
// failed ASSERT leaves only the step it stands in, so the first failure in the output is the one
// to read; later ones may just follow from it.
class Phase10Test : public ChestLevelTest<P10> {
  protected:
    // ---- the steps, each at its earliest moment
    void chestCut() {
        // The shared chest step does the cutting. What matters here is the flag it leaves behind:
        // incisionDone is what turns the next offer of the cutter into the pass on the heart.
        chestCutStep();
        ASSERT_TRUE(ChestProbe::incisionDone(level));
    }
    // The cutter's box over the hidden heart crack: it flies above the cut's start.
    void cutterOnTheHeart() {
        pickPiece(P10::kCutter);
        engine::Sprite* knife = level->piece(P10::kCutter);
        // The aim is by the cutter's bounding box, not by its tip as with the other tools, because
        // this pass is decided by the box meeting the heart crack. Arriving gives only the ready
        // state; the cut itself needs a further tap.
        Vec2 f = fingerForBox(knife, boxCentre(ChestProbe::heartCrack(level)));
        move(f);
        up(f);
        ASSERT_EQ(ChestProbe::toolInHand(level), P10::kHeartCutReady);
        ASSERT_TRUE(touchOn());
    }
    void heartCut() {
        Recorder::instance().note(
            "7 cutter again: its own box on the hidden heart crack; it flies above the cut's "
            "start; a tap on it cuts the heart by itself, 40 frames");
        cutterOnTheHeart();
        tap(worldCentre(level->piece(P10::kCutter)));
        // Touch is off as soon as the tap is over, since the cut runs without the finger.
        // touchOn() then lets the game run until touch is back, by which time the cut has ended
        // with the index at 1 + 3 * 40 = 121.
        ASSERT_FALSE(level->isTouchEnabled());
        ASSERT_TRUE(touchOn());
        ASSERT_EQ(ChestProbe::cutPathIndex(level), 121);
    }
    void retractor() {
        Recorder::instance().note(
            "8 retractor: its 15-fold tip on the blinking hand; four taps on the body retractor, "
            "each once it rests");
        pickPiece(P10::kPanelRetractor);
        // The hint hand marks the spot, so it must still be where the hint put it when the finger
        // is worked out. The offset (0, 200) is the retractor's tip as seen from the finger.
        Vec2 f = fingerForTip(boxCentre(level->hint->hintHand), {0, 200});
        move(f);
        up(f);
        ASSERT_EQ(ChestProbe::toolInHand(level), P10::kSpreadingTaps);
        for (int n = 0; n < 4; ++n) {
            ASSERT_TRUE(touchOn());
            // A tap made while the retractor still runs an action is not counted. Without this
            // wait fewer than four taps would register and the count checked after the loop would
            // fall short.
            ASSERT_TRUE(idle(ChestProbe::heartRetractor(level)));
            tap(worldCentre(ChestProbe::heartRetractor(level)));
        }
        ASSERT_EQ(ChestProbe::retractorTaps(level), 4);
        ASSERT_TRUE(touchOn());
    }
    // The scissors picked at their home's box (hidden at set 10), the tip on the valve's place.
    void scissorsToValve(Vec2 tip) {
        // Serves both trips. The dirty valve's position is the target even on the second trip,
        // when that valve is already hidden, because hiding a node does not move it. Only the tip
        // differs, and the caller must pass the one that fits the trip.
        pickPiece(P10::kPanelScissors);
        ASSERT_EQ(ChestProbe::toolInHand(level), P10::kScissorsTool);
        Vec2 f = fingerForTip(ChestProbe::dirtyValve(level)->getPosition(), tip);
        move(f);
        up(f);
        ASSERT_EQ(ChestProbe::toolInHand(level), 0);
        ASSERT_TRUE(touchOn());
    }
    void valves() {
        Recorder::instance().note(
            "9 scissors: the tip (+60,+250) on the dirty valve: it comes out");
        // The order is fixed by the level: (60, 250) works while the dirty valve is in, and (-140,
        // 215) only once it is out. Swapping the two calls would leave the scissors in hand at the
        // first.
        scissorsToValve({60, 250});
        Recorder::instance().note(
            "10 scissors again, through the hidden scissors' box: the tip (-140,+215) on the "
            "valve's place: the clean valve goes in");
        scissorsToValve({-140, 215});
    }
    void plier() {
        Recorder::instance().note("11 plier: its tip on the clean valve; one tap on the plier");
        pickPiece(P10::kPlier);
        Vec2 f = fingerForTip(ChestProbe::cleanValve(level)->getPosition(), {30, 240});
        move(f);
        up(f);
        // Reaching the valve does not finish the step. The plier goes into a state that waits for
        // a tap on itself, and only that tap empties the hand.
        ASSERT_EQ(ChestProbe::toolInHand(level), P10::kPlierTap);
        ASSERT_TRUE(touchOn());
        tap(worldCentre(level->piece(P10::kPlier)));
        ASSERT_EQ(ChestProbe::toolInHand(level), 0);
        ASSERT_TRUE(touchOn());
    }
    void heartClosing() {
        Recorder::instance().note("12 four taps on the body retractor close the heart");
        // No tool is picked here: the panel change after the plier has already set the tapping
        // state. The count runs back from the 4 that retractor() left, through 3, 2 and 1 to 0, so
        // this step cannot be played without that one.
        ASSERT_EQ(ChestProbe::toolInHand(level), P10::kHeartClosingTaps);
        for (int n = 0; n < 4; ++n) tap(worldCentre(ChestProbe::heartRetractor(level)));
        ASSERT_EQ(ChestProbe::retractorTaps(level), 0);
        ASSERT_TRUE(touchOn());
    }
    void needle() {
        Recorder::instance().note(
            "13 needle: picked, its pulse let run, its tip over the eleven stitch spots");
        pickPiece(P10::kNeedle);
        ASSERT_EQ(ChestProbe::toolInHand(level), P10::kNeedleTool);
        ASSERT_TRUE(idle(level->piece(P10::kNeedle)));
        // Declared outside the loop because the finger has to be lifted where the last stitch was
        // made. Each stitch needs its own aim, while the whole row is sewn in one drag without
        // letting go.
        Vec2 f;
        for (engine::Sprite* stitch : ChestProbe::stitchPoints(level)) {
            f = fingerForTip(stitch->getPosition(), {15, 110});
            move(f);
        }
        up(f);
        ASSERT_EQ(ChestProbe::toolInHand(level), 0);
        ASSERT_TRUE(touchOn());
    }
    void chestClosing() {
        // The tapping state comes from the panel change that follows the needle, so this step can
        // only be played right after it.
        ASSERT_EQ(ChestProbe::toolInHand(level), P10::kClosingTaps);
        chestClosingStep("14 four taps close the chest; the claw slides off and the panel changes");
    }
    void stapler() {
        staplerStep(
            "15 stapler: picked, its pulse let run, its tip over the eight staples; hands off "
            "for the 1 s before the panel change");
        // Since touch is never switched off here, touchOn() would return at once and say nothing
        // about the end. The step waits for the setting panel's completion flag instead.
        ASSERT_TRUE(level->isTouchEnabled()) << "the stapler's success leaves touch on";
        ASSERT_TRUE(waitFor([&] { return level->settingPanel->isLevelComplete; }));
    }
    // Brings the level to the open chest, the starting point for the heart's tests. The order is
    // the level's own, each step using what the one before it offered.
    void openTheChest() {
        injectionStep();
        pourRed();
        rubRed();
        markerStep();
        chestCut();
        clawStep();
    }
    // The retractor's count links the middle of this sequence: retractor() raises it to 4 and
    // heartClosing() takes it down again, with the valve work in between while the heart is
    // spread.
    void playToTheEnd() {
        openTheChest();
        heartCut();
        retractor();
        valves();
        plier();
        heartClosing();
        needle();
        chestClosing();
        stapler();
    }
    // Where the hint hand is near the end of its first glide, in design units less the hand's
    // offset, `armedAgo` seconds after the hint was armed with a 0.5 s delay.
    Vec2 handNearItsEnd(double armedAgo) {
        // With a hint armed just now the wait is 0.5 + 0.95 = 1.45 s; one armed 0.2 s ago needs
        // 1.25 s more. The hand is then close to its goal but not on it, so callers compare with a
        // tolerance of 35. A hand at x 439 is returned as 389.
        seconds(0.5 + 0.95 - armedAgo);
        Vec2 p = level->hint->hintHand->getPosition();
        return {p.x - 50, p.y};
    }
};

// The list is in playing order and each prompt may sound only once. The strings are the names as
// they appear in the trace, so the spaces before the extension, the double space and the capitals
// have to stay.
const char* const kPrompts[] = {
    "LETS PERFORM A VALVE REPLACEMENT SURGERY .mp3",
    "apply the iodine.mp3",
    "rub the iodine now.mp3",
    "MAKE A MARK .mp3",
    "lets make an incision.mp3",
    "open it up.mp3",
    "MAKE A CUT CAREFULLY .mp3",
    "OPEN THE GAPS VERY CAREFULLY.mp3",
    "REMOVE THE UNWANTED PART.mp3",
    "PLACE THE NEW PART .mp3",
    "CLOSE THE GAP .mp3",
    "NOW CLOSE THE AREA .mp3",
    "STITCH IT UP .mp3",
    "close them up properly  and you are done.mp3",
    "THE VALVE REPLACEMENT SURGERY IS DONE YOU DID A FANTASTIC JOB .mp3",
};

TEST_F(Phase10Test, PlaysThroughEveryStageToTheOpenSettingPanelAndHome) {
    recordWhen("WARDLARK_RECORD_LEVEL10");
    startPlaying();
    playToTheEnd();
    EXPECT_EQ(count("analytics wardlark_InsideHeartSurgeryVieew"), 1);
    game_testing::expectPromptsOnceInOrder(kPrompts);
    // Exact counts suit sounds tied to single events. The two heart beats, for example, are the
    // loop that runs until the heart cut ends and the one started by the last tap that closes the
    // heart.
    game_testing::expectSoundPlays({{"Injection.mp3", 1},
                                    {"liquid Drop.mp3", 1},
                                    {"Marker pen.mp3", 6},
                                    {"Skin pull With Claw.mp3", 8},
                                    {"scissor pick.mp3", 8},
                                    {"put in plate.mp3", 1},
                                    {"New Part put.mp3", 1},
                                    {"Part Tight with plier.mp3", 1},
                                    {"Stapler Use.mp3", 1},
                                    {"Ambulance Sound.mp3", 1},
                                    {"heart beat.mp3", 2},
                                    {"panel Entry & Exit.mp3", 29}});
    EXPECT_EQ(count("sound stopall"), 1) << "the chest's closing";
    // Only lower bounds, because these sounds repeat while a tool is at work and their number
    // depends on how long that takes. The heart cut alone gives two knife sounds, so three proves
    // that the chest cut was heard too.
    EXPECT_GE(count("sound play Knife.mp3"), 3) << "the chest cut's and the heart cut's";
    EXPECT_GE(count("sound play stitches.mp3"), 1);
    EXPECT_GE(count("sound play cotton rub.mp3"), 6);
    for (engine::Sprite* stitch : ChestProbe::stitchPoints(level)) EXPECT_TRUE(stitch->isVisible());
    EXPECT_TRUE(ChestProbe::cleanValve(level)->isVisible());
    EXPECT_FALSE(ChestProbe::dirtyValve(level)->isVisible());
    EXPECT_EQ(ChestProbe::chestLine(level)->getPercentage(), 100);
    // WARDLARK_RECORD_LEVEL10=FILE writes the touches as driver lines (how level10.script is made).
    homeToTheMap("WARDLARK_RECORD_LEVEL10");
}

// ---------------------------------------------------------------- the build

TEST_F(Phase10Test, BuildsTheCutPathTheMarksAndOnlyThePlateAndInjectionOnScreen) {
    start();
    ASSERT_TRUE(ChestProbe::heartCutPath(level));
    // The number matters to the cut: it visits points 1, 4, 7 and so on, and its fortieth stop is
    // 1 + 3 * 39 = 118, the last index of 119 points. A path of another length would no longer
    // match the forty ticks.
    ASSERT_EQ(ChestProbe::heartCutPath(level)->count(), 119u);
    EXPECT_EQ(ChestProbe::heartCutPath(level)->getControlPointAtIndex(0), Vec2(369, 618));
    EXPECT_EQ(ChestProbe::heartCutPath(level)->getControlPointAtIndex(118), Vec2(420, 406));
    EXPECT_FLOAT_EQ(ChestProbe::chestPoint(level)->getScale(), 0.5f);
    std::vector<int> onScreen;
    // The list is indexed by piece id and may have empty slots, so the pointer is tested first.
    // Pieces not yet offered are told apart by their place, at x 1000 or beyond, not by their
    // visibility.
    for (size_t id = 0; id < ChestProbe::panelPieces(level).size(); ++id)
        if (ChestProbe::panelPieces(level)[id] &&
            ChestProbe::panelPieces(level)[id]->getPositionX() < 1000)
            onScreen.push_back(static_cast<int>(id));
    EXPECT_EQ(onScreen,
              (std::vector<int>{P10::kPlate, P10::kInjectionShadow, P10::kPanelInjection}));
    for (engine::Sprite* dash : ChestProbe::markerLines(level)) EXPECT_EQ(dash->getZOrder(), 2);
    for (engine::Sprite* pin : ChestProbe::staplePins(level)) EXPECT_FALSE(pin->isVisible());
    EXPECT_EQ(ChestProbe::chestSkin(level)->getZOrder(), 2);
    EXPECT_FLOAT_EQ(ChestProbe::heartRetractor(level)->getRotation(), -10);
    EXPECT_EQ(count("analytics wardlark_InsideHeartSurgeryVieew"), 1);
    // The alarm pulses for ever, long past level 5's 2000 pulses (20 min) would matter.
    ASSERT_TRUE(touchOn());
    EXPECT_GT(level->redAlarm->numberOfRunningActions(), 0u);
}

// ---------------------------------------------------------------- where level 5 differs

TEST_F(Phase10Test, TheAlarmFadesInAThirdAndTheCutShowsTheSettingPanelAndTheClawFliesHigher) {
    startPlaying();
    injectionStep(true);
    // The two looks bracket the end of the fade: something is still to be seen at 0.25 s and
    // nothing at 0.3 s. A fade of 0.5 s would pass the first check and fail the second.
    seconds(0.25);
    EXPECT_GT(level->redAlarm->getOpacity(), 0);
    seconds(0.05);
    EXPECT_EQ(level->redAlarm->getOpacity(), 0) << "faded out in 0.3 s (level 5: 0.5 s)";
    ASSERT_TRUE(touchOn());
    pourRed();
    rubRed();
    markerStep();
    // The cutter's counted contacts bring the setting panel's buttons back while it is held.
    pickPiece(P10::kCutter);
    engine::Sprite* knife = level->piece(P10::kCutter);
    Vec2 f = fingerForBox(knife, boxCentre(ChestProbe::markerLines(level)[0]));
    move(f);
    up(f);
    // Both the selection layer and the knife have to come to rest before the next touches, as
    // their places are read for the tap on the button and for the grip on the knife.
    ASSERT_TRUE(idle(ChestProbe::layer(ChestProbe::cutterSelection(level))));
    ASSERT_TRUE(idle(knife));
    tap(worldCentre(ChestProbe::okButton(ChestProbe::cutterSelection(level))));
    down(worldCentre(knife));
    ASSERT_EQ(ChestProbe::toolInHand(level), P10::kCutterTool);
    EXPECT_FALSE(level->settingPanel->panelMenu->isVisible());
    move(fingerForTip(ChestProbe::chestPoint(level)->getPosition(), {-120, -200}));
    EXPECT_TRUE(level->settingPanel->panelMenu->isVisible());
    EXPECT_EQ(ChestProbe::toolInHand(level), P10::kCutterTool);
    // The aim is taken anew on each turn from where chestPoint is by then. The limit of 100 makes
    // a cut that never finishes fail at the checks below instead of hanging the run.
    for (int i = 0; i < 100 && ChestProbe::toolInHand(level) == P10::kCutterTool; ++i)
        move(fingerForTip(ChestProbe::chestPoint(level)->getPosition(), {-120, -200}));
    up({100, 900});
    ASSERT_TRUE(touchOn());
    EXPECT_FALSE(ChestProbe::incisionStarted(level));
    // The claw flies to (457, 228) before it hides (level 5: (457, 428)).
    pickPiece(P10::kPanelClaw);
    move(fingerForTip(ChestProbe::bodyClaw(level)->getPosition(), {0, 200}));
    ASSERT_EQ(ChestProbe::toolInHand(level), P10::kOpeningTaps);
    // Looks at the claw after it has reached its goal, through the position alone, which stays
    // readable whether or not the claw has hidden by then.
    seconds(0.35);
    EXPECT_EQ(level->piece(P10::kPanelClaw)->getPosition(), Vec2(457, 228));
}

// ---------------------------------------------------------------- set 5, twice

TEST_F(Phase10Test, SetFiveSpeaksAndHintsDownTheLineOnlyBeforeTheIncision) {
    struct Case {
        bool incisionDone;
        int prompts;
        Vec2 hintEnd;
    };
    // The two hint ends differ by 200 in y, far more than the tolerance of 35, so a hint meant for
    // the other pass cannot slip through.
    for (Case c : {Case{false, 1, {389, 707}}, Case{true, 0, {389, 507}}}) {
        SCOPED_TRACE(c.incisionDone);
        // A new level for each case, so that the prompt expected 0 times in the second is not
        // found left over from the first.
        replay();
        startPlaying();
        // The flag and the set number are written directly and ReplaceTool is called by hand. That
        // gives the panel change alone, without playing the chest cut that normally comes before
        // it.
        ChestProbe::incisionDone(level) = c.incisionDone;
        ChestProbe::nextPanelTool(level) = 5;
        level->ReplaceTool();
        EXPECT_EQ(count("sound play lets make an incision.mp3"), c.prompts);
        EXPECT_LT(level->piece(P10::kCutter)->getPositionX(), 768);
        Vec2 end = handNearItsEnd(0);
        EXPECT_NEAR(end.x, c.hintEnd.x, 35);
        EXPECT_NEAR(end.y, c.hintEnd.y, 35);
    }
}

// ---------------------------------------------------------------- the heart cut

TEST_F(Phase10Test, TheAutomaticCutTicksFortyTimesOnceAFrameOverEveryThirdPointFromOne) {
    startPlaying();
    openTheChest();
    cutterOnTheHeart();
    EXPECT_EQ(ChestProbe::chestPoint(level)->getPosition(), Vec2(368, 618))
        << "one left of the path's first";
    EXPECT_EQ(ChestProbe::cutterHome(level), Vec2(488, 832));
    // Looked up before the trace is cleared below. The id found here must equal the one the level
    // stored, because the stop expected at the end of the cut is searched for by this number.
    unsigned beatId = 0;
    for (const auto& body : game_testing::traceBodies())
        if (body.rfind("sound play heart beat.mp3", 0) == 0) beatId = idOf(body);
    ASSERT_EQ(beatId, ChestProbe::heartBeatSoundId(level));
    engine::Trace::instance().clear();
    // Every frame from the tap's own on, chestPoint's new places.
    std::vector<Vec2> visited;
    // Records chestPoint after a frame only if that frame moved it. Two ticks in one frame would
    // leave a single entry, so a list of exactly forty places also proves that no frame ticked
    // twice.
    auto frame = [&](const std::function<void()>& step) {
        Vec2 before = ChestProbe::chestPoint(level)->getPosition();
        step();
        if (ChestProbe::chestPoint(level)->getPosition() != before)
            visited.push_back(ChestProbe::chestPoint(level)->getPosition());
    };
    // Read once before the press, so that the release lands on the same screen point even if the
    // cutter has moved in between.
    Vec2 knifeAt = worldCentre(level->piece(P10::kCutter));
    frame([&] { down(knifeAt); });
    // The index starts at 1 and a tick adds 3, so 4 means one tick and 7 would mean two.
    EXPECT_LE(ChestProbe::cutPathIndex(level), 4) << "at most one tick in the tap's frame";
    frame([&] { up(knifeAt); });
    // More frames than the ticks need. The spare ones show that chestPoint stays put after its
    // last stop, as any further move would lengthen the list.
    for (int n = 0; n < 60; ++n) frame([] { steps(1); });
    ASSERT_EQ(visited.size(), 40u);
    for (int k = 0; k < 40; ++k)
        EXPECT_EQ(visited[k], ChestProbe::heartCutPath(level)->getControlPointAtIndex(1 + 3 * k))
            << k;
    EXPECT_EQ(ChestProbe::cutPathIndex(level), 121);
    EXPECT_EQ(count("sound play Knife.mp3"), 2) << "40 frames, once per 0.5 s";
    EXPECT_EQ(count("sound stop " + std::to_string(beatId)), 1);
    EXPECT_FALSE(engine::AudioEngine::instance().isEffectPlaying(beatId));
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 7);
    ASSERT_TRUE(touchOn());
    EXPECT_EQ(ChestProbe::beatingHeart(level)->numberOfRunningActions(), 0u)
        << "one beat, then still";
    // The cutter's home has changed from its place above the heart to the one on the panel, so a
    // later flight home would no longer end over the wound.
    EXPECT_EQ(ChestProbe::cutterHome(level), Vec2(485, 268));
    EXPECT_LT(level->piece(P10::kPanelRetractor)->getPositionX(), 768);
}

TEST_F(Phase10Test, OnTheHeartOnlyTheCrackCountsAndTheBackKeyStopsTheCutWhereItIs) {
    startPlaying();
    openTheChest();
    pickPiece(P10::kCutter);
    engine::Sprite* knife = level->piece(P10::kCutter);
    // Its box over the top dash's foot, just above the crack's box.
    engine::Rect crack = ChestProbe::heartCrack(level)->getBoundingBox();
    engine::Rect box = knife->getBoundingBox();
    // The centre is set so that the box's lower edge lies 2 units above the crack's upper edge:
    // the crack's top, plus 2, plus half the cutter's height. The box therefore misses the crack
    // but still meets the first dash, which is the case to be tested.
    move(fingerForBox(knife, {378, crack.getMaxY() + 2 + box.size.height / 2}));
    ASSERT_TRUE(knife->getBoundingBox().intersectsRect(
        ChestProbe::markerLines(level)[0]->getBoundingBox()));
    EXPECT_EQ(ChestProbe::toolInHand(level), P10::kCutterTool) << "the dashes play no part";
    EXPECT_EQ(ChestProbe::openSelectionLayer(level), P10::kNoOverlay);
    up({100, 900});
    ASSERT_TRUE(touchOn());
    EXPECT_EQ(knife->getPosition(), Vec2(485, 268)) << "home on the panel on this pass";
    cutterOnTheHeart();
    tap(worldCentre(knife));
    steps(10);
    back();
    int reached = ChestProbe::cutPathIndex(level);
    EXPECT_LT(reached, 121);
    // The back key leads to another scene, which may let go of the level. This reference keeps the
    // object alive, so the index can still be read after the scene has changed.
    engine::RefPtr<P10> keep = level;
    steps(30);
    EXPECT_EQ(ChestProbe::cutPathIndex(keep.get()), reached) << "the cut stops where it is";
    seconds(2);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
}

TEST_F(Phase10Test, TheCutterLetGoTakesTheHintOfItsPass) {
    startPlaying();
    offer(5);
    // Before the snap: home on the panel, the hint from the plate to the line's top.
    pickPiece(P10::kCutter);
    up({100, 900});
    Vec2 end = handNearItsEnd(0);
    EXPECT_NEAR(end.x, 389, 35);
    EXPECT_NEAR(end.y, 707, 35);
    // On the heart's pass: the default hint.
    ASSERT_TRUE(touchOn());
    // Stands in for the chest cut. With the incision marked as done and a cutter chosen, the same
    // pick and release now belong to the heart's pass and must arm the other hint.
    ChestProbe::incisionDone(level) = true;
    ChestProbe::selectedCutter(level) = 10;
    pickPiece(P10::kCutter);
    up({100, 900});
    end = handNearItsEnd(0);
    EXPECT_NEAR(end.x, 389, 35);
    EXPECT_NEAR(end.y, 507, 35);
}

// ---------------------------------------------------------------- retractor and scissors

TEST_F(Phase10Test, TheRetractorGoesBackToItsMakingPlaceAndTapsWaitForItToRest) {
    startPlaying();
    offer(7);
    // The offered place and the place after a release differ on purpose in this test: (384, 56)
    // first, (358, 77) once let go, while the shadow stays at (409, 2) throughout.
    EXPECT_EQ(level->piece(P10::kPanelRetractor)->getPosition(), Vec2(384, 56));
    EXPECT_EQ(level->piece(P10::kRetractorShadow)->getPosition(), Vec2(409, 2));
    pickPiece(P10::kPanelRetractor);
    EXPECT_FLOAT_EQ(ChestProbe::layerDummy(level)->getScaleX(), 15);
    up({100, 900});
    ASSERT_TRUE(touchOn());
    EXPECT_EQ(level->piece(P10::kPanelRetractor)->getPosition(), Vec2(358, 77));
    EXPECT_EQ(level->piece(P10::kRetractorShadow)->getPosition(), Vec2(409, 2));
    EXPECT_TRUE(level->piece(P10::kRetractorShadow)->isVisible());
    // The tip's node is widened 15 times only while the retractor is held. Back at 1 it no longer
    // reaches wide for whichever tool is taken next.
    EXPECT_FLOAT_EQ(ChestProbe::layerDummy(level)->getScaleX(), 1);
    pickPiece(P10::kPanelRetractor);
    move(fingerForTip(boxCentre(level->hint->hintHand), {0, 200}));
    ASSERT_EQ(ChestProbe::toolInHand(level), P10::kSpreadingTaps);
    ASSERT_TRUE(touchOn());
    ASSERT_TRUE(idle(ChestProbe::heartRetractor(level)));
    tap(worldCentre(ChestProbe::heartRetractor(level)));
    EXPECT_EQ(ChestProbe::retractorTaps(level), 1);
    EXPECT_EQ(ChestProbe::heartRetractor(level)->getPosition(), Vec2(443, 356));
    EXPECT_FLOAT_EQ(ChestProbe::heartRetractor(level)->getRotation(), 0);
    EXPECT_EQ(ChestProbe::heartCut(level)->getTexture()->getName(), "HeartCut1.png");
    EXPECT_EQ(ChestProbe::dirtyValve(level)->getTexture()->getName(), "DirtyValv1.png");
    // A delay moves nothing but counts as a running action, so it tests the waiting rule by
    // itself: the tap hits the retractor's real place and is still ignored.
    ChestProbe::heartRetractor(level)->runAction(engine::DelayTime::create(0.5));
    tap(worldCentre(ChestProbe::heartRetractor(level)));
    EXPECT_EQ(ChestProbe::retractorTaps(level), 1) << "not while the retractor moves";
}

// The last closing tap would ask for "P10Chipiyo0.png", which the content does not have; the
// retractor hides in that tap, so it keeps its first picture.
TEST_F(Phase10Test, TheHeartClosesInFourTapsWithoutAPictureZeroAndTheBeatComesBack) {
    startPlaying();
    // Sets up by hand what the four spreading taps leave: the count at 4 and the retractor
    // visible, upright and at (443, 356). The heart is stopped as well, so that an action found on
    // it at the end must come from the last tap.
    ChestProbe::retractorTaps(level) = 4;
    ChestProbe::heartRetractor(level)->setVisible(true);
    ChestProbe::heartRetractor(level)->setRotation(0);
    ChestProbe::heartRetractor(level)->setPosition(443, 356);
    ChestProbe::beatingHeart(level)->stopAllActions();
    offer(15);
    ASSERT_EQ(ChestProbe::toolInHand(level), P10::kHeartClosingTaps);
    const char* const kPictures[] = {"P10Chipiyo3.png", "P10Chipiyo2.png", "P10Chipiyo1.png",
                                     "P10Chipiyo1.png"};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        tap(worldCentre(ChestProbe::heartRetractor(level)));
        EXPECT_EQ(ChestProbe::retractorTaps(level), 3 - n);
        EXPECT_EQ(ChestProbe::heartRetractor(level)->getTexture()->getName(), kPictures[n]);
        // The valve's picture follows the count all the way down to CleanValv0.png, unlike the
        // retractor's, which stops at 1. For n = 3 the number is 3 - 3 = 0.
        EXPECT_EQ(ChestProbe::cleanValve(level)->getTexture()->getName(),
                  P10::numbered("CleanValv%d.png", 3 - n));
    }
    EXPECT_FALSE(ChestProbe::heartRetractor(level)->isVisible());
    EXPECT_EQ(count("sound play heart beat.mp3"), 1);
    EXPECT_GT(ChestProbe::beatingHeart(level)->numberOfRunningActions(), 0u);
    EXPECT_EQ(ChestProbe::toolInHand(level), P10::kHeartClosingTaps)
        << "until the panel change clears it";
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 16);
    ASSERT_TRUE(touchOn());
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    // Together with the picture names this shows that no tap made the texture cache log anything,
    // as a request for a picture that cannot be loaded might.
    EXPECT_EQ(count("log TextureCache"), 0);
}

TEST_F(Phase10Test, AtSetTenTheHiddenScissorsBoxPicksAndTheVisibleValveScissorsDoNot) {
    startPlaying();
    // A hidden dirty valve is how the level knows that the first trip is over. It has to be hidden
    // before offer(10), because the offer lays out the scissors according to that state.
    ChestProbe::dirtyValve(level)->setVisible(false);
    level->piece(P10::kValveScissors)->setRotation(-50);
    offer(10);
    engine::Sprite* scissors = level->piece(P10::kPanelScissors);
    engine::Sprite* valveScissors = level->piece(P10::kValveScissors);
    EXPECT_FALSE(scissors->isVisible());
    EXPECT_TRUE(valveScissors->isVisible());
    EXPECT_EQ(valveScissors->getPosition(), Vec2(460, 70));
    EXPECT_EQ(valveScissors->getTexture()->getName(), "P10ScissorcloseWithCleanValv.png");
    EXPECT_FALSE(scissors->getBoundingBox().intersectsRect(valveScissors->getBoundingBox()))
        << "the placeholders keep the two boxes apart";
    // The picture the player sees is not the place that answers: a tap on it neither fills the
    // hand nor makes the pick sound. The touch that works goes to the box of the hidden scissors
    // next to it.
    tap(worldCentre(valveScissors));
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    EXPECT_EQ(count("sound play tap button.mp3"), 0);
    down(worldCentre(scissors));
    EXPECT_EQ(ChestProbe::toolInHand(level), P10::kScissorsTool);
    // Carrying the clean valve, let go: back beside the scissors, still shown.
    up({100, 900});
    ASSERT_TRUE(touchOn());
    EXPECT_EQ(valveScissors->getPosition(), Vec2(460, 70));
    EXPECT_TRUE(valveScissors->isVisible());
    EXPECT_FALSE(scissors->isVisible());
    down(worldCentre(scissors));
    EXPECT_EQ(ChestProbe::toolInHand(level), P10::kScissorsTool) << "and can be taken again";
}

TEST_F(Phase10Test, TheValveScissorsLetGoBeforeTheDirtyValveIsOutArePutAway) {
    startPlaying();
    offer(9);
    engine::Sprite* scissors = level->piece(P10::kPanelScissors);
    engine::Sprite* valveScissors = level->piece(P10::kValveScissors);
    EXPECT_TRUE(scissors->isVisible());
    EXPECT_FALSE(valveScissors->isVisible());
    pickPiece(P10::kPanelScissors);
    EXPECT_FALSE(scissors->isVisible());
    EXPECT_TRUE(valveScissors->isVisible());
    // Tries the tip of the second trip while the dirty valve is still in. The scissors must stay
    // in hand, or the clean valve could go in before the old one is out.
    move(fingerForTip(ChestProbe::dirtyValve(level)->getPosition(), {-140, 215}));
    EXPECT_EQ(ChestProbe::toolInHand(level), P10::kScissorsTool)
        << "(+60,+250) while the valve is in";
    up({100, 900});
    // Waits out the flight home. Only after it are the valve scissors hidden and the panel's
    // scissors shown again, the reverse of the swap made by the pick.
    seconds(0.55);
    EXPECT_EQ(valveScissors->getPosition(), Vec2(396, 54));
    EXPECT_FALSE(valveScissors->isVisible());
    EXPECT_TRUE(scissors->isVisible());
}

// ---------------------------------------------------------------- plier, needle, stapler

TEST_F(Phase10Test, ThePlierTapWaitsForTheBeatingHeartNotThePlier) {
    startPlaying();
    ChestProbe::beatingHeart(level)->stopAllActions();
    ChestProbe::dirtyValve(level)->setVisible(false);
    ChestProbe::cleanValve(level)->setVisible(true);
    offer(14);
    pickPiece(P10::kPlier);
    move(fingerForTip(ChestProbe::cleanValve(level)->getPosition(), {30, 240}));
    ASSERT_EQ(ChestProbe::toolInHand(level), P10::kPlierTap);
    ASSERT_TRUE(touchOn());
    // The heart is given a delay and the plier is stopped, so only the heart can be the reason
    // that the tap is refused. Further down the roles are turned round: the heart rests, the plier
    // is busy and the tap counts.
    ChestProbe::beatingHeart(level)->runAction(engine::DelayTime::create(1));
    level->piece(P10::kPlier)->stopAllActions();
    tap(worldCentre(level->piece(P10::kPlier)));
    EXPECT_EQ(ChestProbe::toolInHand(level), P10::kPlierTap) << "the heart still moves";
    ASSERT_TRUE(idle(ChestProbe::beatingHeart(level)));
    level->piece(P10::kPlier)->runAction(engine::DelayTime::create(1));
    tap(worldCentre(level->piece(P10::kPlier)));
    EXPECT_EQ(ChestProbe::toolInHand(level), 0) << "a busy plier does not lock it";
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 15);
}

TEST_F(Phase10Test, TheNeedleStitchesInAnyOrderAndItsReleaseHalvesTheTip) {
    startPlaying();
    offer(16);
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    pickPiece(P10::kNeedle);
    ASSERT_EQ(ChestProbe::toolInHand(level), P10::kNeedleTool);
    EXPECT_FLOAT_EQ(ChestProbe::layerDummy(level)->getScaleY(), 0.1f);
    // The last spot first and one from the middle after it, to show that each spot is judged on
    // its own and that no order is asked for.
    for (int i : {10, 3})
        move(fingerForTip(ChestProbe::stitchPoints(level)[i]->getPosition(), {15, 110}));
    EXPECT_TRUE(ChestProbe::stitchPoints(level)[10]->isVisible());
    EXPECT_TRUE(ChestProbe::stitchPoints(level)[3]->isVisible());
    EXPECT_FALSE(ChestProbe::stitchPoints(level)[0]->isVisible());
    up({100, 900});
    EXPECT_FLOAT_EQ(ChestProbe::layerDummy(level)->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(ChestProbe::layerDummy(level)->getScaleY(), 0.5f);
    ASSERT_TRUE(touchOn());
    pickPiece(P10::kNeedle);
    int arrows = 0;
    // Arrow tags are handed out upwards from the first, with nextArrowTag one past the last used.
    // A tag whose arrow is gone finds no child and is not counted, so 11 spots less the 2 already
    // sewn leave 9.
    for (int tag = P10::kFirstArrowTag; tag < ChestProbe::nextArrowTag(level); ++tag)
        if (level->bodyLayer->getChildByTag(tag)) ++arrows;
    EXPECT_EQ(arrows, 9) << "arrows only for the spots still missing";
    Vec2 f;
    // Runs over all the spots, the two finished ones included. Passing over those again does no
    // harm, and the hand empties when the last missing spot is sewn.
    for (int i = 0; i < P10::kStitchPoints; ++i) {
        f = fingerForTip(ChestProbe::stitchPoints(level)[i]->getPosition(), {15, 110});
        move(f);
    }
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 11);
    // The stapler comes after the closing taps with the needle's flat tip, 8 wide.
    up(f);
    ASSERT_TRUE(touchOn());
    EXPECT_EQ(ChestProbe::toolInHand(level), P10::kClosingTaps);
    // Skips the four closing taps by clearing their state by hand. A tapping state left in the
    // hand would keep the stapler offered next from being picked.
    ChestProbe::TapCounter(level) = 0;
    ChestProbe::toolInHand(level) = 0;
    offer(12);
    pickPiece(P10::kStapler);
    EXPECT_FLOAT_EQ(ChestProbe::layerDummy(level)->getScaleX(), 8);
    EXPECT_FLOAT_EQ(ChestProbe::layerDummy(level)->getScaleY(), 0.1f);
}

// ---------------------------------------------------------------- the heart beat's stops

// The chest closing stops the stored heart-beat id, then every effect. The id is the first
// loop's, stopped when the heart cut ended; ids are never reused, so that stop cuts nothing,
// and the stop of all effects ends the second loop and the claw sound of the same tap.
TEST_F(Phase10Test, TheChestClosingsStaleHeartBeatStopCutsNothingAndEveryEffectEnds) {
    startPlaying();
    openTheChest();
    heartCut();
    retractor();
    valves();
    plier();
    heartClosing();
    needle();
    std::vector<unsigned> beats;
    for (const auto& body : game_testing::traceBodies())
        if (body.rfind("sound play heart beat.mp3", 0) == 0) beats.push_back(idOf(body));
    ASSERT_EQ(beats.size(), 2u);
    EXPECT_EQ(ChestProbe::heartBeatSoundId(level), beats[0]) << "the second loop's id is not kept";
    EXPECT_FALSE(engine::AudioEngine::instance().isEffectPlaying(beats[0]));
    EXPECT_TRUE(engine::AudioEngine::instance().isEffectPlaying(beats[1]));
    ASSERT_EQ(ChestProbe::toolInHand(level), P10::kClosingTaps);
    // Three of the four taps are made before the trace is cleared, so the lines read afterwards
    // belong to the last tap alone, the one that closes the chest.
    for (int n = 0; n < 3; ++n) tap(worldCentre(ChestProbe::bodyClaw(level)));
    engine::Trace::instance().clear();
    tap(worldCentre(ChestProbe::bodyClaw(level)));
    std::vector<std::string> lines = game_testing::traceBodies();
    unsigned claw = 0;
    for (const auto& body : lines)
        if (body.rfind("sound play Skin pull With Claw.mp3", 0) == 0) claw = idOf(body);
    ASSERT_NE(claw, 0u);
    // The space at the end of the prefix matters: it matches the stop of a single id but not
    // "sound stopall", which is counted separately.
    EXPECT_EQ(count("sound stop "), 0) << "the stale id stops nothing";
    EXPECT_EQ(count("sound stopall"), 1);
    EXPECT_FALSE(engine::AudioEngine::instance().isEffectPlaying(beats[1]));
    EXPECT_FALSE(engine::AudioEngine::instance().isEffectPlaying(claw));
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 12);
}

// ---------------------------------------------------------------- random touches, the monkey

TEST_F(Phase10Test, RandomTouchesAtEveryStageKeepTheSceneSound) {
    // The fixed seed gives the same numbers on every run, so a failing storm can be repeated.
    std::mt19937 rng(10);
    engine::RefPtr<P10> keep;
    auto storm = [&](int events) {
        // A random touch may leave the level. Holding a reference keeps the object valid for the
        // checks after that touch, and the loop ends once the level no longer runs.
        keep = level;
        for (int i = 0; i < events && level->isRunning(); ++i) {
            randomTouch(rng);
            int t = ChestProbe::toolInHand(level);
            // Besides an empty hand and the tools up to the needle, only the waiting states listed
            // here may appear. A new state in the level has to be added to this line.
            ASSERT_TRUE((t >= 0 && t <= P10::kNeedleTool) || t == 200 || t == 201 || t == 202 ||
                        t == 205 || t == 213 || t == 215)
                << t;
            ASSERT_GE(ChestProbe::nextPanelTool(level), 0);
            ASSERT_LE(ChestProbe::nextPanelTool(level), 16);
            ASSERT_GE(ChestProbe::retractorTaps(level), 0);
            ASSERT_LE(ChestProbe::retractorTaps(level), 4);
            ASSERT_LE(ChestProbe::cutPathIndex(level), 121);
        }
    };
    // Set 0 means the level as it begins, without an offer. The other numbers jump straight to a
    // panel set, so the touches also reach late stages that random play would hardly get to.
    for (int set : {0, 5, 7, 9, 10, 14, 16, 12}) {
        SCOPED_TRACE(set);
        replay();
        startPlaying();
        if (set) offer(set);
        storm(120);
    }
    // And right at the heart cut, taps and drags while the cutter waits on the heart.
    replay();
    startPlaying();
    openTheChest();
    // Starts the last storm in the ready state, where a single tap on the cutter sets off the
    // automatic cut. The index limit of 121 in the checks is tested here in earnest.
    cutterOnTheHeart();
    storm(80);
    backToTheMap();
}

}  // namespace
