// The panel-tool frame's rules, told once on a fixture level of two tools: a design tool that
// zooms in, is set on its target and opens the sub-panel, then is tapped to finish; and a capped
// bottle rubbed on its target with a paced sound. Offer, pick, drag, hit, release, complete and
// the end, the touch lock, prompts, the sub-panel's pages and the back key.
//
// The rules every level shares run as a table over three configurations of the frame: level 1's;
// the head levels' (3, 9: the setting layer hidden on drags, the late sub-panel close, arrows on
// the panel that keep their scale, a tool 0 held under another code, a tip scale, a mirrored
// tool); and the limb levels' (6, 7: a later plate sound, a shorter completion, the setting
// panel set up in the build, HideHint before the hints, designs parked at (1000, 0)).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "PanelToolProbe.h"
#include "PanelToolTestSupport.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "services/HintAnimation.h"
#include "services/SettingPanel.h"
#include "shell/StoryView.h"
#include "surgery/panel/Instrument.h"
#include "surgery/panel/PanelToolScene.h"

using namespace game_testing;
using engine::Vec2;
using panel_tool_testing::centreOf;
using panel_tool_testing::waitFor;

namespace {

// Shifts a point by the whole size to the left and down. As the syringe's tip offset it puts the
// tip of a 100 by 200 picture at (-100, -200) from its reference point.
Vec2 lowerLeft(float w, float h) {
    return {-w, -h};
}
// Half the width to the left and the whole height down: (-50, -200) for a picture of 100 by 200.
// It is the syringe's drag offset.
Vec2 hangsLeft(float w, float h) {
    return {-w / 2, -h};
}

// These numbers are also the indexes into the tool tables below, and kEnd is one past the last
// tool.
constexpr int kTrimmer = 0;  // the head configuration's tool 0, held under kTrimmerCode
constexpr int kSyringe = 1;
constexpr int kBottle = 2;
constexpr int kEnd = 3;
// A hand with nothing in it reads as 0, so tool 0 would look like no tool at all. The head
// configuration therefore holds it under 25, and codeOfTool and toolOfCode translate between the
// two.
constexpr int kTrimmerCode = 25;
// The number of moves with the tip on the target that finish the bottle's step. The rubbing test
// stops one short of it to keep the bottle in hand.
constexpr int kRubsToFinish = 90;
// Set apart from the scale the tip gets in the build, so that the tip scale test can tell which of
// the two is in force.
constexpr float kSyringeTipScale = 5;

using Spec = PanelToolScene::ToolSpec;
using Frame = PanelToolScene::FrameConfig;

// The fixture's own instruments: a syringe, a capped bottle (also with a pour emitter) and a
// bare marker.
constexpr Instrument kSyringeTool{.picture = "Panel_Injuction.png",
                                  .shadow = "Panrl_Injuction_Shadow.png"};
constexpr Instrument kBottleTool{.picture = "Panel_Red_Bottal.png",
                                 .shadow = "Panel_Bottal_Shadow.png",
                                 .capKind = CapKind::Bottle,
                                 .cap = "Panel_Bottal_Cap.png"};
// The bottle above with an emitter added, for the head configuration, where the place of the
// emitter is checked.
constexpr Instrument kPouringBottleTool{.picture = "Panel_Red_Bottal.png",
                                        .shadow = "Panel_Bottal_Shadow.png",
                                        .capKind = CapKind::Bottle,
                                        .cap = "Panel_Bottal_Cap.png",
                                        .emitter = "RedLiquid.plist"};
constexpr Instrument kMarkerTool{.picture = "Panel_Marker.png"};

// Fields left out keep the defaults of ToolSpec. The instrument is held by pointer, so it must
// outlive the spec, as the constants above do.
const Spec kSyringeSpec{.instrument = &kSyringeTool,
                        .dragOffset = hangsLeft,
                        .tipOffset = lowerLeft,
                        .hintTarget = Vec2{572.73f, 413.23f},
                        .targetScale = 5,
                        .targetPosition = {568.73f, 420.15f}};
// This tool sets neither a drag offset nor a tip offset and leaves both to the defaults, unlike
// the syringe.
const Spec kBottleSpec{.instrument = &kBottleTool,
                       .capHome = {379.08f, 273.4f},
                       .hintTarget = Vec2{403.07f, 526.05f},
                       .targetScale = 20,
                       .targetPosition = {397.99f, 510.92f}};
// The end is not a tool, so it has no instrument, just a target place and scale.
const Spec kEndSpec{.targetScale = 20, .targetPosition = {394.1f, 865.36f}};

// Slot 0 is left empty so that a tool's number is its index. The specs are copied in here, and
// they have to be defined above this line, because objects of one file are initialised from top to
// bottom.
const Spec kTools[] = {{}, kSyringeSpec, kBottleSpec};
// Ten designs from one numbered picture name. The strip's three pages of three show 1 to 9, which
// leaves the tenth for the test that it stays off the slots.
const PanelToolScene::DesignKind kDesigns[] = {{"Panel_Injection_%d.png", 10}};

// The reference configuration, used by the tests that are not run over all three. What it does not
// name keeps the frame's default, so a changed default changes this level too.
const Frame kLevelOneFrame{
    .tools = kTools,
    .end = kEndSpec,
    .designKinds = kDesigns,
    .lastTool = 2,
    .endTool = kEnd,
    .logsStoryWait = true,
    .openingPrompt = "LET'S PERFORM A SURGERY AND HELP THE BABY OUT.mp3",
    .screenName = "wardlark_FrameFixture",
};

// Takes the spec by value, so the syringe used by the other two configurations keeps its own tip
// scale.
Spec withTipScale(Spec spec, float tipScale) {
    spec.tipScale = tipScale;
    return spec;
}
// Also works on a copy. The instrument is exchanged because the plain bottle has no emitter that
// emitterDrop could lower.
Spec mirroredWithLowEmitter(Spec spec) {
    spec.scale = {-1, 1};
    spec.instrument = &kPouringBottleTool;
    spec.emitterDrop = 40;
    return spec;
}
// Here slot 0 holds a real tool, which goes together with firstTool = 0 in the frame below.
const Spec kHeadTools[] = {
    {.instrument = &kMarkerTool, .hintTarget = Vec2{441, 649.67f}},
    withTipScale(kSyringeSpec, kSyringeTipScale),
    mirroredWithLowEmitter(kBottleSpec),
};
// Switches off or moves most of what the other two leave at the defaults. Tests read the expected
// result from these fields, so a value changed here changes what they ask for.
const Frame kHeadFrame{
    .tools = kHeadTools,
    .end = kEndSpec,
    .designKinds = kDesigns,
    .firstTool = 0,
    .lastTool = 2,
    .endTool = kEnd,
    .panelLayerZ = 11,
    .settingPanelZ = 10000000,
    .arrows = {.count = 50, .onPanel = true, .z = 4, .anchor = {0.5f, 0}, .rotation = 0},
    .subPanelCloseBeforeLock = false,
    .settingPolicy = PanelToolScene::SettingPolicy::Layer,
    .showPanelOnOffer = false,
    .countsReleases = false,
    .parksDesignsBesideFirstSlot = false,
    .movesHideHints = false,
    .openingPrompt = "LET'S PERFORM A HEAD SURGERY.mp3",
    .screenName = "wardlark_FrameFixture",
};

// Uses the same tools as level 1 and differs in times and order: the plate sound comes after 0.8 s
// and a finished tool starts home after 0.5 s.
const Frame kLimbFrame{
    .tools = kTools,
    .end = kEndSpec,
    .designKinds = kDesigns,
    .lastTool = 2,
    .endTool = kEnd,
    .plateSoundDelay = 0.8,
    .completeDelay = 0.5,
    .releaseHintRepeats = 10000000,
    .settingPanelInBuild = true,
    .parksDesignsBesideFirstSlot = false,
    .hidesHintBeforeHints = true,
    .openingPrompt = "LET'S PERFORM A SHOULDER SURGERY.mp3",
    .screenName = "wardlark_FrameFixture",
};

// One configuration of the frame and what the fixture level does differently on it.
struct Variant {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    const Frame* frame;
    bool headLevel;  // tool 0 held as 25, arrows kept in place on a pick
};
// FrameRules is handed pointers to these three and the scene keeps a reference to one, so they
// must live as long as the whole run.
const Variant kLevelOne{"LevelOne", &kLevelOneFrame, false};
const Variant kHead{"HeadLevels", &kHeadFrame, true};
const Variant kLimb{"LimbLevels", &kLimbFrame, false};

// A small level that fills in the frame's hooks. The syringe is picked and the body zooms in; once
// its tip meets the target it is placed and the strip opens; closing the strip sets its state to
// 1, and the next tap finishes it. The bottle is finished by rubbing alone. The public counters
// and lists record what the frame called, for the tests to read.
class TwoToolScene : public PanelToolScene {
  public:
    static engine::Scene* scene(const Variant& variant) {
        engine::Scene* s = BannerSqueeze::createScene();
        auto* layer = new TwoToolScene(variant);
        // init runs while the reference from new is still held. autorelease then gives that
        // reference up to the pool, and the scene keeps the layer as its child.
        layer->init();
        layer->autorelease();
        s->addChild(layer);
        return s;
    }
    // Calls the frame's build steps in order, offers the syringe as the first tool and then ends
    // the build. When beginBuild refuses, nothing else is created.
    bool init() override {
        if (!beginBuild()) return false;
        // The head levels start the alarm from 0 and the others from 255, which is why the first
        // is seen rising and the others falling.
        createRedAlarm(variant.headLevel ? 0 : 255);
        createProgressBar();
        fillHintTargets();
        createBodyLayer();
        createPanelLayer();
        createGuideArrows();
        createTipAndTarget(5);
        CreatePanel();
        setPanelTool(nullptr, kSyringe);
        CreateSubPanel();
        setSubPanelTexture(0);
        return finishBuild();
    }
    std::string getDescription() const override { return "TwoToolScene"; }
    using PanelToolScene::sendPlateAway;

    // A reference, so the variant must outlive the scene. init and the hooks read it to choose the
    // head levels' behaviour.
    const Variant& variant;
    int rubs = 0;
    int ends = 0;
    int afterToolTaps = 0;
    // This list and the next hold tool indexes and not codes: the trimmer shows up as 0 although
    // it is held as 25.
    std::vector<int> draggedTools;
    std::vector<int> homesSent;
    // This switch and the next are set by a test while the level runs. They start as false, so
    // tests that leave them alone get the frame's own behaviour.
    bool trimmerGoesHomeOwnWay = false;
    bool consumeDrags = false;

  protected:
    explicit TwoToolScene(const Variant& v) : PanelToolScene(*v.frame), variant(v) {}

    // The inverse of toolOfCode. The two must be changed together: a tool stored as 25 by one and
    // not turned back by the other would be looked up far outside the tables.
    int codeOfTool(int t) const override {
        return variant.headLevel && t == kTrimmer ? kTrimmerCode : t;
    }
    int toolOfCode(int code) const override {
        return variant.headLevel && code == kTrimmerCode ? kTrimmer : code;
    }
    // The head levels' arrows on a pick keep their scale, turn to 0 and bob.
    void resetArrowsOnPick(int t) override {
        if (!variant.headLevel) return PanelToolScene::resetArrowsOnPick(t);
        // The scale is left out on purpose here: the test with an arrow at 0.5 expects it to stay
        // 0.5 on the head levels and to return to 1 on the others.
        for (engine::Sprite* arrow : guideArrows) {
            // The old actions are stopped before the arrow bobs again, so that picks do not pile
            // one movement on another.
            arrow->stopAllActions();
            arrow->setOpacity(255);
            arrow->setRotation(0);
            bobArrow(arrow);
        }
    }
    void onPick(int t) override {
        // State 1 means that the strip has been closed and the syringe waits for its tap, so this
        // pick is the finishing tap. It returns before the prompt and the zoom, which belong to
        // the first pick.
        if (t == kSyringe && toolState[t] == 1) {
            stepDone(t);
            return;
        }
        // The space before ".mp3" belongs to the name. The tests look for the same spelling, so
        // both have to change together.
        checkAndPlayVocalOnce(t, t == kSyringe ? "USE AN INJECTION .mp3" : "apply the iodine.mp3");
        if (t == kSyringe) ViewZoomIn();
    }
    void bodyTapAfterTools() override { ++afterToolTaps; }
    // Returning true tells the frame that the drag has been dealt with: neither the tool nor the
    // tip follows, and onToolDragged is not called.
    bool preDrag() override { return consumeDrags; }
    // The head levels' tool 0 stands lower than the others.
    void raiseTool(int t) override {
        if (t != kTrimmer) return PanelToolScene::raiseTool(t);
        // Ready after 1.5 + 0.5 + 1 = 3 s. The last step is a fade of zero length, which sets the
        // opacity that allows a pick in one go, so the tool cannot be taken while it is still
        // rising.
        panelTools[t]->runAction(seq(delay(1.5), easeBackIn(moveTo(0.5, {W() / 2, -10})), delay(1),
                                     fadeTo(0, kPickable)));
    }
    void onToolDragged(int t) override { draggedTools.push_back(t); }
    // The call is recorded before the way home is chosen, so the tests see it for both ways.
    void sendHome(int t) override {
        homesSent.push_back(t);
        // This way has no put sound and ends at the lower place to which raiseTool brought the
        // trimmer.
        if (t == kTrimmer && trimmerGoesHomeOwnWay)
            panelTools[t]->runAction(moveTo(0.5, {W() / 2, -10}));
        else
            PanelToolScene::sendHome(t);
    }
    void onMove(int t) override {
        // Nothing counts until the tip meets the target, so moves elsewhere neither place the
        // syringe nor add to the rubs.
        if (!tipMeets(toolTarget)) return;
        // State 0 keeps a syringe that has already had its design chosen from being placed a
        // second time.
        if (t == kSyringe && toolState[t] == 0) {
            placeOnTarget(t);
            // An opacity other than kPickable is what bars a pick, so the placed syringe cannot be
            // taken while the strip is open.
            panelTools[t]->setOpacity(kPlaced);
            openSubPanel();
        } else if (t == kBottle) {
            // Asked for on every move that hits. The frame spaces the sounds out, so 89 moves give
            // three of them.
            playSfx("cotton rub.mp3");
            // The count goes up first, so moves 1 to 89 return here and the 90th goes on to finish
            // the step.
            if (++rubs < kRubsToFinish) return;
            stepDone(t, 2);
        }
    }
    void onRelease(int t) override {
        // A syringe let go before its step was done gets the normal view back. After the finishing
        // tap its state is no longer 0, and the zoom-out comes from onComplete.
        if (t == kSyringe && toolState[t] == 0) ViewZoomOut();
    }
    void onComplete(int t) override {
        // A timer of the layer, so leaving the level in these 1.5 s must stop it. The back key
        // test depends on that.
        if (t == kSyringe) scheduleOnce(&PanelToolScene::ViewZoomOut, 1.5);
    }
    // Reached by the OK button and by a tap above the strip alike. State 1 and the opacity that
    // allows a pick go together: without the opacity the finishing tap would find no tool.
    void onSubPanelClose(int) override {
        toolState[kSyringe] = 1;
        panelTools[kSyringe]->setOpacity(kPickable);
    }
    void onOffer(int t) override {
        // Offers of real tools pass through here too and need nothing; the end value alone
        // completes the level.
        if (t != kEnd) return;
        ++ends;
        hint->HideHint();
        // The delay before the level's burst, 0.01 s or 0.2 s. The end burst test repeats both
        // numbers and must change with them.
        levelComplete(variant.headLevel ? 0.01f : 0.2f);
    }
};

// The fixture on level 1's configuration; FrameRules below runs its cases over all three.
class PanelToolFrameTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // Long enough that a prompt still sounds when the next one cuts it.
        engine::AudioEngine::instance().setSoundLengthLookup(
            [](const std::string&) { return 5.0; });
    }
    void TearDown() override {
        // The pointer and the reference are dropped before the base class takes the rest down, so
        // the layer is not released after the things it may depend on.
        level = nullptr;
        kept = nullptr;
        GameTest::TearDown();
    }
    // Reads variant, so a test that wants another configuration has to set it before this call. A
    // failed check here returns from this helper and not from the test that called it.
    void start() {
        runScene(TwoToolScene::scene(*variant));
        level = runningLayer<TwoToolScene>();
        ASSERT_NE(level, nullptr);
        // Holds the layer alive after its scene has been replaced, so a test can still read it
        // when the level has been left.
        kept = level;
    }
    // Started, with touch on and the first tool pickable.
    void startPlaying() {
        start();
        stepSeconds(3.1);
    }

    // Leaves the finger down, and the caller goes on with moves or a release. The wait is needed
    // because moves made while the body is zooming test nothing against the target.
    void pickAndSettle(int t) {
        hand.down(hand.toolCentre(t));
        ASSERT_EQ(PanelToolProbe::toolInHand(level), t);
        waitFor([&] { return level->bodyLayer->numberOfRunningActions() == 0; });
    }
    // The syringe set on its target: the sub-panel slides in.
    void placeSyringe() {
        pickAndSettle(kSyringe);
        // This one move brings the tip onto the target. The release after it is part of the
        // recipe, since a step that held the touch must keep the tool in place.
        hand.move(hand.fingerOnTarget(kSyringe));
        hand.up(hand.fingerOnTarget(kSyringe));
        ASSERT_EQ(PanelToolProbe::panelTools(level)[kSyringe]->getOpacity(),
                  PanelToolScene::kPlaced);
        // Waits for both the slide and the lock, so that a tap made next is refused by neither.
        ASSERT_TRUE(waitFor([&] {
            return PanelToolProbe::subPanelLayer(level)->numberOfRunningActions() == 0 &&
                   !level->touchLock;
        }));
    }
    // Tool t offered at once; the syringe sinks away.
    void offer(int t) {
        // The syringe is parked by hand so that it can no longer be picked beside the tool now
        // offered.
        PanelToolProbe::panelTools(level)[kSyringe]->setOpacity(PanelToolScene::kParked);
        level->setPanelTool(nullptr, t);
        // An offered tool turns pickable some seconds later, and the lock may outlast that, so
        // both have to be met before the helper returns.
        ASSERT_TRUE(waitFor([&] {
            return PanelToolProbe::panelTools(level)[t]->getOpacity() ==
                       PanelToolScene::kPickable &&
                   !level->touchLock;
        }));
    }
    void offerBottle() { offer(kBottle); }
    // An exact test for 0, so the strip does not count as in while it is still sliding.
    bool subPanelIn() const { return PanelToolProbe::subPanelLayer(level)->getPositionX() == 0; }
    // Counts over the whole trace since it was last cleared, so tests that care about one action
    // compare the number before and after it.
    int count(const std::string& prefix) { return static_cast<int>(traceStarting(prefix).size()); }
    // The effect id of the first sound whose trace line starts with `prefix`.
    unsigned idOf(const std::string& prefix) {
        auto lines = traceStarting(prefix);
        if (lines.empty()) return 0;
        // The id follows the last " id " of the line, and the 4 skips those four characters: a
        // line ending in "mp3 id 7" gives 7. Searching from the end keeps a similar text in the
        // file name from being taken for it.
        return static_cast<unsigned>(
            std::stoul(lines.front().substr(lines.front().rfind(" id ") + 4)));
    }
    // The time stamp of the first trace line whose body starts with `prefix`; -1 when none.
    double timeOf(const std::string& prefix) {
        auto lines = traceStarting(prefix);
        return lines.empty() ? -1 : std::stod(lines.front());
    }
    double now() const { return engine::Director::getInstance()->getTime(); }
    // A fresh director for the next case of a table.
    void replay() {
        // The pointers go before the director is reset, so no old layer is held across it. The
        // cleared trace lets the next case count from zero.
        level = nullptr;
        kept = nullptr;
        engine::Director::reset();
        engine::Trace::instance().clear();
    }

    const Variant* variant = &kLevelOne;
    // Declared above hand, which is built from it. hand exists while this is still null and is
    // used after start() has set it, so it has to follow the pointer itself and not a copy of its
    // first value.
    TwoToolScene* level = nullptr;
    engine::RefPtr<TwoToolScene> kept;
    panel_tool_testing::Hand<TwoToolScene> hand{level};
};

// The shared rules, once per configuration.
class FrameRules : public PanelToolFrameTest, public ::testing::WithParamInterface<const Variant*> {
  protected:
    void SetUp() override {
        PanelToolFrameTest::SetUp();
        // Set after the base set-up and before a test calls start(), which is the moment the
        // variant is read.
        variant = GetParam();
    }
};

// ---------------------------------------------------------------- start and input gating

TEST_F(PanelToolFrameTest, WaitsForTheStoryThenTakesTouchThreeSecondsAfterItsPrompt) {
    // Set before the start, so that the level comes up with the story already showing.
    isStory = 1;
    start();
    // Four seconds are longer than the 3 s lock, so the refused tap below shows that the lock
    // counts from the prompt and not from the start.
    stepSeconds(4);
    ASSERT_EQ(PanelToolProbe::panelTools(level)[kSyringe]->getOpacity(), PanelToolScene::kPickable);
    EXPECT_EQ(count("sound play LET'S PERFORM"), 0);
    // The level logs while it waits, about once a frame: four seconds at sixty frames would give
    // some 240 lines.
    EXPECT_GT(count("log ABC : yes"), 200);
    hand.tap(hand.toolCentre(kSyringe));
    EXPECT_EQ(PanelToolProbe::toolInHand(level), 0) << "touch is off while the story shows";

    isStory = 0;
    stepFrames(1);
    EXPECT_EQ(count("sound play LET'S PERFORM A SURGERY AND HELP THE BABY OUT.mp3"), 1);
    EXPECT_EQ(count("log ABC : yes yes"), 1);
    stepSeconds(2.9);
    hand.down(hand.toolCentre(kSyringe));
    EXPECT_EQ(PanelToolProbe::toolInHand(level), 0) << "still within 3 s of the prompt";
    // The finger is lifted so that the next press is a new touch and not the refused one carried
    // on.
    hand.up(hand.toolCentre(kSyringe));
    stepSeconds(0.1);
    hand.down(hand.toolCentre(kSyringe));
    EXPECT_EQ(PanelToolProbe::toolInHand(level), kSyringe);
}

TEST_P(FrameRules, PicksOnlyAToolAtOpacity255) {
    startPlaying();
    struct Case {
        uint8_t opacity;
        int picked;
    };
    // The pickable case stands last because its pick locks the touch, which would spoil any case
    // after it.
    const Case kCases[] = {{PanelToolScene::kParked, 0},
                           {PanelToolScene::kPlaced, 0},
                           {PanelToolScene::kPickable, kSyringe}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.opacity));
        PanelToolProbe::panelTools(level)[kSyringe]->setOpacity(c.opacity);
        hand.down(hand.toolCentre(kSyringe));
        EXPECT_EQ(PanelToolProbe::toolInHand(level), c.picked);
        EXPECT_EQ(level->touchLock, c.picked != 0);
    }
}

TEST_P(FrameRules, OneTouchPicksOnlyTheLowestToolUnderTheFinger) {
    startPlaying();
    // Both tools at 255 on the same spot; the syringe is set up to finish on a tap.
    PanelToolProbe::toolState(level)[kSyringe] = 1;
    PanelToolProbe::panelTools(level)[kBottle]->setPosition(
        PanelToolProbe::panelTools(level)[kSyringe]->getPosition());
    PanelToolProbe::panelTools(level)[kBottle]->setOpacity(PanelToolScene::kPickable);
    hand.tap(hand.toolCentre(kSyringe));
    EXPECT_EQ(PanelToolProbe::toolState(level)[kSyringe], PanelToolScene::kDone);
    EXPECT_EQ(PanelToolProbe::toolInHand(level), 0)
        << "the bottle under the same finger stays on the plate";
    EXPECT_EQ(count("sound play apply the iodine.mp3"), 0);
}

TEST_P(FrameRules, ReArmsPicksSixTenthsOfASecondAfterARelease) {
    startPlaying();
    hand.down(hand.toolCentre(kSyringe));
    hand.up(hand.toolCentre(kSyringe));
    EXPECT_TRUE(level->touchLock);
    EXPECT_TRUE(level->touchHold);
    stepSeconds(0.55);
    // The tool is given time to come to rest, so that the press below goes to where it really is
    // and can be refused for no other reason than the lock.
    waitFor(
        [&] { return PanelToolProbe::panelTools(level)[kSyringe]->numberOfRunningActions() == 0; },
        1);
    hand.down(hand.toolCentre(kSyringe));
    EXPECT_EQ(PanelToolProbe::toolInHand(level), 0) << "0.58 s after the release";
    hand.up(hand.toolCentre(kSyringe));
    // Takes the time past 0.6 s, and the same press now picks the tool.
    stepSeconds(0.1);
    hand.down(hand.toolCentre(kSyringe));
    EXPECT_EQ(PanelToolProbe::toolInHand(level), kSyringe);
}

TEST_P(FrameRules, HoldTouchOffReplacesAPendingReArm) {
    struct Case {
        float hold;
        double stillLockedAt, freeAt;
    };
    // One hold is longer than the pending 0.6 s and one is shorter. With 2 s the touch is still
    // locked at 1.9 s, so the old timer did not fire; with 0.2 s it is free at 0.25 s, so the old
    // one was not waited for.
    const Case kCases[] = {{2, 1.9, 2.05}, {0.2f, 0.1, 0.25}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.hold);
        startPlaying();
        hand.down(hand.toolCentre(kSyringe));
        hand.up(hand.toolCentre(kSyringe));  // the release's 0.6 s re-arm is pending
        level->holdTouchOFF(c.hold);
        stepSeconds(c.stillLockedAt);
        EXPECT_TRUE(level->touchLock);
        // Steps just the rest of the time: 0.15 s in both cases.
        stepSeconds(c.freeAt - c.stillLockedAt);
        EXPECT_FALSE(level->touchLock);
        EXPECT_FALSE(level->touchHold);
        replay();
    }
}

TEST_P(FrameRules, AReleaseAfterAStepThatHeldTheTouchLeavesTheToolWhereTheStepPutIt) {
    startPlaying();
    placeSyringe();
    Vec2 onBody = PanelToolProbe::panelTools(level)[kSyringe]->getPosition();
    // The put sound belongs to a tool that reaches the plate, so its absence shows that the
    // release did not send the syringe back.
    EXPECT_EQ(count("sound play tool put in panel.mp3"), 0);
    EXPECT_NE(onBody, PanelToolProbe::panelHome(level));
}

// ---------------------------------------------------------------- release without a hit

TEST_P(FrameRules, AReleaseWithoutAHitSendsTheToolHomeWithItsShadowCapAndHint) {
    startPlaying();
    offerBottle();
    engine::Sprite* bottle = PanelToolProbe::panelTools(level)[kBottle];
    engine::Sprite* cap = PanelToolProbe::toolCaps(level)[kBottle];
    hand.down(hand.toolCentre(kBottle));
    EXPECT_EQ(PanelToolProbe::toolShadows(level)[kBottle]->getOpacity(), 0);
    // Up and to the right of the plate, away from the target, so the release finds a tool that has
    // achieved nothing.
    Vec2 away = hand.toolCentre(kBottle) + Vec2{150, 150};
    hand.move(away);
    stepSeconds(0.5);
    EXPECT_NE(cap->getPosition(), PanelToolProbe::capHomes(level)[kBottle])
        << "the cap was thrown off";
    hand.up(away);
    int putsBefore = count("sound play tool put in panel.mp3");

    // At 0.45 s the bottle is still on its way, so its shadow stays hidden, while the hint has
    // already started again from the plate.
    stepSeconds(0.45);
    EXPECT_EQ(PanelToolProbe::toolShadows(level)[kBottle]->getOpacity(), 0);
    EXPECT_EQ(level->hint->hintHand->getPosition(), Vec2(401.02f + 50, 96.61f))
        << "the pick hint starts again from the plate";
    // At 0.65 s all has to be back: the tool at its home, one more put sound, the shadow shown and
    // the cap at its place without rotation.
    stepSeconds(0.2);
    EXPECT_EQ(bottle->getPosition(), PanelToolProbe::panelHome(level));
    EXPECT_EQ(count("sound play tool put in panel.mp3"), putsBefore + 1);
    EXPECT_EQ(PanelToolProbe::toolShadows(level)[kBottle]->getOpacity(), 255);
    EXPECT_EQ(cap->getPosition(), PanelToolProbe::capHomes(level)[kBottle]);
    EXPECT_EQ(cap->getRotation(), 0);
    EXPECT_EQ(bottle->getOpacity(), PanelToolScene::kPickable) << "still pickable";
    EXPECT_EQ(level->hint->hintHand->getOpacity(), 255);
}

// ---------------------------------------------------------------- the zoom gate

TEST_P(FrameRules, DragsWhileTheBodyZoomsMoveTheToolAndTipButTestNothing) {
    startPlaying();
    hand.down(hand.toolCentre(kSyringe));
    ASSERT_GT(level->bodyLayer->numberOfRunningActions(), 0u);
    Vec2 before = PanelToolProbe::panelTools(level)[kSyringe]->getPosition();
    // The finger is on the target for five moves, and yet the syringe must not be placed, because
    // the body has not finished zooming.
    for (int i = 0; i < 5; ++i) hand.move(hand.fingerOnTarget(kSyringe));
    EXPECT_NE(PanelToolProbe::panelTools(level)[kSyringe]->getPosition(), before);
    // 10000 is the tip's parked place, so any other value shows that it follows the tool even
    // while nothing is tested.
    EXPECT_NE(PanelToolProbe::layerDummy(level)->getPositionX(), 10000);
    EXPECT_EQ(PanelToolProbe::toolState(level)[kSyringe], 0);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[kSyringe]->getOpacity(), PanelToolScene::kPickable);

    waitFor([&] { return level->bodyLayer->numberOfRunningActions() == 0; });
    // Worked out again, since the finished zoom has changed where the target is seen in the
    // window.
    Vec2 finger = hand.fingerOnTarget(kSyringe);
    hand.move(finger);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[kSyringe]->getOpacity(), PanelToolScene::kPlaced);
}

TEST_P(FrameRules, TheTipSits25FurtherRightAndUpWhileZoomed) {
    startPlaying();
    pickAndSettle(kSyringe);
    ASSERT_TRUE(level->isZoomed());
    Vec2 finger{300, 700};
    hand.move(finger);
    engine::Size s = level->toolSize(kSyringe);
    // The finger in the body's own coordinates, plus 25 each way, minus the size that the
    // syringe's tip offset takes off. For a picture of 100 by 200 and a finger at (300, 400) in
    // the body that gives (225, 225).
    Vec2 expected =
        level->bodyLayer->convertToNodeSpace(finger) + Vec2{25, 25} + Vec2{-s.width, -s.height};
    EXPECT_NEAR(PanelToolProbe::layerDummy(level)->getPositionX(), expected.x, 0.01);
    EXPECT_NEAR(PanelToolProbe::layerDummy(level)->getPositionY(), expected.y, 0.01);
}

// ---------------------------------------------------------------- the design sub-panel

TEST_P(FrameRules, SubPanelPagesHoldDesignsOneToNineAndDimButtonsDoNothing) {
    startPlaying();
    placeSyringe();
    ASSERT_TRUE(subPanelIn());
    // A design is on a page when its button stands exactly on a slot; the others wait elsewhere.
    auto onSlot = [&](int design, int slot) {
        return PanelToolProbe::subPanelLayer(level)->designButtons[design]->getPosition() ==
               PanelToolProbe::subPanelLayer(level)->designSlots[slot];
    };
    auto page = [&](int first) {
        return onSlot(first, 0) && onSlot(first + 1, 1) && onSlot(first + 2, 2);
    };
    struct Case {
        // A pointer to member, so that the table can name a button before there is a strip. It is
        // applied to the strip of the running level in the loop.
        engine::MenuItemImage* DesignSubPanel::*button;
        int pageAfter, firstDesign;
    };
    // The first design of a page is 3 * (page - 1) + 1, so pages 1, 2 and 3 begin with 1, 4 and 7.
    // The rows form one walk, and each starts from the page where the one before it ended.
    const Case kCases[] = {
        {&DesignSubPanel::previousButton, 1, 1},  // dim on page 1
        {&DesignSubPanel::nextButton, 2, 4},     {&DesignSubPanel::nextButton, 3, 7},
        {&DesignSubPanel::nextButton, 3, 7},  // dim on page 3
        {&DesignSubPanel::previousButton, 2, 4}, {&DesignSubPanel::previousButton, 1, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pageAfter);
        hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->*c.button));
        EXPECT_EQ(PanelToolProbe::subPanelLayer(level)->designPage, c.pageAfter);
        EXPECT_TRUE(page(c.firstDesign));
        // Waits out the block after a page turn. Without it the next tap would be dropped and a
        // dim button could not be told from a blocked one.
        stepSeconds(1.5);
    }
    EXPECT_FALSE(onSlot(10, 0) || onSlot(10, 1) || onSlot(10, 2));
}

TEST_P(FrameRules, APageTurnBlocksEverySubPanelButtonForOneAndAHalfSeconds) {
    startPlaying();
    placeSyringe();
    hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->nextButton));
    ASSERT_EQ(PanelToolProbe::subPanelLayer(level)->designPage, 2);
    stepSeconds(1.4);
    // Design 5 is the middle one of page 2, so it is in view and the block is the one reason for
    // it not to be chosen.
    hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->designButtons[5]));
    EXPECT_EQ(PanelToolProbe::subPanelLayer(level)->chosenDesign, 1);
    hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->okButton));
    EXPECT_TRUE(subPanelIn()) << "OK is blocked too";
    stepSeconds(0.1);
    hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->designButtons[5]));
    EXPECT_EQ(PanelToolProbe::subPanelLayer(level)->chosenDesign, 5);
}

TEST_F(PanelToolFrameTest, ATapAboveTheStripClosesTheSubPanelLikeOkEvenWhileLocked) {
    struct Case {
        float y;
        bool closes;
    };
    // The line lies at 215 and does not belong to the area that closes: 216 closes the strip and
    // 215 does not.
    const Case kCases[] = {{216, true}, {600, true}, {215, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.y);
        startPlaying();
        placeSyringe();
        // The lock outlasts the case, so a strip that closes shows that this check comes before
        // the lock. The head levels do it the other way round, and so this test is not run over
        // all configurations.
        level->holdTouchOFF(5);
        int clicks = count("sound play Other button.mp3");
        hand.tap({20, c.y});
        stepSeconds(0.6);
        EXPECT_EQ(!subPanelIn(), c.closes);
        // State 1 is set by the fixture's onSubPanelClose, which shows that the tap takes the same
        // way out as the OK button.
        EXPECT_EQ(PanelToolProbe::toolState(level)[kSyringe], c.closes ? 1 : 0);
        EXPECT_EQ(count("sound play Other button.mp3"), clicks) << "no click for the tap";
        replay();
    }
}

TEST_P(FrameRules, OkMakesThePlacedToolPickableForItsTap) {
    startPlaying();
    placeSyringe();
    hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->okButton));
    EXPECT_EQ(PanelToolProbe::panelTools(level)[kSyringe]->getOpacity(), PanelToolScene::kPickable);
    EXPECT_EQ(PanelToolProbe::toolState(level)[kSyringe], 1);
    // The button clicks, while closing by a tap above the strip is silent.
    EXPECT_EQ(count("sound play Other button.mp3"), 1);
}

// ---------------------------------------------------------------- prompts and paced effects

TEST_P(FrameRules, APromptPlaysOnceAndCutsTheOneBefore) {
    start();
    // Touch is on by now, and the opening prompt, 5 s long in this fixture, has not ended, so
    // there is something to cut.
    stepSeconds(3.02);  // the opening prompt still plays
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The release of the first attempt locks the touch again; the second press has to wait for
        // that, or it would prove nothing about the prompt.
        waitFor([&] { return !level->touchLock; });
        hand.down(hand.toolCentre(kSyringe));
        hand.up(hand.toolCentre(kSyringe));
    }
    EXPECT_EQ(count("sound play USE AN INJECTION .mp3"), 1);
    // The id ties the stop line to this very prompt, so that the stop of some other sound cannot
    // pass for it.
    unsigned opening = idOf("sound play LET'S PERFORM");
    EXPECT_TRUE(
        traceHasInOrder({"sound play LET'S PERFORM", "sound stop " + std::to_string(opening),
                         "sound play USE AN INJECTION .mp3"}));
}

TEST_P(FrameRules, RubbingOnEveryMoveSoundsAtMostOnceInHalfASecond) {
    startPlaying();
    offerBottle();
    hand.down(hand.toolCentre(kBottle));
    // One move short of finishing. The finger goes one point to the left and right in turn, so
    // every move is a real one and still hits the target.
    for (int i = 0; i < kRubsToFinish - 1; ++i)
        hand.move(hand.fingerOnTarget(kBottle) + Vec2{i % 2 ? 1.0f : -1.0f, 0});
    auto plays = traceStarting("sound play cotton rub.mp3");
    // At a sixtieth of a second per move, 31 moves are the first to exceed half a second. The
    // fourth sound would fall on move 94, beyond the 89 made here.
    ASSERT_EQ(plays.size(), 3u) << "moves 1, 32 and 63 of 89";
    for (size_t i = 0; i + 1 < plays.size(); ++i)
        EXPECT_GE(std::stod(plays[i + 1]) - std::stod(plays[i]), 0.5);
    EXPECT_EQ(count("sound stop " + std::to_string(idOf("sound play cotton rub.mp3"))), 1)
        << "each cut 0.5 s after it starts";
}

// ---------------------------------------------------------------- completion and the end

TEST_F(PanelToolFrameTest, ACompletedToolGoesHomeAndTheNextIsPickableFiveSecondsLater) {
    startPlaying();
    placeSyringe();
    hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->okButton));
    stepSeconds(1);
    hand.tap(hand.toolCentre(kSyringe));
    ASSERT_EQ(PanelToolProbe::toolState(level)[kSyringe], PanelToolScene::kDone);
    // Times from here on count from the finishing tap: home by 1.55 s, no offer yet at 2.05 s, and
    // the bottle on its way at 2.15 s.
    stepSeconds(1.55);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[kSyringe]->getPosition(),
              PanelToolProbe::panelHome(level));
    stepSeconds(0.5);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[kBottle]->numberOfRunningActions(), 0u)
        << "offered at 2.1 s";
    stepSeconds(0.1);
    EXPECT_GT(PanelToolProbe::panelTools(level)[kBottle]->numberOfRunningActions(), 0u);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[kSyringe]->getOpacity(), PanelToolScene::kParked);
    // Now 5.05 s. The offer at 2.1 s plus 3 s for the rise makes 5.1 s, so the bottle must not be
    // pickable yet, and the 0.15 s below settles it.
    stepSeconds(2.9);
    EXPECT_NE(PanelToolProbe::panelTools(level)[kBottle]->getOpacity(), PanelToolScene::kPickable);
    stepSeconds(0.15);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[kBottle]->getOpacity(), PanelToolScene::kPickable);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[kBottle]->getPosition(),
              PanelToolProbe::panelHome(level));
    EXPECT_EQ(PanelToolProbe::panelTools(level)[kSyringe]->getPositionY(), -600);
}

TEST_P(FrameRules, TheEndValueCompletesTheLevelAndOpensTheSettingPanel) {
    startPlaying();
    // The bottle is put in the hand directly and its rubbing skipped. It is the last tool, so
    // completing it leads to the end value.
    PanelToolProbe::toolNo(level) = kBottle;
    level->ToolComplete();
    // Longer than the 2.1 s after which a finished tool is followed by the next offer, which here
    // is the end.
    stepSeconds(2.2);
    EXPECT_EQ(level->ends, 1);
    EXPECT_TRUE(level->settingPanel->isLevelComplete);
    stepSeconds(0.3);
    EXPECT_EQ(count("sound play particleSound.mp3"), 2) << "the tool's burst, then the level's";
}

// ---------------------------------------------------------------- the back key

TEST_P(FrameRules, TheBackKeyIsIgnoredWhileAShareRuns) {
    startPlaying();
    isSettingWorking = 1;
    engine::Director::getInstance()->queueBackKey();
    // The key is queued, so frames have to pass before the level gets to see it.
    stepFrames(2);
    EXPECT_EQ(running()->getDescription(), "TwoToolScene");
    // The key must also leave the keypad on, so that it works once the share is over.
    EXPECT_TRUE(level->isKeypadEnabled());
}

TEST_P(FrameRules, TheBackKeyLeavesMidStepAndNothingPendingFiresAfterwards) {
    startPlaying();
    placeSyringe();
    hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->okButton));
    stepSeconds(1);
    hand.tap(hand.toolCentre(kSyringe));  // completes: a zoom-out in 1.5 s, the lock for 2.5 s
    ASSERT_TRUE(level->touchLock);
    // The scale at the moment of leaving, kept for comparison. It must differ from 1, or a
    // zoom-out could not be noticed.
    float zoomed = level->bodyLayer->getScaleX();
    ASSERT_NE(zoomed, 1);

    engine::Director::getInstance()->queueBackKey();
    stepFrames(2);
    EXPECT_EQ(count("sound stopall"), 1);
    EXPECT_FALSE(level->isKeypadEnabled());
    EXPECT_FALSE(level->isTouchEnabled());
    stepSeconds(1.4);
    EXPECT_TRUE(level->touchLock) << "the lock's re-arm never fires";
    EXPECT_EQ(level->bodyLayer->getScaleX(), zoomed) << "the zoom-out never fires";
    // 1.9 s after the key the 1.5 s fade is over, and the map has replaced the level.
    stepSeconds(0.5);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
}

// ---------------------------------------------------------------- what the configurations change

TEST_P(FrameRules, ATapAboveTheLineOnThePlacedToolOnlyClosesTheStrip) {
    startPlaying();
    placeSyringe();
    Vec2 onBody = hand.toolCentre(kSyringe);
    // The tap serves both purposes at once, being on the tool and above the line that closes the
    // strip. Below the line the test would not reach the case it is about.
    ASSERT_GT(onBody.y, 215);
    hand.tap(onBody);
    stepSeconds(0.6);
    EXPECT_FALSE(subPanelIn());
    // Closing makes the syringe ready in the same touch. If the touch went on to the tools
    // afterwards, it would finish the step at once.
    EXPECT_EQ(PanelToolProbe::toolState(level)[kSyringe], 1)
        << "ready for its tap, not injected by this one";
    EXPECT_EQ(PanelToolProbe::toolInHand(level), 0);
}

TEST_P(FrameRules, ALockedTapAboveTheStripClosesItOnlyWithTheEarlyClose) {
    startPlaying();
    placeSyringe();
    level->holdTouchOFF(5);
    hand.tap({20, 600});
    stepSeconds(0.6);
    // With the early close the strip goes even under the lock; with the late one the lock turns
    // the tap away first.
    EXPECT_EQ(!subPanelIn(), variant->frame->subPanelCloseBeforeLock);
}

TEST_F(PanelToolFrameTest, TheLateCloseRunsAfterTheToolsEvenWhenATapPickedOne) {
    // Chosen before startPlaying, which builds the level from it.
    variant = &kHead;
    startPlaying();
    placeSyringe();
    engine::Sprite* bottle = PanelToolProbe::panelTools(level)[kBottle];
    // Above the line at 215 and pickable, so that one press both takes the bottle and counts as a
    // tap above the strip.
    bottle->setPosition(150, 400);
    bottle->setOpacity(PanelToolScene::kPickable);
    int taps = level->afterToolTaps;
    // The finger is not lifted, so all that is checked below happens on the press itself.
    hand.down(hand.toolCentre(kBottle));
    EXPECT_EQ(PanelToolProbe::toolInHand(level), kBottle);
    EXPECT_EQ(level->afterToolTaps, taps + 1) << "the taps after the tools ran before the close";
    EXPECT_GT(PanelToolProbe::subPanelLayer(level)->numberOfRunningActions(), 0u)
        << "the strip slides out";
    EXPECT_EQ(PanelToolProbe::toolState(level)[kSyringe], 1);
}

TEST_P(FrameRules, TheSettingLayerHidesOnADragOnlyWhileAToolIsHeld) {
    startPlaying();
    bool layerPolicy = variant->frame->settingPolicy == PanelToolScene::SettingPolicy::Layer;
    hand.down({700, 700});
    hand.move({650, 650});
    EXPECT_TRUE(level->settingPanel->isVisible()) << "no tool held";
    hand.up({650, 650});
    // Longer than the 0.6 s re-arm after the release, so that the pick that follows is accepted.
    stepSeconds(0.7);
    pickAndSettle(kSyringe);
    hand.move({300, 700});
    EXPECT_EQ(level->settingPanel->isVisible(), !layerPolicy);
    hand.up({300, 700});
    EXPECT_TRUE(level->settingPanel->isVisible());
}

TEST_P(FrameRules, AnOfferShowsTheSettingPanelOnlyWhereTheConfigurationSaysSo) {
    startPlaying();
    // The head levels show the whole layer, the others the panel's buttons.
    bool layerPolicy = variant->frame->settingPolicy == PanelToolScene::SettingPolicy::Layer;
    // Hides the difference between the two policies, so that one check at the end serves all three
    // configurations.
    auto shown = [&] {
        return layerPolicy ? level->settingPanel->isVisible()
                           : level->settingPanel->panelMenu->isVisible();
    };
    // Hidden first in the way that fits the policy, so that the offer is the only thing that can
    // bring it back.
    if (layerPolicy)
        level->settingPanel->setVisible(false);
    else
        level->settingPanel->HideSettingPanel();
    level->setPanelTool(nullptr, kBottle);
    EXPECT_EQ(shown(), variant->frame->showPanelOnOffer);
}

TEST_P(FrameRules, ADragMoveHidesTheHintUnlessTheConfigurationKeepsIt) {
    startPlaying();
    pickAndSettle(kSyringe);
    Vec2 blink{200, 300};
    // Puts the hint hand at a point of the test's own choosing: if it is still there after the
    // move, the hint was kept.
    level->hint->BlinkHint(blink);
    hand.move({300, 700});
    EXPECT_EQ(level->hint->hintHand->getPosition() == blink, !variant->frame->movesHideHints);
}

TEST_P(FrameRules, AReleasesHintStartsFromAHiddenHandWhereTheConfigurationHidesItFirst) {
    startPlaying();
    hand.down(hand.toolCentre(kSyringe));
    level->hint->BlinkHint({200, 300});
    stepSeconds(0.5);  // the blink has faded in
    ASSERT_GT(level->hint->hintHand->getOpacity(), 200);
    hand.up(hand.toolCentre(kSyringe));
    // Read straight after the release with no time stepped, before a new hint could fade the hand
    // in again.
    EXPECT_EQ(level->hint->hintHand->getOpacity() == 0, variant->frame->hidesHintBeforeHints);
}

TEST_P(FrameRules, APickKeepsTheArrowsScaleOnlyOnTheHeadLevels) {
    startPlaying();
    engine::Sprite* arrow = PanelToolProbe::guideArrows(level)[3];
    // An unusual scale, so that a reset to 1 can be told from an arrow left alone.
    arrow->setScale(0.5f);
    hand.down(hand.toolCentre(kSyringe));
    EXPECT_FLOAT_EQ(arrow->getScaleX(), variant->headLevel ? 0.5f : 1);
    EXPECT_EQ(arrow->getOpacity(), 255);
    EXPECT_EQ(arrow->getRotation(), variant->frame->arrows.rotation);
    EXPECT_GT(arrow->numberOfRunningActions(), 0u) << "it bobs";
}

TEST_P(FrameRules, ATipScaleStaysForTheToolsAfterIt) {
    startPlaying();
    // The scale that the build gave the tip, read before any pick could change it.
    float designScale = PanelToolProbe::layerDummy(level)->getScaleX();
    pickAndSettle(kSyringe);
    hand.move({300, 700});
    hand.up({300, 700});
    float expected = variant->headLevel ? kSyringeTipScale : designScale;
    EXPECT_FLOAT_EQ(PanelToolProbe::layerDummy(level)->getScaleX(), expected);
    // The bottle sets no tip scale of its own, so whatever the syringe left must still be in force
    // after the change of tools.
    offerBottle();
    hand.down(hand.toolCentre(kBottle));
    hand.move({300, 600});
    EXPECT_FLOAT_EQ(PanelToolProbe::layerDummy(level)->getScaleX(), expected)
        << "the bottle sets none";
}

TEST_P(FrameRules, TheDragHookRunsOnEveryMoveAlsoWhenTheToolDoesNotFollow) {
    startPlaying();
    pickAndSettle(kSyringe);
    // Set once the syringe is in the hand, so that the pick itself is not taken for the finishing
    // tap.
    PanelToolProbe::toolState(level)[kSyringe] = 1;  // the syringe follows in state 0 only
    Vec2 stays = PanelToolProbe::panelTools(level)[kSyringe]->getPosition();
    for (int i = 0; i < 3; ++i) hand.move({300.0f + i, 700});
    // Three moves, three entries: the hook is called before or apart from the decision whether the
    // tool follows.
    EXPECT_EQ(level->draggedTools, (std::vector<int>{kSyringe, kSyringe, kSyringe}));
    EXPECT_EQ(PanelToolProbe::panelTools(level)[kSyringe]->getPosition(), stays);
}

TEST_P(FrameRules, ADragThatPreDragTakesGoesNoFurther) {
    startPlaying();
    pickAndSettle(kSyringe);
    // Switched on after the pick, so that the drag below is the one thing it affects.
    level->consumeDrags = true;
    Vec2 stays = PanelToolProbe::panelTools(level)[kSyringe]->getPosition();
    Vec2 tip = PanelToolProbe::layerDummy(level)->getPosition();
    hand.move({300, 700});
    EXPECT_TRUE(level->draggedTools.empty());
    EXPECT_EQ(PanelToolProbe::panelTools(level)[kSyringe]->getPosition(), stays);
    EXPECT_EQ(PanelToolProbe::layerDummy(level)->getPosition(), tip);
}

TEST_F(PanelToolFrameTest, ToolZeroIsHeldUnderItsCodeAndGoesHomeByTheLevelsHook) {
    variant = &kHead;
    startPlaying();
    level->trimmerGoesHomeOwnWay = true;
    offer(kTrimmer);
    // Half the width of the 768 wide window is 384, and -10 is the height that the fixture's
    // raiseTool uses for this tool.
    EXPECT_EQ(PanelToolProbe::panelTools(level)[kTrimmer]->getPosition(), Vec2(384, -10))
        << "raised its own way";
    hand.down(hand.toolCentre(kTrimmer));
    EXPECT_EQ(PanelToolProbe::toolInHand(level), kTrimmerCode);
    hand.move({300, 700});
    // The code 25 has been turned back into the index 0 by the time the hooks are called.
    EXPECT_EQ(level->draggedTools, std::vector<int>{kTrimmer});
    int puts = count("sound play tool put in panel.mp3");
    hand.up({300, 700});
    EXPECT_EQ(level->homesSent, std::vector<int>{kTrimmer});
    // Enough for the fixture's own move of 0.5 s.
    stepSeconds(0.6);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[kTrimmer]->getPosition(), Vec2(384, -10));
    EXPECT_EQ(count("sound play tool put in panel.mp3"), puts) << "no put sound on its way";
}

TEST_P(FrameRules, TheReleaseTidyUpRunsAsATimerAndCanBeCancelled) {
    startPlaying();
    // The cancelled run comes first, and the list is cleared each time. The second run shows that
    // the timer would otherwise have sent the tool home.
    for (bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled);
        level->homesSent.clear();
        // The tidy-up works on the tool in the hand, so one is set directly, without a pick and
        // its own release.
        PanelToolProbe::toolNo(level) = kSyringe;
        level->scheduleOnce(&PanelToolScene::touchEndAction, 0.3);
        if (cancelled) level->unschedule(&PanelToolScene::touchEndAction);
        stepSeconds(0.4);
        EXPECT_EQ(level->homesSent.empty(), cancelled);
    }
}

TEST_P(FrameRules, TheEndBurstComesAfterTheLevelsDelay) {
    startPlaying();
    // The same two numbers as in the fixture's onOffer.
    float burstDelay = variant->headLevel ? 0.01f : 0.2f;
    int bursts = count("sound play particleSound.mp3");
    double asked = now();
    level->setPanelTool(nullptr, kEnd);
    // The offer of the end reaches the hook at once, without a frame in between, so the delay can
    // be counted from the call.
    ASSERT_EQ(level->ends, 1);
    stepSeconds(0.3);
    auto plays = traceStarting("sound play particleSound.mp3");
    ASSERT_EQ(static_cast<int>(plays.size()), bursts + 1);
    double after = std::stod(plays.back()) - asked;
    // Not early, apart from a trifle for rounding, and at most 0.02 s late, which leaves room for
    // one frame.
    EXPECT_GE(after, burstDelay - 1e-6);
    EXPECT_LT(after, burstDelay + 0.02);
}

TEST_P(FrameRules, ThePlateSinksAwayWithItsSoundAfterTheAskedDelay) {
    struct Case {
        std::optional<double> sound;
    };
    // With a value the sound comes after that many seconds; with nullopt the plate must sink
    // without any sound.
    const Case kCases[] = {{0.8}, {std::nullopt}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sound.value_or(-1));
        startPlaying();
        // The build has already raised the plate with the same sound, so what counts is the
        // difference.
        int sounds = count("sound play panel Entry & Exit.mp3");
        double asked = now();
        level->sendPlateAway(c.sound);
        stepSeconds(1.05);
        EXPECT_EQ(PanelToolProbe::panelPlate(level)->getPosition(), Vec2(384, -600));
        auto plays = traceStarting("sound play panel Entry & Exit.mp3");
        ASSERT_EQ(static_cast<int>(plays.size()), sounds + (c.sound ? 1 : 0));
        if (c.sound) {
            EXPECT_NEAR(std::stod(plays.back()) - asked, *c.sound, 0.02);
        }
        replay();
    }
}

TEST_P(FrameRules, AnOffersPlateSoundAndACompletionsWayHomeTakeTheConfiguredTimes) {
    startPlaying();
    double offered = now();
    offerBottle();
    auto plays = traceStarting("sound play panel Entry & Exit.mp3");
    ASSERT_FALSE(plays.empty());
    // offerBottle returns long after the sound, and the trace also holds lines from before the
    // offer, so the first stamp at or after the offer is picked out.
    double firstAfterOffer = -1;
    for (const auto& line : plays)
        if (std::stod(line) >= offered && firstAfterOffer < 0) firstAfterOffer = std::stod(line);
    EXPECT_NEAR(firstAfterOffer - offered, variant->frame->plateSoundDelay, 0.02);

    engine::Sprite* bottle = PanelToolProbe::panelTools(level)[kBottle];
    // Moved away from its home, so that waiting can be told from having arrived.
    bottle->setPosition(150, 500);
    PanelToolProbe::toolNo(level) = kBottle;
    level->ToolComplete();
    double delay = variant->frame->completeDelay;
    // For the limb levels with 0.5 s this looks at 0.45 s, when the bottle must not have moved,
    // and then at 1.05 s, when it must be home.
    stepSeconds(delay - 0.05);
    EXPECT_EQ(bottle->getPosition(), Vec2(150, 500)) << "still waiting";
    stepSeconds(0.6);
    EXPECT_EQ(bottle->getPosition(), PanelToolProbe::panelHome(level));
}

TEST_P(FrameRules, TheSettingPanelIsSetUpInTheBuildOnlyWhereTheConfigurationSaysSo) {
    isStory = 1;
    start();
    bool inBuild = variant->frame->settingPanelInBuild;
    // With the story still showing, the menu can exist only if the build made it. Elsewhere it
    // appears with the first frame after the story ends.
    EXPECT_EQ(level->settingPanel->panelMenu != nullptr, inBuild) << "while the story shows";
    isStory = 0;
    stepFrames(1);
    EXPECT_NE(level->settingPanel->panelMenu, nullptr);
}

TEST_P(FrameRules, HiddenDesignsWaitWhereTheConfigurationParksThem) {
    startPlaying();
    DesignSubPanel* strip = PanelToolProbe::subPanelLayer(level);
    // Either 1000 to the right of the first slot or the fixed point (1000, 0); both are beyond the
    // 768 wide window.
    Vec2 park = variant->frame->parksDesignsBesideFirstSlot ? strip->designSlots[0] + Vec2{1000, 0}
                                                            : Vec2{1000, 0};
    // Designs 1 to 3 are on the slots of the first page, so the parked ones are 4 to 10.
    for (int d = 4; d <= 10; ++d) EXPECT_EQ(strip->designButtons[d]->getPosition(), park) << d;
}

TEST_P(FrameRules, ReleasesAreLoggedWithACountWhereTheConfigurationCountsThem) {
    startPlaying();
    // A point away from the tools, so the release is logged without one in the hand.
    hand.tap({700, 900});
    bool counted = variant->frame->countsReleases;
    // The count starts at 0 for the first release after the start, hence the [0].
    EXPECT_EQ(count("log [0] ccp(700.00*POSX,"), counted ? 1 : 0);
    EXPECT_EQ(count("log ccp(700.00*POSX,"), counted ? 0 : 1);
}

TEST_P(FrameRules, TheRedAlarmStartsFromTheOpacityTheLevelGives) {
    start();
    // Early enough that the alarm is still near its starting opacity. The limits below are wide,
    // as they need only tell rising from falling.
    stepSeconds(0.15);
    uint8_t opacity = level->redAlarm->getOpacity();
    if (variant->headLevel) {
        EXPECT_LT(opacity, 100) << "rising from 0";
    } else {
        EXPECT_GT(opacity, 150) << "falling from 255";
    }
}

TEST_F(PanelToolFrameTest, AToolCanBeMirroredAndItsEmitterSetLower) {
    variant = &kHead;
    // Read straight from the build: mirroring and the emitter's place do not wait for an offer.
    start();
    engine::Sprite* bottle = PanelToolProbe::panelTools(level)[kBottle];
    EXPECT_FLOAT_EQ(bottle->getScaleX(), -1);
    EXPECT_FLOAT_EQ(bottle->getScaleY(), 1);
    // The content size does not include the scale, so the width stays positive although the bottle
    // is mirrored.
    engine::Size size = bottle->getContentSize();
    // The middle of the top edge, lowered by the 40 that mirroredWithLowEmitter sets.
    EXPECT_EQ(PanelToolProbe::pourEmitters(level)[kBottle]->getPosition(),
              Vec2(size.width / 2, size.height - 40));
}

// Runs every FrameRules test once per configuration. A new one needs its own constant and an entry
// here, and tests that read the expected value from the frame then follow by themselves.
INSTANTIATE_TEST_SUITE_P(Configurations, FrameRules, ::testing::Values(&kLevelOne, &kHead, &kLimb),
                         [](const ::testing::TestParamInfo<const Variant*>& variant) {
                             // Replaces the running number that the framework would use, so a
                             // failing test names its configuration, for example HeadLevels.
                             return std::string(variant.param->name);
                         });

}  // namespace
