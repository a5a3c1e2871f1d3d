// Level 9, the head operation with the hair cut: a whole play-through by touches aimed by the
// scene graph, and the rules of its own steps: the hair cut's brush and hidden points, the tool
// order with the laser after the spray and the end value 300, the late sub-panel close, the
// drill's taps, the screws and the machine finishing in the move that makes them, the needle
// completing once, the end scheduled once, random touches and the seeded monkey.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "GameTestSupport.h"
#include "HeadProbe.h"
#include "LevelTestSupport.h"
#include "PanelToolProbe.h"
#include "PanelToolTestSupport.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "levels/Phase9_HeadSurgery2.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "shell/StoryView.h"

using namespace game_testing;
using engine::Vec2;
using P9 = Phase9_HeadSurgery2;
using panel_tool_testing::centreOf;
using panel_tool_testing::waitFor;

namespace {

// The helpers build on pick, which waits until a tool is up and still, takes it and lets the body
// layer settle. The step helpers must run in the level's tool order, because each pick expects its
// tool to have risen already. Some of them, such as injection and plate, return before their tool
// is completed and leave it to the next pick to wait for the next tool.
class Phase9Test : public LevelTest<P9> {
  protected:
    void start() { startPlaying(); }
    void restart() {
        replay();
        start();
    }
    // The body layer is included because its running actions move the targets, and a finger
    // position worked out during a zoom would miss once the zoom went on.
    bool idle() { return !level->touchLock && level->bodyLayer->numberOfRunningActions() == 0; }
    // Opacity 255 is read as "standing ready on the panel"; the tests use 253 to take a tool out
    // of that state. The result is false when the wait runs out, so callers have to check it.
    bool pickable(int t) {
        return waitFor(
            [&] { return PanelToolProbe::panelTools(level)[t]->getOpacity() == 255 && idle(); });
    }
    // Picks tool t where it stands, once it stands still, and lets a zoom settle.
    void pick(int t) {
        // A fatal assertion ends this helper and not the test that called it. After a failure here
        // the following steps still run, so the first message is the one to read.
        ASSERT_TRUE(pickable(t)) << "tool " << t;
        ASSERT_TRUE(waitFor(
            [&] { return PanelToolProbe::panelTools(level)[t]->numberOfRunningActions() == 0; }));
        hand.down(hand.toolCentre(t));
        // The trimmer is held under a code of its own, kTrimmerInHand, while the other tools are
        // held under their index.
        ASSERT_EQ(PanelToolProbe::toolInHand(level), t == P9::kTrimmer ? P9::kTrimmerInHand : t);
        waitFor([&] { return level->bodyLayer->numberOfRunningActions() == 0; });
    }
    // The target's finger position is worked out after pick, not before, because picking may start
    // a zoom that shifts the target on the screen.
    void dropOnTarget(int t) {
        pick(t);
        Vec2 f = hand.fingerOnTarget(t);
        hand.move(f);
        hand.up(f);
    }
    // A tap on a tool that takes taps (a placed cutter or drill), once it stands still.
    void tapTool(int t) {
        ASSERT_TRUE(pickable(t)) << "tool " << t;
        ASSERT_TRUE(waitFor(
            [&] { return PanelToolProbe::panelTools(level)[t]->numberOfRunningActions() == 0; }));
        hand.tap(hand.toolCentre(t));
    }
    // State 100 marks a tool as completed. The limit of 15 is passed because some steps go on for
    // a while after the last touch.
    void waitDone(int t) {
        ASSERT_TRUE(waitFor([&] { return PanelToolProbe::toolState(level)[t] == 100; }, 15))
            << "tool " << t;
    }
    // The finger whose brush stroke tests a point: the brush works 80 right and 300 up of it.
    Vec2 fingerForBrush(Vec2 inBody) const {
        // The offset is taken off after the conversion, so it is in world units whatever the body
        // layer's scale. For a point at world (400, 700) the finger is (320, 400), and 80 right
        // and 300 up of that is the point again.
        return level->bodyLayer->convertToWorldSpace(inBody) - Vec2{80, 300};
    }
    // A hidden point has opacity 0 from the start, so it is not seen in either state. Its visible
    // flag is what records that the hair there is still uncut.
    int visibleHiddenPoints() const {
        int n = 0;
        for (engine::Sprite* p : HeadProbe::hiddenPointSprites(level)) n += p->isVisible();
        return n;
    }
    // Over every point still under the hair, each followed by a move a few units on, so that
    // the brush is tested on the point itself.
    void cutTheHair() {
        pick(P9::kTrimmer);
        // The loop ends when the trimmer leaves the hand, which happens on completion. With 118
        // points and at least one met per pass, 118 passes are enough; the bound of 200 stops a
        // trimmer that never completes from hanging the test.
        for (int guard = 0; guard < 200 && PanelToolProbe::toolInHand(level) == P9::kTrimmerInHand;
             ++guard) {
            Vec2 f;
            // The list is searched from its beginning on each pass, because one stroke can meet
            // several points and a stored index would go stale.
            for (size_t i = 0; i < HeadProbe::hiddenPointSprites(level).size(); ++i)
                if (HeadProbe::hiddenPointSprites(level)[i]->isVisible()) {
                    f = fingerForBrush(HeadProbe::hiddenPoints(level)[i]);
                    break;
                }
            hand.move(f);
            hand.move(f + Vec2{3, 0});
        }
        hand.up({384, 500});
    }
    // The dropped injection opens the sub-panel, a design is chosen and OK closes it, and then a
    // separate tap on the placed tool injects. The one-second steps let the panel finish moving,
    // since its buttons are aimed at where they stand at that moment.
    void injection() {
        dropOnTarget(P9::kInjection);
        stepSeconds(1);
        hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->designButtons[2]));
        closeSubPanelWithOk();
        stepSeconds(1);
        tapTool(P9::kInjection);
    }
    void pourAndWait(int bottle) {
        dropOnTarget(bottle);
        waitDone(bottle);
    }
    void rub(int t) {
        pick(t);
        Vec2 f = hand.fingerOnTarget(t);
        // The finger swings one unit to each side of the target, so successive moves are 2 units
        // apart: there is movement to count as rubbing, yet the tip stays on the spot. The loop
        // stops when the tool leaves the hand, with 200 moves as the limit.
        for (int i = 0; i < 200 && PanelToolProbe::toolInHand(level) == t; ++i)
            hand.move(f + Vec2{i % 2 ? 1.0f : -1.0f, 0});
        hand.up(f);
    }
    // Over the fifteen arrows beside the lines, and one move more.
    void marker() {
        pick(P9::kMarker);
        Vec2 last;
        for (int i = 0; i < P9::kMarkerLines; ++i) {
            // The position is kept outside the loop so that the extra move and the release happen
            // at the last arrow, without aiming at an arrow that may have changed by then.
            last = hand.fingerFor(P9::kMarker, centreOf(PanelToolProbe::guideArrows(level)[i]));
            hand.move(last);
        }
        hand.move(last);
        hand.up(last);
    }
    // Both cutters take four taps. tapTool waits before each one, so a tap is not lost to the lock
    // or to the movement the previous tap began.
    void cutTaps(int t) {
        for (int n = 0; n < 4; ++n) tapTool(t);
    }
    // The first cutter opens the sub-panel, which is closed here without choosing a design. The
    // second cutter has no such stop and goes straight to its taps.
    void firstCut() {
        dropOnTarget(P9::kFirstCutter);
        stepSeconds(1);
        closeSubPanelWithOk();
        stepSeconds(1);
        cutTaps(P9::kFirstCutter);
        waitDone(P9::kFirstCutter);
    }
    void secondCut() {
        dropOnTarget(P9::kSecondCutter);
        cutTaps(P9::kSecondCutter);
        waitDone(P9::kSecondCutter);
    }
    void scissors(int t) {
        dropOnTarget(t);
        waitDone(t);
    }
    void drill() {
        dropOnTarget(P9::kDrill);
        for (int n = 0; n < 3; ++n) tapTool(P9::kDrill);
        waitDone(P9::kDrill);
    }
    // This returns as soon as the sub-panel is told to close. The pick of the first screw does the
    // waiting for what follows.
    void plate() {
        dropOnTarget(P9::kPlate);
        stepSeconds(1);
        hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->designButtons[3]));
        closeSubPanelWithOk();
    }
    // A screw is not tied to a hole: the two indexes are independent, and the test of the sixth
    // screw pairs them in reverse.
    void screw(int t, int hole) {
        pick(t);
        Vec2 f = hand.fingerFor(t, HeadProbe::plateHoles(level)[hole]->getPosition());
        hand.move(f);
        hand.up(f);
    }
    void screws() {
        // The screws' indexes run on from kFirstScrew, so i from 0 to 5 covers all six, the last
        // being kLastScrew.
        for (int i = 0; i < 6; ++i) screw(P9::kFirstScrew + i, i);
    }
    // The machine is aimed at a screw, not at a hole, so the index is the screw's place after
    // kFirstScrew. The two agree when screws() put screw i in hole i; after a reversed placing,
    // turn(0) goes to the screw standing in hole 5.
    void turn(int hole) {
        pick(P9::kScrewMachine);
        Vec2 f = hand.fingerFor(
            P9::kScrewMachine,
            PanelToolProbe::panelTools(level)[P9::kFirstScrew + hole]->getPosition());
        hand.move(f);
        hand.up(f);
    }
    void machine() {
        // Each turn ends with a release, which sends the machine home, so it is picked afresh for
        // each of the six screws.
        for (int i = 0; i < 6; ++i) turn(i);
        waitDone(P9::kScrewMachine);
    }
    // One stitch per move, 0.1 s apart.
    void needle(int stitches = P9::kStitches) {
        pick(P9::kNeedle);
        for (int i = 1; i <= stitches; ++i) {
            hand.move(
                hand.fingerFor(P9::kNeedle, HeadProbe::stitchPoints(level)[i - 1]->getPosition()));
            // The needle takes at most one stitch per tenth of a second. Without this step the
            // moves would fall together in time and all but the first would be ignored.
            stepSeconds(0.1);
        }
        if (stitches < P9::kStitches) return;
        hand.up({384, 500});
        waitDone(P9::kNeedle);
    }
    // The calls stand in the order in which the tools rise. Swapping two of them would make pick
    // wait for a tool that is not on the panel.
    void upToTheSpray() {
        cutTheHair();
        injection();
        pourAndWait(P9::kIodine);
        rub(P9::kCotton);
        marker();
        firstCut();
        scissors(P9::kFirstScissors);
        secondCut();
        scissors(P9::kSecondScissors);
        drill();
    }
    void sprayLaserPlateScrews() {
        dropOnTarget(P9::kSpray);
        waitDone(P9::kSpray);
        dropOnTarget(P9::kLaser);
        waitDone(P9::kLaser);
        plate();
        screws();
    }
};

// The names are compared with the sounds in the trace, so the spelling, the capitals and the
// spaces before the extension must stay as they are. Each prompt is expected once even when its
// tool is picked again: six screws are picked, but the screw prompt stands here once.
const char* const kPromptsInOrder[] = {
    "LET'S PERFORM A HEAD SURGERY.mp3",
    "LET'S CUT THE HAIR .mp3",
    "USE AN INJECTION .mp3",
    "apply the iodine.mp3",
    "rub the iodine now.mp3",
    "LET'S MAKE A MARK .mp3",
    "MAKE A CUT .mp3",
    "USE THE SCISSORS TO REMOVE THE PART .mp3",
    "LET'S MAKE ANOTHER CUT .mp3",
    "REMOVE ANOTHER LAYOR OF SKIN .mp3",
    "alright opening the skull now.mp3",
    "USE SOME SPRAY.mp3",
    "USE THE LASER .mp3",
    "place the plate.mp3",
    "LET'S CHOOSE YOUR FAVORITE COLOR .mp3",
    "PLACE THE SCREW.mp3",
    "TAKE SOME STITCHES .mp3",
    "STITCH IT PROPERLY.mp3",
    "APPLY SOME GEL .mp3",
    "SPREAD THE GEL PROPERLY .mp3",
    "THE HEAD SURGERY IS SUCCESFULL YOU DID A FANTASTIC JOB .mp3",
};

TEST_F(Phase9Test, PlaysThroughEveryStepToTheOpenSettingPanel) {
    start();
    upToTheSpray();
    sprayLaserPlateScrews();
    machine();
    needle();
    pourAndWait(P9::kGel);
    rub(P9::kGelCotton);
    // This is checked straight after the rub, before any time is stepped, so it fails if the end
    // is made immediate. The 2.2 s that follow pass the 2 s delay with a little to spare.
    EXPECT_FALSE(level->settingPanel->isLevelComplete) << "the end comes 2 s after the last rub";
    stepSeconds(2.2);
    EXPECT_TRUE(level->settingPanel->isLevelComplete);
    EXPECT_TRUE(level->settingPanel->isVisible());

    expectPromptsOnceInOrder(kPromptsInOrder);
    // Several totals can be checked against the helpers: two cutters with four taps each give 8,
    // the drill's taps give 3, six screws and six turns give 6 and 6, and the stitches give 45.
    expectSoundPlays({
        {"Injection.mp3", 1},
        {"liquid Drop.mp3", 2},
        {"Marker pen.mp3", 15},
        {"liquid suck.mp3", 8},
        {"Drill Cutter.mp3", 3},
        {"bolt put.mp3", 6},
        {"drill.mp3", 6},
        {"stitches.mp3", 45},
        {"Ambulance Sound.mp3", 2},
    });
    // The trimmer's sound is paced by time, so the number of plays depends on how long the cut
    // takes. These three sounds are checked for being heard, not for a total.
    EXPECT_GE(count("sound play hair trimmer.mp3"), 1);
    EXPECT_GE(count("sound play spray.mp3"), 1);
    EXPECT_GE(count("sound play laser.mp3"), 1);

    // Home on the open panel, once its buttons take taps (2 s after it opens), leads to the map.
    stepSeconds(2);
    // The panel opened about 0.2 s before the previous step ended, so by now it has been open for
    // about 2.2 s, just past the 2 s in which its buttons take no taps.
    hand.tap(centreOf(level->settingPanel->homeButton));
    stepSeconds(3);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
}

TEST_F(Phase9Test, TheLaserFollowsTheSprayThePlateTheLaserAndTheEndSendsThePlateAway) {
    struct Case {
        int done;
        int rises;  // -1: none
    };
    // The order does not follow the indexes: the laser has the highest index the loop below looks
    // at, yet it comes between the spray and the plate.
    const Case kCases[] = {{P9::kSpray, P9::kLaser},
                           {P9::kLaser, P9::kPlate},
                           {P9::kDrill, P9::kSpray},
                           {P9::kGelCotton, -1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.done);
        restart();
        // The trimmer is up at the start of a play. Any opacity other than 255 counts as not
        // standing, so this keeps it from being taken for the tool that should rise.
        PanelToolProbe::panelTools(level)[P9::kTrimmer]->setOpacity(253);
        // The states are copied before the completion. Afterwards only the completed tool's entry
        // is changed in the copy, so comparing the two shows up a write to any other tool.
        std::vector<int> states(PanelToolProbe::toolState(level));
        // Setting the tool number and calling ToolComplete runs just the completion, without
        // playing the steps that lead to it.
        PanelToolProbe::toolNo(level) = c.done;
        level->ToolComplete();
        stepSeconds(2.2 + 3.1);
        for (int t = 0; t <= P9::kLaser; ++t) {
            bool onPlate = PanelToolProbe::panelTools(level)[t]->getOpacity() == 255;
            EXPECT_EQ(onPlate, t == c.rises) << "tool " << t;
        }
        states[c.done] = 100;
        EXPECT_EQ(PanelToolProbe::toolState(level)[c.done], 100);
        if (c.rises < 0) {
            EXPECT_EQ(PanelToolProbe::toolState(level), states) << "300 writes no tool state";
            EXPECT_LT(PanelToolProbe::panelPlate(level)->getPositionY(), 0) << "the plate has left";
        }
    }
}

TEST_F(Phase9Test, TheBrushIsTestedWhereItsLastStrokeLeftIt) {
    start();
    pick(P9::kTrimmer);
    auto countParticles = [&] {
        int n = 0;
        // The body layer can hold other children and other particle systems, so those of the
        // trimmer are told apart by their file name.
        for (engine::Node* child : level->bodyLayer->getChildren())
            if (auto* p = dynamic_cast<engine::ParticleSystem*>(child))
                n += p->getFileName() == "eyebrow_pra.plist";
        return n;
    };
    // A drag that ends on the first hidden point does not test it: the stroke runs back from
    // the finger and stops 1-2 units short of where the finger was.
    Vec2 on = fingerForBrush(HeadProbe::hiddenPoints(level)[0]);
    // The finger first goes 400 units below the point, so the stroke that follows is a long one
    // that ends on it.
    hand.move(on + Vec2{0, -400});
    hand.move(on);
    EXPECT_TRUE(HeadProbe::hiddenPointSprites(level)[0]->isVisible());
    int particles = countParticles();
    // The next move tests it.
    stepSeconds(0.6);
    hand.move(on + Vec2{5, 0});
    EXPECT_FALSE(HeadProbe::hiddenPointSprites(level)[0]->isVisible());
    EXPECT_GT(countParticles(), particles);
    particles = countParticles();
    int sounds = count("sound play hair trimmer.mp3");
    // A move of one unit draws nothing but tests the brush where it was: the point is met again,
    // the paced sound plays once its pace allows, and no particles are added.
    stepSeconds(0.6);
    // The count is taken again after the wait because particle systems run out by themselves. With
    // the older number, a system ending in those 0.6 s would make the next comparison fail.
    particles = countParticles();
    // The finger goes from 5 to 5.5 units right of the point, a move of half a unit, which is too
    // short to draw a stroke.
    hand.move(on + Vec2{5.5f, 0});
    EXPECT_EQ(countParticles(), particles);
    EXPECT_EQ(count("sound play hair trimmer.mp3"), sounds + 1);
    EXPECT_EQ(PanelToolProbe::guideArrows(level)[0]->getOpacity(), 0);
    int before = visibleHiddenPoints();

    // The progress stays over a release; the trimmer goes back to its stand.
    hand.up(on);
    stepSeconds(0.6);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P9::kTrimmer]->getPositionY(), -10)
        << "the trimmer's stand";
    // The held trimmer's picture is not removed on release but parked at a position far outside
    // the screen.
    EXPECT_EQ(HeadProbe::trimmerSprite(level)->getPosition(), Vec2(10000, 10000));
    EXPECT_FLOAT_EQ(PanelToolProbe::panelTools(level)[P9::kTrimmer]->getScaleX(), 1);
    EXPECT_TRUE(level->settingPanel->isVisible());
    EXPECT_EQ(visibleHiddenPoints(), before);
    // This picks the trimmer a second time and goes only over points that are still visible, so it
    // also shows that an interrupted cut can be carried on to its end.
    cutTheHair();
    EXPECT_EQ(visibleHiddenPoints(), 0);
    EXPECT_EQ(count("sound play LET'S CUT THE HAIR .mp3"), 1) << "the prompt plays once";
    EXPECT_EQ(PanelToolProbe::toolState(level)[P9::kTrimmer], 100);
    EXPECT_TRUE(pickable(P9::kInjection));
    // Every particle system of the cut has run out and gone.
    EXPECT_EQ(countParticles(), 0);
}

TEST_F(Phase9Test, TheHiddenPointsCoverTheHairAtItsSpacing) {
    start();
    ASSERT_EQ(HeadProbe::hiddenPoints(level).size(), 118u);
    // These seven include the extremes of the whole set: 116.49 and 731.47 across, 368.28 and
    // 830.35 upwards. The range check below uses the same four numbers, so a change to the points
    // has to be made in both places.
    const Vec2 kFixed[] = {{718.51f, 732.66f}, {731.47f, 685.76f}, {254.27f, 816.52f},
                           {336.18f, 706.73f}, {353.15f, 830.35f}, {441.98f, 368.28f},
                           {116.49f, 687.71f}};
    for (Vec2 f : kFixed) {
        bool found = false;
        for (Vec2 p : HeadProbe::hiddenPoints(level)) found = found || p.distance(f) < 0.01f;
        EXPECT_TRUE(found) << f.x << ", " << f.y;
    }
    for (size_t i = 0; i < HeadProbe::hiddenPoints(level).size(); ++i) {
        Vec2 p = HeadProbe::hiddenPoints(level)[i];
        EXPECT_TRUE(p.x >= 116.49f && p.x <= 731.47f && p.y >= 368.28f && p.y <= 830.35f) << i;
        // For each point the distance to its nearest neighbour is found by trying all the others.
        // The lower limit of 8.5 rules out duplicates, and the upper limit of 54 rules out a point
        // left alone, which would mean a gap in the cover.
        float nearest = 1e9f;
        for (size_t j = 0; j < HeadProbe::hiddenPoints(level).size(); ++j)
            if (j != i) nearest = std::min(nearest, p.distance(HeadProbe::hiddenPoints(level)[j]));
        EXPECT_GE(nearest, 8.5f) << i;
        EXPECT_LE(nearest, 54) << i;
        EXPECT_EQ(HeadProbe::hiddenPointSprites(level)[i]->getOpacity(), 0);
        EXPECT_TRUE(HeadProbe::hiddenPointSprites(level)[i]->isVisible());
    }
}

TEST_F(Phase9Test, ATapAboveTheLineOnThePlacedInjectionOnlyClosesTheSubPanel) {
    start();
    cutTheHair();
    dropOnTarget(P9::kInjection);
    // While the lock holds, nothing closes the sub-panel.
    stepSeconds(0.8);
    ASSERT_TRUE(level->touchLock);
    hand.tap(hand.toolCentre(P9::kInjection));
    EXPECT_EQ(PanelToolProbe::subPanelLayer(level)->numberOfRunningActions(), 0)
        << "no close under the lock";
    // State 0 means the tool is placed but its sub-panel is not closed yet, 1 that the panel was
    // closed and the tool waits for its tap, and 100 that it is completed.
    EXPECT_EQ(PanelToolProbe::toolState(level)[P9::kInjection], 0);
    ASSERT_TRUE(waitFor([&] {
        return PanelToolProbe::subPanelLayer(level)->numberOfRunningActions() == 0 &&
               !level->touchLock;
    }));
    hand.tap({384, 150});
    EXPECT_EQ(PanelToolProbe::subPanelLayer(level)->numberOfRunningActions(), 0)
        << "at or below 215: stays";
    int clicks = count("sound play Other button.mp3");
    Vec2 onInjection = hand.toolCentre(P9::kInjection);
    // The case depends on the injection standing above 215, where a tap closes the panel. If the
    // tool were placed lower, the tap would fall in the part that leaves the panel open.
    ASSERT_GT(onInjection.y, 215);
    // One tap lies both above the line and on the tool. It must do the first thing only, so the
    // state goes to 1 and no injection sound is heard.
    hand.tap(onInjection);
    EXPECT_EQ(PanelToolProbe::toolState(level)[P9::kInjection], 1) << "closed, not injected";
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P9::kInjection]->getOpacity(), 255);
    EXPECT_GT(PanelToolProbe::subPanelLayer(level)->numberOfRunningActions(), 0);
    EXPECT_EQ(count("sound play Other button.mp3"), clicks) << "no click";
    EXPECT_EQ(count("sound play Injection.mp3"), 0);
}

TEST_F(Phase9Test, ATapAfterTheThirdDrillTapDoesNothing) {
    start();
    // Straight to the drill, placed.
    PanelToolProbe::panelTools(level)[P9::kTrimmer]->setOpacity(253);
    level->setPanelTool(nullptr, P9::kDrill);
    dropOnTarget(P9::kDrill);
    for (int n = 0; n < 3; ++n) tapTool(P9::kDrill);
    ASSERT_EQ(PanelToolProbe::stepCounter(level), 3);
    // The 0.65 s lead into a narrow gap: the lock of the third tap is gone, but the completion has
    // not come. The two assertions that follow fail if a change of timing closes that gap.
    stepSeconds(0.65);
    ASSERT_FALSE(level->touchLock);
    ASSERT_NE(PanelToolProbe::toolState(level)[P9::kDrill], 100)
        << "the completion is still pending";
    // The tap is sent directly and not through tapTool, whose waiting for a still tool could let
    // the gap pass.
    hand.tap(hand.toolCentre(P9::kDrill));
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 3);
    EXPECT_EQ(PanelToolProbe::toolInHand(level), 0);
    EXPECT_EQ(count("sound play Drill Cutter.mp3"), 3);
    waitDone(P9::kDrill);
    EXPECT_TRUE(pickable(P9::kSpray));
    // The trace text is matched as written, with its two spaces after "log".
    EXPECT_EQ(count("log  toolNo = 9"), 1) << "one completion";
}

TEST_F(Phase9Test, EachPickSaysItsPromptAndClicksInItsOwnOrder) {
    struct Case {
        int tool;
        const char* first;
        const char* second;
    };
    const Case kCases[] = {
        {P9::kDrill, "tap button.mp3", "alright opening the skull now.mp3"},
        {P9::kSpray, "tap button.mp3", "USE SOME SPRAY.mp3"},
        {P9::kLaser, "USE THE LASER .mp3", "tap button.mp3"},
        {P9::kPlate, "place the plate.mp3", "tap button.mp3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tool);
        restart();
        PanelToolProbe::panelTools(level)[P9::kTrimmer]->setOpacity(253);
        level->setPanelTool(nullptr, c.tool);
        // The tool is waited for before the sounds are counted, so that whatever is heard while it
        // rises stays out of the comparison.
        ASSERT_TRUE(pickable(c.tool));
        size_t before = soundsPlayed().size();
        pick(c.tool);
        std::vector<std::string> sounds = soundsPlayed();
        // This has to be fatal, because the two lines below read the entries at before and before
        // + 1.
        ASSERT_GE(sounds.size(), before + 2);
        EXPECT_EQ(sounds[before], c.first);
        EXPECT_EQ(sounds[before + 1], c.second);
    }
}

TEST_F(Phase9Test, TheSixthScrewAndTheSixthTurnFinishTheirStepsInTheirOwnMove) {
    start();
    PanelToolProbe::panelTools(level)[P9::kTrimmer]->setOpacity(253);
    level->setPanelTool(nullptr, P9::kPlate);
    plate();
    // A tip over two free holes fills only the first; screws go in any order.
    for (int i = 5; i >= 1; --i) screw(P9::kFirstScrew + 5 - i, i);
    EXPECT_EQ(PanelToolProbe::panelPlate(level)->numberOfRunningActions(), 0);
    screw(P9::kLastScrew, 0);
    // A filled hole is marked by opacity 254.
    for (engine::Sprite* hole : HeadProbe::plateHoles(level)) EXPECT_EQ(hole->getOpacity(), 254);
    EXPECT_GT(PanelToolProbe::panelPlate(level)->numberOfRunningActions(), 0)
        << "the plate leaves at once";
    EXPECT_EQ(count("log x = 6"), 1);

    // The machine, released over nothing, goes home and is picked again for each screw.
    ASSERT_TRUE(pickable(P9::kScrewMachine));
    // Five turns leave the state at 0, so the completion can be put down to the sixth turn alone.
    for (int i = 0; i < 5; ++i) turn(i);
    EXPECT_EQ(PanelToolProbe::toolState(level)[P9::kScrewMachine], 0);
    ASSERT_TRUE(pickable(P9::kScrewMachine));
    // The count is taken when the machine is back from the fifth turn, so the sound of that return
    // is already in it and exactly one more is expected.
    int puts = count("sound play tool put in panel.mp3");
    turn(5);
    EXPECT_EQ(count("log x = 6"), 2);
    stepSeconds(0.65);
    EXPECT_EQ(PanelToolProbe::toolState(level)[P9::kScrewMachine], 100);
    // The 3 s give a way home left pending by the last release time to show itself as a second
    // sound.
    stepSeconds(3);
    EXPECT_EQ(count("sound play tool put in panel.mp3"), puts + 1)
        << "no pending way home after the sixth: only the completion takes it home";
    EXPECT_EQ(HeadProbe::headPlate(level)->getPosition(), Vec2(10000, 10000));
    EXPECT_TRUE(level->redAlarm->isVisible()) << "the alarm is back";
}

TEST_F(Phase9Test, TheNeedleCompletesOnceAndStitchesAtMostOnePointPerTenthOfASecond) {
    start();
    PanelToolProbe::panelTools(level)[P9::kTrimmer]->setOpacity(253);
    level->setPanelTool(nullptr, P9::kNeedle);
    pick(P9::kNeedle);
    // A fast drag over many points stitches one.
    for (int i = 1; i <= 5; ++i)
        hand.move(
            hand.fingerFor(P9::kNeedle, HeadProbe::stitchPoints(level)[i - 1]->getPosition()));
    int stitched = 0;
    for (int i = 1; i <= 45; ++i)
        stitched += HeadProbe::stitchPoints(level)[i - 1]->getOpacity() == 255;
    EXPECT_EQ(stitched, 1);
    hand.up({384, 500});
    stepSeconds(0.6);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P9::kNeedle]->getPositionY(), 80)
        << "home above the plate";
    // The run starts again at the first point, which is already stitched, and still has to
    // complete at the last of the 45.
    needle();
    // The counts are taken when the state has reached 100 but before the needle is put back. One
    // more of each sound is therefore the normal ending, and two more would be a second
    // completion.
    int puts = count("sound play tool put in panel.mp3");
    int bursts = count("sound play particleSound.mp3");
    // The stray move goes to the last stitch, the place most likely to set off the completion
    // again.
    hand.move(hand.fingerFor(P9::kNeedle, HeadProbe::stitchPoints(level)[44]->getPosition()));
    EXPECT_TRUE(pickable(P9::kGel));
    EXPECT_EQ(count("sound play tool put in panel.mp3"), puts + 1);
    EXPECT_EQ(count("sound play particleSound.mp3"), bursts + 1);
    EXPECT_FALSE(level->redAlarm->isVisible());
}

TEST_F(Phase9Test, TheScissorsCarryTheFlapsAndTheMembersFollowThem) {
    start();
    PanelToolProbe::panelTools(level)[P9::kTrimmer]->setOpacity(253);
    level->setPanelTool(nullptr, P9::kFirstScissors);
    scissors(P9::kFirstScissors);
    // Once cut, the flap becomes a child of the scissors, so it moves wherever the tool moves
    // without an action of its own.
    EXPECT_EQ(HeadProbe::skinFlap(level)->getParent(),
              PanelToolProbe::panelTools(level)[P9::kFirstScissors]);
    EXPECT_EQ(HeadProbe::innerFlap(level)->getOpacity(), 255);
    level->setPanelTool(nullptr, P9::kSecondScissors);
    scissors(P9::kSecondScissors);
    EXPECT_EQ(HeadProbe::innerFlap(level)->getParent(),
              PanelToolProbe::panelTools(level)[P9::kSecondScissors]);
    EXPECT_EQ(HeadProbe::brainPiece(level)->getOpacity(), 255);
}

// Random touches at several moments of the level, as the monkey would send them: nothing may
// crash, and the frame's state stays within its codes.
TEST_F(Phase9Test, RandomTouchesAtEveryStageKeepTheSceneSound) {
    // A fixed seed gives the same touches on each run, so a failure can be repeated. Adding or
    // removing a storm changes the touches of those after it.
    std::mt19937 rng(9);
    auto storm = [&](int events) {
        for (int i = 0; i < events; ++i) {
            randomTouch(rng);
            int code = PanelToolProbe::toolInHand(level);
            // The tool in hand must be the trimmer's own code or lie between 0 and kLaser. A
            // failure leaves just this storm; the later ones still run.
            ASSERT_TRUE(code == P9::kTrimmerInHand || (code >= 0 && code <= P9::kLaser)) << code;
        }
    };
    start();
    storm(150);
    restart();
    cutTheHair();
    injection();
    storm(150);
    // A storm leaves the level in a state nobody can predict, so the next stage begins from a new
    // play.
    restart();
    PanelToolProbe::panelTools(level)[P9::kTrimmer]->setOpacity(253);
    level->setPanelTool(nullptr, P9::kPlate);
    plate();
    storm(150);
    restart();
    PanelToolProbe::panelTools(level)[P9::kTrimmer]->setOpacity(253);
    level->setPanelTool(nullptr, P9::kGelCotton);
    // The rub completes the last tool, so this storm runs through the delay before the end and
    // into the opening of the setting panel.
    rub(P9::kGelCotton);
    storm(150);
    engine::Director::getInstance()->queueBackKey();
    stepSeconds(2);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
}

}  // namespace
