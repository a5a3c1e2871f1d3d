#include "surgery/chest/ChestScene.h"

#include <cstdio>

#include "actions/SoundAction.h"
#include "actions/ZorderChange.h"
#include "core/BannerSqueeze.h"
#include "core/GameApplication.h"
#include "core/GoogleAnalytics.h"
#include "core/demoClass.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "shell/Level_Screen.h"
#include "shell/RoundFadeTransition.h"

using engine::Vec2;

namespace {
constexpr int kPanelZ = 8;
constexpr int kHintZ = 100;
constexpr int kHintUnderPanelZ = 1;
constexpr int kParticlesZ = 100;
constexpr int kSettingPanelZ = 500;
// Over the body and the panel; named apart from SurgeryScene::kRedAlarmZ (5), which would hide
// a file-level constant of the same name inside the frame's members.
constexpr int kChestRedAlarmZ = 50;
constexpr int kTipZ = 500;
constexpr int kBodyToolZ = 5;
constexpr int kProgressZ = 50;
constexpr int kFountainZ = 500;
constexpr int kStartParticlesZ = 500;
constexpr int kArrowZ = 500;
constexpr int kSetPinZ = 10;
constexpr int kPinParticleZ = 10;

const Vec2 kFar{10000, 100000};
const Vec2 kParkedPanel{10000, 100000};
const Vec2 kPanelOut{768, 0};
const Vec2 kCutterPanelHome{485, 268};
const Vec2 kDefaultHintFrom{428, 112};
const Vec2 kDefaultHintTo{389, 507};
const Vec2 kFirstHintFrom{450, 112};
const Vec2 kFirstHintTo{568, 674};
const Vec2 kProgressFrameIn{384, 950};
const Vec2 kProgressFrameParked{384, 1150};
const Vec2 kProgressBarIn{377, 965};
const Vec2 kProgressBarParked{377, 1165};
const Vec2 kInjectionHome{504, 243};
const Vec2 kInjectionWaits{576, 834};
const Vec2 kNewOrganBack{403, 41};  // not where the new organ is offered
const engine::Rect kNewOrganSquare{297, 420, 300, 300};
constexpr float kOldOrganLaidBelow = 130;

constexpr float kOpeningZoomFrom = 1.4f;
constexpr double kOpeningZoomSeconds = 1.5;
constexpr double kKeypadDelay = 1.5;
constexpr float kCutStep = 19.76f;
constexpr float kCutPercentStep = 4;
constexpr float kCutLastCounted = 96;
constexpr uint8_t kRubDone = 80;
constexpr uint8_t kLiquidFull = 249;

const char* const kPanelSound = "panel Entry & Exit.mp3";
const char* const kTap = "tap button.mp3";

// The panel pieces every chest level has, in their order of creation.
const ChestScene::PieceRow kCommonPanel[] = {
    {ChestScene::kPlate,
     {"Panel_plate.png", {384, 90.5f}, {0.5f, 0.5f}, 0, 1, ChestScene::Parking::Fixed}},
    {ChestScene::kInjectionShadow, {"Panrl_Injuction_Shadow.png", {468, 25}}},
    {ChestScene::kPanelInjection,
     {"InjectionOnBody1.png", {504, 243}, {1, 1}, 0, 1, ChestScene::Parking::AtHome}},
};
}  // namespace

ChestScene::ChestScene(const ChestConfig& chestConfig)
    : SurgeryScene(chestConfig.screenName), config(chestConfig) {}

ChestScene::~ChestScene() = default;

// ---------------------------------------------------------------- geometry

engine::Sprite* ChestScene::piece(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= panelPieces.size()) return nullptr;
    return panelPieces[id];
}

Vec2 ChestScene::homeOf(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= pieceHomes.size()) return {};
    return pieceHomes[id];
}

bool ChestScene::tipMeets(const engine::Node* node) const {
    return node && layerDummy->getBoundingBox().intersectsRect(node->getBoundingBox());
}

bool ChestScene::handMeets(const engine::Node* node) const {
    return node && hint->hintHand->getBoundingBox().intersectsRect(node->getBoundingBox());
}

bool ChestScene::holds(const engine::Node* node, Vec2 point) {
    return node && node->getBoundingBox().containsPoint(point);
}

engine::CallFunc* ChestScene::callTouchOn() {
    return callBack([this] { TouchOn(); });
}

engine::CallFunc* ChestScene::callChangePanelTool() {
    return callBack([this] { ChangePanelTool(); });
}

void ChestScene::playEffect(const char* file) {
    audio().playEffect(file);
}

// ---------------------------------------------------------------- build

bool ChestScene::init() {
    // The chest scenes send their screen name before the bridge call.
    if (!engine::Layer::init()) return false;
    sendScreenName();
    demoClass::VESKPromotion_ShowHomeScreenPopup(false);
    buildScene();
    return finishBuild();
}

void ChestScene::buildScene() {
    openSelectionLayer = kNoOverlay;
    nextArrowTag = kFirstArrowTag;
    toolInHand = 0;
    TapCounter = 0;
    selectedInjection = 1;
    selectedCutter = 0;
    nextPanelTool = 0;
    incisionStarted = false;
    cutterHome = scaled(kCutterPanelHome.x, kCutterPanelHome.y);
    resetLevelState();
    TouchOn();

    addBodyLayer();
    playOpeningPrompts();

    panelLayer = engine::Layer::create();
    addChild(panelLayer, kPanelZ);
    addHintAndParticles(kHintZ, kParticlesZ);

    buildBodyContent();
    OnBodyTool();
    OnPanelTool();

    bloodFountain = engine::ParticleSystem::create("Blood_Fountain.plist");
    bloodFountain->setPosition(scaled(1000, 1000));
    bodyLayer->addChild(bloodFountain, kFountainZ);
    bloodFountain->stopSystem();

    scheduleOnce(&ChestScene::Set_Keypad_On, kKeypadDelay);
    startRedAlarm();
    startOpeningZoom();
    oneWay(1.5f, kFirstHintFrom, kFirstHintTo);

    auto* startUp = engine::ParticleSystem::create("PhaseCoomonParticle.plist");
    startUp->setPosition(scaled(384, 512));
    startUp->setScale(designX(), designY());
    bodyLayer->addChild(startUp, kStartParticlesZ);

    addSettingPanel(kSettingPanelZ, true);
    settingPanel->setPosition(0, 0);
}

void ChestScene::startRedAlarm() {
    RedAlarmStyle style;
    style.z = kChestRedAlarmZ;
    style.pulses = config.alarmRepeats;
    style.dimsAndAgain = false;
    style.loopingSiren = true;
    createRedAlarm(style);
}

// Touch comes back when the body has settled.
void ChestScene::startOpeningZoom() {
    TouchOff();
    openBodyZoom({kOpeningZoomFrom, 0, kOpeningZoomSeconds, true}, callTouchOn());
}

engine::Sprite* ChestScene::addBodySprite(const char* picture, Vec2 position, int z) {
    auto* sprite = engine::Sprite::create(picture);
    sprite->setPosition(scaled(position.x, position.y));
    sprite->setScale(designX(), designY());
    bodyLayer->addChild(sprite, z);
    return sprite;
}

void ChestScene::addIncisionPieces() {
    int z = config.chestPieceZ;
    chestPoint = addBodySprite("ChestPoint.png", {378, 809});
    chestPoint->setScale(0.5f);
    chestPoint->setVisible(false);

    layerDummy = addBodySprite("MovePoint.png", {378, 763}, kTipZ);
    layerDummy->setVisible(false);

    const Vec2 kDashes[kMarkerLines] = {{378, 743}, {378, 659}, {378, 574},
                                        {378, 492}, {378, 407}, {378, 323}};
    const Vec2 kPins[kStaplePins] = {{384, 743}, {388, 680}, {385, 622}, {384, 570},
                                     {378, 525}, {377, 482}, {376, 439}, {376, 393}};
    // Made in pairs, each dash before the staple of its number, all first at the middle.
    for (int i = 0; i < kStaplePins; ++i) {
        if (i < kMarkerLines) {
            markerLines[i] = addBodySprite("DrawLine2.png", {378, 532}, z);
            markerLines[i]->setAnchorPoint({0.5f, 0});
            markerLines[i]->setOpacity(0);
            markerLines[i]->setPosition(scaled(kDashes[i].x, kDashes[i].y));
        }
        staplePins[i] = addBodySprite("Pin.png", {378, 532}, z);
        staplePins[i]->setVisible(false);
        staplePins[i]->setPosition(scaled(kPins[i].x, kPins[i].y));
    }

    chestLine = engine::ProgressTimer::create(engine::Sprite::create("Chest_Line.png"));
    chestLine->setType(engine::ProgressTimer::Type::Bar);
    chestLine->setMidpoint({0.5f, 1});
    chestLine->setBarChangeRate({0, 1});
    chestLine->setPercentage(0);
    chestLine->setPosition(scaled(378, 562));
    chestLine->setScale(designX(), designY());
    bodyLayer->addChild(chestLine, z);

    chestStain = addBodySprite("P5_ChestLiquid1.png", {382, 519}, z);
    chestStain->setScale(0.1f * designX(), 0.1f * designY());
    chestStain->setVisible(false);
}

void ChestScene::addBodyInjectionAndProgressBar() {
    bodyInjection = addBodySprite("InjectionOnBody1.png", {466, 598}, kBodyToolZ);
    bodyInjection->setAnchorPoint({0, 0});
    bodyInjection->setVisible(false);

    ProgressBarStyle bar;
    bar.beside =
        ProgressBarStyle::Beside{bodyLayer,        kProgressZ,         kProgressFrameParked,
                                 kProgressFrameIn, kProgressBarParked, kProgressBarIn};
    bar.barMidpoint = {0, 0.5f};
    bar.seconds = 0.5;
    bar.outAfter = 1;
    bar.outEasesBackIn = false;
    createProgressBar(bar);
}

void ChestScene::addBodyClaw(Vec2 position) {
    bodyClaw = addBodySprite(numbered(config.clawPicture, 1).c_str(), position, kBodyToolZ);
    bodyClaw->setVisible(false);
}

engine::Sprite* ChestScene::addPanelPiece(int id, const PanelPiece& spec) {
    auto* sprite = engine::Sprite::create(spec.picture);
    sprite->setAnchorPoint(spec.anchor);
    sprite->setScale(spec.scale * designX(), spec.scale * designY());
    Vec2 home = scaled(spec.home.x, spec.home.y);
    bool startsHome = spec.parking != Parking::Parked;
    sprite->setPosition(startsHome ? home : Vec2{1000 * home.x, home.y});
    sprite->setVisible(!spec.hidden);
    panelLayer->addChild(sprite, spec.z);
    if (static_cast<size_t>(id) >= panelPieces.size()) {
        panelPieces.resize(id + 1, nullptr);
        pieceHomes.resize(id + 1);
        pieceParking.resize(id + 1, Parking::Fixed);
    }
    panelPieces[id] = sprite;
    pieceHomes[id] = home;
    pieceParking[id] = spec.parking;
    return sprite;
}

void ChestScene::addPanelPieces(std::span<const PieceRow> rows) {
    for (const PieceRow& row : rows) addPanelPiece(row.id, row.spec);
}

engine::Sprite* ChestScene::addHeartChestArt() {
    auto* background = engine::Sprite::create("Phase5_Bg.png");
    background->setPosition(My_ScreenSize.width / 2, My_ScreenSize.height / 2);
    background->setScale(designX(), designY());
    bodyLayer->addChild(background);
    engine::Sprite* inside = addBodySprite("Heart_Inside.png", {395, 519});
    auto* bubbles = engine::ParticleSystem::create("BubblePArticle.plist");
    bubbles->setPosition(scaled(395, 519));
    bubbles->setScale(0.45f * designX(), 0.45f * designY());
    bodyLayer->addChild(bubbles);
    const Vec2 kVeins[] = {{346, 378}, {455, 442}, {325, 595}};
    for (int i = 0; i < 3; ++i) addBodySprite(numbered("wain_%d.png", i + 1).c_str(), kVeins[i]);
    return inside;
}

engine::ActionInterval* ChestScene::heartBeat() {
    return seq(engine::EaseBounceOut::create(scaleToDesign(0.5, 1.05f)), scaleToDesign(0.5));
}

ChestScene::Bottle ChestScene::addBottle(int shadowId, int bottleId, int capId, const char* picture,
                                         const char* front, const char* liquid) {
    Bottle b;
    b.shadow = addPanelPiece(shadowId, {"Panel_Bottal_Shadow.png", {448, 35}});
    b.bottle = addPanelPiece(bottleId, {picture, {403, 41}, {0.5f, 0}});
    engine::Size size = b.bottle->getContentSize();
    b.liquid = engine::ParticleSystem::create(liquid);
    b.liquid->setPosition(size.width / 2, size.height - 20);
    b.liquid->stopSystem();
    b.bottle->addChild(b.liquid);
    auto* frontPicture = engine::Sprite::create(front);
    frontPicture->setPosition(size.width / 2, size.height / 2);
    b.bottle->addChild(frontPicture);
    b.cap = addPanelPiece(capId, {"Panel_Bottal_Cap.png", {398, 255}});
    return b;
}

ChestScene::Cotton ChestScene::addCotton(int shadowId, int cottonId, const char* liquid) {
    Cotton c;
    c.shadow = addPanelPiece(shadowId, {"Panel_Cotton_Scissor_Shadow.png", {455, 3}});
    c.cotton = addPanelPiece(cottonId, {"Cotton_scissor.png", {350, 44}, {0.5f, 0}});
    c.liquid = engine::Sprite::create(liquid);
    c.liquid->setPosition(70, 320);
    c.liquid->setOpacity(0);
    c.cotton->addChild(c.liquid);
    return c;
}

void ChestScene::addCommonPanelTools() {
    for (const PieceRow& row : kCommonPanel) {
        PanelPiece spec = row.spec;
        if (row.id == kInjectionShadow && config.injectionShadowAtStart)
            spec.parking = Parking::AtHome;
        addPanelPiece(row.id, spec);
    }
    redBottle = addBottle(kRedBottleShadow, kRedBottle, kRedCap, "Panel_Red_Bottal.png",
                          "Panel_Red_Bottal_1.png", "RedLiquid.plist");
    redCotton = addCotton(kRedCottonShadow, kRedCotton, "RedCottonLiquid.png");
    addPanelPiece(kMarkerShadow, {"Panel_Marker_Shadow.png", {453, 11}});
    addPanelPiece(kMarker, {"Panel_Marker.png", {480, 305}, {1, 1}});
    addPanelPiece(kMarkerCap, {"Panel_Marker_Cap.png", {373, 97}});
    addPanelPiece(kCutterShadow, {"Panel_Cutter_Shadow.png", {484, 12}});
    addPanelPiece(kCutter, {"Use_Cutter_10.png", {485, 268}, {0.85f, 0.95f}});
    cutterHome = homeOf(kCutter);
    addPanelPiece(kPanelClaw, {"connector.png", {381, 44}, {0.5f, 0.1f}});
}

void ChestScene::addStaplerTools() {
    addPanelPiece(kStaplerShadow, {"Panel_Stepler_Shadow.png", {380, 78}, {0.5f, 1}});
    addPanelPiece(kStapler, {"Stepler_Close.png", {241, 238}, {0, 0.9f}});
}

// ---------------------------------------------------------------- touch switches

void ChestScene::TouchOn() {
    setTouchEnabled(true);
}

void ChestScene::TouchOff() {
    setTouchEnabled(false);
}

void ChestScene::Set_Keypad_On(float) {
    setKeypadEnabled(true);
}

// ---------------------------------------------------------------- the panel change

void ChestScene::finishStep(int next, StepTouch touch) {
    toolInHand = 0;
    settingPanel->ShowSettingPanel();
    nextPanelTool = next;
    if (touch == StepTouch::Off) TouchOff();
}

void ChestScene::ChangePanelTool() {
    TouchOff();
    panelLayer->stopAllActions();
    panelLayer->runAction(
        seq(spawn(easeBackIn(moveTo(0.5, scaled(kPanelOut.x, kPanelOut.y))),
                  SoundAction::create(kPanelSound, 0.5f)),
            delay(0.5), callBack([this] { ReplaceTool(); }),
            spawn(moveTo(0.5, {0, 0}), seq(delay(0.3), SoundAction::create(kPanelSound, 0.2f))),
            callTouchOn()));
}

void ChestScene::ReplaceTool() {
    parkPanel();
    int set = nextPanelTool;
    for (const ToolSet& row : config.sets)
        if (row.set == set) placeSet(row);
    onRestock(set);
    nextPanelTool = 0;
}

void ChestScene::parkPanel() {
    for (size_t id = 0; id < panelPieces.size(); ++id) {
        engine::Sprite* sprite = panelPieces[id];
        if (!sprite) continue;
        Vec2 home = pieceHomes[id];
        switch (pieceParking[id]) {
            case Parking::Parked:
            case Parking::AtHome:
                sprite->setPosition(1000 * home.x, home.y);
                break;
            case Parking::BackHome:
                sprite->setPosition(home);
                break;
            case Parking::Fixed:
                break;
        }
    }
}

void ChestScene::placeSet(const ToolSet& set) {
    if (set.prompt) playEffect(set.prompt);
    for (int id : set.pieces) {
        if (id == kPlate) break;
        if (engine::Sprite* sprite = piece(id)) sprite->setPosition(homeOf(id));
    }
    if (set.hint) oneWay(0.5f, set.hint->from, set.hint->to);
}

void ChestScene::levelEnd(const char* closingPrompt) {
    playEffect(closingPrompt);
    panelLayer->stopAllActions();
    panelLayer->setPosition(kParkedPanel);
    settingPanel->isLevelComplete = true;
    settingPanel->OpenSettingPanel();
    particles->ResetParticle(true, scaled(384, 512), 0, true);
    TouchOff();
}

// ---------------------------------------------------------------- hints, arrows, bursts

void ChestScene::startClosingTaps(Vec2 blinkAt) {
    toolInHand = kClosingTaps;
    TouchOn();
    progressBar->setPercentage(0);
    progressBarIn();
    playEffect("close them up properly  and you are done.mp3");
    hint->HideHint();
    hint->BlinkHint(scaled(blinkAt.x, blinkAt.y));
}

void ChestScene::oneWay(float wait, Vec2 from, Vec2 to, int repeats) {
    hint->OneWayHintAnimation(wait, from.x * designX(), from.y * designY(), to.x * designX(),
                              to.y * designY(), repeats, 1);
}

void ChestScene::rearmHint(HintPath path) {
    hint->HideHint();
    oneWay(0.5f, path.from, path.to);
}

void ChestScene::hintLayerZ(int z) {
    reorderChild(hint, z);
}

void ChestScene::burst(Vec2 point, float wait) {
    particles->ResetParticle(false, point, wait, true);
}

void ChestScene::setAero(Vec2 point, float scale, int rotation, engine::Node* parent) {
    float s = meanDesignScale();
    auto* arrow = engine::Sprite::create("Arow.png");
    arrow->setScale(scale * s);
    arrow->setPosition(point);
    parent->addChild(arrow, kArrowZ, nextArrowTag);
    arrow->setAnchorPoint({0, 0.5f});
    arrow->setRotation(static_cast<float>(rotation));
    ++nextArrowTag;
    arrow->runAction(engine::RepeatForever::create(seq(
        engine::ScaleTo::create(0.3, s * scale - 0.1f), engine::ScaleTo::create(0.3, s * scale))));
}

void ChestScene::removeArrow(engine::Node* parent, int tag) {
    if (parent->getChildByTag(tag)) parent->removeChildByTag(tag);
}

void ChestScene::removeAllArrows(engine::Node* parent) {
    for (int tag = kFirstArrowTag; tag < nextArrowTag; ++tag) removeArrow(parent, tag);
}

void ChestScene::pulse(engine::Node* node, float first, float second) {
    node->stopAllActions();
    node->runAction(seq(scaleToDesign(0.25, first), scaleToDesign(0.25, second)));
}

void ChestScene::pickUpPulse(engine::Node* tool, engine::Node* shadow) {
    pulse(tool, 1.1f);
    if (shadow) {
        shadow->stopAllActions();
        shadow->setVisible(false);
    }
    hint->HideHint();
}

// ---------------------------------------------------------------- touch

void ChestScene::convertTouch(const engine::TouchSet& touches) {
    Vec2 world = touches.front()->getLocation();
    touchPoint = convertToNodeSpace(world);
    Vec2 inWorld = convertToWorldSpace(touchPoint);
    panelPoint = panelLayer->convertToNodeSpace(inWorld);
    bodyPoint = bodyLayer->convertToNodeSpace(inWorld);
}

bool ChestScene::tryPick(engine::Node* tool, int t, const std::function<void()>& routine) {
    if (toolInHand != 0 || !holds(tool, panelPoint)) return false;
    toolInHand = t;
    settingPanel->HideSettingPanel();
    routine();
    playEffect(kTap);
    return true;
}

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
    tapStages();
}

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
    if (pickLevelTool()) return;
    tryPick(piece(kStapler), kStaplerTool, [this] { Stepler_ToolAction(); });
}

void ChestScene::tapStages() {
    if (toolInHand == kOpeningTaps) openingTap();
    if (toolInHand == kClosingTaps) closingTap();
}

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
            drag(piece(kPanelInjection), {-s.width / 2, -s.height / 2});
            injectionDrop();
            break;
        }
        case kRedBottleTool:
            drag(redBottle.bottle, {0, 0});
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
    if (!releaseTapStage(toolInHand)) earlyRelease();
    logTouch();
}

// ---------------------------------------------------------------- the transplant

void ChestScene::oldOrganTap(engine::Sprite* inChest, int carriedStage,
                             const std::function<void()>& pickUp) {
    if (!holds(inChest, bodyPoint) || inChest->numberOfRunningActions() > 0) return;
    toolInHand = carriedStage;
    hint->HideHint();
    settingPanel->HideSettingPanel();
    setAero(scaled(397, 55), 1, -90, panelLayer);
    pickUp();
    playEffect(kTap);
}

void ChestScene::oldOrganMove(int id) {
    engine::Sprite* organ = piece(id);
    if (organ->getPositionY() >= kOldOrganLaidBelow) return;
    finishStep(config.setAfterOldOrgan);
    removeArrow(panelLayer, nextArrowTag - 1);
    hint->HideHint();
    playEffect("put in plate.mp3");
    Vec2 laid = organ->getPosition();
    organ->stopAllActions();
    organ->runAction(seq(spawn(moveTo(0.5, scaled(390, 140)), scaleToDesign(0.5, 0.5f)), delay(0.5),
                         callChangePanelTool()));
    burst(laid, 0.5f);
}

void ChestScene::oldOrganRelease(int id, engine::Sprite* inChest, int tapStage, HintPath again) {
    toolInHand = tapStage;
    removeArrow(panelLayer, nextArrowTag - 1);
    settingPanel->ShowSettingPanel();
    engine::Sprite* organ = piece(id);
    organ->stopAllActions();
    organ->runAction(seq(spawn(easeBackOut(moveTo(0.5, homeOf(id))), scaleToDesign(0.5)), hide(),
                         callTouchOn()));
    inChest->runAction(seq(delay(0.5), show()));
    rearmHint(again);
}

bool ChestScene::inNewOrganSquare() const {
    engine::Rect square{kNewOrganSquare.origin.x * designX(), kNewOrganSquare.origin.y * designY(),
                        kNewOrganSquare.size.width, kNewOrganSquare.size.height};
    return square.containsPoint(bodyPoint);
}

void ChestScene::newOrganPickUp(int id) {
    pulse(piece(id), 1.2f, 1.18f);
    zoomBody({0.5f, 0.6f}, 1.18f);
    hint->HideHint();
}

void ChestScene::newOrganRelease(int id, HintPath again) {
    sendHome(piece(id), scaled(kNewOrganBack.x, kNewOrganBack.y), 0.5f, nullptr);
    removeArrow(bodyLayer, nextArrowTag - 1);
    zoomBody({0.5f, 0.6f}, 1, {}, false);
    rearmHint(again);
}

bool ChestScene::pickTransplantTool() {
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
        newOrganRelease(t.newOrgan, {t.outOfChest.to, t.outOfChest.from});
    } else {
        return false;
    }
    return true;
}

bool ChestScene::releaseCarriedOrgan(int stage, engine::Sprite* inChest) {
    const Transplant& t = *config.transplant;
    if (stage != t.oldOrganCarried) return false;
    oldOrganRelease(t.oldOrgan, inChest, t.oldOrganTap, t.outOfChest);
    return true;
}

void ChestScene::restockTransplant(int set) {
    const Transplant& t = *config.transplant;
    if (set == t.liftOutSet) toolInHand = t.oldOrganTap;
    if (set == config.setAfterOldOrgan) piece(t.oldOrgan)->setVisible(false);
}

// ---------------------------------------------------------------- the overlays

void ChestScene::CreateInjectionSelectionLayer() {
    openSelectionLayer = kInjectionOverlay;
    injectionSelection.open(this, "Panel_Injection_%d.png",
                            [this](engine::Ref* sender) { MenuSelector(sender); });
}

void ChestScene::CreateCutterSelection2Layer() {
    openSelectionLayer = kCutterOverlay;
    selectedCutter = 10;
    cutterSelection.open(this, "Panel_Cutter_%d.png",
                         [this](engine::Ref* sender) { MenuSelector2(sender); });
}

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

void ChestScene::closeOverlay(int kind) {
    openSelectionLayer = kNoOverlay;
    playEffect(kTap);
    hint->HideHint();
    if (kind == kInjectionOverlay) {
        injectionSelection.moveAway();
        oneWay(0, {590, 783}, {544, 709}, 10000);
        toolInHand = kInjectionReady;
        engine::Sprite* injection = piece(kPanelInjection);
        injection->stopAllActions();
        // A close within the first 0.5 s cuts the injection's jump before its hide.
        injection->setVisible(false);
        injection->setPosition(scaled(kInjectionWaits.x, kInjectionWaits.y));
        injection->setTexture(numbered("InjectionOnBody%d_1.png", selectedInjection));
    } else {
        cutterSelection.moveAway();
        oneWay(0, {377, 750}, {378, 249}, 10000);
        piece(kCutter)->setTexture(numbered("Use_Cutter_%d.png", selectedCutter));
    }
    TouchOn();
}

bool ChestScene::overlayCloseTest() {
    int kind = openSelectionLayer;
    if (kind == kNoOverlay || touchPoint.y <= kCloseLine * designY()) return false;
    closeOverlay(kind);
    (kind == kInjectionOverlay ? injectionSelection : cutterSelection).remove();
    return kind == kInjectionOverlay;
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
    layerDummy->setScale(30 * designX(), 40 * designY());
}

void ChestScene::bottlePickUp(Bottle& b) {
    panelLayer->reorderChild(b.bottle, 1);
    b.bottle->setPosition(touchPoint);
    pulse(b.bottle, 1.1f);
    b.shadow->stopAllActions();
    b.shadow->setVisible(false);
    hintLayerZ(kHintUnderPanelZ);
    hint->HideHint();
    hint->BlinkHint(scaled(444, 496));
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
    hint->RoundHint1(stain->getPosition(), 0, 0.4f);
}

void ChestScene::RedLiquidCottonAction() {
    cottonPickUp(redCotton, chestStain);
}

void ChestScene::MarkerAction() {
    pickUpPulse(piece(kMarker), piece(kMarkerShadow));
    layerDummy->setScale(0.2f);
    engine::Sprite* cap = piece(kMarkerCap);
    cap->stopAllActions();
    cap->runAction(spawn(jumpTo(0.3, scaled(174, 96), 150 * designY()), rotateTo(0.3, 60)));
    for (engine::Sprite* dash : markerLines) {
        setAero(dash->getPosition(), 0.8f, 67, bodyLayer);
        if (dash->getOpacity() != 0) removeArrow(bodyLayer, nextArrowTag - 1);
    }
}

void ChestScene::CutterAction() {
    pulse(piece(kCutter), 1.1f);
    piece(kCutterShadow)->stopAllActions();
    piece(kCutterShadow)->setVisible(false);
    layerDummy->setScale(0.5f);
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
    layerDummy->setScaleX(8 * designX());
}

void ChestScene::Stepler_ToolAction() {
    pulse(piece(kStapler), 1.1f);
    piece(kStaplerShadow)->stopAllActions();
    piece(kStaplerShadow)->setVisible(false);
    setStaplerTip();
    hint->HideHint();
    for (engine::Sprite* pin : staplePins) {
        setAero(pin->getPosition(), 0.8f, -35, bodyLayer);
        if (pin->isVisible()) removeArrow(bodyLayer, nextArrowTag - 1);
    }
}

// ---------------------------------------------------------------- early release

void ChestScene::sendHome(engine::Node* tool, Vec2 home, float scale, engine::Node* shadow,
                          bool touchOnWhenHome) {
    tool->stopAllActions();
    auto* back = spawn(easeBackOut(moveTo(0.5, home)), scaleToDesign(0.5, scale));
    if (touchOnWhenHome)
        tool->runAction(seq(back, callTouchOn()));
    else
        tool->runAction(back);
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

void ChestScene::earlyRelease() {
    int t = toolInHand;
    if (t < 1 || t >= kFirstTapStage || t == kInjectionReady) return;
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
            if (cutterHome == homeOf(kCutter)) {
                hintLayerZ(kHintZ);
                rearmHint({kDefaultHintFrom, config.cutterReleaseHint});
            } else {
                hint->HideHint();
                Vec2 p = chestPoint->getPosition();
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

// ---------------------------------------------------------------- the injection

void ChestScene::injectionDrop() {
    if (!tipMeets(bodyInjection) && !handMeets(layerDummy)) return;
    toolInHand = 0;
    layerDummy->setScale(designX(), designY());
    CreateInjectionSelectionLayer();
    settingPanel->ShowSettingPanel();
    engine::Sprite* injection = piece(kPanelInjection);
    injection->stopAllActions();
    injection->runAction(
        seq(jumpTo(0.5, scaled(kInjectionWaits.x, kInjectionWaits.y), 300 * designY()), hide(),
            moveTo(0, kFar)));
    bodyInjection->runAction(seq(delay(0.5), show()));
    hint->HideHint();
    burst(bodyInjection->getPosition(), 0.5f);
}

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

    injection->runAction(
        seq(delay(1), spawn(easeBackOut(moveTo(0.5, homeOf(kPanelInjection))), scaleToDesign(0.5)),
            delay(0.5), callChangePanelTool()));
    piece(kInjectionShadow)->stopAllActions();
    piece(kInjectionShadow)->runAction(seq(delay(1.5), show()));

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
    b.liquid->stopSystem();
    b.liquid->setVisible(false);
}

void ChestScene::StartParticle() {
    startLiquid(redBottle, "liquid Drop.mp3");
}

void ChestScene::StopParticle() {
    stopLiquid(redBottle);
}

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
    pour.stain->runAction(seq(delay(0.7), show(), scaleToDesign(1.5, pour.stainScale)));
    b.cap->runAction(
        seq(delay(2), jumpTo(0.5, scaled(398, 255), 250 * designY()), ZorderChange::create(1)));
    hint->HideHint();
}

void ChestScene::rub(Cotton& c, engine::Sprite* stain, int nextSet, float burstDelay) {
    if (!tipMeets(stain)) return;
    if (stain->getOpacity() > kRubDone) {
        hint->HideRoundHint1();
        stain->setOpacity(stain->getOpacity() - 2);
        hint->HideHint();
        if (c.liquid->getOpacity() <= kLiquidFull) c.liquid->setOpacity(c.liquid->getOpacity() + 3);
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

void ChestScene::cutterMove() {
    bloodFountain->setPosition(layerDummy->getPosition());
    if (!incisionStarted) {
        engine::Sprite* cutter = piece(kCutter);
        for (int i = 0; i < 3; ++i)
            if (cutter->getBoundingBox().intersectsRect(markerLines[i]->getBoundingBox()))
                startIncision();
        return;
    }
    cutterHome = chestPoint->getPosition() + scaled(120, 214);
    if (!tipMeets(chestPoint) || chestPoint->numberOfRunningActions() > 0) return;
    if (chestLine->getPercentage() > kCutLastCounted) return;
    countCut();
}

// The cutter's first contact with a top dash: the blade is chosen, the cutter snaps above the
// incision's start and waits to be picked again.
void ChestScene::startIncision() {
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
    piece(kCutterShadow)->setScale(0);
}

void ChestScene::countCut() {
    float p = chestLine->getPercentage();
    chestPoint->stopAllActions();
    chestPoint->runAction(moveBy(0, {0, -kCutStep * designY()}));
    if (bloodFountain->numberOfRunningActions() == 0) {
        bloodFountain->resetSystem();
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
    toolInHand = kOpeningTaps;
    TouchOff();
    settingPanel->ShowSettingPanel();
    hint->HideHint();
    hint->BlinkHint(scaled(config.clawBlink.x, config.clawBlink.y));
    progressBarIn();
    playEffect("open it up.mp3");
    engine::Sprite* claw = piece(kPanelClaw);
    claw->stopAllActions();
    claw->runAction(seq(
        spawn(moveTo(0.3, scaled(config.clawFlight.x, config.clawFlight.y)), rotateTo(0.3, -20)),
        scaleToDesign(0.1, 1.1f), scaleToDesign(0.1), hide(), moveTo(0, kFar)));
    bodyClaw->stopAllActions();
    bodyClaw->runAction(seq(delay(0.5), show(), callTouchOn()));
    burst(bodyClaw->getPosition(), 0.5f);
}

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
        removeArrow(bodyLayer, nextArrowTag - kStaplePins + i);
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
    stapler->stopAllActions();
    stapler->runAction(seq(spawn(easeBackOut(moveTo(0.5, homeOf(kStapler))), scaleToDesign(0.5)),
                           delay(0.5), callChangePanelTool()));
    piece(kStaplerShadow)->runAction(seq(delay(0.5), show()));
    burst(chestLine->getPosition(), 0);
    hint->HideHint();
}
