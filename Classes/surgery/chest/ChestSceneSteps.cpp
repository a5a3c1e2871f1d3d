// The chest frame's shared steps: the two selection overlays, the injection, bottles and
// cottons, marker and cutter, the claw's opening and closing taps, the stapler (ChestScene.h).
#include "actions/ZorderChange.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "services/HintAnimation.h"
#include "services/SettingPanel.h"
#include "surgery/chest/ChestScene.h"

using engine::Vec2;

namespace {
constexpr int kSetPinZ = 10;
constexpr int kPinParticleZ = 10;

// Used unscaled as the parking place for a panel tool that has handed over to its counterpart on
// the body. The tool is hidden first, so the jump there is not seen.
const Vec2 kFar{10000, 100000};
const Vec2 kInjectionWaits{576, 834};
// One counted contact moves the cutting point down by this many design units and adds
// kCutPercentStep to the line. From 0 % the full cut takes 100 / 4 = 25 contacts, so the point
// travels 25 * 19.76 = 494 units. Change the two steps together, or the point and the drawn line
// drift apart.
constexpr float kCutStep = 19.76f;
constexpr float kCutPercentStep = 4;
// One step short of 100: the contact that starts at 96 % is the last one counted, and it fills the
// line.
constexpr float kCutLastCounted = 96;
// Rubbing takes 2 off the stain's opacity per contact while it is above this. From 255 that is 88
// contacts, ending at 79, and the next contact finishes the step.
constexpr uint8_t kRubDone = 80;
// The cotton gains 3 per contact only up to this value, so the highest result is 249 + 3 = 252. A
// higher limit could push the 8-bit opacity past 255 and wrap it to almost transparent.
constexpr uint8_t kLiquidFull = 249;
}  // namespace

// ---------------------------------------------------------------- the overlays

void ChestScene::CreateInjectionSelectionLayer() {
    // While this is set, the touch handlers leave drags and releases alone and a new touch only
    // gets the closing test. closeOverlay clears it.
    openSelectionLayer = kInjectionOverlay;
    injectionSelection.open(this, "Panel_Injection_%d.png",
                            [this](engine::Ref* sender) { MenuSelector(sender); });
}

void ChestScene::CreateCutterSelection2Layer() {
    openSelectionLayer = kCutterOverlay;
    // Any nonzero value tells CutterAction that the choice has been offered, so it skips its blink
    // hint. 10 is also the design closeOverlay applies when no design button was pressed.
    selectedCutter = 10;
    cutterSelection.open(this, "Panel_Cutter_%d.png",
                         [this](engine::Ref* sender) { MenuSelector2(sender); });
}

// press() sorts out which button was hit and fills in design, which is read only in the Design
// case. A design can be changed any number of times before the overlay closes; the last one stays
// in selectedInjection.
void ChestScene::MenuSelector(engine::Ref* sender) {
    int design = 0;
    switch (injectionSelection.press(sender, design)) {
        case VariantSelection::Press::Design:
            bodyInjection->setTexture(numbered("InjectionOnBody%d.png", design));
            selectedInjection = design;
            break;
        case VariantSelection::Press::Ok:
            closeOverlay(kInjectionOverlay);
            break;
        default:
            break;
    }
}

void ChestScene::MenuSelector2(engine::Ref* sender) {
    int design = 0;
    switch (cutterSelection.press(sender, design)) {
        case VariantSelection::Press::Design:
            // The picture goes straight onto the real cutter, so the choice shows while the
            // overlay is still open.
            piece(kCutter)->setTexture(numbered("Use_Cutter_%d.png", design));
            selectedCutter = design;
            break;
        case VariantSelection::Press::Ok:
            closeOverlay(kCutterOverlay);
            break;
        default:
            break;
    }
}

// Shared end of both overlays, reached from the OK button and from a touch above the closing line.
// It moves the panel away, while taking the selection down with remove() is left to
// overlayCloseTest.
void ChestScene::closeOverlay(int kind) {
    openSelectionLayer = kNoOverlay;
    playEffect(kTap);
    hint->HideHint();
    if (kind == kInjectionOverlay) {
        injectionSelection.moveAway();
        oneWay(0, {590, 783}, {544, 709}, 10000);
        // Nonzero, so tryPick refuses every panel tool until the injection on the body is tapped.
        // earlyRelease passes over this state, so lifting the finger does not cancel it.
        toolInHand = kInjectionReady;
        engine::Sprite* injection = piece(kPanelInjection);
        injection->stopAllActions();
        // A close within the first 0.5 s cuts the injection's jump before its hide.
        injection->setVisible(false);
        // By now the injection is either parked at kFar or stopped somewhere in its jump. Putting
        // it at the waiting spot gives injectionTap the right starting point for the flight home.
        injection->setPosition(scaled(kInjectionWaits.x, kInjectionWaits.y));
        // Set while the sprite is hidden; injectionTap shows it again without choosing a picture
        // of its own.
        injection->setTexture(numbered("InjectionOnBody%d_1.png", selectedInjection));
    } else {
        cutterSelection.moveAway();
        oneWay(0, {377, 750}, {378, 249}, 10000);
        piece(kCutter)->setTexture(numbered("Use_Cutter_%d.png", selectedCutter));
    }
    TouchOn();
}

// True only when this touch closed the injection overlay, which makes ccTouchesBegan stop there.
// After closing the cutter overlay the touch goes on to tapStages, which finds toolInHand at 0 and
// does nothing.
bool ChestScene::overlayCloseTest() {
    // Copied first because closeOverlay resets the field, and the kind is still needed to remove
    // the right selection and to form the result.
    int kind = openSelectionLayer;
    if (kind == kNoOverlay || touchPoint.y <= kCloseLine * designY()) return false;
    closeOverlay(kind);
    (kind == kInjectionOverlay ? injectionSelection : cutterSelection).remove();
    return kind == kInjectionOverlay;
}

// ---------------------------------------------------------------- the injection

void ChestScene::injectionDrop() {
    if (!tipMeets(bodyInjection) && !handMeets(layerDummy)) return;
    toolInHand = 0;
    // Takes back the 30 by 40 enlargement InjectionAction gave the tip; left in place, it would
    // make later contact tests far too generous.
    layerDummy->setScale(designX(), designY());
    CreateInjectionSelectionLayer();
    settingPanel->ShowSettingPanel();
    engine::Sprite* injection = piece(kPanelInjection);
    injection->stopAllActions();
    injection->runAction(
        seq(jumpTo(0.5, scaled(kInjectionWaits.x, kInjectionWaits.y), 300 * designY()), hide(),
            moveTo(0, kFar)));
    // The delay equals the length of the jump above, so the body's injection appears just as the
    // panel's one hides.
    bodyInjection->runAction(seq(delay(0.5), show()));
    hint->HideHint();
    burst(bodyInjection->getPosition(), 0.5f);
}

// Ends the wait begun by closeOverlay. The body's injection is hidden and the panel's one, already
// at the same spot with the chosen picture, becomes visible and flies home, so the two look like
// one object.
void ChestScene::injectionTap() {
    finishStep(config.setAfterInjection);
    playEffect(kTap);
    hint->HideHint();

    bodyInjection->stopAllActions();
    bodyInjection->setTexture(numbered("InjectionOnBody%d_1.png", selectedInjection));
    bodyInjection->setVisible(false);
    burst(bodyInjection->getPosition(), 0);

    engine::Sprite* injection = piece(kPanelInjection);
    injection->stopAllActions();
    injection->setVisible(true);
    playEffect("Injection.mp3");

    fadeRedAlarm(config.alarmFadeAtInjection);

    // The injection stays for 1 s, flies for 0.5 s and the panel changes 0.5 s later, at 2 s. The
    // shadow's 1.5 s delay below is the moment of landing.
    injection->runAction(
        seq(delay(1), spawn(easeBackOut(moveTo(0.5, homeOf(kPanelInjection))), scaleToDesign(0.5)),
            delay(0.5), callChangePanelTool()));
    piece(kInjectionShadow)->stopAllActions();
    piece(kInjectionShadow)->runAction(seq(delay(1.5), show()));

    // Undoes the zoom and shift from InjectionAction, timed to run alongside the flight home.
    bodyLayer->stopAllActions();
    bodyLayer->runAction(seq(delay(1), spawn(easeOut(scaleToDesign(0.5)), moveTo(0.5, {0, 0}))));
}

// ---------------------------------------------------------------- bottles and cottons

void ChestScene::startLiquid(Bottle& b, const char* sound) {
    b.liquid->setVisible(true);
    b.liquid->resetSystem();
    playEffect(sound);
}

void ChestScene::stopLiquid(Bottle& b) {
    // stopSystem only ends the emission of new drops; hiding the system also removes those still
    // falling.
    b.liquid->stopSystem();
    b.liquid->setVisible(false);
}

void ChestScene::StartParticle() {
    startLiquid(redBottle, "liquid Drop.mp3");
}

void ChestScene::StopParticle() {
    stopLiquid(redBottle);
}

// Called on each drag, and does nothing until the bottle's box touches the stain's. From then on
// one sequence runs it all: tilting until 0.5 s, pouring until 2 s, back on the panel at 2.5 s,
// then the panel change after delayBeforeChange.
void ChestScene::bottleMove(const Pour& pour, int nextSet) {
    Bottle& b = *pour.bottle;
    if (!b.bottle->getBoundingBox().intersectsRect(pour.stain->getBoundingBox())) return;
    finishStep(nextSet);
    hintLayerZ(kHintZ);

    b.bottle->stopAllActions();
    b.bottle->runAction(
        seq(spawn(rotateTo(0.5, -90), moveTo(0.5, scaled(619, 788))), callBack(pour.startLiquid),
            moveTo(1.5, scaled(619, 850)), callBack(pour.stopLiquid),
            spawn(easeBackOut(moveTo(0.5, scaled(403, 41))), scaleToDesign(0.5), rotateTo(0.5, 0)),
            delay(pour.delayBeforeChange), callChangePanelTool()));
    burst(pour.stain->getPosition(), 2.2f);
    pour.stain->stopAllActions();
    // The stain appears 0.2 s after the pouring starts and grows for 1.5 s, so it is full at 0.7 +
    // 1.5 = 2.2 s, the figure given to burst above.
    pour.stain->runAction(seq(delay(0.7), show(), scaleToDesign(1.5, pour.stainScale)));
    // The cap sets off when the bottle starts home at 2 s and lands with it at 2.5 s. Its depth
    // changes only after the landing.
    b.cap->runAction(
        seq(delay(2), jumpTo(0.5, scaled(398, 255), 250 * designY()), ZorderChange::create(1)));
    hint->HideHint();
}

// Progress is kept in the stain's own opacity, not in a counter, so a cotton put down and picked
// up again carries on where it stopped.
void ChestScene::rub(Cotton& c, engine::Sprite* stain, int nextSet, float burstDelay) {
    if (!tipMeets(stain)) return;
    if (stain->getOpacity() > kRubDone) {
        hint->HideRoundHint1();
        stain->setOpacity(stain->getOpacity() - 2);
        hint->HideHint();
        if (c.liquid->getOpacity() <= kLiquidFull) c.liquid->setOpacity(c.liquid->getOpacity() + 3);
        // One swell at a time, and the sound goes with it, so many contacts within 0.2 s give one
        // sound. At design scale 1 a stain of 0.5 takes 17 swells to pass 1 (0.5 + 17 * 0.03 =
        // 1.01), after which both cease.
        if (stain->numberOfRunningActions() == 0 && stain->getScaleY() < 1) {
            double sx = stain->getScaleX() + 0.03 * designX();
            double sy = stain->getScaleY() + 0.03 * designY();
            stain->runAction(
                engine::ScaleTo::create(0.2, static_cast<float>(sx), static_cast<float>(sy)));
            playEffect("cotton rub.mp3");
        }
        return;
    }
    finishStep(nextSet);
    hint->HideHint();
    hint->HideRoundHint1();
    zoomBody({0.5f, 0.5f}, 1, {}, false);
    // A swell may still be running; it is dropped so that only the fade is left.
    stain->stopAllActions();
    stain->runAction(fadeTo(0.5, 0));
    c.liquid->runAction(fadeTo(0.5, 255));
    c.cotton->stopAllActions();
    c.cotton->runAction(seq(spawn(easeBackOut(moveTo(0.5, scaled(350, 44))), scaleToDesign(0.5)),
                            delay(0.5), callChangePanelTool()));
    c.shadow->runAction(seq(delay(0.5), show()));
    burst(stain->getPosition(), burstDelay);
}

// ---------------------------------------------------------------- marker and cutter

void ChestScene::markerMove() {
    for (int i = 0; i < kMarkerLines; ++i) {
        engine::Sprite* dash = markerLines[i];
        if (!tipMeets(dash) || dash->getOpacity() != 0) continue;
        dash->setScale(designX(), 0);
        dash->setOpacity(255);
        dash->runAction(scaleToDesign(0.2));
        playEffect("Marker pen.mp3");
        // MarkerAction sets one arrow per dash in array order, so the last kMarkerLines tags
        // belong to the dashes: nextArrowTag - kMarkerLines for the first, nextArrowTag - 1 for
        // the last. This holds only while no other arrow is set during the drag.
        removeArrow(bodyLayer, nextArrowTag - kMarkerLines + i);
    }
    for (engine::Sprite* dash : markerLines)
        if (dash->getOpacity() != 255) return;
    finishStep(config.setAfterMarker);
    engine::Sprite* marker = piece(kMarker);
    marker->stopAllActions();
    marker->runAction(seq(spawn(easeBackOut(moveTo(0.5, homeOf(kMarker))), scaleToDesign(0.5)),
                          delay(0.5), callChangePanelTool()));
    burst(chestStain->getPosition(), 0.5f);
    piece(kMarkerShadow)->runAction(seq(delay(0.5), show()));
    engine::Sprite* cap = piece(kMarkerCap);
    cap->stopAllActions();
    cap->runAction(spawn(jumpTo(0.5, homeOf(kMarkerCap), 150 * designY()), rotateTo(0.5, 0)));
}

// Works in two phases. Until incisionStarted is set, only contact with the top dashes matters;
// afterwards the tip has to follow chestPoint, which countCut moves down the chest step by step.
void ChestScene::cutterMove() {
    bloodFountain->setPosition(layerDummy->getPosition());
    if (!incisionStarted) {
        engine::Sprite* cutter = piece(kCutter);
        for (int i = 0; i < 3; ++i)
            if (cutter->getBoundingBox().intersectsRect(markerLines[i]->getBoundingBox()))
                startIncision();
        return;
    }
    // Kept up to date on each drag, so a cutter let go in the middle of the cut returns to the cut
    // and not to the panel.
    cutterHome = chestPoint->getPosition() + scaled(120, 214);
    // The point still has an action until its last step has been carried out. Waiting for that
    // keeps a burst of move events from counting several steps at one spot.
    if (!tipMeets(chestPoint) || chestPoint->numberOfRunningActions() > 0) return;
    if (chestLine->getPercentage() > kCutLastCounted) return;
    countCut();
}

// The cutter's first contact with a top dash: the blade is chosen, the cutter snaps above the
// incision's start and waits to be picked again.
void ChestScene::startIncision() {
    // Drops the cutter, so the drag in progress has no further effect and the player must pick it
    // up again to cut.
    toolInHand = 0;
    hintLayerZ(kHintZ);
    settingPanel->ShowSettingPanel();
    CreateCutterSelection2Layer();
    cutterHome = chestPoint->getPosition() + scaled(120, 214);
    incisionStarted = true;
    engine::Sprite* cutter = piece(kCutter);
    cutter->stopAllActions();
    cutter->runAction(moveTo(0.5, cutterHome));
    hint->HideHint();
    bloodFountain->setScale(0.5f);
    // Scaled to nothing instead of hidden, because sendHome ends with show() on the shadow and
    // would bring it back while the cutter rests on the body. cutComplete restores the scale.
    piece(kCutterShadow)->setScale(0);
}

// Takes one step of the cut. p is the percentage before the step, and the tests below use that
// value: p = 92 fills the line to 96 and goes on, p = 96 fills it to 100 and completes the cut.
void ChestScene::countCut() {
    float p = chestLine->getPercentage();
    chestPoint->stopAllActions();
    chestPoint->runAction(moveBy(0, {0, -kCutStep * designY()}));
    if (bloodFountain->numberOfRunningActions() == 0) {
        bloodFountain->resetSystem();
        // An empty delay used as a timer: while it runs, the check above is false, so blood and
        // knife sound restart at most every 0.5 s however fast the cut goes.
        bloodFountain->runAction(delay(0.5));
        playEffect("Knife.mp3");
        hint->HideHint();
    }
    chestLine->runAction(engine::ProgressFromTo::create(0, p, p + kCutPercentStep));
    engine::debugLog("%f", p);
    onCutContact();
    if (p >= kCutLastCounted) cutComplete();
}

void ChestScene::cutComplete() {
    finishStep(config.setAfterCut);
    burst(chestLine->getPosition(), 0);
    // Must come before the flight below, which uses it as its target. It also makes
    // releaseCommonTool treat the cutter as a panel tool again.
    cutterHome = homeOf(kCutter);
    for (engine::Sprite* dash : markerLines) dash->runAction(fadeTo(0.1, 0));
    engine::Sprite* shadow = piece(kCutterShadow);
    shadow->stopAllActions();
    shadow->setScale(designX(), designY());
    engine::Sprite* cutter = piece(kCutter);
    cutter->stopAllActions();
    cutter->runAction(seq(spawn(easeBackOut(moveTo(0.5, cutterHome)), scaleToDesign(0.5)),
                          delay(0.5), callChangePanelTool()));
    shadow->runAction(seq(delay(0.5), show()));
}

// ---------------------------------------------------------------- the chest claw

void ChestScene::clawDrop() {
    if (!tipMeets(bodyClaw)) return;
    // From here each touch on the claw is a tap: tapStages passes it to openingTap, and there is
    // nothing left to drag.
    toolInHand = kOpeningTaps;
    TouchOff();
    settingPanel->ShowSettingPanel();
    hint->HideHint();
    hint->BlinkHint(scaled(config.clawBlink.x, config.clawBlink.y));
    progressBarIn();
    playEffect("open it up.mp3");
    engine::Sprite* claw = piece(kPanelClaw);
    claw->stopAllActions();
    // Flight and bounce take 0.3 + 0.1 + 0.1 = 0.5 s. The body's claw appears at that moment and
    // turns touch back on, so no tap can arrive before it is in place.
    claw->runAction(seq(
        spawn(moveTo(0.3, scaled(config.clawFlight.x, config.clawFlight.y)), rotateTo(0.3, -20)),
        scaleToDesign(0.1, 1.1f), scaleToDesign(0.1), hide(), moveTo(0, kFar)));
    bodyClaw->stopAllActions();
    bodyClaw->runAction(seq(delay(0.5), show(), callTouchOn()));
    burst(bodyClaw->getPosition(), 0.5f);
}

// TapCounter runs from 0 to 4 and picks everything shown: tap 1 gives 25 % and claw picture 2, tap
// 4 gives 100 % and picture 5. The fourth tap finishes the step, and closingTap later counts down
// from the same value.
void ChestScene::openingTap() {
    if (!holds(bodyClaw, bodyPoint) || TapCounter > 3) return;
    int n = ++TapCounter;
    progressBar->setPercentage(25.0f * n);
    playEffect("Skin pull With Claw.mp3");
    chestLine->setVisible(false);
    chestSkin->setTexture(numbered(config.skinOpening, n));
    bodyClaw->setTexture(numbered(config.clawPicture, n + 1));
    if (n == 1 && config.heartBeatOnOpening)
        heartBeatSoundId = audio().playEffect("heart beat.mp3", true);
    onOpeningTap(n);
    if (n < 4) return;
    finishStep(config.setAfterOpening);
    hint->HideHint();
    ChangePanelTool();
    burst(bodyClaw->getPosition(), 0);
    progressBarOut();
}

// The bar rises again as the chest closes: 25, 50, 75 and 100 %.
void ChestScene::closingTap() {
    // Counts down what openingTap counted up: from 4, n becomes 3, 2, 1 and 0, with claw pictures
    // 4 down to 1. A counter already at 0 makes further taps do nothing.
    if (!holds(bodyClaw, bodyPoint) || TapCounter <= 0) return;
    int n = --TapCounter;
    progressBar->setPercentage(0);
    progressBar->setPercentage(100.0f - 25.0f * n);
    chestSkin->setTexture(numbered(config.skinClosing, n));
    bodyClaw->setTexture(numbered(config.clawPicture, n + 1));
    onClosingTap(n);
    playEffect("Skin pull With Claw.mp3");
    if (n > 0) return;
    finishStep(config.setAfterClosing, StepTouch::StaysOn);
    onChestClosed();
    hint->HideHint();
    chestLine->setVisible(true);
    // The claw slides 768 design units to the right for 1 s, and the panel changes half a second
    // after that.
    bodyClaw->runAction(
        seq(easeBackIn(moveBy(1, {768 * designX(), 0})), delay(0.5), callChangePanelTool()));
    burst(bodyClaw->getPosition(), 0);
    progressBarOut();
}

// ---------------------------------------------------------------- the stapler

void ChestScene::staplerMove() {
    engine::Sprite* stapler = piece(kStapler);
    for (int i = 0; i < kStaplePins; ++i) {
        engine::Sprite* pin = staplePins[i];
        if (pin->isVisible() || !tipMeets(pin)) continue;
        pin->setVisible(true);
        hint->HideHint();
        pin->getParent()->reorderChild(pin, kSetPinZ);
        pin->setScale(0, designY());
        pin->runAction(scaleToDesign(0));
        auto* sparks = engine::ParticleSystem::create("KnifeParticle.plist");
        sparks->setScale(designX(), designY());
        sparks->setPosition(pin->getPosition());
        addChild(sparks, kPinParticleZ);
        // The same tag arithmetic as for the marker's dashes, resting on Stepler_ToolAction having
        // set one arrow per pin in array order.
        removeArrow(bodyLayer, nextArrowTag - kStaplePins + i);
        // Pins set while the stapler is still snapping share the running animation and its sound.
        if (stapler->numberOfRunningActions() == 0) {
            auto* clack =
                engine::Animation::createWithFiles({"Stepler_Open.png", "Stepler_Close.png"}, 0.1);
            stapler->runAction(engine::Animate::create(clack));
            playEffect("Stapler Use.mp3");
        }
    }
    for (engine::Sprite* pin : staplePins)
        if (!pin->isVisible()) return;
    finishStep(config.setAfterStapler,
               config.staplerSuccessTouchOff ? StepTouch::Off : StepTouch::StaysOn);
    // Cuts off a snap still in progress, so that the flight home is the only action left.
    stapler->stopAllActions();
    stapler->runAction(seq(spawn(easeBackOut(moveTo(0.5, homeOf(kStapler))), scaleToDesign(0.5)),
                           delay(0.5), callChangePanelTool()));
    piece(kStaplerShadow)->runAction(seq(delay(0.5), show()));
    burst(chestLine->getPosition(), 0);
    hint->HideHint();
}
