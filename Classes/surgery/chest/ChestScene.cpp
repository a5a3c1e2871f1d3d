// The chest frame's build and restocking: the scene, its shared pieces, the panel change and
// the sets it offers, hints and arrows. The touch dispatch is in ChestSceneTouch.cpp, the shared
// steps in ChestSceneSteps.cpp, the transplant of levels 5 and 8 in ChestSceneTransplant.cpp.
#include "surgery/chest/ChestScene.h"

#include "actions/SoundAction.h"
#include "core/GameApplication.h"
#include "core/demoClass.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"

using engine::Vec2;

namespace {
constexpr int kPanelZ = 8;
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
// Raw screen units, so far out that no design scaling is needed; the finished level leaves its
// panel here.
const Vec2 kParkedPanel{10000, 100000};
// One design width to the right: the plate centred at 384 ends up centred at 1152.
const Vec2 kPanelOut{768, 0};
// Must match the home given to kCutter in addCommonPanelTools; it serves until that piece exists.
const Vec2 kCutterPanelHome{485, 268};
// Frame and bar both travel 200 units (1150 to 950, 1165 to 965), so the bar keeps its place on
// the frame throughout.
const Vec2 kProgressFrameIn{384, 950};
const Vec2 kProgressFrameParked{384, 1150};
const Vec2 kProgressBarIn{377, 965};
const Vec2 kProgressBarParked{377, 1165};

constexpr float kOpeningZoomFrom = 1.4f;
constexpr double kOpeningZoomSeconds = 1.5;
// As long as the opening zoom, so the back key wakes at about the time touch does.
constexpr double kKeypadDelay = 1.5;

const char* const kPanelSound = "panel Entry & Exit.mp3";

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
    // Null means that this level has no such piece, either because the id is out of range or
    // because it is a gap left between the ids that were made. Callers test for it, as placeSet
    // does.
    if (id < 0 || static_cast<size_t>(id) >= panelPieces.size()) return nullptr;
    return panelPieces[id];
}

Vec2 ChestScene::homeOf(int id) const {
    // An unknown id gives the origin, which cannot be told from a real position; ask piece() when
    // that matters.
    if (id < 0 || static_cast<size_t>(id) >= pieceHomes.size()) return {};
    return pieceHomes[id];
}

bool ChestScene::tipMeets(const engine::Node* node) const {
    // Bounding boxes are in the parent's coordinates. layerDummy sits on bodyLayer, so the node
    // tested must sit there too for the answer to mean anything.
    return node && layerDummy->getBoundingBox().intersectsRect(node->getBoundingBox());
}

bool ChestScene::handMeets(const engine::Node* node) const {
    return node && hint->hintHand->getBoundingBox().intersectsRect(node->getBoundingBox());
}

// The point must be in the coordinates of the node's parent, not of the node itself.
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
    // beginSurgeryBuild makes the bridge call itself, which would put it ahead of the screen name,
    // so its steps are spelled out here. The call inside finishBuild then finds the name already
    // sent.
    sendScreenName();
    demoClass::VESKPromotion_ShowHomeScreenPopup(false);
    buildScene();
    return finishBuild();
}

// Resets the plain state, then builds from the body outward. bodyLayer has to exist before the
// body content, the alarm's zoom and the particles, panelLayer before the tools, and the hint
// before the first oneWay.
void ChestScene::buildScene() {
    openSelectionLayer = kNoOverlay;
    // removeAllArrows sweeps from kFirstArrowTag up to this counter, so both have to start level.
    nextArrowTag = kFirstArrowTag;
    toolInHand = 0;
    TapCounter = 0;
    selectedInjection = 1;
    selectedCutter = 0;
    nextPanelTool = 0;
    incisionStarted = false;
    cutterHome = scaled(kCutterPanelHome.x, kCutterPanelHome.y);
    // Runs before bodyLayer, panelLayer and the hint are made, so it can reset values but cannot
    // reach those nodes.
    resetLevelState();
    // Does not last: startOpeningZoom below switches touch off again until the body has settled.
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
    // Waits stopped, to the right of the 768-unit design width, so nothing shows until a step
    // moves and restarts it.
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
    // The alarm pulses config.alarmRepeats times and then stays red: 5 repeats make 3 s of
    // pulsing. A value of 0 pulses for ever instead.
    style.dimsAndAgain = false;
    style.loopingSiren = true;
    createRedAlarm(style);
}

// Touch comes back when the body has settled.
void ChestScene::startOpeningZoom() {
    TouchOff();
    // Goes from 1.4 to 1 in 1.5 s with no wait. Touch returns as the last action on bodyLayer, so
    // stopping that layer's actions earlier would leave touch off.
    openBodyZoom({kOpeningZoomFrom, 0, kOpeningZoomSeconds, true}, callTouchOn());
}

// Takes design units and scales both place and size. The sprite belongs to bodyLayer and zooms
// with it; the pointer returned is only borrowed.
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
    // Replaces the design scale set by addBodySprite, so this hidden marker has the same 0.5 on
    // every screen.
    chestPoint->setScale(0.5f);
    chestPoint->setVisible(false);

    // This is the box that tipMeets tests. Hiding it does not change its bounding box, so it can
    // follow a tool unseen.
    layerDummy = addBodySprite("MovePoint.png", {378, 763}, kTipZ);
    layerDummy->setVisible(false);

    const Vec2 kDashes[kMarkerLines] = {{378, 743}, {378, 659}, {378, 574},
                                        {378, 492}, {378, 407}, {378, 323}};
    const Vec2 kPins[kStaplePins] = {{384, 743}, {388, 680}, {385, 622}, {384, 570},
                                     {378, 525}, {377, 482}, {376, 439}, {376, 393}};
    // Made in pairs, each dash before the staple of its number, all first at the middle.
    for (int i = 0; i < kStaplePins; ++i) {
        // The loop runs to the staple count, so kMarkerLines must not exceed kStaplePins, or the
        // last dashes would never be made.
        if (i < kMarkerLines) {
            markerLines[i] = addBodySprite("DrawLine2.png", {378, 532}, z);
            // With the anchor at the bottom middle, each listed position is the lower end of its
            // dash.
            markerLines[i]->setAnchorPoint({0.5f, 0});
            // Hidden by opacity and not by visibility, so a plain fade can bring the dash in; the
            // staples below use visibility.
            markerLines[i]->setOpacity(0);
            markerLines[i]->setPosition(scaled(kDashes[i].x, kDashes[i].y));
        }
        staplePins[i] = addBodySprite("Pin.png", {378, 532}, z);
        staplePins[i]->setVisible(false);
        staplePins[i]->setPosition(scaled(kPins[i].x, kPins[i].y));
    }

    chestLine = engine::ProgressTimer::create(engine::Sprite::create("Chest_Line.png"));
    chestLine->setType(engine::ProgressTimer::Type::Bar);
    // Midpoint at the top and change along y alone: the line appears from the top down, and 25 %
    // shows its upper quarter.
    chestLine->setMidpoint({0.5f, 1});
    chestLine->setBarChangeRate({0, 1});
    chestLine->setPercentage(0);
    chestLine->setPosition(scaled(378, 562));
    chestLine->setScale(designX(), designY());
    bodyLayer->addChild(chestLine, z);

    chestStain = addBodySprite("P5_ChestLiquid1.png", {382, 519}, z);
    // Starts at a tenth of its design size, so a scaleToDesign with the default factor grows it to
    // full size.
    chestStain->setScale(0.1f * designX(), 0.1f * designY());
    chestStain->setVisible(false);
}

void ChestScene::addBodyInjectionAndProgressBar() {
    bodyInjection = addBodySprite("InjectionOnBody1.png", {466, 598}, kBodyToolZ);
    // Set after the position, which from then on names the picture's lower left corner instead of
    // its middle.
    bodyInjection->setAnchorPoint({0, 0});
    bodyInjection->setVisible(false);

    ProgressBarStyle bar;
    // Parented to bodyLayer, the frame and bar zoom with the body; addBodyLayer must have run
    // before this.
    bar.beside =
        ProgressBarStyle::Beside{bodyLayer,        kProgressZ,         kProgressFrameParked,
                                 kProgressFrameIn, kProgressBarParked, kProgressBarIn};
    bar.barMidpoint = {0, 0.5f};
    bar.seconds = 0.5;
    // The way out waits 1 s and then moves for 0.5 s, so the bar is gone 1.5 s after
    // progressBarOut.
    bar.outAfter = 1;
    bar.outEasesBackIn = false;
    createProgressBar(bar);
}

void ChestScene::addBodyClaw(Vec2 position) {
    // The pattern needs one %d. The string made by numbered lives until the whole call is over, so
    // its c_str() stays valid for the sprite's creation.
    bodyClaw = addBodySprite(numbered(config.clawPicture, 1).c_str(), position, kBodyToolZ);
    bodyClaw->setVisible(false);
}

// Makes the sprite and files it under its id with its home and parking rule, which is all that
// parkPanel and placeSet need later. An id used twice keeps just the later sprite on record, while
// the earlier one stays on panelLayer.
engine::Sprite* ChestScene::addPanelPiece(int id, const PanelPiece& spec) {
    auto* sprite = engine::Sprite::create(spec.picture);
    sprite->setAnchorPoint(spec.anchor);
    sprite->setScale(spec.scale * designX(), spec.scale * designY());
    Vec2 home = scaled(spec.home.x, spec.home.y);
    bool startsHome = spec.parking != Parking::Parked;
    // Parking multiplies the x of home by 1000: 384 waits at 384000, far outside the screen. A
    // home x of 0 would not move at all, so a parked piece needs a non-zero one.
    sprite->setPosition(startsHome ? home : Vec2{1000 * home.x, home.y});
    sprite->setVisible(!spec.hidden);
    panelLayer->addChild(sprite, spec.z);
    // The three lists grow together, so an id valid in one is valid in all. Ids skipped over get a
    // null sprite, which piece() reports as missing and parkPanel passes by.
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
    // Only the inner picture is handed back, so that the caller can animate it, with heartBeat for
    // instance.
    return inside;
}

engine::ActionInterval* ChestScene::heartBeat() {
    // One beat of 1 s: up to 1.05 times the design scale with a bounce, then back. It ends at
    // plain design scale, so repeating it does not make the picture drift in size.
    return seq(engine::EaseBounceOut::create(scaleToDesign(0.5, 1.05f)), scaleToDesign(0.5));
}

// The order of creation is the order of drawing among equal z: shadow, bottle, cap. Inside the
// bottle the liquid is added before the front picture, so it shows behind the front.
ChestScene::Bottle ChestScene::addBottle(int shadowId, int bottleId, int capId, const char* picture,
                                         const char* front, const char* liquid) {
    Bottle b;
    b.shadow = addPanelPiece(shadowId, {"Panel_Bottal_Shadow.png", {448, 35}});
    b.bottle = addPanelPiece(bottleId, {picture, {403, 41}, {0.5f, 0}});
    engine::Size size = b.bottle->getContentSize();
    b.liquid = engine::ParticleSystem::create(liquid);
    // In the bottle's own picture units, 20 below its top edge: a bottle of 120 by 200 puts the
    // liquid at (60, 180). As a child it follows the bottle when that is dragged.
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
    // Not scaled by hand: the point is in the cotton picture's units, and the parent's scale
    // covers it.
    c.liquid->setPosition(70, 320);
    c.liquid->setOpacity(0);
    c.cotton->addChild(c.liquid);
    return c;
}

void ChestScene::addCommonPanelTools() {
    for (const PieceRow& row : kCommonPanel) {
        // A copy, because kCommonPanel is constant and shared by all chest levels while the
        // parking below depends on this level's config.
        PanelPiece spec = row.spec;
        if (row.id == kInjectionShadow && config.injectionShadowAtStart)
            spec.parking = Parking::AtHome;
        addPanelPiece(row.id, spec);
    }
    redBottle = addBottle(kRedBottleShadow, kRedBottle, kRedCap, "Panel_Red_Bottal.png",
                          "Panel_Red_Bottal_1.png", "RedLiquid.plist");
    redCotton = addCotton(kRedCottonShadow, kRedCotton, "RedCottonLiquid.png");
    // Each shadow is made before its tool, so that it lies underneath.
    addPanelPiece(kMarkerShadow, {"Panel_Marker_Shadow.png", {453, 11}});
    addPanelPiece(kMarker, {"Panel_Marker.png", {480, 305}, {1, 1}});
    addPanelPiece(kMarkerCap, {"Panel_Marker_Cap.png", {373, 97}});
    addPanelPiece(kCutterShadow, {"Panel_Cutter_Shadow.png", {484, 12}});
    addPanelPiece(kCutter, {"Use_Cutter_10.png", {485, 268}, {0.85f, 0.95f}});
    // Takes over from the early value in buildScene now that the piece has a recorded home.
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
    // Only records what comes next. The panel keeps its present tools until ChangePanelTool runs
    // and ReplaceTool reads nextPanelTool, so this call has to come before that.
    toolInHand = 0;
    settingPanel->ShowSettingPanel();
    nextPanelTool = next;
    if (touch == StepTouch::Off) TouchOff();
}

void ChestScene::ChangePanelTool() {
    TouchOff();
    // A change already under way is dropped, together with its own restocking and touch-on; the
    // sequence started here brings both again.
    panelLayer->stopAllActions();
    // The panel slides out, waits, and is restocked by ReplaceTool while it is off the screen, so
    // the swap is not seen. It then slides back to its origin, and touch returns last, once the
    // tools stand still.
    panelLayer->runAction(
        seq(spawn(easeBackIn(moveTo(0.5, scaled(kPanelOut.x, kPanelOut.y))),
                  SoundAction::create(kPanelSound, 0.5f)),
            delay(0.5), callBack([this] { ReplaceTool(); }),
            spawn(moveTo(0.5, {0, 0}), seq(delay(0.3), SoundAction::create(kPanelSound, 0.2f))),
            callTouchOn()));
}

void ChestScene::ReplaceTool() {
    // Clears the old set first; a piece that belongs to both sets is simply placed again below.
    parkPanel();
    int set = nextPanelTool;
    // Does not stop at the first match, so several rows with one set number are all placed. A
    // number without a row leaves just the pieces that parkPanel keeps on the plate.
    for (const ToolSet& row : config.sets)
        if (row.set == set) placeSet(row);
    onRestock(set);
    // The request is used up, so a later change without a finishStep before it does not serve this
    // set again.
    nextPanelTool = 0;
}

void ChestScene::parkPanel() {
    for (size_t id = 0; id < panelPieces.size(); ++id) {
        engine::Sprite* sprite = panelPieces[id];
        if (!sprite) continue;
        // Works from the stored home, not the present position, so parking twice gives the same
        // place and a dragged piece is handled like one at rest.
        Vec2 home = pieceHomes[id];
        switch (pieceParking[id]) {
            case Parking::Parked:
            // AtHome differs from Parked only at the build, where the piece starts on the plate;
            // from the first change on, both wait outside until a set names them.
            case Parking::AtHome:
                sprite->setPosition(1000 * home.x, home.y);
                break;
            case Parking::BackHome:
                // Returns to the plate at every change, wherever it was left.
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
        // kPlate ends the list. The plate is Fixed and never needs placing, so {kCutterShadow,
        // kCutter, kPlate} places two pieces.
        if (id == kPlate) break;
        if (engine::Sprite* sprite = piece(id)) sprite->setPosition(homeOf(id));
    }
    if (set.hint) oneWay(0.5f, set.hint->from, set.hint->to);
}

void ChestScene::levelEnd(const char* closingPrompt) {
    playEffect(closingPrompt);
    // A panel change still running would pull the panel back into view and switch touch on again
    // after the level has ended.
    panelLayer->stopAllActions();
    panelLayer->setPosition(kParkedPanel);
    // Set before the panel opens, so that it is already true while OpenSettingPanel runs.
    settingPanel->isLevelComplete = true;
    settingPanel->OpenSettingPanel();
    particles->ResetParticle(true, scaled(384, 512), 0, true);
    TouchOff();
}

// ---------------------------------------------------------------- hints, arrows, bursts

void ChestScene::startClosingTaps(Vec2 blinkAt) {
    toolInHand = kClosingTaps;
    TouchOn();
    // Emptied before it drops in, so the count of closing taps starts from nothing on view.
    progressBar->setPercentage(0);
    progressBarIn();
    playEffect("close them up properly  and you are done.mp3");
    // Takes the earlier hint away before the blinking one starts.
    hint->HideHint();
    hint->BlinkHint(scaled(blinkAt.x, blinkAt.y));
}

// Takes design units and scales each axis, while burst and setAero take points that are already
// scaled.
void ChestScene::oneWay(float wait, Vec2 from, Vec2 to, int repeats) {
    hint->OneWayHintAnimation(wait, from.x * designX(), from.y * designY(), to.x * designX(),
                              to.y * designY(), repeats, 1);
}

void ChestScene::rearmHint(HintPath path) {
    hint->HideHint();
    oneWay(0.5f, path.from, path.to);
}

void ChestScene::hintLayerZ(int z) {
    // The hint is a direct child of the scene, where the panel lies at z 8 and the alarm at 50, so
    // z decides whether it shows over or under them.
    reorderChild(hint, z);
}

// The point goes through unscaled, so a caller with a design point has to pass it through scaled()
// first.
void ChestScene::burst(Vec2 point, float wait) {
    particles->ResetParticle(false, point, wait, true);
}

void ChestScene::setAero(Vec2 point, float scale, int rotation, engine::Node* parent) {
    float s = meanDesignScale();
    auto* arrow = engine::Sprite::create("Arow.png");
    arrow->setScale(scale * s);
    arrow->setPosition(point);
    // Each arrow gets a tag of its own, counted up below, which is how removeArrow finds it again.
    parent->addChild(arrow, kArrowZ, nextArrowTag);
    // Anchored at the middle of its left edge, the arrow turns about that end, and that end stays
    // on the point.
    arrow->setAnchorPoint({0, 0.5f});
    arrow->setRotation(static_cast<float>(rotation));
    ++nextArrowTag;
    // Throbs once in 0.6 s by a fixed 0.1: with scale 1 and a mean design scale of 1.5 it swings
    // between 1.5 and 1.4.
    arrow->runAction(engine::RepeatForever::create(seq(
        engine::ScaleTo::create(0.3, s * scale - 0.1f), engine::ScaleTo::create(0.3, s * scale))));
}

void ChestScene::removeArrow(engine::Node* parent, int tag) {
    // An arrow already gone is passed over, which lets removeAllArrows sweep tags that were
    // removed one by one.
    if (parent->getChildByTag(tag)) parent->removeChildByTag(tag);
}

void ChestScene::removeAllArrows(engine::Node* parent) {
    // The counter is not wound back, so every tag given out since the build is covered. Only
    // arrows on this parent go; those on another node need their own call.
    for (int tag = kFirstArrowTag; tag < nextArrowTag; ++tag) removeArrow(parent, tag);
}

void ChestScene::pulse(engine::Node* node, float first, float second) {
    // Ends whatever else the node was doing, moves included, so a pulse must come before any new
    // move is started on it.
    node->stopAllActions();
    // Both factors multiply the design scale and take 0.25 s each; the node is left at `second`.
    node->runAction(seq(scaleToDesign(0.25, first), scaleToDesign(0.25, second)));
}

void ChestScene::pickUpPulse(engine::Node* tool, engine::Node* shadow) {
    pulse(tool, 1.1f);
    // The shadow is optional. It lies on the plate, so it is hidden while its tool is in the hand.
    if (shadow) {
        shadow->stopAllActions();
        shadow->setVisible(false);
    }
    hint->HideHint();
}
