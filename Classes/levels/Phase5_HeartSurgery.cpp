/*
 * Supplies the heart-specific half of a chest operation whose shared flow lives in ChestScene. The
 * constructor hands the frame the tables at the top; the overridden hooks then build the sprites,
 * restock the panel and route touches by toolInHand. A finished step passes on a set number, and
 * that number selects a row of kSets or a case in onRestock. chestHeart, bodyScissors and
 * heartBeatSoundId are shared between steps, so cuts, lift-out, popup and shock depend on their
 * order. The tube-joining popup reports back through HeartJoinClose or HeartJoinFail.
 */
#include "levels/Phase5_HeartSurgery.h"

#include "actions/SoundAction.h"
#include "actions/ZorderChange.h"
#include "core/BannerSqueeze.h"
#include "core/GameApplication.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Scene.h"
#include "levels/Phase5_SubView.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"

using engine::Vec2;
using P5 = Phase5_HeartSurgery;

namespace {
// Constants of one source file are initialised from top to bottom, so these points must stay above
// the tables that copy them.
const Vec2 kIncisionTop{389, 730};
const Vec2 kHeartOnPlate{442, 74};
const Vec2 kHeartInChest{472, 523};
const Vec2 kNewHeartBack{403, 41};
const Vec2 kPaddleHome{464, 59};
// In design units: paddlesMove multiplies it by designY() before comparing it with a touch.
constexpr float kPaddleCeiling = 340;

using Set = ChestScene::ToolSet;
using Hint = ChestScene::HintPath;

// What each panel change offers: pieces, prompt and hint. Sets 8, 9, 11 and 15 do more
// (onRestock).
const Set kSets[] = {
    {2,
     {P5::kRedBottleShadow, P5::kRedBottle, P5::kRedCap},
     "apply the iodine.mp3",
     P5::kDefaultHint},
    {3, {P5::kRedCottonShadow, P5::kRedCotton}, "rub the iodine now.mp3", P5::kDefaultHint},
    {4,
     {P5::kMarkerShadow, P5::kMarker, P5::kMarkerCap},
     "MAKE A MARK .mp3",
     Hint{P5::kDefaultHintFrom, kIncisionTop}},
    {5,
     {P5::kCutterShadow, P5::kCutter},
     "lets make an incision.mp3",
     Hint{P5::kDefaultHintFrom, kIncisionTop}},
    {6, {P5::kPanelClaw}, nullptr, P5::kDefaultHint},
    {7,
     {P5::kScissorsShadow, P5::kPanelScissors},
     "MAKE A CUT CAREFULLY TO PULL THE HEART OUT .mp3",
     P5::kDefaultHint},
    {8, {}, nullptr, Hint{kHeartInChest, kHeartOnPlate}},
    {9, {P5::kNewHeart}, "PLACE THE NEW HEART .mp3", Hint{kHeartOnPlate, kHeartInChest}},
    {10,
     {P5::kLeftPaddle, P5::kRightPaddle},
     "NOW LET'S CHECK IF THE HEART FUNCTIONING WELL.mp3",
     P5::kDefaultHint},
    {12, {P5::kStaplerShadow, P5::kStapler}, nullptr, P5::kDefaultHint},
    {13,
     {P5::kGreenBottleShadow, P5::kGreenBottle, P5::kGreenCap},
     "APPLY SOME GEL .mp3",
     P5::kDefaultHint},
    {14, {P5::kGreenCottonShadow, P5::kGreenCotton}, "USE SOME COTTON .mp3", P5::kDefaultHint},
};

// Tells the frame's transplant steps which pieces, tool numbers and points are the heart's.
// liftOutSet is 8, the number the third scissor cut passes to finishStep. kConfig keeps this
// table's address, so it must stay a constant that outlives the scene.
const ChestScene::Transplant kTransplant{
    .scissorsShadow = P5::kScissorsShadow,
    .scissors = P5::kPanelScissors,
    .oldOrgan = P5::kOldHeart,
    .newOrgan = P5::kNewHeart,
    .scissorsTool = P5::kScissorsTool,
    .newOrganTool = P5::kNewHeartTool,
    .oldOrganTap = P5::kOldHeartTap,
    .oldOrganCarried = P5::kOldHeartCarried,
    .scissorsBlink = {400, 674},
    .newOrganArrow = {389, 596},
    .outOfChest = {kHeartInChest, kHeartOnPlate},
    .liftOutSet = 8,
};

// Level 5 is the frame's model: only what differs from the frame's defaults.
const ChestScene::ChestConfig kConfig{
    .screenName = "wardlark_Phase4_HeartSurgery",
    .sets = kSets,
    .injectionShadowAtStart = false,
    .markerReleaseHint = kIncisionTop,
    .cutterReleaseHint = kIncisionTop,
    .transplant = &kTransplant,
};

// Level 5's own panel pieces (the frame makes the shared ones).
using Parking = ChestScene::Parking;
// kOldHeart has the same picture and design point as chestHeart in the body, which lets
// HeartInSideAction swap one for the other. Both paddles share one position and stand apart only
// through their anchors: 0.3 instead of 0.5 shifts the right picture by a fifth of its width.
const ChestScene::PieceRow kOwnPanel[] = {
    {P5::kScissorsShadow, {"Panel_Scissor_Shadow.png", {409, 2}}},
    {P5::kPanelScissors, {"Panel_Scissor.png", {384, 56}, {0.5f, 0}}},
    {P5::kOldHeart, {"Heart2.png", {403, 619}, {0.5f, 0.5f}, 5, 1, Parking::BackHome, true}},
    {P5::kNewHeart, {"Heart1.png", {390, 41}, {0.5f, 0}, 0, 0.5f}},
    {P5::kLeftPaddle, {"P5_Electric_Tool_L.png", {464, 59}, {0.5f, 0.5f}}},
    {P5::kRightPaddle, {"P5_Electric_Tool_R.png", {464, 59}, {0.3f, 0.5f}}},
    {P5::kOpenClaw, {"P5_Connecter5.png", {430, 582}, {0.5f, 0.5f}, 5, 1, Parking::Fixed, true}},
};
}  // namespace

// Only hands over the table; the sprite pointers are still null here and are filled by the build
// hooks below.
Phase5_HeartSurgery::Phase5_HeartSurgery() : ChestScene(kConfig) {}

// ---------------------------------------------------------------- build

void Phase5_HeartSurgery::playOpeningPrompts() {
    runAction(seq(SoundAction::create("LET'S PERFORM A HEART SURGERY.mp3", 1.95f),
                  SoundAction::create("lets give anesthesia.mp3", 1.77f)));
}

void Phase5_HeartSurgery::buildBodyContent() {
    // Built from the inside outwards: chest art, beating heart, then the skin that covers it.
    // heartInside is kept because paddlesMove uses its box as the target for the shock.
    heartInside = addHeartChestArt();
    chestHeart = addBodySprite("Heart2.png", {403, 619});
    chestHeart->runAction(engine::RepeatForever::create(heartBeat()));
    chestSkin = addBodySprite("Chest_UpperScreen0.png", {395, 516});
    addIncisionPieces();
    gelStain = addBodySprite("P5_ChestLiquid2.png", {382, 540});
    // Starts hidden at a tenth of its size; the green bottle and the green cotton work on this
    // same sprite later.
    gelStain->setScale(0.1f * designX(), 0.1f * designY());
    gelStain->setVisible(false);
}

void Phase5_HeartSurgery::OnBodyTool() {
    addBodyInjectionAndProgressBar();
    addBodyClaw({430, 582});
    // A second pair of scissors, separate from the panel piece. It stays hidden until scissorsDrop
    // places, turns and shows it.
    bodyScissors = addBodySprite("Scissor_close.png", {466, 598}, 5);
    bodyScissors->setVisible(false);
}

void Phase5_HeartSurgery::OnPanelTool() {
    // The frame's pieces come first, then this level's, whose ids start at kCommonPieces.
    addCommonPanelTools();
    addPanelPieces(kOwnPanel);
    addStaplerTools();
    // The returned handles are kept because the pick-up, move and release steps of the bottle and
    // the cotton all need them.
    greenBottle = addBottle(kGreenBottleShadow, kGreenBottle, kGreenCap, "Panel_Green_Bottal.png",
                            "Panel_Green_Bottal_1.png", "GreenLiquid.plist");
    greenCotton = addCotton(kGreenCottonShadow, kGreenCotton, "GreenCottonLiquid.png");
}

// ---------------------------------------------------------------- restocking

void Phase5_HeartSurgery::onRestock(int set) {
    // Runs for every set, before the cases below. Sets 11 and 15 have no row in kSets, so their
    // whole effect in this file is the case here.
    restockTransplant(set);
    switch (set) {
        case 11:
            closingSet();
            break;
        case kLastSet:
            levelEnd("THE HEART SURGERY IS DONE YOU DONE A FANTASTIC JOB .mp3");
            break;
        default:
            break;
    }
}

// The paddles' step calls ReplaceTool itself: touch comes on at once, without a panel change.
void Phase5_HeartSurgery::closingSet() {
    // Stop the old sound before its id is overwritten: afterwards nothing here could stop it. The
    // new one loops until onChestClosed stops it through the same id.
    engine::AudioEngine::instance().stopEffect(heartBeatSoundId);
    heartBeatSoundId = engine::AudioEngine::instance().playEffect("heart beat.mp3", true);
    startClosingTaps({601, 393});
}

void Phase5_HeartSurgery::onChestClosed() {
    engine::AudioEngine::instance().stopEffect(heartBeatSoundId);
}

// ---------------------------------------------------------------- pick-ups

void Phase5_HeartSurgery::Electric_ToolAction() {
    // Picking goes by the left paddle alone; the right one joins it at the first move, when
    // paddlesMove puts both at the touch point.
    pulse(piece(kLeftPaddle), 1.1f);
    hint->HideHint();
    hint->BlinkHint(scaled(445, 453));
}

void Phase5_HeartSurgery::GreenLiquidBottelAction() {
    bottlePickUp(greenBottle);
    // Raised to z 12, above the z 5 used for the body scissors.
    bodyLayer->reorderChild(gelStain, 12);
}

void Phase5_HeartSurgery::GreenLiquidCottonAction() {
    cottonPickUp(greenCotton, gelStain);
}

void Phase5_HeartSurgery::HeartInSideAction() {
    // Swaps the heart in the body for its panel twin, which can be carried over to the plate. z
    // 500 keeps it above lower panel pieces on the way. chestHeart is only hidden, since
    // HeartJoinClose reuses it for the new heart.
    engine::Sprite* oldHeart = piece(kOldHeart);
    panelLayer->reorderChild(oldHeart, 500);
    oldHeart->setVisible(true);
    chestHeart->setVisible(false);
    pulse(oldHeart, 1.1f);
    hint->HideHint();
}

void Phase5_HeartSurgery::StartParticle2() {
    startLiquid(greenBottle, "liquid Drop.mp3");
}

void Phase5_HeartSurgery::StopParticle2() {
    stopLiquid(greenBottle);
}

// ---------------------------------------------------------------- touches

bool Phase5_HeartSurgery::pickLevelTool() {
    // The scissors and the new heart are handled by the frame's transplant code; this level's own
    // list is tried only when that picks nothing.
    if (pickTransplantTool()) return true;
    return pickFirst({
        {kLeftPaddle, kPaddlesTool, [this] { Electric_ToolAction(); }},
        // Never at home with the stapler, so it may come before it.
        {kGreenBottle, kGreenBottleTool, [this] { GreenLiquidBottelAction(); }},
    });
}

void Phase5_HeartSurgery::tapStages() {
    // Separate ifs, not an else chain: each reads toolInHand afresh, so a stage changed by one
    // line is seen by the lines after it in the same call.
    if (toolInHand == kOpeningTaps) openingTap();
    if (toolInHand == kScissorCuts) scissorCut();
    if (toolInHand == kOldHeartTap)
        oldOrganTap(chestHeart, kOldHeartCarried, [this] { HeartInSideAction(); });
    if (toolInHand == kClosingTaps) closingTap();
    // With nothing in hand the green cotton is tried here, not in pickLevelTool.
    if (toolInHand == 0)
        tryPick(piece(kGreenCotton), kGreenCottonTool, [this] { GreenLiquidCottonAction(); });
}

bool Phase5_HeartSurgery::moveLevelTool(int t) {
    // True means the tool was dealt with here; false leaves an unknown number to the caller.
    if (moveTransplantTool(t)) return true;
    switch (t) {
        case kPaddlesTool:
            paddlesMove();
            break;
        case kGreenBottleTool:
            drag(greenBottle.bottle, {0, 0});
            // 14 is the set that offers the green cotton in kSets, so it must change together with
            // that row.
            bottleMove({&greenBottle, gelStain, 0.6f, 0, [this] { StartParticle2(); },
                        [this] { StopParticle2(); }},
                       14);
            break;
        case kGreenCottonTool:
            drag(greenCotton.cotton, {-35, 280});
            // Passing kLastSet makes this the closing step: onRestock answers that number with
            // levelEnd.
            rub(greenCotton, gelStain, kLastSet, 0.5f);
            break;
        default:
            return false;
    }
    return true;
}

// Let go above the plate: back into the chest, and the chest heart shows again.
bool Phase5_HeartSurgery::releaseTapStage(int stage) {
    return releaseCarriedOrgan(stage, chestHeart);
}

bool Phase5_HeartSurgery::releaseLevelTool(int t) {
    if (releaseTransplantTool(t)) return true;
    switch (t) {
        case kPaddlesTool:
            // Both go to the point where kOwnPanel first laid them, and their different anchors
            // set them apart again. The hint is then armed anew for another try.
            sendHome(piece(kLeftPaddle), scaled(kPaddleHome.x, kPaddleHome.y), 1, nullptr);
            sendHome(piece(kRightPaddle), scaled(kPaddleHome.x, kPaddleHome.y), 1, nullptr, false);
            rearmHint({kDefaultHintFrom, kDefaultHintTo});
            return true;
        case kGreenBottleTool:
            bottleRelease(greenBottle);
            return true;
        case kGreenCottonTool:
            hint->HideRoundHint1();
            cottonRelease(greenCotton);
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------- scissors

void Phase5_HeartSurgery::scissorsDrop() {
    // Let go anywhere else, the scissors change nothing here.
    if (!handMeets(layerDummy)) return;
    // From now on tapStages sends taps to scissorCut.
    toolInHand = kScissorCuts;
    hintLayerZ(100);
    hint->HideHint();
    settingPanel->ShowSettingPanel();
    hint->BlinkHint(scaled(429, 555), 0.8f);
    // Touch stays off for the 0.5 s in which the panel scissors fly in. The body pair is prepared
    // unseen and appears after the same 0.5 s, just as the flying pair hides, so the two look like
    // one tool.
    TouchOff();
    bodyScissors->setVisible(false);
    bodyScissors->setRotation(-120);
    bodyScissors->setPosition(scaled(370, 640));
    bodyScissors->setTexture("Scissor_open.png");
    bodyScissors->runAction(seq(delay(0.5), show()));
    engine::Sprite* scissors = piece(kPanelScissors);
    scissors->stopAllActions();
    scissors->runAction(seq(moveTo(0.5, scaled(409, 485)), hide(), callTouchOn()));
    burst(bodyScissors->getPosition(), 0.5f);
}

void Phase5_HeartSurgery::scissorCut() {
    // A tap counts only on the scissors while they are at rest, so a quick second tap during a
    // move cannot skip a cut. With scissorCuts at 3 further taps are ignored.
    if (!holds(bodyScissors, bodyPoint) || scissorCuts > 2 ||
        bodyScissors->numberOfRunningActions() > 0)
        return;
    int n = ++scissorCuts;
    // Taken before the move starts, so the blood and the burst appear where the cut was made and
    // not where the scissors go next.
    Vec2 cutAt = bodyScissors->getPosition();
    hint->HideHint();
    auto snip = [] {
        return engine::Animate::create(
            engine::Animation::createWithFiles({"Scissor_open.png"}, 0.1));
    };
    bodyScissors->setTexture("Scissor_close.png");
    bloodFountain->setScale(designX(), designY());
    bloodFountain->setPosition(cutAt + scaled(-15, 70));
    bloodFountain->resetSystem();
    if (n == 1) {
        // The operation stops both the sound and the movement of the old heart; the paddles bring
        // the movement back and closingSet the sound.
        engine::AudioEngine::instance().stopEffect(heartBeatSoundId);
        chestHeart->stopAllActions();
        bodyScissors->runAction(seq(delay(0.5), moveTo(0.5, scaled(383, 250)), snip()));
        hint->HideHint();
        hint->BlinkHint(scaled(410, 250), 1);
    } else if (n == 2) {
        TouchOff();
        bodyScissors->runAction(
            seq(delay(0.5), snip(), moveTo(0.5, scaled(535, 330)), callTouchOn()));
        // The claw changes its z after 0.5 s, just as the scissors wake for their next move.
        bodyClaw->runAction(seq(delay(0.5), ZorderChange::create(5)));
        hint->HideHint();
        hint->BlinkHint(scaled(590, 300), 1);
    } else {
        // The third cut ends the stage: set 8 has no panel pieces, because the next thing to
        // handle is the old heart in the chest.
        finishStep(8);
        piece(kPanelScissors)->setPosition(scaled(564, 213));
        bodyScissors->runAction(seq(delay(0.2), hide()));
        scissorsBackToPanel(false);
    }
    playEffect("scissor cut.mp3");
    burst(cutAt, 0.3f);
}

// ---------------------------------------------------------------- the new heart and its popup

void Phase5_HeartSurgery::newOrganDrop() {
    // Outside the square nothing changes here, and the heart is still the tool in hand.
    if (!inNewOrganSquare()) return;
    // Empties the hand and turns touch off while the popup is open, so the scene does not play on
    // beneath it.
    toolInHand = 0;
    settingPanel->HideSettingPanel();
    TouchOff();
    removeArrow(bodyLayer, nextArrowTag - 1);
    playEffect("New heart put.mp3");
    SubView = Phase5_SubView::create();
    if (SubView) {
        // The popup must be a direct child of this scene: it finds its way back by casting its
        // parent. The tag is what onBackKey looks for.
        addChild(SubView, kPopupZ, kPopupTag);
        SubView->setAnchorPoint({0.5f, 0.5f});
        SubView->setScale(0);
        SubView->runAction(scaleToDesign(0.5));
    }
    zoomBody({0.5f, 0.6f}, 1);
}

void Phase5_HeartSurgery::HeartJoinClose() {
    engine::Sprite* newHeart = piece(kNewHeart);
    newHeart->setVisible(false);
    // Far off the screen as well as hidden, so that the panel piece cannot be met by a touch
    // again.
    newHeart->setPosition(10000, 100000);
    chestHeart->setVisible(true);
    // The sprite of the old heart is shown again with the new picture, so paddlesMove can go on
    // animating chestHeart.
    chestHeart->setTexture("Heart1.png");
    // Set 10, the paddles, is named before the panel change that brings it out.
    finishStep(10);
    ChangePanelTool();
}

void Phase5_HeartSurgery::HeartJoinFail() {
    engine::Sprite* newHeart = piece(kNewHeart);
    // Flies back and shrinks at once; touch, off since the drop, returns only after those 0.5 s.
    // The popup is not removed here: both callers do that themselves.
    newHeart->stopAllActions();
    newHeart->runAction(
        seq(spawn(easeBackOut(moveTo(0.5, scaled(kNewHeartBack.x, kNewHeartBack.y))),
                  scaleToDesign(0.5, 0.5f)),
            callTouchOn()));
    removeArrow(bodyLayer, nextArrowTag - 1);
    zoomBody({0.5f, 0.6f}, 1, {}, false);
    hint->HideHint();
    oneWay(0.5f, kHeartOnPlate, kHeartInChest);
    settingPanel->ShowSettingPanel();
}

bool Phase5_HeartSurgery::onBackKey() {
    // False means no popup is open and the key is left to the caller.
    if (!getChildByTag(kPopupTag)) return false;
    removeChildByTag(kPopupTag);
    HeartJoinFail();
    return true;
}

// ---------------------------------------------------------------- the paddles

void Phase5_HeartSurgery::paddlesMove() {
    // Only the drawn paddles are held down. The hit test below uses bodyPoint, so the finger can
    // reach the heart while the paddles stop lower.
    if (touchPoint.y > kPaddleCeiling * designY()) {
        touchPoint.y = kPaddleCeiling * designY();
        layerDummy->setPositionY(touchPoint.y);
    }
    piece(kLeftPaddle)->setPosition(touchPoint);
    piece(kRightPaddle)->setPosition(touchPoint);
    layerDummy->setPosition(bodyPoint);
    if (!heartInside->getBoundingBox().containsPoint(layerDummy->getPosition())) return;

    finishStep(11);
    hint->HideHint();
    engine::Sprite* overlay = piece(kOpenClaw);
    overlay->runAction(seq(delay(0.5), show()));
    for (int id : {kLeftPaddle, kRightPaddle}) {
        engine::Sprite* paddle = piece(id);
        // The paddles drop below the screen and rise to the chest: 0.5 + 0.5 + 0.5 s of waiting
        // makes 1.5 s. Two pulses of 0.2 + 0.8 s bring it to 3.5 s, and the slide away ends at 4.5
        // s.
        auto* shock = seq(moveTo(0.5, {paddle->getPositionX(), -20 * designY()}),
                          moveTo(0.5, scaled(488, 175)), delay(0.5), scaleToDesign(0.2, 0.9f),
                          scaleToDesign(0.8), scaleToDesign(0.2, 0.9f), scaleToDesign(0.8),
                          ZorderChange::create(10), easeBackIn(moveBy(1, {768 * designX(), 0})));
        // One paddle alone carries the callback, so ReplaceTool runs once, after the slide.
        if (id == kRightPaddle)
            paddle->runAction(seq(shock, callBack([this] { ReplaceTool(); })));
        else
            paddle->runAction(shock);
    }
    // The same 1.5 s wait and the same pulse times as the paddles, so heart and paddles jerk
    // together. Change them together. The steady beat follows at 3.5 s.
    chestHeart->runAction(seq(delay(1.5), scaleTo(0.2, 0.8f * designX(), 0.9f * designY()),
                              scaleToDesign(0.8), scaleToDesign(0.2, 0.9f), scaleToDesign(0.8),
                              engine::Repeat::create(heartBeat(), 10000)));
    // Runs beside the show() started above: the overlay appears at 0.5 s and this sequence hides
    // it at its end.
    overlay->runAction(
        seq(delay(2), SoundAction::create("Electric Shock.mp3", 1.62f), delay(1.38), hide()));
    burst(overlay->getPosition(), 4.99f);
}
