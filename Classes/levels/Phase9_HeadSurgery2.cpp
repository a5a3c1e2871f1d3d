#include "levels/Phase9_HeadSurgery2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "actions/SoundAction.h"
#include "actions/ZorderChange.h"
#include "core/BannerSqueeze.h"
#include "core/GameApplication.h"
#include "core/GoogleAnalytics.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "levels/HeadSteps.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "surgery/OpacityState.h"
#include "surgery/panel/ToolOffsets.h"

using engine::Vec2;
using P9 = Phase9_HeadSurgery2;

namespace {
using Tool = PanelToolScene::ToolSpec;
using TargetAt = PanelToolScene::TargetAt;
using Click = PanelToolScene::Click;
using PickArrow = PanelToolScene::PickArrow;

// The instruments only this level has, and where their tips are, from their size (w, h: the
// tool picture's size times the design scale).
constexpr Instrument kTrimmerTool{.picture = "Panel_Trimmer.png",
                                  .shadow = "Panel_Trimmer_shadow.png"};
constexpr Instrument kSprayCan{.picture = "Panel_Spary.png",
                               .anchor = {0.5f, 0.2f},
                               .shadow = "Spary_Shadow.png",
                               .shadowNudge = {30, 15}};
constexpr Instrument kLaserTool{
    .picture = "Panel_Lazer.png", .shadow = "Lazer_Shadow.png", .shadowNudge = {120, 0}};
constexpr Instrument kScissors = head_steps::scissors({80, 22});
Vec2 sprayTip(float w, float h) {
    return {-w / 2.5f, h - 50};
}
Vec2 machineTip(float w, float h) {
    return {w / 4 + 30, h};
}
Vec2 laserTip(float w, float h) {
    return {-w / 2 - 25, h - 200};
}

constexpr unsigned kNeverFollows = 0;
const Vec2 kBurst{445.97f, 666.31f};
const Vec2 kLaserHint{403.07f, 526.05f};

// Tools 0 to 22: the head tools as both head levels have them, with this level's trimmer,
// scissors, spray, screw machine tip and laser. The trimmer's prompt (number 0) and the cutters'
// and the drill's picks, which become taps, are onPick's.
const auto kTools = [] {
    std::array<Tool, P9::kLaser + 1> tools{};
    HeadSurgeryScene::HeadToolTable head = HeadSurgeryScene::headTools();
    std::copy(head.begin(), head.end(), tools.begin());
    tools[P9::kTrimmer] = {.instrument = &kTrimmerTool,
                           .followStates = kNeverFollows,
                           .stand = Vec2{384, -10},
                           .hintTarget = Vec2{441, 649.67f},
                           .targetAt = TargetAt::Unchanged,
                           .burst = kBurst};
    tools[P9::kFirstScissors].instrument = &kScissors;
    tools[P9::kSecondScissors].instrument = &kScissors;
    tools[P9::kSecondScissors].targetPosition = {487.9f, 654.82f};
    tools[P9::kSpray] = {.instrument = &kSprayCan,
                         .tipOffset = sprayTip,
                         .hintTarget = kLaserHint,
                         .targetScale = 5,
                         .targetPosition = {462.94f, 606.88f},
                         .burst = kBurst,
                         .tipScale = 6,
                         .pickPrompt = P9::kSpray,
                         .pickClick = Click::BeforePrompt,
                         .pickArrow = PickArrow::OnTarget,
                         .pickState = PanelToolScene::kEveryPick};
    tools[P9::kScrewMachine].tipOffset = machineTip;
    tools[P9::kLaser] = {.instrument = &kLaserTool,
                         .tipOffset = laserTip,
                         .followStates = kNeverFollows,
                         .hintTarget = kLaserHint,
                         .targetAt = TargetAt::Unchanged,
                         .burst = kBurst,
                         .tipScale = 4,
                         .pickPrompt = P9::kLaser,
                         .pickClick = Click::AfterPrompt,
                         .pickArrow = PickArrow::OnTarget,
                         .pickState = PanelToolScene::kEveryPick};
    return tools;
}();

// The prompt of each tool at its first pick (numbered by tool), and the plate stage's two.
constexpr auto kPrompts = [] {
    HeadSurgeryScene::PromptTable p = HeadSurgeryScene::headPrompts();
    p[P9::kTrimmer] = "LET'S CUT THE HAIR .mp3";
    p[P9::kSpray] = "USE SOME SPRAY.mp3";
    p[P9::kFirstScrew] = "PLACE THE SCREW.mp3";
    p[P9::kNeedle] = "TAKE SOME STITCHES .mp3";
    p[P9::kLaser] = "USE THE LASER .mp3";
    return p;
}();
const char* const kClosingPrompt = "THE HEAD SURGERY IS SUCCESFULL YOU DID A FANTASTIC JOB .mp3";

const HeadSurgeryScene::HeadConfig kHead{
    .puddleDelay = 1,
    .lastSkinScale = {1.05f, 1.1f},
    .oneHolePerMove = true,
    .holesOnPanel = true,
    .machineKeepsArrowsLit = true,
};

const PanelToolScene::FrameConfig kFrame = [] {
    PanelToolScene::FrameConfig frame = HeadSurgeryScene::headFrame();
    frame.tools = kTools;
    // The end value sends the plate away and leaves the target where it is.
    frame.end = {.targetAt = TargetAt::Unchanged};
    frame.firstTool = P9::kTrimmer;
    frame.lastTool = P9::kLaser;
    frame.endTool = P9::kEnd;
    frame.openingPrompt = "LET'S PERFORM A HEAD SURGERY.mp3";
    frame.screenName = ScreenName::Level9;
    frame.prompts = kPrompts;
    return frame;
}();

// --- the body's step sprites
// The plate stage's marks stand where level 3's do, but for these, 10 nearer the middle.
struct MovedMark {
    int index;
    Vec2 at;
};
const MovedMark kMovedPlateMarks[] = {
    {11, {700.46f, 710.56f}}, {12, {710.45f, 684.68f}}, {13, {719.42f, 645.78f}},
    {14, {718.45f, 621.79f}}, {27, {242.33f, 676.69f}}, {28, {248.28f, 712.56f}},
};

// --- the cut: both cutters cut the same loop in four taps, as level 3's but for the third tap's
// three legs and the fourth line's wait
const auto kCutTaps = [] {
    std::array<head_steps::CutTap, P9::kCutLines> taps{};
    std::copy(std::begin(head_steps::kCutTaps), std::end(head_steps::kCutTaps), taps.begin());
    taps[2].legs = {
        {{{370.11f, 471.15f}, 0.25f}, {{142.4f, 568.94f}, 0.2f}, {{124.45f, 624.76f}, 0.05f}}};
    taps[2].legCount = 3;
    taps[3].lineDelay = 0.2;
    return taps;
}();
using head_steps::kDrillTaps;

// --- places
const Vec2 kCutterWaits{185.29f, 920.85f};
const Vec2 kSprayStands{544.74f, 394.33f};
const Vec2 kLaserBeamsAt{608.18f, 404.1f};
const Vec2 kLaserToolAt{664.74f, 394.33f};
constexpr float kLaserHighest = 603.55f;
constexpr float kTrimmerStandY = -10;
constexpr float kNeedleHomeY = 80;
constexpr float kLaserHomeY = -60;
const Vec2 kBrushOffset{80, 300};

constexpr int kPoolZ = 50;
constexpr int kParticleZ = 5;
constexpr int kWorkingSpriteZ = 1000;
const char* const kTap = "tap button.mp3";
const char* const kFountain = "Blood_Fountain.plist";

}  // namespace

// The first six, then rows across the hair from the top (with the highest, lowest and leftmost
// points among them), then the last six; about 45 apart, covering the hair evenly.
const Vec2 Phase9_HeadSurgery2::hiddenPointTable[kHiddenPoints] = {
    {718.51f, 732.66f}, {731.47f, 685.76f}, {731.47f, 641.67f}, {125.57f, 608.82f},
    {146.53f, 557.82f}, {165.44f, 515.89f}, {412.5f, 821.09f},  {461.5f, 821.09f},
    {510.5f, 821.09f},  {241, 778.65f},     {290, 778.65f},     {339, 778.65f},
    {388, 778.65f},     {437, 778.65f},     {486, 778.65f},     {535, 778.65f},
    {584, 778.65f},     {216.5f, 736.22f},  {265.5f, 736.22f},  {314.5f, 736.22f},
    {363.5f, 736.22f},  {412.5f, 736.22f},  {461.5f, 736.22f},  {510.5f, 736.22f},
    {559.5f, 736.22f},  {608.5f, 736.22f},  {657.5f, 736.22f},  {143, 693.78f},
    {192, 693.78f},     {241, 693.78f},     {290, 693.78f},     {388, 693.78f},
    {437, 693.78f},     {486, 693.78f},     {535, 693.78f},     {584, 693.78f},
    {633, 693.78f},     {682, 693.78f},     {167.5f, 651.35f},  {216.5f, 651.35f},
    {265.5f, 651.35f},  {314.5f, 651.35f},  {363.5f, 651.35f},  {412.5f, 651.35f},
    {461.5f, 651.35f},  {510.5f, 651.35f},  {353.15f, 830.35f}, {559.5f, 651.35f},
    {608.5f, 651.35f},  {657.5f, 651.35f},  {706.5f, 651.35f},  {192, 608.91f},
    {241, 608.91f},     {290, 608.91f},     {339, 608.91f},     {388, 608.91f},
    {437, 608.91f},     {486, 608.91f},     {535, 608.91f},     {584, 608.91f},
    {682, 608.91f},     {731, 608.91f},     {118.5f, 566.48f},  {167.5f, 566.48f},
    {216.5f, 566.48f},  {265.5f, 566.48f},  {314.5f, 566.48f},  {363.5f, 566.48f},
    {412.5f, 566.48f},  {461.5f, 566.48f},  {510.5f, 566.48f},  {608.5f, 566.48f},
    {657.5f, 566.48f},  {706.5f, 566.48f},  {143, 524.04f},     {192, 524.04f},
    {241, 524.04f},     {290, 524.04f},     {339, 524.04f},     {388, 524.04f},
    {437, 524.04f},     {486, 524.04f},     {584, 524.04f},     {633, 524.04f},
    {682, 524.04f},     {167.5f, 481.61f},  {216.5f, 481.61f},  {441.98f, 368.28f},
    {265.5f, 481.61f},  {314.5f, 481.61f},  {363.5f, 481.61f},  {412.5f, 481.61f},
    {510.5f, 481.61f},  {559.5f, 481.61f},  {608.5f, 481.61f},  {657.5f, 481.61f},
    {241, 439.17f},     {290, 439.17f},     {339, 439.17f},     {388, 439.17f},
    {437, 439.17f},     {486, 439.17f},     {535, 439.17f},     {584, 439.17f},
    {633, 439.17f},     {314.5f, 396.74f},  {363.5f, 396.74f},  {412.5f, 396.74f},
    {461.5f, 396.74f},  {510.5f, 396.74f},  {559.5f, 396.74f},  {116.49f, 687.71f},
    {550.79f, 582.89f}, {481.85f, 487.15f}, {521.83f, 529.07f}, {614.66f, 600.83f},
    {254.27f, 816.52f}, {336.18f, 706.73f},
};

Phase9_HeadSurgery2::Phase9_HeadSurgery2() : HeadSurgeryScene(kFrame, kHead) {}

Phase9_HeadSurgery2::~Phase9_HeadSurgery2() = default;

// ---------------------------------------------------------------- build

bool Phase9_HeadSurgery2::init() {
    if (!beginBuild()) return false;
    addBackdrop(false);
    createRedAlarm(0);
    createProgressBar();
    fillHintTargets();
    createBodyLayer();
    addBodySprites();
    createPanelLayer();
    createGuideArrows();
    addWorkingSprites();
    CreatePanel();
    dressPanel();
    setPanelTool(nullptr, kTrimmer);
    CreateSubPanel();
    setSubPanelTexture(SubPanelInjection);
    addHiddenPointSprites();
    return finishBuild();
}

void Phase9_HeadSurgery2::addBodySprites() {
    createTipAndTarget(5);
    hairBrush = engine::Sprite::create("MovePoint.png");
    hairBrush->setPosition(W() / 2, H() / 2);
    hairBrush->setScale(designX(), designY());
    // Drawn into the canvas, it clears the hair under its opaque pixels.
    hairBrush->setBlendFunc({engine::kBlendZero, engine::kBlendOneMinusSrcAlpha});
    bodyLayer->addChild(hairBrush, -1);

    addBodySprite("P3_body.png", {W() / 2 / designX(), H() / 2 / designY()}, 0);
    addHairCanvas();
    addCutAndDrillLines();
    liquidPool = addHiddenBodySprite("P3_liquid_1.png", {446.95f, 566.78f}, kPoolZ);
    liquidPool->setScale(0.1f * designX(), 0.1f * designY());
    addMarkerLines();
    addFlaps();
    smallInjuries[1] = addHiddenBodySprite("V9_Smallinjury1.png", {443.92f, 591.97f}, 48);
    smallInjuries[2] = addHiddenBodySprite("V9_Smallinjury2.png", {421.98f, 584.83f}, 48);
    addStitchPoints();
    addPlateSprites();
}

void Phase9_HeadSurgery2::addHairCanvas() {
    hairCanvas = engine::RenderTexture::create(static_cast<int>(W()), static_cast<int>(H()));
    hairCanvas->setPosition(W() / 2, H() / 2);
    bodyLayer->addChild(hairCanvas, 5);
    auto* hair = engine::Sprite::create("V9_Hair_New.png");
    hair->setScale(designX(), designY());
    hair->setPosition(scaled(384.05f, 504));
    hairCanvas->begin();
    hairCanvas->drawNode(hair);
    hairCanvas->end();
}

void Phase9_HeadSurgery2::addCutAndDrillLines() {
    for (int i = 0; i < kCutLines; ++i)
        cutLines[i] = addBar(numbered("BrownLine%d.png", i + 1), head_steps::kCutLineBars[i]);
    for (int i = 0; i < kDrillLines; ++i)
        drillLines[i] = addBar(numbered("Driilline%d.png", i + 1), head_steps::kDrillLineBars[i]);
}

// The plate's marks stand where level 3's do but for a few moved nearer the middle; the holes
// are added after them.
void Phase9_HeadSurgery2::addPlateSprites() {
    for (int i = 0; i < kPlateStitches; ++i) {
        Vec2 at = head_steps::kPlateMarks[i].at;
        for (const MovedMark& moved : kMovedPlateMarks)
            if (moved.index == i) at = moved.at;
        addPlateMark(i, at);
    }
    for (int j = 0; j < kHoles; ++j) addPlateHole(j);
}

void Phase9_HeadSurgery2::addWorkingSprites() {
    auto working = [this](const char* file, Vec2 anchor) {
        auto* s = engine::Sprite::create(file);
        s->setAnchorPoint(anchor);
        s->setScale(designX(), designY());
        s->setPosition(kParkedFar, kParkedFar);
        panelLayer->addChild(s, kWorkingSpriteZ);
        return s;
    };
    trimmerSprite = working("Move_trimmer.png", {0.2f, 0.8f});
    laserSprite = working("MoveLazer.png", {0.5f, 0.7f});
}

// What the tool table leaves to the build: the plate's first place and the caps out of sight
// until their tools rise.
void Phase9_HeadSurgery2::dressPanel() {
    panelPlate->setPosition(W() / 2, 60 * designY());
    for (int t : {kIodine, kMarker, kGel}) toolCaps[t]->setPosition(kParkedFar, kParkedFar);
}

void Phase9_HeadSurgery2::Arrange_Hidden_Points() {
    for (const Vec2& p : hiddenPointTable) hiddenPoints.push_back(scaled(p));
}

void Phase9_HeadSurgery2::addHiddenPointSprites() {
    Arrange_Hidden_Points();
    for (const Vec2& p : hiddenPoints) {
        auto* s = engine::Sprite::create("V9_Dummy.png");
        s->setPosition(p);
        s->setScale(designX(), designY());
        s->setOpacity(0);
        bodyLayer->addChild(s, 20);
        hiddenPointSprites.push_back(s);
    }
}

// ---------------------------------------------------------------- offers

PanelToolScene::Offer Phase9_HeadSurgery2::redirectOffer(int t) {
    if (t != kTrimmer) return {t};
    // The first offer: the plate rises from below instead of dipping.
    head_steps::riseFromBelow(panelPlate, plateBelow(), plateRest());
    return {t, false};
}

void Phase9_HeadSurgery2::onOffer(int t) {
    HeadSurgeryScene::onOffer(t);
    if (t == kEnd) {
        // The dip is cut short: the plate only goes down, with one sound.
        sendPlateAway(0.7);
    }
}

// The trimmer stands lower than the others and drops in with an ease-back-in.
void Phase9_HeadSurgery2::raiseTool(int t) {
    if (t != kTrimmer) return PanelToolScene::raiseTool(t);
    panelTools[kTrimmer]->runAction(seq(delay(1.5), easeBackIn(moveTo(0.5, standOf(kTrimmer))),
                                        delay(1), fadeTo(0, opacity_state::kArmed)));
}

int Phase9_HeadSurgery2::nextOffer(int t) {
    switch (t) {
        case kSpray:
            return kLaser;
        case kLaser:
            return kPlate;
        case kGelCotton:
            return kEnd;
        default:
            return t + 1;
    }
}

// ---------------------------------------------------------------- picks

// A pick's extras, after its prompt, click, arrow and zoom (the tool's row); the frame has hidden
// the hint hand.
void Phase9_HeadSurgery2::onPick(int t) {
    switch (t) {
        case kTrimmer:
            prompt(kTrimmer);
            audio().playEffect(kTap);
            putArrowOnTarget();
            break;
        case kInjection:
            // The design is chosen: this tap gives the injection.
            if (toolState[kInjection] == 1) giveInjection(kInjection);
            break;
        case kMarker:
            head_steps::showMarkerArrows(guideArrows, markerLines, designScale());
            break;
        case kFirstCutter:
        case kSecondCutter:
            pickCutter(t);
            break;
        case kDrill:
            pickDrill();
            break;
        case kScrewMachine:
            head_steps::arrowsOnBoltedHoles(guideArrows, plateHoles);
            break;
        case kNeedle:
            showNeedleArrows();
            break;
        case kGel:
        case kGelCotton:
            guideArrows[0]->setScale(designX(), designY());
            break;
        default:
            if (isBolt(t)) head_steps::arrowsOnFreeHoles(guideArrows, plateHoles, designScale());
            break;
    }
}

// A placed cutter's picks are its taps.
void Phase9_HeadSurgery2::pickCutter(int t) {
    if (cutterPlaced) {
        audio().playEffect(kTap);
        cutTap(t);
        return;
    }
    putArrowOnTarget();
    prompt(t);
    audio().playEffect(kTap);
}

// A placed drill's picks are its taps; before, it shows its target at the first pick only.
void Phase9_HeadSurgery2::pickDrill() {
    if (isDrillStart) {
        audio().playEffect(kTap);
        drillTap();
        return;
    }
    if (!drillPickedOnce) {
        drillPickedOnce = true;
        putArrowOnTarget();
    }
    audio().playEffect(kTap);
    prompt(kDrill);
    engine::debugLog("isDrillStart = %d", isDrillStart ? 1 : 0);
}

void Phase9_HeadSurgery2::showNeedleArrows() {
    for (int i = 1; i <= kStitches; ++i) {
        engine::Sprite* point = stitchPoints[i - 1];
        if (point->getOpacity() != 0) continue;
        engine::Sprite* arrow = guideArrows[i - 1];
        arrow->setScale(0.4f * designX(), 0.4f * designY());
        float rotation = i <= 16 ? -30 : i <= 24 ? 30 : i <= 37 ? 220 : 330;
        arrow->setRotation(rotation);
        arrow->setPosition(point->getPosition() + (i <= 16 ? Vec2{10, 0} : Vec2{}));
    }
}

// ---------------------------------------------------------------- drag moves

// The hair cut takes the whole move: the trimmer's sprite, the brush and the points, no tip.
void Phase9_HeadSurgery2::ccTouchesMoved(const engine::TouchSet& touches) {
    if (!touches.empty() && toolInHand == kTrimmerInHand) {
        cutHair(touches.front());
        return;
    }
    PanelToolScene::ccTouchesMoved(touches);
}

// Beyond the shared drag extras: the laser is replaced by its working sprite.
void Phase9_HeadSurgery2::onToolDragged(int t) {
    HeadSurgeryScene::onToolDragged(t);
    if (t == kLaser) {
        panelTools[kLaser]->setScale(0);
        laserSprite->setPosition(panelTouch.x, std::min(panelTouch.y, kLaserHighest * designY()));
    }
}

// ---------------------------------------------------------------- the hair cut

void Phase9_HeadSurgery2::cutHair(const engine::Touch* touch) {
    hideSettings();
    trimmerSprite->setPosition(panelLayer->convertToNodeSpace(touch->getLocation()));
    panelTools[kTrimmer]->setScale(0);
    hairBrush->setScale(15);

    // The stroke runs in one-unit steps from the finger back towards where it was, short of it.
    Vec2 current = convertToNodeSpace(touch->getLocation());
    Vec2 previous = convertToNodeSpace(touch->getPreviousLocation());
    float d = current.distance(previous);
    Vec2 offset = scaled(kBrushOffset);
    hairCanvas->begin();
    if (d > 1) {
        int n = static_cast<int>(d);
        for (int i = 0; i < n; ++i) {
            hairBrush->setPosition(current + (previous - current) * (i / d) + offset);
            hairCanvas->drawNode(hairBrush);
        }
    }
    hairCanvas->end();

    InterSect_Hidden_Points(hairBrush);
    if (Check_Hidden_Points()) finishHairCut();
}

void Phase9_HeadSurgery2::InterSect_Hidden_Points(engine::Sprite* brush) {
    engine::Rect box = brush->getBoundingBox();
    for (engine::Sprite* point : hiddenPointSprites) {
        if (!box.intersectsRect(point->getBoundingBox())) continue;
        parkArrow(0);
        playSfx("hair trimmer.mp3");
        if (!point->isVisible()) continue;
        addRunOutParticles("eyebrow_pra.plist", bodyLayer, brush->getPosition(), 0.7f, kParticleZ);
        point->setVisible(false);
    }
}

bool Phase9_HeadSurgery2::Check_Hidden_Points() const {
    return std::none_of(hiddenPointSprites.begin(), hiddenPointSprites.end(),
                        [](const engine::Sprite* p) { return p->isVisible(); });
}

// The last point is cut: the rest of the hair goes at once and the trimmer's sprite goes home.
void Phase9_HeadSurgery2::finishHairCut() {
    showSettings();
    letGo(kTrimmer);
    hairCanvas->clear(0, 0, 0, 0);
    trimmerSprite->stopAllActions();
    trimmerSprite->runAction(seq(delay(1), moveTo(0.5, panelHome), moveTo(1, {W() / 2, 0}),
                                 engine::Place::create({kParkedFar, kParkedFar})));
    ToolComplete();
}

// ---------------------------------------------------------------- steps, injection to drill

void Phase9_HeadSurgery2::rub(int t) {
    if (!tipMeets(toolTarget)) return;
    parkArrow(0);
    hint->HideRoundHint1();
    if (liquidPool->getOpacity() > 9) {
        playSfx("cotton rub.mp3");
        if (head_steps::rubOnce(liquidPool, toolOverlays[t], designScale()))
            stepDone(t);
        else  // the liquid spreads while it is rubbed
            spreadWhileRubbed(liquidPool);
    }
    if (t == kGelCotton && liquidPool->getOpacity() == 0 && !levelEnded) {
        levelEnded = true;
        unschedule(&PanelToolScene::ToolComplete);
        scheduleOnce(&Phase9_HeadSurgery2::ViewComplete, 2);
    }
}

// A line drawn in a move is counted from the next move on.
void Phase9_HeadSurgery2::drawLines() {
    if (head_steps::countAt(markerLines, opacity_state::kArmed) == kMarkerLines) {
        panelTools[kMarker]->setTexture("Panel_Marker.png");
        stepDone(kMarker, 2);
        return;
    }
    drawMetMarkerLines();
}

// A cutter set on the first marker line waits top left; from now on touches on it are taps.
void Phase9_HeadSurgery2::placeCutter(int t) {
    if (!tipMeets(toolTarget)) return;
    engine::Sprite* cutter = panelTools[t];
    engine::Size size = toolSize(t);
    placeOnTarget(t, {size.width / 2 - 130, 0});
    cutterPlaced = true;
    showSettings();
    if (t == kFirstCutter) {
        opacity_state::markPlaced(cutter);
        openSubPanel();
    } else {
        hintTheCut(1);
    }
    cutter->setPosition(kCutterWaits.x * designX() + size.width / 2,
                        kCutterWaits.y * designY() - size.height / 2);
    toolTarget->setPosition(kParkedFar, kParkedFar);
}

void Phase9_HeadSurgery2::cutTap(int t) {
    engine::Sprite* cutter = panelTools[t];
    toolInHand = 0;
    if (stepCounter >= kCutLines) return;
    ++stepCounter;
    engine::debugLog("TapCounter = %d ", stepCounter);
    holdTouchOFF(0.6f);
    addRunOutParticles(kFountain, cutter, {30, cutter->getContentSize().height - 220}, 0.5f, -1);
    const head_steps::CutTap& tap = kCutTaps[stepCounter - 1];
    runAction(seq(delay(tap.soundDelay), SoundAction::create("liquid suck.mp3", 3)));
    cutter->runAction(head_steps::cutterMoves(tap, designScale()));
    head_steps::drawLine(cutLines[stepCounter - 1], 0.5, tap.lineDelay);
    if (tap.hints)
        hint->OneWayHintAnimation(1, tap.hintFrom.x, tap.hintFrom.y, tap.hintTo.x, tap.hintTo.y,
                                  100000, 1);
    if (stepCounter < kCutLines) return;

    // The fourth tap closes the loop.
    toolNo = t;
    scheduleOnce(&PanelToolScene::ToolComplete, 0.6);
    cutterPlaced = false;
    stepCounter = 0;
    if (t == kFirstCutter) {
        head_steps::comesLoose(skinFlap, "SkinPart2.png");
        for (engine::Sprite* line : markerLines) line->runAction(seq(delay(0.5), fadeTo(0, 0)));
    } else {
        head_steps::comesLoose(innerFlap, "Cut_part2.png");
        opacity_state::arm(brainPiece);
        for (engine::ProgressTimer* line : cutLines) line->runAction(seq(delay(0.5), fadeTo(0, 0)));
    }
}

// The scissors close on the flap and carry it away; the member follows the flap they carry.
void Phase9_HeadSurgery2::lift(int t) {
    if (!tipMeets(toolTarget)) return;
    bool first = t == kFirstScissors;
    engine::Sprite* scissors = panelTools[t];
    parkArrow(0);
    scissors->runAction(moveTo(0.3, bodyToPanel(toolTarget->getPosition()) + Vec2{-50, -250}));
    letGo(t);
    opacity_state::markPlaced(scissors);
    head_steps::carryFlap(scissors, first ? skinFlap : innerFlap, first);
    if (first) {
        opacity_state::arm(innerFlap);
        for (engine::ProgressTimer* line : cutLines) {
            line->setPercentage(0);
            bodyLayer->reorderChild(line, 51);
        }
    } else {
        opacity_state::arm(brainPiece);
    }
    ToolComplete();
}

void Phase9_HeadSurgery2::placeDrill() {
    if (isDrillStart || !tipMeets(toolTarget)) return;
    engine::Sprite* drill = panelTools[kDrill];
    parkArrow(0);
    letGo(kDrill);
    drill->setAnchorPoint({0.02f, 0.75f});
    drill->setPosition(bodyToPanel(toolTarget->getPosition()) + Vec2{-10, -20});
    isDrillStart = true;
    hint->OneWayHintAnimation(1, head_steps::kDrillHintFrom.x, head_steps::kDrillHintFrom.y,
                              head_steps::kDrillHintTo.x, head_steps::kDrillHintTo.y, 100000, 1);
    showSettings();
    stepCounter = 0;
}

// Three taps drill along the three paths; a tap after the third does nothing.
void Phase9_HeadSurgery2::drillTap() {
    toolInHand = 0;
    if (stepCounter >= kDrillLines) return;
    engine::Sprite* drill = panelTools[kDrill];
    ++stepCounter;
    engine::debugLog("TapCounter = %d ", stepCounter);
    holdTouchOFF(0.6f);
    addRunOutParticles(kFountain, drill, {20, drill->getContentSize().height - 40}, 0.5f, 5);
    audio().playEffect("Drill Cutter.mp3");

    const head_steps::DrillTap& tap = kDrillTaps[stepCounter - 1];
    drill->runAction(
        head_steps::drillMoves(stepCounter - 1, stepCounter == 1, tap.degrees, designScale()));
    drillLines[stepCounter - 1]->runAction(engine::ProgressFromTo::create(tap.lineSeconds, 0, 100));
    if (tap.hints)
        hint->OneWayHintAnimation(1, tap.hintFrom.x, tap.hintFrom.y, tap.hintTo.x, tap.hintTo.y,
                                  100000, 1);
    if (stepCounter < kDrillLines) return;

    // The skull is open: the small injuries show and the opening heals to its skin.
    scheduleOnce(&Phase9_HeadSurgery2::OriginalAnchorPoint, 1.8);
    toolNo = kDrill;
    scheduleOnce(&PanelToolScene::ToolComplete, 0.8);
    for (int i = 1; i <= 2; ++i)
        smallInjuries[i]->runAction(seq(delay(2.2), fadeTo(0, opacity_state::kArmed)));
    brainPiece->runAction(
        seq(delay(1.8), engine::Animate::create(engine::Animation::createWithFiles(
                            {"ProblemPart1.png", "Stichskin.png"}, 0.4))));
}

// ---------------------------------------------------------------- spray, laser, plate, screws

void Phase9_HeadSurgery2::spray() {
    if (!tipMeets(toolTarget)) return;
    engine::Sprite* can = panelTools[kSpray];
    parkArrow(0);
    holdTouchOFF(3);
    letGo(kSpray);
    can->setPosition(scaled(kSprayStands));
    playSfx("spray.mp3");
    engine::ParticleSystem* mist = addRunOutParticles("SprayBottle.plist", can, {45, 250}, 1, 5);
    mist->setDuration(0.7);
    smallInjuries[2]->runAction(engine::Animate::create(engine::Animation::createWithFiles(
        {"V9_Smallinjury2.png", "V9_Smallinjury3.png", "V9_Smallinjury4.png"}, 0.4)));
    scheduleOnce(&PanelToolScene::ToolComplete, 1.5);
}

void Phase9_HeadSurgery2::laser() {
    if (!tipMeets(toolTarget)) return;
    parkArrow(0);
    holdTouchOFF(3);
    letGo(kLaser);
    laserSprite->stopAllActions();
    laserSprite->setPosition(scaled(kLaserBeamsAt));
    panelTools[kLaser]->setPosition(scaled(kLaserToolAt));
    playSfx("laser.mp3");
    auto* beam = engine::Sprite::create("Lazerspary.png");
    beam->setPosition(-20, 870);
    laserSprite->addChild(beam);
    beam->runAction(seq(delay(0.5), fadeTo(0, 0)));
    smallInjuries[1]->runAction(scaleTo(1, 0, 0));
    scheduleOnce(&Phase9_HeadSurgery2::ShowUpperStich, 1);
    laserSprite->runAction(seq(delay(2), moveTo(0.5, panelHome), moveTo(1, {W() / 2, 0}),
                               engine::Place::create({kParkedFar, kParkedFar})));
    scheduleOnce(&PanelToolScene::ToolComplete, 1);
}

void Phase9_HeadSurgery2::ShowUpperStich(float) {
    smallInjuries[2]->setTexture("Upperstich.png");
}

void Phase9_HeadSurgery2::placePlate() {
    if (!tipMeets(toolTarget)) return;
    prompt(kPlateColourPrompt);
    parkArrow(0);
    letGo(kPlate);
    panelTools[kPlate]->setPosition(kParkedFar, kParkedFar);
    StichProcess();
}

// The plate on the head, its holes and rim, the plate designs in the sub-panel, and the six
// screws waiting on the tool plate.
void Phase9_HeadSurgery2::StichProcess() {
    openPlateStage({1, 1}, scaled(498.94f, 638.74f), scaled(488.94f, 628.74f));
}

// ---------------------------------------------------------------- needle

void Phase9_HeadSurgery2::stitch() {
    for (int i = 1; i <= kStitches; ++i) {
        engine::Sprite* point = stitchPoints[i - 1];
        if (!tipMeets(point) || point->getOpacity() != 0) continue;
        if (progressBar->numberOfRunningActions() > 0) continue;
        prompt(kStitchPrompt);
        makeStitch(kNeedle, i - 1, point, head_steps::kStitchPercent, kParticleZ);
    }
    // Counted once per move, so the step completes once.
    if (head_steps::countAt(stitchPoints, opacity_state::kArmed) < kStitches) return;
    stopRedEffect();
    fillUp(progressBar);
    stepDone(kNeedle);
    progressBarOut();
}

// ---------------------------------------------------------------- releases and completions

// The trimmer, the needle, the laser and the screws have homes of their own; the trimmer and
// the laser come back to their size once home, while their working sprites leave.
void Phase9_HeadSurgery2::sendHome(int t) {
    engine::Sprite* tool = panelTools[t];
    auto goHome = [&](Vec2 to, bool sound) {
        tool->stopAllActions();
        if (sound)
            tool->runAction(seq(moveTo(kHomeSeconds, to), ZorderChange::create(kToolZ),
                                call(&PanelToolScene::toolPutSFX)));
        else
            tool->runAction(seq(moveTo(kHomeSeconds, to), ZorderChange::create(kToolZ)));
    };
    auto backToSize = [&] { tool->runAction(seq(delay(0.5), scaleTo(0, designX(), designY()))); };
    auto parkWorkingSprite = [&](engine::Sprite* sprite) {
        sprite->stopAllActions();
        sprite->runAction(
            seq(moveTo(kHomeSeconds, panelHome), engine::Place::create({kParkedFar, kParkedFar})));
    };
    if (t == kTrimmer) {
        PanelToolScene::sendHome(t);
        backToSize();
        parkWorkingSprite(trimmerSprite);
    } else if (t == kLaser) {
        goHome({W() / 2, kLaserHomeY * designY()}, true);
        backToSize();
        parkWorkingSprite(laserSprite);
    } else if (t == kNeedle) {
        goHome({W() / 2, kNeedleHomeY * designY()}, true);
    } else if (isBolt(t)) {
        goHome(boltHomes[t - kFirstScrew], false);
    } else {
        PanelToolScene::sendHome(t);
    }
    opacity_state::arm(tool);
}

void Phase9_HeadSurgery2::onComplete(int t) {
    HeadSurgeryScene::onComplete(t);
    if (t == kDrill) {
        for (engine::ProgressTimer* line : drillLines) line->runAction(seq(delay(1), fadeTo(0, 0)));
    } else if (t == kScrewMachine) {
        // The small injuries go with the plate's pieces.
        smallInjuries[1]->setPosition(kParkedFar, kParkedFar);
        smallInjuries[2]->setPosition(kParkedFar, kParkedFar);
    }
}

void Phase9_HeadSurgery2::releaseCutter(int t) {
    engine::Sprite* tool = panelTools[t];
    if (t == kSecondCutter) {
        if (toolState[t] == 0) tool->setScaleX(designX());
        return;
    }
    if (toolState[t] == 0) {
        tool->setScaleX(designX());
        ViewZoomOut();
    } else if (toolState[t] == 1) {
        // On its cut the cutter goes back onto the target, blinking for the next tap.
        hint->HideHint();
        hint->BlinkHint(tool->getPosition() + Vec2{40, 50});
        tool->stopAllActions();
        if (toolShadows[t]) toolShadows[t]->stopAllActions();
        Vec2 onCut = convertToNodeSpace(bodyLayer->convertToWorldSpace(toolTarget->getPosition())) +
                     Vec2{toolSize(t).width / 2, 0};
        tool->runAction(moveTo(0.5, onCut));
    }
}

void Phase9_HeadSurgery2::moveSecondCutter() {
    if (!cutterPlaced) placeCutter(kSecondCutter);
}

// The spray (tool 10) and the laser are the level's own.
void Phase9_HeadSurgery2::moveOwnTool(int t) {
    if (t == kSpray)
        spray();
    else if (t == kLaser)
        laser();
}

// ---------------------------------------------------------------- the end

void Phase9_HeadSurgery2::ViewComplete(float) {
    levelComplete(0.01f);
    playVocal(kClosingPrompt);
    sendPlateAway(std::nullopt);  // without a sound
}
