/*
 * Runs the elbow operation as a chain of numbered tools, from the injection to the gel and its
 * cotton. The scene's hooks for offers, picks, drag moves, releases and designs each switch on the
 * tool number, and toolState tells how far that tool's step has come. A step ends through stepDone
 * or ToolComplete, or offers its successor itself with setPanelTool when its tool has to stay in
 * the wound. TapCounter is shared: it counts cut hits, claw stages and hammer hits and names the
 * piece on the tweezer, so a step that reuses it must set it first.
 */
#include "levels/Phase4_ElbowSurgeryView.h"

#include <algorithm>
#include <string>

#include "actions/SoundAction.h"
#include "actions/ZorderChange.h"
#include "core/GoogleAnalytics.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "surgery/panel/ToolOffsets.h"

using engine::Vec2;
using P4 = Phase4_ElbowSurgeryView;

namespace {
using tool_offsets::clawGrip;
using tool_offsets::cottonTip;
using tool_offsets::halfAbove;
using tool_offsets::halfDownLeft;
using tool_offsets::hangsBelowLeft;
using tool_offsets::hangsHalfBelow;
using tool_offsets::lowerLeftCorner;
using tool_offsets::needleTip;
using tool_offsets::screwMachineTip;

// Where this level's own tools stand against the finger, and where their tips are.
// The chisel lies turned by 90 degrees while held: its edge is half its length to the right.
Vec2 chiselEdge(float w, float h) {
    // A turn of 90 degrees swaps width and height: a chisel 40 wide and 200 high has its edge at
    // (100, -20).
    return {h / 2, -w / 2};
}
// The hammer is held turned to -70 degrees (pickHammer), so its height gives the reach to the
// side. For a hammer 60 wide and 200 high the grip offset is (100, 30) and the head's offset (90,
// 60).
Vec2 hammerGrip(float w, float h) {
    return {h / 2, w / 2};
}
Vec2 hammerHead(float w, float h) {
    return {h / 2 - 10, w};
}
Vec2 aboveFinger(float, float) {
    return {0, 80};
}
Vec2 boltFoot(float, float) {
    return {0, 90};
}

// Bit n stands for toolState n, so kStateZero | kStateTwo is 1 + 4 = 5. For the second cutter
// those are the two states in which it is still being aimed.
constexpr unsigned kStateZero = 1u << 0;
constexpr unsigned kStateOne = 1u << 1;
constexpr unsigned kStateTwo = 1u << 2;
constexpr unsigned kAnyState = ~0u;

const Vec2 kOnTheBone{417.99f, 609.9f};  // the pick hint's end of most bone steps
const Vec2 kIodineHint{390, 523.02f};
const Vec2 kCottonHint{466.94f, 523.02f};
const Vec2 kBurst{403.07f, 590.89f};
const Vec2 kPourBurst{262.27f, 449.11f};
const Vec2 kLowStand{384, 10};
const Vec2 kBottleCap{379.08f, 273.4f};

// Prompt n of the level, played once each.
const char* const kPrompts[] = {
    nullptr,
    "USE AN INJECTION .mp3",
    "apply the iodine.mp3",
    "USE THE COTON .mp3",
    "MAKE A MARK .mp3",
    "MAKE A CUT .mp3",
    "WIDEN THE GAP .mp3",
    "MAKE 2 CUT .mp3",
    "USE THE TWEEZER .mp3",
    "REMOVE THE PART VERY CAREFULLY .mp3",
    "LET'S CUT THE INFECTED AREA.mp3",
    "LET'S REMOVE THE CRACK PART OF THE BONE .mp3",
    "LET'S PUT A NEW PIECE .mp3",
    "PUT SOME CLIPS.mp3",
    "PLACE THE SCREW.mp3",
    "TIGHTEN THEM PROPERLY .mp3",
    "IT'S STITCHING TIMIE .mp3",
    "BE VERY CAREFUL .mp3",
    "APPLY SOME GEL .mp3",
    "USE SOME COTTON .mp3",
    "THE ELBOW SURGERY DONE YOU DID A MARVELOUS JOB .mp3",
};
// The values index kPrompts, so both lists must keep the same order. Counting starts at 1 because
// slot 0 is null; kPraise comes out as 20, the last entry.
enum Prompt {
    kUseInjection = 1,
    kApplyIodine,
    kUseCotton,
    kMakeMark,
    kMakeCut,
    kWidenGap,
    kMakeTwoCuts,
    kUseTweezer,
    kRemovePart,
    kCutInfected,
    kRemoveCrack,
    kNewPiece,
    kClips,
    kScrews,
    kTighten,
    kStitching,
    kBeCareful,
    kApplyGel,
    kUseSomeCotton,
    kPraise,
};

using Tool = PanelToolScene::ToolSpec;
using Click = PanelToolScene::Click;
using PickArrow = PanelToolScene::PickArrow;
constexpr auto speaks = &PanelToolScene::speaks;
constexpr int kEveryPick = PanelToolScene::kEveryPick;
using TargetAt = PanelToolScene::TargetAt;

// This level's own instruments.
constexpr Instrument kElbowClamp{.picture = "P4_clamp.png",
                                 .anchor = {0.5f, 0.2f},
                                 .shadow = "P4_clamp_Shadow.png",
                                 .shadowAnchor = {0.5f, 0.2f}};
constexpr Instrument kElbowBolt{.picture = "P4_bolt.png",
                                .anchor = {0.5f, 0.2f},
                                .shadow = "P4_bolt_Shadow.png",
                                .shadowAnchor = {0.5f, 0.4f}};
constexpr Instrument kPlucker{.picture = "Plucker_Use_1_2.png",
                              .shadow = "Panel_Plucker_Shadow.png",
                              .shadowScale = {1, 0.5f}};
constexpr Instrument kBoneChisel{
    .picture = "P4_Skrewdriver.png", .anchor = {0.5f, 0.4f}, .shadow = "P4_Skrewdriver_shadow.png"};
constexpr Instrument kBoneHammer{
    .picture = "P4_hammer.png", .anchor = {0.5f, 0.2f}, .shadow = "P4_hammer_shadow.png"};
constexpr Instrument kMetalBone{.picture = "P4_metal_bone.png",
                                .anchor = {0.5f, 0.2f},
                                .shadow = "P4_metal_bone_shadow.png",
                                .shadowAnchor = {0.5f, 0.2f}};

// Both clamps share one row and differ in where they stand on the panel. The target is left alone
// by the row because onPick sets it by the next free slot, whichever clamp is taken.
Tool clamp(Vec2 stand) {
    return {.instrument = &kElbowClamp,
            .dragOffset = aboveFinger,
            .tipOffset = boltFoot,
            .stand = stand,
            .hintTarget = kOnTheBone,
            .targetScale = 10,
            .targetAt = TargetAt::Unchanged,
            .burst = kBurst,
            .pickPrompt = kClips,
            .pickClick = Click::BeforePrompt,
            .pickState = kEveryPick};
}

// The four bolts stand 100 apart, from 234 to 534. Their row leaves the target unchanged, since
// setBolt puts it on whichever hole the tip reaches.
Tool bolt(float standX) {
    return {.instrument = &kElbowBolt,
            .dragOffset = aboveFinger,
            .tipOffset = boltFoot,
            .stand = Vec2{standX, 60},
            .hintTarget = kOnTheBone,
            .targetScale = 10,
            .targetAt = TargetAt::Unchanged,
            .burst = kBurst,
            .pickPrompt = kScrews,
            .pickClick = Click::BeforePrompt,
            .pickState = kEveryPick};
}

// The 21 instruments: pictures, caps, how they hang from the finger, their hints, targets and
// completion bursts. The shadow nudges measured in the shadow's height are set after the panel
// is built (lowerShadows).
const Tool kTools[] = {
    {},
    {.instrument = &instruments::kInjection,
     .dragOffset = hangsBelowLeft,
     .tipOffset = lowerLeftCorner,
     .hintTarget = Vec2{278.26f, 527.99f},
     .targetScale = 5,
     .targetPosition = {216.34f, 596.94f},
     .burst = Vec2{222.39f, 595.86f},
     .pickPrompt = kUseInjection,
     .pickClick = Click::AfterPrompt,
     .pickArrow = PickArrow::OnTarget,
     .pickZooms = true},
    speaks({.instrument = &instruments::kRedBottle,
            .capHome = kBottleCap,
            .hintTarget = kIodineHint,
            .targetScale = 40,
            .targetAt = TargetAt::Custom,
            .burst = kPourBurst},
           kApplyIodine, false),
    {.instrument = &instruments::kRedCotton,
     .tipOffset = cottonTip,
     .hintTarget = kCottonHint,
     .targetScale = 20,
     .targetAt = TargetAt::Custom,
     .burst = kPourBurst,
     .pickPrompt = kUseCotton,
     .pickClick = Click::AfterPrompt,
     .pickState = kEveryPick},
    {.instrument = &instruments::kMarker,
     .capHome = {344.07f, 98.77f},
     .dragOffset = hangsHalfBelow,
     .tipOffset = halfDownLeft,
     .followStates = kStateZero | kStateOne,
     .hintTarget = Vec2{569.71f, 700.68f},
     .targetScale = 1,
     .targetAt = TargetAt::Unchanged,
     .burst = kBurst,
     .pickPrompt = kMakeMark,
     .pickClick = Click::AfterPrompt,
     .pickState = kEveryPick},
    {.instrument = &instruments::kCutter,
     .dragOffset = hangsHalfBelow,
     .tipOffset = halfDownLeft,
     .followStates = kStateZero | kStateOne,
     .hintTarget = Vec2{613.69f, 769.62f},
     .targetScale = 10,
     .targetAt = TargetAt::Custom,
     .burst = kBurst,
     .pickPrompt = kMakeCut,
     .pickClick = Click::AfterPrompt,
     .pickState = kEveryPick},
    {.instrument = &instruments::kClaw,
     .dragOffset = clawGrip,
     .hintTarget = Vec2{486.82f, 566.9f},
     .targetScale = 10,
     .targetPosition = {588.72f, 306.25f},
     .burst = kBurst,
     .pickPrompt = kWidenGap,
     .pickClick = Click::AfterPrompt},
    {.instrument = &instruments::kCutter,
     .dragOffset = hangsHalfBelow,
     .tipOffset = halfDownLeft,
     .followStates = kStateZero | kStateTwo,
     .stand = kLowStand,
     .hintTarget = kOnTheBone,
     .targetScale = 10,
     .targetPosition = {288.2f, 612.93f},
     .burst = kBurst,
     .pickPrompt = kMakeTwoCuts,
     .pickClick = Click::AfterPrompt,
     .pickState = kEveryPick},
    {.instrument = &kPlucker,
     .dragOffset = hangsBelowLeft,
     .tipOffset = lowerLeftCorner,
     .followStates = kAnyState,
     .stand = kLowStand,
     .hintTarget = kOnTheBone,
     .targetScale = 1,
     .targetAt = TargetAt::Unchanged,
     .burst = kBurst,
     .scale = {-1, 1},
     .pickClick = Click::BeforePrompt,
     .pickState = kEveryPick},
    {.instrument = &kBoneChisel,
     .tipOffset = chiselEdge,
     .hintTarget = kOnTheBone,
     .targetScale = 10,
     .targetPosition = {424.04f, 697.65f},
     .burst = kBurst,
     .scale = {-1, 0.8f},
     .pickPrompt = kCutInfected,
     .pickClick = Click::BeforePrompt,
     .pickArrow = PickArrow::OnTarget,
     .pickState = kEveryPick},
    {.instrument = &kBoneHammer,
     .dragOffset = hammerGrip,
     .tipOffset = hammerHead,
     .hintTarget = Vec2{386.11f, 912.26f},
     .targetScale = 25,
     .targetPosition = {333.16f, 959.16f},
     .burst = kBurst,
     .scale = {-1, 1},
     .pickClick = Click::BeforePrompt},
    {.instrument = &kMetalBone,
     .dragOffset = aboveFinger,
     .tipOffset = halfAbove,
     .hintTarget = kOnTheBone,
     .targetScale = 10,
     .targetPosition = {414.96f, 651.83f},
     .burst = kBurst,
     .pickPrompt = kNewPiece,
     .pickClick = Click::BeforePrompt,
     .pickArrow = PickArrow::OnTarget,
     .pickState = kEveryPick},
    clamp({314, 60}),
    clamp({454, 60}),
    bolt(234),
    bolt(334),
    bolt(434),
    bolt(534),
    {.instrument = &instruments::kScrewMachine,
     .tipOffset = screwMachineTip,
     .hintTarget = kOnTheBone,
     .targetScale = 1,
     .targetAt = TargetAt::Unchanged,
     .burst = kBurst,
     .scale = {-1, 1},
     .pickPrompt = kTighten,
     .pickClick = Click::BeforePrompt,
     .pickState = kEveryPick},
    {.instrument = &instruments::kNeedle,
     .dragOffset = halfAbove,
     .tipOffset = needleTip,
     .hintTarget = kOnTheBone,
     .targetScale = 1,
     .targetAt = TargetAt::Unchanged,
     .burst = kBurst,
     .pickPrompt = kStitching,
     .pickState = kEveryPick},
    speaks({.instrument = &instruments::kGreenBottle,
            .capHome = kBottleCap,
            .hintTarget = kIodineHint,
            .targetScale = 40,
            .targetPosition = {388.05f, 565.82f},
            .burst = kBurst},
           kApplyGel, false),
    {.instrument = &instruments::kGreenCotton,
     .tipOffset = cottonTip,
     .hintTarget = kCottonHint,
     .targetScale = 20,
     .targetAt = TargetAt::Custom,
     .burst = kBurst,
     .pickPrompt = kUseSomeCotton,
     .pickClick = Click::AfterPrompt,
     .pickState = kEveryPick},
    {},  // 22, the end: every per-tool array holds it
};

// Shadows lowered by their own height plus a nudge (the tweezer, chisel and hammer lie lower).
struct ShadowDrop {
    int tool;
    float nudge;  // added to half the shadow's height
};
const ShadowDrop kShadowDrops[] = {{P4::kTweezer, -10}, {P4::kChisel, 45}, {P4::kHammer, 25}};

// The order must follow the SubPanel constants, which index this table. The design callbacks
// receive the kind counted from 1, hence the "+ 1" in onDesign and onSubPanelClose.
const PanelToolScene::DesignKind kDesigns[] = {
    DesignSubPanel::kInjectionDesigns,  // SubPanelInjection
    DesignSubPanel::kCutterDesigns,     // SubPanelCutter
    {"Plucker_Panel_%d.png", 10},       // SubPanelPlucker
};

// The 18 arrows are reused from step to step: six for the marker dots, three for the skin pieces,
// four for the bolt holes. The arrow over the plate is added separately by addPlateArrowAndCrack.
// Tool 22 has no instrument and serves to reach onOffer's closing branch.
const PanelToolScene::FrameConfig kFrame{
    .tools = kTools,
    .end = {.targetScale = 1, .targetAt = TargetAt::Unchanged},
    .designKinds = kDesigns,
    .firstTool = 1,
    .lastTool = 21,
    .endTool = 22,
    .arrows = {.count = 18},
    .plateSoundDelay = 0.8,
    .completeDelay = 0.5,
    .releaseHintRepeats = 10000000,
    .settingPanelInBuild = true,
    .openingPrompt = "LET'S PERFORM AN ELBOW SURGERY .mp3",
    .screenName = ScreenName::Level4,
    .prompts = kPrompts,
};

// Placed sprites: position, rotation in degrees.
struct Spot {
    Vec2 at;
    float rotation;
};
const Spot kDotSpots[P4::kDots] = {{{543.77f, 857.37f}, 0},  {{539.77f, 753.63f}, 20},
                                   {{498.82f, 658.75f}, 40}, {{434.95f, 572.95f}, 52},
                                   {{355.09f, 502.06f}, 60}, {{265.29f, 444.14f}, 60}};
// Ordered from the top of the wound to its lower end. The cut walks its target through the spots
// in this order, and the needle later sews at the same spots, so a change here moves both steps.
const Spot kStitchSpots[P4::kStitches] = {
    {{544.74f, 833.38f}, 0},  {{541.83f, 807.44f}, 0},  {{537.83f, 776.54f}, 0},
    {{529.83f, 746.5f}, 0},   {{519.78f, 716.67f}, 12}, {{507.89f, 687.71f}, 12},
    {{493.85f, 659.83f}, 12}, {{480.88f, 631.73f}, 25}, {{463.91f, 605.8f}, 25},
    {{445.97f, 583.97f}, 25}, {{424.04f, 560.84f}, 25}, {{400.05f, 536.85f}, 35},
    {{368.06f, 518.05f}, 35}, {{341.15f, 499.03f}, 35}, {{305.17f, 475.04f}, 35},
    {{274.26f, 454.08f}, 35}, {{253.3f, 438.09f}, 35}};

// The claw's arms at stages 1 to 7 (opening up, closing down).
const Vec2 kClawRightPath[P4::kClawStages] = {
    {452.89f, 368.28f}, {435.92f, 381.24f}, {401.99f, 411.07f}, {367.09f, 441.11f},
    {346.12f, 460.13f}, {348.07f, 457.1f},  {346.12f, 458.18f}};
const Vec2 kClawLeftPath[P4::kClawStages] = {
    {271.24f, 521.94f}, {286.26f, 508.97f}, {286.26f, 512},    {296.2f, 504},
    {307.22f, 492.98f}, {345.15f, 462.08f}, {364.06f, 445.22f}};
const Vec2 kClawOnBody{367.09f, 180.49f};  // the invisible claw's tap box, in panelLayer
const Vec2 kClawClosed{343.1f, 489.96f};
const Vec2 kClawArrow{429.98f, 632.81f};
const Vec2 kClawTapHint{528.75f, 156.69f};
const Vec2 kWoundAt{418.96f, 617.9f};

// The second cut's strokes: start (its guide arrow), end, bar and its run.
struct Stroke {
    Vec2 start;
    Vec2 end;
    float from, to;
};
// The numbers are bar percentages. Each stroke must start below 50 and end above it, because 50 is
// the line by which the other methods tell a made stroke from one still due.
const Stroke kStrokeA{{288.2f, 612.93f}, {506.81f, 505.08f}, 18, 80};
const Stroke kStrokeB{{382.11f, 719.7f}, {563.76f, 651.83f}, 43, 95};

// The skin pieces: take box centre (60 x 60), place on the tweezer, the tweezer's set-down spot,
// the anchor on the plate, and the take point's nudge beyond half the tweezer's width.
struct Piece {
    Vec2 box;
    // In the tweezer's own space and passed on as it is, without scaled(), because the piece
    // becomes the tweezer's child.
    Vec2 onTweezer;
    Vec2 setDown;
    Vec2 plateAnchor;
    // Added after scaling, so it is in screen units, unlike the box centre.
    Vec2 takeNudge;
};
const Piece kPieceData[P4::kPieces] = {
    {{495.9f, 749.52f}, {233.18f, -159.72f}, {574.1f, 799.13f}, {0.75f, 0.75f}, {10, 10}},
    {{430.95f, 644.7f}, {122.31f, -56.84f}, {459.33f, 690.42f}, {0.5f, 0.5f}, {10, 0}},
    {{346.12f, 524.97f}, {29.49f, 52.95f}, {367.48f, 582.57f}, {0.25f, 0.25f}, {6, -25}},
};
// Both box sizes are in design units and are multiplied by designX() and designY() where the boxes
// are built.
constexpr float kPieceBox = 60;
constexpr float kPlateZone = 100;
constexpr int kTweezerJawTag = 10001;

// A clamp is caught at its target but then set on its place, a little lower: slot 0 is caught at y
// 705.65 and rests at 679.71.
const Vec2 kClampPlaces[2] = {{414.96f, 679.71f}, {474.93f, 628.71f}};
const Vec2 kClampTargets[2] = {{416.04f, 705.65f}, {475.91f, 670.64f}};
const Vec2 kHoleArrows[P4::kHoles] = {
    {397.99f, 682.74f}, {446.95f, 722.72f}, {506.81f, 669.77f}, {457.97f, 632.81f}};
// Each hole lies 3 to the left of and 5 above its arrow, as 397.99, 682.74 gives 394.99, 687.74.
// Move the two tables together.
const Vec2 kBoltHolePoints[P4::kHoles] = {
    {394.99f, 687.74f}, {443.95f, 727.72f}, {503.81f, 674.77f}, {454.97f, 637.81f}};
// Where the machine itself stands for each hole: about 135 to the left of the hole and 170 below
// it, so that its tip reaches the bolt.
const Vec2 kDrillPoints[P4::kHoles] = {
    {259.24f, 518.08f}, {309.17f, 558.93f}, {368.06f, 507.06f}, {318.14f, 467.08f}};
const Vec2 kChiselOnBone{354.12f, 840.51f};
const Vec2 kHammerOnChisel{253.3f, 895.41f};
const Vec2 kHammerHint{281.29f, 727.69f};
const Vec2 kBonePieceIn{397.99f, 563.01f};
const Vec2 kIodineBottle{515.84f, 662.8f};
const Vec2 kGelBottle{606.84f, 786.8f};
const Vec2 kGelPool{388.05f, 565.82f};

constexpr int kWoundZ = 0;
constexpr int kStepSpriteZ = 5;
constexpr int kCommonParticlesZ = 500;
constexpr int kPlateArrowZ = 1000000;
constexpr int kPlateArrowInBodyZ = 100000;
constexpr int kCrackZ = 10000000;
constexpr int kPiecesOnPlateZ = 10;
// Above the jaw's -100 but still negative, so a held piece is drawn between the jaw and the
// tweezer's own picture and looks gripped.
constexpr int kPieceOnTweezerZ = -1;
constexpr int kTweezerJawZ = -100;
const char* const kTap = "tap button.mp3";
const char* const kClawSound = "Skin pull With Claw.mp3";
const char* const kPluckerSound = "plucker pick.mp3";
const char* const kFountain = "Blood_Fountain.plist";

// A fraction in [0, 1) from the platform's 32-bit source.
float randomFraction() {
    return static_cast<float>(engine::platformRandom() / 4294967296.0);
}
}  // namespace

Phase4_ElbowSurgeryView::Phase4_ElbowSurgeryView() : PanelToolScene(kFrame) {}

// ---------------------------------------------------------------- small helpers

Vec2 Phase4_ElbowSurgeryView::onScreen(const engine::Node* n) const {
    // A position is in the parent's space, so the parent does the conversion. The node must
    // therefore have a parent when this is called; the bursts ask for it after the node has been
    // moved into its new layer.
    return n->getParent()->convertToWorldSpace(n->getPosition());
}

void Phase4_ElbowSurgeryView::tapSound() {
    audio().playEffect(kTap);
}

// Moves the arrow and nothing else: scale, rotation and running actions stay as an earlier step
// left them. Steps that need another look set it themselves, as pickHammer does.
void Phase4_ElbowSurgeryView::arrowOn(int i, Vec2 inBody) {
    guideArrows[i]->setPosition(inBody);
}

// Carries a node into another parent, keeping it alive between the two.
void Phase4_ElbowSurgeryView::moveInto(engine::Node* node, engine::Node* parent, int z, Vec2 at) {
    // Removal drops the parent's reference, which could be the last one, so the node is held until
    // the new parent has taken it. Cleanup is off to keep its running actions. The position is set
    // in the new parent's space, so a caller that wants the node to stay put must convert it
    // first.
    node->retain();
    node->removeFromParentAndCleanup(false);
    parent->addChild(node, z);
    node->setPosition(at);
    node->release();
}

// The bar empties and its frame drops in below the top edge, easing back in as it lands.
void Phase4_ElbowSurgeryView::dropProgressBackIn(double after) {
    // Emptied first because one bar serves several steps: the claw's opening, its closing and the
    // stitches each count from zero.
    progressBar->setPercentage(0);
    Vec2 shown{W() / 2, H() - kProgressParkedAbove * designY()};
    progressBarFrame->runAction(seq(delay(after), easeBackIn(moveTo(kProgressBarSeconds, shown))));
}

// ---------------------------------------------------------------- build

bool Phase4_ElbowSurgeryView::init() {
    if (!beginBuild()) return false;

    commonParticle = engine::ParticleSystem::create("PhaseCoomonParticle.plist");
    commonParticle->setPosition(W() / 2, H() / 2);
    commonParticle->setScale(designX(), designY());
    addChild(commonParticle, kCommonParticlesZ);
    createRedAlarm(0);
    createProgressBar();
    fillHintTargets();
    createBodyLayer();
    createGuideArrows();
    addBodyArt();

    createPanelLayer();
    CreatePanel();
    // Works on shadows that CreatePanel has just made, so it can't come earlier.
    lowerShadows();
    CreateSubPanel();
    setSubPanelTexture(SubPanelInjection);
    addPlateArrowAndCrack();

    // The first offer comes after all the art and panels, because an offer may reach for them:
    // customTargetPosition reads the marker dots and the pool, and onOffer changes the sub-panel.
    setPanelTool(nullptr, kInjection);
    return finishBuild();
}

// Builds everything that lies on the body up front. What a later step reveals starts at opacity 0,
// and the steps switch opacities, pictures and positions instead of creating sprites as they go.
void Phase4_ElbowSurgeryView::addBodyArt() {
    auto sprite = [this](const char* file, Vec2 at, int z) {
        auto* s = engine::Sprite::create(file);
        s->setPosition(scaled(at));
        s->setScale(designX(), designY());
        bodyLayer->addChild(s, z);
        return s;
    };
    auto hidden = [&](const char* file, Vec2 at, int z) {
        engine::Sprite* s = sprite(file, at, z);
        s->setOpacity(0);
        return s;
    };
    // The sprite helper scales what it gets, so the screen centre is divided by the design factors
    // first and comes out exact.
    sprite("P4_bg_ipad.png", {W() / 2 / designX(), H() / 2 / designY()}, 0);
    createTipAndTarget(5);

    incisionBar = engine::ProgressTimer::create(engine::Sprite::create("P4_start_step_1.png"));
    incisionBar->setPosition(scaled(kWoundAt));
    incisionBar->setScale(designX(), designY());
    // Midpoint at the top and change along y alone: the incision opens from the top downwards, the
    // way cut() walks its target.
    incisionBar->setMidpoint({0, 1});
    incisionBar->setBarChangeRate({0, 1});
    incisionBar->setType(engine::ProgressTimer::Type::Bar);
    incisionBar->setPercentage(0);
    bodyLayer->addChild(incisionBar, 3);

    // Same picture and place as the incision bar, so placeClaw can swap one for the other without
    // a visible jump. Its texture then changes with the claw's stages.
    woundOpening = hidden("P4_start_step_1.png", kWoundAt, kWoundZ);
    const Vec2 clawAt{319.22f, 481.96f};
    clawCentre = hidden("P4_Connector1.png", clawAt, kStepSpriteZ);
    clawRight = hidden("P4_Connector2.png", clawAt, kStepSpriteZ);
    clawLeft = hidden("P4_Connector3.png", clawAt, kStepSpriteZ);
    liquidPool = hidden("P4_liquid_2.png", {297.17f, 441.11f}, kStepSpriteZ);
    // Starts at a tenth of its size, since pouring lets the pool spread and rubbing works on the
    // spread pool.
    liquidPool->setScale(0.1f * designX(), 0.1f * designY());
    boneBase = hidden("P4_bone_2.png", {439.92f, 720.56f}, 0);
    crackedPiece = hidden("P4_bone_3.png", {405.99f, 635.84f}, 0);
    boneCover = hidden("P4_bone_1.png", {428.04f, 702.62f}, 0);
    // All four share one place and one z, so the later ones lie on top. Piece 4 covers the three
    // loose pieces until setUpTweezer hides it. Index 0 stays unused to keep the numbers equal to
    // the file names.
    for (int k = 1; k <= 4; ++k)
        skinPieces[k] = hidden(numbered("P4_skin_%d.png", k).c_str(), {401.02f, 635.84f}, 0);
    // After the skin pieces on purpose: at equal z the later child is drawn on top, so the cut
    // bars show over piece 4.
    addBars();
    addDotsAndStitches();
}

void Phase4_ElbowSurgeryView::addBars() {
    auto bar = [this](const char* file) {
        auto* b = engine::ProgressTimer::create(engine::Sprite::create(file));
        b->setPosition(scaled({401.02f, 635.84f}));
        b->setScale(designX(), designY());
        // Midpoint at the left and change along x alone: both cuts grow from left to right, like
        // their strokes.
        b->setMidpoint({0, 0});
        b->setBarChangeRate({1, 0});
        b->setType(engine::ProgressTimer::Type::Bar);
        b->setPercentage(0);
        bodyLayer->addChild(b, 0);
        return b;
    };
    cutBarB = bar("P4_skin_2.png");
    cutBarA = bar("P4_skin_3.png");
}

void Phase4_ElbowSurgeryView::addDotsAndStitches() {
    for (int i = 0; i < kStitches; ++i) {
        auto* spot = engine::Sprite::create("needle_pin.png");
        spot->setPosition(scaled(kStitchSpots[i].at));
        spot->setRotation(kStitchSpots[i].rotation);
        spot->setScale(designX(), designY());
        // Opacity doubles as the state of a stitch: 0 is still to sew, and stitchesDone counts the
        // armed ones.
        spot->setOpacity(0);
        bodyLayer->addChild(spot, 3);
        stitchPoints[i] = spot;
    }
    for (int i = 0; i < kDots; ++i) {
        auto* dot = engine::Sprite::create("P4_line_dot.png");
        // Anchored at its upper edge, so that growing from zero height in drawDots runs downwards
        // along the wound.
        dot->setAnchorPoint({0.5f, 1});
        dot->setPosition(scaled(kDotSpots[i].at));
        dot->setRotation(kDotSpots[i].rotation);
        dot->setScale(designX(), designY());
        dot->setOpacity(0);
        bodyLayer->addChild(dot, 2);
        markerLines[i] = dot;
    }
}

// Needs the content size of a loaded shadow. For a shadow 100 high the tweezer's y grows by 50 -
// 10 = 40, the chisel's by 50 + 45 = 95 and the hammer's by 50 + 25 = 75.
void Phase4_ElbowSurgeryView::lowerShadows() {
    for (const ShadowDrop& d : kShadowDrops) {
        engine::Sprite* shadow = toolShadows[d.tool];
        float s = shadow->getContentSize().height;
        shadow->setPositionY(shadow->getPositionY() + s / 2 + d.nudge);
    }
}

void Phase4_ElbowSurgeryView::addPlateArrowAndCrack() {
    // A child of the plate, so its position is in the plate's own space (pickTweezer uses a
    // quarter of the plate's width) until setUpChisel moves it to bodyLayer.
    addGuideArrow(panelPlate, kPlateArrowZ);

    crackMark = engine::Sprite::create("P4_crake.png");
    crackMark->setPosition(scaled({425.01f, 694.63f}));
    crackMark->setScale(-designX(), designY());
    crackMark->setOpacity(0);
    // In the panel layer with a very high z, because the chisel and the hammer are there too and
    // the crack has to show over them.
    panelLayer->addChild(crackMark, kCrackZ);
}

// ---------------------------------------------------------------- offers

Vec2 Phase4_ElbowSurgeryView::customTargetPosition(int t) {
    // The cut begins at the top dot. The other steps with a custom target work on the pool, which
    // setUpGel moves before the gel cotton is offered, so reading its position at the offer is
    // enough.
    if (t == kCutter) return markerLines[0]->getPosition();
    return liquidPool->getPosition();
}

int Phase4_ElbowSurgeryView::nextOffer(int t) {
    // The claw comes home after the closing: the needle follows.
    return t == kClaw ? kNeedle : t + 1;
}

// Prepares what a step needs before its tool can be picked. Tools that aren't listed need nothing
// beyond the frame's own offer.
void Phase4_ElbowSurgeryView::onOffer(int t) {
    switch (t) {
        case kCutter:
            setSubPanelTexture(SubPanelCutter);
            break;
        case kTweezer:
            setUpTweezer();
            break;
        case kChisel:
            setUpChisel();
            break;
        case kHammer:
            // Counts from 1: hitChisel adds one for each hit and ends the step at 4, which makes
            // three hits.
            TapCounter = 1;
            break;
        case kFirstClamp:
            // Offering the first clamp makes the second one ready as well, so they can be taken in
            // either order.
            toolState[kSecondClamp] = 0;
            raiseTool(kSecondClamp);
            break;
        case kFirstBolt:
            // The same for the bolts: the three after the first are reset and raised here, and the
            // four may go in any order.
            for (int b = kFirstBolt + 1; b <= kLastBolt; ++b) {
                toolState[b] = 0;
                raiseTool(b);
            }
            break;
        case kNeedle:
            setUpNeedle();
            break;
        case kGel:
            setUpGel();
            break;
        case kEnd:
            setUpEnd();
            break;
        default:
            break;
    }
}

void Phase4_ElbowSurgeryView::setUpTweezer() {
    // The claw's opening left this at 7. Zero means that the tweezer is empty, and onMove would
    // otherwise try to put a piece on the plate.
    TapCounter = 0;
    setSubPanelTexture(SubPanelPlucker);
    // The whole skin and both cut bars give way to the three loose pieces beneath them, which have
    // the same place.
    skinPieces[4]->setOpacity(0);
    cutBarA->setPosition(kParkedFar, kParkedFar);
    cutBarB->setPosition(kParkedFar, kParkedFar);
    for (int k = 0; k < kPieces; ++k) {
        // Each take box is centred on its piece's visible part. The sprites can't be used for
        // this, because all of them sit at the same point and their boxes overlap.
        Vec2 c = scaled(kPieceData[k].box);
        float w = kPieceBox * designX(), h = kPieceBox * designY();
        pieceRects[k] = engine::Rect(c.x - w / 2, c.y - h / 2, w, h);
    }
}

// The pieces on the plate go for good; the plate arrow moves into bodyLayer for the bone steps.
void Phase4_ElbowSurgeryView::setUpChisel() {
    // From here on skinPieces 1 to 3 are null, so nothing of the tweezer step may run again. The
    // null test makes a second call harmless.
    for (int k = 1; k <= kPieces; ++k) {
        if (!skinPieces[k]) continue;
        skinPieces[k]->removeFromParent();
        skinPieces[k] = nullptr;
    }
    moveInto(guideArrows[kPlateArrow], bodyLayer, kPlateArrowInBodyZ, {kParkedFar, kParkedFar});
}

// The stitches use the progress bar again, which left the screen when the claw had closed the
// wound.
void Phase4_ElbowSurgeryView::setUpNeedle() {
    setRedEffect();
    dropProgressBackIn(0);
}

// The iodine's pool serves again with a new picture and place. Scale 0 lets it spread afresh, and
// rub takes a pool at full size as soaked up.
void Phase4_ElbowSurgeryView::setUpGel() {
    liquidPool->setTexture("P4_liquid.png");
    liquidPool->setScale(0);
    liquidPool->setPosition(scaled(kGelPool));
}

void Phase4_ElbowSurgeryView::setUpEnd() {
    levelComplete(0.1f);
    prompt(kPraise);
    sendPlateAway(0.8);
}

// ---------------------------------------------------------------- picks

// Each pick's prompt, click, target arrow and zoom are its row's; here is what a pick does more.
void Phase4_ElbowSurgeryView::onPick(int t) {
    switch (t) {
        case kInjection:
            // The design is chosen: this tap gives the injection, and the emergency is over.
            if (toolState[kInjection] == 1) giveInjection(kInjection);
            break;
        case kCotton:
        case kGelCotton:
            hint->RoundHint1(toolTarget->getPosition(), 0, 0.6f);
            break;
        case kMarker:
            // Dots already drawn get no arrow, so picking the marker up again points to what is
            // left.
            for (int i = 0; i < kDots; ++i)
                if (markerLines[i]->getOpacity() == 0)
                    pointArrow(i, markerLines[i]->getPosition(), {0.6f, -80 + 5.0f * i, {10, 20}});
            break;
        case kCutter:
            // The arrow shows the start of the cut. Once the cutter stands on the wound, a pick
            // means that cutting goes on.
            if (toolState[kCutter] == 0) arrowOn(0, toolTarget->getPosition());
            break;
        case kClaw:
            pickClaw();
            break;
        case kSecondCutter:
            pickSecondCutter();
            break;
        case kTweezer:
            pickTweezer();
            break;
        case kChisel:
            panelTools[kChisel]->runAction(rotateTo(0.2, 90));
            break;
        case kHammer:
            pickHammer();
            break;
        case kFirstClamp:
        case kSecondClamp:
            // The target follows the slot, not the clamp: the first clamp to arrive goes to slot 0
            // and the other to slot 1.
            toolTarget->setPosition(scaled(kClampTargets[clampSlotsUsed[0] ? 1 : 0]));
            arrowOn(0, toolTarget->getPosition());
            break;
        case kScrewMachine:
            pointArrowsAtHoles(1);
            break;
        case kNeedle:
            // Further picks while sewing don't repeat the tap sound or the arrows once the step
            // has moved past state 0.
            if (toolState[kNeedle] != 0) break;
            tapSound();
            pointArrowsAtStitches(stitchPoints);
            break;
        default:
            if (t >= kFirstBolt && t <= kLastBolt) pointArrowsAtHoles(0);
            break;
    }
}

// One tool, three meanings of a pick: in state 0 the claw is carried to the wound, in state 1 a
// tap opens it by a stage, in state 2 a tap closes it by a stage.
void Phase4_ElbowSurgeryView::pickClaw() {
    switch (toolState[kClaw]) {
        case 0:
            arrowOn(0, scaled(kClawArrow));
            break;
        case 1:
            clawOpenTap();
            break;
        case 2:
            clawCloseTap();
            break;
        default:
            break;
    }
}

// States 0 and 2 are aiming, at stroke A and stroke B; 1 and 3 mean that the cutter lies at the
// start of A or B, so this pick is the tap that cuts.
void Phase4_ElbowSurgeryView::pickSecondCutter() {
    int state = toolState[kSecondCutter];
    if (state == 1 || state == 3) {
        makeStroke();
        return;
    }
    if (state != 0 && state != 2) return;
    // A bar under 50 belongs to a stroke still to be made. A finished stroke gets no arrow, and so
    // aimStroke can't choose it again.
    if (cutBarA->getPercentage() < 50) arrowOn(0, scaled(kStrokeA.start));
    if (cutBarB->getPercentage() < 50) arrowOn(1, scaled(kStrokeB.start));
}

// States 0 and 2 are an empty tweezer, before the first take and after a put-down; state 1 carries
// a piece. Arrows go to pieces still armed, and arrow k - 1 belongs to piece k, as takePiece
// expects when it parks them.
void Phase4_ElbowSurgeryView::pickTweezer() {
    int state = toolState[kTweezer];
    if (state == 0 || state == 2) {
        prompt(kUseTweezer);
        for (int k = 1; k <= kPieces; ++k)
            if (opacity_state::isArmed(skinPieces[k]))
                arrowOn(k - 1, scaled(kPieceData[k - 1].box));
    } else if (state == 1) {
        prompt(kRemovePart);
        // Set by the first piece put down and kept, so the arrow to the plate shows for the first
        // piece alone.
        if (pieceOnPlate) return;
        engine::Size plate = panelPlate->getContentSize();
        guideArrows[kPlateArrow]->setPosition(plate.width * 0.25f, plate.height * 0.5f);
    }
}

// In state 0 the hammer is picked up and turned to its striking angle; in state 1 it lies at the
// chisel and a pick is a hit.
void Phase4_ElbowSurgeryView::pickHammer() {
    if (toolState[kHammer] == 1) {
        hitChisel();
        return;
    }
    if (toolState[kHammer] != 0) return;
    engine::Sprite* arrow = guideArrows[0];
    // Stops the endless sway of an earlier pick, since each pick starts a new one and they would
    // add up.
    arrow->stopAllActions();
    arrow->setPosition(toolTarget->getPosition() + Vec2{50 * designX(), 0});
    arrow->setScale(0.7f * meanDesignScale());
    arrow->setRotation(0);
    arrow->runAction(
        engine::RepeatForever::create(seq(moveBy(0.3, {20, 0}), moveBy(0.3, {-20, 0}))));
    panelTools[kHammer]->runAction(rotateTo(0.2, -70));
}

// The bolts (holes still empty, 0) and the screw machine (bolts still loose, 1) point at their
// holes; the target is out of the way.
void Phase4_ElbowSurgeryView::pointArrowsAtHoles(int boltState) {
    // With the target out of the way, the holes' arrows or the bolts themselves decide what the
    // tip meets.
    toolTarget->setPosition(kParkedFar, kParkedFar);
    for (int i = 0; i < kHoles; ++i) {
        // A hole's 0 has two meanings, empty before the bolts go in and tight after the machine,
        // so the caller names the value that is still due at its stage.
        if (boltInHole[i] != boltState) continue;
        guideArrows[i]->setScale(0.5f * meanDesignScale());
        arrowOn(i, scaled(kHoleArrows[i]));
    }
}

// ---------------------------------------------------------------- drag moves

void Phase4_ElbowSurgeryView::onMove(int t) {
    // Called for each move of the held tool, so the methods below must bear being repeated. They
    // test the tip first and then change the state, park the target or drop the tool, so that one
    // contact acts once.
    int state = toolState[t];
    switch (t) {
        case kInjection:
            if (state == 0 && tipMeets(toolTarget)) setOnTarget(t, 0);
            break;
        case kIodine:
            pour(t, kIodineBottle);
            break;
        case kGel:
            pour(t, kGelBottle);
            break;
        case kCotton:
        case kGelCotton:
            rub(t);
            break;
        case kMarker:
            drawDots();
            break;
        case kCutter:
            if (state == 0 && tipMeets(toolTarget))
                setOnTarget(t, -20);
            else if (state == 1)
                cut();
            break;
        case kClaw:
            if (state == 0 && tipMeets(toolTarget)) placeClaw();
            break;
        case kSecondCutter:
            if (state == 0 || state == 2) aimStroke();
            break;
        case kTweezer:
            // TapCounter is the number of the piece in the jaw, and 0 when the tweezer is empty,
            // so it decides between taking and putting down.
            if (TapCounter == 0)
                takePiece();
            else
                putPieceOnPlate();
            break;
        case kChisel:
            // No state is tested here: placeChisel parks the target, and the tip can't meet it
            // again.
            if (tipMeets(toolTarget)) placeChisel();
            break;
        case kHammer:
            if (state == 0 && tipMeets(toolTarget)) placeHammer();
            break;
        case kBonePiece:
            if (tipMeets(toolTarget)) placeBonePiece();
            break;
        case kFirstClamp:
        case kSecondClamp:
            if (tipMeets(toolTarget)) placeClamp(t);
            break;
        case kScrewMachine:
            tightenBolts();
            break;
        case kNeedle:
            stitch();
            break;
        default:
            if (t >= kFirstBolt && t <= kLastBolt) setBolt(t);
            break;
    }
}

// The injection and the first cutter stand on the target; their designs are chosen next.
void Phase4_ElbowSurgeryView::setOnTarget(int t, float xShift) {
    placeForDesign(t, xShift);
    // Smaller while it waits for its design; the first hit in cut() brings it back to full size.
    if (t == kCutter) panelTools[t]->setScale(0.7f * meanDesignScale());
}

// The bottle is given a fixed place beside the wound, so the liquid comes from the same side
// wherever the finger met the target.
void Phase4_ElbowSurgeryView::pour(int t, Vec2 bottleAt) {
    if (!tipMeets(toolTarget)) return;
    pourBottle(t, liquidPool, {.bottleAt = bottleAt});
}

// Counts within 200 of the pool, much wider than the target, since rubbing sweeps over the whole
// pool. The round hint goes once the tip has reached the target itself.
void Phase4_ElbowSurgeryView::rub(int t) {
    if (!tipNear(liquidPool, 200)) return;
    if (tipMeets(toolTarget)) hint->HideRoundHint1();
    // Soaked up, the pool is at full size and spreads no more.
    rubPuddle(t, liquidPool);
}

int Phase4_ElbowSurgeryView::dotsDrawn() const {
    return static_cast<int>(std::count_if(markerLines.begin(), markerLines.end(),
                                          [](auto* d) { return opacity_state::isArmed(d); }));
}

void Phase4_ElbowSurgeryView::drawDots() {
    for (int i = 0; i < kDots; ++i) {
        engine::Sprite* dot = markerLines[i];
        // A dot that is still growing is skipped, or the next move over it would start its growth
        // again.
        if (!tipMeets(dot) || opacity_state::isArmed(dot) || dot->numberOfRunningActions() > 0)
            continue;
        // Grows down from its top.
        drawMark(i, dot, {designX(), 0});
    }
    // Counted after the loop, on each move, so the dots may be drawn in any order.
    if (dotsDrawn() < kDots) return;
    stepDone(kMarker, 2);
}

// One hit of the cut: the target walks on along the stitch line, one spot a hit.
void Phase4_ElbowSurgeryView::cut() {
    // The target takes 0.2 s to reach its next spot and no hit counts meanwhile, so one long drag
    // can't cut everything at once.
    if (!tipMeets(toolTarget) || toolTarget->numberOfRunningActions() > 0) return;
    engine::Sprite* cutter = panelTools[kCutter];
    playSfx("Knife.mp3");
    addRunOutParticles(kFountain, bodyLayer, toolTarget->getPosition(), 0.5f, kStepSpriteZ);
    float mean = meanDesignScale();
    cutter->runAction(scaleTo(0.2, mean, mean));
    // The target goes to the spot numbered by the hits made so far: the first hit sends it to spot
    // 0, the 17th to spot 16. The clamp keeps the index inside the table.
    toolTarget->runAction(
        moveTo(0.2, stitchPoints[std::min(TapCounter, kStitches - 1)]->getPosition()));
    ++TapCounter;
    float done = incisionBar->getPercentage();
    // Each hit opens 5 percent more. Seventeen hits come to 85, and the filling at the end covers
    // the rest.
    incisionBar->runAction(engine::ProgressFromTo::create(0.2, done, done + 5));
    if (TapCounter <= kStitches - 1) return;

    // The 17th hit: the incision is complete.
    cutter->setScale(mean);
    fillUp(incisionBar);
    TapCounter = 0;
    stepDone(kCutter);
    // The marked line goes now that the open cut lies over it.
    for (engine::Sprite* dot : markerLines) dot->setOpacity(0);
}

// ---------------------------------------------------------------- the claw

void Phase4_ElbowSurgeryView::placeClaw() {
    toolState[kClaw] = 1;
    // Invisible from now on: its box is where the claw drawn in the wound is tapped.
    keepAsTapZone(kClaw, kClawOnBody);
    for (engine::Sprite* part : {clawCentre, clawRight, clawLeft}) part->setOpacity(255);
    clawRight->setPosition(scaled(kClawRightPath[0]));
    clawLeft->setPosition(scaled(kClawLeftPath[0]));
    // The bar is moved off the screen, and the opening with the same picture takes its place.
    incisionBar->setPosition(kParkedFar, kParkedFar);
    woundOpening->setOpacity(255);
    // Stage 1 is the closed claw. Stages count from 1 but the path tables from 0, hence index 0
    // for the arms just above.
    TapCounter = 1;
    beginTaps(kClawTapHint);
}

// Shows the stage in TapCounter, so the caller changes the counter first. At stage 2 it loads
// picture 2 and puts the right arm at entry 1, (435.92, 381.24).
void Phase4_ElbowSurgeryView::showClawStage(const char* woundPicture) {
    hint->BlinkHint(scaled(kClawTapHint), 0.5f);
    audio().playEffect(kClawSound);
    float done = progressBar->getPercentage();
    // Opening and closing take six taps each, from 1 to 7 and back, and add 6 x 14 = 84.
    // progressBarLeavesFull ends the bar after the last one.
    progressBar->runAction(engine::ProgressFromTo::create(0.1, done, done + 14));
    woundOpening->setTexture(numbered(woundPicture, TapCounter));
    clawRight->setPosition(scaled(kClawRightPath[TapCounter - 1]));
    clawLeft->setPosition(scaled(kClawLeftPath[TapCounter - 1]));
    // Touches pause for 0.3 s and the claw is let go, so every stage needs a tap of its own.
    holdTouchOFF(0.3f);
    toolInHand = 0;
}

// The range test drops taps that come before the claw is placed or after stage 7.
void Phase4_ElbowSurgeryView::clawOpenTap() {
    if (TapCounter < 1 || TapCounter >= kClawStages) return;
    ++TapCounter;
    showClawStage("P4_start_step_%d.png");
    if (TapCounter < kClawStages) return;

    // Open: the bone and the skin pieces show; the claw stays in the wound until the closing.
    hint->HideHint();
    for (engine::Sprite* s : {boneBase, crackedPiece, boneCover}) s->setOpacity(255);
    // Full opacity also arms the pieces, which pickTweezer and takePiece test before they treat a
    // piece as free.
    for (int k = 1; k <= 4; ++k) skinPieces[k]->setOpacity(255);
    // Must follow showClawStage, which has just set the picture of stage 7.
    woundOpening->setTexture("P4_back_skin.png");
    particles->ResetParticle(false, scaled(kBurst), 0, true);
    progressBarLeavesFull();
    // The claw takes no more picks while the bone is worked on; setUpClosing makes it pickable
    // again. State 2 is set now so that those later picks close the wound.
    opacity_state::markPlaced(panelTools[kClaw]);
    toolState[kClaw] = 2;
    toolNo = kClaw;
    // Offers the second cutter directly. A normal completion would send the claw home and, by
    // nextOffer, lead to the needle.
    setPanelTool(nullptr, kSecondCutter);
}

// Runs the stages backwards from the 7 that setUpClosing sets. Six taps bring it to 1, and a tap
// after that is dropped by the range test.
void Phase4_ElbowSurgeryView::clawCloseTap() {
    if (TapCounter <= 1 || TapCounter > kClawStages) return;
    // What the wound held hides at the first closing tap.
    boneBase->setOpacity(0);
    // Relies on the tools from the new bone piece to the last bolt being numbered in a row. They
    // lie in bodyLayer by now but are still reached through panelTools.
    for (int t = kBonePiece; t <= kLastBolt; ++t) panelTools[t]->setOpacity(0);
    --TapCounter;
    showClawStage("P4_end_step_%d.png");
    if (TapCounter > 1) return;

    // Closed: the claw shows again and goes home; its completion offers the needle.
    hint->HideHint();
    for (engine::Sprite* part : {clawCentre, clawRight, clawLeft}) part->setOpacity(0);
    engine::Sprite* claw = panelTools[kClaw];
    claw->setVisible(true);
    claw->setPosition(scaled(kClawClosed));
    progressBarLeavesFull();
    // Set again because other tools were in use in between. The completion one second later has to
    // be the claw's, so that nextOffer leads to the needle.
    toolNo = kClaw;
    holdTouchOFF(3);
    scheduleOnce(&PanelToolScene::ToolComplete, 1);
    plateBackUp();
}

// ---------------------------------------------------------------- the second cut

void Phase4_ElbowSurgeryView::aimStroke() {
    // Chooses the stroke by the arrow the tip touches. Arrows of finished strokes are parked, so
    // either stroke can come first but neither comes twice; if the tip meets both arrows, the
    // second test wins.
    int& state = toolState[kSecondCutter];
    if (tipMeets(guideArrows[0])) {
        toolTarget->setPosition(guideArrows[0]->getPosition());
        state = 0;
    }
    if (tipMeets(guideArrows[1])) {
        toolTarget->setPosition(guideArrows[1]->getPosition());
        state = 2;
    }
    if (!tipMeets(toolTarget)) return;
    parkArrow(0);
    parkArrow(1);
    // From aiming to placed: 0 becomes 1 for stroke A and 2 becomes 3 for stroke B. The next pick
    // then cuts.
    state = state == 0 ? 1 : 3;
    const Stroke& stroke = state == 1 ? kStrokeA : kStrokeB;
    engine::Sprite* cutter = panelTools[kSecondCutter];
    // Shifted by half its width, as at the end of the stroke in makeStroke, so the blade keeps the
    // same distance from the line all the way.
    cutter->setPosition(bodyToPanel(toolTarget->getPosition()) +
                        Vec2{toolSize(kSecondCutter).width / 2, 0});
    toolInHand = 0;
    holdTouchOFF(1);
    hint->HideHint();
    // The hint runs 40 below the stroke, so the hand doesn't cover the line it shows.
    Vec2 from = scaled(stroke.start) - Vec2{0, 40};
    Vec2 to = scaled(stroke.end) - Vec2{0, 40};
    hint->OneWayHintAnimation(0.3f, from.x, from.y, to.x, to.y, 1000000000, 1);
}

// The tap on the set-down cutter makes its stroke; the other stroke's hint follows if it is due.
void Phase4_ElbowSurgeryView::makeStroke() {
    // The state is changed before the cutter moves, so it already aims at the stroke still due.
    // After A it is 2; after B it goes back to 0 only if A hasn't been made.
    int& state = toolState[kSecondCutter];
    bool strokeA = state == 1;
    auto hintTheOther = [this] {
        hint->HideHint();
        Vec2 end = hintTargets[kSecondCutter];
        hint->OneWayHintAnimation(1.49f, kPickHintStartX, kPickHintStartY, end.x, end.y, 10000000,
                                  1);
    };
    toolTarget->setPosition(kParkedFar, kParkedFar);
    if (strokeA) {
        if (cutBarB->getPercentage() < 50) hintTheOther();
        state = 2;
    } else if (cutBarA->getPercentage() < 50) {
        state = 0;
        hintTheOther();
    }
    const Stroke& stroke = strokeA ? kStrokeA : kStrokeB;
    engine::ProgressTimer* bar = strokeA ? cutBarA : cutBarB;
    engine::Sprite* cutter = panelTools[kSecondCutter];
    float halfWidth = toolSize(kSecondCutter).width / 2;
    cutter->runAction(
        seq(SoundAction::create("Knife.mp3", 0.5f), SoundAction::create("Knife.mp3", 0.5f)));
    // Cutter and bar both take one second, so the cut opens under the blade. The check runs when
    // the blade arrives.
    cutter->runAction(seq(moveTo(1, bodyToPanel(scaled(stroke.end)) + Vec2{halfWidth, 0}),
                          engine::CallFunc::create([this] { checkSkinDone(); })));
    bar->runAction(engine::ProgressFromTo::create(1, stroke.from, stroke.to));
    letGo(kSecondCutter);
    holdTouchOFF(2);
    // Waits out the stroke's second, then takes 0.5 s to go home, which ends at 1.5 s, inside the
    // 2 s without touches. Without the wait the two moves would pull the cutter in different
    // directions.
    cutter->runAction(seq(delay(1), moveTo(0.5, standOf(kSecondCutter)), ZorderChange::create(1),
                          call(&PanelToolScene::toolPutSFX)));
    toolShadows[kSecondCutter]->runAction(seq(delay(1.49), fadeTo(0.1, 255)));
}

void Phase4_ElbowSurgeryView::checkSkinDone() {
    if (cutBarA->getPercentage() > 50 && cutBarB->getPercentage() > 50)
        ToolComplete();
    else
        toolNo = 0;
}

// ---------------------------------------------------------------- the tweezer

Vec2 Phase4_ElbowSurgeryView::plateZoneCentre() const {
    // The middle of the plate's left half, in panelLayer's space: a plate 400 wide at x 384 gives
    // x 284. The width is scaled by hand because the content size leaves the scale out.
    Vec2 plate = panelPlate->getPosition();
    float width = panelPlate->getContentSize().width * panelPlate->getScaleX();
    return {plate.x - width / 4, plate.y};
}

Vec2 Phase4_ElbowSurgeryView::pieceTakePoint(int k) const {
    const Piece& piece = kPieceData[k - 1];
    // Where the tweezer itself stands when its tip is on the piece: half its width to the right of
    // the box, plus the piece's own nudge.
    return scaled(piece.box) + Vec2{toolSize(kTweezer).width / 2, 0} + piece.takeNudge;
}

void Phase4_ElbowSurgeryView::plateHint(Vec2 from, double after) {
    Vec2 start = from + Vec2{20, -80};
    Vec2 end = plateZoneCentre() - Vec2{0, 30};
    hint->OneWayHintAnimation(static_cast<float>(after), start.x, start.y, end.x, end.y, 1000000000,
                              1);
}

// Rebuilds the tweezer for design d as two pictures, the body and a jaw behind it. The old jaw is
// removed by its tag first, so choosing designs one after another never stacks them.
void Phase4_ElbowSurgeryView::dressTweezer(int d) {
    engine::Sprite* tweezer = panelTools[kTweezer];
    tweezer->setTexture(numbered("Plucker_Use_%d_1.png", d));
    tweezer->removeChildByTag(kTweezerJawTag);
    auto* jaw = engine::Sprite::create(numbered("Plucker_Use_%d_0.png", d));
    engine::Size s = tweezer->getContentSize();
    // A child's place is measured from its parent's lower left corner, so half the size puts the
    // jaw right behind the body.
    jaw->setPosition(s.width / 2, s.height / 2);
    tweezer->addChild(jaw, kTweezerJawZ, kTweezerJawTag);
}

// Touching a piece's sprite hides its arrow, but taking it needs the tip in the small take box.
// The method returns after the first take, so the tweezer never holds two pieces.
void Phase4_ElbowSurgeryView::takePiece() {
    engine::Sprite* tweezer = panelTools[kTweezer];
    for (int k = 1; k <= kPieces; ++k) {
        engine::Sprite* piece = skinPieces[k];
        if (tipMeets(piece)) parkArrow(k - 1);
        if (!layerDummy->getBoundingBox().intersectsRect(pieceRects[k - 1]) ||
            !opacity_state::isArmed(piece))
            continue;
        audio().playEffect(kPluckerSound);
        dressTweezer(subPanelLayer->chosenDesign);
        // From now on onMove calls putPieceOnPlate, and the number tells it which piece is held.
        TapCounter = k;
        moveInto(piece, tweezer, kPieceOnTweezerZ, kPieceData[k - 1].onTweezer);
        // The tweezer is mirrored by its row's scale of -1. A second mirroring turns the piece the
        // right way round again.
        piece->setScale(-1, 1);
        int& state = toolState[kTweezer];
        // Later takes go straight on with the drag, as the design is already chosen. The first
        // take stops at the set-down spot, and the piece is carried on after the sub-panel has
        // closed.
        if (state == 2) {
            state = 1;
        } else if (state == 0) {
            // The first take sets the tweezer down and opens its designs.
            parkArrow(0);
            tweezer->setPosition(scaled(kPieceData[k - 1].setDown));
            opacity_state::markPlaced(tweezer);
            toolInHand = 0;
            holdTouchOFF(1);
            openSubPanel();
        }
        return;
    }
}

void Phase4_ElbowSurgeryView::putPieceOnPlate() {
    // The plate is in the panel layer but the tip is tested in the body layer, so the centre goes
    // through world space to compare the two.
    Vec2 c = bodyLayer->convertToNodeSpace(panelLayer->convertToWorldSpace(plateZoneCentre()));
    float w = kPlateZone * designX(), h = kPlateZone * designY();
    engine::Rect zone(c.x - w / 2, c.y - h / 2, w, h);
    if (!layerDummy->getBoundingBox().intersectsRect(zone)) return;
    // Checked before the number is used as an index into the pieces.
    int k = TapCounter;
    if (k < 1 || k > kPieces) return;
    engine::Sprite* tweezer = panelTools[kTweezer];
    tweezer->setRotation(0);
    audio().playEffect(kPluckerSound);
    parkArrow(kPlateArrow);
    pieceOnPlate = true;
    // State 2 is an empty tweezer with its design chosen, so the next take doesn't open the
    // sub-panel again. The zero below sends the next move back to takePiece.
    toolState[kTweezer] = 2;
    TapCounter = 0;

    // Scattered around the plate's left quarter, in the plate's own space.
    engine::Sprite* piece = skinPieces[k];
    Vec2 plate = panelPlate->getPosition();
    float width = panelPlate->getContentSize().width * panelPlate->getScaleX();
    // A scatter of up to 20 either way keeps the three pieces from lying exactly on each other.
    float r1 = -20 + 40 * randomFraction();
    float r2 = -20 + 40 * randomFraction();
    moveInto(piece, panelPlate, kPiecesOnPlateZ, {plate.x - width / 4 + r1, plate.y + r2});
    piece->runAction(SoundAction::create("put in plate.mp3", 0.5f));
    // Placed is no longer armed, so the piece can't be taken again, and the loop at the end counts
    // it as finished.
    opacity_state::markPlaced(piece);
    piece->setScale(0.5f);
    // The remainder is 0 to 160, which turns the piece to between 100 and 260 degrees.
    piece->setRotation(100 + static_cast<float>(engine::platformRandom() % 161));
    piece->setAnchorPoint(kPieceData[k - 1].plateAnchor);

    tweezer->removeChildByTag(kTweezerJawTag);
    tweezer->setTexture(numbered("Plucker_Use_%d_2.png", subPanelLayer->chosenDesign));
    tweezer->runAction(rotateTo(0.2, 0));
    for (int p = 1; p <= kPieces; ++p)
        if (!opacity_state::isPlaced(skinPieces[p])) return;
    stepDone(kTweezer);
}

// ---------------------------------------------------------------- chisel and hammer

void Phase4_ElbowSurgeryView::placeChisel() {
    engine::Sprite* chisel = panelTools[kChisel];
    chisel->setPosition(scaled(kChiselOnBone));
    opacity_state::markPlaced(chisel);
    parkArrow(0);
    toolTarget->setPosition(kParkedFar, kParkedFar);
    letGo(kChisel);
    audio().playEffect("Screw driver put.mp3");
    particles->ResetParticle(false, onScreen(chisel), 0.1f, true);
    // The chisel has to stay on the bone for the hammer, so the next tool is offered here without
    // a completion. HammerComplete marks both tools done.
    setPanelTool(nullptr, kHammer);
}

void Phase4_ElbowSurgeryView::placeHammer() {
    parkArrow(0);
    holdTouchOFF(1);
    panelTools[kHammer]->setPosition(scaled(kHammerOnChisel));
    hint->BlinkHint(scaled(kHammerHint), 0.3f);
    // Picks are hits from here on, and onRelease leaves the hammer where it is.
    toolState[kHammer] = 1;
    toolInHand = 0;
}

// TapCounter comes in as 1, 2 or 3. The third hit makes it 4 and ends the step; the range test
// ignores anything after that.
void Phase4_ElbowSurgeryView::hitChisel() {
    if (TapCounter < 1 || TapCounter >= 4) return;
    engine::Sprite* hammer = panelTools[kHammer];
    tapSound();
    ++TapCounter;
    holdTouchOFF(1);
    // The crack comes at the end of the downward swing, 0.2 s in, and the hammer is raised again
    // by 0.7 s. A full second without touches keeps hits from overlapping.
    hammer->runAction(seq(rotateTo(0.2, -20), engine::CallFunc::create([this] { crackAction(); }),
                          rotateTo(0.5, -70)));
    hint->BlinkHint(scaled(kHammerHint), 0.3f);
    prompt(kRemoveCrack);
    if (TapCounter == 4) {
        // Starts 0.1 s after the last swing has ended, so the closing sequence finds the hammer at
        // rest.
        hammer->runAction(seq(delay(0.8), engine::CallFunc::create([this] { HammerComplete(); })));
        // No pick may stop the sequence that ends in step 11.
        opacity_state::markPlaced(hammer);
    }
    toolInHand = 0;
}

// Runs at the moment of impact. The spray is the chisel's child and sits near its edge, so it
// turns with the chisel.
void Phase4_ElbowSurgeryView::crackAction() {
    engine::Sprite* chisel = panelTools[kChisel];
    addRunOutParticles("hammerHit.plist", chisel, {chisel->getContentSize().width - 15, 20}, 1, 0);
    audio().playEffect("hammer hit.mp3");
    chisel->setTexture("P4_Skrewdriver1.png");
    crackMark->setOpacity(255);
}

void Phase4_ElbowSurgeryView::HammerComplete() {
    hint->HideHint();
    crackMark->setOpacity(0);
    boneCover->setOpacity(0);
    boneBase->setOpacity(255);
    crackedPiece->setOpacity(255);
    // Builds a fresh sequence on each call, because one action object can run on one node at a
    // time and three sprites leave together.
    auto exit = [this] {
        return seq(delay(1.6), easeBackIn(moveTo(0.5, plateBelow())), fadeTo(0, kParked));
    };

    // The cracked piece is carried off onto the plate with the chisel and the hammer.
    moveInto(crackedPiece, panelLayer, 10, crackedPiece->getPosition());
    crackedPiece->setAnchorPoint({0.5f, 0});
    particles->ResetParticle(false, scaled(kBurst), 0.3f, true);
    crackedPiece->runAction(
        seq(moveTo(0.5, panelHome), ZorderChange::create(1), call(&PanelToolScene::toolPutSFX)));
    crackedPiece->runAction(exit());

    engine::Sprite* chisel = panelTools[kChisel];
    chisel->setTexture("P4_Skrewdriver.png");
    chisel->runAction(rotateTo(0.4, 0));
    chisel->runAction(seq(moveTo(0.5, panelHome + Vec2{60, 0}), ZorderChange::create(3),
                          call(&PanelToolScene::toolPutSFX)));
    chisel->runAction(exit());

    engine::Sprite* hammer = panelTools[kHammer];
    // This method is called from the hammer's own sequence. The call is that sequence's last part,
    // so stopping it here loses nothing, and the new moves start clean.
    hammer->stopAllActions();
    hammer->runAction(rotateTo(0.4, 0));
    hammer->setAnchorPoint({0.2f, 0.2f});
    hammer->runAction(seq(moveTo(0.5, panelHome - Vec2{60, 0}), ZorderChange::create(2), delay(1),
                          call(&PanelToolScene::toolPutSFX), callSetPanelTool(kBonePiece)));
    hammer->runAction(exit());
    // Set by hand because neither tool went through a normal completion.
    toolState[kChisel] = kDone;
    toolState[kHammer] = kDone;
}

// ---------------------------------------------------------------- the new bone piece and clamps

void Phase4_ElbowSurgeryView::placeBonePiece() {
    audio().playEffect("New bone put.mp3");
    parkArrow(0);
    engine::Sprite* piece = panelTools[kBonePiece];
    // Now part of the body, so it stays in the wound when the panel changes. panelTools still
    // points to it, which is how clawCloseTap hides it.
    moveInto(piece, bodyLayer, 1, scaled(kBonePieceIn));
    opacity_state::markPlaced(piece);
    particles->ResetParticle(false, onScreen(piece), 0.3f, true);
    letGo(kBonePiece);
    setPanelTool(nullptr, kFirstClamp);
}

void Phase4_ElbowSurgeryView::placeClamp(int t) {
    parkArrow(0);
    engine::Sprite* clamp = panelTools[t];
    // Converted before the clamp changes its parent, so it doesn't jump when it goes from the
    // panel layer to the body layer.
    Vec2 dropped = bodyLayer->convertToNodeSpace(onScreen(clamp));
    moveInto(clamp, bodyLayer, 0, dropped);
    opacity_state::markPlaced(clamp);
    audio().playEffect("Clamp put.mp3");
    Vec2 end = hintTargets[t];
    hint->OneWayHintAnimation(0.49f, kPickHintStartX, kPickHintStartY, end.x, end.y, 10000000, 1);
    // Slots fill in order of arrival. Slot 0 in use means that this is the second clamp, which
    // ends the hint and offers the bolts.
    int slot = clampSlotsUsed[0] ? 1 : 0;
    if (slot == 1) hint->HideHint();
    // Asked for before the clamp moves to its final place, so the burst plays where the finger
    // left it.
    particles->ResetParticle(false, onScreen(clamp), 0.3f, true);
    clamp->setPosition(scaled(kClampPlaces[slot]));
    clampSlotsUsed[slot] = true;
    if (slot == 1) setPanelTool(nullptr, kFirstBolt);
    toolInHand = 0;
}

// ---------------------------------------------------------------- bolts and the screw machine

void Phase4_ElbowSurgeryView::setBolt(int t) {
    // A filled hole's arrow is parked and isn't shown again, so normally just free holes answer
    // here. If the tip meets several arrows at once, the last one is taken.
    int hole = -1;
    for (int k = 0; k < kHoles; ++k) {
        if (!tipMeets(guideArrows[k])) continue;
        toolTarget->setPosition(scaled(kBoltHolePoints[k]));
        hole = k;
    }
    // The target has just moved onto the hole, so the tip has to reach the hole as well as its
    // arrow. The last test keeps a second bolt out of a filled hole.
    if (hole < 0 || !tipMeets(toolTarget) || boltInHole[hole] != 0) return;
    engine::debugLog("TOOL NO : %d", t);
    audio().playEffect("Clamp put.mp3");
    boltInHole[hole] = 1;
    // With the tip parked, nothing more can be met in this move.
    layerDummy->setPosition(kParkedFar, kParkedFar);
    for (int k = 0; k < kHoles; ++k) parkArrow(k);
    engine::Sprite* boltSprite = panelTools[t];
    moveInto(boltSprite, bodyLayer, 0, toolTarget->getPosition());
    opacity_state::markPlaced(boltSprite);
    boltSprite->setAnchorPoint({0.5f, 0.5f});
    particles->ResetParticle(false, onScreen(boltSprite), 0, true);
    toolTarget->setPosition(kParkedFar, kParkedFar);
    toolInHand = 0;
    // Three bolts in give a count of 3, and the step waits; the fourth lets it go on.
    if (std::count(boltInHole.begin(), boltInHole.end(), 1) < kHoles) return;

    // All four in: each bolt moves onto the hole of its own number.
    hint->HideHint();
    // tightenBolts takes bolt k for hole k. The bolts may have gone in in another order, and
    // without this the state of one hole would be read for a bolt lying in a different one.
    for (int k = 0; k < kHoles; ++k)
        panelTools[kFirstBolt + k]->setPosition(scaled(kBoltHolePoints[k]));
    setPanelTool(nullptr, kScrewMachine);
}

// Six pairs and two closing frames make 14; at 0.1 s each that is 1.4 s. The two sounds of 0.7 s
// and the bolt's turn in tightenBolts are matched to this length.
void Phase4_ElbowSurgeryView::SkrewMachineAnimation() {
    std::vector<std::string> frames;
    for (int i = 0; i < 6; ++i) {
        frames.push_back("P4_Drill_2.png");
        frames.push_back("P4_Drill_3.png");
    }
    frames.push_back("P4_Drill_2.png");
    frames.push_back("P4_Drill_1.png");
    engine::Sprite* machine = panelTools[kScrewMachine];
    machine->runAction(engine::Animate::create(engine::Animation::createWithFiles(frames, 0.1)));
    machine->runAction(
        seq(SoundAction::create("drill.mp3", 0.7f), SoundAction::create("drill.mp3", 0.7f)));
}

void Phase4_ElbowSurgeryView::tightenBolts() {
    engine::Sprite* machine = panelTools[kScrewMachine];
    for (int k = 0; k < kHoles; ++k) {
        engine::Sprite* boltSprite = panelTools[kFirstBolt + k];
        // Skips bolts that are already tight, whose holes are back at 0.
        if (boltInHole[k] != 1 || !tipMeets(boltSprite)) continue;
        holdTouchOFF(3);
        engine::debugLog("TOOL NO : %d", kFirstBolt + k);
        boltInHole[k] = 0;
        // The loop runs on after a hit. With the tip parked the remaining bolts can't be met, so
        // one contact tightens one bolt.
        layerDummy->setPosition(kParkedFar, kParkedFar);
        for (int i = 0; i < kHoles; ++i) parkArrow(i);
        machine->setPosition(scaled(kDrillPoints[k]));
        SkrewMachineAnimation();
        hint->HideHint();
        Vec2 end = hintTargets[kScrewMachine];
        hint->OneWayHintAnimation(1.99f, kPickHintStartX, kPickHintStartY, end.x, end.y, 10000000,
                                  1);
        // Leaves after 1.5 s, just past the 1.4 s of drilling, and is home at 2 s. The shadow
        // comes back at that moment.
        machine->runAction(seq(delay(1.5), moveTo(0.5, panelHome), ZorderChange::create(1),
                               call(&PanelToolScene::toolPutSFX)));
        toolShadows[kScrewMachine]->runAction(seq(delay(1.99), fadeTo(0.1, 255)));
        boltSprite->runAction(engine::RotateBy::create(1.4, 360));
        particles->ResetParticle(false, onScreen(boltSprite), 1.5f, true);
        toolInHand = 0;
        // All zeros mean all tight at this stage, since the machine is offered after every hole
        // has reached 1.
        if (std::count(boltInHole.begin(), boltInHole.end(), 0) == kHoles) setUpClosing();
    }
}

// The bolts are tight: the claw comes back to close the wound, and the plate empties.
void Phase4_ElbowSurgeryView::setUpClosing() {
    // Closing counts down from the open stage. The hammer step used the counter in between, so it
    // has to be set again.
    TapCounter = kClawStages;
    // Two seconds is how long the machine needs to get home. The claw becomes pickable then, and
    // its hint starts at the same time.
    panelTools[kClaw]->runAction(seq(delay(2), fadeTo(0, kPickable)));
    holdTouchOFF(2.2f);
    hint->BlinkHint(scaled(kClawTapHint), 2);
    dropProgressBackIn(1.8);
    progressBarFrame->runAction(seq(delay(1.8), SoundAction::create("CLOSE THE GAP .mp3", 1.2f)));
    // Waits for the machine's 1.5 s pause and 0.5 s way home, and only then parks it and clears
    // the plate.
    panelTools[kScrewMachine]->runAction(
        seq(delay(2), fadeTo(0, kParked), callSetPanelTool(kClearPlate)));
}

// ---------------------------------------------------------------- stitches

int Phase4_ElbowSurgeryView::stitchesDone() const {
    return static_cast<int>(std::count_if(stitchPoints.begin(), stitchPoints.end(),
                                          [](auto* s) { return opacity_state::isArmed(s); }));
}

// Spots may be sewn in any order. A running change of the progress bar holds off the next stitch,
// so a quick sweep along the wound doesn't sew it all in one go.
void Phase4_ElbowSurgeryView::stitch() {
    for (int i = 0; i < kStitches; ++i) {
        engine::Sprite* spot = stitchPoints[i];
        if (!tipMeets(spot) || opacity_state::isArmed(spot) ||
            progressBar->numberOfRunningActions() > 0)
            continue;
        makeStitch(kNeedle, i, spot, 6, kStepSpriteZ);
    }
    int done = stitchesDone();
    // Asked for on every move from the tenth stitch on; that is harmless, since a prompt is played
    // once.
    if (done >= 10) prompt(kBeCareful);
    if (done < kStitches) return;
    stopRedEffect();
    // Filled from wherever it stands, so the bar ends at exactly 100 whatever the stitches have
    // added up to.
    progressBar->runAction(engine::ProgressFromTo::create(0.1, progressBar->getPercentage(), 100));
    stepDone(kNeedle, 2);
    progressBarOut();
}

// ---------------------------------------------------------------- releases and completions

void Phase4_ElbowSurgeryView::onRelease(int t) {
    int state = toolState[t];
    // Null for a number that isn't a tool. The cases below that use it are all real tools.
    engine::Sprite* tool = isTool(t) ? panelTools[t] : nullptr;
    // Cancels the moves running on the tool and its shadow, so that a tool in the middle of its
    // step stays at the wound instead of travelling home.
    auto stay = [&] {
        tool->stopAllActions();
        toolShadows[t]->stopAllActions();
    };
    switch (t) {
        case kInjection:
            // Let go before it has reached the arm, so the zoom of the pick is taken back. On the
            // arm the zoom stays until onComplete ends it.
            if (state == 0) ViewZoomOut();
            break;
        case kCutter:
            if (state != 1) break;
            // Mid-cut the cutter goes back onto the cut, and the hand shows the rest of it.
            {
                // The hint runs from where the cut stands now to the last stitch spot, so it shows
                // just the part still to cut.
                Vec2 from = toolTarget->getPosition() - Vec2{0, 80};
                Vec2 to = stitchPoints[kStitches - 1]->getPosition() - Vec2{0, 80};
                hint->OneWayHintAnimation(0, from.x, from.y, to.x, to.y, 10000000, 1);
                stay();
                Vec2 onCut =
                    bodyToPanel(toolTarget->getPosition()) + Vec2{toolSize(kCutter).width / 2, 0};
                tool->runAction(moveTo(0.5, onCut));
            }
            break;
        case kClaw:
            if (state == 1 || state == 2) stay();
            break;
        case kSecondCutter:
            if (state == 1 || state == 3) stay();
            break;
        case kTweezer:
            // With a piece in the jaw the tweezer goes back to that piece's set-down spot and not
            // to the panel. The hint towards the plate starts at 0.48 s, as the 0.5 s move ends.
            if (state == 1 && TapCounter >= 1 && TapCounter <= kPieces) {
                stay();
                Vec2 spot = scaled(kPieceData[TapCounter - 1].setDown);
                tool->runAction(moveTo(0.5, spot));
                plateHint(spot, 0.48);
            }
            break;
        case kChisel:
            // Undoes the quarter turn of the pick, so the chisel lies straight on the panel again.
            tool->runAction(rotateTo(0.2, 0));
            break;
        case kHammer:
            if (state == 0)
                tool->runAction(rotateTo(0.2, 0));
            else if (state == 1)
                stay();
            break;
        default:
            break;
    }
}

void Phase4_ElbowSurgeryView::onComplete(int t) {
    // Leaves the finished injection in close view for 1.5 s before the camera goes back.
    if (t == kInjection) scheduleOnce(&PanelToolScene::ViewZoomOut, 1.5);
}

// ---------------------------------------------------------------- the sub-panel

void Phase4_ElbowSurgeryView::onDesign(int kind, int d) {
    // The cutter's design goes to both cutters at once, because the second one doesn't open the
    // sub-panel to ask again.
    if (dressWithDesign(kind, d, kInjection, {kCutter, kSecondCutter})) return;
    if (kind == SubPanelPlucker + 1) dressTweezer(d);
}

void Phase4_ElbowSurgeryView::onSubPanelClose(int kind) {
    if (kind == SubPanelInjection + 1) {
        // The injection now waits for a tap, which onPick answers in state 1, so the hint points
        // at the tool itself.
        readyWithDesign(kInjection);
        hintOntoTool(kInjection);
    } else if (kind == SubPanelCutter + 1) {
        readyWithDesign(kCutter);
        Vec2 from = toolTarget->getPosition() + Vec2{20, -80};
        Vec2 to = stitchPoints[kStitches - 1]->getPosition() - Vec2{0, 80};
        hint->OneWayHintAnimation(0, from.x, from.y, to.x, to.y, 10000000, 1);
    } else if (kind == SubPanelPlucker + 1) {
        readyWithDesign(kTweezer);
        // The first piece is in the jaw already when the design is chosen, so the hint leads from
        // that piece to the plate.
        if (TapCounter >= 1 && TapCounter <= kPieces) plateHint(pieceTakePoint(TapCounter), 0.48);
    }
}
