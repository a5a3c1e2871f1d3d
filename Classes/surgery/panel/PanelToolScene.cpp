/*
 * Drives a surgery level in which tools rise one at a time from a panel and are dragged onto a
 * body. setPanelTool offers a tool, a touch picks it up, and each drag moves the picture in panel
 * space and an invisible tip in body space, against which the level's hooks test for hits. A
 * release sends the tool home, while ToolComplete marks it done and queues the next offer.
 * toolInHand holds the code of the dragged tool (0 for none) and toolNo the tool being released or
 * completed. A tool's opacity is its state: parked, placed or pickable.
 */
#include "surgery/panel/PanelToolScene.h"

#include <algorithm>

#include "actions/SoundAction.h"
#include "actions/ZorderChange.h"
#include "core/GameApplication.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "shell/StoryView.h"

using engine::Vec2;

namespace {
const char* const kToolPut = "tool put in panel.mp3";
const char* const kPickClick = "tap button.mp3";
}  // namespace

PanelToolScene::PanelToolScene(const FrameConfig& frameConfig)
    : SurgeryScene(frameConfig.screenName), config(frameConfig) {
    // Every per-tool list is as long as the larger of the table and lastTool + 1, so any tool
    // number up to lastTool can index them even when the table is shorter.
    size_t slots = std::max<size_t>(config.tools.size(), config.lastTool + 1);
    panelTools.assign(slots, nullptr);
    toolShadows.assign(slots, nullptr);
    toolCaps.assign(slots, nullptr);
    toolOverlays.assign(slots, nullptr);
    capHomes.assign(slots, Vec2{});
    hintTargets.assign(slots, Vec2{});
    toolState.assign(slots, 0);
    pourEmitters.assign(slots, nullptr);
}

PanelToolScene::~PanelToolScene() = default;

// ---------------------------------------------------------------- geometry

bool PanelToolScene::isTool(int t) const {
    // The picture is tested before panelTools is indexed: instrument gives an empty entry for a
    // number outside the table, so such a number stops there. Before CreatePanel has run this is
    // false for every tool.
    return t >= config.firstTool && t <= config.lastTool && instrument(t).picture != nullptr &&
           panelTools[t] != nullptr;
}

const Instrument& PanelToolScene::instrument(int t) const {
    static const Instrument kNone;
    if (t < 0 || static_cast<size_t>(t) >= config.tools.size()) return kNone;
    const Instrument* is = config.tools[t].instrument;
    return is ? *is : kNone;
}

const PanelToolScene::ToolSpec& PanelToolScene::spec(int t) const {
    static const ToolSpec kNone;
    // The end step is looked up first because it has a row of its own outside the tools table. Any
    // other unknown number gets a default row, so callers need no null check.
    if (t == config.endTool) return config.end;
    if (t < 0 || static_cast<size_t>(t) >= config.tools.size()) return kNone;
    return config.tools[t];
}

engine::Size PanelToolScene::toolSize(int t) const {
    if (!isTool(t)) return {};
    engine::Size s = panelTools[t]->getContentSize();
    return {s.width * designX(), s.height * designY()};
}

Vec2 PanelToolScene::standOf(int t) const {
    const ToolSpec& s = spec(t);
    if (!s.stand) return panelHome;
    return {s.stand->x * designX(), s.stand->y * designY()};
}

Vec2 PanelToolScene::bodyToPanel(Vec2 inBody) const {
    // The two layers can differ in position and scale, so the point goes through world space
    // instead of being copied across.
    return panelLayer->convertToNodeSpace(bodyLayer->convertToWorldSpace(inBody));
}

bool PanelToolScene::tipMeets(const engine::Node* node) const {
    // Bounding boxes are in the parent's space and the tip is a child of bodyLayer, so the node
    // has to be a child of bodyLayer too.
    return node && layerDummy->getBoundingBox().intersectsRect(node->getBoundingBox());
}

engine::CallFuncND* PanelToolScene::callSetPanelTool(int t) {
    return engine::CallFuncND::create(
        [this](engine::Node* node, intptr_t data) { setPanelTool(node, data); }, t);
}

engine::CallFunc* PanelToolScene::callToolComplete() {
    return engine::CallFunc::create([this] { ToolComplete(); });
}

// ---------------------------------------------------------------- build

bool PanelToolScene::beginBuild() {
    if (!beginSurgeryBuild()) return false;
    setTouchEnabled(false);
    setKeypadEnabled(false);

    if (!addSettingPanel(config.settingPanelZ, false)) return false;
    // Set up now but hidden, the panel is only shown when startVocal gets past the story; without
    // this option startVocal does the set-up itself.
    if (config.settingPanelInBuild) {
        settingPanel->setSettingPanel(false, false, 1);
        settingPanel->HideSettingPanel();
    }
    // Runs repeatedly until the story is over, at which point startVocal unschedules itself.
    schedule(&PanelToolScene::startVocal);

    return addHintAndParticles(kHintZ, kParticlesZ);
}

bool PanelToolScene::finishBuild() {
    releaseCount = 0;
    return SurgeryScene::finishBuild();
}

void PanelToolScene::createGuideArrows() {
    const ArrowStyle& style = config.arrows;
    engine::Node* parent = style.onPanel ? static_cast<engine::Node*>(panelLayer) : bodyLayer;
    for (int i = 0; i < style.count; ++i) addGuideArrow(parent, style.z);
}

engine::Sprite* PanelToolScene::addGuideArrow(engine::Node* parent, int z) {
    const ArrowStyle& style = config.arrows;
    auto* arrow = engine::Sprite::create(style.picture);
    arrow->setAnchorPoint(style.anchor);
    arrow->setRotation(style.rotation);
    arrow->setScale(designX(), designY());
    arrow->setPosition(kParkedFar, kParkedFar);
    parent->addChild(arrow, z);
    // The bobbing starts while the arrow is still parked, so placing an arrow later takes no more
    // than setting its position.
    bobArrow(arrow);
    guideArrows.push_back(arrow);
    return arrow;
}

void PanelToolScene::createTipAndTarget(float targetScale) {
    layerDummy = engine::Sprite::create("MovePoint.png");
    layerDummy->setPosition(W() / 2, H() / 2);
    layerDummy->setScale(designX(), designY());
    // Both this sprite and toolTarget exist only for their bounding boxes and positions, so they
    // stay invisible.
    layerDummy->setVisible(false);
    bodyLayer->addChild(layerDummy, kTipZ);

    toolTarget = engine::Sprite::create("MovePoint.png");
    toolTarget->setPosition(W() / 2, H() / 2);
    toolTarget->setScale(targetScale * designX(), targetScale * designY());
    toolTarget->setVisible(false);
    bodyLayer->addChild(toolTarget, kTipZ);
}

void PanelToolScene::createPanelLayer() {
    panelLayer = engine::Layer::create();
    addChild(panelLayer, config.panelLayerZ);
}

void PanelToolScene::fillHintTargets() {
    for (size_t t = 0; t < config.tools.size(); ++t)
        if (config.tools[t].hintTarget) hintTargets[t] = *config.tools[t].hintTarget;
}

void PanelToolScene::CreatePanel() {
    panelPlate = engine::Sprite::create("Panel_plate.png");
    panelPlate->setAnchorPoint({0.5f, 0.5f});
    panelPlate->setScale(designX(), designY());
    panelPlate->setPosition(W() / 2, kBelowScreen * designY());
    panelLayer->addChild(panelPlate);
    // Tools without a stand of their own rest here, so standOf depends on this having been set.
    panelHome = {W() / 2, kPanelHomeY * designY()};

    for (int t = config.firstTool; t <= config.lastTool; ++t) {
        const ToolSpec& s = spec(t);
        const Instrument& is = instrument(t);
        if (!is.picture) continue;
        auto* tool = engine::Sprite::create(is.picture);
        tool->setAnchorPoint(is.anchor);
        tool->setScale(s.scale.x * designX(), s.scale.y * designY());
        // A new tool starts as parked, which keeps pickFirstTool from taking it until raiseTool
        // has made it pickable.
        opacity_state::park(tool);
        tool->setPosition(W() / 2, kBelowScreen * designY());
        panelLayer->addChild(tool, kToolZ);
        panelTools[t] = tool;
        engine::Size size = tool->getContentSize();

        if (is.shadow) {
            auto* shadow = engine::Sprite::create(is.shadow);
            shadow->setAnchorPoint(is.shadowAnchor);
            shadow->setScale(is.shadowScale.x, is.shadowScale.y);
            // The shadow is a child of the tool, so this is in the picture's own unscaled units.
            // With a nudge of (40, 0), a picture 100 wide gets its shadow at (50 + 40, 15) = (90,
            // 15).
            shadow->setPosition(Vec2{size.width / 2, 15} + is.shadowNudge);
            tool->addChild(shadow, kShadowZ);
            toolShadows[t] = shadow;
        }
        if (is.front) {
            auto* front = engine::Sprite::create(is.front);
            front->setPosition(size.width / 2, size.height / 2);
            tool->addChild(front, kBottleFrontZ);
        }
        if (is.emitter) {
            auto* emitter = engine::ParticleSystem::create(is.emitter);
            emitter->setPosition(size.width / 2, size.height - s.emitterDrop);
            emitter->stopSystem();
            tool->addChild(emitter);
            pourEmitters[t] = emitter;
        }
        if (is.overlay) {
            auto* overlay = engine::Sprite::create(is.overlay);
            overlay->setAnchorPoint({0.5f, 1});
            // The liquid starts unseen and gains opacity with each stroke in soakStroke.
            overlay->setOpacity(0);
            overlay->setPosition(size.width / 2.9f, size.height + 3);
            tool->addChild(overlay, kOverlayZ);
            toolOverlays[t] = overlay;
        }
        if (is.cap) {
            auto* cap = engine::Sprite::create(is.cap);
            cap->setScale(designX(), designY());
            cap->setPosition(W() / 2, kBelowScreen * designY());
            // The cap hangs on the panel layer, not on the tool, so that it can fly off by itself
            // while the tool follows the finger. That is also why it is scaled and sunk
            // separately.
            panelLayer->addChild(cap, kCapZ);
            toolCaps[t] = cap;
            capHomes[t] = {s.capHome.x * designX(), s.capHome.y * designY()};
        }
    }
}

// ---------------------------------------------------------------- start

void PanelToolScene::startVocal(float) {
    if (config.logsStoryWait) engine::debugLog("ABC : yes");
    if (isStory) return;
    if (config.logsStoryWait) engine::debugLog("ABC : yes yes");
    if (config.settingPanelInBuild)
        settingPanel->ShowSettingPanel();
    else
        settingPanel->setSettingPanel(false, false, 1);
    // Without this the opening prompt would be played again on each later call.
    unschedule(&PanelToolScene::startVocal);
    vocalId = audio().playEffect(config.openingPrompt);
    scheduleOnce(&PanelToolScene::TouchEnable, kStartInputDelay);
    scheduleOnce(&PanelToolScene::KeyPadEnable, kStartInputDelay);
}

// ---------------------------------------------------------------- the setting panel

void PanelToolScene::showSettings() {
    if (!settingPanel) return;
    // Under the Layer policy the whole setting layer is switched by visibility; otherwise its menu
    // is shown or hidden, and only once that menu exists.
    if (config.settingPolicy == SettingPolicy::Layer)
        settingPanel->setVisible(true);
    else if (settingPanel->panelMenu)
        settingPanel->ShowSettingPanel();
}

void PanelToolScene::hideSettings() {
    if (!settingPanel) return;
    if (config.settingPolicy == SettingPolicy::Layer)
        settingPanel->setVisible(false);
    else if (settingPanel->panelMenu)
        settingPanel->HideSettingPanel();
}

// ---------------------------------------------------------------- offering a tool

void PanelToolScene::setPanelTool(engine::Node*, intptr_t data) {
    int asked = static_cast<int>(data);
    holdTouchOFF(kOfferLock);
    if (config.showPanelOnOffer && asked != 1) showSettings();

    // The level may answer the request with another tool, so everything below works on offer.tool;
    // asked counts only for showing the settings.
    Offer offer = redirectOffer(asked);
    int t = offer.tool;
    if (offer.plateDip) {
        // An offer that dips the plate also starts its tool afresh from state 0.
        if (t >= 0 && static_cast<size_t>(t) < toolState.size()) toolState[t] = 0;
        dipPlate();
    }
    // The offered tool is usually parked itself and gets this move as well. It is over after 0.5
    // s, and raiseTool waits 1.5 s, so the two do not pull against each other.
    sendAwayParkedTools();
    if (isTool(t)) {
        raiseTool(t);
        startPickHint(t);
    }
    placeToolTarget(t);
    onOffer(t);
}

Vec2 PanelToolScene::plateBelow() const {
    return {W() / 2, kBelowScreen * designY()};
}

Vec2 PanelToolScene::plateRest() const {
    return {W() / 2, kPlateRestY * designY()};
}

void PanelToolScene::dipPlate() {
    // The plate waits, sinks and rises, each for kPlateSeconds, while the second sequence plays
    // its sounds alongside.
    panelPlate->runAction(seq(delay(kPlateSeconds), moveTo(kPlateSeconds, plateBelow()),
                              moveTo(kPlateSeconds, plateRest())));
    panelPlate->runAction(seq(delay(config.plateSoundDelay), SoundAction::create(kPlateSound, 0.5f),
                              SoundAction::create(kPlateSound, 0.5f)));
}

void PanelToolScene::sendPlateAway(std::optional<double> soundDelay) {
    // A dip still under way would bring the plate back up after it had been sent off.
    panelPlate->stopAllActions();
    panelPlate->runAction(seq(delay(kPlateSeconds), moveTo(kPlateSeconds, plateBelow())));
    // No value means the plate leaves without a sound.
    if (soundDelay)
        panelPlate->runAction(seq(delay(*soundDelay), SoundAction::create(kPlateSound, 0.5f)));
}

void PanelToolScene::plateBackUp() {
    panelPlate->setPosition(plateBelow());
    panelPlate->runAction(moveTo(kPlateSeconds, plateRest()));
}

void PanelToolScene::sendAwayParkedTools() {
    Vec2 below = plateBelow();
    for (int t = config.firstTool; t <= config.lastTool; ++t) {
        // Tools at placed opacity or above are left where they are, so one lying on the body is
        // not swept off with the rest.
        if (!isTool(t) || panelTools[t]->getOpacity() >= kPlaced) continue;
        // The fade of zero seconds is a way to set the parked opacity once the move has ended.
        panelTools[t]->runAction(seq(easeBackIn(moveTo(0.5, below)), fadeTo(0, kParked)));
        if (toolCaps[t]) {
            Vec2 sunk = capHomes[t] - Vec2{0, kCapSinks * designY()};
            toolCaps[t]->runAction(easeBackIn(moveTo(0.5, sunk)));
        }
    }
}

void PanelToolScene::raiseTool(int t) {
    // The tool becomes pickable 1.5 + 0.5 + 1 = 3 s after the offer, a full second after it has
    // come to rest.
    panelTools[t]->runAction(
        seq(delay(1.5), easeBackOut(moveTo(0.5, standOf(t))), delay(1), fadeTo(0, kPickable)));
    if (toolCaps[t]) toolCaps[t]->runAction(seq(delay(1.5), easeBackOut(moveTo(0.5, capHomes[t]))));
}

void PanelToolScene::startPickHint(int t) {
    if (config.hidesHintBeforeHints) hint->HideHint();
    hint->OneWayHintAnimation(static_cast<float>(kPickHintDelay), kPickHintStartX, kPickHintStartY,
                              hintTargets[t].x, hintTargets[t].y, 100000, 1);
}

void PanelToolScene::placeToolTarget(int t) {
    float mean = meanDesignScale();
    // The scale is reset even for a number that is neither a tool nor the end step; the target's
    // position then stays as it was.
    toolTarget->setScale(mean);
    if (!isTool(t) && t != config.endTool) return;
    const ToolSpec& s = spec(t);
    // A row with no separate height uses one factor for both: targetScale 2 and targetScaleY 0
    // give 2 * mean on each axis.
    float sy = s.targetScaleY != 0 ? s.targetScaleY : s.targetScale;
    toolTarget->setScale(s.targetScale * mean, sy * mean);
    // With neither of these two settings the target stays where an earlier step left it.
    if (s.targetAt == TargetAt::Point)
        toolTarget->setPosition(s.targetPosition.x * designX(), s.targetPosition.y * designY());
    else if (s.targetAt == TargetAt::Custom)
        toolTarget->setPosition(customTargetPosition(t));
}

// ---------------------------------------------------------------- touch

void PanelToolScene::convertTouch(const engine::TouchSet& touches) {
    // Only the first touch counts. The callers have checked that the set is not empty, which
    // front() requires.
    Vec2 world = touches.front()->getLocation();
    touchPoint = convertToNodeSpace(world);
    bodyTouch = bodyLayer->convertToNodeSpace(world);
    panelTouch = panelLayer->convertToNodeSpace(world);
}

void PanelToolScene::ccTouchesBegan(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    convertTouch(touches);
    // Closing before the lock test lets a tap shut the strip even while touch is locked; the late
    // variant at the end is skipped by the lock.
    if (config.subPanelCloseBeforeLock) trySubPanelCloseByTap();
    if (touchLock) return;
    bodyTapBeforeTools();
    pickFirstTool();
    // This runs even when pickFirstTool has just taken a tool, so the level's hook may find
    // toolInHand already set.
    bodyTapAfterTools();
    // The late close comes last, so that a tap that closes the strip cannot also pick the tool
    // that the close has just made pickable; it runs even when this touch picked a tool.
    if (!config.subPanelCloseBeforeLock) trySubPanelCloseByTap();
}

void PanelToolScene::trySubPanelCloseByTap() {
    if (!subPanelLayer) return;
    if (subPanelLayer->isOpenAt(touchPoint) && touchPoint.y > DesignSubPanel::kCloseLineY)
        closeSubPanel();
}

void PanelToolScene::pickFirstTool() {
    for (int t = config.firstTool; t <= config.lastTool; ++t) {
        // Tools are tried in rising number, so where two pickable ones overlap the lower number
        // wins.
        if (!isTool(t) || toolInHand != 0) continue;
        engine::Sprite* tool = panelTools[t];
        if (!opacity_state::isArmed(tool)) continue;
        if (!tool->getBoundingBox().containsPoint(panelTouch)) continue;
        pickTool(t);
        return;
    }
}

void PanelToolScene::pickTool(int t) {
    // The hand is filled first because touchBeganAction works out the tool from it.
    toolInHand = codeOfTool(t);
    touchBeganAction();
    // The release branch in ccTouchesEnded runs only under this lock; without it a picked tool
    // might not be sent home when the finger lifts.
    touchLock = true;
    if (toolShadows[t]) toolShadows[t]->setOpacity(0);
    throwCap(t);
}

void PanelToolScene::throwCap(int t) {
    engine::Sprite* cap = toolCaps[t];
    if (!cap) return;
    bool marker = instrument(t).capKind == CapKind::Marker;
    Vec2 away = capHomes[t] + Vec2{-150, marker ? 0.0f : -200.0f};
    // The throw replaces whatever the cap was doing, so that a return still under way does not
    // fight it over the position.
    cap->stopAllActions();
    // A marker's cap hops level to the left and tilts by 40 degrees; a bottle's cap drops 200
    // lower with a higher hop and no tilt.
    cap->runAction(spawn(rotateTo(0.5, marker ? 40 : 0),
                         engine::JumpTo::create(0.5, away, marker ? 100 : 200, 1)));
}

void PanelToolScene::returnCap(int t, double after) {
    engine::Sprite* cap = toolCaps[t];
    if (!cap) return;
    float height = instrument(t).capKind == CapKind::Marker ? 100 : 200;
    // A quick pick and release can catch the cap in mid-throw. Stopping that first leaves the jump
    // home as the only move, and it ends at capHomes wherever it began.
    cap->stopAllActions();
    cap->runAction(seq(delay(after), spawn(rotateTo(0.5, 0),
                                           engine::JumpTo::create(0.5, capHomes[t], height, 1))));
}

void PanelToolScene::bobArrow(engine::Sprite* arrow) {
    arrow->runAction(engine::RepeatForever::create(
        seq(moveBy(0.3, {0, 20 * designY()}), moveBy(0.3, {0, -20 * designY()}))));
}

void PanelToolScene::parkArrow(int i) {
    // Indexes without an arrow are ignored, so step helpers can pass the number of a mark or
    // stitch even in a level with fewer arrows.
    if (i < 0 || static_cast<size_t>(i) >= guideArrows.size()) return;
    guideArrows[i]->setOpacity(0);
    guideArrows[i]->setPosition(kParkedFar, kParkedFar);
}

void PanelToolScene::touchBeganAction() {
    if (config.settingPolicy == SettingPolicy::Menu) hideSettings();
    int t = toolOfCode(toolInHand);
    // The arrows are reset before runPickColumns and onPick, so that whatever those two do to an
    // arrow is kept.
    resetArrowsOnPick(t);
    hint->HideHint();
    runPickColumns(t);
    onPick(t);
}

void PanelToolScene::runPickColumns(int t) {
    if (!isTool(t)) return;
    const ToolSpec& s = spec(t);
    // The row's click, prompt, arrow and zoom apply only in the state it names, unless it asks for
    // every pick.
    if (s.pickState != kEveryPick && toolState[t] != s.pickState) return;
    if (s.pickClick == Click::BeforePrompt) audio().playEffect(kPickClick);
    if (s.pickPrompt != 0) prompt(s.pickPrompt);
    if (s.pickClick == Click::AfterPrompt) audio().playEffect(kPickClick);
    // A negative targetArrow turns into a huge number here and fails the size test below, which
    // leaves the arrows alone.
    size_t arrow = static_cast<size_t>(config.targetArrow);
    if (s.pickArrow == PickArrow::OnTarget && arrow < guideArrows.size())
        guideArrows[arrow]->setPosition(toolTarget->getPosition());
    if (s.pickZooms) ViewZoomIn();
}

void PanelToolScene::prompt(int n) {
    if (n < 0 || static_cast<size_t>(n) >= config.prompts.size() || !config.prompts[n]) {
        engine::errorLog("prompt %d is not in the level's table", n);
        return;
    }
    checkAndPlayVocalOnce(n, config.prompts[n]);
}

void PanelToolScene::resetArrowsOnPick(int) {
    for (engine::Sprite* arrow : guideArrows) {
        arrow->setScale(designX(), designY());
        // The old bob is dropped before bobArrow adds a new one; otherwise each pick would stack
        // another and the arrow would swing wider.
        arrow->stopAllActions();
        // All arrows turn opaque, but parked ones stay out of sight by position. One hidden by a
        // release kept its place and shows there again.
        arrow->setOpacity(255);
        arrow->setRotation(config.arrows.rotation);
        bobArrow(arrow);
    }
}

void PanelToolScene::ccTouchesMoved(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    convertTouch(touches);
    // The setting layer hides only while something is held: a drag with no tool leaves it.
    if (toolInHand != 0 && config.settingPolicy == SettingPolicy::Layer) hideSettings();
    // The level can claim the drag here, and then neither the tool nor the tip moves.
    if (preDrag()) return;
    if (toolInHand == 0) return;
    movePanelTools(panelTouch);
    // The tip has to move before touchMoveAction, whose hooks compare it with the targets.
    moveLayerDummy(bodyTouch);
    touchMoveAction();
}

void PanelToolScene::movePanelTools(Vec2 inPanel) {
    int t = toolOfCode(toolInHand);
    if (isTool(t)) followFinger(t, inPanel);
    onToolDragged(t);
}

void PanelToolScene::followFinger(int t, Vec2 inPanel) {
    engine::Sprite* tool = panelTools[t];
    if (tool->getZOrder() != kHeldToolZ) panelLayer->reorderChild(tool, kHeldToolZ);
    int state = toolState[t];
    // Bit n of followStates says whether the tool follows in state n: with a mask of binary 10,
    // state 1 gives 1 and follows, while state 0 does not. States outside 0 to 31 never follow, as
    // shifting by them would be undefined.
    bool follows = state >= 0 && state < 32 && (spec(t).followStates >> state & 1u);
    if (follows) {
        engine::Size s = toolSize(t);
        // The offset is worked out from the size on screen, so it grows with the design scale.
        Vec2 offset = spec(t).dragOffset ? spec(t).dragOffset(s.width, s.height) : Vec2{};
        tool->setPosition(inPanel + offset);
    }
}

void PanelToolScene::moveLayerDummy(Vec2 inBody) {
    int t = toolOfCode(toolInHand);
    Vec2 tip = inBody;
    if (isZoomed()) tip += Vec2{kTipZoomShift, kTipZoomShift};
    engine::Size s = toolSize(t);
    if (spec(t).tipOffset) tip += spec(t).tipOffset(s.width, s.height);
    layerDummy->setPosition(tip);
    // A tool's tip size stays for the tools after it until one sets another.
    if (spec(t).tipScale) layerDummy->setScale(*spec(t).tipScale);
}

void PanelToolScene::touchMoveAction() {
    if (config.movesHideHints) {
        hint->HideHint();
        hint->HideRoundHint1();
    }
    // While the body is moving or zooming the targets shift under the finger, so no hits are
    // tested until it rests.
    if (bodyLayer->numberOfRunningActions() > 0) return;
    onMove(toolOfCode(toolInHand));
}

void PanelToolScene::ccTouchesEnded(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    convertTouch(touches);
    showSettings();
    // Moving the tip far off keeps it from touching a target between this release and the next
    // drag.
    layerDummy->setPosition(kParkedFar, kParkedFar);
    // touchHold lets only the first release under a lock through, until setIsTouch runs after
    // kReleaseRearm.
    if (touchLock && !touchHold) {
        onLockedRelease();
        touchHold = true;
        scheduleOnce(&PanelToolScene::setIsTouch, kReleaseRearm);
        // Read after onLockedRelease on purpose. If a step has already emptied the hand, by
        // placing or finishing the tool, the tool is not sent home.
        if (toolInHand != 0) {
            // touchEndAction finds its tool in toolNo, so the number is saved before the hand is
            // emptied.
            toolNo = toolOfCode(toolInHand);
            toolInHand = 0;
            touchEndAction(0);
        }
    }
    if (config.countsReleases)
        engine::debugLog("[%d] ccp(%0.2f*POSX,%0.2f*POSY)", releaseCount, touchPoint.x,
                         touchPoint.y);
    else
        engine::debugLog("ccp(%0.2f*POSX,%0.2f*POSY)", touchPoint.x, touchPoint.y);
    ++releaseCount;
}

void PanelToolScene::touchEndAction(float) {
    int t = toolNo;
    showSettings();
    // The cast makes a negative number fail the size test, which leaves the hint ending at (0, 0).
    Vec2 hintEnd = static_cast<size_t>(t) < hintTargets.size() ? hintTargets[t] : Vec2{};
    if (config.hidesHintBeforeHints) hint->HideHint();
    hint->OneWayHintAnimation(static_cast<float>(kHintAfterRelease), kPickHintStartX,
                              kPickHintStartY, hintEnd.x, hintEnd.y, config.releaseHintRepeats, 1);
    hint->HideRoundHint1();
    // The arrows are only made transparent; they keep their place for the next pick.
    for (engine::Sprite* arrow : guideArrows) arrow->setOpacity(0);
    if (isTool(t)) {
        engine::Sprite* tool = panelTools[t];
        // Anything still moving the tool would compete with the way home.
        tool->stopAllActions();
        sendHome(t);
        if (toolShadows[t])
            toolShadows[t]->runAction(seq(delay(kShadowBackAfterRelease), fadeTo(0.1, 255)));
        returnCap(t, 0);
    }
    onRelease(t);
    toolNo = 0;
}

void PanelToolScene::sendHome(int t) {
    // The tool drops back to its normal depth only on arrival, so it passes over the others on the
    // way, and the sound marks the landing.
    panelTools[t]->runAction(seq(moveTo(kHomeSeconds, standOf(t)), ZorderChange::create(kToolZ),
                                 call(&PanelToolScene::toolPutSFX)));
}

// ---------------------------------------------------------------- completion

void PanelToolScene::ToolComplete(float) {
    // The finished tool is taken from toolNo, so a step has to call letGo or set it some other way
    // before this runs.
    int t = toolNo;
    toolNo = 0;
    showSettings();
    if (isTool(t)) {
        // Brings back a tool that keepAsTapZone made invisible.
        panelTools[t]->setVisible(true);
        // nextOffer is worked out while this sequence is being built, before the state below is
        // set and before onComplete. A level whose next offer depends on this tool's state has to
        // set it earlier, as giveInjection does.
        runCompletionSequence(t);
        if (toolShadows[t])
            toolShadows[t]->runAction(seq(delay(kShadowBackAfterComplete), fadeTo(0.1, 255)));
        returnCap(t, config.completeDelay);
    }
    if (t >= 0 && static_cast<size_t>(t) < toolState.size()) toolState[t] = kDone;
    holdTouchOFF(kCompleteLock);
    particles->ResetParticle(false, burstPoint(t), 0.3f, true);
    onComplete(t);
}

void PanelToolScene::runCompletionSequence(int t) {
    // Fading to the parked opacity is what makes the next offer, half a second later, sweep this
    // tool off the panel.
    panelTools[t]->runAction(seq(delay(config.completeDelay), moveTo(kHomeSeconds, standOf(t)),
                                 ZorderChange::create(kToolZ), call(&PanelToolScene::toolPutSFX),
                                 fadeTo(0.1, kParked), delay(0.5), callSetPanelTool(nextOffer(t))));
}

Vec2 PanelToolScene::burstPoint(int t) {
    const ToolSpec& s = spec(t);
    // Without a point of its own the burst appears in the middle of the screen.
    if (!s.burst) return {W() / 2, H() / 2};
    return {s.burst->x * designX(), s.burst->y * designY()};
}

void PanelToolScene::levelComplete(float burstDelay) {
    particles->ResetParticle(true, {0, 0}, burstDelay, true);
    // The flag is set first so that the panel already knows the level is over when it opens.
    settingPanel->isLevelComplete = true;
    settingPanel->OpenSettingPanel();
}

// ---------------------------------------------------------------- particles and sounds

void PanelToolScene::toolPutSFX() {
    audio().playEffect(kToolPut);
}

void PanelToolScene::startParticles() {
    // The emitter is found through toolNo, which must still name the pouring tool when the action
    // fires.
    if (static_cast<size_t>(toolNo) < pourEmitters.size() && pourEmitters[toolNo])
        pourEmitters[toolNo]->resetSystem();
}

void PanelToolScene::stopParticles() {
    if (static_cast<size_t>(toolNo) < pourEmitters.size() && pourEmitters[toolNo])
        pourEmitters[toolNo]->stopSystem();
}

engine::ParticleSystem* PanelToolScene::addRunOutParticles(const char* file, engine::Node* parent,
                                                           Vec2 position, float scale, int z) {
    auto* system = engine::ParticleSystem::create(file);
    // Left to run out: a system of endless duration would stay for the scene's life.
    if (system->getDuration() < 0) system->setDuration(0.5);
    // The system takes itself out of its parent once it has run out, so a caller should not hold
    // on to the returned pointer.
    system->setAutoRemoveOnFinish(true);
    system->setPosition(position);
    system->setScale(scale);
    parent->addChild(system, z);
    return system;
}

// ---------------------------------------------------------------- the design sub-panel

void PanelToolScene::CreateSubPanel() {
    DesignSubPanel::Owner owner{
        .locked = [this] { return touchLock; },
        .designChosen = [this](int kind, int design) { onDesign(kind, design); },
        .ok = [this] { closeSubPanel(); },
    };
    subPanelLayer =
        DesignSubPanel::create(config.designKinds, config.parksDesignsBesideFirstSlot, owner);
    addChild(subPanelLayer, kSubPanelZ);
}

void PanelToolScene::setSubPanelTexture(int kind) {
    subPanelLayer->setSubPanelTexture(kind);
}

void PanelToolScene::openSubPanel() {
    subPanelLayer->open();
}

void PanelToolScene::closeSubPanel() {
    holdTouchOFF(kSubPanelCloseLock);
    // The level hears of the close before the strip moves, and gets the kind counted from 1.
    onSubPanelClose(subPanelLayer->subPanelKind);
    subPanelLayer->slideOut();
}

// ---------------------------------------------------------------- step helpers

void PanelToolScene::letGo(int t) {
    // Empties the hand but keeps the number, so that the release no longer sends the tool home
    // while ToolComplete and the pour particles can still find it.
    toolNo = t;
    toolInHand = 0;
}

void PanelToolScene::stepDone(int t) {
    letGo(t);
    ToolComplete();
}

void PanelToolScene::stepDone(int t, float lock) {
    stepDone(t);
    // Comes after ToolComplete, which sets a hold of its own, so the step's hold is the later of
    // the two.
    holdTouchOFF(lock);
}

void PanelToolScene::placeOnTarget(int t, Vec2 nudge) {
    parkArrow(0);
    // The target lies in the body's space and the tool in the panel's, so the point has to be
    // converted.
    panelTools[t]->setPosition(bodyToPanel(toolTarget->getPosition()) + nudge);
    // With the hand empty the coming release leaves the tool on the target.
    toolInHand = 0;
    holdTouchOFF(1);
}

void PanelToolScene::placeForDesign(int t, float xShift) {
    // Shifting by half the width puts the left edge of a tool anchored at mid-width on the target:
    // one 120 wide moves 60 to the right.
    placeOnTarget(t, {toolSize(t).width / 2 + xShift, 0});
    // Placed tools are passed over by sendAwayParkedTools but cannot be picked until
    // readyWithDesign arms them.
    opacity_state::markPlaced(panelTools[t]);
    openSubPanel();
}

void PanelToolScene::dropOnSubPanelTarget(int t) {
    if (tipMeets(toolTarget)) placeForDesign(t);
}

bool PanelToolScene::dressWithDesign(int kind, int design, int injection,
                                     std::initializer_list<int> cutters) {
    // The kind counts from 1, as the sub-panel reports it. Any other kind returns false, so the
    // caller knows that nothing was changed.
    if (kind == 1) {
        panelTools[injection]->setTexture(numbered("InjectionOnBody%d.png", design));
    } else if (kind == 2) {
        for (int t : cutters) panelTools[t]->setTexture(numbered("Use_Cutter_%d.png", design));
    } else {
        return false;
    }
    return true;
}

void PanelToolScene::giveInjection(int t) {
    stopRedEffect();
    audio().playEffect("Injection.mp3");
    // Set before stepDone because nextOffer is asked while the completion sequence is built, ahead
    // of the point where ToolComplete sets the same state.
    toolState[t] = kDone;
    panelTools[t]->setTexture(numbered("InjectionOnBody%d_1.png", subPanelLayer->chosenDesign));
    stepDone(t);
}

void PanelToolScene::readyWithDesign(int t) {
    toolState[t] = 1;
    opacity_state::arm(panelTools[t]);
}

void PanelToolScene::hintOntoTool(int t, float above) {
    // The position is read once, so the tool should be at rest; the hint does not follow it.
    Vec2 at = panelTools[t]->getPosition();
    hint->OneWayHintAnimation(0, at.x + 60, at.y + above, at.x + 10, at.y + 10, 10000000, 1);
}

void PanelToolScene::pointArrowsAtStitches(std::span<engine::Sprite* const> points) {
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i]->getOpacity() != 255)
            pointArrow(static_cast<int>(i), points[i]->getPosition(), {0.5f, -110, {-10, 10}});
}

void PanelToolScene::pointArrow(int i, Vec2 at, const ArrowPose& pose) {
    engine::Sprite* arrow = guideArrows[i];
    // Stopping the bob before setting the position makes the new one swing around the exact point.
    arrow->stopAllActions();
    arrow->setPosition(at);
    arrow->setScale(pose.scale * designX(), pose.scale * designY());
    arrow->setRotation(pose.turn);
    arrow->runAction(
        engine::RepeatForever::create(seq(moveBy(0.3, pose.bob), moveBy(0.3, -pose.bob))));
}

void PanelToolScene::makeStitch(int t, int arrow, engine::Sprite* point, float percent,
                                int fountainZ) {
    float done = progressBar->getPercentage();
    // Adds to what the bar shows now: at 40 with a share of 20 it runs to 60.
    progressBar->runAction(engine::ProgressFromTo::create(0.1, done, done + percent));
    audio().playEffect("stitches.mp3");
    parkArrow(arrow);
    engine::Sprite* needle = panelTools[t];
    // A needle still rocking is left alone, so quick stitches do not pile up rotations.
    if (needle->numberOfRunningActions() == 0)
        needle->runAction(seq(rotateTo(0.1, 20), rotateTo(0.1, 0)));
    // Full opacity marks the point as stitched at once, before it has finished growing.
    opacity_state::arm(point);
    point->setScale(0);
    point->runAction(easeBackOut(scaleTo(0.5, designX(), designY())));
    addRunOutParticles("Blood_Fountain.plist", bodyLayer, point->getPosition(), 0.5f, fountainZ);
}

void PanelToolScene::fillUp(engine::ProgressTimer* bar) {
    // A fill still in progress would go on writing its own, lower value.
    bar->stopAllActions();
    bar->runAction(engine::ProgressFromTo::create(0.1, bar->getPercentage(), 100));
}

void PanelToolScene::keepAsTapZone(int t, Vec2 tapZone) {
    parkArrow(0);
    engine::Sprite* tool = panelTools[t];
    tool->setPosition(scaled(tapZone));
    // Picking tests opacity and bounding box but not visibility, so the unseen tool still catches
    // taps in its zone. ToolComplete makes it visible again.
    opacity_state::arm(tool);
    tool->setVisible(false);
}

void PanelToolScene::beginTaps(Vec2 hintAt) {
    toolInHand = 0;
    holdTouchOFF(1);
    hint->BlinkHint(scaled(hintAt), 0.5f);
    // Emptied before it comes in, so that the bar does not appear with the previous step's
    // filling.
    progressBar->setPercentage(0);
    progressBarIn();
}

void PanelToolScene::pourBottle(int t, engine::Sprite* puddle, const Pour& pour) {
    parkArrow(0);
    engine::Sprite* bottle = panelTools[t];
    bottle->setPosition(scaled(pour.bottleAt));
    opacity_state::markPlaced(bottle);
    // The particles start at 0.7 s and stop at 0.7 + 2.5 = 3.2 s, and the bottle is upright at 3.7
    // s, inside the 4 s hold.
    bottle->runAction(seq(rotateTo(0.7, -85), call(&PanelToolScene::startParticles),
                          moveBy(2.5, {0, pour.rise * designY()}),
                          call(&PanelToolScene::stopParticles), rotateTo(0.5, 0)));
    bottle->runAction(seq(delay(pour.soundDelay), SoundAction::create("liquid Drop.mp3", 2.7f)));
    float full = pour.grows * meanDesignScale();
    // Completion comes at puddleDelay + 0.1 + 2.5 s and clears toolNo, which stopParticles still
    // needs at 3.2 s. So puddleDelay has to stay above 0.6.
    puddle->runAction(seq(delay(pour.puddleDelay), fadeTo(0.1, 255), scaleTo(2.5, full, full),
                          callToolComplete()));
    // Done after queuing the actions, which is early enough: the first to read toolNo runs 0.7 s
    // later.
    letGo(t);
    holdTouchOFF(4);
}

void PanelToolScene::soakStroke(int t, engine::Sprite* puddle) {
    playSfx("cotton rub.mp3");
    engine::Sprite* soak = toolOverlays[t];
    soak->setOpacity(static_cast<uint8_t>(std::min(255, soak->getOpacity() + 2)));
    // The puddle needs at least 2 left, because 1 - 2 would wrap round to 255. rubPuddle sees to
    // that by stopping at 9.
    puddle->setOpacity(static_cast<uint8_t>(puddle->getOpacity() - 2));
}

void PanelToolScene::progressBarLeavesFull() {
    progressBarOut();
    // A fill action still running would overwrite the 100 set next.
    progressBar->stopAllActions();
    progressBar->setPercentage(100);
}

void PanelToolScene::rubPuddle(int t, engine::Sprite* puddle) {
    // soakedUp sets the opacity to 0, so strokes after the end stop here and cannot complete the
    // step twice.
    if (puddle->getOpacity() <= 9) return;
    soakStroke(t, puddle);
    // Each stroke takes 2, so a puddle starting at 255 reaches 15 after (255 - 15) / 2 = 120
    // strokes.
    if (puddle->getOpacity() <= 15) soakedUp(t, puddle);
    spreadWhileRubbed(puddle);
}

bool PanelToolScene::tipNear(const engine::Node* node, float side) const {
    Vec2 c = node->getPosition();
    float w = side * designX(), h = side * designY();
    // The square is centred on the node's position and ignores its picture size: side 100 at a
    // design scale of 0.5 reaches 25 to each side.
    engine::Rect square(c.x - w / 2, c.y - h / 2, w, h);
    return layerDummy->getBoundingBox().intersectsRect(square);
}

void PanelToolScene::drawMark(int arrow, engine::Sprite* mark, Vec2 from) {
    audio().playEffect("Marker pen.mp3");
    parkArrow(arrow);
    // Arming is the record that the mark is drawn, so allDrawn can turn true while the last one is
    // still growing.
    opacity_state::arm(mark);
    mark->setScale(from.x, from.y);
    mark->runAction(easeBackOut(scaleTo(0.5, designX(), designY())));
}

bool PanelToolScene::drawMarkerLines(std::span<engine::Sprite* const> lines, Vec2 from) {
    for (size_t i = 0; i < lines.size(); ++i) {
        engine::Sprite* line = lines[i];
        // Lines already drawn are skipped, so they do not replay their sound, but one drag step
        // can draw several that the tip touches together.
        if (opacity_state::isArmed(line) || !tipMeets(line)) continue;
        drawMark(static_cast<int>(i), line, from);
    }
    // Stays true on each later call once all are drawn, and is true for an empty list, so the
    // caller must keep from finishing the step again.
    return allDrawn(lines);
}

bool PanelToolScene::allDrawn(std::span<engine::Sprite* const> marks) {
    return std::all_of(marks.begin(), marks.end(),
                       [](auto* mark) { return opacity_state::isArmed(mark); });
}

void PanelToolScene::spreadWhileRubbed(engine::Sprite* puddle) {
    // Both axes must have reached the design scale. Growth goes in steps of 0.05, so at a design
    // scale of 1 a puddle at 0.98 still grows to 1.03.
    bool full = puddle->getScaleX() >= designX() && puddle->getScaleY() >= designY();
    if (!full && puddle->numberOfRunningActions() == 0)
        puddle->runAction(scaleTo(0.5, puddle->getScaleX() + 0.05f, puddle->getScaleY() + 0.05f));
}

void PanelToolScene::soakedUp(int t, engine::Sprite* puddle) {
    toolOverlays[t]->setOpacity(255);
    puddle->setOpacity(0);
    // Setting the exact design scale also makes the spreadWhileRubbed call that follows in
    // rubPuddle find the puddle full and add no growth.
    puddle->setScale(designX(), designY());
    stepDone(t, 2);
}
