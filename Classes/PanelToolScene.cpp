/*
 * Runs a play screen whose tools rise from a bottom panel, are dragged over a body layer and go
 * home again. setPanelTool sinks parked tools, raises the asked one and sets its target; touches
 * then pick, drag and release it, and ToolComplete sends it home and queues the next offer. What
 * differs between screens comes from config and from hooks such as onPick, onMove and onComplete.
 * The steps share toolInHand, toolNo, the tools' opacities and the touchLock/touchHold pair. The
 * body and panel layers must be created before anything that is put on them.
 */
#include "PanelToolScene.h"

#include <algorithm>
#include <cstdio>

#include "BannerSqueeze.h"
#include "GameApplication.h"
#include "GoogleAnalytics.h"
#include "HintAnimation.h"
#include "Level_Screen.h"
#include "ParticleSetup.h"
#include "RoundFadeTransition.h"
#include "SettingPanel.h"
#include "SoundAction.h"
#include "StoryView.h"
#include "ZorderChange.h"
#include "demoClass.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"

using engine::Vec2;

namespace {
// Z orders compare only among children of one parent: the tool and cap values count inside
// panelLayer, the tip value inside bodyLayer, the front, overlay and shadow values inside a tool's
// sprite.
constexpr int kHintZ = 100000;
constexpr int kParticlesZ = 100000;
constexpr int kRedAlarmZ = 5;
constexpr int kProgressFrameZ = 10;
constexpr int kProgressBarZ = 3;
constexpr int kSubPanelZ = 100;
constexpr int kToolZ = 1;
constexpr int kHeldToolZ = 5;
constexpr int kCapZ = 2;
constexpr int kTipZ = 1000;
constexpr int kBottleFrontZ = 5;
constexpr int kOverlayZ = 1;
constexpr int kShadowZ = -1;

// Mostly design units that are multiplied by the design scale where used; kParkedFar,
// kTipZoomShift and kSubPanelLineY are used as they stand.
constexpr float kBelowScreen = -600;
constexpr float kPlateRestY = 90;
constexpr float kPanelHomeY = 60;
constexpr float kProgressParkedAbove = 80;
constexpr float kParkedFar = 10000;
constexpr float kCapSinks = 540;
constexpr float kTipZoomShift = 25;
constexpr float kSubPanelLineY = 215;

constexpr double kStartInputDelay = 3;
constexpr double kReleaseRearm = 0.6;
constexpr double kOfferLock = 2.5;
constexpr double kCompleteLock = 2.5;
constexpr double kSubPanelCloseLock = 1;
constexpr double kPaceSeconds = 0.5;
constexpr double kZoomSeconds = 0.5;
constexpr double kHomeSeconds = 0.5;
// Just under the 0.5 s of the move home, so the shadow fades in as the tool lands. The completion
// value below fits a completeDelay of 1 s in the same way and does not follow config.
constexpr double kShadowBackAfterRelease = 0.49;
constexpr double kShadowBackAfterComplete = 1.49;
constexpr double kHintAfterRelease = 0.49;
constexpr double kPickHintDelay = 1.99;
constexpr double kPageBlock = 1.5;
constexpr double kWayBackSeconds = 1.5;

const Vec2 kPickHintStart{401.02f, 96.61f};
constexpr int kDesignButtons = 10;
constexpr int kDesignsPerPage = 3;

// Page and OK tags lie above the design tags 1 to 10, so MenuSelector can tell the buttons apart
// by tag alone.
constexpr int kPreviousTag = 20;
constexpr int kNextTag = 30;
constexpr int kOkTag = 40;
constexpr uint8_t kPageButtonDim = 150;

const char* const kPlateSound = "panel Entry & Exit.mp3";
const char* const kClick = "Other button.mp3";

engine::AudioEngine& audio() {
    return engine::AudioEngine::instance();
}

std::string formatted(const char* pattern, int n) {
    // The pattern must take exactly one int; text beyond 127 characters is cut off.
    char text[128];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}
}  // namespace

PanelToolScene::PanelToolScene(const FrameConfig& frameConfig) : config(frameConfig) {
    // Every per-tool array gets a slot for each index up to lastTool, even when config lists fewer
    // tools: 5 entries with lastTool 6 give 7 slots. Code that has checked isTool can therefore
    // index them all.
    size_t slots = std::max<size_t>(config.tools.size(), config.lastTool + 1);
    panelTools.assign(slots, nullptr);
    toolShadows.assign(slots, nullptr);
    toolCaps.assign(slots, nullptr);
    toolOverlays.assign(slots, nullptr);
    capHomes.assign(slots, Vec2{});
    hintTargets.assign(slots, Vec2{});
    toolState.assign(slots, 0);
    pourEmitters.assign(slots, nullptr);
    // Slot 0 stays null so that a design's index equals its menu tag.
    designButtons.assign(kDesignButtons + 1, nullptr);
}

PanelToolScene::~PanelToolScene() = default;

// ---------------------------------------------------------------- design frame

float PanelToolScene::designX() const {
    return designScaleX();
}
float PanelToolScene::designY() const {
    return designScaleY();
}
float PanelToolScene::meanDesignScale() const {
    return (designScaleX() + designScaleY()) / 2;
}
float PanelToolScene::W() const {
    return My_ScreenSize.width;
}
float PanelToolScene::H() const {
    return My_ScreenSize.height;
}

// True only once CreatePanel has made the sprite, so this is the guard to pass before touching
// panelTools[t]. The bounds test on config.tools must come before the lookup.
bool PanelToolScene::isTool(int t) const {
    return t >= config.firstTool && t <= config.lastTool &&
           static_cast<size_t>(t) < config.tools.size() && config.tools[t].picture != nullptr &&
           panelTools[t] != nullptr;
}

// The end tool is looked up first because its spec lives outside the tools array. An index out of
// range yields an empty default spec, so callers can read fields without a null check.
const PanelToolScene::ToolSpec& PanelToolScene::spec(int t) const {
    static const ToolSpec kNone;
    if (t == config.endTool) return config.end;
    if (t < 0 || static_cast<size_t>(t) >= config.tools.size()) return kNone;
    return config.tools[t];
}

// Scaled size as seen on the panel; zero for anything that is not a tool, which makes size-based
// offsets start from zero.
engine::Size PanelToolScene::toolSize(int t) const {
    if (!isTool(t)) return {};
    engine::Size s = panelTools[t]->getContentSize();
    return {s.width * designX(), s.height * designY()};
}

// A tool without a stand of its own rests at panelHome, which CreatePanel sets.
Vec2 PanelToolScene::standOf(int t) const {
    const ToolSpec& s = spec(t);
    if (!s.stand) return panelHome;
    return {s.stand->x * designX(), s.stand->y * designY()};
}

// Goes through world space because the body layer may be zoomed while the panel layer is not.
Vec2 PanelToolScene::bodyToPanel(Vec2 inBody) const {
    return panelLayer->convertToNodeSpace(bodyLayer->convertToWorldSpace(inBody));
}

// Both boxes are in their parents' coordinates, so the node has to be a direct child of bodyLayer
// for the comparison to mean anything.
bool PanelToolScene::tipMeets(const engine::Node* node) const {
    return node && layerDummy->getBoundingBox().intersectsRect(node->getBoundingBox());
}

// Any scale other than the resting one counts, so this is also true during the opening shrink and
// while a zoom is still easing in or out.
bool PanelToolScene::isZoomed() const {
    return bodyLayer->getScaleX() != bodyScale.x;
}

// The callback holds a bare this, so the action must run on a node that does not outlive the
// scene, such as one of its own tools.
engine::CallFunc* PanelToolScene::call(void (PanelToolScene::*fn)()) {
    return engine::CallFunc::create([this, fn] { (this->*fn)(); });
}

engine::CallFuncND* PanelToolScene::callSetPanelTool(int t) {
    return engine::CallFuncND::create(
        [this](engine::Node* node, intptr_t data) { setPanelTool(node, data); }, t);
}

// ToolComplete reads toolNo when the action fires, not when it is created, so toolNo must name the
// tool at that moment.
engine::CallFunc* PanelToolScene::callToolComplete() {
    return engine::CallFunc::create([this] { ToolComplete(); });
}

// ---------------------------------------------------------------- build

bool PanelToolScene::beginBuild() {
    // Input stays off from here until the delayed enabling in startVocal. Each part that cannot be
    // created ends the build with false, which the caller has to pass on.
    if (!Layer::init()) return false;
    demoClass::VESKPromotion_ShowHomeScreenPopup(false);
    setTouchEnabled(false);
    setKeypadEnabled(false);

    settingPanel = SettingPanel::create();
    if (!settingPanel) return false;
    addChild(settingPanel, config.settingPanelZ);
    // With this flag the panel is set up now and hidden until startVocal shows it; without it,
    // startVocal does the set-up.
    if (config.settingPanelInBuild) {
        settingPanel->setSettingPanel(false, false, 1);
        settingPanel->HideSettingPanel();
    }
    // Scheduled without an interval, so it keeps polling until the story is over and then
    // unschedules itself.
    schedule(&PanelToolScene::startVocal);

    hint = HintAnimation::create();
    particles = ParticleSetup::create();
    if (!hint || !particles) return false;
    addChild(hint, kHintZ);
    addChild(particles, kParticlesZ);
    return true;
}

void PanelToolScene::createRedAlarm() {
    redAlarm = engine::Sprite::create("Screen_Red.png");
    redAlarm->setPosition(W() / 2, H() / 2);
    redAlarm->setScale(designX(), designY());
    addChild(redAlarm, kRedAlarmZ);
    // Comes last because it starts actions on the sprite made above.
    setRedEffect();
}

void PanelToolScene::createProgressBar() {
    progressBarFrame = engine::Sprite::create("ProgerssBar_1.png");
    progressBarFrame->setPosition(W() / 2, H() + kProgressParkedAbove * designY());
    progressBarFrame->setScale(designX(), designY());
    addChild(progressBarFrame, kProgressFrameZ);

    progressBar = engine::ProgressTimer::create(engine::Sprite::create("ProgerssBar_2.png"));
    progressBar->setScale(designX(), designY());
    engine::Size frame = progressBarFrame->getContentSize();
    // The bar is a child of the frame, so this is in the frame's own points, shifted 6 left and 14
    // up from its middle.
    progressBar->setPosition(frame.width / 2 - 6, frame.height / 2 + 14);
    // Midpoint x 0 together with a change rate on x only makes the bar fill from left to right.
    progressBar->setMidpoint({0, 1});
    progressBar->setBarChangeRate({1, 0});
    progressBar->setType(engine::ProgressTimer::Type::Bar);
    progressBar->setPercentage(0);
    progressBarFrame->addChild(progressBar, kProgressBarZ);
}

void PanelToolScene::createBodyLayer() {
    bodyLayer = engine::Layer::create();
    addChild(bodyLayer, 0);
    bodyLayer->setScale(1.2f);
    // The view opens enlarged, holds for 1 s and shrinks for 1 s. It has settled after 2 s, before
    // the 3 s input delay can have passed.
    bodyLayer->runAction(seq(delay(1), scaleTo(1, 1, 1)));
    // The resting scale, not the current one; isZoomed and both zoom methods measure against it.
    bodyScale = {1, 1};
}

void PanelToolScene::createGuideArrows() {
    const ArrowStyle& style = config.arrows;
    // The chosen parent layer must already exist when the arrows are made.
    engine::Node* parent = style.onPanel ? static_cast<engine::Node*>(panelLayer) : bodyLayer;
    for (int i = 0; i < style.count; ++i) {
        auto* arrow = engine::Sprite::create(style.picture);
        arrow->setAnchorPoint(style.anchor);
        arrow->setRotation(style.rotation);
        arrow->setScale(designX(), designY());
        // Arrows wait far off the screen until something positions them.
        arrow->setPosition(kParkedFar, kParkedFar);
        parent->addChild(arrow, style.z);
        bobArrow(arrow);
        guideArrows.push_back(arrow);
    }
}

// Makes two invisible markers on the body layer: layerDummy follows the held tool's tip and
// toolTarget marks where it should work. They are never drawn, but their boxes still serve for hit
// tests. The target scale given here lasts only until the next placeToolTarget.
void PanelToolScene::createTipAndTarget(float targetScale) {
    layerDummy = engine::Sprite::create("MovePoint.png");
    layerDummy->setPosition(W() / 2, H() / 2);
    layerDummy->setScale(designX(), designY());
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
    // Hint targets are copied without design scaling; a tool that has none keeps the zero point.
    for (size_t t = 0; t < config.tools.size(); ++t)
        if (config.tools[t].hintTarget) hintTargets[t] = *config.tools[t].hintTarget;
}

// Needs panelLayer. Everything starts below the screen and is brought up later by the offers.
void PanelToolScene::CreatePanel() {
    panelPlate = engine::Sprite::create("Panel_plate.png");
    panelPlate->setAnchorPoint({0.5f, 0.5f});
    panelPlate->setScale(designX(), designY());
    panelPlate->setPosition(W() / 2, kBelowScreen * designY());
    panelLayer->addChild(panelPlate);
    panelHome = {W() / 2, kPanelHomeY * designY()};

    for (int t = config.firstTool; t <= config.lastTool; ++t) {
        const ToolSpec& s = spec(t);
        // A spec without a picture leaves its slots null, and isTool then reports false for that
        // index.
        if (!s.picture) continue;
        auto* tool = engine::Sprite::create(s.picture);
        tool->setAnchorPoint(s.anchor);
        tool->setScale(designX(), designY());
        // Opacity doubles as the tool's state: pickFirstTool accepts only kPickable, and
        // sendAwayParkedTools sinks whatever is below kPlaced. Changing it for looks alone changes
        // what can be picked.
        tool->setOpacity(kParked);
        tool->setPosition(W() / 2, kBelowScreen * designY());
        panelLayer->addChild(tool, kToolZ);
        panelTools[t] = tool;
        engine::Size size = tool->getContentSize();

        if (s.shadow) {
            auto* shadow = engine::Sprite::create(s.shadow);
            shadow->setAnchorPoint(s.shadowAnchor);
            shadow->setScale(s.shadowScale.x, s.shadowScale.y);
            // Children of the tool are placed in its own unscaled points; the tool's scale carries
            // over to them.
            shadow->setPosition(Vec2{size.width / 2, 15} + s.shadowNudge);
            tool->addChild(shadow, kShadowZ);
            toolShadows[t] = shadow;
        }
        if (s.front) {
            auto* front = engine::Sprite::create(s.front);
            front->setPosition(size.width / 2, size.height / 2);
            tool->addChild(front, kBottleFrontZ);
        }
        if (s.emitter) {
            auto* emitter = engine::ParticleSystem::create(s.emitter);
            emitter->setPosition(size.width / 2, size.height - 25);
            // Kept silent until startParticles resets it.
            emitter->stopSystem();
            tool->addChild(emitter);
            pourEmitters[t] = emitter;
        }
        if (s.overlay) {
            auto* overlay = engine::Sprite::create(s.overlay);
            overlay->setAnchorPoint({0.5f, 1});
            // Starts fully transparent; toolOverlays keeps it at hand for a later fade.
            overlay->setOpacity(0);
            overlay->setPosition(size.width / 2.9f, size.height + 3);
            tool->addChild(overlay, kOverlayZ);
            toolOverlays[t] = overlay;
        }
        // The cap is a child of the panel, not of the tool, so it can fly off while the tool is
        // dragged. Its z of 2 puts it over a resting tool (1) and under a held one (5).
        if (s.cap) {
            auto* cap = engine::Sprite::create(s.cap);
            cap->setScale(designX(), designY());
            cap->setPosition(W() / 2, kBelowScreen * designY());
            panelLayer->addChild(cap, kCapZ);
            toolCaps[t] = cap;
            capHomes[t] = {s.capHome.x * designX(), s.capHome.y * designY()};
        }
    }
}

// ---------------------------------------------------------------- start

void PanelToolScene::startVocal(float) {
    if (config.logsStoryWait) engine::debugLog("ABC : yes");
    // While the story runs, nothing below happens and the next tick tries again.
    if (isStory) return;
    if (config.logsStoryWait) engine::debugLog("ABC : yes yes");
    if (config.settingPanelInBuild)
        settingPanel->ShowSettingPanel();
    else
        settingPanel->setSettingPanel(false, false, 1);
    // Without this the prompt would start again on every tick.
    unschedule(&PanelToolScene::startVocal);
    vocalId = audio().playEffect(config.openingPrompt);
    scheduleOnce(&PanelToolScene::TouchEnable, kStartInputDelay);
    scheduleOnce(&PanelToolScene::KeyPadEnable, kStartInputDelay);
}

void PanelToolScene::TouchEnable(float) {
    setTouchEnabled(true);
}

void PanelToolScene::KeyPadEnable(float) {
    setKeypadEnabled(true);
}

// ---------------------------------------------------------------- the setting panel

void PanelToolScene::showSettings() {
    if (!settingPanel) return;
    // The Layer policy switches the whole panel's visibility; the others go through the panel's
    // own show and hide, and only when it has a menu.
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
    // data is the number of the tool to offer. It also arrives here from the end of a completion
    // sequence.
    int asked = static_cast<int>(data);
    // The 2.5 s lock ends before the tool is ready at 3 s; in between, its opacity is what keeps
    // it from being picked.
    holdTouchOFF(kOfferLock);
    if (config.showPanelOnOffer && asked != 1) showSettings();

    // The hook may swap the asked tool for another, so everything after this uses offer.tool
    // rather than asked.
    Offer offer = redirectOffer(asked);
    int t = offer.tool;
    if (offer.plateDip) {
        // A dip of the plate starts the tool over, so its progress goes back to state 0.
        if (t >= 0 && static_cast<size_t>(t) < toolState.size()) toolState[t] = 0;
        dipPlate();
    }
    // The raised tool may itself be parked and then gets both sequences: down from 0 to 0.5 s and
    // up from 1.5 to 2 s. The 1.5 s wait in raiseTool keeps the two moves from overlapping.
    sendAwayParkedTools();
    if (isTool(t)) {
        raiseTool(t);
        startPickHint(t);
    }
    // Also runs when t is no tool, because the end tool has a target although nothing rises for
    // it.
    placeToolTarget(t);
    onOffer(t);
}

void PanelToolScene::dipPlate() {
    Vec2 below{W() / 2, kBelowScreen * designY()};
    Vec2 rest{W() / 2, kPlateRestY * designY()};
    // Waits 0.5 s, sinks until 1 s and is back at 1.5 s, just when raiseTool starts moving the
    // tool up.
    panelPlate->runAction(seq(delay(0.5), moveTo(0.5, below), moveTo(0.5, rest)));
    panelPlate->runAction(seq(delay(config.plateSoundDelay), SoundAction::create(kPlateSound, 0.5f),
                              SoundAction::create(kPlateSound, 0.5f)));
}

void PanelToolScene::sendAwayParkedTools() {
    Vec2 below{W() / 2, kBelowScreen * designY()};
    for (int t = config.firstTool; t <= config.lastTool; ++t) {
        // Tools at kPlaced or above have been put to use and stay where they are.
        if (!isTool(t) || panelTools[t]->getOpacity() >= kPlaced) continue;
        panelTools[t]->runAction(seq(easeBackIn(moveTo(0.5, below)), fadeTo(0, kParked)));
        if (toolCaps[t]) {
            // A cap sinks straight down from its own home, so it keeps its x for the next rise.
            Vec2 sunk = capHomes[t] - Vec2{0, kCapSinks * designY()};
            toolCaps[t]->runAction(easeBackIn(moveTo(0.5, sunk)));
        }
    }
}

// The tool starts at 1.5 s, arrives at 2 s and becomes pickable at 3 s; the instant fade at the
// end is what opens it to pickFirstTool.
void PanelToolScene::raiseTool(int t) {
    panelTools[t]->runAction(
        seq(delay(1.5), easeBackOut(moveTo(0.5, standOf(t))), delay(1), fadeTo(0, kPickable)));
    if (toolCaps[t]) toolCaps[t]->runAction(seq(delay(1.5), easeBackOut(moveTo(0.5, capHomes[t]))));
}

void PanelToolScene::startPickHint(int t) {
    if (config.hidesHintBeforeHints) hint->HideHint();
    // The 1.99 s passed here match the tool's arrival at 2 s.
    hint->OneWayHintAnimation(static_cast<float>(kPickHintDelay), kPickHintStart.x,
                              kPickHintStart.y, hintTargets[t].x, hintTargets[t].y, 100000, 1);
}

// Sizes and places the marker for the offered tool. When t is neither a tool nor the end tool,
// only the scale is reset and the position stays.
void PanelToolScene::placeToolTarget(int t) {
    float mean = meanDesignScale();
    toolTarget->setScale(mean);
    if (!isTool(t) && t != config.endTool) return;
    const ToolSpec& s = spec(t);
    // A targetScaleY of 0 means "same as targetScale": 2 and 0 give 2 by 2, while 2 and 3 give 2
    // by 3, each times the mean design scale.
    float sy = s.targetScaleY != 0 ? s.targetScaleY : s.targetScale;
    toolTarget->setScale(s.targetScale * mean, sy * mean);
    // Any other targetAt value leaves the marker where the previous offer put it.
    if (s.targetAt == TargetAt::Point)
        toolTarget->setPosition(s.targetPosition.x * designX(), s.targetPosition.y * designY());
    else if (s.targetAt == TargetAt::Custom)
        toolTarget->setPosition(customTargetPosition(t));
}

// ---------------------------------------------------------------- touch

void PanelToolScene::convertTouch(const engine::TouchSet& touches) {
    // Only the first touch counts, and callers must have ruled out an empty set. The point is kept
    // in three spaces: the scene's for the sub-panel, the body's for the tip and the panel's for
    // the tools.
    Vec2 world = touches.front()->getLocation();
    touchPoint = convertToNodeSpace(world);
    bodyTouch = bodyLayer->convertToNodeSpace(world);
    panelTouch = panelLayer->convertToNodeSpace(world);
}

void PanelToolScene::ccTouchesBegan(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    convertTouch(touches);
    // Closing first lets a tap shut the sub-panel even while touches are locked. The close sets
    // the lock itself, so that same tap ends at the next line; in the other order it goes on to
    // the tools.
    if (config.subPanelCloseBeforeLock) trySubPanelCloseByTap();
    if (touchLock) return;
    if (!config.subPanelCloseBeforeLock) trySubPanelCloseByTap();
    bodyTapBeforeTools();
    pickFirstTool();
}

void PanelToolScene::trySubPanelCloseByTap() {
    if (!subPanelLayer) return;
    // A closed sub-panel is parked two screen widths to the right, so its box cannot contain a
    // touch on the screen.
    bool open = subPanelLayer->getBoundingBox().containsPoint(touchPoint);
    // Taps are ignored while it slides, which stops a second close, and below the line, where the
    // strip with the buttons lies.
    if (open && subPanelLayer->numberOfRunningActions() == 0 && touchPoint.y > kSubPanelLineY)
        closeSubPanel();
}

// Where boxes overlap, the lowest tool number wins. A toolInHand of 0 means an empty hand, so
// codeOfTool must not give 0 for a real tool.
void PanelToolScene::pickFirstTool() {
    for (int t = config.firstTool; t <= config.lastTool; ++t) {
        if (!isTool(t) || toolInHand != 0) continue;
        engine::Sprite* tool = panelTools[t];
        if (tool->getOpacity() != kPickable) continue;
        if (!tool->getBoundingBox().containsPoint(panelTouch)) continue;
        pickTool(t);
        return;
    }
}

void PanelToolScene::pickTool(int t) {
    // Set before touchBeganAction, which works out the picked tool from it.
    toolInHand = codeOfTool(t);
    touchBeganAction();
    // Locks without touchHold. That difference is how ccTouchesEnded tells a pick from a timed
    // lock.
    touchLock = true;
    if (toolShadows[t]) toolShadows[t]->setOpacity(0);
    throwCap(t);
}

// A marker's cap flies 150 left while turning 40 degrees; other caps go 150 left and 200 down
// without turning. Stopping the old actions lets the throw start from wherever a returning cap
// happens to be.
void PanelToolScene::throwCap(int t) {
    engine::Sprite* cap = toolCaps[t];
    if (!cap) return;
    bool marker = spec(t).capKind == CapKind::Marker;
    Vec2 away = capHomes[t] + Vec2{-150, marker ? 0.0f : -200.0f};
    cap->stopAllActions();
    cap->runAction(spawn(rotateTo(0.5, marker ? 40 : 0),
                         engine::JumpTo::create(0.5, away, marker ? 100 : 200, 1)));
}

// Cancels a throw still in flight, waits the given seconds, then jumps the cap home and turns it
// upright.
void PanelToolScene::returnCap(int t, double after) {
    engine::Sprite* cap = toolCaps[t];
    if (!cap) return;
    float height = spec(t).capKind == CapKind::Marker ? 100 : 200;
    cap->stopAllActions();
    cap->runAction(seq(delay(after), spawn(rotateTo(0.5, 0),
                                           engine::JumpTo::create(0.5, capHomes[t], height, 1))));
}

void PanelToolScene::bobArrow(engine::Sprite* arrow) {
    // The moves are relative, so the arrow bobs around whatever position it is given.
    arrow->runAction(engine::RepeatForever::create(
        seq(moveBy(0.3, {0, 20 * designY()}), moveBy(0.3, {0, -20 * designY()}))));
}

void PanelToolScene::parkArrow(int i) {
    // An index outside the list is ignored, so callers need not know how many arrows config asked
    // for.
    if (i < 0 || static_cast<size_t>(i) >= guideArrows.size()) return;
    guideArrows[i]->setOpacity(0);
    guideArrows[i]->setPosition(kParkedFar, kParkedFar);
}

void PanelToolScene::touchBeganAction() {
    if (config.settingPolicy == SettingPolicy::Menu) hideSettings();
    for (engine::Sprite* arrow : guideArrows) {
        arrow->setScale(designX(), designY());
        arrow->stopAllActions();
        // All arrows become opaque here, but those still parked far away remain out of sight.
        arrow->setOpacity(255);
        arrow->setRotation(config.arrows.rotation);
        bobArrow(arrow);
    }
    hint->HideHint();
    // Hooks receive the tool's number, while toolInHand holds its code.
    onPick(toolOfCode(toolInHand));
}

void PanelToolScene::ccTouchesMoved(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    convertTouch(touches);
    // Under the Layer policy the settings hide on the first movement; under Menu they already hid
    // on the pick.
    if (config.settingPolicy == SettingPolicy::Layer) hideSettings();
    // Runs on every move, even with an empty hand.
    preDrag();
    if (toolInHand == 0) return;
    movePanelTools(panelTouch);
    // The tip is moved before touchMoveAction so that onMove tests the current position.
    moveLayerDummy(bodyTouch);
    touchMoveAction();
}

void PanelToolScene::movePanelTools(Vec2 inPanel) {
    int t = toolOfCode(toolInHand);
    if (!isTool(t)) return;
    engine::Sprite* tool = panelTools[t];
    // Lifts the held tool over its neighbours once; later moves find the z already set.
    if (tool->getZOrder() != kHeldToolZ) panelLayer->reorderChild(tool, kHeldToolZ);
    int state = toolState[t];
    // followStates is a bit set of the states in which the tool follows the finger: 5 (binary 101)
    // means states 0 and 2 but not 1. The range check comes first because shifting by 32 or more
    // is undefined.
    bool follows = state >= 0 && state < 32 && (spec(t).followStates >> state & 1u);
    if (!follows) return;
    engine::Size s = toolSize(t);
    Vec2 offset = spec(t).dragOffset ? spec(t).dragOffset(s.width, s.height) : Vec2{};
    tool->setPosition(inPanel + offset);
}

// The tip follows the finger even in states where the tool itself stays put. It is the touch in
// body space, moved by 25 on both axes when zoomed and then by the tool's own tip offset.
void PanelToolScene::moveLayerDummy(Vec2 inBody) {
    int t = toolOfCode(toolInHand);
    Vec2 tip = inBody;
    if (isZoomed()) tip += Vec2{kTipZoomShift, kTipZoomShift};
    engine::Size s = toolSize(t);
    if (spec(t).tipOffset) tip += spec(t).tipOffset(s.width, s.height);
    layerDummy->setPosition(tip);
}

void PanelToolScene::touchMoveAction() {
    hint->HideHint();
    hint->HideRoundHint1();
    // No work is reported while the body layer is zooming, since positions on it are still
    // changing.
    if (bodyLayer->numberOfRunningActions() > 0) return;
    onMove(toolOfCode(toolInHand));
}

void PanelToolScene::ccTouchesEnded(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    convertTouch(touches);
    showSettings();
    // Takes the tip away from every target, so tipMeets cannot succeed between drags.
    layerDummy->setPosition(kParkedFar, kParkedFar);
    // Lock without hold means a tool was picked; during a timed lock both are set and a release
    // changes nothing here.
    if (touchLock && !touchHold) {
        onLockedRelease();
        touchHold = true;
        // 0.6 s is a little longer than the 0.5 s move home, so the tool is back before the next
        // pick.
        scheduleOnce(&PanelToolScene::setIsTouch, kReleaseRearm);
        if (toolInHand != 0) {
            // The hand is emptied first; during the release handling the tool is known only
            // through toolNo.
            toolNo = toolOfCode(toolInHand);
            toolInHand = 0;
            touchEndAction();
        }
    }
    if (config.countsReleases)
        engine::debugLog("[%d] ccp(%0.2f*POSX,%0.2f*POSY)", releaseCount, touchPoint.x,
                         touchPoint.y);
    else
        engine::debugLog("ccp(%0.2f*POSX,%0.2f*POSY)", touchPoint.x, touchPoint.y);
    ++releaseCount;
}

void PanelToolScene::touchEndAction() {
    int t = toolNo;
    showSettings();
    // The cast turns a negative number into a huge one, so this single test covers both ends of
    // the range.
    Vec2 hintEnd = static_cast<size_t>(t) < hintTargets.size() ? hintTargets[t] : Vec2{};
    if (config.hidesHintBeforeHints) hint->HideHint();
    hint->OneWayHintAnimation(static_cast<float>(kHintAfterRelease), kPickHintStart.x,
                              kPickHintStart.y, hintEnd.x, hintEnd.y, config.releaseHintRepeats, 1);
    hint->HideRoundHint1();
    for (engine::Sprite* arrow : guideArrows) arrow->setOpacity(0);
    if (isTool(t)) {
        engine::Sprite* tool = panelTools[t];
        tool->stopAllActions();
        // The z drops back only after arrival, so the tool slides home above the others. Its
        // opacity is untouched, which leaves it pickable.
        tool->runAction(seq(moveTo(kHomeSeconds, standOf(t)), ZorderChange::create(kToolZ),
                            call(&PanelToolScene::toolPutSFX)));
        if (toolShadows[t])
            toolShadows[t]->runAction(seq(delay(kShadowBackAfterRelease), fadeTo(0.1, 255)));
        returnCap(t, 0);
    }
    onRelease(t);
    // toolNo is valid during onRelease only; a completion that fires later sees 0 unless toolNo is
    // set again.
    toolNo = 0;
}

// ---------------------------------------------------------------- the touch lock

void PanelToolScene::holdTouchOFF(float seconds) {
    // Restarts the timer, so the latest call decides when the lock ends, not the longest one: 2.5
    // s followed at 0.2 s by a call for 1 s unlocks at 1.2 s.
    touchLock = true;
    touchHold = true;
    unschedule(&PanelToolScene::setIsTouch);
    scheduleOnce(&PanelToolScene::setIsTouch, secondsOf(seconds));
}

void PanelToolScene::setIsTouch(float) {
    touchLock = false;
    touchHold = false;
}

// ---------------------------------------------------------------- completion

void PanelToolScene::ToolComplete(float) {
    // Read and cleared at once, so a later call does not complete the same tool again.
    int t = toolNo;
    toolNo = 0;
    showSettings();
    if (isTool(t)) {
        // The tool may have been hidden while it was working, and the trip home has to be seen.
        panelTools[t]->setVisible(true);
        runCompletionSequence(t);
        if (toolShadows[t])
            toolShadows[t]->runAction(seq(delay(kShadowBackAfterComplete), fadeTo(0.1, 255)));
        returnCap(t, config.completeDelay);
    }
    if (t >= 0 && static_cast<size_t>(t) < toolState.size()) toolState[t] = kDone;
    // With a completeDelay of 1 s the next offer comes after 2.1 s and renews the lock before
    // these 2.5 s are over. A completeDelay above 1.4 s would leave a gap with touches open.
    holdTouchOFF(kCompleteLock);
    particles->ResetParticle(false, burstPoint(t), 0.3f, true);
    onComplete(t);
}

void PanelToolScene::runCompletionSequence(int t) {
    // nextOffer is asked while the sequence is being built, before the tool is marked done and
    // before onComplete runs. Fading to kParked ahead of the offer is what lets
    // sendAwayParkedTools sink this tool.
    panelTools[t]->runAction(seq(delay(config.completeDelay), moveTo(kHomeSeconds, standOf(t)),
                                 ZorderChange::create(kToolZ), call(&PanelToolScene::toolPutSFX),
                                 fadeTo(0.1, kParked), delay(0.5), callSetPanelTool(nextOffer(t))));
}

// Without a burst point in the spec, the particles appear in the middle of the screen.
Vec2 PanelToolScene::burstPoint(int t) {
    const ToolSpec& s = spec(t);
    if (!s.burst) return {W() / 2, H() / 2};
    return {s.burst->x * designX(), s.burst->y * designY()};
}

void PanelToolScene::levelComplete() {
    hint->HideHint();
    particles->ResetParticle(true, {0, 0}, 0.2f, true);
    // Set before the panel opens, so that it opens with the flag already in place.
    settingPanel->isLevelComplete = true;
    settingPanel->OpenSettingPanel();
}

// ---------------------------------------------------------------- prompts and paced effects

bool PanelToolScene::checkVocalOnce(int n) {
    // Returns true only the first time a number is asked for. The list grows as needed: number 4
    // on an empty list makes 5 entries. Negative numbers never play.
    if (n < 0) return false;
    if (static_cast<size_t>(n) >= promptPlayed.size()) promptPlayed.resize(n + 1, false);
    if (promptPlayed[n]) return false;
    promptPlayed[n] = true;
    return true;
}

void PanelToolScene::playVocal(const char* file) {
    // All prompts share vocalId, the opening one included, so a new prompt cuts off the one
    // before.
    audio().stopEffect(vocalId);
    vocalId = audio().playEffect(file);
}

void PanelToolScene::checkAndPlayVocalOnce(int n, const char* file) {
    if (checkVocalOnce(n)) playVocal(file);
}

void PanelToolScene::playSfx(const char* file) {
    // One slot serves all paced sounds: calls within 0.5 s of a start are dropped, whatever their
    // file, and setIsRub then stops the sound and frees the slot.
    if (isRubbing) return;
    rubSoundId = audio().playEffect(file);
    isRubbing = true;
    scheduleOnce(&PanelToolScene::setIsRub, kPaceSeconds);
}

void PanelToolScene::setIsRub(float) {
    audio().stopEffect(rubSoundId);
    isRubbing = false;
}

void PanelToolScene::toolPutSFX() {
    audio().playEffect("tool put in panel.mp3");
}

void PanelToolScene::startParticles() {
    // Goes by toolNo, not toolInHand, so toolNo must name the tool before this is called.
    if (static_cast<size_t>(toolNo) < pourEmitters.size() && pourEmitters[toolNo])
        pourEmitters[toolNo]->resetSystem();
}

void PanelToolScene::stopParticles() {
    if (static_cast<size_t>(toolNo) < pourEmitters.size() && pourEmitters[toolNo])
        pourEmitters[toolNo]->stopSystem();
}

// The system removes itself once it has finished, so the returned pointer should be used at once
// and not kept.
engine::ParticleSystem* PanelToolScene::addRunOutParticles(const char* file, engine::Node* parent,
                                                           Vec2 position, float scale, int z) {
    auto* system = engine::ParticleSystem::create(file);
    // Left to run out: a system of endless duration would stay for the scene's life.
    if (system->getDuration() < 0) system->setDuration(0.5);
    system->setAutoRemoveOnFinish(true);
    system->setPosition(position);
    system->setScale(scale);
    parent->addChild(system, z);
    return system;
}

// ---------------------------------------------------------------- red alarm and zoom

void PanelToolScene::setRedEffect() {
    redAlarm->setVisible(true);
    // Twenty pulses of 0.6 s make 12 s, as do the siren's 8.34 and 3.66 s together.
    auto* pulse = engine::Repeat::create(seq(fadeTo(0.3, 100), fadeTo(0.3, 255)), 20);
    redAlarm->runAction(engine::RepeatForever::create(seq(pulse, fadeTo(0, 0))));
    // The pulse may be started again, but the siren plays only once per scene.
    if (sirenStarted) return;
    sirenStarted = true;
    redAlarm->runAction(seq(SoundAction::create("Ambulance Sound.mp3", 8.34f),
                            SoundAction::create("Ambulance Sound.mp3", 3.66f)));
}

void PanelToolScene::stopRedEffect() {
    redAlarm->stopAllActions();
    redAlarm->setVisible(false);
    // Silences every effect, prompts included, so a prompt that belongs to this moment has to
    // start afterwards.
    audio().stopAllEffects();
}

void PanelToolScene::ViewZoomIn() {
    bodyLayer->stopAllActions();
    // Measured from the resting scale, so repeated calls do not add up: a rest of 1 and a step of
    // 0.2 end at 1.2 each time. Stopping the old actions also ends an opening shrink still under
    // way.
    bodyLayer->runAction(scaleTo(kZoomSeconds, bodyScale.x + zoomStep(), bodyScale.y + zoomStep()));
}

void PanelToolScene::ViewZoomOut(float) {
    bodyLayer->stopAllActions();
    bodyLayer->runAction(scaleTo(kZoomSeconds, bodyScale.x, bodyScale.y));
}

// ---------------------------------------------------------------- the design sub-panel

void PanelToolScene::CreateSubPanel() {
    subPanelLayer = engine::Layer::create();
    addChild(subPanelLayer, kSubPanelZ);
    // Parked two screen widths to the right; openSubPanel slides it to the origin.
    subPanelLayer->setPositionX(2 * W());

    subPanelPlate = engine::Sprite::create("Panel_panel.png");
    subPanelPlate->setScale(designX(), designY());
    subPanelPlate->setPosition(W() / 2, 100 * designY());
    subPanelLayer->addChild(subPanelPlate);
    engine::Size strip = subPanelPlate->getContentSize();
    float w = strip.width, h = strip.height;

    auto selector = [this](engine::Ref* sender) { MenuSelector(sender); };
    // Positions are in the plate's own points, because the menu sits at its origin.
    auto button = [&](const std::string& file, int tag, Vec2 at) {
        auto* item = engine::MenuItemImage::create(file, file, selector);
        item->setTag(tag);
        item->setPosition(at);
        return item;
    };
    previousButton = button("Panel_previous.png", kPreviousTag, {40, h / 2});
    // Opacity is also the on/off switch of the page buttons: MenuSelector accepts them only at
    // 255. Page 1 has no previous page.
    previousButton->setOpacity(kPageButtonDim);
    nextButton = button("Panel_next.png", kNextTag, {w - 40, h / 2});
    okButton = button("Panel_right.png", kOkTag, {w - 50, h + 10});
    okButton->setScale(1, isIphone5 ? 0.8f : 1);

    designSlots[0] = {w / 2 - 200, h / 2};
    designSlots[1] = {w / 2, h / 2};
    designSlots[2] = {w / 2 + 200, h / 2};
    std::vector<engine::MenuItem*> items{previousButton, nextButton, okButton};
    for (int d = 1; d <= kDesignButtons; ++d) {
        designButtons[d] = button(formatted("Injection%d.png", d), d, designPark());
        items.push_back(designButtons[d]);
    }
    auto* menu = engine::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    subPanelPlate->addChild(menu);
    showDesignPage(1);
    designPage = 1;
    chosenDesign = 1;
}

// Hidden designs wait 1000 to the right, counted either from the first slot or from the plate's
// corner, as config says.
Vec2 PanelToolScene::designPark() const {
    if (config.parksDesignsBesideFirstSlot) return designSlots[0] + Vec2{1000, 0};
    return {1000, 0};
}

// Designs of `page` on the three slots; the others out of sight.
void PanelToolScene::showDesignPage(int page) {
    for (int d = 1; d <= kDesignButtons; ++d) {
        // Design 5 on page 2 gives 5 - 1 - 3 = 1, the middle slot; design 3 gives -1 and is
        // parked.
        int slot = d - 1 - (page - 1) * kDesignsPerPage;
        bool shown = slot >= 0 && slot < kDesignsPerPage;
        designButtons[d]->setPosition(shown ? designSlots[slot] : designPark());
    }
}

void PanelToolScene::setSubPanelTexture(int kind) {
    engine::debugLog("SubPanel No : %d", kind);
    // Kept one higher than the index into designKinds, and onDesign and onSubPanelClose receive
    // this higher number.
    subPanelKind = kind + 1;
    previousButton->setOpacity(kPageButtonDim);
    nextButton->setOpacity(255);
    designPage = 1;
    chosenDesign = 1;
    showDesignPage(1);
    // For an unknown kind the page is still reset, but the buttons keep their earlier pictures.
    if (kind < 0 || static_cast<size_t>(kind) >= config.designKinds.size()) return;
    const DesignKind& designs = config.designKinds[kind];
    for (int d = 1; d <= designs.count && d <= kDesignButtons; ++d) {
        std::string file = formatted(designs.buttonPicture, d);
        designButtons[d]->setNormalSpriteFrame(file);
        designButtons[d]->setSelectedSpriteFrame(file);
    }
}

void PanelToolScene::openSubPanel() {
    // Slide and sound run side by side as two actions; trySubPanelCloseByTap waits until both have
    // ended.
    subPanelLayer->runAction(easeBackOut(moveTo(0.7, {0, 0})));
    subPanelLayer->runAction(SoundAction::create(kPlateSound, 0.5f));
}

void PanelToolScene::MenuSelector(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::MenuItemImage*>(sender);
    if (!item || touchLock) return;
    // A page button that is still busy blocks every button here, designs and OK included.
    if (previousButton->numberOfRunningActions() > 0 || nextButton->numberOfRunningActions() > 0)
        return;
    int tag = item->getTag();
    if (tag >= 1 && tag <= kDesignButtons) {
        audio().playEffect(kClick);
        chosenDesign = tag;
        onDesign(subPanelKind, tag);
    } else if (tag == kNextTag && nextButton->getOpacity() == 255) {
        turnPage(nextButton, +1);
    } else if (tag == kPreviousTag && previousButton->getOpacity() == 255) {
        turnPage(previousButton, -1);
    } else if (tag == kOkTag) {
        audio().playEffect(kClick);
        closeSubPanel();
    }
}

// Page 1 holds designs 1-3, page 2 4-6, page 3 7-9: there is no page for a tenth design.
void PanelToolScene::turnPage(engine::MenuItemImage* pressed, int step) {
    audio().playEffect(kClick);
    engine::MenuItemImage* other = step > 0 ? previousButton : nextButton;
    // Leaving a page always makes the way back possible.
    other->setOpacity(255);
    pressed->runAction(seq(scaleTo(0.2, 0.8f, 0.8f), scaleTo(0.2, 1, 1)));
    // Does nothing but keep an action running for 1.5 s, which MenuSelector takes as a sign to
    // refuse clicks.
    pressed->runAction(delay(kPageBlock));
    for (int d = 1; d <= kDesignButtons; ++d) designButtons[d]->setPosition(kParkedFar, kParkedFar);
    int page = designPage + step;
    for (int d = 1; d <= kDesignButtons; ++d) {
        int slot = d - 1 - (page - 1) * kDesignsPerPage;
        if (slot >= 0 && slot < kDesignsPerPage) designButtons[d]->setPosition(designSlots[slot]);
    }
    // Dims the pressed button at either end: going from 2 to 3 dims next, from 2 to 1 previous,
    // while arriving at 2 dims neither.
    if (page == 3 || page == 1) pressed->setOpacity(kPageButtonDim);
    designPage = page;
}

void PanelToolScene::closeSubPanel() {
    // The 1 s lock outlasts the 0.5 s slide, so the tap that closes cannot be followed by a pick
    // behind the moving panel.
    holdTouchOFF(kSubPanelCloseLock);
    onSubPanelClose(subPanelKind);
    subPanelLayer->runAction(SoundAction::create(kPlateSound, 0.5f));
    subPanelLayer->runAction(easeBackIn(moveTo(0.5, {2 * W(), 0})));
}

// ---------------------------------------------------------------- the way back

void PanelToolScene::keyBackClicked() {
    // While the settings are at work, the back key does nothing here.
    if (isSettingWorking) return;
    // Input goes off first so that a second press cannot start another change of scene.
    setKeypadEnabled(false);
    setTouchEnabled(false);
    audio().stopAllEffects();
    // Drops pending timers such as the unlock and the sound pacing, which must not fire during the
    // transition.
    unscheduleAllSelectors();
    pauseSchedulerAndActions();
    replaceByLevelMap();
}

void PanelToolScene::replaceByLevelMap() {
    // The swap goes through BannerSqueeze, as scene creation does elsewhere, with a fade of 1.5 s
    // to a newly made level map.
    BannerSqueeze::replaceScene(
        RoundFadeTransition::create(static_cast<float>(kWayBackSeconds), Level_Screen::scene()));
}
