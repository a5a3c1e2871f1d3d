// Level 8, the lung transplant: a whole play-through by touches aimed by the scene graph, and
// the rules of its own steps (the claw's walking blink, the single scissor cut, the old lung laid
// below y 130, the new lung's square, the pump's drop and strokes, the lungs' breathing, the
// closing bar, the stapler's touch switch), where it departs from level 5, random touches and
// the seeded monkey.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ChestProbe.h"
#include "ChestTestSupport.h"
#include "ScriptRunner.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "levels/Phase8_LungSurgery.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"

using namespace chest_testing;
using P8 = Phase8_LungSurgery;

namespace {

// Each step method starts from the panel state its predecessor leaves and ends once its own result
// is checked, so the steps have to run in the order playToTheEnd() gives. To start later, a test
// calls offer() with a set number instead of playing up to it. An ASSERT inside a step leaves that
// method alone: the caller carries on, so the first failure reported is the one to read.
class Phase8Test : public ChestLevelTest<P8> {
  protected:
    // ---- the steps, each at its earliest moment
    void clawOpening() {
        clawStep(
            "6 claw: its tip on the hidden body claw; four taps open the chest and show the "
            "lungs");
    }
    void scissors() {
        Recorder::instance().note(
            "7 scissors: the tip on the blinking hand; one cut once the body scissors show");
        pickPiece(P8::kPanelScissors);
        // The finger is placed so that the scissors' tip, not the finger itself, meets the hand.
        // The target is read from the scene, so it follows the hint if that moves.
        Vec2 f = fingerForTip(boxCentre(level->hint->hintHand), {-50, 230});
        move(f);
        up(f);
        // The move has already made the cut stage current; the release before this check must
        // leave it so.
        ASSERT_EQ(ChestProbe::toolInHand(level), P8::kScissorCut);
        ASSERT_TRUE(touchOn());
        // The body scissors appear and settle after the drop, so their centre is a fair target for
        // the tap only when their actions have ended.
        ASSERT_TRUE(idle(ChestProbe::bodyScissors(level)));
        tap(worldCentre(ChestProbe::bodyScissors(level)));
        ASSERT_EQ(ChestProbe::scissorTaps(level), 1);
        ASSERT_TRUE(touchOn());
    }
    void oldLung() {
        oldOrganStep(
            "8 the old lung: the left lung tapped and, in the same touch, laid below y 130",
            ChestProbe::leftLung(level), P8::kOldLungTap, P8::kOldLungCarried);
    }
    void newLung() {
        Recorder::instance().note(
            "9 the new lung: picked (zoom), dropped into the chest; the panel changes at once");
        pickPiece(P8::kNewLung);
        // Picking the lung zooms the body layer. bodyWorld() has to be called after the zoom ends,
        // or the point it gives would belong to a layer that is still changing.
        ASSERT_TRUE(idle(level->bodyLayer));
        move(bodyWorld({447, 570}));
        up(bodyWorld({447, 570}));
        // The panel has moved on to set 10 without a further tap: reaching the square places the
        // lung, and the release that follows adds nothing.
        ASSERT_EQ(ChestProbe::nextPanelTool(level), 10);
        ASSERT_TRUE(touchOn());
    }
    void airPump() {
        Recorder::instance().note(
            "10 air pump: onto the inner chest; two strokes in the widened box around (208, 414)");
        pickPiece(P8::kAirPump);
        move(bodyWorld({383, 546}));
        up(bodyWorld({383, 546}));
        ASSERT_EQ(ChestProbe::toolInHand(level), P8::kPumpStrokes);
        for (int n = 0; n < 2; ++n) {
            // A stroke keeps touch off while it runs, so the second tap would be lost without this
            // wait.
            ASSERT_TRUE(touchOn());
            tap(bodyWorld({208, 414}));
        }
        ASSERT_EQ(ChestProbe::pumpTaps(level), 2);
        // Touch must be seen going off before it is awaited again. If it were still on after the
        // second stroke, touchOn() would be met at once, before the panel change that brings the
        // closing stage.
        ASSERT_TRUE(waitFor([&] { return !level->isTouchEnabled(); }));
        ASSERT_TRUE(touchOn());
        ASSERT_EQ(ChestProbe::toolInHand(level), P8::kClosingTaps);
    }
    void stapler() {
        staplerStep(
            "12 stapler: picked, its pulse let run, its tip over the eight staples; touch goes off "
            "at once and the level ends");
        // The stapler's success comes first and the setting panel follows later, so the end of the
        // level is awaited and not checked at once.
        ASSERT_TRUE(waitFor([&] { return level->settingPanel->isLevelComplete; }));
    }
    void playToTheEnd() {
        injectionStep();
        pourRed();
        rubRed();
        markerStep();
        chestCutStep();
        clawOpening();
        scissors();
        oldLung();
        newLung();
        airPump();
        chestClosingStep();
        stapler();
    }
    // The chest opened by the claw (set 6 offered first).
    void openedChest() {
        // Starts play, jumps over the injection, iodine, marker and cutter steps, then opens the
        // chest by real taps. That leaves the lungs showing and the change to set 7 under way.
        // Sets 7 and later are tested from here because they need the open chest.
        startPlaying();
        offer(6);
        clawOpening();
    }
    // Where the hint hand's next glide ends (its highest point within one glide).
    Vec2 hintEnd() {
        // Samples 100 frames and keeps the highest point, which is the end of the glide as long as
        // the hand moves upwards. The start value y -1 loses to a hand seen at y 0 or above. If no
        // frame qualifies, the result is (-50, -1), which fails the comparison in expectHintEnd().
        Vec2 top{0, -1};
        for (int i = 0; i < 100; ++i) {
            steps(1);
            Vec2 p = level->hint->hintHand->getPosition();
            // A hidden hand is parked beyond x 5000, and that place must not be taken for a point
            // of the glide.
            if (p.x < 5000 && p.y > top.y) top = p;
        }
        // The hand's position lies 50 to the right of the point it shows, so a top of (439, 507)
        // gives (389, 507).
        return top - Vec2{50, 0};
    }
    void expectHintEnd(Vec2 to, const char* what) {
        Vec2 end = hintEnd();  // the hand hides in the frame it arrives, one step (10) short
        // The tolerance is the step of 10 plus 1 for rounding: for a target of (389, 507), x from
        // 378 to 400 and y from 496 to 518 pass.
        EXPECT_NEAR(end.x, to.x, 11) << what;
        EXPECT_NEAR(end.y, to.y, 11) << what;
    }
    Vec2 handAt() { return level->hint->hintHand->getPosition(); }
};

// The thirteen prompts in playing order, one for each of the twelve steps and one for the end. The
// strings are file names, so their spelling, capitals and the space before ".mp3" have to stay as
// they are.
const char* const kPrompts[] = {
    "LET'S PERFORM A LUNG TRANSPLANT SURGERY.mp3",
    "apply the iodine.mp3",
    "rub the iodine now.mp3",
    "MAKE A MARK .mp3",
    "lets make an incision.mp3",
    "open it up.mp3",
    "MAKE A CUT CAREFULLY .mp3",
    "LET'S REMOVE THE DISCFUNCTION LUNG .mp3",
    "PLACE THE NEW LUNG PROPERLY .mp3",
    "LET'S FILL THE AIR .mp3",
    "close them up properly  and you are done.mp3",
    "STITCH IT PROPERLY .mp3",
    "THE LUNG TRANSPLANT IS DONE YOU DID A MARVELOUS JOB .mp3",
};

TEST_F(Phase8Test, PlaysThroughEveryStageToTheOpenSettingPanelAndHome) {
    recordWhen("WARDLARK_RECORD_LEVEL8");
    startPlaying();
    playToTheEnd();
    EXPECT_EQ(count("analytics wardlark_Phase8_LungSurgery"), 1);
    game_testing::expectPromptsOnceInOrder(kPrompts);
    // Exact counts for sounds tied to a fixed number of actions: the claw's 8 are four opening and
    // four closing taps, and the pump's 2 are its two strokes. The 0 for the heart beat checks
    // that it stays silent through the whole play.
    game_testing::expectSoundPlays({{"Injection.mp3", 1},
                                    {"liquid Drop.mp3", 1},
                                    {"Marker pen.mp3", 6},
                                    {"Skin pull With Claw.mp3", 8},
                                    {"scissor cut.mp3", 1},
                                    {"put in plate.mp3", 1},
                                    {"New heart put.mp3", 1},
                                    {"air pump.mp3", 2},
                                    {"Stapler Use.mp3", 1},
                                    {"Ambulance Sound.mp3", 1},
                                    {"heart beat.mp3", 0}});
    // Knife and cotton sounds go with dragging, so they have lower bounds and a longer drag with
    // more plays still passes.
    EXPECT_GE(count("sound play Knife.mp3"), 1);
    EXPECT_GE(count("sound play cotton rub.mp3"), 6);
    EXPECT_EQ(ChestProbe::chestLine(level)->getPercentage(), 100);
    // WARDLARK_RECORD_LEVEL8=FILE writes the touches as driver lines (how level8.script is made).
    homeToTheMap("WARDLARK_RECORD_LEVEL8");
}

// ---------------------------------------------------------------- the build

TEST_F(Phase8Test, OpensClosedWithTheSkinOverTheMarksAndTheHiddenLungsAlreadyBreathing) {
    start();
    EXPECT_EQ(ChestProbe::chestSkin(level)->getZOrder(), P8::kSkinZ);
    EXPECT_EQ(ChestProbe::chestSkin(level)->getTexture()->getName(), "P8chest_hole0.png");
    // The marks share z 0 so that the skin's own kSkinZ decides the covering; a mark with another
    // z could show through the closed skin.
    std::vector<engine::Node*> underSkin{ChestProbe::chestLine(level),
                                         ChestProbe::chestStain(level)};
    for (engine::Sprite* dash : ChestProbe::markerLines(level)) underSkin.push_back(dash);
    for (engine::Sprite* pin : ChestProbe::staplePins(level)) underSkin.push_back(pin);
    for (engine::Node* n : underSkin) EXPECT_EQ(n->getZOrder(), 0);
    // The casts give the braced list one element type. Without them the loop could not deduce it
    // from pointers to different classes.
    for (engine::Node* n : {static_cast<engine::Node*>(ChestProbe::innerChest(level)),
                            static_cast<engine::Node*>(ChestProbe::bubbleParticle(level)),
                            static_cast<engine::Node*>(ChestProbe::rightLung(level)),
                            static_cast<engine::Node*>(ChestProbe::leftLung(level)),
                            static_cast<engine::Node*>(ChestProbe::lungsPicture(level))})
        EXPECT_FALSE(n->isVisible());
    // The one action on each lung is its breathing loop, which runs although the lung is hidden.
    // The claw's fourth tap therefore shows the lungs in mid-breath and has no loop to start.
    EXPECT_EQ(ChestProbe::rightLung(level)->numberOfRunningActions(), 1u);
    EXPECT_EQ(ChestProbe::leftLung(level)->numberOfRunningActions(), 1u);
    // Just past the first second: the right lung has gone on to its second picture while the left
    // shows its first.
    seconds(1.05);
    EXPECT_EQ(ChestProbe::rightLung(level)->getTexture()->getName(), "P8Lung_R2.png")
        << "a frame a second";
    EXPECT_EQ(ChestProbe::leftLung(level)->getTexture()->getName(), "P8Lung_L1.png");
    // The mark and the attachment are children of the left lung, so they move and scale with it
    // and need no actions of their own.
    EXPECT_EQ(ChestProbe::sicknessMark(level)->getParent(), ChestProbe::leftLung(level));
    EXPECT_EQ(ChestProbe::lungAttachment(level)->getParent(), ChestProbe::leftLung(level));

    EXPECT_EQ(ChestProbe::panelLayer(level)->getChildren().size(), 22u);
    engine::Sprite* oldLung = level->piece(P8::kOldLung);
    EXPECT_FALSE(oldLung->isVisible());
    EXPECT_EQ(oldLung->getPosition(), Vec2(479, 580));
    std::vector<int> onScreen;
    // Pieces waiting for a later set stand at x 768 or beyond, off the screen. Empty slots are
    // skipped. The old lung is left out because it rests on the screen at (479, 580) and is kept
    // back by being hidden instead.
    for (int id = 0; id < static_cast<int>(ChestProbe::panelPieces(level).size()); ++id)
        if (level->piece(id) && level->piece(id)->getPositionX() < 768 && id != P8::kOldLung)
            onScreen.push_back(id);
    EXPECT_EQ(onScreen, (std::vector<int>{P8::kPlate, P8::kInjectionShadow, P8::kPanelInjection}));
    EXPECT_FLOAT_EQ(level->piece(P8::kNewLung)->getScale(), 0.5f);
    EXPECT_EQ(count("sound play LET'S PERFORM A LUNG TRANSPLANT SURGERY.mp3"), 1);
    EXPECT_EQ(count("analytics wardlark_Phase8_LungSurgery"), 1);
}

// ---------------------------------------------------------------- the injection

TEST_F(Phase8Test, TheInjectionDropsOnTheBlinkingHandAndAQuickCloseKeepsThePanelInjectionHidden) {
    startPlaying();
    pickPiece(P8::kPanelInjection);
    ASSERT_TRUE(idle(level->bodyLayer));
    ChestProbe::bodyInjection(level)->setPosition(2000, 2000);  // only the hand can take it now
    engine::Size s = level->piece(P8::kPanelInjection)->getContentSize();
    // Minus half the width and minus half the height, measured from the centre, is the lower left
    // corner of the picture, where the needle's tip is.
    Vec2 f = fingerForTip(boxCentre(level->hint->hintHand), {-s.width / 2, -s.height / 2});
    move(f);
    ASSERT_EQ(ChestProbe::openSelectionLayer(level), P8::kInjectionOverlay);
    // Put back before the overlay is used, because the closing tap and the injection that follow
    // need the body injection in its place.
    ChestProbe::bodyInjection(level)->setPosition(466, 598);
    up(f);
    tap({150, 600});  // above the close line, within the injection's 0.5 s jump
    ASSERT_EQ(ChestProbe::toolInHand(level), P8::kInjectionReady);
    engine::Sprite* injection = level->piece(P8::kPanelInjection);
    EXPECT_FALSE(injection->isVisible());
    // 0.6 s outlasts the 0.5 s jump, so a late end of that jump would be noticed here.
    seconds(0.6);
    EXPECT_FALSE(injection->isVisible()) << "its cut jump never shows it again";
    tap(worldCentre(ChestProbe::bodyInjection(level)));
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 2);
    EXPECT_EQ(count("sound play Injection.mp3"), 1);
}

// ---------------------------------------------------------------- the claw

TEST_F(Phase8Test, TheClawsBlinkWalksWithTheTapsAndTheFourthTapShowsTheLungsMidBreath) {
    startPlaying();
    offer(6);
    // The hand's place is checked before the first tap and after each of the first three. The
    // fourth tap opens the chest and is checked by itself below.
    pickPiece(P8::kPanelClaw);
    move(fingerForTip(ChestProbe::bodyClaw(level)->getPosition(), {0, 200}));
    ASSERT_EQ(ChestProbe::toolInHand(level), P8::kOpeningTaps);
    EXPECT_EQ(handAt(), Vec2(496, 305));
    ASSERT_TRUE(touchOn());
    const Vec2 kAfterTap[] = {{512, 305}, {558, 308}, {636, 313}};
    for (Vec2 blink : kAfterTap) {
        tap(worldCentre(ChestProbe::bodyClaw(level)));
        EXPECT_EQ(handAt(), blink);
        EXPECT_FALSE(ChestProbe::leftLung(level)->isVisible());
    }
    tap(worldCentre(ChestProbe::bodyClaw(level)));
    // Four taps take the skin from hole0 to hole4. The claw's pictures count from 1, so its last
    // one is number 5.
    EXPECT_EQ(ChestProbe::chestSkin(level)->getTexture()->getName(), "P8chest_hole4.png");
    EXPECT_EQ(ChestProbe::bodyClaw(level)->getTexture()->getName(), "P8_Connecter5.png");
    for (engine::Node* n : {static_cast<engine::Node*>(ChestProbe::innerChest(level)),
                            static_cast<engine::Node*>(ChestProbe::bubbleParticle(level)),
                            static_cast<engine::Node*>(ChestProbe::rightLung(level)),
                            static_cast<engine::Node*>(ChestProbe::leftLung(level)),
                            static_cast<engine::Node*>(ChestProbe::lungsPicture(level))})
        EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(count("sound play heart beat.mp3"), 0) << "no heart beat in level 8";
    EXPECT_FALSE(level->isTouchEnabled()) << "the panel change to set 7 started at once";
    ASSERT_TRUE(touchOn());
    EXPECT_LT(level->piece(P8::kPanelScissors)->getPositionX(), 768);
}

TEST_F(Phase8Test, TheClosingBarRisesTheSkinClosesAndTheLungsHideFromTheFirstClosingTap) {
    // Closing needs a chest that was really opened, so the claw's four taps are played first. Set
    // 11 then goes straight to the closing taps, with no piece to pick from the panel.
    openedChest();
    offer(11);
    ASSERT_EQ(ChestProbe::toolInHand(level), P8::kClosingTaps);
    // The hand starts at the last place it blinked while opening, then walks the same places
    // backwards.
    EXPECT_EQ(handAt(), Vec2(636, 313));
    std::vector<float> bar;
    std::vector<std::string> skins;
    std::vector<Vec2> blinks;
    for (int n = 0; n < 4; ++n) {
        tap(worldCentre(ChestProbe::bodyClaw(level)));
        bar.push_back(level->progressBar->getPercentage());
        skins.push_back(ChestProbe::chestSkin(level)->getTexture()->getName());
        blinks.push_back(handAt());
        // Checked inside the loop so that the first closing tap already has to hide the lungs and
        // the inner chest, not just the last one.
        EXPECT_FALSE(ChestProbe::leftLung(level)->isVisible());
        EXPECT_FALSE(ChestProbe::rightLung(level)->isVisible());
        EXPECT_FALSE(ChestProbe::innerChest(level)->isVisible());
    }
    // Four taps at 25 each fill the bar exactly.
    EXPECT_EQ(bar, (std::vector<float>{25, 50, 75, 100}));
    EXPECT_EQ(skins, (std::vector<std::string>{"P8chest_holeBack3.png", "P8chest_holeBack2.png",
                                               "P8chest_holeBack1.png", "P8chest_holeBack0.png"}));
    // The opening walk was (512, 305), (558, 308), (636, 313). Here the first tap leaves the hand
    // at the far end and the next two lead it back. The opening's starting place (496, 305) is not
    // visited again, as the fourth tap hides the hand.
    EXPECT_EQ(blinks[0], Vec2(636, 313));
    EXPECT_EQ(blinks[1], Vec2(558, 308));
    EXPECT_EQ(blinks[2], Vec2(512, 305));
    EXPECT_GT(blinks[3].x, 5000) << "the last tap hides the hand";
    EXPECT_EQ(ChestProbe::bodyClaw(level)->getTexture()->getName(), "P8_Connecter1.png");
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 12);
}

// ---------------------------------------------------------------- scissors and the old lung

TEST_F(Phase8Test, TheScissorsDropOnlyOnTheHandAndOneCutStopsTheLeftLungsBreath) {
    openedChest();
    pickPiece(P8::kPanelScissors);
    EXPECT_EQ(handAt(), Vec2(500, 580));
    // The finger is 300 lower than the right place, which keeps the tip clear of the hand; the
    // tool must stay in hand.
    move(fingerForTip(ChestProbe::bodyScissors(level)->getPosition(), {-50, 230}) + Vec2{0, -300});
    EXPECT_EQ(ChestProbe::toolInHand(level), P8::kScissorsTool) << "away from the hand";
    move(fingerForTip(boxCentre(level->hint->hintHand), {-50, 230}));
    ASSERT_EQ(ChestProbe::toolInHand(level), P8::kScissorCut);
    up({100, 900});
    EXPECT_EQ(ChestProbe::toolInHand(level), P8::kScissorCut)
        << "touch ended leaves a tap stage alone";
    EXPECT_FALSE(level->isTouchEnabled());
    // Brackets the moment the scissors show: still hidden after 0.45 s, then touch must be back
    // within another 0.1 s.
    seconds(0.45);
    EXPECT_FALSE(ChestProbe::bodyScissors(level)->isVisible());
    ASSERT_TRUE(touchOn(0.1)) << "touch comes back as the body scissors show";
    ASSERT_TRUE(idle(ChestProbe::bodyScissors(level), 0.1));
    EXPECT_TRUE(ChestProbe::bodyScissors(level)->isVisible());
    EXPECT_EQ(ChestProbe::bodyScissors(level)->getTexture()->getName(), "Scissor_open.png");
    EXPECT_GT(ChestProbe::leftLung(level)->numberOfRunningActions(), 0u)
        << "the left lung breathes";
    tap(worldCentre(ChestProbe::bodyScissors(level)));
    EXPECT_EQ(ChestProbe::scissorTaps(level), 1);
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    EXPECT_FALSE(ChestProbe::lungAttachment(level)->isVisible());
    // The cut does not end the breathing in the same frame, so half a second and a little more is
    // allowed before the lung has to be still at scale 0.8.
    seconds(0.55);
    EXPECT_EQ(ChestProbe::leftLung(level)->numberOfRunningActions(), 0u) << "its breathing ended";
    EXPECT_FLOAT_EQ(ChestProbe::leftLung(level)->getScale(), 0.8f);
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 8);
    ASSERT_TRUE(touchOn());
    EXPECT_EQ(ChestProbe::toolInHand(level), P8::kOldLungTap);
    EXPECT_EQ(count("sound play scissor cut.mp3"), 1);
    // Sent after touch is back and the stage has moved on, so it is the stage that refuses the cut
    // and not the touch switch.
    tap(worldCentre(ChestProbe::bodyScissors(level)));
    EXPECT_EQ(count("sound play scissor cut.mp3"), 1) << "no second cut";
}

TEST_F(Phase8Test, TheOldLungIsLaidOnlyBelowY130AndLetGoHigherGoesBackWithTouchLeftOn) {
    openedChest();
    // Jumping to set 8 leaves out the scissor cut that would have ended the breathing. The loop
    // has to be stopped by hand, or the later idle() on the left lung could not succeed.
    ChestProbe::leftLung(level)->stopAllActions();
    offer(8);
    ASSERT_EQ(ChestProbe::toolInHand(level), P8::kOldLungTap);
    // Pressed without a release: the same touch that picks the lung also carries it, so the moves
    // below continue this one.
    down(worldCentre(ChestProbe::leftLung(level)));
    ASSERT_EQ(ChestProbe::toolInHand(level), P8::kOldLungCarried);
    // The counter already holds the tag for the next arrow, so the arrow now showing has the tag
    // one below it.
    int arrowTag = ChestProbe::nextArrowTag(level) - 1;
    EXPECT_NE(ChestProbe::panelLayer(level)->getChildByTag(arrowTag), nullptr)
        << "the arrow is the panel's";
    EXPECT_EQ(level->bodyLayer->getChildByTag(arrowTag), nullptr);
    EXPECT_FALSE(ChestProbe::leftLung(level)->isVisible());
    EXPECT_TRUE(level->piece(P8::kOldLung)->isVisible());
    move({403, 130});
    EXPECT_EQ(ChestProbe::toolInHand(level), P8::kOldLungCarried) << "130 is not below 130";
    up({403, 130});
    EXPECT_EQ(ChestProbe::toolInHand(level), P8::kOldLungTap);
    EXPECT_EQ(ChestProbe::panelLayer(level)->getChildByTag(arrowTag), nullptr);
    EXPECT_TRUE(level->isTouchEnabled()) << "touch is not switched off";
    // The way back takes about half a second. At its end the panel's piece is hidden at its
    // resting place and the body's own lung shows again, ready to be tapped once more.
    seconds(0.55);
    EXPECT_FALSE(level->piece(P8::kOldLung)->isVisible());
    EXPECT_EQ(level->piece(P8::kOldLung)->getPosition(), Vec2(479, 580));
    EXPECT_TRUE(ChestProbe::leftLung(level)->isVisible());
    ASSERT_TRUE(idle(ChestProbe::leftLung(level)));
    down(worldCentre(ChestProbe::leftLung(level)));
    ASSERT_EQ(ChestProbe::toolInHand(level), P8::kOldLungCarried);
    // Half a unit below the line is enough, and the move alone lays the lung; no release is sent.
    move({403, 129.5f});
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 9);
    EXPECT_EQ(count("sound play put in plate.mp3"), 1);
}

// ---------------------------------------------------------------- the new lung

TEST_F(Phase8Test, TheNewLungCountsInItsSquareGoesBackTo403AndIsPlacedWithoutPopupOrBurst) {
    openedChest();
    offer(9);
    // The place where the lung is offered differs from the home it returns to: 390 here, 403 after
    // it has been let go.
    EXPECT_NEAR(level->piece(P8::kNewLung)->getPositionX(), 390, 0.01) << "offered at 390";
    pickPiece(P8::kNewLung);
    ASSERT_TRUE(idle(level->bodyLayer));
    EXPECT_NE(level->bodyLayer->getChildByTag(ChestProbe::nextArrowTag(level) - 1), nullptr);
    // Each point lies one unit beyond a different side, with the other coordinate inside. Around
    // the middle (447, 570), which newLung() uses, a half side of 150 gives x 297 to 597 and y 420
    // to 720, so 296, 598, 419 and 721 must miss.
    for (Vec2 outside : {Vec2{296, 500}, Vec2{598, 500}, Vec2{400, 419}, Vec2{400, 721}}) {
        move(bodyWorld(outside));
        EXPECT_EQ(ChestProbe::toolInHand(level), P8::kNewLungTool) << outside.x << "," << outside.y;
    }
    up(bodyWorld({100, 100}));
    EXPECT_EQ(level->bodyLayer->getChildByTag(ChestProbe::nextArrowTag(level) - 1), nullptr);
    ASSERT_TRUE(touchOn());
    EXPECT_NEAR(level->piece(P8::kNewLung)->getPositionX(), 403, 0.01) << "home at 403";
    EXPECT_FLOAT_EQ(level->piece(P8::kNewLung)->getScale(), 0.5f);
    pickPiece(P8::kNewLung);
    ASSERT_TRUE(idle(level->bodyLayer));
    int bursts = count("sound play particleSound.mp3");
    // The upper right corner of the square itself: 447 + 150 and 570 + 150.
    move(bodyWorld({597, 720}));
    EXPECT_EQ(ChestProbe::toolInHand(level), 0) << "the square's edges count";
    EXPECT_FALSE(level->isTouchEnabled());
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 10);
    EXPECT_EQ(count("sound play panel Entry & Exit.mp3") > 0, true);
    // The new lung is the body's left lung node used again: it gets the second picture, its
    // attachment is shown, the sickness mark is hidden and the panel's piece disappears.
    EXPECT_TRUE(ChestProbe::leftLung(level)->isVisible());
    EXPECT_EQ(ChestProbe::leftLung(level)->getTexture()->getName(), "P8Lung_L2.png");
    EXPECT_TRUE(ChestProbe::lungAttachment(level)->isVisible());
    EXPECT_FALSE(ChestProbe::sicknessMark(level)->isVisible());
    EXPECT_FALSE(level->piece(P8::kNewLung)->isVisible());
    // The burst is counted after the panel change has finished, so one that came late would be
    // caught too.
    ASSERT_TRUE(touchOn());
    EXPECT_EQ(count("sound play particleSound.mp3"), bursts) << "no burst";
    EXPECT_EQ(level->getChildByTag(3333), nullptr) << "no popup";
}

// ---------------------------------------------------------------- the air pump

TEST_F(Phase8Test, ThePumpCountsInTheInnerChestAndItsTwoStrokesEndWithBothLungsBreathing) {
    openedChest();
    offer(10);
    pickPiece(P8::kAirPump);
    EXPECT_EQ(handAt(), Vec2(445, 453));
    // The edges are read from the inner chest, so the points 2 units either side of its left edge
    // stay right if it is moved. The middle height leaves x alone to decide.
    engine::Rect chest = ChestProbe::innerChest(level)->getBoundingBox();
    move(bodyWorld({chest.getMinX() - 2, chest.getMidY()}));
    EXPECT_EQ(ChestProbe::toolInHand(level), P8::kAirPumpTool) << "beside the inner chest";
    move(bodyWorld({chest.getMinX() + 2, chest.getMidY()}));
    ASSERT_EQ(ChestProbe::toolInHand(level), P8::kPumpStrokes);
    up(bodyWorld({chest.getMinX() + 2, chest.getMidY()}));
    EXPECT_EQ(ChestProbe::layerDummy(level)->getPosition(), Vec2(208, 414));
    engine::Rect area = ChestProbe::layerDummy(level)->getBoundingBox();
    // The node measures 20 by 30 and is scaled by 10, which makes a stroke area of 200 by 300.
    EXPECT_FLOAT_EQ(area.size.width, 20 * 10);
    EXPECT_FLOAT_EQ(area.size.height, 30 * 10);
    ASSERT_TRUE(touchOn());
    EXPECT_EQ(level->piece(P8::kAirPump)->getPosition(), Vec2(213, 414));
    tap(bodyWorld({area.getMaxX() + 2, area.getMidY()}));
    EXPECT_EQ(ChestProbe::pumpTaps(level), 0) << "a stroke outside the area";
    tap(bodyWorld({area.getMaxX() - 2, area.getMidY()}));
    EXPECT_EQ(ChestProbe::pumpTaps(level), 1);
    engine::Sprite* pump = level->piece(P8::kAirPump);
    std::vector<std::string> frames;
    // Steps through the stroke frame by frame and notes a picture only when it changes, so the
    // list shows the order of the pictures and not how long each one stays.
    for (int i = 0; i < 60; ++i) {
        steps(1);
        std::string name = pump->getTexture()->getName();
        if (frames.empty() || frames.back() != name) frames.push_back(name);
    }
    EXPECT_EQ(frames,
              (std::vector<std::string>{"P8Air_Pump1.png", "P8Air_Pump2.png", "P8Air_Pump3.png",
                                        "P8Air_Pump2.png", "P8Air_Pump1.png"}));
    EXPECT_EQ(count("sound play air pump.mp3"), 1);
    ASSERT_TRUE(touchOn(0.1)) << "touch comes back after the 1 s stroke";
    EXPECT_FLOAT_EQ(ChestProbe::leftLung(level)->getScale(), 1)
        << "the new lung fills to full size";
    tap(bodyWorld({208, 414}));
    EXPECT_EQ(ChestProbe::pumpTaps(level), 2);
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    // The next set is fixed by the tap itself, although the panel does not move until later.
    EXPECT_EQ(ChestProbe::nextPanelTool(level), 11);
    seconds(0.95);  // the tap took a frame
    EXPECT_EQ(ChestProbe::rightLung(level)->numberOfRunningActions(), 1u);
    // With the steps before it this makes 1 s from the tap, the end of the second stroke. Just
    // before, the right lung still has its one loop from the build; now a second runs beside it.
    seconds(0.05);
    EXPECT_FLOAT_EQ(ChestProbe::leftLung(level)->getScale(), 1.2f);
    EXPECT_EQ(ChestProbe::rightLung(level)->numberOfRunningActions(), 2u)
        << "a second loop, as RunBoth runs";
    EXPECT_EQ(ChestProbe::leftLung(level)->numberOfRunningActions(), 1u);
    int panelSounds = count("sound play panel Entry & Exit.mp3");
    // 1 s plus 0.45 s is 1.45 s, still too early for the panel. The further 0.06 s makes 1.51 s,
    // just past the 1.5 s at which it leaves.
    seconds(0.45);
    EXPECT_EQ(count("sound play panel Entry & Exit.mp3"), panelSounds);
    seconds(0.06);
    EXPECT_EQ(count("sound play panel Entry & Exit.mp3"), panelSounds + 1)
        << "the panel leaves at 1.5 s";
    ASSERT_TRUE(touchOn());
    EXPECT_EQ(ChestProbe::toolInHand(level), P8::kClosingTaps);
}

// ---------------------------------------------------------------- where level 8 is not level 5

TEST_F(Phase8Test, HintsAndReleasesWhereLevelEightDepartsFromLevelFive) {
    startPlaying();
    offer(4);
    expectHintEnd(Vec2(389, 507), "set 4");
    pickPiece(P8::kMarker);
    // Let go far from the chest, the marker counts as unused, and the hint has to glide to the
    // same end as when the set was offered.
    up({100, 900});
    expectHintEnd(Vec2(389, 507), "the marker let go");
    offer(5);
    expectHintEnd(Vec2(389, 707), "set 5");
    ASSERT_TRUE(touchOn());
    pickPiece(P8::kCutter);
    up({100, 900});
    expectHintEnd(Vec2(389, 707), "the cutter let go before the snap");
    offer(12);
    pickPiece(P8::kStapler);
    // The same node served as the pump's area. At 20 by 30, these scales make it a flat strip of
    // 160 by 3.
    EXPECT_FLOAT_EQ(ChestProbe::layerDummy(level)->getScaleX(), 8);
    EXPECT_FLOAT_EQ(ChestProbe::layerDummy(level)->getScaleY(), 0.1f);
}

TEST_F(Phase8Test, TheStaplersSuccessSwitchesTouchOffAndTheLastSetEndsTheLevel) {
    startPlaying();
    offer(12);
    pickPiece(P8::kStapler);
    ASSERT_TRUE(idle(level->piece(P8::kStapler)));
    // The tip is led over the pins one after another within a single touch; the stapling has
    // succeeded when the last has been passed, before any release.
    for (engine::Sprite* pin : ChestProbe::staplePins(level))
        move(fingerForTip(pin->getPosition(), {190, -130}));
    EXPECT_EQ(ChestProbe::toolInHand(level), 0);
    EXPECT_EQ(ChestProbe::nextPanelTool(level), P8::kLastSet);
    EXPECT_FALSE(level->isTouchEnabled()) << "at once, unlike levels 5 and 10";
    // A late release must not bring touch back or undo the finished stage.
    up({100, 900});
    ASSERT_TRUE(waitFor([&] { return level->settingPanel->isLevelComplete; }));
    EXPECT_FALSE(level->isTouchEnabled());
    EXPECT_EQ(count("sound play THE LUNG TRANSPLANT IS DONE YOU DID A MARVELOUS JOB .mp3"), 1);
}

// Random touches at several stages, as the monkey would send them: nothing may crash, and the
// frame's words stay within their codes.
TEST_F(Phase8Test, RandomTouchesAtEveryStageKeepTheSceneSound) {
    // A fixed seed gives the same touches on each run, so a failure can be repeated.
    std::mt19937 rng(8);
    // Holds a reference to the level under test, because a random touch may leave the scene and
    // the checks after it still read the level. It is declared outside the lambda so that the
    // reference lasts until the next storm replaces it.
    engine::RefPtr<P8> keep;
    auto storm = [&](int events) {
        keep = level;
        // Stops early if a touch has ended the level, since further touches would no longer reach
        // it.
        for (int i = 0; i < events && level->isRunning(); ++i) {
            randomTouch(rng);
            ASSERT_GE(ChestProbe::toolInHand(level), 0);
            const std::vector<int> kStages{200, 201, 202, 203, 205, 220};
            // The tool word holds either a tool number up to kStaplerTool or one of the listed
            // stage codes; a value between the two groups fails.
            ASSERT_TRUE(ChestProbe::toolInHand(level) <= P8::kStaplerTool ||
                        std::count(kStages.begin(), kStages.end(), ChestProbe::toolInHand(level)) ==
                            1)
                << ChestProbe::toolInHand(level);
            ASSERT_GE(ChestProbe::nextPanelTool(level), 0);
            ASSERT_LE(ChestProbe::nextPanelTool(level), P8::kLastSet);
            ASSERT_LE(ChestProbe::pumpTaps(level), 2);
            ASSERT_LE(ChestProbe::scissorTaps(level), 1);
        }
    };
    // Each round begins on a fresh level through replay(), so damage from one set cannot reach the
    // next. Set 0 means the level as it starts, with no offer(); sets from 7 on get an opened
    // chest first.
    for (int set : {0, 3, 6, 7, 8, 9, 10, 11, 12}) {
        SCOPED_TRACE(set);
        replay();
        if (set >= 7)
            openedChest();
        else
            startPlaying();
        if (set) offer(set);
        storm(120);
    }
    backToTheMap();
}

}  // namespace
