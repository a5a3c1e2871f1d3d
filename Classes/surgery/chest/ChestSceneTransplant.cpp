// The transplant of levels 5 and 8 in the chest frame: the old organ lifted out onto the plate,
// the new one dropped into the chest, the scissors and the new organ as tools (ChestScene.h).
#include "services/HintAnimation.h"
#include "services/SettingPanel.h"
#include "surgery/chest/ChestScene.h"

using engine::Vec2;

namespace {
const Vec2 kNewOrganBack{403, 41};  // not where the new organ is offered
// In the body's space; at design scale 1 it covers x from 297 to 597 and y from 420 to 720.
const engine::Rect kNewOrganSquare{297, 420, 300, 300};
constexpr float kOldOrganLaidBelow = 130;
}  // namespace

// ---------------------------------------------------------------- the transplant

void ChestScene::oldOrganTap(engine::Sprite* inChest, int carriedStage,
                             const std::function<void()>& pickUp) {
    // An organ with an action running is refused. After a release its show() is delayed by 0.5 s,
    // so it cannot be tapped again while the carried one is still flying back.
    if (!holds(inChest, bodyPoint) || inChest->numberOfRunningActions() > 0) return;
    toolInHand = carriedStage;
    hint->HideHint();
    settingPanel->HideSettingPanel();
    // Points at the plate. oldOrganMove and oldOrganRelease remove it as nextArrowTag - 1, so no
    // other arrow may be set while the organ is carried.
    setAero(scaled(397, 55), 1, -90, panelLayer);
    pickUp();
    playEffect(kTap);
}

void ChestScene::oldOrganMove(int id) {
    engine::Sprite* organ = piece(id);
    // Height alone decides: once the organ is dragged below 130 it counts as laid on the plate,
    // wherever it is sideways. At exactly 130 it is still carried.
    if (organ->getPositionY() >= kOldOrganLaidBelow) return;
    finishStep(config.setAfterOldOrgan);
    removeArrow(panelLayer, nextArrowTag - 1);
    hint->HideHint();
    playEffect("put in plate.mp3");
    // Remembers where the organ was let down, so the burst stays there while the organ slides on
    // to the plate's centre.
    Vec2 laid = organ->getPosition();
    organ->stopAllActions();
    organ->runAction(seq(spawn(moveTo(0.5, scaled(390, 140)), scaleToDesign(0.5, 0.5f)), delay(0.5),
                         callChangePanelTool()));
    burst(laid, 0.5f);
}

void ChestScene::oldOrganRelease(int id, engine::Sprite* inChest, int tapStage, HintPath again) {
    // Back to the tap stage and not to 0, so the organ in the chest can be tapped and lifted
    // again.
    toolInHand = tapStage;
    removeArrow(panelLayer, nextArrowTag - 1);
    settingPanel->ShowSettingPanel();
    engine::Sprite* organ = piece(id);
    organ->stopAllActions();
    organ->runAction(seq(spawn(easeBackOut(moveTo(0.5, homeOf(id))), scaleToDesign(0.5)), hide(),
                         callTouchOn()));
    // Appears as the carried organ lands and hides, which makes the swap between the two sprites
    // invisible.
    inChest->runAction(seq(delay(0.5), show()));
    rearmHint(again);
}

bool ChestScene::inNewOrganSquare() const {
    engine::Rect square{kNewOrganSquare.origin.x * designX(), kNewOrganSquare.origin.y * designY(),
                        kNewOrganSquare.size.width, kNewOrganSquare.size.height};
    // Tests the finger's own position on the body, not the tool tip.
    return square.containsPoint(bodyPoint);
}

void ChestScene::newOrganPickUp(int id) {
    pulse(piece(id), 1.2f, 1.18f);
    zoomBody({0.5f, 0.6f}, 1.18f);
    hint->HideHint();
}

// Takes back what the pick-up did: the organ goes to its resting place at half size, the arrow set
// in pickTransplantTool is removed and the zoom ends.
void ChestScene::newOrganRelease(int id, HintPath again) {
    sendHome(piece(id), scaled(kNewOrganBack.x, kNewOrganBack.y), 0.5f, nullptr);
    removeArrow(bodyLayer, nextArrowTag - 1);
    zoomBody({0.5f, 0.6f}, 1, {}, false);
    rearmHint(again);
}

bool ChestScene::pickTransplantTool() {
    // config.transplant is dereferenced unchecked here and in the functions below, so they may be
    // called only on a level that has one.
    const Transplant& t = *config.transplant;
    return pickFirst({
        {t.scissors, t.scissorsTool,
         [this, &t] {
             pickUpPulse(piece(t.scissors), piece(t.scissorsShadow));
             hintLayerZ(kHintUnderPanelZ);
             hint->BlinkHint(scaled(t.scissorsBlink));
         }},
        {t.newOrgan, t.newOrganTool,
         [this, &t] {
             setAero(scaled(t.newOrganArrow), 1, -90, bodyLayer);
             hint->HideHint();
             newOrganPickUp(t.newOrgan);
         }},
    });
}

bool ChestScene::moveTransplantTool(int tool) {
    const Transplant& t = *config.transplant;
    if (tool == t.scissorsTool) {
        drag(piece(t.scissors), {-50, 230});
        scissorsDrop();
    } else if (tool == t.newOrganTool) {
        drag(piece(t.newOrgan), {0, 0});
        newOrganDrop();
    } else if (tool == t.oldOrganCarried) {
        // The carried old organ is dragged here like a tool, but its release is in
        // releaseCarriedOrgan, because it returns to a tap stage and not to an empty hand.
        drag(piece(t.oldOrgan), {0, 0});
        oldOrganMove(t.oldOrgan);
    } else {
        return false;
    }
    return true;
}

bool ChestScene::releaseTransplantTool(int tool) {
    const Transplant& t = *config.transplant;
    if (tool == t.scissorsTool) {
        sendHome(piece(t.scissors), homeOf(t.scissors), 1, piece(t.scissorsShadow));
        hintLayerZ(kHintZ);
        rearmHint({kDefaultHintFrom, kDefaultHintTo});
    } else if (tool == t.newOrganTool) {
        // The lift-out hint run backwards: it leads from outside the chest to the place the old
        // organ came from.
        newOrganRelease(t.newOrgan, {t.outOfChest.to, t.outOfChest.from});
    } else {
        return false;
    }
    return true;
}

void ChestScene::scissorsBackToPanel(bool unturn) {
    const Transplant& t = *config.transplant;
    engine::Sprite* scissors = piece(t.scissors);
    scissors->stopAllActions();
    auto* back = easeBackOut(moveTo(0.5, homeOf(t.scissors)));
    // With unturn the scissors also turn back to 0 degrees on the way home.
    engine::Spawn* home = unturn ? spawn(back, rotateTo(0.5, 0), scaleToDesign(0.5))
                                 : spawn(back, scaleToDesign(0.5));
    // They wait 0.2 s, fly for 0.5 s and the panel changes at 1.2 s. The shadow's 0.7 s delay
    // matches the landing.
    scissors->runAction(seq(delay(0.2), show(), home, delay(0.5), callChangePanelTool()));
    engine::Sprite* shadow = piece(t.scissorsShadow);
    shadow->stopAllActions();
    shadow->runAction(seq(delay(0.7), show()));
}

bool ChestScene::releaseCarriedOrgan(int stage, engine::Sprite* inChest) {
    const Transplant& t = *config.transplant;
    if (stage != t.oldOrganCarried) return false;
    oldOrganRelease(t.oldOrgan, inChest, t.oldOrganTap, t.outOfChest);
    return true;
}

void ChestScene::restockTransplant(int set) {
    const Transplant& t = *config.transplant;
    // This set starts with a tap on the organ instead of a tool from the panel, so the stage is
    // entered directly.
    if (set == t.liftOutSet) toolInHand = t.oldOrganTap;
    // The old organ lay on the plate until now; it is hidden as the next set arrives.
    if (set == config.setAfterOldOrgan) piece(t.oldOrgan)->setVisible(false);
}
