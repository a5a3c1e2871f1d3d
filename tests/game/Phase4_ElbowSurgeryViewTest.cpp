// Level 4, the elbow operation: a whole play-through by touches aimed by the scene graph, and the
// rules of its own steps (either order of the strokes and of the clamps, bolts in any hole, the
// tweezer's takes, counts that complete in their own move, the hammer's third hit, the alarm).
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
#include "engine/Random.h"
#include "levels/Phase4_ElbowSurgeryView.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"

using namespace game_testing;
using engine::Vec2;
using P4 = Phase4_ElbowSurgeryView;
using panel_tool_testing::centreOf;
using panel_tool_testing::waitFor;

namespace {

// The middle of a node's box in its parent's space.
Vec2 boxMiddle(const engine::Node* n) {
    engine::Rect box = n->getBoundingBox();
    return {box.getMidX(), box.getMidY()};
}
// For areas that the level keeps as rectangles without a node, such as those of the tweezer's
// pieces.
Vec2 boxMiddle(const engine::Rect& box) {
    return {box.getMidX(), box.getMidY()};
}

// The helpers play one step each, and the upTo methods chain them in the order of the operation.
// Most helpers send moves and check nothing about the result, so a test that cares about a count
// or a state repeats the touches itself and looks in between.
class Phase4Test : public LevelTest<P4> {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        // A fixed seed makes the engine's random values the same from run to run. Tests still
        // compare values such as the resting places of the pieces with ranges, not with exact
        // numbers.
        engine::seedPlatformRandom(1);
    }
    // Moves the tool so that its tip lands on a point in body space. It neither picks nor
    // releases, so the tool must already be in hand.
    void tipTo(int t, Vec2 inBody) { hand.move(hand.fingerFor(t, inBody)); }
    // The finger lifts at a fixed corner and not at the goal. Whatever a step is to achieve has to
    // come from the moves before this call.
    void release() { hand.up({20, 20}); }
    // Waits for the strip to stand still and touches to open before tapping it. Design 0 is left
    // as it is, with no tap on a button, and only OK is pressed.
    void chooseDesignAndOk(int d) {
        ASSERT_TRUE(waitFor([&] {
            return PanelToolProbe::subPanelLayer(level)->numberOfRunningActions() == 0 &&
                   !level->touchLock;
        }));
        if (d > 0) hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->designButtons[d]));
        hand.tap(centreOf(PanelToolProbe::subPanelLayer(level)->okButton));
    }
    void rub(int t) { rubOver(t, PanelToolProbe::liquidPool(level)); }
    void waitDone(int t) {
        ASSERT_TRUE(waitFor([&] { return PanelToolProbe::toolState(level)[t] == 100; }, 20))
            << "tool " << t;
    }
    // A quarter of the plate's width to the left of its position. With a plate 768 wide standing
    // at x 384 this is 384 - 192 = 192, the value around which the tweezer test expects the pieces
    // to lie.
    Vec2 plateZone() {
        Vec2 plate = PanelToolProbe::panelPlate(level)->getPosition();
        return {plate.x - PanelToolProbe::panelPlate(level)->getContentSize().width / 4, plate.y};
    }

    // ---- the steps, each played at its earliest moment
    void injection() {
        dropOnTarget(P4::kInjection);
        chooseDesignAndOk(2);
        tapTool(P4::kInjection);
    }
    void iodine() {
        dropOnTarget(P4::kIodine);
        waitDone(P4::kIodine);
    }
    void marker() {
        pick(P4::kMarker);
        for (engine::Sprite* dot : PanelToolProbe::markerLines(level))
            tipTo(P4::kMarker, boxMiddle(dot));
        release();
    }
    void cutterReady() {
        dropOnTarget(P4::kCutter);
        chooseDesignAndOk(3);
        // The cutter is set down while its designs show, so it has to be picked again before it
        // can hit.
        pick(P4::kCutter);
    }
    void cuts(int n) {
        for (int hit = 0; hit < n; ++hit) {
            // The target walks on after a hit, and a touch during the walk does not count. Its
            // position is therefore read only once it is at rest; reading it earlier would aim at
            // a place it is leaving.
            ASSERT_TRUE(waitFor(
                [&] { return PanelToolProbe::toolTarget(level)->numberOfRunningActions() == 0; }));
            tipTo(P4::kCutter, PanelToolProbe::toolTarget(level)->getPosition());
        }
    }
    void cutter() {
        cutterReady();
        cuts(17);
        release();
    }
    void claw() {
        // The drop already sets TapCounter to 1, so the six taps bring it to 7. The claw then
        // stays in the wound in state 2 and does not reach 100 until closing(), which is why there
        // is no waitDone here.
        dropOnTarget(P4::kClaw);
        for (int tap = 0; tap < 6; ++tap) tapTool(P4::kClaw);
    }
    // A stroke of the second cut: set down on its start, then the tap.
    void stroke(Vec2 start) {
        pick(P4::kSecondCutter);
        tipTo(P4::kSecondCutter, start + Vec2{0, 30});
        release();
        tapTool(P4::kSecondCutter);
    }
    void secondCut(bool aFirst = true) {
        // The starts of the two strokes in body space. The level takes them in either order, and
        // the step is finished after both.
        Vec2 a{288.2f, 612.93f}, b{382.11f, 719.7f};
        stroke(aFirst ? a : b);
        stroke(aFirst ? b : a);
        waitDone(P4::kSecondCutter);
    }
    void tweezer() {
        pick(P4::kTweezer);
        tipTo(P4::kTweezer, boxMiddle(PanelToolProbe::pieceRects(level)[0]));
        release();
        // Taking the first piece makes the level set the tweezer down for its designs. It must be
        // released, given a design and picked up again with the piece still in it.
        chooseDesignAndOk(2);
        pick(P4::kTweezer);
        for (int k = 0; k < 3; ++k) {
            // Piece 0 is already held when the loop starts, so the first round only carries it to
            // the plate. Rounds 1 and 2 take a piece first and then carry it.
            if (k > 0) tipTo(P4::kTweezer, boxMiddle(PanelToolProbe::pieceRects(level)[k]));
            tipTo(P4::kTweezer, plateZone());
        }
        release();
        waitDone(P4::kTweezer);
    }
    void chisel() {
        pick(P4::kChisel);
        tipTo(P4::kChisel, PanelToolProbe::toolTarget(level)->getPosition());
        release();
    }
    void hammerPlaced() {
        dropOnTarget(P4::kHammer);
        // State 1 means placed and ready for hits. The taps that follow depend on it, so a failed
        // drop is reported here and not as a missing hit.
        ASSERT_EQ(PanelToolProbe::toolState(level)[P4::kHammer], 1);
    }
    void hammerHits(int n) {
        for (int hit = 0; hit < n; ++hit) tapTool(P4::kHammer);
    }
    void bonePiece() { dropOnTarget(P4::kBonePiece); }
    void clamps(bool firstFirst = true) {
        dropOnTarget(firstFirst ? P4::kFirstClamp : P4::kSecondClamp);
        dropOnTarget(firstFirst ? P4::kSecondClamp : P4::kFirstClamp);
    }
    // Bolt b into hole h: its tip onto the hole's arrow, which also meets the hole's target.
    void bolt(int b, int h) {
        pick(b);
        // The point 15 above the arrow satisfies both conditions for a bolt, the arrow and the
        // target. The bolt test shows that a tip 30 below the arrow sets nothing even with the
        // target under the bolt's hole.
        tipTo(b, PanelToolProbe::guideArrows(level)[h]->getPosition() + Vec2{0, 15});
        release();
    }
    void bolts() {
        for (int k = 0; k < 4; ++k) bolt(P4::kFirstBolt + k, k);
    }
    void screwMachine() {
        for (int k = 0; k < 4; ++k) {
            // The machine is picked again for every bolt and aimed at the bolt's present position,
            // which after the fourth bolt is the hole of its own number.
            pick(P4::kScrewMachine);
            tipTo(P4::kScrewMachine,
                  PanelToolProbe::panelTools(level)[P4::kFirstBolt + k]->getPosition());
            release();
        }
    }
    void closing() {
        // The same claw that opened the wound closes it, again with six taps. Here it does end at
        // 100, so this helper can wait for it.
        for (int tap = 0; tap < 6; ++tap) tapTool(P4::kClaw);
        waitDone(P4::kClaw);
    }
    void stitches(int n) {
        for (int i = 0; i < n; ++i) {
            // The bar must have stopped before the next point is touched, because it paces the
            // needle. Counting starts at point 0, so a test that wants to go on after stitches(9)
            // has to continue from index 9 itself.
            ASSERT_TRUE(waitFor([&] { return level->progressBar->numberOfRunningActions() == 0; }));
            tipTo(P4::kNeedle, PanelToolProbe::stitchPoints(level)[i]->getPosition());
        }
    }
    void needle() {
        pick(P4::kNeedle);
        stitches(17);
        release();
        waitDone(P4::kNeedle);
    }
    void gel() {
        dropOnTarget(P4::kGel);
        waitDone(P4::kGel);
    }
    // Ends with both strokes of the second cut done. The tweezer has not been touched, which lets
    // its test begin with the very first take.
    void upToTheTweezer() {
        injection();
        iodine();
        rub(P4::kCotton);
        marker();
        cutter();
        claw();
        secondCut();
    }
    void upToTheClamps() {
        upToTheTweezer();
        tweezer();
        chisel();
        hammerPlaced();
        hammerHits(3);
        bonePiece();
    }
    void upToTheNeedle() {
        upToTheClamps();
        clamps();
        bolts();
        screwMachine();
        closing();
    }
};

// File names exactly as the log shows them, in order of play. The misspellings and the spaces
// before ".mp3" belong to the names and have to agree with what the level plays.
const char* const kPromptsInOrder[] = {
    "LET'S PERFORM AN ELBOW SURGERY .mp3",
    "USE AN INJECTION .mp3",
    "apply the iodine.mp3",
    "USE THE COTON .mp3",
    "MAKE A MARK .mp3",
    "MAKE A CUT .mp3",
    "WIDEN THE GAP .mp3",
    "MAKE 2 CUT .mp3",
    "USE THE TWEEZER .mp3",
    "REMOVE THE PART VERY CAREFULLY .mp3",
    "LET'S CUT THE INFECTED AREA.mp3",
    "LET'S REMOVE THE CRACK PART OF THE BONE .mp3",
    "LET'S PUT A NEW PIECE .mp3",
    "PUT SOME CLIPS.mp3",
    "PLACE THE SCREW.mp3",
    "TIGHTEN THEM PROPERLY .mp3",
    "CLOSE THE GAP .mp3",
    "IT'S STITCHING TIMIE .mp3",
    "BE VERY CAREFUL .mp3",
    "APPLY SOME GEL .mp3",
    "USE SOME COTTON .mp3",
    "THE ELBOW SURGERY DONE YOU DID A MARVELOUS JOB .mp3",
};

TEST_F(Phase4Test, PlaysThroughEveryStepToTheOpenSettingPanel) {
    startPlaying();
    upToTheNeedle();
    needle();
    gel();
    rub(P4::kGelCotton);
    ASSERT_TRUE(waitFor([&] { return level->settingPanel->isLevelComplete; }, 5));
    // The panel reports completion before the burst and the plate's departure can be seen, so the
    // checks below need this extra second.
    stepSeconds(1);
    EXPECT_TRUE(hasCompleteBurst(level->particles));
    EXPECT_LT(PanelToolProbe::panelPlate(level)->getPositionY(), 0) << "the plate leaves";

    expectPromptsOnceInOrder(kPromptsInOrder);
    // Totals for the complete operation. The claw's 12 are six opening and six closing taps, the
    // marker's 6 one for each dot, and the needle's 17 one for each stitch. A touch counted twice
    // would raise its number.
    expectSoundPlays({{"Injection.mp3", 1},
                      {"liquid Drop.mp3", 2},
                      {"Marker pen.mp3", 6},
                      {"Skin pull With Claw.mp3", 12},
                      {"plucker pick.mp3", 6},
                      {"put in plate.mp3", 3},
                      {"Screw driver put.mp3", 1},
                      {"hammer hit.mp3", 3},
                      {"New bone put.mp3", 1},
                      {"Clamp put.mp3", 6},
                      {"drill.mp3", 8},
                      {"stitches.mp3", 17},
                      {"Ambulance Sound.mp3", 1}});
    EXPECT_EQ(count("analytics wardlark_Phase4_ElbowSurgery"), 1);
}

TEST_F(Phase4Test, TheSettingPanelIsSetUpInTheBuildAndShowsWhenTheStoryCloses) {
    // Set before start() because the level has to be built while the story is showing. The panel
    // then exists but stays hidden, and the first prompt waits until isStory is 0 again.
    isStory = 1;
    start();
    stepSeconds(1);
    ASSERT_NE(level->settingPanel, nullptr);
    ASSERT_NE(level->settingPanel->panelMenu, nullptr) << "set up in the build";
    EXPECT_FALSE(level->settingPanel->panelMenu->isVisible());
    EXPECT_EQ(count("sound play LET'S PERFORM AN ELBOW SURGERY .mp3"), 0);
    isStory = 0;
    stepFrames(2);
    EXPECT_TRUE(level->settingPanel->panelMenu->isVisible());
    EXPECT_EQ(count("sound play LET'S PERFORM AN ELBOW SURGERY .mp3"), 1);
}

TEST_F(Phase4Test, TheAlarmFadesInStopsAtTheInjectionAndPulsesAgainForTheStitchesOnly) {
    start();
    // Looked at straight after start(), without the waiting of the usual opening; later the fade
    // would already be too far on.
    EXPECT_LT(level->redAlarm->getOpacity(), 20) << "it fades in from nothing";
    stepSeconds(3.1);
    injection();
    EXPECT_FALSE(level->redAlarm->isVisible());
    EXPECT_EQ(count("sound stopall"), 1);
    iodine();
    rub(P4::kCotton);
    marker();
    cutter();
    claw();
    secondCut();
    tweezer();
    chisel();
    hammerPlaced();
    hammerHits(3);
    bonePiece();
    clamps();
    bolts();
    screwMachine();
    EXPECT_FALSE(level->redAlarm->isVisible());
    closing();
    ASSERT_TRUE(pickable(P4::kNeedle));
    EXPECT_TRUE(level->redAlarm->isVisible());
    EXPECT_GT(level->redAlarm->numberOfRunningActions(), 0u);
    EXPECT_EQ(count("sound play Ambulance Sound.mp3"), 1) << "the siren sounds at the start only";

    // The tenth stitch brings the warning once; the 17th ends the step in its own move.
    pick(P4::kNeedle);
    // Nine stitches, indexes 0 to 8, must not bring the warning. The loop below starts at index 9,
    // the tenth stitch, and checks after each further one that the warning has not been repeated.
    stitches(9);
    EXPECT_EQ(count("sound play BE VERY CAREFUL .mp3"), 0);
    for (int i = 9; i < 16; ++i) {
        ASSERT_TRUE(waitFor([&] { return level->progressBar->numberOfRunningActions() == 0; }));
        tipTo(P4::kNeedle, PanelToolProbe::stitchPoints(level)[i]->getPosition());
        EXPECT_EQ(count("sound play BE VERY CAREFUL .mp3"), 1) << "stitch " << i + 1;
    }
    EXPECT_TRUE(level->redAlarm->isVisible());
    ASSERT_TRUE(waitFor([&] { return level->progressBar->numberOfRunningActions() == 0; }));
    // Made by hand instead of through needle(), so that the checks run before the finger is
    // lifted. State, empty hand, hidden alarm and second stop of the sounds must all result from
    // this one move.
    tipTo(P4::kNeedle, PanelToolProbe::stitchPoints(level)[16]->getPosition());
    EXPECT_EQ(PanelToolProbe::toolState(level)[P4::kNeedle], 100);
    EXPECT_EQ(PanelToolProbe::toolInHand(level), 0);
    EXPECT_FALSE(level->redAlarm->isVisible());
    EXPECT_EQ(count("sound stopall"), 2);
    release();

    // The gel pool grows from nothing at its own place.
    ASSERT_TRUE(pickable(P4::kGel));
    EXPECT_EQ(PanelToolProbe::liquidPool(level)->getPosition(), Vec2(388.05f, 565.82f));
    EXPECT_EQ(PanelToolProbe::liquidPool(level)->getScaleX(), 0);
    EXPECT_EQ(PanelToolProbe::toolTarget(level)->getPosition(),
              PanelToolProbe::liquidPool(level)->getPosition());
}

TEST_F(Phase4Test, TheSixthDotCompletesTheMarkerInTheMoveThatDrawsIt) {
    startPlaying();
    injection();
    iodine();
    rub(P4::kCotton);
    pick(P4::kMarker);
    for (int i = 0; i < P4::kDots; ++i) {
        // Read before the dot is drawn, so the state must still be 0 with five dots done. After
        // the sixth it is 100 without a release or any waiting.
        EXPECT_EQ(PanelToolProbe::toolState(level)[P4::kMarker], 0) << "dot " << i;
        tipTo(P4::kMarker, boxMiddle(PanelToolProbe::markerLines(level)[i]));
        EXPECT_EQ(PanelToolProbe::markerLines(level)[i]->getOpacity(), 255);
    }
    EXPECT_EQ(PanelToolProbe::toolState(level)[P4::kMarker], 100);
    EXPECT_EQ(PanelToolProbe::toolInHand(level), 0);
    EXPECT_EQ(count("sound play Marker pen.mp3"), 6);
}

TEST_F(Phase4Test, TheCutTakesSeventeenHitsEachWithItsTargetAtRest) {
    startPlaying();
    injection();
    iodine();
    rub(P4::kCotton);
    marker();
    dropOnTarget(P4::kCutter);
    const float mean = 1;  // the design scale of the 768 x 1024 frame
    EXPECT_FLOAT_EQ(PanelToolProbe::panelTools(level)[P4::kCutter]->getScaleX(), 0.7f * mean)
        << "drawn at 0.7 of its size until the first hit";
    chooseDesignAndOk(3);
    pick(P4::kCutter);
    cuts(1);
    ASSERT_EQ(PanelToolProbe::TapCounter(level), 1);
    // The tip follows the target to its present position each time, so it does not miss. The count
    // stays at 1 only because the target is still moving.
    for (int frame = 0; frame < 10; ++frame)
        tipTo(P4::kCutter, PanelToolProbe::toolTarget(level)->getPosition());
    EXPECT_EQ(PanelToolProbe::TapCounter(level), 1) << "no hit while the target walks";

    // Released mid-cut, the cutter goes back onto the cut.
    stepSeconds(0.1);
    release();
    stepSeconds(0.6);
    // The place the released cutter should return to: the target's position converted to panel
    // space, moved right by half the cutter's width.
    Vec2 onCut = level->bodyToPanel(PanelToolProbe::toolTarget(level)->getPosition()) +
                 Vec2{level->toolSize(P4::kCutter).width / 2, 0};
    EXPECT_NEAR(PanelToolProbe::panelTools(level)[P4::kCutter]->getPositionX(), onCut.x, 0.01);
    EXPECT_NEAR(PanelToolProbe::panelTools(level)[P4::kCutter]->getPositionY(), onCut.y, 0.01);
    pick(P4::kCutter);
    // With the hit made above these are 16 of the 17. The bar stands at 80, which is 5 for each
    // hit, and the step is still open; the last hit ends it, resets the counter and hides the
    // marker's dots.
    cuts(15);
    stepSeconds(0.25);
    EXPECT_EQ(PanelToolProbe::toolState(level)[P4::kCutter], 1);
    EXPECT_NEAR(PanelToolProbe::incisionBar(level)->getPercentage(), 80, 0.01);
    cuts(1);
    EXPECT_EQ(PanelToolProbe::toolState(level)[P4::kCutter], 100);
    EXPECT_EQ(PanelToolProbe::TapCounter(level), 0);
    for (engine::Sprite* dot : PanelToolProbe::markerLines(level)) EXPECT_EQ(dot->getOpacity(), 0);
}

TEST_F(Phase4Test, TheClawOpensInSixTapsAndStaysInTheWound) {
    startPlaying();
    injection();
    iodine();
    rub(P4::kCotton);
    marker();
    cutter();
    dropOnTarget(P4::kClaw);
    ASSERT_EQ(PanelToolProbe::TapCounter(level), 1);
    for (int tap = 1; tap <= 6; ++tap) {
        tapTool(P4::kClaw);
        EXPECT_EQ(PanelToolProbe::TapCounter(level), tap + 1);
        stepSeconds(0.1);
        // The bar gains 14 for a tap, so it reads 70 after the fifth. The sixth would give 84 but
        // the bar goes to 100 instead, which is why that tap is checked separately.
        if (tap < 6) {
            EXPECT_NEAR(level->progressBar->getPercentage(), 14 * tap, 0.01);
        }
    }
    EXPECT_EQ(level->progressBar->getPercentage(), 100);
    // State 2 keeps the claw available for closing the wound later. It is hidden and its opacity
    // is 254, while the skin pieces 1 to 4 show the open wound in its place.
    EXPECT_EQ(PanelToolProbe::toolState(level)[P4::kClaw], 2);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P4::kClaw]->getOpacity(), 254);
    EXPECT_FALSE(PanelToolProbe::panelTools(level)[P4::kClaw]->isVisible());
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(PanelToolProbe::skinPieces(level)[k]->getOpacity(), 255);
    // The second cutter rises at once, to its low stand.
    ASSERT_TRUE(pickable(P4::kSecondCutter));
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P4::kSecondCutter]->getPosition(), Vec2(384, 10));
}

TEST_F(Phase4Test, TheSecondCutTakesItsStrokesInEitherOrder) {
    const Vec2 a{288.2f, 612.93f}, b{382.11f, 719.7f};
    for (bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "A first" : "B first");
        replay();
        startPlaying();
        injection();
        iodine();
        rub(P4::kCotton);
        marker();
        cutter();
        claw();
        stroke(aFirst ? a : b);
        stepSeconds(1.1);
        // The state tells which stroke is still due: 2 after A, 0 after B. It therefore falls
        // short of 100 in both cases, and the arrow of the stroke already made is parked at x
        // 10000.
        EXPECT_EQ(PanelToolProbe::toolState(level)[P4::kSecondCutter], aFirst ? 2 : 0)
            << "the other one is due";
        EXPECT_EQ(PanelToolProbe::guideArrows(level)[aFirst ? 0 : 1]->getPositionX(), 10000);
        stroke(aFirst ? b : a);
        waitDone(P4::kSecondCutter);
        EXPECT_GT(PanelToolProbe::cutBarA(level)->getPercentage(), 50);
        EXPECT_GT(PanelToolProbe::cutBarB(level)->getPercentage(), 50);
        ASSERT_TRUE(pickable(P4::kTweezer));
        EXPECT_EQ(PanelToolProbe::panelTools(level)[P4::kTweezer]->getPosition(), Vec2(384, 10));
        EXPECT_EQ(PanelToolProbe::skinPieces(level)[4]->getOpacity(), 0);
    }
}

TEST_F(Phase4Test, TheTweezerTakesAPieceOnlyInItsBoxAndOnlyWhileItHoldsNone) {
    startPlaying();
    upToTheTweezer();
    pick(P4::kTweezer);
    Vec2 box = boxMiddle(PanelToolProbe::pieceRects(level)[0]);
    // 40 to the right of the middle is outside the box, so nothing may be taken. It shows that the
    // box decides, and not mere nearness to the piece.
    tipTo(P4::kTweezer, box + Vec2{40, 0});
    EXPECT_EQ(PanelToolProbe::TapCounter(level), 0) << "beside the box";
    tipTo(P4::kTweezer, box);
    ASSERT_EQ(PanelToolProbe::TapCounter(level), 1);
    EXPECT_EQ(PanelToolProbe::skinPieces(level)[1]->getParent(),
              PanelToolProbe::panelTools(level)[P4::kTweezer]);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P4::kTweezer]->getOpacity(), 254)
        << "set down for its designs";
    EXPECT_EQ(PanelToolProbe::toolInHand(level), 0);
    release();
    chooseDesignAndOk(2);
    EXPECT_EQ(PanelToolProbe::toolState(level)[P4::kTweezer], 1);
    ASSERT_NE(PanelToolProbe::panelTools(level)[P4::kTweezer]->getChildByTag(10001), nullptr);

    pick(P4::kTweezer);
    // The rectangles count from 0 and the skin pieces from 1, so rectangle 1 belongs to piece 2.
    // The piece must stay where it is, since the tweezer still carries piece 1.
    tipTo(P4::kTweezer, boxMiddle(PanelToolProbe::pieceRects(level)[1]));
    EXPECT_EQ(PanelToolProbe::TapCounter(level), 1) << "it holds one already";
    EXPECT_EQ(PanelToolProbe::skinPieces(level)[2]->getOpacity(), 255);

    // Released with a piece, it goes back to that piece's set-down spot.
    release();
    stepSeconds(0.6);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P4::kTweezer]->getPosition(),
              Vec2(574.1f, 799.13f));
    pick(P4::kTweezer);
    tipTo(P4::kTweezer, plateZone());
    EXPECT_EQ(PanelToolProbe::skinPieces(level)[1]->getParent(), PanelToolProbe::panelPlate(level));
    EXPECT_EQ(PanelToolProbe::toolState(level)[P4::kTweezer], 2);
    // The child with tag 10001 is on the tweezer while it holds a piece and is gone once the piece
    // is on the plate.
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P4::kTweezer]->getChildByTag(10001), nullptr);
    for (int k = 2; k <= 3; ++k) {
        tipTo(P4::kTweezer, boxMiddle(PanelToolProbe::pieceRects(level)[k - 1]));
        EXPECT_EQ(PanelToolProbe::TapCounter(level), k);
        tipTo(P4::kTweezer, plateZone());
    }
    EXPECT_EQ(PanelToolProbe::toolState(level)[P4::kTweezer], 100);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        engine::Sprite* piece = PanelToolProbe::skinPieces(level)[k];
        EXPECT_EQ(piece->getOpacity(), 254);
        EXPECT_EQ(piece->getScaleX(), 0.5f);
        // Tolerances cover the random scatter on the plate, and the rotation is 180 give or take
        // 80. The scale is set exactly and is compared without tolerance.
        EXPECT_NEAR(piece->getPositionX(), 192, 20);
        EXPECT_NEAR(piece->getPositionY(), 90, 20);
        EXPECT_GE(piece->getRotation(), 100);
        EXPECT_LE(piece->getRotation(), 260);
    }
    release();

    // The chisel's offer takes the pieces away for good, and the plate arrow into the body.
    ASSERT_TRUE(pickable(P4::kChisel));
    // The entries become null when the chisel is offered, so code that reads skinPieces after this
    // step must expect null for 1 to 3.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(PanelToolProbe::skinPieces(level)[k], nullptr);
    EXPECT_EQ(PanelToolProbe::guideArrows(level)[P4::kPlateArrow]->getParent(), level->bodyLayer);
}

// From the third hit on the hammer cannot be picked: a pick and release would stop the hammer's
// own sequence, which is what offers step 11.
TEST_F(Phase4Test, APickAfterTheThirdHammerHitCannotStopTheNextStep) {
    startPlaying();
    upToTheTweezer();
    tweezer();
    chisel();
    ASSERT_EQ(PanelToolProbe::panelTools(level)[P4::kChisel]->getOpacity(), 254)
        << "it stays on the bone";
    hammerPlaced();
    hammerHits(2);
    EXPECT_EQ(PanelToolProbe::crackMark(level)->getOpacity(), 255) << "from the first hit";
    hammerHits(1);
    stepSeconds(1.1);
    // Needed for the check to mean something: with touches locked the pick would fail anyway and
    // prove nothing about the hammer.
    ASSERT_FALSE(level->touchLock);
    Vec2 hammer = hand.toolCentre(P4::kHammer);
    hand.down(hammer);
    EXPECT_EQ(PanelToolProbe::toolInHand(level), 0);
    hand.move(hammer + Vec2{0, 40});
    hand.up(hammer + Vec2{0, 40});
    ASSERT_TRUE(pickable(P4::kBonePiece));
    EXPECT_EQ(PanelToolProbe::toolState(level)[P4::kChisel], 100);
    EXPECT_EQ(PanelToolProbe::toolState(level)[P4::kHammer], 100);
    EXPECT_EQ(PanelToolProbe::crackMark(level)->getOpacity(), 0);
    EXPECT_EQ(PanelToolProbe::crackedPiece(level)->getParent(), PanelToolProbe::panelLayer(level));
}

TEST_F(Phase4Test, TheClampsGoInEitherOrderAndTheFirstSetTakesTheFirstPlace) {
    for (bool firstFirst : {true, false}) {
        SCOPED_TRACE(firstFirst ? "clamp 12 first" : "clamp 13 first");
        replay();
        startPlaying();
        upToTheClamps();
        int first = firstFirst ? P4::kFirstClamp : P4::kSecondClamp;
        int second = firstFirst ? P4::kSecondClamp : P4::kFirstClamp;
        dropOnTarget(first);
        // The places go by the order of setting and not by the clamp's number, so the same two
        // positions are expected in both rounds.
        EXPECT_EQ(PanelToolProbe::panelTools(level)[first]->getPosition(), Vec2(414.96f, 679.71f));
        EXPECT_EQ(PanelToolProbe::panelTools(level)[first]->getParent(), level->bodyLayer);
        dropOnTarget(second);
        EXPECT_EQ(PanelToolProbe::panelTools(level)[second]->getPosition(), Vec2(474.93f, 628.71f));
        EXPECT_TRUE(pickable(P4::kFirstBolt));
    }
}

TEST_F(Phase4Test, BoltsGoIntoAnyHoleAndAreThenSeatedByTheirNumber) {
    startPlaying();
    upToTheClamps();
    clamps();
    const Vec2 kHoles[4] = {
        {394.99f, 687.74f}, {443.95f, 727.72f}, {503.81f, 674.77f}, {454.97f, 637.81f}};
    // The bolts are set out of order: 0 in hole 3, 1 in hole 0, 2 in hole 2 and 3 in hole 1. Until
    // the fourth is in, a bolt rests in the hole it was put into.
    bolt(P4::kFirstBolt, 3);
    ASSERT_EQ(PanelToolProbe::boltInHole(level)[3], 1);
    EXPECT_EQ(PanelToolProbe::panelTools(level)[P4::kFirstBolt]->getPosition(), kHoles[3]);
    bolt(P4::kFirstBolt + 1, 0);
    ASSERT_EQ(PanelToolProbe::boltInHole(level)[0], 1);

    // The tip on a hole's target, but on no hole's arrow, sets nothing.
    pick(P4::kFirstBolt + 2);
    // The target is moved onto the hole by hand, so that the arrow is the one condition left unmet
    // when the tip comes in 30 below it.
    PanelToolProbe::toolTarget(level)->setPosition(kHoles[2]);
    tipTo(P4::kFirstBolt + 2, PanelToolProbe::guideArrows(level)[2]->getPosition() - Vec2{0, 30});
    EXPECT_EQ(PanelToolProbe::boltInHole(level)[2], 0);
    EXPECT_EQ(PanelToolProbe::toolInHand(level), P4::kFirstBolt + 2);
    tipTo(P4::kFirstBolt + 2, PanelToolProbe::guideArrows(level)[2]->getPosition() + Vec2{0, 15});
    ASSERT_EQ(PanelToolProbe::boltInHole(level)[2], 1);
    release();

    bolt(P4::kFirstBolt + 3, 1);
    // The fourth bolt reorders them: bolt 0 leaves hole 3 for hole 0, and so on. From here bolt k
    // and hole k belong together, which the screw machine's loop below depends on when it looks at
    // boltInHole[k].
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(PanelToolProbe::panelTools(level)[P4::kFirstBolt + k]->getPosition(), kHoles[k]);
    }
    EXPECT_EQ(count("log TOOL NO : 14"), 1);

    // The screw machine tightens them; only then does the claw come back, on an empty plate.
    ASSERT_TRUE(pickable(P4::kScrewMachine));
    for (int k = 0; k < 4; ++k) {
        EXPECT_NE(PanelToolProbe::panelTools(level)[P4::kClaw]->getOpacity(), 255)
            << "before bolt " << k;
        pick(P4::kScrewMachine);
        tipTo(P4::kScrewMachine,
              PanelToolProbe::panelTools(level)[P4::kFirstBolt + k]->getPosition());
        // Tightening clears the hole's entry in the same move, so 0 stands both for a hole not yet
        // filled and for one already done.
        EXPECT_EQ(PanelToolProbe::boltInHole(level)[k], 0);
        release();
    }
    ASSERT_TRUE(pickable(P4::kClaw));
    // A tool at full opacity on the panel layer is one that can be seen lying there. Apart from
    // the claw, none may remain when the gap is to be closed.
    for (int t = 1; t <= 21; ++t) {
        if (t == P4::kClaw) continue;
        engine::Sprite* tool = PanelToolProbe::panelTools(level)[t];
        EXPECT_FALSE(tool->getOpacity() == 255 &&
                     tool->getParent() == PanelToolProbe::panelLayer(level))
            << t;
    }
    EXPECT_EQ(count("sound play CLOSE THE GAP .mp3"), 1);
}

// Random touches at several moments of the level, as the monkey would send them: nothing may
// crash, and the frame's state stays within its codes.
TEST_F(Phase4Test, RandomTouchesAtEveryStageKeepTheSceneSound) {
    std::mt19937 rng(7);
    auto storm = [&](int events) {
        // Random touches can end the level, so the storm stops when level is null instead of
        // reading the probes through it.
        for (int i = 0; i < events && level; ++i) {
            randomTouch(rng);
            ASSERT_GE(PanelToolProbe::toolInHand(level), 0);
            ASSERT_LE(PanelToolProbe::toolInHand(level), P4::kGelCotton);
            ASSERT_GE(PanelToolProbe::TapCounter(level), 0);
            ASSERT_LE(PanelToolProbe::TapCounter(level), P4::kStitches);
            // 0: used up in the wound by the closing taps.
            ASSERT_TRUE(toolsSettled(1, P4::kGelCotton, true));
        }
    };
    struct Stage {
        const char* name;
        std::function<void()> reach;
    };
    // The stages are functions and not states, because each has to be played through touches on a
    // level that has just been rebuilt by replay(). A storm thus cannot influence the stage after
    // it except through the shared random sequence.
    const Stage kStages[] = {
        {"the start", [] {}},
        {"the second cut", [&] { upToTheTweezer(); }},
        {"the clamps", [&] { upToTheClamps(); }},
        {"the needle", [&] { upToTheNeedle(); }},
    };
    for (const Stage& stage : kStages) {
        SCOPED_TRACE(stage.name);
        replay();
        startPlaying();
        stage.reach();
        storm(150);
    }
    // After the last storm the scene must still obey the back key and lead to the level screen,
    // whatever the touches left in progress.
    engine::Director::getInstance()->queueBackKey();
    stepSeconds(2);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
}
}  // namespace
