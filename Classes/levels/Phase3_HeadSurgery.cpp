#include "levels/Phase3_HeadSurgery.h"

#include <algorithm>
#include <string>

#include "actions/SoundAction.h"
#include "actions/ZorderChange.h"
#include "core/GameApplication.h"
#include "core/GoogleAnalytics.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "levels/HeadSteps.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "surgery/panel/ToolOffsets.h"

using engine::Vec2;

namespace {
using Tool = PanelToolScene::ToolSpec;
using CapKind = PanelToolScene::CapKind;
using TargetAt = PanelToolScene::TargetAt;
using P3 = Phase3_HeadSurgery;

constexpr unsigned kStateZero = 1u << 0;
constexpr unsigned kStateOne = 1u << 1;
const Vec2 kBurst{445.97f, 666.31f};
const Vec2 kPlateHint{486.39f, 712.56f};
const Vec2 kBottleHint{475.91f, 559.86f};
const Vec2 kCutterHint{339.1f, 748.66f};

using head_steps::boltHangs;
using head_steps::boltTip;
using head_steps::cottonTip;
using head_steps::cutterTip;
using head_steps::drillHangs;
using head_steps::drillTip;
using head_steps::machineHangs;
using head_steps::markerTip;
using head_steps::plateTip;
using head_steps::scissorsTip;
using tool_offsets::hangsHalfBelow;
constexpr auto injectionHangs = tool_offsets::hangsBelowLeft;
constexpr auto injectionTip = tool_offsets::lowerLeftCorner;
constexpr auto needleHangs = tool_offsets::halfAbove;
constexpr auto needleTip = head_steps::needleTip;

// Where the tools only this level has hang from the finger and where their tips are.
Vec2 suctionTip(float w, float h) {
    return {w / 1.8f, h / 3.5f};
}
Vec2 machineTip(float w, float h) {
    return {w / 4, h};
}

constexpr Tool kBolt{.picture = "V3_bolt.png",
                     .shadow = "Bolt_Shadow.png",
                     .dragOffset = boltHangs,
                     .tipOffset = boltTip,
                     .hintTarget = kPlateHint,
                     .targetAt = TargetAt::Unchanged,
                     .burst = kBurst};

// The twenty-one instruments: pictures, caps, how they hang from the finger and where their tip
// is, their pick hints, targets, tip scales and completion bursts.
const Tool kTools[] = {
    {},
    {.picture = "Panel_Injuction.png",
     .shadow = "Panrl_Injuction_Shadow.png",
     .shadowNudge = {40, 0},
     .dragOffset = injectionHangs,
     .tipOffset = injectionTip,
     .hintTarget = Vec2{581.7f, 551.98f},
     .targetScale = 5,
     .targetPosition = {579.76f, 551.98f},
     .burst = Vec2{601.69f, 542.91f},
     .tipScale = 5},
    {.picture = "Panel_Red_Bottal.png",
     .shadow = "Panel_Bottal_Shadow.png",
     .shadowNudge = {50, 0},
     .capKind = CapKind::Bottle,
     .cap = "Panel_Bottal_Cap.png",
     .capHome = {379.08f, 273.4f},
     .front = "Panel_Red_Bottal_1.png",
     .emitter = "RedLiquid.plist",
     .hintTarget = kBottleHint,
     .targetScale = 20,
     .targetPosition = {475.91f, 559.86f},
     .burst = kBurst,
     .emitterDrop = 40},
    {.picture = "Cotton_scissor.png",
     .shadow = "Panel_Cotton_Scissor_Shadow.png",
     .shadowNudge = {90, 15},
     .overlay = "RedCottonLiquid.png",
     .tipOffset = cottonTip,
     .hintTarget = Vec2{450.94f, 572.95f},
     .targetScale = 80,
     .targetScaleY = 50,
     .targetPosition = {450.94f, 592.95f},
     .burst = kBurst},
    {.picture = "Panel_Marker.png",
     .shadow = "Panel_Marker_Shadow.png",
     .shadowNudge = {50, 0},
     .capKind = CapKind::Marker,
     .cap = "Panel_Marker_Cap.png",
     .capHome = {344.07f, 98.77f},
     .dragOffset = hangsHalfBelow,
     .tipOffset = markerTip,
     .hintTarget = kCutterHint,
     .targetScale = 1,
     .targetPosition = {0, 0},
     .burst = kBurst},
    {.picture = "Panel_Cutter.png",
     .shadow = "Panel_Cutter_Shadow.png",
     .shadowNudge = {50, 0},
     .dragOffset = hangsHalfBelow,
     .tipOffset = cutterTip,
     .followStates = kStateZero | kStateOne,
     .hintTarget = kCutterHint,
     .targetScale = 5,
     .targetAt = TargetAt::Custom,
     .burst = kBurst},
    {.picture = "V3_Scissor_open.png",
     .shadow = "Panel_Scissor_Shadow.png",
     .shadowNudge = {70, 22},
     .tipOffset = scissorsTip,
     .hintTarget = Vec2{487.9f, 624.82f},
     .targetScale = 10,
     .targetPosition = {487.9f, 624.82f},
     .burst = kBurst},
    {.picture = "Panel_Cutter.png",
     .shadow = "Panel_Cutter_Shadow.png",
     .shadowNudge = {50, 0},
     .dragOffset = hangsHalfBelow,
     .tipOffset = cutterTip,
     .hintTarget = kCutterHint,
     .targetScale = 5,
     .targetAt = TargetAt::Custom,
     .burst = kBurst},
    {.picture = "V3_Scissor_open.png",
     .shadow = "Panel_Scissor_Shadow.png",
     .shadowNudge = {70, 22},
     .tipOffset = scissorsTip,
     .hintTarget = Vec2{487.9f, 654.82f},
     .targetScale = 10,
     .targetPosition = {487.9f, 624.82f},
     .burst = kBurst},
    {.picture = "drillMachine.png",
     .shadow = "P4_metal_bone_shadow.png",
     .shadowNudge = {50, 0},
     .dragOffset = drillHangs,
     .tipOffset = drillTip,
     .hintTarget = Vec2{188.46f, 660.69f},
     .targetScale = 10,
     .targetPosition = {188.46f, 660.69f},
     .burst = kBurst,
     .tipScale = 1.5f},
    {.picture = "blood_Paneltool.png",
     .anchor = {0.4f, 0.7f},
     .shadow = "Panel_Cotton_Scissor_Shadow.png",
     .shadowNudge = {90, 15},
     .tipOffset = suctionTip,
     .hintTarget = Vec2{403.07f, 526.05f},
     .targetScale = 50,
     .targetPosition = {397.99f, 510.92f},
     .burst = kBurst,
     .tipScale = 2},
    {.picture = "Panel_Whiteplate.png",
     .shadow = "Panel_Whiteplate_Shadow.png",
     .tipOffset = plateTip,
     .hintTarget = kPlateHint,
     .targetScale = 50,
     .targetPosition = {439.92f, 631.73f},
     .burst = kBurst,
     .tipScale = 10},
    kBolt,
    kBolt,
    kBolt,
    kBolt,
    kBolt,
    kBolt,
    {.picture = "P4_Drill_1.png",
     .shadow = "P4_metal_bone_shadow.png",
     .dragOffset = machineHangs,
     .tipOffset = machineTip,
     .hintTarget = kPlateHint,
     .targetAt = TargetAt::Unchanged,
     .burst = kBurst,
     .scale = {-1, 1},
     .tipScale = 2},
    {.picture = "needle.png",
     .shadow = "needle_Shadow.png",
     .shadowAnchor = {0.5f, 0.12f},
     .dragOffset = needleHangs,
     .tipOffset = needleTip,
     .hintTarget = Vec2{341.15f, 804.42f},
     .targetAt = TargetAt::Unchanged,
     .burst = kBurst},
    {.picture = "Panel_Green_Bottal.png",
     .shadow = "Panel_Bottal_Shadow.png",
     .shadowNudge = {50, 0},
     .capKind = CapKind::Bottle,
     .cap = "Panel_Bottal_Cap.png",
     .capHome = {379.08f, 273.4f},
     .front = "Panel_Green_Bottal_1.png",
     .emitter = "GreenLiquid.plist",
     .hintTarget = kBottleHint,
     .targetScale = 40,
     .targetPosition = {475.91f, 659.86f},
     .burst = kBurst,
     .emitterDrop = 40},
    {.picture = "Cotton_scissor.png",
     .shadow = "Panel_Cotton_Scissor_Shadow.png",
     .shadowNudge = {90, 15},
     .overlay = "GreenCottonLiquid.png",
     .tipOffset = cottonTip,
     .hintTarget = kBottleHint,
     .targetScale = 30,
     .targetPosition = {450.94f, 592.95f},
     .burst = kBurst},
};

const DesignSubPanel::DesignKind kDesigns[] = {
    {"Panel_Injection_%d.png", 9},  // SubPanelInjection
    {"Panel_Cutter_%d.png", 9},     // SubPanelCutter
    {"Plate%d.png", 4},             // SubPanelPlate
};

const PanelToolScene::FrameConfig kFrame{
    .tools = kTools,
    .end = {.hintTarget = Vec2{450.94f, 572.95f}, .targetAt = TargetAt::Unchanged},
    .designKinds = kDesigns,
    .firstTool = 1,
    .lastTool = 21,
    .endTool = 22,
    .panelLayerZ = 11,
    .settingPanelZ = 10000000,
    .arrows = {.count = 50,
               .picture = "V3_Arow.png",
               .onPanel = true,
               .z = 4,
               .anchor = {0.5f, 0},
               .rotation = 0},
    .subPanelCloseBeforeLock = false,
    .settingPolicy = PanelToolScene::SettingPolicy::Layer,
    .showPanelOnOffer = false,
    .countsReleases = false,
    .parksDesignsBesideFirstSlot = false,
    .movesHideHints = false,
    .openingPrompt = "LET'S PERFORM A BRAIN SURGERY.mp3",
    .screenName = ScreenName::Level3,
};

// The prompts, by number; each plays once, at the pick of its tool unless said otherwise.
using Prompt = P3::Prompt;
constexpr Prompt kInjectionPrompt{1, "USE AN INJECTION .mp3"};
constexpr Prompt kIodinePrompt{2, "apply the iodine.mp3"};
constexpr Prompt kCottonPrompt{3, "rub the iodine now.mp3"};
constexpr Prompt kMarkerPrompt{4, "LET'S MAKE A MARK .mp3"};
constexpr Prompt kCutterPrompt{5, "MAKE A CUT .mp3"};
constexpr Prompt kScissorsPrompt{6, "USE THE SCISSORS TO REMOVE THE PART .mp3"};
constexpr Prompt kSecondCutterPrompt{7, "LET'S MAKE ANOTHER CUT .mp3"};
constexpr Prompt kSecondScissorsPrompt{8, "REMOVE ANOTHER LAYOR OF SKIN .mp3"};
constexpr Prompt kDrillPrompt{9, "alright opening the skull now.mp3"};
constexpr Prompt kSuctionPrompt{10, "LET'S SUCK THE BLOOD OUT .mp3"};
constexpr Prompt kPlatePrompt{11, "place the plate.mp3"};
constexpr Prompt kPlateColourPrompt{101, "LET'S CHOOSE YOUR FAVORITE COLOR .mp3"};
constexpr Prompt kBoltPrompt{12, "SCREW THE PLATE PROPERLY .mp3"};
constexpr Prompt kNeedlePrompt{19, "STITCHING TIME .mp3"};
constexpr Prompt kStitchPrompt{102, "STITCH IT PROPERLY.mp3"};
constexpr Prompt kGelPrompt{20, "APPLY SOME GEL .mp3"};
constexpr Prompt kGelCottonPrompt{21, "SPREAD THE GEL PROPERLY .mp3"};
const char* const kClosingLine = "IT'S DONE YOU DID AN AWESOME JOB .mp3";

// ---- body art and step sprites (design units)
const Vec2 kFlapAt{458.94f, 623.74f};
const Vec2 kLiquidPoolAt{446.95f, 586.78f};
const Vec2 kBottlePours{686.95f, 796.78f};
struct Pool {
    Vec2 at, anchor;
};
const Pool kPoolSprites[P3::kPools] = {
    {{690.51f, 718.79f}, {0.83f, 0.82f}},
    {{311.17f, 825.38f}, {0.5f, 1}},
    {{504.87f, 436.14f}, {0.7f, 0}},
};

// ---- the cut: each tap moves the cutter along two legs and draws one cut line
const head_steps::CutTap kCutPath[P3::kCutLines] = {
    {{{{{484.88f, 773.51f}}, {{655.48f, 730.72f}}}},
     2,
     0.1,
     0,
     true,
     {710.51f, 732.66f},
     {623.63f, 437.22f}},
    {{{{{729.42f, 550.04f}}, {{521.63f, 415.06f}}}},
     2,
     0.1,
     0,
     true,
     {623.63f, 437.22f},
     {206.4f, 458.9f}},
    {{{{{370.11f, 471.15f}}, {{142.4f, 568.94f}}}},
     2,
     0.1,
     0,
     true,
     {206.4f, 458.9f},
     {272.32f, 828.41f}},
    {{{{{122.4f, 595.86f}}, {{192.4f, 818.47f}}}}, 2, 0.2, 0, false, {}, {}},
};
const Vec2 kCutterParked{185.29f, 920.85f};  // plus half the cutter's width, less half its height
const Vec2 kCutHintFrom{339.1f, 801.43f};
const Vec2 kCutHintTo{717.43f, 736.55f};

// ---- the drill: one shared path per tap, the turn it makes and its line's time
struct DrillTap {
    bool turnsTo;  // true: rotate to `degrees`; false: rotate by them
    float degrees;
    double lineSeconds;
    Vec2 hintFrom, hintTo;  // the last tap blinks on the brain instead
};
const DrillTap kDrillTaps[P3::kDrillLines] = {
    {true, 120, 0.5, {656.59f, 616.67f}, {635.62f, 465.08f}},
    {false, 90, 0.5, {625.14f, 412.43f}, {190.41f, 553.78f}},
    {false, 110, 0.6, {}, {}},
};
const Vec2 kDrillHintFrom{189.43f, 670.64f};
const Vec2 kDrillHintTo{676.58f, 695.71f};

// ---- the needle's arrows along the stitch points (arrow k shows point k)
const head_steps::ArrowGroup kNeedleArrows[] = {
    {1, 16, -30, {-5, 5}, {10, 0}},
    {17, 24, 30, {-5, -5}, {0, 0}},
    {25, 37, 220, {-5, -5}, {0, 0}},
    {38, 45, 330, {-5, 5}, {0, 0}},
};

constexpr int kBodyZ = 0;
constexpr int kUnderZ = 49;
constexpr int kStepZ = 50;
constexpr int kCutLinesAfterLiftZ = 51;
constexpr int kInnerFlapZ = 48;
constexpr int kBrainZ = 47;
constexpr int kHeadPlateZ = 48;
constexpr int kFountainZ = 5;
constexpr int kCommonParticlesZ = 500;
constexpr float kSuctionTop = 603.55f;
const char* const kTap = "tap button.mp3";
const char* const kFountain = "Blood_Fountain.plist";
const char* const kPress = "press sfx.mp3";

}  // namespace

Phase3_HeadSurgery::Phase3_HeadSurgery() : PanelToolScene(kFrame) {}

// ---------------------------------------------------------------- build

bool Phase3_HeadSurgery::init() {
    if (!beginBuild()) return false;
    poolsCleared = 0;
    addBackdrop();
    createRedAlarm(0);
    createProgressBar();
    fillHintTargets();
    createBodyLayer();
    createTipAndTarget(5);
    addBodySprites();
    addStitchSprites();
    createPanelLayer();
    createGuideArrows();
    CreatePanel();
    setPanelTool(nullptr, kInjection);
    CreateSubPanel();
    setSubPanelTexture(SubPanelInjection);
    return finishBuild();
}

void Phase3_HeadSurgery::addBackdrop() {
    // Runs as its file says, for the life of the scene.
    auto* dust = engine::ParticleSystem::create("PhaseCoomonParticle.plist");
    dust->setPosition(384 * designX(), 512 * designY());
    dust->setScale(designX(), designY());
    addChild(dust, kCommonParticlesZ);

    auto* backdrop = engine::Sprite::create("Common_Back_BG.png");
    backdrop->setPosition(W() / 2, H() / 2);
    backdrop->setScale(designX(), designY());
    backdrop->setColor({80, 80, 80});
    addChild(backdrop, 0);
}

void Phase3_HeadSurgery::addBodySprites() {
    auto sprite = [this](const std::string& file, Vec2 at, int z) {
        auto* s = engine::Sprite::create(file);
        s->setPosition(at.x * designX(), at.y * designY());
        s->setScale(designX(), designY());
        bodyLayer->addChild(s, z);
        return s;
    };
    auto bar = [this](const std::string& file, const head_steps::Bar& b) {
        return head_steps::addLine(bodyLayer, file, b, designScale(), kUnderZ);
    };
    for (int i = 0; i < kPools; ++i) {
        poolTargets[i] = sprite("MovePoint.png", kPoolSprites[i].at, 1000);
        poolTargets[i]->setScale(5 * designX(), 5 * designY());
        poolTargets[i]->setVisible(false);
    }
    sprite("P3_body.png", {W() / 2 / designX(), H() / 2 / designY()}, kBodyZ);
    // At equal z the order of adding is the drawing order.
    for (int i = 0; i < kPools; ++i) {
        cutLines[i] = bar(numbered("BrownLine%d.png", i + 1), head_steps::kCutLineBars[i]);
        drillLines[i] = bar(numbered("Driilline%d.png", i + 1), head_steps::kDrillLineBars[i]);
        bloodPools[i] = sprite(numbered("blood_%d.png", i + 1), kPoolSprites[i].at, kUnderZ);
        bloodPools[i]->setAnchorPoint(kPoolSprites[i].anchor);
        bloodPools[i]->setScale(0);
    }
    cutLines[3] = bar("BrownLine4.png", head_steps::kCutLineBars[3]);

    liquidPool = sprite("P3_liquid_1.png", kLiquidPoolAt, kStepZ);
    liquidPool->setScale(0.1f * designX(), 0.1f * designY());
    liquidPool->setOpacity(0);
    for (int i = 0; i < kMarkerLines; ++i) {
        markerLines[i] =
            sprite(numbered("MarkerLines%d.png", i + 1), head_steps::kOutline[i], kStepZ);
        markerLines[i]->setOpacity(0);
    }
    skinFlap = sprite("SkinPart1.png", kFlapAt, kStepZ);
    skinFlap->setOpacity(0);
    innerFlap = sprite("SkinPart1.png", kFlapAt, kInnerFlapZ);
    innerFlap->setOpacity(0);
    brainPiece = sprite("Cut_part1.png", kFlapAt, kBrainZ);
    brainPiece->setOpacity(0);
}

void Phase3_HeadSurgery::addStitchSprites() {
    auto sprite = [this](const std::string& file, Vec2 at) {
        auto* s = engine::Sprite::create(file);
        s->setPosition(at.x * designX(), at.y * designY());
        s->setScale(designX(), designY());
        bodyLayer->addChild(s, kStepZ);
        return s;
    };
    for (int k = 0; k < kStitches; ++k) {
        stitchPoints[k] =
            sprite(numbered("Phase3_Niddle%d.png", k + 1), head_steps::kStitchPoints[k]);
        stitchPoints[k]->setOpacity(0);
    }
    for (int i = 0; i < kPlateStitches; ++i) {
        plateStitches[i] = sprite("V3_stich.png", head_steps::kPlateMarks[i].at);
        plateStitches[i]->setRotation(head_steps::kPlateMarks[i].rotation);
        plateStitches[i]->setScale(0);
        if (i >= kBolts) continue;
        plateHoles[i] = sprite("V3_hole.png", head_steps::kHolePoints[i]);
        plateHoles[i]->setScale(0);
    }
}

// ---------------------------------------------------------------- offers

PanelToolScene::Offer Phase3_HeadSurgery::redirectOffer(int t) {
    if (t == kInjection) {
        // The first offer: the plate rises from below the screen instead of dipping.
        toolState[t] = 0;
        head_steps::riseFromBelow(panelPlate, plateBelow(), plateRest());
        return {t, false};
    }
    if (t == kEnd) return {t, false};
    return {t};
}

void Phase3_HeadSurgery::onOffer(int t) {
    if (t == kNeedle) {
        progressBar->setPercentage(0);
        progressBarIn(1.5);
    }
    if (t == kEnd) endLevel();
}

Vec2 Phase3_HeadSurgery::customTargetPosition(int t) {
    if (t == kCutter || t == kSecondCutter) return markerLines[0]->getPosition();
    return PanelToolScene::customTargetPosition(t);
}

void Phase3_HeadSurgery::endLevel() {
    levelComplete(0.01f);
    audio().playEffect(kClosingLine);
    // No tool rises: the plate leaves without its dip and without a sound.
    sendPlateAway(std::nullopt);
}

// ---------------------------------------------------------------- picks

float Phase3_HeadSurgery::zoomStep() const {
    return toolInHand == kInjection ? 0.15f : 0.08f;
}

void Phase3_HeadSurgery::resetArrowsOnPick(int t) {
    resetArrowsInPlace(t == kMarker);
}

void Phase3_HeadSurgery::say(const Prompt& prompt) {
    checkAndPlayVocalOnce(prompt.number, prompt.file);
}

void Phase3_HeadSurgery::putArrowOnTarget() {
    guideArrows[0]->setPosition(toolTarget->getPosition());
}

void Phase3_HeadSurgery::hideArrowOnTarget() {
    parkArrow(0);
}

void Phase3_HeadSurgery::onPick(int t) {
    switch (t) {
        case kInjection:
            pickInjection();
            break;
        case kIodine:
            say(kIodinePrompt);
            audio().playEffect(kTap);
            putArrowOnTarget();
            ViewZoomIn();
            break;
        case kCotton:
            say(kCottonPrompt);
            ViewZoomIn();
            audio().playEffect(kTap);
            putArrowOnTarget();
            break;
        case kMarker:
            pickMarker();
            break;
        case kCutter:
        case kSecondCutter:
            pickCutter(t);
            break;
        case kScissors:
        case kSecondScissors:
            say(t == kScissors ? kScissorsPrompt : kSecondScissorsPrompt);
            audio().playEffect(kTap);
            putArrowOnTarget();
            break;
        case kDrill:
            pickDrill();
            break;
        case kSuction:
            pickSuction();
            break;
        case kPlate:
            say(kPlatePrompt);
            audio().playEffect(kTap);
            putArrowOnTarget();
            break;
        case kScrewMachine:
            pickScrewMachine();
            break;
        case kNeedle:
            pickNeedle();
            break;
        case kGel:
        case kGelCotton:
            say(t == kGel ? kGelPrompt : kGelCottonPrompt);
            if (t == kGelCotton) ViewZoomIn();
            audio().playEffect(kTap);
            guideArrows[0]->setScale(designX(), designY());
            putArrowOnTarget();
            break;
        default:
            if (isBolt(t)) pickBolt(t);
            break;
    }
}

void Phase3_HeadSurgery::pickInjection() {
    if (toolState[kInjection] == 0) {
        say(kInjectionPrompt);
        audio().playEffect(kTap);
        putArrowOnTarget();
        ViewZoomIn();
        return;
    }
    // The design is chosen: this tap gives the injection.
    if (toolState[kInjection] == 1) giveInjection(kInjection);
}

void Phase3_HeadSurgery::pickMarker() {
    say(kMarkerPrompt);
    audio().playEffect(kTap);
    head_steps::showMarkerArrows(guideArrows, markerLines, designScale());
}

void Phase3_HeadSurgery::pickCutter(int t) {
    // Once the target is parked, the arrow goes out of sight with it.
    putArrowOnTarget();
    if (t == kCutter) {
        say(kCutterPrompt);
        audio().playEffect(kTap);
    } else {
        audio().playEffect(kTap);
        say(kSecondCutterPrompt);
    }
    if (cutterPlaced) cutTap(t);
}

void Phase3_HeadSurgery::pickDrill() {
    if (!drillPickedOnce) {
        drillPickedOnce = true;
        putArrowOnTarget();
        audio().playEffect(kTap);
    }
    say(kDrillPrompt);
    engine::debugLog("isDrillStart = %d", isDrillStart ? 1 : 0);
    if (isDrillStart) drillTap();
}

void Phase3_HeadSurgery::pickSuction() {
    audio().playEffect(kTap);
    say(kSuctionPrompt);
    for (int i = 0; i < kPools; ++i) guideArrows[i]->setPosition(poolTargets[i]->getPosition());
}

void Phase3_HeadSurgery::pickBolt(int t) {
    if (t == kFirstBolt) say(kBoltPrompt);
    head_steps::arrowsOnFreeHoles(guideArrows, plateHoles, designScale());
    audio().playEffect(kTap);
}

void Phase3_HeadSurgery::pickScrewMachine() {
    head_steps::arrowsOnBoltedHoles(guideArrows, plateHoles);
    audio().playEffect(kTap);
}

void Phase3_HeadSurgery::pickNeedle() {
    say(kNeedlePrompt);
    audio().playEffect(kTap);
    for (const head_steps::ArrowGroup& g : kNeedleArrows) {
        for (int k = g.first; k <= g.last; ++k) {
            engine::Sprite* point = stitchPoints[k - 1];
            if (point->getOpacity() != 0) continue;
            engine::Sprite* arrow = guideArrows[k];
            arrow->setScale(0.4f * designX(), 0.4f * designY());
            arrow->setRotation(g.rotation);
            arrow->setPosition(point->getPosition() + g.offset);
            arrow->stopAllActions();
            head_steps::bob(arrow, g.bob);
        }
    }
}

// ---------------------------------------------------------------- taps on placed tools

void Phase3_HeadSurgery::cutTap(int t) {
    if (TapCounter >= kCutLines) return;
    engine::Sprite* cutter = panelTools[t];
    toolInHand = 0;
    ++TapCounter;
    engine::debugLog("TapCounter = %d ", TapCounter);
    holdTouchOFF(0.6f);
    const head_steps::CutTap& tap = kCutPath[TapCounter - 1];
    addRunOutParticles(kFountain, cutter, {30, cutter->getContentSize().height - 220}, 0.5f, -1);
    runAction(seq(delay(tap.soundDelay), SoundAction::create("liquid suck.mp3", 3)));
    if (tap.hints)
        hint->OneWayHintAnimation(1, tap.hintFrom.x, tap.hintFrom.y, tap.hintTo.x, tap.hintTo.y,
                                  100000, 1);
    cutter->runAction(head_steps::cutterMoves(tap, designScale()));
    head_steps::drawLine(cutLines[TapCounter - 1], 0.5, tap.lineDelay);
    if (TapCounter < kCutLines) return;

    // The fourth tap closes the cut: the freed layer shows after half a second.
    toolNo = t;
    scheduleOnce(&PanelToolScene::ToolComplete, 0.6);
    if (t == kCutter) {
        cutterPlaced = false;
        TapCounter = 0;
        head_steps::comesLoose(skinFlap, "SkinPart2.png");
        for (engine::Sprite* line : markerLines) line->runAction(seq(delay(0.5), fadeTo(0, 0)));
    } else {
        // The second cutter leaves cutterPlaced and TapCounter as they are.
        head_steps::comesLoose(innerFlap, "Cut_part2.png");
        brainPiece->setOpacity(255);
        for (engine::ProgressTimer* line : cutLines) line->runAction(seq(delay(0.5), fadeTo(0, 0)));
    }
}

void Phase3_HeadSurgery::drillTap() {
    // The step completes 0.8 s after the third tap; a tap in between does nothing.
    if (TapCounter >= kDrillLines) return;
    engine::Sprite* drill = panelTools[kDrill];
    toolInHand = 0;
    ++TapCounter;
    engine::debugLog("TapCounter = %d ", TapCounter);
    holdTouchOFF(0.6f);
    addRunOutParticles(kFountain, drill, {20, drill->getContentSize().height - 40}, 0.5f, 5);
    audio().playEffect("Drill Cutter.mp3");
    const DrillTap& tap = kDrillTaps[TapCounter - 1];
    drill->runAction(
        head_steps::drillMoves(TapCounter - 1, tap.turnsTo, tap.degrees, designScale()));
    head_steps::drawLine(drillLines[TapCounter - 1], tap.lineSeconds);
    if (TapCounter < kDrillLines) {
        hint->OneWayHintAnimation(1, tap.hintFrom.x, tap.hintFrom.y, tap.hintTo.x, tap.hintTo.y,
                                  100000, 1);
        return;
    }

    // The skull is open: the brain shows, and is tapped next.
    scheduleOnce(&Phase3_HeadSurgery::OriginalAnchorPoint, 1.8);
    toolNo = kDrill;
    scheduleOnce(&PanelToolScene::ToolComplete, 0.8);
    auto* opening = engine::Animation::createWithFiles(
        {"ProblemPart1.png", "ProblemPart5.png", "ProblemPart2.png", "ProblemPart3.png",
         "ProblemPart4.png"},
        0.3);
    brainPiece->runAction(seq(delay(1.8), engine::Animate::create(opening)));
    holdTouchOFF(2.5f);
    hint->BlinkHint(brainPiece->getPosition(), 5);
    brainPiece->runAction(seq(delay(2.3), moveBy(0, {-40 * designX(), 0})));
}

void Phase3_HeadSurgery::OriginalAnchorPoint(float) {
    panelTools[kDrill]->setRotation(0);
    panelTools[kDrill]->setAnchorPoint({0.5f, 0});
}

void Phase3_HeadSurgery::bodyTapAfterTools() {
    if (!brainTapsOpen || touchLock) return;
    if (brainPiece->getOpacity() != 255) return;
    if (!brainPiece->getBoundingBox().containsPoint(bodyTouch)) return;
    tapBrain();
}

void Phase3_HeadSurgery::tapBrain() {
    // The brain takes no second tap within 0.2 s.
    brainPiece->setOpacity(kPlaced);
    brainPiece->runAction(seq(delay(0.2), fadeTo(0, 255)));
    ++TapCounter;
    if (TapCounter == 1) {
        audio().playEffect(kPress);
        brainPiece->setTexture("ProblemPart3.png");
    } else if (TapCounter == 2) {
        audio().playEffect(kPress);
        brainPiece->setPosition(brainPiece->getPosition() + Vec2{40 * designX(), 20 * designY()});
        brainPiece->setTexture("ProblemPart2.png");
    } else if (TapCounter == 3) {
        hint->HideHint();
        audio().playEffect(kPress);
        brainPiece->setScale(0.9f * designX(), 0.9f * designY());
        brainPiece->setTexture("Finalbrain.png");
        for (engine::Sprite* pool : bloodPools)
            pool->runAction(seq(delay(0.3), scaleTo(0.5, 0.9f * designX(), 0.9f * designY())));
        panelPlate->runAction(seq(delay(0.5), moveTo(0.5, plateRest())));
        // The suction rises without an offer: no pick hint, and the target stays put.
        panelTools[kSuction]->runAction(
            seq(delay(1.5), easeBackOut(moveTo(0.5, panelHome)), delay(1), fadeTo(0, kPickable)));
    }
}

// ---------------------------------------------------------------- drag moves

void Phase3_HeadSurgery::onToolDragged(int t) {
    engine::Sprite* tool = panelTools[t];
    if (t == kMarker) tool->setTexture("MarkerFlip.png");
    if (t == kCutter || t == kSecondCutter || t == kScrewMachine) tool->setScaleX(-designX());
    if (t == kSuction && tool->getPositionY() > kSuctionTop * designY())
        tool->setPositionY(kSuctionTop * designY());
}

void Phase3_HeadSurgery::onMove(int t) {
    switch (t) {
        case kInjection:
            if (toolState[kInjection] == 0) placeInjection();
            break;
        case kIodine:
        case kGel:
            pour(t);
            break;
        case kCotton:
        case kGelCotton:
            rub(t);
            break;
        case kMarker:
            drawLines();
            break;
        case kCutter:
            setSubPanelTexture(SubPanelCutter);
            if (toolState[kCutter] == 0) placeCutter();
            break;
        case kSecondCutter:
            if (toolState[kSecondCutter] == 0) placeSecondCutter();
            break;
        case kScissors:
        case kSecondScissors:
            lift(t);
            break;
        case kDrill:
            placeDrill();
            break;
        case kSuction:
            suck();
            break;
        case kPlate:
            placePlate();
            break;
        case kScrewMachine:
            screwBolts();
            break;
        case kNeedle:
            stitch();
            break;
        default:
            if (isBolt(t)) placeBolt(t);
            break;
    }
}

void Phase3_HeadSurgery::placeInjection() {
    if (!tipMeets(toolTarget)) return;
    placeForDesign(kInjection);
    showSettings();
}

void Phase3_HeadSurgery::pour(int t) {
    if (!tipMeets(toolTarget)) return;
    showSettings();
    bool gel = t == kGel;
    if (gel) head_steps::readyGelPool(liquidPool, designScale());
    pourBottle(t, liquidPool,
               {.bottleAt = kBottlePours, .rise = 10, .puddleDelay = 1.2, .grows = gel ? 0.7f : 1});
}

void Phase3_HeadSurgery::rub(int t) {
    if (!tipMeets(toolTarget)) return;
    hideArrowOnTarget();
    if (liquidPool->getOpacity() <= 9) return;
    playSfx("cotton rub.mp3");
    if (head_steps::rubOnce(liquidPool, toolOverlays[t], designScale())) stepDone(t, 2);
    // The pool spreads while it is rubbed, up to its full size.
    spreadWhileRubbed(liquidPool);
}

void Phase3_HeadSurgery::drawLines() {
    for (int i = 0; i < kMarkerLines; ++i) {
        engine::Sprite* line = markerLines[i];
        if (line->getOpacity() == 255 || !tipMeets(guideArrows[i])) continue;
        audio().playEffect("Marker pen.mp3");
        parkArrow(i);
        head_steps::drawPiece(line, designScale(), true);
    }
    if (head_steps::countAt(markerLines, 255) < kMarkerLines) return;
    engine::Sprite* marker = panelTools[kMarker];
    marker->setTexture("Panel_Marker.png");
    marker->setScaleX(designX());
    stepDone(kMarker, 2);
}

void Phase3_HeadSurgery::placeCutter() {
    if (!tipMeets(toolTarget)) return;
    hideArrowOnTarget();
    // The cutter waits at the top left while its design is chosen.
    engine::Sprite* cutter = panelTools[kCutter];
    engine::Size s = toolSize(kCutter);
    cutter->setPosition(kCutterParked.x * designX() + s.width / 2,
                        kCutterParked.y * designY() - s.height / 2);
    cutter->setOpacity(kPlaced);
    toolInHand = 0;
    holdTouchOFF(1);
    openSubPanel();
    cutterPlaced = true;
    showSettings();
    toolTarget->setPosition(10000, 10000);
}

void Phase3_HeadSurgery::placeSecondCutter() {
    if (!tipMeets(toolTarget)) return;
    hideArrowOnTarget();
    // No design this time: the cutter stays on the cut, pickable for its taps.
    engine::Sprite* cutter = panelTools[kSecondCutter];
    cutter->setPosition(bodyToPanel(toolTarget->getPosition()) +
                        Vec2{toolSize(kSecondCutter).width / 2 - 130 * designX(), 0});
    toolInHand = 0;
    holdTouchOFF(1);
    cutterPlaced = true;
    showSettings();
    hint->OneWayHintAnimation(0, kCutHintFrom.x, kCutHintFrom.y, kCutHintTo.x, kCutHintTo.y, 100000,
                              1);
    toolTarget->setPosition(10000, 10000);
}

// The scissors take the freed layer away with them.
void Phase3_HeadSurgery::lift(int t) {
    if (!tipMeets(toolTarget)) return;
    hideArrowOnTarget();
    engine::Sprite* scissors = panelTools[t];
    Vec2 target = toolTarget->getPosition();
    scissors->runAction(moveTo(0.3, bodyToPanel(target) - Vec2{50 * designX(), 250 * designY()}));
    letGo(t);
    scissors->setOpacity(kPlaced);
    bool skin = t == kScissors;
    head_steps::carryFlap(scissors, skin ? skinFlap : innerFlap, skin);
    if (skin) {
        innerFlap->setOpacity(255);
        for (engine::ProgressTimer* line : cutLines) {
            line->setPercentage(0);
            bodyLayer->reorderChild(line, kCutLinesAfterLiftZ);
        }
    } else {
        brainPiece->setOpacity(255);
    }
    ToolComplete();
}

void Phase3_HeadSurgery::placeDrill() {
    if (!tipMeets(toolTarget)) return;
    hideArrowOnTarget();
    letGo(kDrill);
    engine::Sprite* drill = panelTools[kDrill];
    drill->setAnchorPoint({0.02f, 0.75f});
    drill->setPosition(bodyToPanel(toolTarget->getPosition()) -
                       Vec2{10 * designX(), 20 * designY()});
    isDrillStart = true;
    hint->OneWayHintAnimation(1, kDrillHintFrom.x, kDrillHintFrom.y, kDrillHintTo.x, kDrillHintTo.y,
                              100000, 1);
    showSettings();
    TapCounter = 0;
}

void Phase3_HeadSurgery::suck() {
    for (int i = 0; i < kPools; ++i) {
        if (!tipMeets(poolTargets[i])) continue;
        playSfx("liquid Drop.mp3");
        parkArrow(i);
        ++poolsCleared;
        poolTargets[i]->setPosition(10000, 10000);
        holdTouchOFF(0.6f);
        bloodPools[i]->runAction(scaleTo(0.5, 0, 0));
        letGo(kSuction);
        panelTools[kSuction]->runAction(seq(delay(0.6), moveTo(0.5, panelHome)));
        if (poolsCleared == kPools) ToolComplete();
    }
}

// ---------------------------------------------------------------- the plate stage

void Phase3_HeadSurgery::placePlate() {
    if (!tipMeets(toolTarget)) return;
    say(kPlateColourPrompt);
    hideArrowOnTarget();
    letGo(kPlate);
    // The plate tool never comes back: the plate on the head stands for it.
    panelTools[kPlate]->setPosition(10000, 10000);
    StichProcess();
    TapCounter = 0;
}

void Phase3_HeadSurgery::StichProcess() {
    showSettings();
    brainTapsOpen = false;
    openSubPanel();
    brainPiece->setTexture("StichBaseBlood.png");
    brainPiece->setScale(0.9f * designX(), 0.9f * designY());
    brainPiece->setPosition(brainPiece->getPosition() + Vec2{40 * designX(), -10 * designY()});
    headPlate = engine::Sprite::create("StichBase1.png");
    headPlate->setPosition(brainPiece->getPosition() - Vec2{10 * designX(), 10 * designY()});
    headPlate->setScale(0.91f * designX(), 0.9f * designY());
    bodyLayer->addChild(headPlate, kHeadPlateZ);
    for (int i = 1; i < kPlateStitches; i += 2)
        plateStitches[i]->runAction(scaleTo(0.3, designX(), designY()));
    for (engine::Sprite* hole : plateHoles)
        hole->runAction(scaleTo(0.3, 0.9f * designX(), 0.9f * designY()));
    setSubPanelTexture(SubPanelPlate);
    head_steps::layOutPlateDesigns(subPanelLayer);
    boltHomes = head_steps::boltHomesOn(panelPlate->getContentSize(), designScale());
    toolInHand = 0;
    for (int j = 0; j < kBolts; ++j) {
        panelTools[kFirstBolt + j]->setOpacity(kPickable);
        panelTools[kFirstBolt + j]->setPosition(boltHomes[j]);
    }
}

void Phase3_HeadSurgery::placeBolt(int t) {
    engine::Sprite* bolt = panelTools[t];
    for (int j = 0; j < kBolts; ++j) {
        engine::Sprite* hole = plateHoles[j];
        if (hole->getOpacity() != 255 || !tipMeets(hole)) continue;
        audio().playEffect("bolt put.mp3");
        showSettings();
        for (int i = 0; i < kBolts; ++i) parkArrow(i);
        holdTouchOFF(0.6f);
        layerDummy->setPosition(10000, 10000);
        // Written at once: the count below must see the sixth bolt in this very move.
        head_steps::setInHole(bolt, hole, bodyToPanel(hole->getPosition()), designScale());
        particles->ResetParticle(false, hole->getPosition(), 0.01f, true);
        hint->OneWayHintAnimation(0.1f, kPickHintStartX, kPickHintStartY, hintTargets[t].x,
                                  hintTargets[t].y, 100000, 1);
        letGo(t);
    }
    if (head_steps::tallyAt(std::span(panelTools).subspan(kFirstBolt, kBolts), kPlaced) < kBolts)
        return;

    // All six are in: the machine comes, and hole j belongs to bolt 12 + j from now on.
    hint->HideHint();
    panelPlate->runAction(
        seq(delay(1.8), moveTo(0.5, plateBelow()), callSetPanelTool(kScrewMachine)));
    for (int j = 0; j < kBolts; ++j) {
        Vec2 boltAt = panelTools[kFirstBolt + j]->getPosition();
        plateHoles[j]->setPosition(
            bodyLayer->convertToNodeSpace(panelLayer->convertToWorldSpace(boltAt)));
        plateHoles[j]->setOpacity(kPlaced);
    }
}

void Phase3_HeadSurgery::SkrewMachineAnimation() {
    head_steps::turnScrewMachine(panelTools[kScrewMachine]);
}

void Phase3_HeadSurgery::screwBolts() {
    engine::Sprite* machine = panelTools[kScrewMachine];
    for (int j = 0; j < kBolts; ++j) {
        engine::Sprite* bolt = panelTools[kFirstBolt + j];
        if (plateHoles[j]->getOpacity() != kPlaced || !tipMeets(bolt)) continue;
        for (int i = 0; i < kBolts; ++i) parkArrow(i);
        holdTouchOFF(1.7f);
        layerDummy->setPosition(10000, 10000);
        // Written at once: the count below must see the sixth screw in this very move.
        plateHoles[j]->setOpacity(255);
        SkrewMachineAnimation();
        bolt->runAction(engine::Repeat::create(engine::RotateBy::create(0.3, 360), 2));
        particles->ResetParticle(false, bolt->getPosition(), 0.3f, true);
        machine->setPosition(bolt->getPosition() - Vec2{137 * designX(), 216 * designY()});
        letGo(kScrewMachine);
        // The machine goes home and can be picked for the next bolt.
        scheduleOnce(&PanelToolScene::touchEndAction, 0.7);
    }
    if (head_steps::tallyAt(plateHoles, 255) < kBolts) return;
    letGo(kScrewMachine);
    unschedule(&PanelToolScene::touchEndAction);
    scheduleOnce(&PanelToolScene::ToolComplete, 0.6);
}

void Phase3_HeadSurgery::stitch() {
    for (int k = 1; k <= kStitches; ++k) {
        engine::Sprite* point = stitchPoints[k - 1];
        // One stitch per 0.1 s: the bar's step is the pace.
        if (point->getOpacity() == 255 || progressBar->numberOfRunningActions() > 0) continue;
        if (!tipMeets(point)) continue;
        say(kStitchPrompt);
        makeStitch(kNeedle, k, point, head_steps::kStitchPercent, kFountainZ);
    }
    if (head_steps::countAt(stitchPoints, 255) < kStitches) return;
    stopRedEffect();
    fillUp(progressBar);
    stepDone(kNeedle, 2);
    progressBarOut();
}

// ---------------------------------------------------------------- releases and completions

void Phase3_HeadSurgery::sendHome(int t) {
    engine::Sprite* tool = panelTools[t];
    if (isBolt(t)) {
        // A bolt waits on its own place on the plate, and makes no sound.
        tool->runAction(seq(moveTo(0.5, boltHomes[t - kFirstBolt]), ZorderChange::create(1)));
        return;
    }
    Vec2 home = t == kNeedle ? Vec2{W() / 2, 40 * designY()} : panelHome;
    tool->runAction(
        seq(moveTo(0.5, home), ZorderChange::create(1), call(&PanelToolScene::toolPutSFX)));
}

void Phase3_HeadSurgery::onRelease(int t) {
    if (!isTool(t)) return;
    engine::Sprite* tool = panelTools[t];
    if (t == kMarker) {
        tool->setTexture("Panel_Marker.png");
        tool->setScaleX(designX());
    }
    tool->setOpacity(kPickable);
    switch (t) {
        case kInjection:
        case kIodine:
        case kCotton:
        case kGelCotton:
            if (toolState[t] == 0) ViewZoomOut();
            break;
        case kCutter:
            tool->setScale(designX(), designY());
            if (toolState[t] == 0) ViewZoomOut();
            break;
        case kSecondCutter:
            if (toolState[t] == 0) tool->setScale(designX(), designY());
            break;
        default:
            break;
    }
}

void Phase3_HeadSurgery::runCompletionSequence(int t) {
    if (t != kDrill) {
        PanelToolScene::runCompletionSequence(t);
        return;
    }
    // The drill goes home and sinks with the plate; the brain is tapped next, not a tool.
    TapCounter = 0;
    brainTapsOpen = true;
    engine::Sprite* drill = panelTools[kDrill];
    drill->runAction(seq(delay(1), moveTo(0.5, panelHome), ZorderChange::create(1),
                         call(&PanelToolScene::toolPutSFX), fadeTo(0.1, kParked), delay(0.5)));
    drill->runAction(seq(delay(1.8), easeBackIn(moveTo(0.5, plateBelow())), fadeTo(0, kParked)));
    for (engine::ProgressTimer* line : drillLines) line->runAction(seq(delay(1), fadeTo(0, 0)));
    panelPlate->runAction(seq(delay(1.8), moveTo(0.5, plateBelow())));
}

void Phase3_HeadSurgery::onComplete(int t) {
    engine::debugLog(" toolNo = %d ", t);
    switch (t) {
        case kCutter:
        case kSecondCutter:
            panelTools[t]->setScaleX(designX());
            break;
        case kInjection:
        case kIodine:
        case kCotton:
        case kGelCotton:
            scheduleOnce(&PanelToolScene::ViewZoomOut, 1.5);
            break;
        case kScrewMachine:
            // The alarm pulses again, silently, and the plate stage is cleared at once.
            setRedEffect();
            head_steps::clearPlateStage(plateStitches, plateHoles,
                                        std::span(panelTools).subspan(kFirstBolt, kBolts),
                                        headPlate);
            head_steps::closeSkin(brainPiece, {0.9f * designX(), 0.9f * designY()});
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- the sub-panel

void Phase3_HeadSurgery::onDesign(int kind, int design) {
    if (dressWithDesign(kind, design, kInjection, {kCutter, kSecondCutter})) return;
    if (kind == SubPanelPlate + 1 && headPlate) {
        headPlate->setTexture(numbered("StichBase%d.png", design));
        particles->ResetParticle(false, headPlate->getPosition(), 0.01f, true);
    }
}

void Phase3_HeadSurgery::onSubPanelClose(int kind) {
    if (kind == SubPanelInjection + 1) {
        readyWithDesign(kInjection);
        hint->BlinkHint(panelTools[kInjection]->getPosition() + Vec2{30, 30});
    } else if (kind == SubPanelCutter + 1) {
        readyWithDesign(kCutter);
        TapCounter = 0;
        hint->OneWayHintAnimation(1, kCutHintFrom.x, kCutHintFrom.y, kCutHintTo.x, kCutHintTo.y,
                                  100000, 1);
    } else if (kind == SubPanelPlate + 1) {
        Vec2 to = hintTargets[kFirstBolt];
        hint->OneWayHintAnimation(0.49f, kPickHintStartX, kPickHintStartY, to.x, to.y, 100000, 1);
    }
}
