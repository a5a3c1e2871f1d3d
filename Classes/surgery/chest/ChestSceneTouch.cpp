// The chest frame's touch dispatch: picks and pick-up routines, drags, and the early release of
// a held tool (ChestScene.h).
#include "actions/ZorderChange.h"
#include "engine/Log.h"
#include "services/HintAnimation.h"
#include "services/SettingPanel.h"
#include "surgery/chest/ChestScene.h"

using engine::Vec2;

// ---------------------------------------------------------------- touch

void ChestScene::convertTouch(const engine::TouchSet& touches) {
    // Only the first touch counts. Callers check for an empty set beforehand, since front() needs
    // at least one element.
    Vec2 world = touches.front()->getLocation();
    touchPoint = convertToNodeSpace(world);
    Vec2 inWorld = convertToWorldSpace(touchPoint);
    // The same finger position is kept in three spaces: touchPoint for the scene, panelPoint for
    // the panel and bodyPoint for the body. The last one follows the body's zoom and shift, so
    // hits on the body stay right while it is enlarged.
    panelPoint = panelLayer->convertToNodeSpace(inWorld);
    bodyPoint = bodyLayer->convertToNodeSpace(inWorld);
}

bool ChestScene::tryPick(engine::Node* tool, int t, const std::function<void()>& routine) {
    // Any nonzero toolInHand refuses the pick. That covers a held tool as well as the tap stages
    // and the waiting injection, which hold nothing but must not be interrupted.
    if (toolInHand != 0 || !holds(tool, panelPoint)) return false;
    toolInHand = t;
    settingPanel->HideSettingPanel();
    routine();
    playEffect(kTap);
    return true;
}

// The tool is centred on the finger, while layerDummy goes to where its working end would be and
// stands in for it in the contact tests. A marker tip of {-125, -235} lies to the left of and
// below the finger. A null tool moves the tip alone.
void ChestScene::drag(engine::Node* tool, Vec2 tip) {
    if (tool) tool->setPosition(touchPoint);
    layerDummy->setPosition(bodyPoint + Vec2{tip.x * designX(), tip.y * designY()});
}

void ChestScene::logTouch() const {
    engine::debugLog("this ccp(POSX*%2.0f,POSY*%2.0f)", touchPoint.x, touchPoint.y);
    engine::debugLog("Main ccp(POSX*%2.0f,POSY*%2.0f)", bodyPoint.x, bodyPoint.y);
    engine::debugLog("Tool ccp(POSX*%2.0f,POSY*%2.0f)", panelPoint.x, panelPoint.y);
}

// An open overlay takes the touch (its buttons are its own); its close test ends a touch that
// closes the injection overlay.
void ChestScene::ccTouchesBegan(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    convertTouch(touches);
    if (openSelectionLayer != kNoOverlay) {
        if (overlayCloseTest()) return;
    } else if (!tryPick(piece(kPanelInjection), kInjectionTool, [this] { InjectionAction(); })) {
        if (toolInHand == kInjectionReady && holds(bodyInjection, bodyPoint))
            injectionTap();
        else
            pickTool();
    }
    // Reached after a pick too, but has no effect unless toolInHand is one of the two tap stages.
    tapStages();
}

// The order of the list decides when tools overlap: the first one that accepts the touch wins and
// the rest are not tried.
bool ChestScene::pickFirst(std::initializer_list<Pick> picks) {
    for (const Pick& p : picks)
        if (tryPick(piece(p.pieceId), p.tool, p.routine)) return true;
    return false;
}

void ChestScene::pickTool() {
    if (pickFirst({
            {kRedBottle, kRedBottleTool, [this] { RedLiquidBottelAction(); }},
            {kRedCotton, kRedCottonTool, [this] { RedLiquidCottonAction(); }},
            {kMarker, kMarkerTool, [this] { MarkerAction(); }},
            {kCutter, kCutterTool, [this] { CutterAction(); }},
            {kPanelClaw, kClawTool, [this] { ConnecterAction(); }},
        }))
        return;
    // The level's own tools come after the shared ones but before the stapler, so they win where
    // both lie under the finger.
    if (pickLevelTool()) return;
    tryPick(piece(kStapler), kStaplerTool, [this] { Stepler_ToolAction(); });
}

void ChestScene::tapStages() {
    if (toolInHand == kOpeningTaps) openingTap();
    if (toolInHand == kClosingTaps) closingTap();
}

// With an overlay open the positions are still updated, but nothing is dragged. A tool number that
// moveCommonTool does not know is handed on to the level.
void ChestScene::ccTouchesMoved(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    convertTouch(touches);
    if (openSelectionLayer != kNoOverlay) return;
    if (!moveCommonTool(toolInHand)) moveLevelTool(toolInHand);
}

bool ChestScene::moveCommonTool(int t) {
    switch (t) {
        case kInjectionTool: {
            engine::Size s = piece(kPanelInjection)->getContentSize();
            // The needle is taken to be the lower left corner: the finger holds the centre, so the
            // tip is half the size away in both directions. A picture of 200 by 300 gives {-100,
            // -150}.
            drag(piece(kPanelInjection), {-s.width / 2, -s.height / 2});
            injectionDrop();
            break;
        }
        case kRedBottleTool:
            drag(redBottle.bottle, {0, 0});
            // The bottle is tested by its own box in bottleMove, so its tip offset is left at
            // zero.
            bottleMove({&redBottle, chestStain, 0.5f, 0.5, [this] { StartParticle(); },
                        [this] { StopParticle(); }},
                       config.setAfterRedPour);
            break;
        case kRedCottonTool:
            drag(redCotton.cotton, {-35, 280});
            rub(redCotton, chestStain, config.setAfterRedRub, 0);
            break;
        case kMarkerTool:
            drag(piece(kMarker), {-125, -235});
            markerMove();
            break;
        case kCutterTool:
            drag(piece(kCutter), {-120, -200});
            cutterMove();
            break;
        case kClawTool:
            drag(piece(kPanelClaw), {0, 200});
            clawDrop();
            break;
        case kStaplerTool:
            drag(piece(kStapler), {190, -130});
            staplerMove();
            break;
        default:
            return false;
    }
    return true;
}

void ChestScene::ccTouchesEnded(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    convertTouch(touches);
    if (openSelectionLayer != kNoOverlay) return;
    // Tap stages get the first say, because ending a touch there is part of tapping and must not
    // send a tool home.
    if (!releaseTapStage(toolInHand)) earlyRelease();
    logTouch();
}

// ---------------------------------------------------------------- pick-up routines

void ChestScene::InjectionAction() {
    engine::Sprite* injection = piece(kPanelInjection);
    pulse(injection, 1.25f, 1.18f);
    piece(kInjectionShadow)->stopAllActions();
    piece(kInjectionShadow)->setVisible(false);
    hint->HideHint();
    hint->BlinkHint(scaled(568, 674));
    zoomBody({0.6f, 0.58f}, 1.18f, Vec2{-45, 0});
    // A tip this large accepts a rough drop. It has to be set back afterwards, which injectionDrop
    // and releaseCommonTool both do.
    layerDummy->setScale(30 * designX(), 40 * designY());
}

// Lifts the bottle and makes its cap hop off. bottleMove and bottleRelease each bring the cap back
// to (398, 255) and return the hint layer to kHintZ, so both exits undo what is done here.
void ChestScene::bottlePickUp(Bottle& b) {
    panelLayer->reorderChild(b.bottle, 1);
    b.bottle->setPosition(touchPoint);
    pulse(b.bottle, 1.1f);
    b.shadow->stopAllActions();
    b.shadow->setVisible(false);
    hintLayerZ(kHintUnderPanelZ);
    hint->HideHint();
    hint->BlinkHint(scaled(444, 496));
    // The cap may still be on its way back from an earlier release; without the stop both jumps
    // would move it at once.
    b.cap->stopAllActions();
    b.cap->runAction(jumpTo(0.2, scaled(235, 75), 100 * designY()));
}

void ChestScene::RedLiquidBottelAction() {
    bottlePickUp(redBottle);
}

void ChestScene::cottonPickUp(Cotton& c, engine::Sprite* stain) {
    pulse(c.cotton, 1.1f);
    c.shadow->stopAllActions();
    c.shadow->setVisible(false);
    zoomBody({0.5f, 0.5f}, 1.15f);
    hint->HideHint();
    // The ring is placed on the stain, and rub takes it away at the first contact.
    hint->RoundHint1(stain->getPosition(), 0, 0.4f);
}

void ChestScene::RedLiquidCottonAction() {
    cottonPickUp(redCotton, chestStain);
}

void ChestScene::MarkerAction() {
    pickUpPulse(piece(kMarker), piece(kMarkerShadow));
    // A small tip, so that the marker has to pass over each dash itself.
    layerDummy->setScale(0.2f);
    engine::Sprite* cap = piece(kMarkerCap);
    cap->stopAllActions();
    cap->runAction(spawn(jumpTo(0.3, scaled(174, 96), 150 * designY()), rotateTo(0.3, 60)));
    for (engine::Sprite* dash : markerLines) {
        // An arrow is set even for a dash already drawn and then removed at once. That keeps one
        // tag per dash, which the tag arithmetic in markerMove depends on when the marker is
        // picked up a second time.
        setAero(dash->getPosition(), 0.8f, 67, bodyLayer);
        if (dash->getOpacity() != 0) removeArrow(bodyLayer, nextArrowTag - 1);
    }
}

void ChestScene::CutterAction() {
    pulse(piece(kCutter), 1.1f);
    piece(kCutterShadow)->stopAllActions();
    piece(kCutterShadow)->setVisible(false);
    layerDummy->setScale(0.5f);
    // Nonzero once the blade choice has been opened, so the hint to the incision's start is given
    // only before it.
    if (selectedCutter != 0) return;
    hintLayerZ(kHintUnderPanelZ);
    hint->HideHint();
    hint->BlinkHint(scaled(430, 744));
}

void ChestScene::ConnecterAction() {
    pulse(piece(kPanelClaw), 1.1f);
    layerDummy->setScale(designX(), designY());
    hint->HideHint();
    hint->BlinkHint(scaled(445, 453));
}

void ChestScene::setStaplerTip() {
    // Only the width is set, eight times the design scale, so that a stapler held a little to the
    // side still meets the pin.
    layerDummy->setScaleX(8 * designX());
}

void ChestScene::Stepler_ToolAction() {
    pulse(piece(kStapler), 1.1f);
    piece(kStaplerShadow)->stopAllActions();
    piece(kStaplerShadow)->setVisible(false);
    setStaplerTip();
    hint->HideHint();
    for (engine::Sprite* pin : staplePins) {
        // As in MarkerAction, pins already set get an arrow too, so that the tags stay in step
        // with the array.
        setAero(pin->getPosition(), 0.8f, -35, bodyLayer);
        if (pin->isVisible()) removeArrow(bodyLayer, nextArrowTag - 1);
    }
}

// ---------------------------------------------------------------- early release

void ChestScene::sendHome(engine::Node* tool, Vec2 home, float scale, engine::Node* shadow,
                          bool touchOnWhenHome) {
    tool->stopAllActions();
    auto* back = spawn(easeBackOut(moveTo(0.5, home)), scaleToDesign(0.5, scale));
    // Touch comes back only when the tool has landed. This is the counterpart of the TouchOff in
    // earlyRelease, and keeps the tool from being caught in flight.
    if (touchOnWhenHome)
        tool->runAction(seq(back, callTouchOn()));
    else
        tool->runAction(back);
    // Tools without a shadow pass null. Otherwise the shadow returns after 0.5 s, as the tool
    // touches down.
    if (!shadow) return;
    shadow->stopAllActions();
    shadow->runAction(seq(delay(0.5), show()));
}

void ChestScene::bottleRelease(Bottle& b) {
    sendHome(b.bottle, scaled(403, 41), 1, b.shadow);
    b.cap->stopAllActions();
    b.cap->runAction(seq(jumpTo(0.5, scaled(398, 255), 250 * designY()), ZorderChange::create(1)));
    hintLayerZ(kHintZ);
    rearmHint({kDefaultHintFrom, kDefaultHintTo});
}

void ChestScene::cottonRelease(Cotton& c) {
    sendHome(c.cotton, scaled(350, 44), 1, c.shadow);
    zoomBody({0.5f, 0.5f}, 1, {}, false);
    rearmHint({kDefaultHintFrom, kDefaultHintTo});
}

// Handles a tool let go before its step was done. Zero, the tap stages and the waiting injection
// are left alone, as none of them is a tool in the hand.
void ChestScene::earlyRelease() {
    int t = toolInHand;
    if (t < 1 || t >= kFirstTapStage || t == kInjectionReady) return;
    // The level is asked first, so it can replace the release of a shared tool. If neither side
    // knows the tool, toolInHand stays as it is.
    if (!releaseLevelTool(t) && !releaseCommonTool(t)) return;
    toolInHand = 0;
    settingPanel->ShowSettingPanel();
    TouchOff();
}

bool ChestScene::releaseCommonTool(int t) {
    switch (t) {
        case kInjectionTool:
            layerDummy->setScale(designX(), designY());
            sendHome(piece(kPanelInjection), homeOf(kPanelInjection), 1, piece(kInjectionShadow));
            zoomBody({0.6f, 0.58f}, 1, Vec2{0, 0}, false);
            rearmHint({kFirstHintFrom, kFirstHintTo});
            break;
        case kRedBottleTool:
            bottleRelease(redBottle);
            break;
        case kRedCottonTool:
            cottonRelease(redCotton);
            break;
        case kMarkerTool: {
            sendHome(piece(kMarker), homeOf(kMarker), 1, piece(kMarkerShadow));
            // All arrows can go, because the next pick-up sets a complete new row.
            removeAllArrows(bodyLayer);
            engine::Sprite* cap = piece(kMarkerCap);
            cap->stopAllActions();
            cap->runAction(
                spawn(jumpTo(0.5, homeOf(kMarkerCap), 150 * designY()), rotateTo(0.5, 0)));
            rearmHint({kDefaultHintFrom, config.markerReleaseHint});
            break;
        }
        case kCutterTool:
            sendHome(piece(kCutter), cutterHome, 1, piece(kCutterShadow));
            // Comparing the two places tells whether the cut has begun: startIncision and
            // cutterMove move cutterHome to the body, and until then it is the panel place.
            if (cutterHome == homeOf(kCutter)) {
                hintLayerZ(kHintZ);
                rearmHint({kDefaultHintFrom, config.cutterReleaseHint});
            } else {
                hint->HideHint();
                Vec2 p = chestPoint->getPosition();
                // The point's position is already scaled, while the hint is given in design units,
                // hence the division. With designX() at 2, an x of 600 becomes 300.
                oneWay(0, {p.x / designX(), p.y / designY()}, {378, 249}, 10000);
            }
            break;
        case kClawTool:
            sendHome(piece(kPanelClaw), homeOf(kPanelClaw), 1, nullptr);
            rearmHint({kDefaultHintFrom, kDefaultHintTo});
            break;
        case kStaplerTool:
            sendHome(piece(kStapler), homeOf(kStapler), 1, piece(kStaplerShadow));
            removeAllArrows(bodyLayer);
            rearmHint({kDefaultHintFrom, kDefaultHintTo});
            break;
        default:
            return false;
    }
    return true;
}
