/*
 * Plays the shoulder operation as a chain of drag and tap steps: the tables describe the
 * instruments, and the scene methods add what a pick, move, release or completion does beyond
 * PanelToolScene. The chain runs from injection to cutter, then to the claw, which holds the wound
 * open while bone, plate and screws are worked and is tapped closed again before the stitching.
 * Progress lives in toolState, the shared stepCounter, screwsInHoles and the opacity of sprites.
 * Timed actions end one step and offer the next, so their durations and the touch holds must be
 * changed together.
 */
#include "levels/Phase7_ShoulderView.h"

#include <algorithm>
#include <string>
#include <vector>

#include "actions/SoundAction.h"
#include "actions/ZorderChange.h"
#include "core/GoogleAnalytics.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "surgery/panel/ToolOffsets.h"

using engine::Vec2;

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
Vec2 drillGrip(float w, float) {
    // Only the width counts: a drill 300 wide gets an offset of 100 here and of 200 in drillTip.
    return {w / 3, 0};
}
Vec2 drillTip(float w, float) {
    return {w / 1.5f, 0};
}
// A fixed offset, whatever the size of the screw's picture.
Vec2 screwTip(float, float) {
    return {0, 60};
}

// One bit per tool state, combined in a row's followStates: the drill's kStateZero | kStateTwo is
// 1 | 4 = 5.
constexpr unsigned kStateZero = 1u << 0;
constexpr unsigned kStateOne = 1u << 1;
constexpr unsigned kStateTwo = 1u << 2;

// Every pick hint points at the shoulder.
const Vec2 kShoulder{349.15f, 598.88f};
// Shared by the drill and the plate, which both work on the same spot of the bone.
const Vec2 kBoneTarget{403.07f, 650.75f};
// The drill cutter and the screw machine face the other way, on the plate and in the hand.
const Vec2 kMirrored{-1, 1};

using Tool = PanelToolScene::ToolSpec;
using TargetAt = PanelToolScene::TargetAt;
using Click = PanelToolScene::Click;
using PickArrow = PanelToolScene::PickArrow;
constexpr auto speaks = &PanelToolScene::speaks;
constexpr int kEveryPick = PanelToolScene::kEveryPick;

// Prompts by number; each plays once in the scene.
enum Prompt {
    // Numbering starts at 1 because these values index kPrompts, whose entry 0 is blank.
    kPromptInjection = 1,
    kPromptIodine,
    kPromptCotton,
    kPromptMarker,
    kPromptCutter,
    kPromptClaw,
    kPromptDrill,
    kPromptPlate,
    kPromptScrew,
    kPromptScrewMachine,
    kPromptNeedle,
    kPromptEnd,
    kPromptCareful,
};
// Indexed by Prompt, so both lists must keep the same order: a new prompt goes in at the same
// place in each, or every later step speaks the wrong line.
const char* const kPrompts[] = {
    nullptr,
    "USE AN INJECTION .mp3",
    "apply the iodine.mp3",
    "USE THE COTON .mp3",
    "MAKE A MARK .mp3",
    "MAKE A CUT .mp3",
    "WIDEN THE GAP .mp3",
    "CUT THE INFECTED PART .mp3",
    "LET'S PUT A PLATE ON .mp3",
    "PLACE THE SCREW.mp3",
    "TIGHTEN THEM PROPERLY .mp3",
    "IT'S STITCHING TIMIE .mp3",
    "THE SURGERY IS SUCCESSFUL YOU DID A GREAT JOB .mp3",
    "BE VERY CAREFUL .mp3",
};
// This level's own instruments.
constexpr Instrument kShoulderScrew{.picture = "P7_scru.png",
                                    .anchor = {0.5f, 0.2f},
                                    .shadow = "P7_scru_Shadow.png",
                                    .shadowAnchor = {0.5f, 0.4f}};
constexpr Instrument kBoneDrill{.picture = "P7_Drill_1.png",
                                .anchor = {0.5f, 0.2f},
                                .shadow = "P4_metal_bone_shadow.png",
                                .shadowAnchor = {0.5f, 0.4f},
                                .shadowNudge = {50, 0},
                                .shadowScale = {2, 2}};
// The shadow is scaled to zero, so the plate shows none although a picture is named.
constexpr Instrument kShoulderPlate{
    .picture = "P7_plate.png", .shadow = "Panel_Plucker_Shadow.png", .shadowScale = {0, 0}};
constexpr Instrument kTurningMachine = instruments::kScrewMachine.shadowSized({2, 2});

// One row of a screw: on its own slot of the plate, set into a hole by its point.
Tool screwRow(Vec2 slot) {
    // The five screw rows differ only in their slot. The slots lie 100 apart, with the first screw
    // in the middle at 384 and the others at 284, 184, 484 and 584.
    return {.instrument = &kShoulderScrew,
            .dragOffset = halfAbove,
            .tipOffset = screwTip,
            .stand = slot,
            .hintTarget = kShoulder,
            .targetScale = 10,
            .targetAt = TargetAt::Unchanged,
            .pickPrompt = kPromptScrew,
            .pickClick = Click::BeforePrompt,
            .pickState = kEveryPick};
}

// The fifteen instruments: pictures, shadows, caps, how they hang from the finger and their
// targets.
const Tool kTools[] = {
    {},
    {.instrument = &instruments::kInjection,
     .dragOffset = hangsBelowLeft,
     .tipOffset = lowerLeftCorner,
     .hintTarget = kShoulder,
     .targetScale = 5,
     .targetPosition = {437.98f, 630.87f},
     .pickPrompt = kPromptInjection,
     .pickClick = Click::AfterPrompt,
     .pickArrow = PickArrow::OnTarget,
     .pickZooms = true},
    speaks({.instrument = &instruments::kRedBottle,
            .capHome = {379.08f, 273.4f},
            .hintTarget = kShoulder,
            .targetScale = 20,
            .targetAt = TargetAt::Custom},
           kPromptIodine, false),
    {.instrument = &instruments::kBloodCotton,
     .tipOffset = cottonTip,
     .hintTarget = kShoulder,
     .targetScale = 20,
     .targetAt = TargetAt::Custom,
     .pickPrompt = kPromptCotton,
     .pickClick = Click::AfterPrompt,
     .pickZooms = true,
     .pickState = kEveryPick},
    {.instrument = &instruments::kMarker,
     .capHome = {344.07f, 98.77f},
     .dragOffset = hangsHalfBelow,
     .tipOffset = halfDownLeft,
     .followStates = kStateZero | kStateOne,
     .hintTarget = kShoulder,
     .targetScale = 1,
     .targetAt = TargetAt::Unchanged,
     .pickPrompt = kPromptMarker,
     .pickClick = Click::AfterPrompt,
     .pickState = kEveryPick},
    {.instrument = &instruments::kCutter,
     .dragOffset = hangsHalfBelow,
     .tipOffset = halfDownLeft,
     .followStates = kStateZero | kStateOne,
     .hintTarget = kShoulder,
     .targetScale = 10,
     .targetAt = TargetAt::Custom,
     .pickPrompt = kPromptCutter,
     .pickClick = Click::AfterPrompt,
     .pickState = kEveryPick},
    {.instrument = &instruments::kClaw,
     .dragOffset = clawGrip,
     .hintTarget = kShoulder,
     .targetScale = 10,
     .targetPosition = {504.87f, 358.34f},
     .pickPrompt = kPromptClaw,
     .pickClick = Click::AfterPrompt},
    speaks({.instrument = &kBoneDrill,
            .dragOffset = drillGrip,
            .tipOffset = drillTip,
            .followStates = kStateZero | kStateTwo,
            .hintTarget = kShoulder,
            .targetScale = 10,
            .targetPosition = kBoneTarget,
            .scale = kMirrored},
           kPromptDrill, false),
    speaks({.instrument = &kShoulderPlate,
            .dragOffset = halfAbove,
            .tipOffset = halfAbove,
            .hintTarget = kShoulder,
            .targetScale = 10,
            .targetPosition = kBoneTarget},
           kPromptPlate, false),
    screwRow({384, 60}),
    screwRow({284, 60}),
    screwRow({184, 60}),
    screwRow({484, 60}),
    screwRow({584, 60}),
    {.instrument = &kTurningMachine,
     .tipOffset = screwMachineTip,
     .hintTarget = kShoulder,
     .targetScale = 1,
     .targetAt = TargetAt::Unchanged,
     .scale = kMirrored,
     .pickPrompt = kPromptScrewMachine,
     .pickClick = Click::BeforePrompt,
     .pickState = kEveryPick},
    {.instrument = &instruments::kNeedle,
     .dragOffset = halfAbove,
     .tipOffset = needleTip,
     .hintTarget = kShoulder,
     .targetScale = 1,
     .targetAt = TargetAt::Unchanged,
     .pickPrompt = kPromptNeedle,
     .pickState = kEveryPick},
};

const PanelToolScene::DesignKind kDesigns[] = {
    DesignSubPanel::kInjectionDesigns,  // SubPanelInjection
    DesignSubPanel::kCutterDesigns,     // SubPanelCutter
};

// Tool numbers index kTools, whose row 0 is blank: 1 to 15 are the instruments, and 16, one past
// the table, is the end step described by .end. A row added or moved shifts the numbers after it,
// so the tool constants and these limits must follow.
const PanelToolScene::FrameConfig kFrame{
    .tools = kTools,
    .end = {.targetScale = 1, .targetAt = TargetAt::Unchanged},
    .designKinds = kDesigns,
    .firstTool = 1,
    .lastTool = 15,
    .endTool = 16,
    .arrows = {.count = 19},
    .plateSoundDelay = 0.8,
    .completeDelay = 0.5,
    .releaseHintRepeats = 10000000,
    .settingPanelInBuild = true,
    .parksDesignsBesideFirstSlot = false,
    .hidesHintBeforeHints = true,
    .openingPrompt = "LET'S PERFORM A SHOULDER SURGERY.mp3",
    .screenName = ScreenName::Level7,
    .prompts = kPrompts,
};

// The percentage of the incision shown after cut stage 1 to 13.
constexpr float kCutPercents[Phase7_ShoulderView::kCutStages] = {27, 31, 34, 37, 40, 44, 47,
                                                                 50, 53, 57, 60, 63, 66};
// The claw's arms at claw stage 1 to 5.
const Vec2 kUpperArmStops[Phase7_ShoulderView::kClawStages] = {{430.95f, 526.05f},
                                                               {430.95f, 539.02f},
                                                               {431.93f, 560.84f},
                                                               {431.93f, 584.83f},
                                                               {431.93f, 602.77f}};
// The arms part as the stage rises: the upper one goes from y 526.05 to 602.77 while this one goes
// from 557.82 to 443.06. At stage 2 both stand at 539.02.
const Vec2 kLowerArmStops[Phase7_ShoulderView::kClawStages] = {{431.93f, 557.82f},
                                                               {431.93f, 539.02f},
                                                               {430.95f, 507.03f},
                                                               {431.93f, 459.05f},
                                                               {429.98f, 443.06f}};
// The left ends of the marker lines, since the line sprites are anchored there. The first one is
// also where the cut begins.
const Vec2 kLinePoints[Phase7_ShoulderView::kLines] = {{168.47f, 669.77f},
                                                       {233.31f, 664.8f},
                                                       {299.22f, 661.77f},
                                                       {363.09f, 660.69f},
                                                       {430.95f, 662.64f}};
// The stitch points; 1 to 13 are also the stages of the cut, 14 its end.
const Vec2 kStitchPoints[Phase7_ShoulderView::kStitches] = {
    {181.44f, 665.66f}, {203.37f, 665.66f}, {228.34f, 664.8f},  {251.35f, 663.72f},
    {274.26f, 663.72f}, {298.25f, 662.64f}, {322.13f, 661.77f}, {346.12f, 660.69f},
    {373.03f, 659.83f}, {397.02f, 660.69f}, {421.01f, 659.83f}, {442.95f, 658.75f},
    {466.94f, 661.77f}, {488.87f, 662.64f}};
// The plate's holes, and where a screw head sits in each, loose and tightened.
const Vec2 kScrewHoles[Phase7_ShoulderView::kScrews] = {{324.19f, 647.73f},
                                                        {360.06f, 656.8f},
                                                        {393.02f, 663.72f},
                                                        {425.98f, 674.74f},
                                                        {457.97f, 681.66f}};
// Compared with the loose seats, a tightened head sits 21 to 24 lower and 1 to 3 further right:
// hole 1 goes from (315.22, 663.72) to (318.14, 639.73).
const Vec2 kTightSeats[Phase7_ShoulderView::kScrews] = {{318.14f, 639.73f},
                                                        {352.07f, 648.81f},
                                                        {385.03f, 657.67f},
                                                        {417.99f, 666.75f},
                                                        {449.97f, 675.82f}};
const Vec2 kLooseSeats[Phase7_ShoulderView::kScrews] = {{315.22f, 663.72f},
                                                        {351.09f, 671.72f},
                                                        {383.08f, 678.63f},
                                                        {414.96f, 689.65f},
                                                        {447.92f, 696.79f}};
// Where the screw machine stands in panelLayer while it turns the screw of hole 1 to 5.
const Vec2 kMachineStops[Phase7_ShoulderView::kScrews] = {{144.48f, 803.55f},
                                                          {180.46f, 813.49f},
                                                          {213.42f, 819.55f},
                                                          {245.3f, 831.43f},
                                                          {278.26f, 838.35f}};
// A screw is dropped at its hole less this; a free hole's arrow stands there too.
const Vec2 kScrewDropShift{-10, -5};
// The arrow of a hole whose screw waits for the machine.
const Vec2 kTurnArrowShift{-16, 20};

// The middle of the wound, where the particles burst.
const Vec2 kBurst{437, 631.73f};
const Vec2 kClawHint{594.67f, 348.18f};
// Where the guide arrow stands while the claw is still to be placed; once it is in, kClawHint
// marks the spot to tap.
const Vec2 kClawArrow{331.1f, 651.83f};
// Where the hidden claw tool is left to catch taps while the wound's own sprites draw the claw.
const Vec2 kClawTapZone{367.09f, 180.49f};
const Vec2 kClawClosed{343.1f, 489.96f};
// The centre piece stays here. The two arms only start here and are moved by showClawStage before
// they are seen.
const Vec2 kClawSprites{429.01f, 550.9f};
const Vec2 kWound{345.15f, 629.79f};
const Vec2 kPuddle{334.13f, 627.84f};
const Vec2 kBone{401.99f, 662.64f};
const Vec2 kBottlePours{620.71f, 800.13f};
// The drill swings between this point and kDrillSwings, and ends back here.
const Vec2 kDrillWorks{290.48f, 763.66f};
const Vec2 kDrillSwings{322.47f, 766.68f};
const Vec2 kBoneTray{564, 40};
const Vec2 kPlateOnBone{392.05f, 615.74f};
// The parking place for whatever must be neither seen nor met: the target, the tip, the screw
// heads not yet in use and the finished cut.
const Vec2 kFarAway{10000, 10000};
constexpr float kRubSquare = 200;

constexpr int kCommonParticlesZ = 500;
constexpr int kStepSpriteZ = 5;
// Going from claw stage 1 to 5, or back from 5 to 1, takes four taps, so the taps alone add 4 * 20
// = 80; the rest is left to progressBarLeavesFull.
constexpr int kBarPercentPerTap = 20;
// Fourteen stitches add 14 * 6 = 84, so stitch() fills the bar up itself after the last one.
constexpr int kBarPercentPerStitch = 6;
constexpr int kCarefulAfterStitches = 10;
const char* const kTap = "tap button.mp3";
const char* const kClawSound = "Skin pull With Claw.mp3";
const char* const kFountain = "Blood_Fountain.plist";

// Entry n (1 to N) of an array of N; numbers outside are taken as the nearest end.
template <class T, size_t N>
const T& nth(const T (&array)[N], int n) {
    // With five entries, n = 0 gives the first and n = 9 the fifth, so a counter that runs past
    // its stages can't read outside the table.
    return array[std::clamp(n, 1, static_cast<int>(N)) - 1];
}
// Gives a writable entry, which is how addBodySprites and addStitchPointsAndLines store their
// sprites and how screwInHole hands out a flag.
template <class T, size_t N>
T& nth(std::array<T, N>& array, int n) {
    return array[std::clamp(n, 1, static_cast<int>(N)) - 1];
}
template <class T, size_t N>
const T& nth(const std::array<T, N>& array, int n) {
    return array[std::clamp(n, 1, static_cast<int>(N)) - 1];
}
}  // namespace

Phase7_ShoulderView::Phase7_ShoulderView() : PanelToolScene(kFrame) {}

// ---------------------------------------------------------------- numbered pieces

engine::Sprite* Phase7_ShoulderView::markerLine(int i) const {
    return nth(markerLines, i);
}
// The points serve two steps: the cutter's target travels along them, and later the needle
// stitches at them.
engine::Sprite* Phase7_ShoulderView::stitchPoint(int i) const {
    return nth(stitchPoints, i);
}
engine::Sprite* Phase7_ShoulderView::bodyScrew(int i) const {
    return nth(bodyScrews, i);
}
float Phase7_ShoulderView::cutStage(int k) {
    return nth(kCutPercents, k);
}
Vec2 Phase7_ShoulderView::upperArmStop(int k) {
    return nth(kUpperArmStops, k);
}
Vec2 Phase7_ShoulderView::lowerArmStop(int k) {
    return nth(kLowerArmStops, k);
}
// Like the seats and stops below, this is in design coordinates: callers add their shift first and
// then pass the sum through scaled().
Vec2 Phase7_ShoulderView::screwHole(int i) {
    return nth(kScrewHoles, i);
}
Vec2 Phase7_ShoulderView::tightSeat(int i) {
    return nth(kTightSeats, i);
}
Vec2 Phase7_ShoulderView::looseSeat(int i) {
    return nth(kLooseSeats, i);
}
Vec2 Phase7_ShoulderView::machineStop(int i) {
    return nth(kMachineStops, i);
}
// Returns a reference so that callers can set the flag. It is true from the drop of a screw until
// the machine has turned it, so false means an empty hole in the first phase and a finished one in
// the second.
bool& Phase7_ShoulderView::screwInHole(int i) {
    return nth(screwsInHoles, i);
}
// Turns a screw's number 1 to 5 into its tool: screw 3 is panelTools[8 + 3], tool 11. The clamp
// keeps other numbers from reaching the plate or the screw machine.
engine::Sprite* Phase7_ShoulderView::screwTool(int i) const {
    return panelTools[kFirstScrew - 1 + std::clamp(i, 1, kScrews)];
}

// ---------------------------------------------------------------- build

bool Phase7_ShoulderView::init() {
    // Nothing else may be built if the base scene could not start.
    if (!beginBuild()) return false;
    addCommonParticles();
    createRedAlarm(0);
    createProgressBar();
    fillHintTargets();
    createBodyLayer();
    createGuideArrows();
    auto* body = engine::Sprite::create("P7_ipad.png");
    body->setPosition(W() / 2, H() / 2);
    body->setScale(designX(), designY());
    bodyLayer->addChild(body, 0);
    // The sprites added next hang in bodyLayer, so createBodyLayer has to come before them.
    createTipAndTarget(5);
    addBodySprites();
    addStitchPointsAndLines();
    createPanelLayer();
    CreatePanel();
    CreateSubPanel();
    // The first offer comes last: it needs the panel's tools and the sub-panel, and later offers
    // read the positions of body sprites, so all of these must exist by now.
    setSubPanelTexture(SubPanelInjection);
    setPanelTool(nullptr, kInjection);
    return finishBuild();
}

// Added to the scene itself rather than to bodyLayer or panelLayer, at a high z.
void Phase7_ShoulderView::addCommonParticles() {
    // Runs as its file says, for the life of the scene.
    auto* dust = engine::ParticleSystem::create("PhaseCoomonParticle.plist");
    dust->setPosition(384 * designX(), 512 * designY());
    dust->setScale(designX(), designY());
    addChild(dust, kCommonParticlesZ);
}

// Creates the sprites that later steps reveal. They start at opacity 0, or at 0 percent for the
// cut, so that a step only has to change opacity, texture or position.
void Phase7_ShoulderView::addBodySprites() {
    // Takes design coordinates and scales both place and size to the screen, so callers must not
    // scale them again.
    auto sprite = [this](const char* file, Vec2 at, int z, uint8_t opacity) {
        auto* s = engine::Sprite::create(file);
        s->setPosition(scaled(at));
        s->setScale(designX(), designY());
        s->setOpacity(opacity);
        bodyLayer->addChild(s, z);
        return s;
    };
    // A horizontal bar that grows from its left edge, because the change rate has only an x part
    // and the midpoint's x is 0. The opened cut therefore follows the cutter from left to right.
    cutReveal = engine::ProgressTimer::create(engine::Sprite::create("P7_End_1.png"));
    cutReveal->setPosition(scaled(kWound));
    cutReveal->setScale(designX(), designY());
    cutReveal->setType(engine::ProgressTimer::Type::Bar);
    cutReveal->setMidpoint({0, 1});
    cutReveal->setBarChangeRate({1, 0});
    cutReveal->setPercentage(0);
    bodyLayer->addChild(cutReveal, 3);

    woundSkin = sprite("P7_start_1.png", kWound, 0, 0);
    clawCentre = sprite("P7_1.png", kClawSprites, kStepSpriteZ, 0);
    clawArmUpper = sprite("P7_2.png", kClawSprites, kStepSpriteZ, 0);
    clawArmLower = sprite("P7_3.png", kClawSprites, kStepSpriteZ, 0);
    iodinePuddle = sprite("P6_oil.png", kPuddle, kStepSpriteZ, 0);
    // Replaces the helper's separate x and y scales with one uniform scale, a tenth of the design
    // size.
    iodinePuddle->setScale(0.1f * meanDesignScale());
    crackBone = sprite("P7_CrackBone.png", kBone, 0, 0);
    // The heads wait far away and invisible; dropScrew shows the one that belongs to the chosen
    // hole.
    for (int i = 1; i <= kScrews; ++i) {
        engine::Sprite* head = sprite("P7_close-scrue.png", kFarAway, 10, 0);
        head->setScale(0.9f * meanDesignScale());
        nth(bodyScrews, i) = head;
    }
}

// Made in pairs, stitch point i and marker line i, as far as there are lines.
void Phase7_ShoulderView::addStitchPointsAndLines() {
    for (int i = 1; i <= kStitches; ++i) {
        auto* point = engine::Sprite::create("needle_pin.png");
        point->setPosition(scaled(nth(kStitchPoints, i)));
        point->setScale(designX(), designY());
        point->setRotation(-70);
        // Opacity doubles as the record of a stitch: stitch() asks opacity_state whether a point
        // is armed, so the points must start at 0.
        point->setOpacity(0);
        bodyLayer->addChild(point, 3);
        nth(stitchPoints, i) = point;
        // There are 14 stitch points but only 5 lines, so rounds 6 to 14 make a point alone.
        if (i > kLines) continue;
        auto* line = engine::Sprite::create("DrawLine1.png");
        // Anchored at the left end, so that a line growing in width stays fixed where the marker
        // starts.
        line->setAnchorPoint({0, 0.5f});
        line->setPosition(scaled(nth(kLinePoints, i)));
        line->setScale(designX(), designY());
        // Opacity 0 also means "not drawn yet" to onPick, which puts arrows only at such lines.
        line->setOpacity(0);
        bodyLayer->addChild(line, 2);
        nth(markerLines, i) = line;
    }
}

// ---------------------------------------------------------------- offers

Vec2 Phase7_ShoulderView::customTargetPosition(int t) {
    // Positions are read from the sprites, so they are already scaled. Iodine and cotton share the
    // puddle, and the cutter starts at the left end of the first marker line.
    if (t == kIodine || t == kCotton) return iodinePuddle->getPosition();
    if (t == kCutter) return markerLine(1)->getPosition();
    return PanelToolScene::customTargetPosition(t);
}

// Adds what an offer needs beyond raising the tool itself: the cutter's sub-panel picture, the
// other screws, an emptied progress bar for the needle, and the closing of the level.
void Phase7_ShoulderView::onOffer(int t) {
    switch (t) {
        case kCutter:
            setSubPanelTexture(SubPanelCutter);
            break;
        case kFirstScrew:
            // The other four screws rise with the first, each to its own slot.
            for (int s = kFirstScrew + 1; s <= kLastScrew; ++s) raiseTool(s);
            break;
        case kNeedle:
            progressBar->setPercentage(0);
            progressBarInEasingIn(0);
            break;
        case kEnd:
            setUpEnd();
            break;
        default:
            break;
    }
}

// Drill, plate, screws and screw machine were worked while the claw held the wound open, so its
// completion must skip past them instead of offering the drill again.
int Phase7_ShoulderView::nextOffer(int t) {
    // The claw's completion comes after its closing, when the needle is next.
    return t == kClaw ? kNeedle : PanelToolScene::nextOffer(t);
}

// The same point whichever tool is asked about.
Vec2 Phase7_ShoulderView::burstPoint(int) {
    return scaled(kBurst);
}

void Phase7_ShoulderView::setUpEnd() {
    prompt(kPromptEnd);
    sendPlateAway(0.8);
    levelComplete(0.1f);
}

// Some of the bar's drops ease back in rather than out.
void Phase7_ShoulderView::progressBarInEasingIn(double after) {
    // The bar's resting place: centred, and below the top edge by the design distance scaled to
    // the screen. The frame gets there only after the wait passed in.
    Vec2 shown{W() / 2, H() - kProgressParkedAbove * designY()};
    progressBarFrame->runAction(seq(delay(after), easeBackIn(moveTo(kProgressBarSeconds, shown))));
}

// ---------------------------------------------------------------- picks

// Each pick's prompt, click, target arrow and zoom are its row's; here is what a pick does more.
void Phase7_ShoulderView::onPick(int t) {
    int state = toolState[t];
    switch (t) {
        // At state 0 the injection is still to be dragged to its sub-panel target, which onMove
        // handles, so a pick does nothing more here.
        case kInjection:
            // The design is chosen and the placed injection tapped: it is given.
            if (state == 1) giveInjection(kInjection);
            break;
        case kCotton:
            hint->RoundHint1(toolTarget->getPosition(), 0, 0.6f);
            break;
        // Arrow i - 1 belongs to line i. Lines already drawn are passed over, so a marker picked
        // up again points only at what is left.
        case kMarker:
            for (int i = 1; i <= kLines; ++i)
                if (markerLine(i)->getOpacity() == 0)
                    pointArrow(i - 1, markerLine(i)->getPosition(), {0.6f, 170, {20, 2}});
            break;
        case kCutter:
            if (state == 0) guideArrows[0]->setPosition(toolTarget->getPosition());
            break;
        // One tool, three uses: at state 0 the claw is being carried to the wound, while
        // kClawOpening each pick is a tap that widens it, and at kClawOpen each pick is a tap that
        // closes it.
        case kClaw:
            if (state == 0)
                guideArrows[0]->setPosition(scaled(kClawArrow));
            else if (state == kClawOpening)
                openClawTap();
            else if (state == kClawOpen)
                closeClawTap();
            break;
        case kScrewMachine:
            pointArrowsAtHoles(true, kTurnArrowShift);
            break;
        // Only the first pick puts up the stitch arrows.
        case kNeedle:
            if (state != 0) break;
            audio().playEffect(kTap);
            pointArrowsAtStitches(stitchPoints);
            break;
        default:
            if (t >= kFirstScrew && t <= kLastScrew) pointArrowsAtHoles(false, kScrewDropShift);
            break;
    }
}

// The screws point at the holes still empty, the screw machine at the screws to turn; the target
// is out of the way.
void Phase7_ShoulderView::pointArrowsAtHoles(bool screwed, Vec2 shift) {
    // For screws the target gets its place from the arrow that is met in dropScrew, so an old
    // position must not be met before that.
    toolTarget->setPosition(kFarAway);
    for (int i = 1; i <= kScrews; ++i) {
        // One flag serves both phases. While screws are placed, false picks the empty holes; while
        // the machine works, true picks the screws not yet turned.
        if (screwInHole(i) != screwed) continue;
        engine::Sprite* arrow = guideArrows[i - 1];
        arrow->setScale(0.5f * meanDesignScale());
        // For hole 3 at (393.02, 663.72), the drop arrow stands at (383.02, 658.72) and the
        // machine's arrow at (377.02, 683.72), before scaling.
        arrow->setPosition(scaled(screwHole(i) + shift));
    }
}

// ---------------------------------------------------------------- drag moves

void Phase7_ShoulderView::onMove(int t) {
    // Runs for each drag move, so every step called here must cope with being called again and
    // again. Most start by testing the tip, and the state tests keep a finished part from being
    // repeated.
    switch (t) {
        case kInjection:
            if (toolState[kInjection] == 0) dropOnSubPanelTarget(t);
            break;
        case kIodine:
            pour();
            break;
        case kCotton:
            rub();
            break;
        case kMarker:
            drawLines();
            break;
        case kCutter:
            // The cutter is dragged twice: at state 0 to the sub-panel's target for its design,
            // and at state 1 along the cut.
            if (toolState[kCutter] == 0)
                dropOnSubPanelTarget(t);
            else if (toolState[kCutter] == 1)
                cut();
            break;
        case kClaw:
            if (toolState[kClaw] == 0) placeClaw();
            break;
        case kDrill:
            drill();
            break;
        case kPlate:
            if (toolState[kPlate] == 0) placePlate();
            break;
        case kScrewMachine:
            turnScrews();
            break;
        case kNeedle:
            stitch();
            break;
        default:
            if (t >= kFirstScrew && t <= kLastScrew) dropScrew(t);
            break;
    }
}

// The target was put on the puddle by customTargetPosition, so the bottle pours once its tip meets
// that spot.
void Phase7_ShoulderView::pour() {
    if (!tipMeets(toolTarget)) return;
    pourBottle(kIodine, iodinePuddle, {.bottleAt = kBottlePours, .rise = 100});
}

// Rubbing anywhere in the square around the puddle wipes it away, 2 of opacity a move.
void Phase7_ShoulderView::rub() {
    // Tests the puddle itself, not the target, because rubbing has to work all around it.
    if (tipNear(iodinePuddle, kRubSquare)) rubPuddle(kCotton, iodinePuddle);
}

void Phase7_ShoulderView::drawLines() {
    // Drawn from its left end.
    if (drawMarkerLines(markerLines, {0, designY()})) stepDone(kMarker, 2);
}

// One stage per move at most, and only once the target has reached its last stage's point.
void Phase7_ShoulderView::cut() {
    // The target's action takes 0.3 s, so the cut advances at most once in that time, and thirteen
    // stages need nearly 4 s however fast the finger moves.
    if (!tipMeets(toolTarget) || toolTarget->numberOfRunningActions() > 0) return;
    playSfx("Knife.mp3");
    addRunOutParticles(kFountain, bodyLayer, toolTarget->getPosition(), 0.5f, kStepSpriteZ);
    // The first stage takes the target from the first marker line's end to stitch point 1 while
    // the cut opens from 0 to 27 percent; the thirteenth takes it to point 13 and 66 percent.
    toolTarget->runAction(moveTo(0.3, stitchPoint(stepCounter + 1)->getPosition()));
    float shown = cutReveal->getPercentage();
    cutReveal->runAction(engine::ProgressFromTo::create(0.3, shown, cutStage(stepCounter + 1)));
    stepCounter += 1;
    if (stepCounter < kCutStages) return;

    // The last stage stops at 66 percent, so the rest of the cut is filled here. The counter goes
    // back to 0 because the claw counts its stages with it next.
    fillUp(cutReveal);
    stepCounter = 0;
    stepDone(kCutter);
    // The marks have served their purpose once the cut is open.
    for (engine::Sprite* line : markerLines) line->setOpacity(0);
}

// ---------------------------------------------------------------- the claw

void Phase7_ShoulderView::showClawStage(int stage) {
    // Only the arms move; clawCentre stays where it was made. Opening and closing share these
    // stops, passed through in opposite order.
    clawArmUpper->setPosition(scaled(upperArmStop(stage)));
    clawArmLower->setPosition(scaled(lowerArmStop(stage)));
}

// The claw is set in the wound: from now on the wound's own sprites draw it, and a tap on the
// hidden tool (left at its tap zone) works it.
void Phase7_ShoulderView::placeClaw() {
    if (!tipMeets(toolTarget)) return;
    // With the state no longer 0, onMove stops trying to place the claw and picks are taken as
    // taps.
    toolState[kClaw] = kClawOpening;
    keepAsTapZone(kClaw, kClawTapZone);
    for (engine::Sprite* s : {clawCentre, clawArmUpper, clawArmLower}) s->setOpacity(255);
    showClawStage(1);
    // The finished cut gives way to woundSkin, whose pictures show the wound widening; left in
    // place, it would be drawn over them.
    cutReveal->setPosition(kFarAway);
    woundSkin->setTexture("P7_start_1.png");
    woundSkin->setOpacity(255);
    // Placing the claw counts as stage 1, so the taps start from there.
    stepCounter = 1;
    beginTaps(kClawHint);
}

void Phase7_ShoulderView::openClawTap() {
    hint->BlinkHint(scaled(kClawHint), 0.5f);
    audio().playEffect(kClawSound);
    float done = progressBar->getPercentage();
    progressBar->runAction(engine::ProgressFromTo::create(0.1, done, done + kBarPercentPerTap));
    // The taps lead from stage 1 through 2, 3 and 4 to 5. The counter picks both the wound's
    // picture and the arms' places, so it must change before either is set.
    stepCounter = std::min(stepCounter + 1, kClawStages);
    woundSkin->setTexture(numbered("P7_start_%d.png", stepCounter));
    showClawStage(stepCounter);
    holdTouchOFF(0.3f);
    // A tap leaves nothing in the hand, so the next one counts as a new pick.
    toolInHand = 0;
    if (stepCounter < kClawStages) return;

    // The wound is open: the cracked bone shows and the drill cutter is offered.
    hint->HideHint();
    // The bone has been there since the build and only becomes visible now, in the open wound.
    crackBone->setOpacity(255);
    woundSkin->setTexture("P7_Full_Open.png");
    holdTouchOFF(1.5f);
    particles->ResetParticle(false, scaled(kBurst), 0, true);
    progressBarLeavesFull();
    opacity_state::markPlaced(panelTools[kClaw]);
    // From here a pick of the claw closes the wound, but it is made pickable only by screwsTurned,
    // after the last screw is tight.
    toolState[kClaw] = kClawOpen;
    holdTouchOFF(1);
    toolNo = kClaw;
    // The drill is offered directly, without completing the claw, whose own completion waits until
    // the wound is closed.
    setPanelTool(nullptr, kDrill);
}

void Phase7_ShoulderView::closeClawTap() {
    hint->BlinkHint(scaled(kClawHint), 0.5f);
    // The skin is about to cover the plate and screws, so heads, plate and screw tools vanish with
    // the first closing tap. Doing it again on later taps changes nothing.
    for (engine::Sprite* head : bodyScrews) head->setOpacity(0);
    panelTools[kPlate]->setOpacity(0);
    for (int i = 1; i <= kScrews; ++i) screwTool(i)->setOpacity(0);
    audio().playEffect(kClawSound);
    // Counts down from the 5 set by screwsTurned: four taps give 4, 3, 2 and 1. The closing
    // pictures are a set of their own, and the arms run back through the opening stops.
    stepCounter = std::max(stepCounter - 1, 1);
    woundSkin->setTexture(numbered("P7_End_%d.png", stepCounter));
    showClawStage(stepCounter);
    float done = progressBar->getPercentage();
    progressBar->runAction(engine::ProgressFromTo::create(0.1, done, done + kBarPercentPerTap));
    holdTouchOFF(0.3f);
    toolInHand = 0;
    if (stepCounter > 1) return;

    // The wound is closed: the claw comes out and goes home a second later.
    hint->HideHint();
    // The drawn claw is swapped for the real tool, visible again at the wound, so that it can
    // travel home.
    for (engine::Sprite* s : {clawCentre, clawArmUpper, clawArmLower}) s->setOpacity(0);
    engine::Sprite* claw = panelTools[kClaw];
    claw->setVisible(true);
    claw->setPosition(scaled(kClawClosed));
    progressBarLeavesFull();
    toolNo = kClaw;
    holdTouchOFF(3);
    // The completion comes after toolNo is set to the claw; nextOffer then leads to the needle.
    scheduleOnce(&PanelToolScene::ToolComplete, 1);
    plateBackUp();
}

// ---------------------------------------------------------------- bone, plate and screws

void Phase7_ShoulderView::moveToParent(engine::Node* node, engine::Node* parent, Vec2 at) {
    // The z order is read first because the node keeps it in the new layer.
    int z = node->getZOrder();
    // Removing the node drops the old parent's hold on it, so this extra reference keeps it alive
    // until the new parent has it; release() then gives it back.
    node->retain();
    // The cleanup also stops the node's running actions, so callers must start new ones only after
    // the move.
    node->removeFromParentAndCleanup(true);
    parent->addChild(node, z);
    node->release();
    // The position counts in the new parent's coordinates, already scaled.
    node->setPosition(at);
}

void Phase7_ShoulderView::drill() {
    if (!tipMeets(toolTarget)) return;
    // Long enough for the whole run: about 3.1 s of turning and 0.2 s of straightening before the
    // step completes.
    holdTouchOFF(5);
    parkArrow(0);
    engine::Sprite* drill = panelTools[kDrill];
    drill->setRotation(50);
    drill->setPosition(scaled(kDrillWorks));
    std::vector<std::string> frames;
    // Ten turns of three pictures and a closing one make 31 frames, or 3.1 s at 0.1 s each. The
    // three swings take 3 s, so the drill is back in place when the turning ends.
    for (int turn = 0; turn < 10; ++turn)
        for (const char* f : {"P7_Drill_2.png", "P7_Drill_3.png", "P7_Drill_4.png"})
            frames.push_back(f);
    frames.push_back("P7_Drill_1.png");
    auto* spin = engine::Animate::create(engine::Animation::createWithFiles(frames, 0.1));
    auto* swing = engine::Repeat::create(
        seq(moveTo(0.5, scaled(kDrillSwings)), moveTo(0.5, scaled(kDrillWorks))), 3);
    drill->runAction(seq(spawn(spin, swing), rotateTo(0.2, 0), callToolComplete()));
    drill->runAction(seq(SoundAction::create("Drill Cutter.mp3", 1.5f),
                         SoundAction::create("Drill Cutter.mp3", 1.6f)));

    // The bone piece comes loose with the drill, above it in the panel.
    Vec2 at = crackBone->getPosition();
    // The bone goes into the drill's layer so that it can be stacked above the drill now and
    // carried to the tray in onComplete. Its shaking starts after this, since the move would stop
    // it.
    moveToParent(crackBone, panelLayer, at);
    panelLayer->reorderChild(crackBone, drill->getZOrder() + 1);
    crackBone->runAction(
        engine::Repeat::create(seq(moveBy(0.1, {1, 0.5f}), moveBy(0.1, {-1, -0.5f})), 14));
    letGo(kDrill);
}

void Phase7_ShoulderView::placePlate() {
    if (!tipMeets(toolTarget)) return;
    audio().playEffect("Clamp put.mp3");
    // Keeps later moves of the same drag from placing the plate a second time.
    toolState[kPlate] = 1;
    holdTouchOFF(3);
    parkArrow(0);
    toolTarget->setPosition(kFarAway);
    engine::Sprite* plate = panelTools[kPlate];
    // In bodyLayer the plate belongs to the body and no longer to the panel, where the next tools
    // come and go. Its completion action is started after the move for the same reason as the
    // bone's.
    moveToParent(plate, bodyLayer, scaled(kPlateOnBone));
    opacity_state::markPlaced(plate);
    plate->runAction(seq(delay(0.2), callToolComplete()));
    letGo(kPlate);
}

// A screw goes into the hole whose arrow the tip meets (the highest hole if several), if the
// hole is still free.
void Phase7_ShoulderView::dropScrew(int t) {
    int chosen = 0;
    for (int i = 1; i <= kScrews; ++i) {
        // Arrows were put only at free holes by the pick, so these are the spots a screw can be
        // dropped on. The loop goes on after a hit, which lets the highest hole win.
        if (!tipMeets(guideArrows[i - 1])) continue;
        toolTarget->setPosition(scaled(screwHole(i) + kScrewDropShift));
        chosen = i;
    }
    // The target now stands at the chosen hole, and the tip has to meet it too, so coming near the
    // arrow is not enough.
    if (chosen == 0 || !tipMeets(toolTarget) || screwInHole(chosen)) return;
    engine::debugLog("TOOL NO : %d", toolInHand);
    audio().playEffect("bolt put.mp3");
    // The flag belongs to the hole, not to the screw tool that fell into it; allScrewsIn brings
    // the two together.
    screwInHole(chosen) = true;
    bodyScrew(chosen)->setOpacity(255);
    bodyScrew(chosen)->setPosition(scaled(looseSeat(chosen)));
    // With the tip out of the way, the rest of this drag can't meet another arrow.
    layerDummy->setPosition(kFarAway);
    // Every arrow goes, not just this hole's; the next pick puts them up again at the holes still
    // free.
    for (int i = 0; i < kScrews; ++i) parkArrow(i);
    Vec2 inHole = scaled(screwHole(chosen) + kScrewDropShift);
    engine::Sprite* screw = panelTools[t];
    moveToParent(screw, bodyLayer, inHole);
    opacity_state::markPlaced(screw);
    // Half size, and mirrored by the negative x scale.
    screw->setScale(-0.5f * meanDesignScale(), 0.5f * meanDesignScale());
    particles->ResetParticle(false, inHole, 0, true);
    toolTarget->setPosition(kFarAway);
    // The screw has left the hand although the finger may still be down.
    toolInHand = 0;
    if (std::all_of(screwsInHoles.begin(), screwsInHoles.end(), [](bool in) { return in; }))
        allScrewsIn();
}

// Screw tool 9 + k is seated in hole k + 1, whatever hole it was dropped into.
void Phase7_ShoulderView::allScrewsIn() {
    // turnScrew uses one number for hole, head and screw tool, so the tools are sorted to match. A
    // screw 3 dropped into hole 1 moves to hole 3, and as all holes are full and the screws look
    // alike, the swap doesn't show.
    for (int i = 1; i <= kScrews; ++i) {
        screwTool(i)->setPosition(scaled(screwHole(i) + kScrewDropShift));
        bodyScrew(i)->setPosition(scaled(looseSeat(i)));
    }
    setPanelTool(nullptr, kScrewMachine);
}

// One screw per move: a turn parks the tip.
void Phase7_ShoulderView::turnScrews() {
    for (int i = 1; i <= kScrews; ++i) {
        // The tip is tested against the screw itself, and a turned screw is passed over because
        // its flag is false again.
        if (!screwInHole(i) || !tipMeets(screwTool(i))) continue;
        turnScrew(i);
        // Asked only right after a turn, so screwsTurned runs once, when the last of the five
        // flags has gone.
        if (std::none_of(screwsInHoles.begin(), screwsInHoles.end(), [](bool in) { return in; }))
            screwsTurned();
    }
}

void Phase7_ShoulderView::turnScrew(int i) {
    holdTouchOFF(3);
    engine::debugLog("TOOL NO : %d", toolInHand);
    // Marks the screw as done at once, since turnScrews checks for the last one as soon as this
    // returns.
    screwInHole(i) = false;
    layerDummy->setPosition(kFarAway);
    for (int a = 0; a < kScrews; ++a) parkArrow(a);

    float sx = 0.9f * designX(), sy = 0.9f * designY();
    engine::Sprite* head = bodyScrew(i);
    head->runAction(moveTo(1, scaled(tightSeat(i))));
    // Flipping the width between minus and plus makes the flat head seem to spin. Five rounds of
    // 0.2 s last 1 s, just as long as its move to the tight seat, and end the right way round.
    head->runAction(engine::Repeat::create(seq(scaleTo(0.1, -sx, sy), scaleTo(0.1, sx, sy)), 5));
    // The loose screw shrinks away during the same second, leaving only its head.
    screwTool(i)->runAction(scaleTo(1, 0, 0));

    engine::Sprite* machine = panelTools[kScrewMachine];
    machine->setRotation(90);
    machine->setPosition(scaled(machineStop(i)));
    SkrewMachineAnimation();
    hint->HideHint();
    hint->OneWayHintAnimation(1.49f, kPickHintStartX, kPickHintStartY, kShoulder.x, kShoulder.y,
                              10000000, 1);
    // The machine follows the screw down for 1 s and needs 0.5 s to get back to its stand; the
    // shadow and the hint return at 1.49 s to meet it there.
    machine->runAction(seq(moveBy(1, {6, -24}), moveTo(0.5, standOf(kScrewMachine)),
                           ZorderChange::create(kToolZ), call(&PanelToolScene::toolPutSFX)));
    machine->runAction(seq(delay(1), rotateTo(0.4, 0)));
    toolShadows[kScrewMachine]->runAction(seq(delay(1.49), fadeTo(0.1, 255)));
    particles->ResetParticle(false, screwTool(i)->getPosition(), 1.1f, true);
    // Each screw needs a fresh pick of the machine, which also points the arrows at the screws
    // still to be turned.
    toolInHand = 0;
}

// Five rounds of two pictures and a closing one make 11 frames, or 1.1 s, just longer than the 1 s
// turn.
void Phase7_ShoulderView::SkrewMachineAnimation() {
    std::vector<std::string> frames;
    for (int turn = 0; turn < 5; ++turn)
        for (const char* f : {"P4_Drill_2.png", "P4_Drill_3.png"}) frames.push_back(f);
    frames.push_back("P4_Drill_1.png");
    panelTools[kScrewMachine]->runAction(
        engine::Animate::create(engine::Animation::createWithFiles(frames, 0.1)));
    audio().playEffect("drill.mp3");
}

// Every screw is tight: the claw may close the wound once the panel has emptied.
void Phase7_ShoulderView::screwsTurned() {
    // Closing counts down, so the counter starts again at the widest stage.
    stepCounter = kClawStages;
    // Opacity is the tool's state here: a fade of no length after 2 s makes the claw pickable.
    // Touches stay off for 2.2 s, so it can't be tapped before that.
    panelTools[kClaw]->runAction(seq(delay(2), fadeTo(0, kPickable)));
    holdTouchOFF(2.2f);
    hint->BlinkHint(scaled(kClawHint), 2);
    progressBar->setPercentage(0);
    progressBarInEasingIn(1.8);
    progressBarFrame->runAction(seq(delay(1.8), SoundAction::create("CLOSE THE GAP .mp3", 1.2f)));
    panelTools[kScrewMachine]->runAction(seq(delay(2), fadeTo(0, kParked), callSetPanelTool(0)));
}

// ---------------------------------------------------------------- stitches

// One stitch per move, and one per 0.1 s while the bar fills.
void Phase7_ShoulderView::stitch() {
    for (int i = 1; i <= kStitches; ++i) {
        engine::Sprite* point = stitchPoint(i);
        if (!tipMeets(point) || opacity_state::isArmed(point)) continue;
        // A stitch starts the bar moving, so other points met in the same move are refused until
        // the bar rests again.
        if (progressBar->numberOfRunningActions() > 0) continue;
        // Set at once, so the move that sets the last one ends the step.
        makeStitch(kNeedle, i - 1, point, kBarPercentPerStitch, kStepSpriteZ);
    }
    // Counted from the points' own state, so stitches may be made in any order without a counter
    // to keep in step.
    int stitched =
        static_cast<int>(std::count_if(stitchPoints.begin(), stitchPoints.end(),
                                       [](auto* p) { return opacity_state::isArmed(p); }));
    // Reached again on every later move; the prompt still plays only once in the scene.
    if (stitched >= kCarefulAfterStitches) prompt(kPromptCareful);
    if (stitched < kStitches) return;

    stopRedEffect();
    fillUp(progressBar);
    stepDone(kNeedle, 2);
    progressBarOut();
}

// ---------------------------------------------------------------- releases and completions

// Released mid-cut, the cutter goes back onto the cut, and the hand shows the rest of it.
void Phase7_ShoulderView::cutterWaitsOnCut() {
    engine::Sprite* cutter = panelTools[kCutter];
    // Cancels whatever still moves the cutter or fades its shadow, since it must stay with the
    // cut.
    cutter->stopAllActions();
    toolShadows[kCutter]->stopAllActions();
    hint->HideHint();
    Vec2 from = toolTarget->getPosition();
    Vec2 end = stitchPoint(kStitches)->getPosition();
    hint->OneWayHintAnimation(0, from.x, from.y - 80, end.x, end.y - 80, 10000000, 1);
    // The target lives in bodyLayer but the cutter in the panel, so the point is converted first.
    // Half the cutter's width to the right then brings its blade, at the lower left, towards the
    // cut.
    Vec2 onCut = bodyToPanel(toolTarget->getPosition()) + Vec2{toolSize(kCutter).width / 2, 0};
    cutter->runAction(moveTo(0.5, onCut));
}

// Injection and cotton zoom in when picked, so letting go of them with the step unfinished has to
// zoom out again. The cutter is held at the cut only while cutting, not while its design is still
// to be chosen.
void Phase7_ShoulderView::onRelease(int t) {
    switch (t) {
        case kInjection:
        case kCotton:
            if (toolState[t] == 0) ViewZoomOut();
            break;
        case kCutter:
            if (toolState[kCutter] == 1) cutterWaitsOnCut();
            break;
        default:
            break;
    }
}

void Phase7_ShoulderView::runCompletionSequence(int t) {
    // The plate stays on the bone; the screws come next.
    if (t == kPlate) {
        // Offers the first screw after half a second, and onOffer raises the other four with it.
        // The base sequence is skipped.
        panelTools[kPlate]->runAction(seq(delay(0.5), callSetPanelTool(kFirstScrew)));
        return;
    }
    PanelToolScene::runCompletionSequence(t);
}

void Phase7_ShoulderView::onComplete(int t) {
    switch (t) {
        // The other half of the zoom from the pick: once the step is complete, the view goes back
        // after 1.5 s.
        case kInjection:
        case kCotton:
            scheduleOnce(&PanelToolScene::ViewZoomOut, 1.5);
            break;
        case kDrill:
            // The bone piece is carried to the tray and leaves with the panel.
            crackBone->runAction(
                seq(delay(0.4), moveTo(0.5, scaled(kBoneTray)), ZorderChange::create(1),
                    SoundAction::create("put in plate.mp3", 0.2f), delay(0.3),
                    easeBackIn(moveTo(0.5, {kBoneTray.x * designX(), -600 * designY()})),
                    fadeTo(0, kParked)));
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- the sub-panel

void Phase7_ShoulderView::onDesign(int kind, int design) {
    // The injection and the cutter are the two tools that get their look from a sub-panel design.
    dressWithDesign(kind, design, kInjection, {kCutter});
}

// The kind arrives one higher than the sub-panel constants, hence the + 1 in both tests. The
// injection is then waiting for a tap, so the hint points onto it, while the cutter is to be
// dragged and the hint shows the way along the cut.
void Phase7_ShoulderView::onSubPanelClose(int kind) {
    hint->HideHint();
    if (kind == SubPanelInjection + 1) {
        readyWithDesign(kInjection);
        hintOntoTool(kInjection);
    } else if (kind == SubPanelCutter + 1) {
        readyWithDesign(kCutter);
        Vec2 from = toolTarget->getPosition();
        Vec2 end = stitchPoint(kStitches)->getPosition();
        // Runs from the start of the cut to stitch point 14, one past the last stage, 80 lower
        // than the cut itself.
        hint->OneWayHintAnimation(0, from.x + 20, from.y - 80, end.x, end.y - 80, 10000000, 1);
    }
}
