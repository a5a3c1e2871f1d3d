/*
 * Runs one operation as a chain of ten tools: the tables here tell the PanelToolScene base how
 * each tool looks and hangs, and the overrides add what each step does to the body. init() builds
 * the pieces, many of them hidden, and offers the first tool; after that picks go through
 * onPick(), drags through onMove(), lifts through onRelease() and finished tools through
 * onComplete() and runCompletionSequence(). toolState holds the stage of each tool, and the
 * opacity of a piece tells whether it is still to be set or wiped. Both claw phases count on
 * stepCounter, which the last cut sets to 1.
 */
#include "levels/Phase6_WoodInjuryView.h"

#include <algorithm>
#include <string>

#include "actions/SoundAction.h"
#include "actions/ZorderChange.h"
#include "core/GameApplication.h"
#include "core/GoogleAnalytics.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Scene.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "surgery/panel/ToolOffsets.h"

using engine::Vec2;
using P6 = Phase6_WoodInjuryView;

namespace {
using tool_offsets::cottonTip;
using tool_offsets::halfAbove;
using tool_offsets::hangsBelowLeft;
using tool_offsets::hangsBelowRight;
using tool_offsets::lowerLeftCorner;
using tool_offsets::needleTip;

// Where this level's own tools stand against the finger, and where their tips are.
Vec2 cutterTip(float w, float h) {
    // A tool 100 wide and 200 high gives (-90, -188): the tip lies near the lower left corner, 10
    // in from the side and 12 up.
    return {10 - w, 12 - h};
}
Vec2 staplerMouth(float w, float h) {
    // For a tool 100 by 200 this is (50, -200): level with the bottom edge and 50 short of the
    // full width.
    return {w - 50, -h};
}

// One bit per toolState value, so a row can name several states at once. The cutter's row takes
// states 0 and 1 (mask 3) because cut() works from drag moves made after the cutter has been
// placed, in state 1.
constexpr unsigned kStateZero = 1u << 0;
constexpr unsigned kStateOne = 1u << 1;
const Vec2 kMiddleOfTheWound{400.05f, 389.24f};

using Tool = PanelToolScene::ToolSpec;
using TargetAt = PanelToolScene::TargetAt;
using Click = PanelToolScene::Click;
using PickArrow = PanelToolScene::PickArrow;
constexpr int kEveryPick = PanelToolScene::kEveryPick;

// The spoken prompts by number; each plays once in the scene.
const char* const kPrompts[] = {
    nullptr,
    "USE AN INJECTION .mp3",
    "apply the iodine.mp3",
    "USE SOME COTTON .mp3",
    "MAKE A CUT .mp3",
    "WIDEN THE GAP .mp3",
    "MAKE A CUT CAREFULLY .mp3",
    "PULL THE BRANCH OUT .mp3",
    "WIPE THE BLOOD WITH THE COTTON .mp3",
    "TAKE SOME STITCHES .mp3",
    "STITCH IT BACK PROPERLY .mp3",
    "CLOSE THE GAP .mp3",
    "YOU DID AN AMAZING JOB WELL DONE .mp3",
};
// Prompts spoken by the code and not by a tool's row. The numbers are positions in kPrompts, as
// are the pickPrompt values of the rows, so a string put in the middle of that list shifts them
// both. The claw's row names no prompt because placeClaw() speaks number 5 when the claw is set
// down.
enum Prompt { kPromptGap = 5, kPromptClose = 11, kPromptEnd = 12 };

// This level's own instruments.
constexpr Instrument kWipingCotton = instruments::cotton("P6_blood_0.png");
// The shadow has a picture but a scale of zero both ways, so it covers no area.
constexpr Instrument kWoundClaw{.picture = "P6_conector.png",
                                .anchor = {0.5f, 0.3f},
                                .shadow = "P6_conector.png",
                                .shadowNudge = {50, 0},
                                .shadowScale = {0, 0}};
constexpr Instrument kBranchForceps{
    .picture = "P6_Panel.png", .shadow = "P6_Panel_Shadow.png", .shadowNudge = {63, 8}};
constexpr Instrument kWoundStapler = instruments::kStapler.shadowAt({0, 15});
constexpr Instrument kShadowlessNeedle{.picture = "needle.png",
                                       .anchor = {0.5f, 0.5f},
                                       .shadow = "needle.png",
                                       .shadowNudge = {90, 15},
                                       .shadowScale = {0, 0}};

// The ten instruments: pictures, cap and overlays, how they hang from the finger, their hints
// and the targets their offers set.
const Tool kTools[] = {
    {},
    {.instrument = &instruments::kInjection,
     .dragOffset = hangsBelowLeft,
     .tipOffset = lowerLeftCorner,
     .hintTarget = Vec2{491.9f, 360.28f},
     .targetScale = 5,
     .targetPosition = {461.86f, 361.36f},
     .pickPrompt = 1,
     .pickClick = Click::AfterPrompt,
     .pickArrow = PickArrow::OnTarget,
     .pickZooms = true},
    {.instrument = &instruments::kRedBottle,
     .capHome = {379.08f, 273.4f},
     .hintTarget = Vec2{403.07f, 421.23f},
     .targetScale = 20,
     .targetPosition = kMiddleOfTheWound,
     .pickPrompt = 2,
     .pickClick = Click::BeforePrompt,
     .pickArrow = PickArrow::OnTarget,
     .pickZooms = true,
     .pickState = kEveryPick},
    {.instrument = &instruments::kBloodCotton,
     .tipOffset = cottonTip,
     .hintTarget = Vec2{403.07f, 400.23f},
     .targetScale = 20,
     .targetPosition = kMiddleOfTheWound,
     .pickPrompt = 3,
     .pickClick = Click::AfterPrompt,
     .pickZooms = true,
     .pickState = kEveryPick},
    {.instrument = &instruments::kCutter,
     .dragOffset = hangsBelowLeft,
     .tipOffset = cutterTip,
     .followStates = kStateZero | kStateOne,
     .hintTarget = Vec2{403.07f, 510.05f},
     .targetScale = 5,
     .targetAt = TargetAt::Custom,
     .pickPrompt = 4,
     .pickClick = Click::AfterPrompt,
     .pickArrow = PickArrow::OnTarget},
    {.instrument = &kWoundClaw,
     .hintTarget = Vec2{403.07f, 428.14f},
     .targetScale = 40,
     .targetPosition = kMiddleOfTheWound,
     .pickClick = Click::AfterPrompt,
     .pickArrow = PickArrow::OnTarget},
    {.instrument = &instruments::kCutter,
     .dragOffset = hangsBelowLeft,
     .tipOffset = lowerLeftCorner,
     .hintTarget = Vec2{403.07f, 400.23f},
     .targetScale = 5,
     .targetPosition = {387.08f, 467.05f},
     .pickPrompt = 6,
     .pickClick = Click::AfterPrompt,
     .pickArrow = PickArrow::OnTarget},
    {.instrument = &kBranchForceps,
     .hintTarget = Vec2{307.22f, 439.17f},
     .targetScale = 20,
     .targetPosition = {307.22f, 302.36f},
     .pickPrompt = 7,
     .pickClick = Click::AfterPrompt,
     .pickState = kEveryPick},
    {.instrument = &kWipingCotton,
     .tipOffset = cottonTip,
     .hintTarget = Vec2{423.07f, 400.23f},
     .targetAt = TargetAt::Unchanged,
     .pickPrompt = 8,
     .pickClick = Click::AfterPrompt,
     .pickState = kEveryPick},
    {.instrument = &kWoundStapler,
     .dragOffset = hangsBelowRight,
     .tipOffset = staplerMouth,
     .hintTarget = Vec2{403.07f, 400.23f},
     .targetAt = TargetAt::Unchanged,
     .pickPrompt = 9,
     .pickClick = Click::AfterPrompt,
     .pickZooms = true},
    {.instrument = &kShadowlessNeedle,
     .dragOffset = halfAbove,
     .tipOffset = needleTip,
     .hintTarget = Vec2{403.07f, 460},
     .targetAt = TargetAt::Unchanged,
     .pickPrompt = 10,
     .pickClick = Click::AfterPrompt},
};

// The order must match SubPanelFor6, where injection is 0 and cutter is 1; onSubPanelClose() gets
// the same kinds counted from 1.
const PanelToolScene::DesignKind kDesigns[] = {
    DesignSubPanel::kInjectionDesigns,  // SubPanelInjection
    DesignSubPanel::kCutterDesigns,     // SubPanelCutter
};

// kTools starts with an empty row so that a row's index is its tool number, 1 to 10. Number 11 has
// no row and is described by the end entry instead. The 19 arrows equal kStitchCount, the largest
// set of pieces to point at; the seven staples and three stains reuse the first ones.
const PanelToolScene::FrameConfig kFrame{
    .tools = kTools,
    .end = {.targetAt = TargetAt::Unchanged},
    .designKinds = kDesigns,
    .firstTool = 1,
    .lastTool = 10,
    .endTool = 11,
    .arrows = {.count = 19},
    .plateSoundDelay = 0.8,
    .completeDelay = 1,
    .releaseHintRepeats = 10000000,
    .parksDesignsBesideFirstSlot = false,
    .openingPrompt = "LET'S PERFORM A STOMACH SURGERY.mp3",
    .screenName = ScreenName::Level6,
    .prompts = kPrompts,
};

// The body's pieces: the claw in the wound, the staples, the blood and the stitches, from the
// top of the wound down (stitch 1 is the highest).
const Vec2 kClawPivot{414.96f, 284.42f};
constexpr float kClawPartsFromPivot[P6::kClawPartCount] = {-117, -117, 133};
// Entry 0 belongs to stage 1. Widening runs through stages 2 to 5 and so uses 115, 55, 31 and 0;
// closing goes back through 31, 55 and 115 to stage 1, where the parts are hidden in the same
// call. The first placement comes from kClawPartsFromPivot and not from here.
constexpr float kClawArmOffsets[P6::kClawStages] = {0, 115, 55, 31, 0};
const Vec2 kStainPoints[P6::kStainCount] = {
    {449.97f, 329.37f}, {353.15f, 348.18f}, {400.05f, 395.29f}};
const Vec2 kPinPoints[P6::kPinCount] = {{383.08f, 457.06f}, {391.08f, 427.06f}, {394, 398.1f},
                                        {388.05f, 369.14f}, {380.06f, 343.21f}, {374.11f, 319.43f},
                                        {370.11f, 296.31f}};
const Vec2 kStitchPoints[P6::kStitchCount] = {
    {386.11f, 565.82f}, {387.08f, 548.96f}, {387.08f, 532.96f}, {386, 515.89f},
    {386, 497.95f},     {386, 479.15f},     {386, 464.02f},     {386, 447.16f},
    {385.03f, 430.09f}, {385.03f, 414.1f},  {385.03f, 397.24f}, {384.05f, 379.3f},
    {383.08f, 361.36f}, {382, 344.29f},     {381.03f, 324.4f},  {381.03f, 306.25f},
    {380.06f, 288.31f}, {381.03f, 269.51f}, {381.03f, 251.35f}};

const Vec2 kWoundPoint{378.11f, 408.26f};
const Vec2 kPuddlePoint{382, 378.22f};
const Vec2 kBranchPoint{264.32f, 500.98f};
// In the forceps' own coordinates, since the branch becomes their child; that is why it is used
// without the design scale.
const Vec2 kBranchOnForceps{183.99f, 257.78f};
const Vec2 kBottlePours{630.71f, 570.13f};
const Vec2 kCottonRing{388.05f, 391.19f};
const Vec2 kBurst{384, 412};
const Vec2 kBranchArrow{267.24f, 521.94f};
const Vec2 kForcepsPull{514.81f, 581.81f};
const Vec2 kForcepsBack{372.06f, 502.06f};
const Vec2 kKnifeCutAt{374.11f, 375.19f};
const Vec2 kKnifeHintFrom{390, 440.18f};
const Vec2 kKnifeHintTo{375.09f, 245.28f};

constexpr float kIncisionAtStart = 10;
constexpr float kIncisionPerCut = 4;
// Compared with the percentage found before the cut is added. Cut n finds 10 + 4 * (n - 1): the
// nineteenth finds 82 and goes on, the twentieth finds 86 and finishes.
constexpr float kIncisionFinishedAbove = 85;
constexpr int kCutSteps = 18;
// The part of the cut line's height left out of the walk: 50 above the target's starting point,
// and 80 below the point it reaches after kCutSteps steps.
constexpr float kCutLineMargin = 130;
// Four taps add 80, so the last tap of each claw phase has to run the bar to 100 itself.
constexpr float kProgressPerClawTap = 20;
// Nineteen stitches add 95; stitch() runs the bar to 100 for the rest.
constexpr float kProgressPerStitch = 5;
constexpr int kPuddleGone = 15;
// At this opacity or less the puddle takes no more strokes, while kPuddleGone, at 15, is where a
// stroke counts as the last. Before the pour the opacity is 0, so the cotton has nothing to rub.
constexpr int kPuddleDry = 9;
constexpr int kStainDry = 10;
// A stain starts at 255 and loses 5 a stroke. The forty-fifth leaves 30, which stays; the
// forty-sixth would leave 25 and gives 0. A stain is therefore either at 0 or at 30 and above, and
// the subtraction cannot run below zero.
constexpr int kStainWipedBelow = 29;
// The second cotton soaks by 2 while at 249 or less, so its blood stops at 250.
constexpr int kSoakFull = 249;
constexpr int kSoakCap = 250;

constexpr int kClawPartsZ = 3;
// Used once the stapler is done: it lifts the claw's parts from 3 to 5, above the staples and the
// incision bar, which both stand at 3.
constexpr int kClawPartsOverStainsZ = 5;
constexpr int kBodyPieceZ = 5;
constexpr int kCutParticlesZ = 50;
constexpr int kCommonParticlesZ = 500;
const char* const kTap = "tap button.mp3";
const char* const kClawSound = "Skin pull With Claw.mp3";
const char* const kFountain = "Blood_Fountain.plist";

// A body sprite at a design point, at the design scale.
engine::Sprite* bodySprite(engine::Node* body, const std::string& file, Vec2 at, int z,
                           uint8_t opacity) {
    // Takes design coordinates and scales them here, so callers must not pass a point that is
    // already scaled. An opacity of 0 builds the piece in its place but hidden, and later steps
    // reveal it by raising the opacity.
    auto* s = engine::Sprite::create(file);
    s->setPosition(at.x * designScaleX(), at.y * designScaleY());
    s->setScale(designScaleX(), designScaleY());
    s->setOpacity(opacity);
    body->addChild(s, z);
    return s;
}

// Piece i of a numbered set (1-based); nothing outside it.
template <class T, size_t N>
T pieceAt(const std::array<T, N>& pieces, int i) {
    // The lower bound is tested before the cast, so a negative number is refused and does not turn
    // into a huge index. T{} is a null pointer for the sprite sets and 0 for the arm offsets.
    return i >= 1 && static_cast<size_t>(i) <= N ? pieces[i - 1] : T{};
}
}  // namespace

Phase6_WoodInjuryView::Phase6_WoodInjuryView() : PanelToolScene(kFrame) {}

engine::Sprite* P6::clawPart(int i) const {
    return pieceAt(clawParts, i);
}
engine::Sprite* P6::staplePin(int i) const {
    return pieceAt(staplePins, i);
}
engine::Sprite* P6::bloodStain(int i) const {
    return pieceAt(bloodStains, i);
}
engine::Sprite* P6::stitchPoint(int i) const {
    return pieceAt(stitchPoints, i);
}
engine::Sprite* P6::guideArrow(int i) const {
    // The arrows belong to the base and their number is known only at run time, so this checks the
    // size itself and does not use pieceAt(). Until the arrows are built it returns null.
    return i >= 1 && static_cast<size_t>(i) <= guideArrows.size() ? guideArrows[i - 1] : nullptr;
}
float P6::clawArmOffset(int stage) const {
    return pieceAt(clawArmOffsets, stage);
}

// ---------------------------------------------------------------- build

bool Phase6_WoodInjuryView::init() {
    // A failed start ends the build here, and create() then gives null. The order below matters:
    // the add steps put their sprites into bodyLayer, so that layer comes first; the panel and its
    // tools must exist before the injection is offered, and the sub-panel before its texture is
    // set.
    if (!beginBuild()) return false;
    addCommonParticles();
    createRedAlarm();
    createProgressBar();
    fillHintTargets();
    createBodyLayer();
    createGuideArrows();
    addBody();
    addWoundAndClaw();
    addIodineAndBranch();
    addStitchesAndPins();
    addCutLine();
    createPanelLayer();
    CreatePanel();
    setPanelTool(nullptr, kInjection);
    CreateSubPanel();
    setSubPanelTexture(SubPanelInjection);
    return finishBuild();
}

void P6::addCommonParticles() {
    // Runs as its file says, for the life of the scene.
    auto* dust = engine::ParticleSystem::create("PhaseCoomonParticle.plist");
    dust->setPosition(scaled(384, 512));
    dust->setScale(designX(), designY());
    addChild(dust, kCommonParticlesZ);
}

void P6::addBody() {
    bodySprite(bodyLayer, "P6_ipad.png", {384, 512}, 0, 255);
    createTipAndTarget(5);
}

// Builds the three things that show the wound in turn: the bar that grows with the cuts, the
// opening whose picture changes with the claw's stage, and the claw's own parts.
void P6::addWoundAndClaw() {
    incisionBar = engine::ProgressTimer::create(engine::Sprite::create("P6_outer1.png"));
    incisionBar->setPosition(scaled(kWoundPoint));
    incisionBar->setScale(designX(), designY());
    incisionBar->setType(engine::ProgressTimer::Type::Bar);
    // The bar is fixed at its top edge and changes in height only, so a rising percentage
    // lengthens the incision downwards, the way the target walks in cut().
    incisionBar->setMidpoint({0, 1});
    incisionBar->setBarChangeRate({0, 1});
    incisionBar->setPercentage(kIncisionAtStart);
    bodyLayer->addChild(incisionBar, 3);
    // Stays hidden until placeClaw() moves the bar away and shows this in its place.
    woundOpening = bodySprite(bodyLayer, "P6_outer1.png", kWoundPoint, 0, 0);

    clawPivot = scaled(kClawPivot);
    // One loop fills both the claw parts and the stains, which works because kClawPartCount and
    // kStainCount are both 3. If either count changes, each set needs a loop of its own.
    for (int i = 1; i <= kClawPartCount; ++i) {
        Vec2 at{kClawPivot.x + kClawPartsFromPivot[i - 1], kClawPivot.y};
        clawParts[i - 1] = bodySprite(bodyLayer, numbered("P6_%d.png", i), at, kClawPartsZ, 0);
        bloodStains[i - 1] = bodySprite(bodyLayer, numbered("P6_blood%d.png", i),
                                        kStainPoints[i - 1], kBodyPieceZ, 0);
    }
    bloodStain(3)->setRotation(-10);
    std::copy(std::begin(kClawArmOffsets), std::end(kClawArmOffsets), clawArmOffsets.begin());
}

void P6::addIodineAndBranch() {
    iodinePuddle = bodySprite(bodyLayer, "P6_oil.png", kPuddlePoint, kBodyPieceZ, 0);
    // Replaces the scale set by bodySprite(): the puddle starts at a tenth of its size, and
    // hidden, until the bottle is poured.
    iodinePuddle->setScale(0.1f * designX(), 0.1f * designY());
    woodSplinter = bodySprite(bodyLayer, "P6_wood.png", kBranchPoint, 20, 255);
    woodWound = bodySprite(bodyLayer, "P6_injurywood.png", kPuddlePoint, 2, 255);
}

void P6::addStitchesAndPins() {
    for (int i = 1; i <= kStitchCount; ++i) {
        stitchPoints[i - 1] = bodySprite(bodyLayer, "needle_pin.png", kStitchPoints[i - 1], 50, 0);
        stitchPoints[i - 1]->setRotation(15);
        // The first seven rounds also make a staple. This needs kPinCount to be no larger than
        // kStitchCount, or the last staples would be left null.
        if (i > kPinCount) continue;
        staplePins[i - 1] = bodySprite(bodyLayer, "Pin.png", kPinPoints[i - 1], 3, 0);
        staplePins[i - 1]->setRotation(-40);
    }
}

void P6::addCutLine() {
    // Hidden until the cutter is offered, when onOffer() fades it in. Its height also sets the
    // target's start, the length of a step and the end of the hint.
    cutLine = bodySprite(bodyLayer, "P6_outer0.png", kWoundPoint + Vec2{5, 0}, 50, 0);
}

// ---------------------------------------------------------------- offers

PanelToolScene::Offer P6::redirectOffer(int t) {
    // The claw waits in the wound to close the gap: the plate stays, the bar comes in.
    if (toolState[kClaw] != kClawWaitsToClose) return {t};
    // The test looks at the claw's state and not at the tool offered, so while the claw waits an
    // offer of another tool is redirected too. In practice this catches the offer of tool 0 that
    // follows the stapler.
    progressFromZero(0);
    return {t, false};
}

Vec2 P6::customTargetPosition(int t) {
    // The cutter's row is the one that asks for a custom target. The point is worked out here
    // because it depends on the height of the cut line's picture: half the height above its
    // middle, then 50 design units down.
    if (t != kCutter) return PanelToolScene::customTargetPosition(t);
    // The upper end of the cut line.
    float half = cutLine->getContentSize().height * designY() / 2;
    return cutLine->getPosition() + Vec2{0, half - 50 * designY()};
}

void P6::onOffer(int t) {
    switch (t) {
        case kCutter:
            cutLine->runAction(fadeTo(1, 200));
            break;
        case kClaw:
        case kNeedle:
            // The claw and the needle are the two tools whose work is counted on the bar, so each
            // starts it again from zero.
            progressFromZero(1.5);
            break;
        case kEnd:
            endLevel();
            break;
        default:
            break;
    }
}

// The bar starts empty and drops in below the top edge.
void P6::progressFromZero(double after) {
    // Emptied before it comes in, so that it does not show the value left by the step before.
    progressBar->setPercentage(0);
    progressBarIn(after);
}

void P6::endLevel() {
    prompt(kPromptEnd);
    sendPlateAway(config.plateSoundDelay);
    levelComplete(0.1f);
}

// ---------------------------------------------------------------- picks

// Each pick's prompt, click, target arrow and zoom are its row's; here is what a pick does more.
void P6::onPick(int t) {
    int state = toolState[t];
    switch (t) {
        case kInjection:
            // The first pick only gives a short pulse of the syringe, 5 % up and back. Once it is
            // placed and has its design, a pick gives the injection.
            if (state == 0)
                panelTools[kInjection]->runAction(
                    seq(scaleTo(0.3, 1.05f * designX(), 1.05f * designY()),
                        scaleTo(0.2, designX(), designY())));
            else if (state == kPlacedOrChosen)
                giveInjection(kInjection);
            break;
        case kCotton:
            hint->RoundHint1(scaled(kCottonRing), 0, 0.6f);
            break;
        case kClaw:
            // In state 0 the pick starts an ordinary drag to the wound. After that the claw stays
            // where it is and each pick is a tap.
            if (state != 0) clawTap();
            break;
        case kKnife:
            // The knife works in two touches: a drag sets it on the wound through placeKnife(),
            // and the next pick makes the whole cut.
            if (state == kPlacedOrChosen) cutWithKnife();
            break;
        case kForceps:
            // Arrow 1 here is the one that pullBranch() parks as arrow 0, since parkArrow() counts
            // from 0.
            guideArrow(1)->setPosition(scaled(kBranchArrow));
            break;
        case kBloodCotton:
            // Stains that are already wiped get no arrow, so a second pick points only at what is
            // left.
            for (int i = 1; i <= kStainCount; ++i)
                if (bloodStain(i)->getOpacity() != 0)
                    guideArrow(i)->setPosition(bloodStain(i)->getPosition());
            break;
        case kStapler:
            if (state == 0) pointArrowsAt(&P6::staplePin, kPinCount, 0.6f);
            break;
        case kNeedle:
            if (state == 0) pointArrowsAt(&P6::stitchPoint, kStitchCount, 0.5f);
            break;
        default:
            break;
    }
}

// Guide arrow i over piece i, for each piece still to be set, bobbing towards it.
void P6::pointArrowsAt(engine::Sprite* (P6::*piece)(int) const, int count, float scale) {
    for (int i = 1; i <= count; ++i) {
        engine::Sprite* p = (this->*piece)(i);
        // An opacity other than 0 means the piece has been set. The arrow is checked as well
        // because a piece number may go past the arrows that were built.
        if (!p || !guideArrow(i) || p->getOpacity() != 0) continue;
        pointArrow(i - 1, p->getPosition(), {scale, -110, {-10 * designX(), 10 * designY()}});
    }
}

// ---------------------------------------------------------------- the claw in the wound

void P6::blinkAtClaw(float after) {
    engine::Sprite* part = clawPart(1);
    engine::Size s = part->getContentSize();
    // A point to the lower right of the first part's middle. It is taken from the part's present
    // position, so the parts must be moved before this is called.
    Vec2 at = part->getPosition() + Vec2{s.width * designX() / 2.8f, -s.height * designY() / 3};
    if (after > 0)
        hint->BlinkHint(at, after);
    else
        hint->BlinkHint(at);
}

// Brings the picture to stepCounter, in either direction; the caller changes the counter first.
// The bar rises by 20 in both phases, because it counts taps and not the width of the gap.
void P6::showClawStage() {
    woundOpening->setTexture(numbered("P6_outer%d.png", stepCounter));
    float offset = clawArmOffset(stepCounter) * designX();
    clawPart(1)->setPositionX(clawPivot.x - offset);
    clawPart(2)->setPositionX(clawPivot.x - offset);
    clawPart(3)->setPositionX(clawPivot.x + offset);
    blinkAtClaw(0);
    float done = progressBar->getPercentage();
    progressBar->runAction(engine::ProgressFromTo::create(0.1, done, done + kProgressPerClawTap));
}

// A tap on the placed claw: it counts only while the bar is idle, and holds nothing either way.
void P6::clawTap() {
    // Read once for both tests, since a counted tap starts the bar moving. A quick second tap
    // finds it still running and is dropped, so a stage is not skipped.
    bool idle = progressBar->numberOfRunningActions() == 0;
    if (idle && toolState[kClaw] == kPlacedOrChosen) widenTap();
    if (idle && toolState[kClaw] == kClawWaitsToClose) closeTap();
    // With no tool in hand the finger does not drag the claw away after the tap.
    toolInHand = 0;
}

// stepCounter goes from 1 to 5 in four taps. The first three only show their stage; the fourth
// ends the phase. The state stays kPlacedOrChosen and ToolComplete() is not called, because the
// claw is needed again after the stapler.
void P6::widenTap() {
    audio().playEffect(kClawSound);
    ++stepCounter;
    showClawStage();
    if (stepCounter <= 4) return;

    // The gap is wide: the claw stays in it and the knife comes.
    progressBar->runAction(engine::ProgressTo::create(0.1, 100));
    opacity_state::markPlaced(panelTools[kClaw]);
    toolNo = kClaw;
    particles->ResetParticle(false, burstPoint(kClaw), 0.3f, true);
    setPanelTool(nullptr, kKnife);
    progressBarOut();
}

// The way back from stage 5 to 1, again four taps. From stage 2 on, the staples, the branch wound
// and the knife's cut disappear, because the gap has closed over them; the final tap repeats this
// without effect and then sends the claw home.
void P6::closeTap() {
    audio().playEffect(kClawSound);
    --stepCounter;
    showClawStage();
    if (stepCounter <= 2) {
        for (engine::Sprite* pin : staplePins) {
            pin->setOpacity(0);
            pin->setPosition(kParkedFar, kParkedFar);
        }
        woodWound->setOpacity(0);
        incisionBar->setOpacity(0);
    }
    if (stepCounter > 1) return;

    // The gap is closed: the claw comes out and goes home.
    panelTools[kClaw]->setScale(designX(), designY());
    progressBar->runAction(engine::ProgressTo::create(0.1, 100));
    hint->HideHint();
    for (engine::Sprite* part : clawParts) part->setOpacity(0);
    // ToolComplete() takes no argument, so toolNo has to name the claw before the call.
    toolNo = kClaw;
    ToolComplete();
    progressBarOut();
}

void P6::cutWithKnife() {
    holdTouchOFF(3);
    // The cut opens over one second and the tool completes half a second later. The knife's move
    // below also lasts one second, so the blade keeps up with the growing end of the cut.
    incisionBar->runAction(
        seq(engine::ProgressFromTo::create(1, 0, 100), delay(0.5), callToolComplete()));
    incisionBar->runAction(
        seq(SoundAction::create("Knife.mp3", 0.5f), SoundAction::create("Knife.mp3", 0.5f)));
    engine::Sprite* knife = panelTools[kKnife];
    engine::Size bar = incisionBar->getContentSize();
    // The lower end of the bar, shifted right by half the knife's width less 20, which leaves the
    // knife's left edge on the cut.
    Vec2 end = incisionBar->getPosition() + Vec2{knife->getContentSize().width * designX() / 2 - 20,
                                                 -bar.height * designY() / 2};
    knife->runAction(spawn(rotateTo(1, 5), moveTo(1, end)));
    letGo(kKnife);
}

// ---------------------------------------------------------------- drag moves

void P6::onMove(int t) {
    // Most of these steps test for state 0, so a tool is set down once and later moves do not
    // repeat it. For the cutter the same move cannot both place it and cut.
    switch (t) {
        case kInjection:
            if (toolState[t] == 0 && tipMeets(toolTarget)) placeForDesign(t);
            break;
        case kIodine:
            if (tipMeets(toolTarget)) pour();
            break;
        case kCotton:
            rubIodine();
            break;
        case kCutter:
            if (toolState[t] == 0 && tipMeets(toolTarget))
                placeForDesign(t);
            else if (toolState[t] == kPlacedOrChosen)
                cut();
            break;
        case kClaw:
            if (toolState[t] == 0 && tipMeets(toolTarget)) placeClaw();
            break;
        case kKnife:
            if (toolState[t] == 0 && tipMeets(toolTarget)) placeKnife();
            break;
        case kForceps:
            if (toolState[t] == 0 && tipMeets(toolTarget)) pullBranch();
            break;
        case kBloodCotton:
            wipeStains();
            break;
        case kStapler:
            staple();
            break;
        case kNeedle:
            stitch();
            break;
        default:
            break;
    }
}

// Tool t set on the target with its left edge there (it hangs from the finger by its middle).
void P6::placeBesideTarget(int t) {
    placeOnTarget(t, {toolSize(t).width / 2, 0});
}

void P6::pour() {
    pourBottle(kIodine, iodinePuddle, {.bottleAt = kBottlePours, .rise = 100, .soundDelay = 0.85});
}

void P6::rubIodine() {
    // Both must hold: the cotton touches the puddle, and there is iodine left to take.
    if (!tipMeets(iodinePuddle) || iodinePuddle->getOpacity() <= kPuddleDry) return;
    soakStroke(kCotton, iodinePuddle);
    // Here the iodine grows before the last stroke is judged.
    spreadWhileRubbed(iodinePuddle);
    if (iodinePuddle->getOpacity() <= kPuddleGone) soakedUp(kCotton, iodinePuddle);
}

float P6::cutLineLowerEnd() const {
    return cutLine->getPositionY() - cutLine->getContentSize().height * designY() / 2;
}

void P6::cutterHint(double after) {
    Vec2 at = toolTarget->getPosition();
    // The hand starts 10 to the right of the target and 60 below it, and runs straight down to the
    // end of the cut line. Since it starts from the target, a hint shown halfway covers only what
    // is still to be cut.
    hint->OneWayHintAnimation(static_cast<float>(after), at.x + 10, at.y - 60, at.x + 10,
                              cutLineLowerEnd(), 1000000000, 1);
}

// One cut: the target walks a step down the line while the incision grows.
void P6::cut() {
    // The target has to be at rest, so holding the cutter on it gives at most one cut per 0.2 s
    // step and the percentage read below is that of a finished step.
    if (!tipMeets(toolTarget) || toolTarget->numberOfRunningActions() > 0) return;
    audio().playEffect("Knife.mp3");
    addRunOutParticles(kFountain, bodyLayer, toolTarget->getPosition(), 0.5f, kCutParticlesZ);
    float step = (cutLine->getContentSize().height - kCutLineMargin) * designY() / kCutSteps;
    toolTarget->runAction(moveTo(0.2, toolTarget->getPosition() - Vec2{0, step}));
    float done = incisionBar->getPercentage();
    incisionBar->runAction(engine::ProgressFromTo::create(0.2, done, done + kIncisionPerCut));
    if (done <= kIncisionFinishedAbove) return;

    // The growth by 4 started just above is still running and would fight with the run to 100, so
    // it is stopped first.
    incisionBar->stopAllActions();
    incisionBar->runAction(engine::ProgressTo::create(0.1, 100));
    // Stage 1 is where the claw begins; widenTap() counts up from here.
    stepCounter = 1;
    stepDone(kCutter);
    cutLine->setOpacity(0);
}

void P6::placeClaw() {
    prompt(kPromptGap);
    toolState[kClaw] = kPlacedOrChosen;
    engine::Sprite* claw = panelTools[kClaw];
    placeOnTarget(kClaw, {0, -claw->getContentSize().height * designY() / 2});
    claw->setScale(1.5f * designX(), 1.5f * designY());
    // Its box stays where it was set down: the taps are taken there.
    claw->setVisible(false);
    // From here woundOpening stands for the wound. The bar comes back in placeKnife() with another
    // picture.
    incisionBar->setPosition(kParkedFar, kParkedFar);
    woundOpening->setOpacity(255);
    for (engine::Sprite* part : clawParts) part->setOpacity(255);
    blinkAtClaw(0);
    // With the target far away the tip cannot meet it again while the claw waits for its taps.
    toolTarget->setPosition(kParkedFar, kParkedFar);
}

void P6::placeKnife() {
    toolState[kKnife] = kPlacedOrChosen;
    placeBesideTarget(kKnife);
    hint->OneWayHintAnimation(0.5f, kKnifeHintFrom.x, kKnifeHintFrom.y, kKnifeHintTo.x,
                              kKnifeHintTo.y, 1000000000, 1);
    // The bar is used a second time, now for the knife's cut. It was left at 100 by the cutter, so
    // it is set to 0 to show nothing until cutWithKnife() fills it.
    incisionBar->setSprite(engine::Sprite::create("P6_knife-cut-injury.png"));
    incisionBar->setPosition(scaled(kKnifeCutAt));
    incisionBar->setPercentage(0);
}

void P6::pullBranch() {
    // Set before the motion starts, so that the next drag move does not start a second pull.
    toolState[kForceps] = kPlacedOrChosen;
    parkArrow(0);
    engine::Sprite* forceps = panelTools[kForceps];
    toolShadows[kForceps]->setScale(0);
    auto* opens = engine::Animation::createWithFiles({"P6_open.png"}, 0.5);
    Vec2 pull = scaled(kForcepsPull);
    // Half a second to pull and turn, then the branch changes over to the forceps, then another
    // half second before the tool completes. setWoodInjury() has to come after the move, because
    // it hangs the branch on the forceps where they have ended.
    forceps->runAction(
        seq(spawn(moveTo(0.5, pull), rotateTo(0.5, -120), engine::Animate::create(opens)),
            engine::CallFunc::create([this] { setWoodInjury(); }), delay(0.5), callToolComplete()));
    holdTouchOFF(3);
    letGo(kForceps);
}

void P6::setWoodInjury() {
    audio().playEffect("put in plate.mp3");
    // The old sprite leaves the body and the pointer takes the new one at once, so woodSplinter
    // does not keep pointing at a removed sprite.
    woodSplinter->removeFromParentAndCleanup(true);
    woodSplinter = engine::Sprite::create("P6_wood.png");
    woodSplinter->setPosition(kBranchOnForceps);
    woodSplinter->setRotation(120);
    woodSplinter->setScale(1);
    // From now on the branch hangs from the forceps and leaves with them.
    panelTools[kForceps]->addChild(woodSplinter, -1);
    // The stains must show before the second cotton is used: wipeStains() ends its step when it
    // finds the three at 0, so with hidden stains the first move would finish it.
    for (engine::Sprite* stain : bloodStains) stain->setOpacity(255);
}

void P6::wipeStains() {
    engine::Sprite* soak = toolOverlays[kBloodCotton];
    for (int i = 1; i <= kStainCount; ++i) {
        engine::Sprite* stain = bloodStain(i);
        if (stain->getOpacity() <= kStainDry || !tipMeets(stain)) continue;
        playSfx("cotton rub.mp3");
        if (soak->getOpacity() <= kSoakFull) {
            // From 248 the sum is 250 and the soaking stops there; from 249 it is 251, above the
            // cap, and becomes 255. Neither overflows the byte. A move over two stains soaks
            // twice.
            int soaked = soak->getOpacity() + 2;
            soak->setOpacity(static_cast<uint8_t>(soaked > kSoakCap ? 255 : soaked));
        }
        parkArrow(i - 1);
        int left = stain->getOpacity() - 5;
        stain->setOpacity(static_cast<uint8_t>(left <= kStainWipedBelow ? 0 : left));
    }
    // Checked after the whole pass, so the step ends in the same move that wipes the last stain.
    for (engine::Sprite* stain : bloodStains)
        if (stain->getOpacity() != 0) return;
    stepDone(kBloodCotton);
}

void P6::staple() {
    engine::Sprite* stapler = panelTools[kStapler];
    for (int i = 1; i <= kPinCount; ++i) {
        engine::Sprite* pin = staplePin(i);
        // Skips staples that are set, still growing or not under the stapler's mouth. The rest are
        // set, so one move can place more than one.
        if (opacity_state::isArmed(pin) || pin->numberOfRunningActions() > 0 || !tipMeets(pin))
            continue;
        audio().playEffect("Stapler Use.mp3");
        // Two staples set in one move share a single clack of the stapler.
        if (stapler->numberOfRunningActions() == 0) {
            auto* clack =
                engine::Animation::createWithFiles({"Stepler_Open.png", "Stepler_Close.png"}, 0.1);
            stapler->runAction(engine::Animate::create(clack));
        }
        parkArrow(i - 1);
        // Shown at once, so the move that sets the last pin ends the step.
        opacity_state::arm(pin);
        // The staple is already at full opacity but has no size, and it springs up to the design
        // scale in half a second.
        pin->setScale(0);
        pin->runAction(easeBackOut(scaleTo(0.5, designX(), designY())));
        addRunOutParticles(kFountain, bodyLayer, pin->getPosition(), 0.5f, kBodyPieceZ);
    }
    for (engine::Sprite* pin : staplePins)
        if (!opacity_state::isArmed(pin)) return;
    stepDone(kStapler, 2);
}

void P6::stitch() {
    for (int i = 1; i <= kStitchCount; ++i) {
        engine::Sprite* point = stitchPoint(i);
        if (opacity_state::isArmed(point) || point->numberOfRunningActions() > 0 ||
            !tipMeets(point))
            continue;
        // The check below relies on makeStitch() arming the point it is given. Points go in as i -
        // 1 because the base counts its arrows from 0.
        makeStitch(kNeedle, i - 1, point, kProgressPerStitch, kBodyPieceZ);
    }
    for (engine::Sprite* point : stitchPoints)
        if (!opacity_state::isArmed(point)) return;
    progressBar->runAction(engine::ProgressTo::create(0.1, 100));
    stepDone(kNeedle, 2);
    progressBarOut();
}

// ---------------------------------------------------------------- releases and completions

void P6::onRelease(int t) {
    switch (t) {
        case kInjection:
        case kIodine:
        case kCotton:
        case kStapler:
            // These four are the tools whose rows zoom in on the pick. If one is let go in state 0
            // the view goes back out here; if its work is done, onComplete() does it after 1.5 s.
            // A new row with pickZooms needs a place in both.
            if (toolState[t] == 0) ViewZoomOut();
            break;
        case kCutter:
            if (toolState[kCutter] == kPlacedOrChosen) {
                // Mid-cut the cutter goes back onto the cut, and the hand shows the rest of it.
                engine::Sprite* cutter = panelTools[kCutter];
                cutter->stopAllActions();
                toolShadows[kCutter]->stopAllActions();
                // The target lies in the body layer and the cutter in the panel, so the point is
                // converted first. Half the width is added because the cutter is placed by its
                // middle and its left edge belongs on the cut.
                Vec2 onCut =
                    bodyToPanel(toolTarget->getPosition()) + Vec2{toolSize(kCutter).width / 2, 0};
                cutter->runAction(moveTo(0.45, onCut));
                hint->HideHint();
                // The same 0.45 as the move, so the hand starts when the cutter has arrived.
                cutterHint(0.45);
            }
            break;
        default:
            break;
    }
}

void P6::onComplete(int t) {
    switch (t) {
        case kInjection:
        case kIodine:
            scheduleOnce(&PanelToolScene::ViewZoomOut, 1.5);
            break;
        case kCotton:
            scheduleOnce(&PanelToolScene::ViewZoomOut, 1.5);
            // The cutter designs are loaded now because the cutter is the next tool and asks for
            // one when it is set down.
            setSubPanelTexture(SubPanelCutter);
            break;
        case kStapler:
            // The gap is closed with the claw before the needle comes.
            prompt(kPromptClose);
            blinkAtClaw(1);
            // This state does two things: redirectOffer() keeps the plate in place because of it,
            // and clawTap() takes the next taps as closing ones. The claw is armed again because
            // widenTap() had marked it as placed.
            toolState[kClaw] = kClawWaitsToClose;
            opacity_state::arm(panelTools[kClaw]);
            for (engine::Sprite* part : clawParts)
                bodyLayer->reorderChild(part, kClawPartsOverStainsZ);
            scheduleOnce(&PanelToolScene::ViewZoomOut, 1.5);
            break;
        default:
            break;
    }
}

void P6::sendHomeQuietly(int t, double after, int next) {
    engine::Sprite* tool = panelTools[t];
    // Other motions are stopped first so that they do not pull against the way home. The next tool
    // is offered about 1.1 s after the wait: 0.5 to move, 0.1 to fade and 0.5 of pause. For the
    // claw, which waits 1 s, that makes 2.1 s.
    tool->stopAllActions();
    tool->runAction(seq(delay(after), moveTo(0.5, standOf(t)), ZorderChange::create(1),
                        fadeTo(0.1, kParked), delay(0.5), callSetPanelTool(next)));
}

void P6::runCompletionSequence(int t) {
    switch (t) {
        case kForceps:
            // The forceps carry the branch off from where the pull left them.
            panelTools[kForceps]->setAnchorPoint({0.5f, 0.6f});
            panelTools[kForceps]->setPosition(kForcepsBack.x * designX(),
                                              kForcepsBack.y * designY());
            sendHomeQuietly(kForceps, 0, kBloodCotton);
            break;
        case kStapler:
            // Offers tool 0, which means none: the claw has to close the gap before the needle,
            // and closeTap() completes the claw, whose own case below offers the needle.
            sendHomeQuietly(kStapler, 0, 0);
            break;
        case kClaw:
            sendHomeQuietly(kClaw, 1, kNeedle);
            break;
        default:
            PanelToolScene::runCompletionSequence(t);
            break;
    }
}

Vec2 P6::burstPoint(int) {
    // One point in the middle of the wound for every tool, so the number is not used.
    return scaled(kBurst);
}

// ---------------------------------------------------------------- the sub-panel

void P6::onDesign(int kind, int design) {
    // The cutter and the knife share their picture.
    dressWithDesign(kind, design, kInjection, {kCutter, kKnife});
}

void P6::onSubPanelClose(int kind) {
    // The kind arrives counted from 1 while SubPanelFor6 starts at 0, hence the + 1. The chosen
    // tool becomes ready only here, when the panel closes, and each gets the hint for its next
    // touch: a pick for the syringe, a stroke down the line for the cutter.
    if (kind == SubPanelInjection + 1) {
        readyWithDesign(kInjection);
        hintOntoTool(kInjection);
    } else if (kind == SubPanelCutter + 1) {
        readyWithDesign(kCutter);
        cutterHint(0);
    }
}
