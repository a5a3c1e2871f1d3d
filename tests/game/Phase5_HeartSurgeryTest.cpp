// Level 5, the heart transplant: a whole play-through by touches aimed by the scene graph, and
// the rules of its own steps (scissor cuts, the old and new heart, the tube popup and its three
// ways out, the paddles, the closing bar), random touches and the seeded monkey.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ChestProbe.h"
#include "ChestTestSupport.h"
#include "engine/Director.h"
#include "levels/Phase5_HeartSurgery.h"
#include "levels/Phase5_SubView.h"
#include "services/HintAnimation.h"
#include "services/SettingPanel.h"
#include "shell/StoryView.h"

using namespace chest_testing;
using P5 = Phase5_HeartSurgery;

namespace {

// The bottles and cottons come twice, so their notes carry no step number.
constexpr const char* kPourNote = "bottle: its own box over the hidden stain; it pours";
constexpr const char* kRubNote =
    "cotton: picked (zoom), then rubbed to and fro on the stain, 89 contacts";

// Each step method begins where the one before it ended and leaves the level in the stage the next
// one asserts, so the steps run in the order of playToTheEnd unless offer() jumps ahead. A failed
// ASSERT returns only from its own helper, not from the test, so tests that go on to use the popup
// check SubView themselves.
class Phase5Test : public ChestLevelTest<P5> {
  protected:
    // ---- the steps, each at its earliest moment
    void scissors() {
        Recorder::instance().note(
            "7 scissors: the tip on the blinking hand; three cuts, each once the scissors rest");
        pickPiece(P5::kPanelScissors);
        // The aim is read from the hint hand's box at that moment, because the scissors count only
        // on the hand and not over the body scissors' place.
        Vec2 f = fingerForTip(boxCentre(level->hint->hintHand), {-50, 230});
        move(f);
        up(f);
        // The move onto the hand already changed the stage; lifting the finger leaves a tap stage
        // as it is.
        ASSERT_EQ(ChestProbe::toolInHand(level), P5::kScissorCuts);
        // Both waits are needed before each tap: a tap while the body scissors still move is
        // ignored, so the count would fall short of three.
        for (int n = 0; n < 3; ++n) {
            ASSERT_TRUE(touchOn());
            ASSERT_TRUE(idle(ChestProbe::bodyScissors(level)));
            tap(worldCentre(ChestProbe::bodyScissors(level)));
        }
        ASSERT_EQ(ChestProbe::scissorCuts(level), 3);
        ASSERT_TRUE(touchOn());
    }
    void oldHeart() {
        oldOrganStep(
            "8 the old heart: tapped and, in the same touch, laid on the plate below y 130",
            ChestProbe::chestHeart(level), P5::kOldHeartTap, P5::kOldHeartCarried);
    }
    void newHeart() {
        Recorder::instance().note(
            "9 the new heart: picked (zoom), dropped into the chest; the tube popup grows");
        pickPiece(P5::kNewHeart);
        // Picking zooms the body, so a body point turned into a screen point before the zoom ends
        // would miss its place once the layer comes to rest.
        ASSERT_TRUE(idle(level->bodyLayer));
        // The point 447,570 is the middle of the heart's square: halfway between the outside
        // probes x 296 and 598, and y 419 and 721, used in the square's own test.
        move(bodyWorld({447, 570}));
        up(bodyWorld({447, 570}));
        ASSERT_NE(SubView, nullptr);
        // The popup grows from scale 0, and its wire ends can be aimed at only when it has stopped
        // growing.
        ASSERT_TRUE(idle(SubView));
    }
    void joinWires() {
        Recorder::instance().note("popup: each wire from its left end to its right end");
        joinAllThree();
        // The count is read straight after the last join, since the popup closes 1 s later and
        // SubView is then null. Waiting for touch first would leave nothing to ask.
        ASSERT_EQ(ChestProbe::joinedWires(SubView), 3);
        ASSERT_TRUE(touchOn());
    }
    // The three joins, the popup left finishing.
    void joinAllThree() {
        // Left and right boxes with the same index belong to the same wire, so dragging from i to
        // i is a right match. Nothing is asserted here; callers check the count while the popup is
        // still there.
        for (int i = 0; i < Phase5_SubView::kWires; ++i) {
            down(worldCentre(ChestProbe::leftBox(SubView)[i]));
            move(worldCentre(ChestProbe::rightBox(SubView)[i]));
            up(worldCentre(ChestProbe::rightBox(SubView)[i]));
        }
    }
    void paddles() {
        Recorder::instance().note(
            "10 paddles: onto the open chest (they stay at y 340); the shocks, 4.5 s");
        pickPiece(P5::kLeftPaddle);
        // The finger goes to y 519 although the paddles stop at y 340, because the drop is judged
        // by the finger and not by where the paddles are drawn.
        move({395, 519});
        up({395, 519});
        ASSERT_TRUE(touchOn());
        ASSERT_EQ(ChestProbe::toolInHand(level), P5::kClosingTaps);
    }
    void stapler() {
        staplerStep(
            "12 stapler: picked, its pulse let run, its tip over the eight staples; hands off for "
            "the 1 s before the panel change");
        // Touch stays on for the 1 s before the panel change, so asking for touchOn() alone could
        // succeed too early. Seeing touch go off first proves the change has begun; the next line
        // then waits for it to end.
        ASSERT_TRUE(waitFor([&] { return !level->isTouchEnabled(); }));
        ASSERT_TRUE(touchOn());
    }
    // The order is that of the panel's sets, and each step needs the tool the previous one brought
    // out. The last rub is followed by a wait for the setting panel's completion flag, not for
    // touch, because no further tool comes.
    void playToTheEnd() {
        injectionStep();
        pourStep(ChestProbe::redBottle(level), ChestProbe::chestStain(level), P5::kRedBottle,
                 kPourNote);
        rubStep(P5::kRedCotton, ChestProbe::chestStain(level), P5::kRedCottonTool, kRubNote);
        ASSERT_TRUE(touchOn());
        markerStep();
        chestCutStep();
        clawStep();
        scissors();
        oldHeart();
        newHeart();
        joinWires();
        paddles();
        chestClosingStep();
        stapler();
        pourStep(ChestProbe::greenBottle(level), ChestProbe::gelStain(level), P5::kGreenBottle,
                 kPourNote);
        rubStep(P5::kGreenCotton, ChestProbe::gelStain(level), P5::kGreenCottonTool, kRubNote);
        ASSERT_TRUE(waitFor([&] { return level->settingPanel->isLevelComplete; }));
    }
    // Straight to the popup: the new heart offered and dropped in.
    void atThePopup() {
        startPlaying();
        // The number is the one in the step notes: 9 offers the new heart, as 7 does the scissors,
        // 8 the old heart and 10 the paddles.
        offer(9);
        newHeart();
    }
};

// These are compared as file names, so the spaces before some dots and the mixed capitals belong
// to them. The order is the order of play, and a prompt heard twice fails the run as much as a
// missing one.
const char* const kPrompts[] = {
    "LET'S PERFORM A HEART SURGERY.mp3",
    "lets give anesthesia.mp3",
    "apply the iodine.mp3",
    "rub the iodine now.mp3",
    "MAKE A MARK .mp3",
    "lets make an incision.mp3",
    "open it up.mp3",
    "MAKE A CUT CAREFULLY TO PULL THE HEART OUT .mp3",
    "PLACE THE NEW HEART .mp3",
    "MATCH THE COLOR .mp3",
    "NOW LET'S CHECK IF THE HEART FUNCTIONING WELL.mp3",
    "close them up properly  and you are done.mp3",
    "APPLY SOME GEL .mp3",
    "USE SOME COTTON .mp3",
    "THE HEART SURGERY IS DONE YOU DONE A FANTASTIC JOB .mp3",
};

TEST_F(Phase5Test, PlaysThroughEveryStageToTheOpenSettingPanelAndHome) {
    recordWhen("WARDLARK_RECORD_LEVEL5");
    startPlaying();
    playToTheEnd();
    // The event name says Phase4 while the scene describes itself as Phase5_HeartSurgery, so
    // neither string can be worked out from the other.
    EXPECT_EQ(count("analytics wardlark_Phase4_HeartSurgery"), 1);
    EXPECT_EQ(count("analytics wardlark_Phase5_Subview"), 1);
    game_testing::expectPromptsOnceInOrder(kPrompts);
    // Several counts follow from the steps: two bottles give two drops, three cuts three scissor
    // sounds, and three wires three tube joints. A step that fires twice shows up here even when
    // the play-through still reaches its end.
    game_testing::expectSoundPlays({{"Injection.mp3", 1},
                                    {"liquid Drop.mp3", 2},
                                    {"Marker pen.mp3", 6},
                                    {"Skin pull With Claw.mp3", 8},
                                    {"scissor cut.mp3", 3},
                                    {"put in plate.mp3", 1},
                                    {"New heart put.mp3", 1},
                                    {"New heart tube joint.mp3", 3},
                                    {"Electric Shock.mp3", 1},
                                    {"Stapler Use.mp3", 1},
                                    {"Ambulance Sound.mp3", 1},
                                    {"heart beat.mp3", 2}});
    EXPECT_GE(count("sound play Knife.mp3"), 1);
    EXPECT_GE(count("sound play cotton rub.mp3"), 12);
    EXPECT_EQ(ChestProbe::chestLine(level)->getPercentage(), 100);
    // WARDLARK_RECORD_LEVEL5=FILE writes the touches as driver lines (how level5.script is made).
    homeToTheMap("WARDLARK_RECORD_LEVEL5");
}

// ---------------------------------------------------------------- the tube popup

TEST_F(Phase5Test, TheWiresJoinInAnyOrderFromEitherEndAndAWrongDropCountsNothing) {
    atThePopup();
    ASSERT_TRUE(SubView);
    // A copy of the pointer is kept because SubView becomes null on closing; after that it serves
    // only for comparison and is not followed.
    Phase5_SubView* popup = SubView;
    // The hint hand is parked beyond x 1000 when it is hidden, so its position tells whether the
    // hint is showing.
    EXPECT_LT(ChestProbe::popupHint(popup)->hintHand->getPositionX(), 1000)
        << "the popup's hint runs";
    // Wire 3 from its right end, dropped on wire 1's end: nothing counts.
    down(worldCentre(ChestProbe::rightBox(popup)[2]));
    // Wires are indexed from 0, so grabbing wire 3 by its right end gives 2.
    EXPECT_EQ(ChestProbe::rightWire(popup), 2);
    EXPECT_GT(ChestProbe::popupHint(popup)->hintHand->getPositionX(), 1000)
        << "the hint goes at the first grab";
    move(worldCentre(ChestProbe::leftBox(popup)[0]));
    up(worldCentre(ChestProbe::leftBox(popup)[0]));
    EXPECT_EQ(ChestProbe::joinedWires(popup), 0);
    EXPECT_FALSE(ChestProbe::wireInHand(popup));
    EXPECT_EQ(ChestProbe::rightHalf(popup)[2]->getRotation(), 0) << "the halves stop wiggling";
    seconds(1.5);
    EXPECT_GT(ChestProbe::popupHint(popup)->hintHand->getPositionX(), 1000)
        << "and never comes back";
    struct Join {
        int wire;
        bool fromLeft;
    };
    // Wires 3, 1 and 2 are joined from the right, left and right ends, so neither the order nor
    // the starting side follows a pattern the popup could depend on.
    for (Join j : {Join{2, false}, Join{0, true}, Join{1, false}}) {
        SCOPED_TRACE(j.wire);
        engine::Sprite* from =
            j.fromLeft ? ChestProbe::leftBox(popup)[j.wire] : ChestProbe::rightBox(popup)[j.wire];
        engine::Sprite* to =
            j.fromLeft ? ChestProbe::rightBox(popup)[j.wire] : ChestProbe::leftBox(popup)[j.wire];
        // The target is read once before the drag, because a joined wire's left box is sent to x
        // 10000 and reading it again for the lift could aim there.
        Vec2 target = worldCentre(to);
        down(worldCentre(from));
        move(target);
        up(target);
    }
    EXPECT_EQ(ChestProbe::joinedWires(popup), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ChestProbe::leftBox(popup)[i]->getPositionX(), 10000);
    // The two waits straddle the 1 s delay: at 0.9 s the popup must still be open, at 1.1 s it
    // must be gone.
    seconds(0.9);
    EXPECT_EQ(SubView, popup) << "it stays for the 1 s after the third join";
    seconds(0.2);
    EXPECT_EQ(SubView, nullptr);
    EXPECT_EQ(level->getChildByTag(P5::kPopupTag), nullptr);
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 10) << "HeartJoinClose asks for the paddles";
    EXPECT_EQ(ChestProbe::chestHeart(level)->getTexture()->getName(), "Heart1.png");
    EXPECT_TRUE(touchOn());
    EXPECT_LT(level->piece(P5::kLeftPaddle)->getPositionX(), 768);
}

// Wire number is compared first and side second. In the last case the right end of wire 1 (box 3)
// and the left end of wire 3 (box 2) lie together, and the right end wins because its wire comes
// first.
TEST_F(Phase5Test, WhereEndsOverlapWireOneBeatsTwoAndALeftEndBeatsARightOne) {
    atThePopup();
    Phase5_SubView* popup = SubView;
    struct Case {
        std::vector<int> boxesUnder;  // 0-2 left ends, 3-5 right ends, moved under the finger
        // The index of the wire expected in hand on each side, -1 for none; a grab takes one end,
        // so one of the two is -1 in each case.
        int left, right;
    };
    const Case kCases[] = {{{1, 0}, 0, -1}, {{4, 1}, 1, -1}, {{5, 4}, -1, 1}, {{3, 2}, -1, 0}};
    for (const Case& c : kCases) {
        // All six boxes are laid out afresh at y 100, away from the finger at y 800, so that only
        // the boxes named by the case lie under it and nothing a previous case moved carries over.
        for (int i = 0; i < 3; ++i) {
            ChestProbe::leftBox(popup)[i]->setPosition(100 + 60.0f * i, 100);
            ChestProbe::rightBox(popup)[i]->setPosition(400 + 60.0f * i, 100);
        }
        for (int b : c.boxesUnder)
            (b < 3 ? ChestProbe::leftBox(popup)[b] : ChestProbe::rightBox(popup)[b - 3])
                ->setPosition(384, 800);
        down({384, 800});
        EXPECT_EQ(ChestProbe::leftWire(popup), c.left);
        EXPECT_EQ(ChestProbe::rightWire(popup), c.right);
        down({384, 800});  // a second touch while one is held grabs nothing
        EXPECT_EQ(ChestProbe::leftWire(popup), c.left);
        up({384, 800});
    }
}

TEST_F(Phase5Test, EveryWayOutOfThePopupClearsSubViewAndAGiveUpSendsTheHeartBackForAnotherTry) {
    enum Way { kJoined, kCloseButton, kBackKey, kCloseWhileFinishing, kBackWhileFinishing };
    for (Way way : {kJoined, kCloseButton, kBackKey, kCloseWhileFinishing, kBackWhileFinishing}) {
        SCOPED_TRACE(way);
        replay();
        atThePopup();
        Phase5_SubView* popup = SubView;
        ASSERT_NE(popup, nullptr);
        // These three ways join all the wires first, so the close button or back key arrives
        // inside the 1 s wait that follows the third join.
        bool finishing =
            way == kJoined || way == kCloseWhileFinishing || way == kBackWhileFinishing;
        if (finishing) joinAllThree();
        ASSERT_EQ(ChestProbe::joinedWires(popup), finishing ? 3 : 0);
        if (way == kCloseButton || way == kCloseWhileFinishing)
            tap(worldCentre(ChestProbe::closeButton(popup)));
        if (way == kBackKey || way == kBackWhileFinishing) back();
        if (way == kJoined) seconds(1.1);
        EXPECT_EQ(SubView, nullptr);
        EXPECT_EQ(level->getChildByTag(P5::kPopupTag), nullptr);
        if (way == kJoined) {
            EXPECT_EQ(ChestProbe::chestHeart(level)->getTexture()->getName(), "Heart1.png");
            continue;
        }
        // Longer than the 1 s wait, so a close still pending from a finished popup would have
        // fired by now and moved the next tool to 10 instead of leaving it at 0.
        seconds(1.2);
        EXPECT_EQ(running()->getDescription(), "Phase5_HeartSurgery")
            << "the back key only closes the popup";
        EXPECT_EQ(ChestProbe::nextPanelTool(level), 0)
            << "no HeartJoinClose: the finished popup is discarded";
        engine::Sprite* heart = level->piece(P5::kNewHeart);
        EXPECT_NEAR(heart->getPositionX(), 403, 0.01);
        EXPECT_NEAR(heart->getPositionY(), 41, 0.01);
        EXPECT_FLOAT_EQ(heart->getScale(), 0.5f);
        EXPECT_TRUE(level->isTouchEnabled());
        // Playing the step again shows that the heart can be picked from its home, and that the
        // three joins of a discarded popup do not carry over to the new one.
        newHeart();
        EXPECT_NE(SubView, nullptr) << "a fresh popup for the retry";
        EXPECT_EQ(ChestProbe::joinedWires(SubView), 0);
    }
}

// The popup grows from scale 0: a touch in its first frame lands far outside every box.
TEST_F(Phase5Test, ATouchInThePopupsFirstFrameHitsNothing) {
    startPlaying();
    offer(9);
    pickPiece(P5::kNewHeart);
    ASSERT_TRUE(idle(level->bodyLayer));
    // There is no wait for the popup after this move, unlike in newHeart(): the small scale is the
    // very state under test.
    move(bodyWorld({447, 570}));
    ASSERT_NE(SubView, nullptr);
    Phase5_SubView* popup = SubView;
    EXPECT_LT(popup->getScale(), 0.05f);
    // Where the close button and wire 1's left end show once the popup has grown.
    up({720, 950});
    down({720, 950});
    EXPECT_EQ(SubView, popup) << "the close button is not hit";
    up({295, 678});
    down({295, 678});
    EXPECT_FALSE(ChestProbe::wireInHand(popup));
    up({295, 678});
}

// ---------------------------------------------------------------- level 5's own steps

TEST_F(Phase5Test, TheScissorsDropOnlyOnTheHandAndTheFirstCutStopsTheHeartBeating) {
    startPlaying();
    offer(7);
    pickPiece(P5::kPanelScissors);
    move(fingerForTip(ChestProbe::bodyScissors(level)->getPosition() + Vec2{0, -80}, {-50, 230}));
    EXPECT_EQ(ChestProbe::toolInHand(level), P5::kScissorsTool)
        << "not on the body scissors' place";
    move(fingerForTip(boxCentre(level->hint->hintHand), {-50, 230}));
    ASSERT_EQ(ChestProbe::toolInHand(level), P5::kScissorCuts);
    up({100, 900});
    EXPECT_EQ(ChestProbe::toolInHand(level), P5::kScissorCuts)
        << "touch ended leaves a tap stage alone";
    ASSERT_TRUE(touchOn());
    ASSERT_TRUE(idle(ChestProbe::bodyScissors(level)));
    ASSERT_GT(ChestProbe::chestHeart(level)->numberOfRunningActions(), 0u)
        << "the chest heart beats";
    tap(worldCentre(ChestProbe::bodyScissors(level)));
    EXPECT_EQ(ChestProbe::scissorCuts(level), 1);
    EXPECT_EQ(ChestProbe::chestHeart(level)->numberOfRunningActions(), 0u);
    // At 0.6 s the scissors are still within their 1.1 s, so the next tap must leave the count at
    // 1.
    seconds(0.6);
    tap(worldCentre(ChestProbe::bodyScissors(level)));
    EXPECT_EQ(ChestProbe::scissorCuts(level), 1) << "busy for 1.1 s";
    ASSERT_TRUE(idle(ChestProbe::bodyScissors(level)));
    tap(worldCentre(ChestProbe::bodyScissors(level)));
    ASSERT_TRUE(touchOn());
    ASSERT_TRUE(idle(ChestProbe::bodyScissors(level)));
    tap(worldCentre(ChestProbe::bodyScissors(level)));
    EXPECT_EQ(ChestProbe::scissorCuts(level), 3);
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 8);
    ASSERT_TRUE(touchOn());
    EXPECT_EQ(ChestProbe::toolInHand(level), P5::kOldHeartTap);
    tap(worldCentre(ChestProbe::bodyScissors(level)));
    EXPECT_EQ(ChestProbe::scissorCuts(level), 3) << "no fourth cut";
}

TEST_F(Phase5Test, TheOldHeartLetGoAboveThePlateGoesBackAndOnlyBelow130IsLaidDown) {
    startPlaying();
    // Offering set 8 skips the cuts, and it is the first cut that stops the beating in play.
    // Stopping it by hand leaves the later idle wait with only the heart's return to wait for.
    ChestProbe::chestHeart(level)->stopAllActions();
    offer(8);
    down(worldCentre(ChestProbe::chestHeart(level)));
    ASSERT_EQ(ChestProbe::toolInHand(level), P5::kOldHeartCarried);
    EXPECT_FALSE(ChestProbe::chestHeart(level)->isVisible());
    // The heights 131 and 129 lie on either side of the limit of 130: the first keeps the heart in
    // hand, the second lays it down during the move, without a lift.
    move({403, 131});
    EXPECT_EQ(ChestProbe::toolInHand(level), P5::kOldHeartCarried);
    up({403, 131});
    EXPECT_EQ(ChestProbe::toolInHand(level), P5::kOldHeartTap);
    EXPECT_TRUE(level->isTouchEnabled()) << "touch is not switched off";
    seconds(0.55);
    EXPECT_FALSE(level->piece(P5::kOldHeart)->isVisible());
    EXPECT_TRUE(ChestProbe::chestHeart(level)->isVisible());
    ASSERT_TRUE(idle(ChestProbe::chestHeart(level)));
    down(worldCentre(ChestProbe::chestHeart(level)));
    ASSERT_EQ(ChestProbe::toolInHand(level), P5::kOldHeartCarried);
    move({403, 129});
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 9);
}

TEST_F(Phase5Test, TheNewHeartCountsOnlyInItsSquareAndGoesBackToItsOwnHome) {
    startPlaying();
    offer(9);
    EXPECT_NEAR(level->piece(P5::kNewHeart)->getPositionX(), 390, 0.01) << "offered at 390";
    pickPiece(P5::kNewHeart);
    ASSERT_TRUE(idle(level->bodyLayer));
    // Each probe lies just past one edge, left, right, bottom and top in turn, with its other
    // coordinate inside, so a failure names the edge that is wrong.
    for (Vec2 outside : {Vec2{296, 500}, Vec2{598, 500}, Vec2{400, 419}, Vec2{400, 721}}) {
        move(bodyWorld(outside));
        EXPECT_EQ(ChestProbe::toolInHand(level), P5::kNewHeartTool)
            << outside.x << "," << outside.y;
    }
    up(bodyWorld({100, 100}));
    ASSERT_TRUE(touchOn());
    EXPECT_NEAR(level->piece(P5::kNewHeart)->getPositionX(), 403, 0.01) << "home at 403";
    EXPECT_FLOAT_EQ(level->piece(P5::kNewHeart)->getScale(), 0.5f);
    pickPiece(P5::kNewHeart);
    ASSERT_TRUE(idle(level->bodyLayer));
    // This is the top right corner of the square, one unit inside the probes at 598 and 721, so
    // both limits must be inclusive.
    move(bodyWorld({597, 720}));
    EXPECT_EQ(ChestProbe::toolInHand(level), 0) << "the square's edges count";
    EXPECT_NE(SubView, nullptr);
}

TEST_F(Phase5Test, ThePaddlesStayBelow340ButTheirTestUsesTheFinger) {
    startPlaying();
    offer(10);
    pickPiece(P5::kLeftPaddle);
    // The paddles follow the finger's x but their y is held at 340, so a finger at 100,900 shows
    // them at 100,340, and the drop does not count there.
    move({100, 900});
    EXPECT_EQ(level->piece(P5::kLeftPaddle)->getPosition(), Vec2(100, 340));
    EXPECT_EQ(level->piece(P5::kRightPaddle)->getPosition(), Vec2(100, 340));
    EXPECT_EQ(ChestProbe::toolInHand(level), P5::kPaddlesTool);
    move({395, 600});
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    EXPECT_EQ(level->piece(P5::kLeftPaddle)->getPositionY(), 340);
    // The shocks last 4.5 s: touch must still be off at 4.45 s and back within the 0.2 s allowed
    // below.
    seconds(4.45);
    EXPECT_FALSE(level->isTouchEnabled());
    EXPECT_EQ(count("sound play panel Entry & Exit.mp3"), 2) << "no panel change after the shock";
    EXPECT_TRUE(touchOn(0.2));
    EXPECT_EQ(ChestProbe::toolInHand(level), P5::kClosingTaps);
    EXPECT_EQ(count("sound play Electric Shock.mp3"), 1);
}

// Random touches at several stages, as the monkey would send them: nothing may crash, and the
// frame's words stay within their codes.
TEST_F(Phase5Test, RandomTouchesAtEveryStageKeepTheSceneSound) {
    // The fixed seed makes a failing storm repeat with the same touches.
    std::mt19937 rng(5);
    // A storm may tap the setting panel's home: the level is kept alive, and the storm ends.
    engine::RefPtr<P5> keep;
    auto storm = [&](int events) {
        // Taken anew for each storm, since replay() starts another level. Holding the reference
        // lets the loop ask isRunning() after a touch has left the scene.
        keep = level;
        for (int i = 0; i < events && level->isRunning(); ++i) {
            randomTouch(rng);
            ASSERT_GE(ChestProbe::toolInHand(level), 0);
            // Tool codes form two ranges, 0 up to the green cotton and the tap stages up to 205; a
            // value in the gap between them means the stage word was spoilt.
            ASSERT_TRUE(ChestProbe::toolInHand(level) <= P5::kGreenCottonTool ||
                        (ChestProbe::toolInHand(level) >= P5::kOpeningTaps &&
                         ChestProbe::toolInHand(level) <= 205));
            ASSERT_GE(ChestProbe::nextPanelTool(level), 0);
            ASSERT_LE(ChestProbe::nextPanelTool(level), P5::kLastSet);
        }
    };
    // Set 0 keeps the level as startPlaying() leaves it; the others jump ahead, so the storms also
    // reach late stages that random touches would hardly get to by themselves.
    for (int set : {0, 3, 6, 9, 12, 14}) {
        SCOPED_TRACE(set);
        replay();
        startPlaying();
        if (set) offer(set);
        storm(120);
    }
    backToTheMap();
}

}  // namespace
