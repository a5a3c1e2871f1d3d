// Level 7, the shoulder operation: its build, a whole play-through by touches aimed by the scene
// graph, and the rules of its own steps that the frame's tests do not reach (the claw opening
// and closing, the drill carrying the bone off, the plate staying, screws in any hole and the
// machine turning one per move, the last piece of a step ending it in the same move).
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "LevelTestSupport.h"
#include "PanelToolProbe.h"
#include "PanelToolTestSupport.h"
#include "engine/Director.h"
#include "levels/Phase7_ShoulderView.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "shell/Level_Screen.h"
#include "shell/StoryView.h"

using namespace game_testing;
using engine::Vec2;
using P7 = Phase7_ShoulderView;
using panel_tool_testing::centreOf;
using panel_tool_testing::waitFor;

namespace {

// The methods play one step each and leave the next tool on offer, so they have to be called in
// the level's order. Points on the body are given in the coordinates of bodyLayer and turned into
// a finger position by the hand helper. Some methods return with the finger still down, as noted
// where it matters.
class Phase7Test : public LevelTest<P7> {
  protected:
    // Returns the outcome instead of asserting it, so that callers can wrap it in their own ASSERT
    // and stop there.
    bool done(int t) {
        return waitFor([&] { return PanelToolProbe::toolState(level)[t] == 100; });
    }
    // The tip on a point of bodyLayer, held.
    void tipTo(int t, Vec2 inBody) { hand.move(hand.fingerFor(t, inBody)); }
    // The middle of a bodyLayer sprite's box, in bodyLayer.
    static Vec2 middle(const engine::Node* n) {
        // The middle comes from the bounding box and not from the sprite's position, because the
        // two differ when the anchor is not at the centre.
        engine::Rect box = n->getBoundingBox();
        return {box.getMidX(), box.getMidY()};
    }
    // Where a held screw's tip meets hole i's arrow and the drop zone on it, however it bobs.
    static Vec2 onHoleArrow(int i) { return P7::screwHole(i) + Vec2{-10, -5} + Vec2{0, 20}; }

    // ---- the steps, each played at its earliest moment
    void injection() {
        // The tap on design 2 goes between the opening of the sub-panel and its OK; the last tap
        // gives the injection.
        dropOnTarget(P7::kInjection);
        stepSeconds(1);
        hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->designButtons[2]));
        closeSubPanelWithOk();
        tapTool(P7::kInjection);
    }
    void iodine() {
        dropOnTarget(P7::kIodine);
        ASSERT_TRUE(done(P7::kIodine));
    }
    void cotton() { rubOver(P7::kCotton, PanelToolProbe::iodinePuddle(level)); }
    void marker() {
        // One pick draws all the lines, with a single move onto the middle of each.
        pick(P7::kMarker);
        for (int i = 1; i <= P7::kLines; ++i) tipTo(P7::kMarker, middle(level->markerLine(i)));
        hand.up({384, 300});
    }
    void cutterReady() {
        // The design is left as it is. The second pick starts the cutting, and the method returns
        // with the cutter held and the finger down, ready for cuts().
        dropOnTarget(P7::kCutter);
        stepSeconds(1);
        closeSubPanelWithOk();
        pick(P7::kCutter);
    }
    void cuts(int n) {
        for (int k = 0; k < n; ++k) {
            // The level ignores a touch on a target that is still walking, so without the wait
            // some of the n moves would not count.
            ASSERT_TRUE(waitFor(
                [&] { return PanelToolProbe::toolTarget(level)->numberOfRunningActions() == 0; }));
            // Read after the wait, because the target has moved on since the last cut.
            tipTo(P7::kCutter, PanelToolProbe::toolTarget(level)->getPosition());
        }
    }
    void cutter() {
        cutterReady();
        // One cut per stage; the last of them finishes the tool.
        cuts(P7::kCutStages);
        hand.up({384, 300});
    }
    void clawOpen() {
        dropOnTarget(P7::kClaw);
        // Four taps open the wound fully, which leaves the step counter at 5 and brings up the
        // drill.
        for (int k = 0; k < 4; ++k) tapTool(P7::kClaw);
    }
    void drill() {
        dropOnTarget(P7::kDrill);
        ASSERT_TRUE(done(P7::kDrill));
    }
    void plate() {
        dropOnTarget(P7::kPlate);
        ASSERT_TRUE(done(P7::kPlate));
    }
    void screwInto(int t, int hole) {
        // The tool and the hole are chosen separately, since a screw may be dropped into any free
        // hole. The drop happens on the move over the arrow, and the release that follows just
        // lifts the finger.
        pick(t);
        tipTo(t, onHoleArrow(hole));
        hand.up({384, 300});
    }
    // Screw 9 + k into hole holes[k].
    void screws(const std::vector<int>& holes) {
        // The index picks the screw and the value picks the hole: {3, 1} would put screw 9 into
        // hole 3 and screw 10 into hole 1. The cast keeps the tool number an int.
        for (size_t k = 0; k < holes.size(); ++k)
            screwInto(P7::kFirstScrew + static_cast<int>(k), holes[k]);
    }
    void turn(int i) {
        // One move turns one screw, so the machine is picked and released again for each of them.
        pick(P7::kScrewMachine);
        tipTo(P7::kScrewMachine, middle(level->screwTool(i)));
        hand.up({384, 300});
    }
    void screwMachine() {
        for (int i = 1; i <= P7::kScrews; ++i) turn(i);
    }
    void clawClose() {
        // Taps the claw that was left in the wound since its opening; no new drop is needed. It
        // can be tapped only after the lock that follows the last turned screw, so the taps depend
        // on that wait being served first.
        for (int k = 0; k < 4; ++k) tapTool(P7::kClaw);
        ASSERT_TRUE(done(P7::kClaw));
    }
    void stitches() {
        pick(P7::kNeedle);
        // The loop also ends once the needle is out of the hand, since a finished step leaves
        // nothing to move.
        for (int i = 1; i <= P7::kStitches && PanelToolProbe::toolInHand(level) == P7::kNeedle;
             ++i) {
            // The needle's next move is held back until the bar has stopped filling, so that it
            // does not fall into the movement started by the stitch before.
            ASSERT_TRUE(waitFor([&] { return level->progressBar->numberOfRunningActions() == 0; }));
            tipTo(P7::kNeedle, level->stitchPoint(i)->getPosition());
        }
        hand.up({384, 300});
    }
    // Ends with the plate fixed on the bone and the screws coming up. The tests on screws, machine
    // and claw all start from here.
    void playUpToTheScrews() {
        injection();
        iodine();
        cotton();
        marker();
        cutter();
        clawOpen();
        drill();
        plate();
    }
    void playToTheEnd() {
        playUpToTheScrews();
        // Screw by screw into the hole of its own number, the plainest order; the other orders
        // have their own test.
        screws({1, 2, 3, 4, 5});
        screwMachine();
        clawClose();
        stitches();
        ASSERT_TRUE(done(P7::kNeedle));
    }
};

// The entries are names of sound files as the trace shows them, so their spelling, capitals and
// spaces must be kept letter for letter.
const char* const kPromptsInOrder[] = {
    "LET'S PERFORM A SHOULDER SURGERY.mp3",
    "USE AN INJECTION .mp3",
    "apply the iodine.mp3",
    "USE THE COTON .mp3",
    "MAKE A MARK .mp3",
    "MAKE A CUT .mp3",
    "WIDEN THE GAP .mp3",
    "CUT THE INFECTED PART .mp3",
    "LET'S PUT A PLATE ON .mp3",
    "PLACE THE SCREW.mp3",
    "TIGHTEN THEM PROPERLY .mp3",
    "CLOSE THE GAP .mp3",
    "IT'S STITCHING TIMIE .mp3",
    "BE VERY CAREFUL .mp3",
    "THE SURGERY IS SUCCESSFUL YOU DID A GREAT JOB .mp3",
};

TEST_F(Phase7Test, PlaysThroughEveryStepToTheOpenSettingPanel) {
    startPlaying();
    playToTheEnd();
    stepSeconds(4);
    EXPECT_TRUE(level->settingPanel->isLevelComplete);
    EXPECT_TRUE(hasCompleteBurst(level->particles));

    expectPromptsOnceInOrder(kPromptsInOrder);
    // The claw's eight sounds are four opening and four closing taps. The five bolts and five
    // drills are one for each screw dropped and one for each screw turned.
    expectSoundPlays({{"Injection.mp3", 1},
                      {"liquid Drop.mp3", 1},
                      {"Marker pen.mp3", 5},
                      {"Skin pull With Claw.mp3", 8},
                      {"Drill Cutter.mp3", 2},
                      {"put in plate.mp3", 1},
                      {"Clamp put.mp3", 1},
                      {"bolt put.mp3", 5},
                      {"drill.mp3", 5},
                      {"stitches.mp3", 14},
                      {"Ambulance Sound.mp3", 1}});
    EXPECT_EQ(count("log TOOL NO : "), 10) << "five drops and five turns";
    // Lower bounds, because the number of these sounds depends on how the moves fall.
    EXPECT_GE(count("sound play cotton rub.mp3"), 4);
    EXPECT_GE(count("sound play Knife.mp3"), 5);

    // Goes on past the end to show that the opened panel's home button really leads back to the
    // level screen.
    hand.tap(centreOf(level->settingPanel->homeButton));
    stepSeconds(3);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
}

TEST_F(Phase7Test, WhileTheStoryIsUpTheInjectionRisesButNothingSpeaksOrAnswers) {
    // The flag has to be up before the scene is built, since the build is part of what is tested.
    isStory = 1;
    start();
    stepSeconds(3.1);
    // The tool's rise does not wait for the story; only the prompt, the panel menu and the touch
    // do.
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P7::kInjection]->getOpacity(), 255);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P7::kInjection]->getPosition(),
              PanelToolProbe::panelHome(level));
    EXPECT_FALSE(level->isTouchEnabled());
    EXPECT_FALSE(level->settingPanel->panelMenu->isVisible()) << "set up in the build, hidden";
    EXPECT_EQ(count("sound play LET'S PERFORM A SHOULDER SURGERY.mp3"), 0);

    // One frame after the flag falls the prompt has sounded and the menu is shown, so the level
    // looks at the flag as it runs.
    isStory = 0;
    stepFrames(1);
    EXPECT_EQ(count("sound play LET'S PERFORM A SHOULDER SURGERY.mp3"), 1);
    EXPECT_TRUE(level->settingPanel->panelMenu->isVisible());
    // The touch comes back about three seconds after the story ends: it is still off after one
    // frame and 2.9 s, and on 0.2 s later.
    stepSeconds(2.9);
    EXPECT_FALSE(level->isTouchEnabled());
    stepSeconds(0.2);
    EXPECT_TRUE(level->isTouchEnabled());
}

TEST_F(Phase7Test, TheRedAlarmPulsesUpFromClearAndTheSirenSoundsOnce) {
    start();
    stepSeconds(0.15);
    // Half of the way after 0.15 s means that the rise from 0 to 100 takes about 0.3 s. The wide
    // tolerance leaves room for the frame on which the pulse starts.
    EXPECT_NEAR(level->redAlarm->getOpacity(), 50, 10) << "half way from 0 to 100";
    stepSeconds(12);
    EXPECT_EQ(count("sound play Ambulance Sound.mp3"), 2) << "8.34 s, then 3.66 s";
    stepSeconds(12);
    // The second wait reaches 24.15 s without a third play, so the siren does not go on repeating.
    EXPECT_EQ(count("sound play Ambulance Sound.mp3"), 2);
}

TEST_F(Phase7Test, NumberedPiecesAreCountedFromOneAndNeverReadPastTheirEnds) {
    start();
    struct Case {
        const char* what;
        int count;
        // Gives plain numbers, static functions and the level's own accessors one shape, so that a
        // single loop can check them. A cut stage is a single number and is carried in x.
        std::function<Vec2(int)> at;
    };
    const Case kCases[] = {
        {"cut stages", P7::kCutStages,
         [](int n) {
             return Vec2{P7::cutStage(n), 0};
         }},
        {"upper arm", P7::kClawStages, P7::upperArmStop},
        {"lower arm", P7::kClawStages, P7::lowerArmStop},
        {"holes", P7::kScrews, P7::screwHole},
        {"machine stops", P7::kScrews, P7::machineStop},
        {"marker lines", P7::kLines, [&](int n) { return level->markerLine(n)->getPosition(); }},
        {"stitch points", P7::kStitches,
         [&](int n) { return level->stitchPoint(n)->getPosition(); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Numbers outside the range are pulled to the nearest end: 0 answers like 1, and count + 1
        // like count. The last check makes sure that the two ends differ, otherwise a function
        // giving one constant would pass.
        EXPECT_EQ(c.at(0), c.at(1));
        EXPECT_EQ(c.at(c.count + 1), c.at(c.count));
        EXPECT_NE(c.at(1), c.at(c.count));
    }
    // The stages run from 27 to 66, so the last stage by itself does not reveal the whole cut; the
    // finished step brings the reveal to 100.
    EXPECT_EQ(P7::cutStage(1), 27);
    EXPECT_EQ(P7::cutStage(P7::kCutStages), 66);
    EXPECT_EQ(level->stitchPoint(P7::kStitches)->getPosition(), Vec2(488.87f, 662.64f));
    EXPECT_EQ(level->markerLine(P7::kLines)->getPosition(), Vec2(430.95f, 662.64f));
}

// Marker lines and stitches count as set in the move that sets them: the move that sets the
// last piece ends the step, without waiting for one more move.
TEST_F(Phase7Test, TheMoveThatSetsTheLastPieceEndsTheStep) {
    struct Case {
        int tool;
        // A function and not a list, because replay() starts the level anew and the sprites must
        // be fetched from the one now running.
        std::function<std::vector<engine::Sprite*>()> pieces;
    };
    const Case kCases[] = {
        {P7::kMarker,
         [&] {
             return std::vector<engine::Sprite*>(PanelToolProbe::markerLines(level).begin(),
                                                 PanelToolProbe::markerLines(level).end());
         }},
        {P7::kNeedle,
         [&] {
             return std::vector<engine::Sprite*>(PanelToolProbe::stitchPoints(level).begin(),
                                                 PanelToolProbe::stitchPoints(level).end());
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tool);
        replay();
        startPlaying();
        PanelToolProbe::panelTools(level)[P7::kInjection]->setOpacity(253);
        // Offers the tool directly, with the injection put aside first so that it does not remain
        // on offer as well.
        level->setPanelTool(nullptr, c.tool);
        std::vector<engine::Sprite*> pieces = c.pieces();
        // Full opacity counts as set, so only the last piece is left to do. Writing i + 1 < size
        // keeps the bound right for an empty list, where size - 1 would wrap round.
        for (size_t i = 0; i + 1 < pieces.size(); ++i) pieces[i]->setOpacity(255);
        pick(c.tool);
        engine::Sprite* last = pieces.back();
        // A marker line is aimed at through its box and a stitch through its position, just as the
        // steps above do it.
        Vec2 onLast = c.tool == P7::kMarker ? middle(last) : last->getPosition();
        // The checks follow this one move directly, with the finger still down.
        tipTo(c.tool, onLast);
        EXPECT_EQ(last->getOpacity(), 255);
        EXPECT_EQ(PanelToolProbe::toolState(level)[c.tool], 100);
        EXPECT_EQ(PanelToolProbe::toolInHand(level), 0);
    }
}

TEST_F(Phase7Test, TheCutAdvancesAStageOnlyOnceTheTargetRestsAndWaitsWhereItStopped) {
    startPlaying();
    injection();
    iodine();
    cotton();
    marker();
    cutterReady();
    cuts(1);
    ASSERT_EQ(PanelToolProbe::stepCounter(level), 1);
    // The tip stays on the target for sixteen moves and still adds nothing, which shows that
    // resting, not contact, is what lets a cut count.
    for (int frame = 0; frame < 16; ++frame)
        tipTo(P7::kCutter, PanelToolProbe::toolTarget(level)->getPosition());
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 1) << "the target still walks to the next point";
    cuts(1);
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 2);
    // Read right after the second cut: the target still stands on stitch point 1 and has yet to
    // walk. After 0.3 s it has reached stitch point 2, and the reveal stands at stage 2.
    EXPECT_EQ(PanelToolProbe::toolTarget(level)->getPosition(),
              level->stitchPoint(1)->getPosition());
    stepSeconds(0.3);
    EXPECT_FLOAT_EQ(PanelToolProbe::cutReveal(level)->getPercentage(), P7::cutStage(2));
    EXPECT_EQ(PanelToolProbe::toolTarget(level)->getPosition(),
              level->stitchPoint(2)->getPosition());

    // Released mid-cut, the cutter goes back onto the cut and the next pick goes on from there.
    Vec2 onCut = level->bodyToPanel(PanelToolProbe::toolTarget(level)->getPosition()) +
                 Vec2{level->toolSize(P7::kCutter).width / 2, 0};
    hand.up({100, 100});
    stepSeconds(0.6);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P7::kCutter]->getPosition(), onCut);
    pick(P7::kCutter);
    // Two stages were cut before the release and they are kept, so only the rest are needed to
    // finish.
    cuts(P7::kCutStages - 2);
    EXPECT_EQ(PanelToolProbe::toolState(level)[P7::kCutter], 100);
    stepSeconds(0.1);
    EXPECT_FLOAT_EQ(PanelToolProbe::cutReveal(level)->getPercentage(), 100);
}

TEST_F(Phase7Test, TheDrillCarriesTheBoneToTheTrayAndThePlateStaysOnTheBone) {
    startPlaying();
    playUpToTheScrews();
    // The bone has been moved from the body to the panel's layer and ends far below the visible
    // area, with the opacity of something put aside.
    EXPECT_EQ(PanelToolProbe::crackBone(level)->getParent(), PanelToolProbe::panelLayer(level));
    EXPECT_EQ(PanelToolProbe::crackBone(level)->getPosition(), Vec2(564, -600));
    EXPECT_EQ(PanelToolProbe::crackBone(level)->getOpacity(), 253);
    engine::Sprite* drill = PanelToolProbe::panelTools(level)[P7::kDrill];
    // A negative x scale is the mirrored picture; the way home must undo the turning but not the
    // mirroring.
    EXPECT_LT(drill->getScaleX(), 0) << "the drill keeps its mirror at home";
    EXPECT_EQ(drill->getRotation(), 0);

    engine::Sprite* plate = PanelToolProbe::panelTools(level)[P7::kPlate];
    // As a child of the body the plate keeps its place on the bone. Opacity 254 marks it as
    // staying there, neither on offer nor put aside.
    EXPECT_EQ(plate->getParent(), level->bodyLayer);
    stepSeconds(3.6);
    EXPECT_EQ(plate->getPosition(), Vec2(392.05f, 615.74f));
    EXPECT_EQ(plate->getOpacity(), 254);
    // All the screws are on offer at the same time, unlike the tools before them.
    for (int t = P7::kFirstScrew; t <= P7::kLastScrew; ++t)
        EXPECT_EQ(PanelToolProbe::panelTools(level)[t]->getOpacity(), 255) << "screw " << t;
}

TEST_F(Phase7Test, ScrewsGoIntoAnyFreeHoleAndEndInTheHoleOfTheirNumber) {
    startPlaying();
    playUpToTheScrews();
    screwInto(P7::kFirstScrew, 3);
    ASSERT_TRUE(level->screwInHole(3));

    // A held screw over a hole that holds one already: no drop; let go, it goes to its slot.
    int t = P7::kFirstScrew + 1;
    // Hole 3 is taken, so the move over its arrow changes nothing: the screw is still in the hand
    // and the sound count stays at the one earlier drop.
    pick(t);
    tipTo(t, onHoleArrow(3));
    EXPECT_EQ(PanelToolProbe::toolInHand(level), t);
    EXPECT_EQ(count("sound play bolt put.mp3"), 1);
    hand.up({384, 300});
    stepSeconds(0.6);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[t]->getPosition(), Vec2(284, 60));

    // Screw 9 is already in hole 3, and these four send screws 10, 11, 12 and 13 to holes 1, 5, 2
    // and 4, which fills the last free ones.
    const int kOtherHoles[] = {1, 5, 2, 4};
    for (int k = 0; k < 4; ++k) screwInto(P7::kFirstScrew + 1 + k, kOtherHoles[k]);
    for (int i = 1; i <= P7::kScrews; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(level->screwInHole(i));
        // Checks screw i at hole i, whatever hole it was dropped into: screw 9 went into hole 3
        // and must now sit at hole 1. The later steps can therefore find a screw by its hole
        // number.
        EXPECT_EQ(level->screwTool(i)->getPosition(), (P7::screwHole(i) + Vec2{-10, -5}));
        // Dropped screws sit loose; the tight seat is reached only by the machine.
        EXPECT_EQ(level->bodyScrew(i)->getPosition(), P7::looseSeat(i));
    }
    EXPECT_EQ(count("log TOOL NO : "), 5);
    EXPECT_TRUE(pickable(P7::kScrewMachine)) << "the screw machine is offered";
}

TEST_F(Phase7Test, OneMoveTurnsOneScrewAndATurnedScrewStaysTurned) {
    startPlaying();
    playUpToTheScrews();
    screws({1, 2, 3, 4, 5});
    // Screw 2's box over screw 1's: the tip meets both in one move.
    level->screwTool(2)->setPosition(level->screwTool(1)->getPosition());
    pick(P7::kScrewMachine);
    tipTo(P7::kScrewMachine, middle(level->screwTool(1)));
    EXPECT_EQ(count("log TOOL NO : 14"), 1);
    // A turned screw no longer counts as waiting in its hole, which is what keeps the machine from
    // turning it again.
    EXPECT_FALSE(level->screwInHole(1));
    EXPECT_TRUE(level->screwInHole(2));
    hand.up({384, 300});
    stepSeconds(1);
    EXPECT_EQ(level->bodyScrew(1)->getPosition(), P7::tightSeat(1));
    // Puts screw 2 back, so that the next move meets screw 1 alone.
    level->screwTool(2)->setPosition(P7::screwHole(2) + Vec2{-10, -5});

    pick(P7::kScrewMachine);
    tipTo(P7::kScrewMachine, middle(level->screwTool(1)));
    EXPECT_EQ(count("log TOOL NO : 14"), 1) << "hole 1 is turned already";
    // A move that turns nothing leaves the machine in the hand, free to go on to another screw.
    EXPECT_EQ(PanelToolProbe::toolInHand(level), P7::kScrewMachine);
}

TEST_F(Phase7Test, TheClawCanBeTappedShutOnlyWhenTheLockAfterTheFifthScrewIsOver) {
    startPlaying();
    playUpToTheScrews();
    // Taken while the claw is in the wound, and used again for the later taps because the claw
    // does not move between them.
    Vec2 claw = hand.toolCentre(P7::kClaw);
    hand.tap(claw);
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 5)
        << "no tap between the drill and the screws' end";
    screws({1, 2, 3, 4, 5});
    // Four screws are turned by the helper and the fifth is written out, as the times below are
    // counted from it.
    for (int i = 1; i < P7::kScrews; ++i) turn(i);
    pick(P7::kScrewMachine);
    tipTo(P7::kScrewMachine, middle(level->screwTool(P7::kScrews)));
    hand.up({384, 300});
    // At 1.9 s the claw is still only staying in the wound and at 2.1 s it is on offer, so the
    // change comes at about two seconds.
    stepSeconds(1.9);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P7::kClaw]->getOpacity(), 254);
    stepSeconds(0.2);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P7::kClaw]->getOpacity(), 255);
    EXPECT_EQ(count("sound play CLOSE THE GAP .mp3"), 1);
    stepSeconds(2.2);
    // About 4.3 s after the last screw: the claw is on offer, yet the touch is still held, and the
    // tap must not count. The same tap 0.2 s later does.
    hand.tap(claw);
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 5)
        << "the panel's emptying holds the touch to 4.5 s";
    stepSeconds(0.2);
    hand.tap(claw);
    EXPECT_EQ(PanelToolProbe::stepCounter(level), 4);
    // The first closing tap takes the counter from 5 to 4, shows the matching picture and hides
    // the screw tools.
    EXPECT_EQ(PanelToolProbe::woundSkin(level)->getTexture()->getName(), "P7_End_4.png");
    for (int i = 1; i <= P7::kScrews; ++i) EXPECT_EQ(level->screwTool(i)->getOpacity(), 0);
}

TEST_F(Phase7Test, TheChosenInjectionWaitsForItsTapWithTheHandCloseBeside) {
    startPlaying();
    dropOnTarget(P7::kInjection);
    stepSeconds(1);
    closeSubPanelWithOk();
    Vec2 at = PanelToolProbe::panelTools(level)[P7::kInjection]->getPosition();
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P7::kInjection]->getOpacity(), 255);
    // The hand starts at +(60, 60) from the tool, with 50 more in x for its own offset.
    EXPECT_EQ(level->hint->hintHand->getPosition(), (at + Vec2{60 + 50, 60}));
    stepSeconds(0.5);
    // Half of the way from 60 to 10 is 35, and the 50 in x stays, so the hand should be at +(85,
    // 35) after half a second.
    EXPECT_NEAR(level->hint->hintHand->getPositionX(), at.x + 35 + 50, 2)
        << "half way to +(10, 10)";
    EXPECT_NEAR(level->hint->hintHand->getPositionY(), at.y + 35, 2);
}

// The claw's last opening tap holds the touch for 1.5 s, then 1 s, then the drill's offer holds
// it for 2.5 s: the last hold wins.
TEST_F(Phase7Test, TheWoundOpenedTheDrillIsOfferedAndTheTouchHeldForTheOffer) {
    startPlaying();
    injection();
    iodine();
    cotton();
    marker();
    cutter();
    clawOpen();
    EXPECT_EQ(PanelToolProbe::toolState(level)[P7::kClaw], P7::kClawOpen);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P7::kClaw]->getOpacity(), 254);
    EXPECT_EQ(PanelToolProbe::crackBone(level)->getOpacity(), 255);
    EXPECT_EQ(PanelToolProbe::woundSkin(level)->getTexture()->getName(), "P7_Full_Open.png");
    // By 2.4 s the two shorter holds have run out, so a lock still in place can only come from the
    // drill's offer.
    stepSeconds(2.4);
    EXPECT_TRUE(level->touchLock);
    stepSeconds(0.2);
    EXPECT_FALSE(level->touchLock);
    EXPECT_TRUE(pickable(P7::kDrill));
}

// The end: the closing prompt, the level-complete burst 0.1 s later, the plate sinking away from
// 0.5 s with one sound at 0.8 s, and the setting panel opened.
TEST_F(Phase7Test, TheEndBurstsAfterATenthAndSendsThePlateAwayWithOneSound) {
    startPlaying();
    PanelToolProbe::panelTools(level)[P7::kInjection]->setOpacity(253);
    // Lets the opening of the level settle, and the trace is then cleared, so that its panel
    // sounds are not counted with those of the end.
    stepSeconds(3);
    engine::Trace::instance().clear();
    double at = engine::Director::getInstance()->getTime();
    level->setPanelTool(nullptr, P7::kEnd);
    EXPECT_TRUE(level->settingPanel->isLevelComplete);
    stepSeconds(2);
    auto secondsAfter = [&](const std::string& what) {
        std::vector<std::string> lines = traceStarting(what);
        // The trace lines begin with their time, and the first match is the earliest. A sound that
        // did not play gives -1, which lies outside all the tolerances below.
        return lines.empty() ? -1.0 : std::stod(lines.front()) - at;
    };
    EXPECT_NEAR(secondsAfter("sound play THE SURGERY IS SUCCESSFUL"), 0, 0.02);
    EXPECT_NEAR(secondsAfter("sound play particleSound.mp3"), 0.1, 0.02);
    EXPECT_NEAR(secondsAfter("sound play panel Entry & Exit.mp3"), 0.8, 0.02);
    EXPECT_EQ(count("sound play panel Entry & Exit.mp3"), 1);
    EXPECT_EQ(PanelToolProbe::panelPlate(level)->getPosition(), Vec2(384, -600));
}

// Random touches at several moments of the level, as the monkey would send them: nothing may
// crash, and the frame's state stays within its codes.
TEST_F(Phase7Test, RandomTouchesAtEveryStageKeepTheSceneSound) {
    std::mt19937 rng(7);
    auto storm = [&](int events) {
        // The loop also ends when the level is gone, since a random touch may lead out of it; the
        // next replay() then brings up a new one.
        for (int i = 0; i < events && level; ++i) {
            randomTouch(rng);
            ASSERT_GE(PanelToolProbe::toolInHand(level), 0);
            ASSERT_LE(PanelToolProbe::toolInHand(level), P7::kNeedle);
            ASSERT_GE(PanelToolProbe::stepCounter(level), 0);
            // The counter is shared by the cut and the claw, and the cut's stages set the upper
            // bound used here.
            ASSERT_LE(PanelToolProbe::stepCounter(level), P7::kCutStages);
        }
    };
    startPlaying();
    storm(150);
    replay();
    startPlaying();
    injection();
    iodine();
    cotton();
    marker();
    // The storm begins with the cutter held and the finger down, so the random touches fall into
    // the middle of a cut.
    cutterReady();
    storm(150);
    replay();
    startPlaying();
    playUpToTheScrews();
    storm(200);
    replay();
    startPlaying();
    playUpToTheScrews();
    // With all the screws in place, the last storm can reach the machine and the claw's closing.
    screws({1, 2, 3, 4, 5});
    storm(200);
    engine::Director::getInstance()->queueBackKey();
    stepSeconds(2);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
}

}  // namespace
