// Level 3, the brain operation: a whole play-through by touches aimed by the scene graph, and
// the rules of its own steps that the frame's tests do not reach (cut, drill and brain taps, the
// suction raised without an offer, bolts and screws counted in the move that sets the sixth, the
// skin carried off by the scissors, the needle paced by the bar).
#include <gtest/gtest.h>

#include <random>

#include "GameTestSupport.h"
#include "HeadProbe.h"
#include "LevelTestSupport.h"
#include "PanelToolProbe.h"
#include "PanelToolTestSupport.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "levels/Phase3_HeadSurgery.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "shell/Level_Screen.h"

using namespace game_testing;
using engine::Vec2;
using P3 = Phase3_HeadSurgery;
using panel_tool_testing::centreOf;
using panel_tool_testing::waitFor;

namespace {

// Each helper plays one step through touches and leaves the level where the next step can begin,
// so the order in the two playUpTo methods is the order of the operation. A test that needs a late
// step plays the earlier ones first, which means that one broken early helper makes the later
// tests fail as well.
class Phase3Test : public LevelTest<P3> {
  protected:
    // Phase4Test uses start() and startPlaying() as two different calls. In this fixture start()
    // is simply startPlaying().
    void start() { startPlaying(); }
    // The tip of tool t onto a node of bodyLayer or panelLayer (the two share their space while
    // the body is not zoomed).
    Vec2 fingerOn(int t, const engine::Node* node) {
        // hand.fingerFor wants the goal of the tip in body space, so the node's centre is
        // converted first. The result is where the finger has to be, which differs from the node's
        // centre by the tool's own offset.
        return hand.fingerFor(t, level->bodyLayer->convertToNodeSpace(centreOf(node)));
    }
    void rub(int t) { rubOver(t, PanelToolProbe::toolTarget(level)); }
    // State 100 marks a finished tool. A failed ASSERT returns from this helper alone, not from
    // the test that called it, so the steps after it still run and may report failures that merely
    // follow from this one.
    void done(int t) {
        ASSERT_TRUE(waitFor([&] { return PanelToolProbe::toolState(level)[t] == 100; }))
            << "tool " << t;
    }
    // ---- the steps, each played at its earliest moment
    void injection() {
        // Dropping the injection only readies it (state 1) and brings up the designs. The strip
        // has to be closed with OK before the last tap, because a tap on the injection while the
        // strip shows closes the strip and gives nothing.
        dropOnTarget(P3::kInjection);
        stepSeconds(1);
        hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->designButtons[2]));
        closeSubPanelWithOk();
        stepSeconds(1);
        tapTool(P3::kInjection);
    }
    void pourAndWait(int bottle) {
        dropOnTarget(bottle);
        done(bottle);
    }
    void marker() {
        pick(P3::kMarker);
        // Kept outside the loop so that the finger is lifted exactly where the last arrow put it.
        // The helper does not wait for the step to finish; a caller that needs the marker at 100
        // calls done itself.
        Vec2 last;
        for (int i = 0; i < P3::kMarkerLines; ++i) {
            last = fingerOn(P3::kMarker, PanelToolProbe::guideArrows(level)[i]);
            hand.move(last);
        }
        hand.move(last);
        hand.up(last);
    }
    void cutTaps(int t) {
        // Four taps make one cut for both cutters. The step counter goes 1, 2, 3 and is back at 0
        // after the fourth, so it cannot be used to read that a cut is complete.
        for (int tap = 0; tap < 4; ++tap) tapTool(t);
    }
    void firstCut() {
        // This cutter opens the sub-panel, which must be closed before the taps. The second cutter
        // is tapped right after its drop.
        dropOnTarget(P3::kCutter);
        stepSeconds(1);
        closeSubPanelWithOk();
        stepSeconds(1);
        cutTaps(P3::kCutter);
        done(P3::kCutter);
    }
    void secondCut() {
        dropOnTarget(P3::kSecondCutter);
        cutTaps(P3::kSecondCutter);
        done(P3::kSecondCutter);
    }
    void drill() {
        dropOnTarget(P3::kDrill);
        for (int tap = 0; tap < 3; ++tap) tapTool(P3::kDrill);
        done(P3::kDrill);
    }
    void brainTaps() {
        // Both conditions matter: the drill opens the brain for taps, but touches may still be
        // locked at that moment. The pause of 0.25 s after a tap keeps the next one clear of the
        // 0.2 s in which the level ignores a repeated tap.
        ASSERT_TRUE(waitFor([&] { return HeadProbe::brainTapsOpen(level) && !level->touchLock; }));
        for (int tap = 0; tap < 3; ++tap) {
            hand.tap(centreOf(HeadProbe::brainPiece(level)));
            stepSeconds(0.25);
        }
    }
    void suction() {
        // One pick and one release for each pool. The tool reaches 100 after the last pool, hence
        // a single wait behind the loop.
        for (int i = 0; i < P3::kPools; ++i) {
            pick(P3::kSuction);
            Vec2 f = fingerOn(P3::kSuction, HeadProbe::poolTargets(level)[i]);
            hand.move(f);
            hand.up(f);
        }
        done(P3::kSuction);
    }
    void plate() {
        dropOnTarget(P3::kPlate);
        closeSubPanelWithOk();
    }
    // Tool and hole are independent arguments because the level accepts a bolt in a hole of
    // another number. bolts() uses the plain pairing, bolt j in hole j.
    void bolt(int t, int hole) {
        pick(t);
        Vec2 f = fingerOn(t, HeadProbe::plateHoles(level)[hole]);
        hand.move(f);
        hand.up(f);
    }
    void bolts() {
        for (int j = 0; j < P3::kBolts; ++j) bolt(P3::kFirstBolt + j, j);
    }
    void screws() {
        // The machine is aimed at the bolts, not at the holes, and is picked anew for each one
        // because it travels home after a screw.
        for (int j = 0; j < P3::kBolts; ++j) {
            pick(P3::kScrewMachine);
            Vec2 f =
                fingerOn(P3::kScrewMachine, PanelToolProbe::panelTools(level)[P3::kFirstBolt + j]);
            hand.move(f);
            hand.up(f);
        }
        done(P3::kScrewMachine);
    }
    void stitches() {
        pick(P3::kNeedle);
        Vec2 last;
        for (engine::Sprite* point : HeadProbe::stitchPoints(level)) {
            last = fingerOn(P3::kNeedle, point);
            hand.move(last);
            // A stitch starts the progress bar, and a move made while the bar runs makes no
            // stitch. Without this pause the needle would pass over points and the step would not
            // finish.
            stepSeconds(0.1);
        }
        hand.move(last);
        hand.up(last);
        done(P3::kNeedle);
    }
    // Everything up to the brain taps.
    void playUpToTheBrain() {
        // Waits on done stand where this chain wants a step fully ended before the next tool. On
        // return the drill is at 100, but touches can still be locked, so a caller that taps the
        // brain itself must wait for touchLock to clear.
        injection();
        pourAndWait(P3::kIodine);
        rub(P3::kCotton);
        done(P3::kCotton);
        marker();
        done(P3::kMarker);
        firstCut();
        dropOnTarget(P3::kScissors);
        done(P3::kScissors);
        secondCut();
        dropOnTarget(P3::kSecondScissors);
        done(P3::kSecondScissors);
        drill();
    }
    void playUpToTheBolts() {
        playUpToTheBrain();
        brainTaps();
        suction();
        plate();
    }
};

// The strings are compared with sound file names in the log, so odd spellings, capitals and the
// space before ".mp3" are part of the data. Changing one here without the file and the level
// breaks the comparison.
const char* const kPromptsInOrder[] = {
    "LET'S PERFORM A BRAIN SURGERY.mp3",
    "USE AN INJECTION .mp3",
    "apply the iodine.mp3",
    "rub the iodine now.mp3",
    "LET'S MAKE A MARK .mp3",
    "MAKE A CUT .mp3",
    "USE THE SCISSORS TO REMOVE THE PART .mp3",
    "LET'S MAKE ANOTHER CUT .mp3",
    "REMOVE ANOTHER LAYOR OF SKIN .mp3",
    "alright opening the skull now.mp3",
    "LET'S SUCK THE BLOOD OUT .mp3",
    "place the plate.mp3",
    "LET'S CHOOSE YOUR FAVORITE COLOR .mp3",
    "SCREW THE PLATE PROPERLY .mp3",
    "STITCHING TIME .mp3",
    "STITCH IT PROPERLY.mp3",
    "APPLY SOME GEL .mp3",
    "SPREAD THE GEL PROPERLY .mp3",
    "IT'S DONE YOU DID AN AWESOME JOB .mp3",
};

TEST_F(Phase3Test, PlaysThroughEveryStepToTheOpenSettingPanel) {
    start();
    playUpToTheBolts();
    bolts();
    screws();
    stitches();
    pourAndWait(P3::kGel);
    rub(P3::kGelCotton);
    done(P3::kGelCotton);
    // The last cotton reaches 100 before the level is complete; the closing burst, the panel and
    // the plate's departure are looked at after this time.
    stepSeconds(3.2);
    EXPECT_TRUE(level->settingPanel->isLevelComplete);
    EXPECT_TRUE(hasCompleteBurst(level->particles));
    EXPECT_LT(PanelToolProbe::panelPlate(level)->getPositionY(), 0) << "the tool plate leaves";

    expectPromptsOnceInOrder(kPromptsInOrder);
    // Totals over the whole play-through, so a sound made twice in one step shows up here even if
    // the step itself ends well. For example, three brain taps give three press sounds and six
    // bolts give six.
    expectSoundPlays({{"Injection.mp3", 1},
                      {"Marker pen.mp3", 15},
                      {"Drill Cutter.mp3", 3},
                      {"press sfx.mp3", 3},
                      {"bolt put.mp3", 6},
                      {"stitches.mp3", 45},
                      {"liquid suck.mp3", 8},
                      {"Ambulance Sound.mp3", 1}});
    // The terms follow the order of play, with 0 for the injection's tap. Each cutter is 1 for its
    // drop and 4 for its taps, the suction 3 for its pools, bolts and machine 6 each; together 36.
    // A changed number of picks in a helper must be changed in its term too.
    EXPECT_EQ(count("sound play tap button.mp3"),
              0 + 1 + 1 + 1 + 1 + (1 + 4) + 1 + (1 + 4) + 1 + 1 + 3 + 1 + 6 + 6 + 1 + 1 + 1)
        << "every pick clicks but the injection's tap and the drill's taps";
}

TEST_F(Phase3Test, TheSettingLayerHidesOnlyWhileAToolIsDragged) {
    start();
    hand.down({600, 900});
    hand.move({610, 890});
    EXPECT_TRUE(level->settingPanel->isVisible()) << "no tool held";
    hand.up({610, 890});
    pick(P3::kInjection);
    hand.move({300, 300});
    EXPECT_FALSE(level->settingPanel->isVisible());
    hand.up({300, 300});
    EXPECT_TRUE(level->settingPanel->isVisible());
}

TEST_F(Phase3Test, ATapOnThePlacedInjectionWhileItsDesignsShowOnlyClosesTheStrip) {
    start();
    dropOnTarget(P3::kInjection);
    // Waits until the strip stands still and touches are open, so that the tap meets a strip that
    // is fully out and not one still sliding in.
    ASSERT_TRUE(waitFor([&] {
        return PanelToolProbe::subPanelLayer(level)->numberOfRunningActions() == 0 &&
               !level->touchLock;
    }));
    Vec2 injection = hand.toolCentre(P3::kInjection);
    ASSERT_GT(injection.y, 215);
    hand.tap(injection);
    EXPECT_EQ(PanelToolProbe::toolState(level)[P3::kInjection], 1) << "ready, not given";
    EXPECT_EQ(count("sound play Injection.mp3"), 0);
    EXPECT_GT(PanelToolProbe::subPanelLayer(level)->numberOfRunningActions(), 0)
        << "the strip slides out";
    tapTool(P3::kInjection);
    EXPECT_EQ(count("sound play Injection.mp3"), 1);
    EXPECT_FALSE(level->redAlarm->isVisible());
}

TEST_F(Phase3Test, ACutTakesFourTapsAtLeastATenthOfASecondApartAndEndsTheStep) {
    start();
    injection();
    pourAndWait(P3::kIodine);
    rub(P3::kCotton);
    marker();
    dropOnTarget(P3::kCutter);
    EXPECT_EQ(count("log SubPanel No : 1"), 1) << "the cutter's move refills the sub-panel";
    stepSeconds(1);
    closeSubPanelWithOk();
    stepSeconds(1);
    tapTool(P3::kCutter);
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 1);
    stepSeconds(0.3);
    hand.tap(hand.toolCentre(P3::kCutter));
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 1) << "within 0.6 s of the last tap";
    // Taps 2 to 4 complete the cut begun above; the refused tap has not been counted, otherwise
    // the cut would end one tap early. The counter then drops from 3 to 0 at once, while the lines
    // still need about 0.6 s to fill.
    for (int tap = 2; tap <= 4; ++tap) tapTool(P3::kCutter);
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 0);
    EXPECT_FALSE(HeadProbe::cutterPlaced(level));
    stepSeconds(0.61);
    for (engine::ProgressTimer* line : HeadProbe::cutLines(level))
        EXPECT_FLOAT_EQ(line->getPercentage(), 100);
    EXPECT_EQ(PanelToolProbe::toolState(level)[P3::kCutter], 100);
    EXPECT_FLOAT_EQ(PanelToolProbe::panelTools(level)[P3::kCutter]->getScaleX(), 1)
        << "unmirrored at the end";

    // The scissors carry the flap away: the member follows the new sprite.
    engine::Sprite* oldFlap = HeadProbe::skinFlap(level);
    // The old pointer is only compared afterwards and not followed, since the sprite it names need
    // not outlive the drop.
    dropOnTarget(P3::kScissors);
    EXPECT_NE(HeadProbe::skinFlap(level), oldFlap);
    EXPECT_EQ(HeadProbe::skinFlap(level)->getParent(),
              PanelToolProbe::panelTools(level)[P3::kScissors]);
    for (engine::ProgressTimer* line : HeadProbe::cutLines(level)) {
        EXPECT_FLOAT_EQ(line->getPercentage(), 0);
        EXPECT_EQ(line->getZOrder(), 51);
    }
}

TEST_F(Phase3Test, TheBrainTakesTapsOnlyAfterTheDrillAndItsThirdTapRaisesTheSuction) {
    start();
    playUpToTheBrain();
    EXPECT_TRUE(HeadProbe::brainTapsOpen(level));
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 0);
    ASSERT_TRUE(waitFor([&] { return !level->touchLock; }));
    Vec2 brain = centreOf(HeadProbe::brainPiece(level));
    hand.tap(brain);
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 1);
    // Sent with no time in between, so the counter must stay at 1. The same tap after 0.25 s is
    // accepted.
    hand.tap(brain);
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 1) << "within 0.2 s";
    stepSeconds(0.25);
    hand.tap(brain);
    stepSeconds(0.25);
    hand.tap(centreOf(HeadProbe::brainPiece(level)));
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 3);
    EXPECT_EQ(count("sound play press sfx.mp3"), 3);
    stepSeconds(3.1);
    engine::Sprite* suction = PanelToolProbe::panelTools(level)[P3::kSuction];
    EXPECT_EQ(suction->getOpacity(), 255);
    EXPECT_EQ(suction->getPosition(), PanelToolProbe::panelHome(level));
    EXPECT_EQ(PanelToolProbe::toolState(level)[P3::kSuction], 0) << "raised without an offer";

    // Dragged high, the suction stops at y 603.55 while its tip follows the finger.
    pick(P3::kSuction);
    hand.move({400, 1000});
    EXPECT_FLOAT_EQ(suction->getPositionY(), 603.55f);
    hand.up({400, 1000});
}

TEST_F(Phase3Test, TheSixthBoltOffersTheMachineAndHolesBelongToTheirBoltsAfterwards) {
    start();
    playUpToTheBolts();
    EXPECT_FALSE(HeadProbe::brainTapsOpen(level));
    for (int j = 0; j < P3::kBolts; ++j)
        EXPECT_EQ(PanelToolProbe::panelTools(level)[P3::kFirstBolt + j]->getPosition(),
                  HeadProbe::boltHomes(level)[j]);

    // A bolt dropped off the holes goes back to its own place, without a sound.
    pick(P3::kFirstBolt + 2);
    hand.move({100, 500});
    // Read after the pick and the move, so that the comparison below covers the release and the
    // way home alone.
    int puts = count("sound play tool put in panel.mp3");
    hand.up({100, 500});
    stepSeconds(0.6);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P3::kFirstBolt + 2]->getPosition(),
              HeadProbe::boltHomes(level)[2]);
    EXPECT_EQ(count("sound play tool put in panel.mp3"), puts);

    // In any order: bolt 17 into hole 0, then the others.
    bolt(P3::kLastBolt, 0);
    EXPECT_EQ(HeadProbe::plateHoles(level)[0]->getOpacity(), 254);
    // The remaining bolts are shifted by one: kFirstBolt goes into hole 1 and kFirstBolt + 4 into
    // hole 5. No bolt sits in the hole of its own number, which makes the check of the final
    // pairing meaningful.
    for (int j = 1; j < P3::kBolts; ++j) bolt(P3::kFirstBolt + j - 1, j);
    EXPECT_EQ(PanelToolProbe::panelPlate(level)->numberOfRunningActions(), 1)
        << "the plate sinks, then 18";
    // Once the sixth bolt is in, hole j lies where bolt kFirstBolt + j is, although hole 0 was
    // filled by the last bolt. The screw step relies on this, as it finds the hole by the bolt's
    // number. Opacity 254 means filled, 255 screwed.
    for (int j = 0; j < P3::kBolts; ++j) {
        Vec2 boltAt = PanelToolProbe::panelTools(level)[P3::kFirstBolt + j]->getPosition();
        EXPECT_EQ(HeadProbe::plateHoles(level)[j]->getPosition(), boltAt) << "hole " << j;
        EXPECT_EQ(HeadProbe::plateHoles(level)[j]->getOpacity(), 254);
    }
    stepSeconds(2.3 + 3);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P3::kScrewMachine]->getOpacity(), 255);
}

TEST_F(Phase3Test, TheMachineGoesHomeAfterEachScrewButNotAfterTheSixth) {
    start();
    playUpToTheBolts();
    bolts();
    engine::Sprite* machine = PanelToolProbe::panelTools(level)[P3::kScrewMachine];
    for (int j = 0; j < P3::kBolts; ++j) {
        pick(P3::kScrewMachine);
        Vec2 f = fingerOn(P3::kScrewMachine, PanelToolProbe::panelTools(level)[P3::kFirstBolt + j]);
        hand.move(f);
        // Checked before the finger is lifted, which proves that the move alone tightens the
        // screw.
        EXPECT_EQ(HeadProbe::plateHoles(level)[j]->getOpacity(), 255) << "screwed in the move";
        hand.up(f);
        if (j < P3::kBolts - 1) {
            stepSeconds(0.75);
            EXPECT_EQ(machine->numberOfRunningActions(), 1) << "on its way home";
        }
    }
    int puts = count("sound play tool put in panel.mp3");
    // The sixth screw ends the step, so the machine is at 100 shortly after. The one further panel
    // sound belongs to that ending; a second would mean that the machine had also been sent home.
    stepSeconds(0.65);
    EXPECT_EQ(PanelToolProbe::toolState(level)[P3::kScrewMachine], 100);
    stepSeconds(1.5);
    EXPECT_EQ(count("sound play tool put in panel.mp3"), puts + 1) << "the completion's only";
    for (engine::Sprite* hole : HeadProbe::plateHoles(level))
        EXPECT_EQ(hole->getPositionX(), 10000);
    EXPECT_EQ(HeadProbe::headPlate(level)->getPositionX(), 10000);
    EXPECT_TRUE(level->redAlarm->isVisible()) << "the alarm pulses again";
    EXPECT_EQ(count("sound play Ambulance Sound.mp3"), 1) << "without its siren";
}

TEST_F(Phase3Test, StitchesAreMadeOneATenthOfASecondAndTheFountainsGoAway) {
    start();
    playUpToTheBolts();
    bolts();
    screws();
    pick(P3::kNeedle);
    Vec2 first = fingerOn(P3::kNeedle, HeadProbe::stitchPoints(level)[0]);
    Vec2 second = fingerOn(P3::kNeedle, HeadProbe::stitchPoints(level)[1]);
    hand.move(first);
    // Both moves come without any time between them, so the second point must still be empty.
    // Repeated after 0.1 s the same move makes the stitch, and two stitches leave the bar at 4.
    hand.move(second);
    EXPECT_EQ(HeadProbe::stitchPoints(level)[1]->getOpacity(), 0) << "the bar is still running";
    stepSeconds(0.1);
    hand.move(second);
    stepSeconds(0.1);
    EXPECT_EQ(HeadProbe::stitchPoints(level)[1]->getOpacity(), 255);
    EXPECT_NEAR(level->progressBar->getPercentage(), 4, 0.01);
    hand.up(second);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P3::kNeedle]->numberOfRunningActions(), 1);
    stepSeconds(0.6);
    EXPECT_FLOAT_EQ(PanelToolProbe::panelTools(level)[P3::kNeedle]->getPositionY(), 40)
        << "the needle's own home";
    stepSeconds(2);
    int fountains = 0;
    for (engine::Node* child : level->bodyLayer->getChildren())
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(child))
            fountains += p->getFileName() == "Blood_Fountain.plist" ? 1 : 0;
    EXPECT_EQ(fountains, 0);
}

// Random touches at several moments of the level, as the monkey would send them: nothing may
// crash, and the frame's state stays within its codes.
TEST_F(Phase3Test, TheMarkersPickTurnsFifteenArrowsInTheOutlinesFourGroups) {
    start();
    // Jumps straight to the marker instead of playing the earlier steps: the injection is taken
    // off full opacity and the marker is offered by a direct call.
    PanelToolProbe::panelTools(level)[P3::kInjection]->setOpacity(253);
    level->setPanelTool(nullptr, P3::kMarker);
    pick(P3::kMarker);
    struct Case {
        int arrow;
        float rotation;
        bool bobs;
    };
    // The chosen arrows stand at the edges of the groups: 3 and 4 differ, 11 and 12 differ, and 14
    // is the last that is turned and bobs. From 15 on an arrow keeps rotation 0 and rests, though
    // it is fully opaque like the others.
    const Case kCases[] = {{0, 35, true},   {3, 35, true},   {4, 105, true}, {11, 195, true},
                           {12, 325, true}, {14, 325, true}, {15, 0, false}, {49, 0, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.arrow);
        engine::Sprite* arrow = PanelToolProbe::guideArrows(level)[c.arrow];
        EXPECT_EQ(arrow->getRotation(), c.rotation);
        EXPECT_EQ(arrow->numberOfRunningActions() > 0, c.bobs);
        EXPECT_EQ(arrow->getOpacity(), 255);
    }
}

TEST_F(Phase3Test, RandomTouchesAtEveryStageKeepTheSceneSound) {
    // A fixed seed repeats the same touches on every run, so a failure can be replayed. Adding or
    // removing a storm, or changing its length, shifts the touches of the storms after it.
    std::mt19937 rng(11);
    auto storm = [&](int events) {
        for (int i = 0; i < events; ++i) {
            randomTouch(rng);
            ASSERT_GE(PanelToolProbe::toolInHand(level), 0);
            ASSERT_LE(PanelToolProbe::toolInHand(level), P3::kGelCotton);
            ASSERT_LE(HeadProbe::poolsCleared(level), 3);
        }
    };
    start();
    storm(150);
    // Drops the running scene, so that the next stage is played from a new level and not from
    // whatever the storm left behind.
    engine::Director::reset();
    start();
    playUpToTheBrain();
    storm(150);
    engine::Director::reset();
    start();
    playUpToTheBolts();
    storm(200);
    stepSeconds(2.6);  // past a share the storm may have started
    engine::Director::getInstance()->queueBackKey();
    stepSeconds(2);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
}

}  // namespace
