/*
 * Runs a childbirth operation as a table of ten tools plus a closing step, which the base scene
 * steps through. The base calls the hooks here: redirectOffer() and onOffer() when a tool comes
 * up, then onPick(), onMove(), onRelease() and onComplete(). Each hook switches on the tool and on
 * toolState, so one tool can be dragged first and tapped later. stepCounter is shared by the
 * knife's path and the tongs' taps, so each phase relies on the value the one before left. The
 * baby has its own chain in babyStage, driven by body taps and by preDrag().
 */
#include "levels/Phase1_BabyBornView.h"

#include <algorithm>
#include <string>

#include "actions/SoundAction.h"
#include "actions/ZorderChange.h"
#include "core/GameApplication.h"
#include "core/GoogleAnalytics.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Menu.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "services/SkeletonCache.h"
#include "surgery/panel/ToolOffsets.h"

using engine::Vec2;

namespace {
using tool_offsets::hangsBelowLeft;
using tool_offsets::hangsBelowRight;
using tool_offsets::lowerLeftCorner;

// Where this level's own tools stand against the finger, and where their tips are.
Vec2 staplerMouth(float w, float h) {
    // Takes the point 70 in from the right edge and one full height down: a picture 200 wide and
    // 100 high gives {130, -100}.
    return {w - 70, -h};
}
// The width plays no part, so the tip stays on the finger's vertical line, 20 short of the
// picture's full height above it.
Vec2 cottonTop(float, float h) {
    return {0, h - 20};
}

// One bit per tool state, so a row can name several at once: the cutter's followStates is 1 | 2 =
// 3.
constexpr unsigned kStateZero = 1u << 0;
constexpr unsigned kStateOne = 1u << 1;
// Shared by the rows of both bottles and both cottons, which all work on the same spot.
const Vec2 kSameHint{403.07f, 526.05f};

using Tool = PanelToolScene::ToolSpec;
using TargetAt = PanelToolScene::TargetAt;
using Click = PanelToolScene::Click;
using PickArrow = PanelToolScene::PickArrow;
// A short name for the scene's row builder, so that the table rows below stay readable.
constexpr auto speaks = &PanelToolScene::speaks;
constexpr int kEveryPick = PanelToolScene::kEveryPick;

// The spoken prompts by number; each plays once in the scene (the closing one is chosen apart).
enum Say {
    // The numbers are indexes into kPrompts, so a prompt added here needs its file at the same
    // place there.
    kSayInjection = 1,
    kSayIodine = 2,
    kSayGel = 3,
    kSayMarker = 4,
    kSayCotton = 5,
    kSayGelCotton = 6,
    kSayKnife = 7,
    kSayCut = 8,
    kSayTongs = 9,
    kSayWiden = 10,
    kSayHeadOut = 11,
    kSayCord = 12,
    kSayCloseCut = 13,
    kSayStitches = 14,
    kSayBabyOut = 15,
    kSaySpreadGel = 16,
    // Has no entry in kPrompts, whose last index is 16. It goes through checkAndPlayVocalOnce()
    // with a file name of its own, not through prompt().
    kSayClosing = 17,
};
// Entry 0 is a filler that lets the numbers start at 1.
const char* const kPrompts[] = {
    nullptr,
    "USE AN INJECTION .mp3",                      // kSayInjection
    "apply the iodine.mp3",                       // kSayIodine
    "APPLY SOME GEL .mp3",                        // kSayGel
    "MAKE A MARK .mp3",                           // kSayMarker
    "USE SOME COTTON .mp3",                       // kSayCotton
    "USE COTTON TO SPREAD IT EVENLY .mp3",        // kSayGelCotton
    "NOW CUT IT .mp3",                            // kSayKnife
    "CUT IT WITH THE KNIFE.mp3",                  // kSayCut
    "USE THE TONGS .mp3",                         // kSayTongs
    "WIDEN THE GAP .mp3",                         // kSayWiden
    "GENTLY PULL THE HEAD OUT .mp3",              // kSayHeadOut
    "CUT THE UMBILICAL CORD.mp3",                 // kSayCord
    "NOW CLOSE THE CUT.mp3",                      // kSayCloseCut
    "PUT SOME STITCHES .mp3",                     // kSayStitches
    "YOU SUCCESSFULLY DONE DELIVER A BABY .mp3",  // kSayBabyOut
    "SPREAD THE GEL PROPERLY .mp3",               // kSaySpreadGel
};

// This level's own instruments.
constexpr Instrument kTongsTool{.picture = "P1_connector_1.png",
                                .anchor = {0.5f, 0.3f},
                                .shadow = "P1_connector_Shadow.png",
                                .shadowAnchor = {0.5f, 0.09f}};
// Lies on the cord as a closed pair on the panel side; once placed, two separate half pictures on
// the body stand in for it.
constexpr Instrument kCordScissors{.picture = "P1_Scissor_close.png",
                                   .shadow = "Panel_Scissor_Shadow.png",
                                   .shadowNudge = {30, 22},
                                   .shadowScale = {0.8f, 0.8f}};
// The common green bottle with a lower anchor; the rest of its settings stay as they are.
constexpr Instrument kGelBottle = instruments::kGreenBottle.anchoredAt({0.5f, 0.2f});

// The ten instruments and the end: how they hang from the finger, their picks, hints, targets
// and completion bursts.
const Tool kTools[] = {
    {},
    {.instrument = &instruments::kInjection,
     .dragOffset = hangsBelowLeft,
     .tipOffset = lowerLeftCorner,
     .hintTarget = Vec2{572.73f, 413.23f},
     .targetScale = 5,
     .targetPosition = {568.73f, 420.15f},
     .burst = Vec2{615.63f, 508.11f},
     .pickPrompt = kSayInjection,
     .pickClick = Click::AfterPrompt,
     .pickArrow = PickArrow::OnTarget,
     .pickZooms = true},
    speaks({.instrument = &instruments::kRedBottle,
            .capHome = {379.08f, 273.4f},
            .hintTarget = kSameHint,
            .targetScale = 20,
            .targetPosition = {397.99f, 510.92f}},
           kSayIodine, false),
    {.instrument = &instruments::kRedCotton,
     .tipOffset = cottonTop,
     .hintTarget = kSameHint,
     .targetScale = 40,
     .targetPosition = {397.99f, 510.92f},
     .pickPrompt = kSayCotton,
     .pickClick = Click::AfterPrompt,
     .pickState = kEveryPick},
    {.instrument = &instruments::kMarker,
     .capHome = {344.07f, 98.77f},
     .dragOffset = hangsBelowLeft,
     .tipOffset = lowerLeftCorner,
     .hintTarget = Vec2{250.27f, 356.17f},
     .targetScale = 1,
     .targetPosition = {0, 0},
     .burst = Vec2{401.02f, 315.33f},
     .pickPrompt = kSayMarker,
     .pickClick = Click::AfterPrompt,
     .pickState = kEveryPick},
    {.instrument = &instruments::kCutter,
     .dragOffset = hangsBelowLeft,
     .tipOffset = lowerLeftCorner,
     .followStates = kStateZero | kStateOne,
     .hintTarget = Vec2{236.33f, 350.34f},
     .targetScale = 10,
     .targetAt = TargetAt::Custom,
     .burst = Vec2{401.02f, 315.33f},
     .pickPrompt = kSayKnife,
     .pickClick = Click::BeforePrompt,
     .pickArrow = PickArrow::OnTarget,
     .pickZooms = true},
    {.instrument = &kTongsTool,
     .hintTarget = Vec2{400.05f, 261.39f},
     .targetScale = 20,
     .targetPosition = {639.62f, 225.42f},
     .burst = Vec2{405.99f, 303.44f},
     .pickPrompt = kSayTongs,
     .pickClick = Click::AfterPrompt},
    {.instrument = &kCordScissors,
     .hintTarget = Vec2{345.15f, 348.18f},
     .targetScale = 20,
     .targetPosition = {394, 105.69f},
     .burst = Vec2{405.99f, 303.44f},
     .pickPrompt = kSayCord,
     .pickClick = Click::AfterPrompt},
    {.instrument = &instruments::kStapler,
     .dragOffset = hangsBelowRight,
     .tipOffset = staplerMouth,
     .hintTarget = Vec2{252.33f, 335.21f},
     .targetScale = 1,
     .targetPosition = {0, 0},
     .burst = Vec2{405.99f, 303.44f}},
    speaks({.instrument = &kGelBottle,
            .capHome = {379.08f, 223.4f},
            .hintTarget = kSameHint,
            .targetScale = 20,
            .targetPosition = {405.02f, 523.89f}},
           kSayGel, false),
    {.instrument = &instruments::kGreenCotton,
     .tipOffset = cottonTop,
     .hintTarget = kSameHint,
     .targetScale = 40,
     .targetPosition = {405.02f, 523.89f},
     .pickPrompt = kSayGelCotton,
     .pickClick = Click::AfterPrompt,
     .pickState = kEveryPick},
};

// The order must follow the SubPanel numbers, because a design kind is looked up by its place
// here.
const PanelToolScene::DesignKind kDesigns[] = {
    DesignSubPanel::kInjectionDesigns,  // SubPanelInjection
    DesignSubPanel::kCutterDesigns,     // SubPanelCutter
};

// Row 0 of kTools is empty, so a tool's number is its index, 1 to 10. The end is number 11 and has
// its own row in `end`, not in kTools.
const PanelToolScene::FrameConfig kFrame{
    .tools = kTools,
    // The end: the baby is laid on the mother's chest.
    .end = {.targetScale = 20, .targetPosition = {394.1f, 865.36f}},
    .designKinds = kDesigns,
    .firstTool = 1,
    .lastTool = 10,
    .endTool = 11,
    .logsStoryWait = true,
    .openingPrompt = "LET'S PERFORM A SURGERY AND HELP THE BABY OUT.mp3",
    .screenName = ScreenName::Level1,
    .prompts = kPrompts,
};

// Hints and nudges of the steps (hands' offsets from the tool they point at).
const Vec2 kTongsBlink{140, -100};
const Vec2 kTongsPlacedBlink{40, -30};
// Shifts the scissors from the target's centre when placeScissors() lays them on the cord.
const Vec2 kScissorsOnCord{20, 20};
const Vec2 kScissorsBlink{50, 0};
constexpr double kPlateSoundDelay = 0.7;
constexpr float kEndBurstDelay = 0.2f;

// The hint hand's one-way paths: after `delay` s from one point to the other, `repeats` times.
struct HintPath {
    float delay;
    Vec2 from, to;
    int repeats;
};
// The huge repeat counts keep the hand moving until HideHint() or another hint replaces it.
const HintPath kBabyHint{0.4f, {640, 379.14f}, {463.91f, 721.64f}, 100000000};
const HintPath kHeadOutHint{0.3f, {465.86f, 245.52f}, {465.86f, 180.52f}, 1000000000};

// The marker's dashes (left ends, turned) and the staples along the cut.
struct Dash {
    // This point is the dash's left end because addPinsAndLines() anchors the sprites at {0, 0.5}.
    Vec2 at;
    float rotation;
};
// The angles run from 15 through 0 to -15, so the five dashes follow the shallow curve that the
// knife cuts later.
const Dash kDashes[Phase1_BabyBornView::kLines] = {{{233.31f, 310.36f}, 15},
                                                   {{303.22f, 291.34f}, 8},
                                                   {{375.08f, 283.34f}, 0},
                                                   {{442.95f, 285.28f}, -8},
                                                   {{506.81f, 300.41f}, -15}};
// Listed from left to right; the index also picks the guide arrow, so there must be at least as
// many arrows as pins.
const Vec2 kPinPoints[Phase1_BabyBornView::kPins] = {{263.24f, 303.44f}, {310.14f, 289.39f},
                                                     {361.04f, 286.37f}, {410.96f, 285.28f},
                                                     {460.89f, 291.34f}, {507.79f, 301.28f}};

// The wound's height for each tongs picture 1 to 6.
constexpr float kWoundOpening[6] = {0.1f, 0.3f, 0.39f, 0.52f, 0.74f, 1};

// Baby and cord must move by equal steps or the cord comes off the baby. Both go down 212 into the
// wound (790.05 to 578.05, 628.17 to 416.17), then 60 more when the head comes out (to 518.05 and
// 356.17).
const Vec2 kBabyInBelly{409.99f, 790.05f};
const Vec2 kBabyInWound{409.99f, 578.05f};
const Vec2 kBabyHeadOut{409.99f, 518.05f};
// The baby's waiting place in the closing step, and where it returns when dropped short of the
// mother.
const Vec2 kBabyBeside{629.68f, 350.67f};
const Vec2 kCordInBelly{345.15f, 628.17f};
const Vec2 kCordInWound{345.15f, 416.17f};
const Vec2 kCordHeadOut{345.15f, 356.17f};
const Vec2 kBottlePours{630.71f, 650.13f};
const Vec2 kWoundBurst{405.99f, 303.44f};
const Vec2 kBabyArrow{388.05f, 860.39f};

constexpr int kStepSpriteZ = 5;
constexpr int kFinaleZ = 10000;
// Orders the baby among the children of bodyLayer, while kFinaleZ orders children of the scene;
// the equal numbers don't compete.
constexpr int kBabyOnTopZ = 10000;
constexpr int kCommonParticlesZ = 500;
const char* const kTap = "tap button.mp3";
const char* const kTongsTap = "Skin pull back Tap.mp3";
const char* const kFountain = "Blood_Fountain.plist";
}  // namespace

namespace {
void showHintOn(HintAnimation* hint, const HintPath& path) {
    hint->OneWayHintAnimation(path.delay, path.from.x, path.from.y, path.to.x, path.to.y,
                              path.repeats, 1);
}
}  // namespace

// cut() moves two points at a time, so the target visits indexes 2, 4, ... 22, the last of the 23
// points. Its starting place is the first dash, not point 0.
const Vec2 Phase1_BabyBornView::knifePath[kPathPoints] = {
    {235.36f, 308.41f}, {253.3f, 302.36f},  {268.21f, 300.41f}, {282.26f, 293.28f},
    {292.2f, 289.39f},  {309.17f, 287.45f}, {320.19f, 283.34f}, {336.07f, 281.39f},
    {350.12f, 278.37f}, {367.09f, 282.48f}, {394, 278.37f},     {406.96f, 278.37f},
    {425.98f, 278.37f}, {438.95f, 280.31f}, {449.97f, 282.48f}, {471.91f, 283.34f},
    {489.85f, 285.28f}, {505.84f, 293.28f}, {513.84f, 296.31f}, {533.83f, 302.36f},
    {543.77f, 302.36f}, {557.71f, 309.27f}, {561.71f, 315.33f}};

// kFrame and the tables it points to are static, so they outlive the scene.
Phase1_BabyBornView::Phase1_BabyBornView() : PanelToolScene(kFrame) {}

// ---------------------------------------------------------------- build

bool Phase1_BabyBornView::init() {
    // The order matters: body sprites need bodyLayer, setPanelTool() comes after the panel is
    // built, and the sub-panel must exist before it gets its texture. A failed first step leaves
    // nothing more to be built.
    if (!beginBuild()) return false;
    addBackdrop();
    createRedAlarm();
    createProgressBar();
    fillHintTargets();
    createBodyLayer();
    createGuideArrows();
    addBodySprites();
    addPinsAndLines();
    createPanelLayer();
    CreatePanel();
    setPanelTool(nullptr, kInjection);
    CreateSubPanel();
    setSubPanelTexture(SubPanelInjection);
    return finishBuild();
}

// The grey tint multiplies the picture's colours by 80/255, which leaves the backdrop at about a
// third of its brightness.
void Phase1_BabyBornView::addBackdrop() {
    auto* backdrop = engine::Sprite::create("Common_Back_BG.png");
    backdrop->setPosition(W() / 2, H() / 2);
    backdrop->setScale(designX(), designY());
    backdrop->setColor({80, 80, 80});
    addChild(backdrop, 0);

    // Runs as its file says, for the life of the scene.
    auto* dust = engine::ParticleSystem::create("PhaseCoomonParticle.plist");
    dust->setPosition(scaled(384, 512));
    dust->setScale(designX(), designY());
    addChild(dust, kCommonParticlesZ);
}

void Phase1_BabyBornView::addBodySprites() {
    // Takes a position in design units and applies the screen scale to both place and size.
    // Sprites with equal z are drawn in the order they are added, so the calls below can't be
    // reordered freely.
    auto sprite = [this](const char* file, Vec2 at, int z) {
        auto* s = engine::Sprite::create(file);
        s->setPosition(scaled(at));
        s->setScale(designX(), designY());
        bodyLayer->addChild(s, z);
        return s;
    };
    // Divided by the design scale because the helper above passes each position through scaled(),
    // which multiplies it back.
    Vec2 centre{W() / 2 / designX(), H() / 2 / designY()};
    sprite("P1_bg_ipad.png", centre, 0);
    createTipAndTarget(5);
    sprite("P1_body.png", centre, 0);
    // At z 2 it covers the baby and the cord at z 1, which hides them while they are still up in
    // the belly.
    bellyMask = sprite("P1_mask_belly.png", {377.03f, 575.97f}, 2);

    babySkeleton = SkeletonCache::createSkeleton("Baby.json", "Baby.atlas", 1);
    babySkeleton->setPosition(scaled(kBabyInBelly));
    // The negative height turns the baby upside down, head first towards the wound; setUpEnd()
    // turns it upright again.
    babySkeleton->setScale(0.7f * designX(), -0.7f * designY());
    bodyLayer->addChild(babySkeleton, 1);
    babySkeleton->setAnimation(1, "Cry", true);

    incisionBar = engine::ProgressTimer::create(engine::Sprite::create("P1_stip.png"));
    incisionBar->setPosition(scaled(394, 304.3f));
    incisionBar->setScale(designX(), designY());
    // Midpoint x 0 with a change rate on x alone makes the bar grow from left to right, the way
    // the knife travels.
    incisionBar->setMidpoint({0, 1});
    incisionBar->setBarChangeRate({1, 0});
    incisionBar->setType(engine::ProgressTimer::Type::Bar);
    incisionBar->setPercentage(0);
    bodyLayer->addChild(incisionBar, 3);

    woundOpening = sprite("P1_stomach_cut.png", {389.02f, 311.44f}, 0);
    // Height 0 keeps the wound shut; showWoundStage() stretches it up to full height.
    woundOpening->setScale(designX(), 0);
    woundTongs = sprite("P1_connector_6.png", {563.76f, 289.39f}, 0);
    woundTongs->setOpacity(0);
    woundTongsTop = sprite("P1_connector_up_6.png", {563.76f, 289.39f}, 3);
    woundTongsTop->setOpacity(0);
    // The cord is added after this sprite at the same z, and the front half stands at z 5, so the
    // cord passes between the two halves of the scissors.
    cordScissorsBack = sprite("P1_Scissor_open_0.png", {405.02f, 273.4f}, 1);
    cordScissorsBack->setOpacity(0);
    umbilicalCord = sprite("P1_Pipe.png", kCordInBelly, 1);
    cordScissorsFront = sprite("P1_Scissor_open_1.png", {405.02f, 273.4f}, 5);
    cordScissorsFront->setOpacity(0);
    liquidPuddle = sprite("P1_liquid_1.png", {397.02f, 497.09f}, 5);
    liquidPuddle->setOpacity(0);
    // Starts at a tenth of its size and transparent, ready to spread when the iodine is poured.
    liquidPuddle->setScale(0.1f * designX(), 0.1f * designY());
}

void Phase1_BabyBornView::addPinsAndLines() {
    for (int i = 0; i < kPins; ++i) {
        auto* pin = engine::Sprite::create("Pin.png");
        pin->setPosition(scaled(kPinPoints[i]));
        pin->setScale(designX(), designY());
        pin->setRotation(40);
        // Opacity 0 marks a pin or a dash that is still to be done; onPick() and pickStapler()
        // read it to choose where arrows go.
        pin->setOpacity(0);
        bodyLayer->addChild(pin, 4);
        staplePins[i] = pin;
    }
    for (int i = 0; i < kLines; ++i) {
        auto* line = engine::Sprite::create("DrawLine1.png");
        // With its anchor at the left end, a dash turns about that end and grows to the right when
        // it is drawn.
        line->setAnchorPoint({0, 0.5f});
        line->setPosition(scaled(kDashes[i].at));
        line->setScale(designX(), designY());
        line->setRotation(kDashes[i].rotation);
        line->setOpacity(0);
        bodyLayer->addChild(line, 2);
        markerLines[i] = line;
    }
}

// ---------------------------------------------------------------- offers

PanelToolScene::Offer Phase1_BabyBornView::redirectOffer(int t) {
    // The tongs' removal finished: the stapler comes next.
    if (toolState[kTongs] == kDone && toolState[kScissors] == kDone && toolState[kStapler] != kDone)
        t = kStapler;
    // The cord is cut: the tongs left in the wound are taken out before any tool rises.
    if (toolState[kTongs] == kInWound && toolState[kScissors] == kDone) {
        // No tool is offered now. The step goes on through taps on the tongs, which pickTongs()
        // sends to closeWoundTap(); its last tap completes the tongs, and the check above then
        // leads to the stapler.
        setUpTongsRemoval();
        return {0, false};
    }
    return {t};
}

// The cutter's row asks for a custom target. The dash's position is already scaled, so it is
// returned as it is.
Vec2 Phase1_BabyBornView::customTargetPosition(int t) {
    if (t == kKnife) return markerLines[0]->getPosition();
    return PanelToolScene::customTargetPosition(t);
}

void Phase1_BabyBornView::onOffer(int t) {
    // Puts the gel's puddle under its own target, which lies a little off the iodine's; pour()
    // lowers it further from here.
    if (t == kGel) liquidPuddle->setPosition(toolTarget->getPosition());
    if (t == kEnd) setUpEnd();
}

// The panel tongs are still invisible and lie where openWoundTap() put them, over the picture of
// the tongs in the wound. The blinking hand is therefore aimed from their position.
void Phase1_BabyBornView::setUpTongsRemoval() {
    engine::Sprite* tongs = panelTools[kTongs];
    sendPlateAway(kPlateSoundDelay);
    opacity_state::arm(tongs);
    hint->BlinkHint(tongs->getPosition() + kTongsBlink);
}

void Phase1_BabyBornView::setUpEnd() {
    prompt(kSayBabyOut);
    restartBabyHint();
    babyStage = kBabyWaits;
    bodyLayer->reorderChild(babySkeleton, kBabyOnTopZ);
    // Undoes the upside-down drawing used since the build.
    babySkeleton->setScaleY(0.7f * designY());
    Vec2 beside = scaled(kBabyBeside);
    // cutCord() left the baby far to the right at x 1409.99. After half a second it jumps beside
    // the mother in a move of zero length, so no slide is seen.
    babySkeleton->runAction(seq(delay(0.5), moveTo(0, beside)));
    babySkeleton->setAnimation(1, "Normal", true);
    sendPlateAway(kPlateSoundDelay);
}

void Phase1_BabyBornView::restartBabyHint() {
    showHintOn(hint, kBabyHint);
}

// ---------------------------------------------------------------- taps on the body

void Phase1_BabyBornView::bodyTapBeforeTools() {
    // babyStage decides which tap counts, and both handlers change it at once, so a second quick
    // tap can't start the same move again.
    if (touchLock) return;
    if (babyStage == kWoundOpen && woundOpening->getBoundingBox().containsPoint(bodyTouch))
        tapWound();
    else if (babyStage == kBabyWaits && babySkeleton->getBoundingBox().containsPoint(bodyTouch))
        tapBaby();
}

// The head comes out: baby and cord go down 60 together, the progress bar starts again from 0 and
// the scissors come onto the panel for the cord.
void Phase1_BabyBornView::tapWound() {
    audio().playEffect(kTap);
    hint->HideHint();
    babyStage = kHeadOut;
    holdTouchOFF(1.5f);
    particles->ResetParticle(false, kWoundBurst, 0, true);
    progressBar->setPercentage(0);
    babySkeleton->runAction(moveTo(0.5, scaled(kBabyHeadOut)));
    umbilicalCord->runAction(moveTo(0.5, scaled(kCordHeadOut)));
    setPanelTool(nullptr, kScissors);
}

void Phase1_BabyBornView::tapBaby() {
    audio().playEffect(kTap);
    guideArrows[0]->setOpacity(255);
    guideArrows[0]->setPosition(scaled(kBabyArrow));
    hint->HideHint();
    // Ordinary body taps stop here; from now on the finger's moves are taken by preDrag().
    touchLock = true;
    babyStage = kBabyLifted;
}

bool Phase1_BabyBornView::preDrag() {
    // False lets the normal tool drag go on; true tells the caller that the move was used up by
    // the baby.
    if (babyStage != kBabyLifted) return false;
    Vec2 finger = bodyTouch;
    if (isZoomed()) finger += Vec2{25, 25};
    layerDummy->setPosition(finger);
    // The baby hangs 180 below the finger, so the finger doesn't cover it.
    babySkeleton->setPosition(bodyTouch - Vec2{0, 180});
    if (tipMeets(toolTarget)) layBabyOnMother();
    return true;
}

// Runs once per level, because it leaves babyStage at kBabyLaid and preDrag() then stops at its
// first check.
void Phase1_BabyBornView::layBabyOnMother() {
    // The lowest bit of the random source picks one of the two closing prompts.
    bool mamma = (engine::platformRandom() & 1u) != 0;
    // Both files share the number kSayClosing, so whichever is picked, one closing prompt is
    // played.
    checkAndPlayVocalOnce(kSayClosing, mamma
                                           ? "WOW LOOK AT A MAMMA SHE IS SO HAPPY WITH A BABY .mp3"
                                           : "YOU DID A GREAT JOB WELL DONE .mp3");
    hint->HideHint();
    parkArrow(0);
    levelComplete(kEndBurstDelay);
    babyStage = kBabyLaid;

    auto* dim = engine::MenuItemImage::create("Common_Back_BG.png", "Common_Back_BG.png");
    dim->setColor({80, 80, 80});
    dim->setScale(designX(), designY());
    dimmingMenu = engine::Menu::create({dim});
    dimmingMenu->setPosition(W() / 2, H() / 2);
    addChild(dimmingMenu, kFinaleZ);

    // Has the same z as the dimming picture and must be added after it to be drawn on top.
    finaleSkeleton = SkeletonCache::createSkeleton("Phase_1.json", "Phase_1.atlas", 1);
    finaleSkeleton->setScale(designX(), designY());
    finaleSkeleton->setPosition(W() / 2 - 20, 0);
    addChild(finaleSkeleton, kFinaleZ);
    finaleSkeleton->setAnimation(1, "Animation", true);
}

// Letting go before the baby reaches the mother sends it back beside her and brings the hint back.
// Once it is laid down the stage no longer matches, so a late release changes nothing.
void Phase1_BabyBornView::onLockedRelease() {
    if (babyStage != kBabyLifted) return;
    guideArrows[0]->setOpacity(0);
    babyStage = kBabyWaits;
    babySkeleton->runAction(moveTo(0.5, scaled(kBabyBeside)));
    restartBabyHint();
}

// ---------------------------------------------------------------- picks

// Each pick's prompt, click, target arrow and zoom are its row's; here is what a pick does more.
void Phase1_BabyBornView::onPick(int t) {
    switch (t) {
        // The first pick, still fresh, carries the syringe to the sub-panel; the pick after a
        // design is chosen gives the injection.
        case kInjection:
            // The design is chosen: this tap gives the injection.
            if (toolState[kInjection] == kSet) giveInjection(kInjection);
            break;
        case kCotton:
        case kGelCotton:
            // The hand circles the target until rub() sees the cotton arrive there.
            hint->RoundHint1(toolTarget->getPosition(), 0, 0.7f);
            break;
        case kMarker:
            // Skips dashes already drawn, so picking the marker up again points at the ones left.
            for (int i = 0; i < kLines; ++i)
                if (markerLines[i]->getOpacity() == 0)
                    pointArrow(i, markerLines[i]->getPosition() + Vec2{20, 0},
                               {0.5f, -200, {20, 10}});
            break;
        case kKnife:
            // The first pick's click and prompt come from the tool's row; without this break the
            // click would sound twice.
            if (toolState[kKnife] == kFresh) break;
            audio().playEffect(kTap);
            if (toolState[kKnife] == kSet) prompt(kSayCut);
            break;
        case kTongs:
            pickTongs();
            break;
        case kScissors:
            // The scissors already lie on the cord, so this pick is the tap that cuts. A fresh
            // pick falls through to the drag in placeScissors().
            if (toolState[kScissors] == kSet) cutCord();
            break;
        case kStapler:
            pickStapler();
            break;
        default:
            break;
    }
}

// The tongs' state gives a pick its meaning: fresh, they are carried to the wound; set, each tap
// widens it; in the wound, each tap closes it.
void Phase1_BabyBornView::pickTongs() {
    if (toolState[kTongs] == kFresh) {
        // The finger holds them near their right end while they are carried; onRelease() and
        // onComplete() put the usual anchor back.
        panelTools[kTongs]->setAnchorPoint({0.9f, 0.3f});
        guideArrows[0]->setPosition(scaled(kDashes[3].at));
    } else if (toolState[kTongs] == kSet) {
        openWoundTap();
    } else if (toolState[kTongs] == kInWound) {
        closeWoundTap();
    }
}

// The stitches' prompt comes with the red alarm, before the click.
void Phase1_BabyBornView::pickStapler() {
    if (toolState[kStapler] != kFresh) return;
    // The alarm is tied to the prompt's first playing, so picking the stapler up again doesn't
    // start it anew.
    if (checkVocalOnce(kSayStitches)) {
        setRedEffect();
        playVocal(kPrompts[kSayStitches]);
    }
    audio().playEffect(kTap);
    for (int i = 0; i < kPins; ++i) {
        // Pins already in place get no arrow.
        if (staplePins[i]->getOpacity() != 0) continue;
        guideArrows[i]->setScale(0.5f * designX(), 0.5f * designY());
        guideArrows[i]->setPosition(staplePins[i]->getPosition());
    }
    ViewZoomIn();
}

// ---------------------------------------------------------------- the tongs in the wound

void Phase1_BabyBornView::showWoundStage(int picture, float opening) {
    // Shared by opening and closing. Pictures count from 1 while kWoundOpening counts from 0, so
    // callers pass picture n with entry n - 1.
    woundOpening->setScaleY(opening * designY());
    woundTongs->setTexture(numbered("P1_connector_%d.png", picture));
    woundTongsTop->setTexture(numbered("P1_connector_up_%d.png", picture));
    woundTongs->setOpacity(255);
    woundTongsTop->setOpacity(255);
    // Each tap adds 16, so six taps reach 96 and the caller finishes the bar. The run takes 0.1 s
    // and callers hold touches for 0.3 s, so the next tap reads a settled value.
    float done = progressBar->getPercentage();
    progressBar->runAction(engine::ProgressFromTo::create(0.1, done, done + 16));
}

void Phase1_BabyBornView::openWoundTap() {
    engine::Sprite* tongs = panelTools[kTongs];
    // Counts the taps made so far, 0 to 5. The third tap has k = 2: it shows picture 3 with the
    // wound at 0.39 of its height and leaves 3 in stepCounter. The sixth leaves 6 and goes on to
    // the part below.
    int k = stepCounter;
    if (k < 0 || k > 5) return;
    tongs->setAnchorPoint({0.5f, 0.5f});
    if (k == 0) prompt(kSayWiden);
    audio().playEffect(kTongsTap);
    // The straight cut line would otherwise lie across the opening wound; closeWoundTap() shows it
    // again.
    incisionBar->setVisible(false);
    // From now on the wound's own sprites draw the tongs; a tap there picks the hidden one.
    tongs->setVisible(false);
    tongs->setPosition(woundTongs->getPosition());
    // The sixth tap skips this hint, because the head's path hint follows at once.
    if (k < 5) hint->BlinkHint(tongs->getPosition() + kTongsBlink);
    showWoundStage(k + 1, kWoundOpening[k]);
    stepCounter = k + 1;
    holdTouchOFF(0.3f);
    toolInHand = 0;
    if (stepCounter < 6) return;

    // The wound is open: the baby comes down into it.
    prompt(kSayHeadOut);
    showHintOn(hint, kHeadOutHint);
    babyStage = kWoundOpen;
    particles->ResetParticle(false, kWoundBurst, 0, true);
    progressBarLeavesFull();
    opacity_state::markPlaced(tongs);
    // Turns later picks of the tongs into closing taps.
    toolState[kTongs] = kInWound;
    holdTouchOFF(1);
    // The cry loops, so its id must be kept for cutCord() to stop it.
    cryId = audio().playEffect("Baby_Cry.mp3", true);
    babySkeleton->runAction(moveTo(1, scaled(kBabyInWound)));
    umbilicalCord->runAction(moveTo(1, scaled(kCordInWound)));
    sendPlateAway(std::nullopt);
}

void Phase1_BabyBornView::closeWoundTap() {
    engine::Sprite* tongs = panelTools[kTongs];
    // Counts down from the 6 that the opening taps left. m = 6 shows picture 6 at full height, m =
    // 3 picture 3 at 0.39, and m = 1 picture 1 at 0.1, after which stepCounter is 0 and the tongs
    // leave.
    int m = stepCounter;
    if (m < 1 || m > 6) return;
    tongs->setAnchorPoint({0.5f, 0.5f});
    audio().playEffect(kTongsTap);
    stepCounter = m - 1;
    hint->BlinkHint(tongs->getPosition() + kTongsBlink);
    showWoundStage(m, kWoundOpening[m - 1]);
    holdTouchOFF(0.3f);
    toolInHand = 0;
    if (stepCounter > 0) return;

    // The wound is closed: the cut line shows again and the tongs go home.
    hint->HideHint();
    woundTongs->setOpacity(0);
    woundTongsTop->setOpacity(0);
    // The last stage still leaves the wound at a tenth of its height, so it is hidden outright.
    woundOpening->setOpacity(0);
    incisionBar->setVisible(true);
    tongs->setVisible(true);
    // The wound's sprite is placed in body coordinates and the way home starts on the panel, hence
    // the conversion.
    tongs->setPosition(bodyToPanel(woundTongs->getPosition()));
    progressBarLeavesFull();
    // The scissors were the last tool offered, so the tongs must be named before ToolComplete()
    // runs a second later. Touches stay held for 3 s, well past that.
    toolNo = kTongs;
    holdTouchOFF(3);
    scheduleOnce(&PanelToolScene::ToolComplete, 1);
    plateBackUp();
}

// The tap swaps the two halves on the body for the whole scissors, which slide 100 to the left,
// while the cord shows its cut picture for half a second and then vanishes.
void Phase1_BabyBornView::cutCord() {
    engine::Sprite* scissors = panelTools[kScissors];
    prompt(kSayCloseCut);
    audio().playEffect("scissor cut.mp3");
    cordScissorsBack->setOpacity(0);
    cordScissorsFront->setOpacity(0);
    scissors->setVisible(true);
    scissors->runAction(seq(delay(0.3), moveBy(0.3, {-100, 0})));
    umbilicalCord->setTexture("P1_Pipe1.png");
    umbilicalCord->runAction(seq(delay(0.5), fadeTo(0, 0)));
    holdTouchOFF(3);
    progressBarIn(1);
    audio().stopEffect(cryId);
    // The baby is carried off to the right; its way out ends the scissors' step.
    babySkeleton->runAction(seq(delay(0.4), moveTo(0.5, scaled(409.99f, 293.05f)),
                                ZorderChange::create(kBabyOnTopZ),
                                moveTo(0.5, scaled(1409.99f, 518.05f)), callToolComplete()));
    letGo(kScissors);
}

// ---------------------------------------------------------------- drag moves

void Phase1_BabyBornView::onMove(int t) {
    switch (t) {
        case kInjection:
            // Once a design is chosen the state is no longer fresh, and dragging the syringe does
            // nothing here.
            if (toolState[kInjection] == kFresh) dropOnSubPanelTarget(t);
            break;
        case kKnife:
            // The same drag means two things: a fresh knife goes to the sub-panel for its design,
            // a set one cuts.
            if (toolState[kKnife] == kFresh)
                dropOnSubPanelTarget(t);
            else if (toolState[kKnife] == kSet)
                cut();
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
        case kTongs:
            if (toolState[kTongs] == kFresh) placeTongs();
            break;
        case kScissors:
            if (toolState[kScissors] == kFresh) placeScissors();
            break;
        case kStapler:
            staple();
            break;
        default:
            break;
    }
}

void Phase1_BabyBornView::pour(int t) {
    if (!tipMeets(toolTarget)) return;
    bool gel = t == kGel;
    // The iodine uses the puddle as it was built. The gel reuses the same sprite, so picture, size
    // and place are reset first, with the puddle 50 below the target.
    if (gel) {
        liquidPuddle->setTexture("P1_liquid_2.png");
        liquidPuddle->setScale(0);
        liquidPuddle->setPosition(liquidPuddle->getPosition() - Vec2{0, 50 * designY()});
    }
    pourBottle(t, liquidPuddle, {.bottleAt = kBottlePours, .puddleDelay = gel ? 0.7 : 0.85});
}

void Phase1_BabyBornView::rub(int t) {
    if (!tipMeets(liquidPuddle)) return;
    // The puddle can be wider than the target, so the circling hint stays until the cotton reaches
    // the target itself.
    if (tipMeets(toolTarget)) hint->HideRoundHint1();
    // The prompt to spread it stops being asked for once the gel has almost faded, at opacity 9 or
    // less.
    if (t == kGelCotton && liquidPuddle->getOpacity() > 9) prompt(kSaySpreadGel);
    rubPuddle(t, liquidPuddle);
}

// Drawing starts from width 0 and full height, which together with the left anchor makes a dash
// grow to the right.
void Phase1_BabyBornView::drawLines() {
    // The step ends on the move after the one that draws the last line. Drawn from its left end.
    if (allDrawn(markerLines))
        stepDone(kMarker, 2);
    else
        drawMarkerLines(markerLines, {0, designY()});
}

void Phase1_BabyBornView::cut() {
    // The target moves for 0.5 s after each cut, and waiting for it to stop gives one cut per
    // stop, however many moves the finger sends.
    if (!tipMeets(toolTarget) || toolTarget->numberOfRunningActions() > 0) return;
    audio().playEffect("Knife.mp3");
    addRunOutParticles(kFountain, bodyLayer, toolTarget->getPosition(), 0.5f, kStepSpriteZ);
    stepCounter += 2;
    // The clamp keeps the index inside the path; the eleventh cut reaches 22, exactly the last
    // point.
    Vec2 next = knifePath[std::min(stepCounter, kPathPoints - 1)];
    toolTarget->runAction(moveTo(0.5, scaled(next)));
    float done = incisionBar->getPercentage();
    incisionBar->runAction(engine::ProgressFromTo::create(0.5, done, done + 9));
    // Ten cuts give 20 and return here. The eleventh gives 22, with the bar heading for 11 x 9 =
    // 99, so fillUp() supplies the last bit.
    if (stepCounter <= 21) return;

    // The eleventh cut: the incision is complete.
    fillUp(incisionBar);
    // The tongs' opening taps count in the same variable and expect to start from 0.
    stepCounter = 0;
    stepDone(kKnife);
    for (engine::Sprite* line : markerLines) line->setOpacity(0);
}

void Phase1_BabyBornView::placeTongs() {
    if (!tipMeets(toolTarget)) return;
    placeOnTarget(kTongs);
    // Ends the dragging: onMove() tests for a fresh state, so from here the tongs answer to taps.
    toolState[kTongs] = kSet;
    hint->BlinkHint(panelTools[kTongs]->getPosition() + kTongsPlacedBlink);
    progressBarIn();
}

void Phase1_BabyBornView::placeScissors() {
    if (!tipMeets(toolTarget)) return;
    placeOnTarget(kScissors, kScissorsOnCord);
    toolState[kScissors] = kSet;
    engine::Sprite* scissors = panelTools[kScissors];
    // The panel picture gives way to the two halves on the body, so that the cord can be seen
    // between them.
    scissors->setVisible(false);
    hint->BlinkHint(scissors->getPosition() + kScissorsBlink);
    cordScissorsBack->setOpacity(255);
    cordScissorsFront->setOpacity(255);
}

void Phase1_BabyBornView::staple() {
    // Checked before any pin is set, so the step ends on the move after the one that places the
    // last pin.
    bool allSet = true;
    for (engine::Sprite* pin : staplePins) allSet = allSet && opacity_state::isArmed(pin);
    if (allSet) {
        stopRedEffect();
        stepDone(kStapler, 2);
        return;
    }
    engine::Sprite* stapler = panelTools[kStapler];
    for (int i = 0; i < kPins; ++i) {
        engine::Sprite* pin = staplePins[i];
        // Pins may be done in any order, and one move can set several if the stapler's mouth
        // touches them together.
        if (opacity_state::isArmed(pin) || pin->numberOfRunningActions() > 0 || !tipMeets(pin))
            continue;
        audio().playEffect("Stapler Use.mp3");
        parkArrow(i);
        // A clack still running is left to finish instead of being started over by the next pin.
        if (stapler->numberOfRunningActions() == 0) {
            auto* clack =
                engine::Animation::createWithFiles({"Stepler_Open.png", "Stepler_Close.png"}, 0.1);
            stapler->runAction(engine::Animate::create(clack));
        }
        // Marked before its half-second pop from size 0, so the next move already skips this pin.
        opacity_state::arm(pin);
        pin->setScale(0);
        pin->runAction(easeBackOut(scaleTo(0.5, designX(), designY())));
        addRunOutParticles(kFountain, bodyLayer, pin->getPosition(), 0.5f, kStepSpriteZ);
    }
}

// ---------------------------------------------------------------- releases and completions

void Phase1_BabyBornView::knifeLineHint() {
    engine::Sprite* last = markerLines[kLines - 1];
    Vec2 from = toolTarget->getPosition() - Vec2{0, 80};
    // The last dash is placed by its left end, so its scaled width is added to reach the right end
    // of the line. The tilt is ignored.
    float endX = last->getPositionX() + last->getContentSize().width * designX();
    hint->OneWayHintAnimation(0, from.x, from.y, endX, last->getPositionY() - 80, 10000000, 1);
}

void Phase1_BabyBornView::onRelease(int t) {
    switch (t) {
        case kInjection:
        case kStapler:
            // Undoes the zoom made at the pick when the tool is dropped before its step got
            // anywhere.
            if (toolState[t] == kFresh) ViewZoomOut();
            break;
        case kKnife:
            if (toolState[kKnife] == kFresh) {
                ViewZoomOut();
            } else if (toolState[kKnife] == kSet) {
                // Mid-cut the knife goes back onto the cut, and the hand shows the rest of it.
                knifeLineHint();
                engine::Sprite* knife = panelTools[kKnife];
                // Stops any move already under way, so that it doesn't compete with the one onto
                // the cut.
                knife->stopAllActions();
                toolShadows[kKnife]->stopAllActions();
                Vec2 onCut =
                    bodyToPanel(toolTarget->getPosition()) + Vec2{toolSize(kKnife).width / 2, 0};
                knife->runAction(moveTo(0.5, onCut));
            }
            break;
        case kTongs:
            panelTools[kTongs]->setAnchorPoint({0.5f, 0.3f});
            if (toolState[kTongs] == kSet) {
                // Tongs already placed must stay in the wound, so whatever the release started on
                // them and their shadow is stopped.
                panelTools[kTongs]->stopAllActions();
                toolShadows[kTongs]->stopAllActions();
            }
            break;
        default:
            break;
    }
}

void Phase1_BabyBornView::onComplete(int t) {
    switch (t) {
        case kInjection:
        case kKnife:
        case kStapler:
            // The steps done in close-up go back to the full view after 1.5 s, leaving time to see
            // the result.
            scheduleOnce(&PanelToolScene::ViewZoomOut, 1.5);
            break;
        case kMarker:
            // The knife comes after the marker, so its designs are loaded as soon as the lines are
            // done.
            setSubPanelTexture(SubPanelCutter);
            break;
        case kTongs:
            panelTools[kTongs]->setAnchorPoint({0.5f, 0.3f});
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- the sub-panel

void Phase1_BabyBornView::onDesign(int kind, int design) {
    // The chosen design is applied to the syringe or to the knife, depending on the kind.
    dressWithDesign(kind, design, kInjection, {kKnife});
}

void Phase1_BabyBornView::onSubPanelClose(int kind) {
    // The kind arrives one higher than the SubPanel constant, hence the + 1 in both tests.
    if (kind == SubPanelInjection + 1) {
        readyWithDesign(kInjection);
        hintOntoTool(kInjection, 80);
    } else if (kind == SubPanelCutter + 1) {
        readyWithDesign(kKnife);
        // The cut must start at the beginning of knifePath, whatever earlier steps left in the
        // counter.
        stepCounter = 0;
        knifeLineHint();
    }
}
