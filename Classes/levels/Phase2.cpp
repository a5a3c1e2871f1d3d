/*
 * Plays a knee operation as a chain of numbered steps, with currentTool naming the step in hand.
 * Plat_In raises the plate with that step's panel tool, a touch swaps it for its moving twin, and
 * ccTouchesMoved drags the twin until a drop point, a rub, a mark, a cut or a stitch is reached.
 * The step's own code then animates the result and schedules Plat_Out, which raises currentTool
 * and schedules Plat_In again, until kEnd leads to Complete_View. Small state variables such as
 * cutterState, pluckerState and sanderState say what the next touch means, and most follow-ups are
 * timed delays that must agree with each other.
 */
#include "levels/Phase2.h"

#include <optional>
#include <string>

#include "actions/ImageChange.h"
#include "actions/SoundAction.h"
#include "core/GameApplication.h"
#include "core/GoogleAnalytics.h"
#include "core/demoClass.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "surgery/OpacityState.h"

using engine::Vec2;

namespace {

// How a step's destination is hinted once its tool is picked.
enum class Dest { None, Arrow, PickArrow, Circling, MarkArrows, StitchArrows };

// One step's fixed data, in design units that are scaled where they are used. A row with no
// pickHintTo, Dest::None and no dropTarget belongs to a step that has no tool to take from the
// plate, such as 11, 13 and 17.
struct StepRow {
    const char* panelPicture;
    const char* movingPicture;
    std::optional<Vec2> pickHintTo;
    Dest dest;
    Vec2 destAt;
    std::optional<Vec2> dropTarget;  // the moving tool's box must hold it
    const char* prompt;              // null: no prompt file
};

// One row per step, 0 to 17: panel and moving pictures, where the pick hand goes, the
// destination hint, the drop target and the prompt.
constexpr std::optional<Vec2> kNone = std::nullopt;
// clang-format off
const StepRow kStepTable[Phase2::kSteps] = {
    {"InjectionOnBody1.png", "InjectionOnBody1.png", Vec2{473, 642}, Dest::Arrow, {484, 662}, Vec2{484, 662}, "USE AN INJECTION .mp3"},
    {"Panel_Red_Bottal_withCap.png", "Panel_Red_Bottal.png", Vec2{440, 573}, Dest::Arrow, {406, 565}, Vec2{406, 565}, "APPLY SOME GEL .mp3"},
    {"Cotton_scissor.png", "Cotton_scissor.png", Vec2{399, 540}, Dest::Circling, {389, 487}, kNone, "USE THE COTTON .mp3"},
    {"Panel_Marker.png", "MarkerUse.png", Vec2{358, 772}, Dest::MarkArrows, {}, kNone, "MAKE A MARK .mp3"},
    {"Use_Cutter_10.png", "Use_Cutter_10.png", Vec2{358, 772}, Dest::Arrow, {358, 772}, Vec2{358, 772}, "MAKE A CUT CAREFULLY .mp3"},
    {"Panel_plaker.png", "Panel_plaker.png", Vec2{390, 513}, Dest::Arrow, {384, 501}, Vec2{384, 501}, "USE THE TONGS .mp3"},
    {"Ph2_patella_rotator_Panel.png", "ph2_Move_patella_rotator.png", Vec2{406, 543}, Dest::Arrow, {404, 555}, Vec2{404, 555}, "LET'S FIND THE BROEKEN BONE .mp3"},
    {"Plucker_Panel_1.png", "Plucker_Use_1_2.png", Vec2{401, 544}, Dest::Arrow, {401, 544}, Vec2{401, 544}, "USE THE TWEEZER.mp3"},
    {"Ph2_Panel_metter.png", "Ph2_use_metter1.png", Vec2{392, 542}, Dest::Arrow, {392, 542}, Vec2{392, 621}, "LET'S MEASURE THE LENGTH OF THE BONE .mp3"},
    {"Ph2_Panel_electricalBoneSaw.png", "Ph2_use_electricalBoneSaw_1.png", Vec2{545, 625}, Dest::PickArrow, {545, 625}, Vec2{538, 637}, "CUT THE INFECTED PART .mp3"},
    {"Ph2_Bone_Top_Belt.png", "Ph2_Bone_Top_Belt.png", Vec2{378, 545}, Dest::PickArrow, {378, 505}, Vec2{378, 545}, "COVER IT PROPERLY .mp3"},
    {"Ph2_Bone_Down_Belt.png", "Ph2_Bone_Down_Belt.png", kNone, Dest::None, {}, kNone, nullptr},
    {"Ph2_Bone_Down_Belt.png", "Ph2_Bone_Down_Belt.png", Vec2{365, 472}, Dest::PickArrow, {365, 472}, Vec2{365, 472}, "COVER IT AGAIN .mp3"},
    {"img-Hide.png", "img-Hide.png", kNone, Dest::None, {}, kNone, nullptr},
    {"Ph2_needle.png", "Ph2_Move_needle.png", Vec2{375, 541}, Dest::StitchArrows, {}, kNone, "STITCH IT UP .mp3"},
    {"Panel_Green_Bottal_WithCap.png", "Panel_Green_Bottal.png", Vec2{375, 541}, Dest::Arrow, {365, 472}, Vec2{406, 565}, "APPLY SOME CREAM .mp3"},
    {"Cotton_scissor.png", "Cotton_scissor.png", Vec2{375, 541}, Dest::Circling, {365, 472}, kNone, "SPREAD IT EVENLY WITH COTTON .mp3"},
    {"img-Hide.png", "img-Hide.png", kNone, Dest::None, {}, kNone, nullptr},
};
// clang-format on

const char* const kPraises[] = {
    "AWESOME .mp3",      "BRAVO .mp3",   "FANTASTIC .mp3", "GOOD 1.mp3",
    "GOOD JOB .mp3",     "GREAT .mp3",   "LOVELY .mp3",    "PERFECT .mp3",
    "THAT'S GREAT .mp3", "TOO GOOD.mp3", "VERY GOOD.mp3",  "WELL DONE .mp3",
};
// Derived from the array, so the random index in Appriciation stays in range when a praise is
// added or removed. With the twelve names here the index runs from 0 to 11.
constexpr unsigned kPraiseCount = sizeof kPraises / sizeof kPraises[0];

// Top to bottom of the cut.
const Vec2 kMarkPoints[Phase2::kMarks] = {{363, 756}, {367, 677}, {372, 598}, {377, 518},
                                          {379, 439}, {384, 364}, {388, 286}};
// Listed from the bottom of the wound (y 281) to the top (y 692), but sew takes them in whatever
// order the needle meets them.
const Vec2 kStitchPoints[Phase2::kStitches] = {
    {385, 281}, {382, 308}, {378, 339}, {378, 367}, {378, 399}, {380, 423}, {377, 452}, {376, 481},
    {372, 507}, {375, 540}, {372, 569}, {372, 596}, {370, 623}, {367, 656}, {366, 692}};

// How far each tongs arm moves in x when the claw reaches a count (steps 5 and 13).
struct ArmMove {
    // A relative step in design units, added to the arm's present x. The steps must balance over
    // the level: opening moves the right arm 8 + 30 + 2 + 53 = 93, and startKneeClose's 15 plus
    // the closing steps 53 + 15 + 5 + 5 = 78 bring it back by the same 93.
    float right;
    float left;
};
// Opening, by the new tap count 2 to 5.
const ArmMove kClawOpens[] = {{8, -12}, {30, -30}, {2, -2}, {53, -73}};
// Closing, by the new count 4 down to 1.
const ArmMove kClawCloses[] = {{-5, 5}, {-5, 5}, {-15, 15}, {-53, 53}};  // 1, 2, 3, 4

// The sander's grinding passes, five moves each after 0.3 s.
const Vec2 kFirstPass[5] = {{-5, -49}, {80, 5}, {10, 30}, {-30, -30}, {50, -30}};
// Relative moves, so this pass starts wherever the one before it ended. The first pass goes from
// (267, 531) by a total of (105, -74) to (372, 457), and this one adds (150, -14) to reach (522,
// 443).
const Vec2 kSecondPass[5] = {{-20, -9}, {100, 5}, {50, 30}, {-30, -20}, {50, -20}};
// Adds (130, -14) to the sander's place, ending near (652, 429), from where Sander_Task_Inc sends
// it 800 to the right and off the screen.
const Vec2 kThirdPass[5] = {{-20, -9}, {100, 5}, {30, 30}, {-30, -20}, {50, -20}};
// Shared by the three passes. They sum to 1.7 s, so with the 0.3 s lead-in of startGrinding each
// pass lasts 2 s.
const double kPassSeconds[5] = {0.5, 0.5, 0.3, 0.2, 0.2};

// A place far off the screen for nodes that are out of play, where no touch or drop point can fall
// inside their boxes. It is used unscaled, and in markPoints it also serves as the sign that a
// mark is already drawn, so both uses must keep the same value.
constexpr float kPark = 10000;
// The plate and the tools are anchored at their bottom centre, so this is where a picture's lower
// edge waits below the screen.
constexpr float kParkedY = -500;
constexpr float kPluckerParkedY = -800;
constexpr float kPlateX = 384;
constexpr float kRaisedY = 20;
constexpr float kRotatorRaisedY = -30;
// A tap above this height, while a design list is in, closes the list just as its ok button does.
// Taps below it are left to the list's own menus.
constexpr float kListLineY = 223;
// The knife and the plucker are drawn this far below the finger, so the finger does not cover the
// part that works.
constexpr float kHangsBelow = 180;
constexpr float kBodyScaleAtStart = 1.2f;
// While this time runs after a prompt or a praise, Appriciation stays silent. A step finished
// within three seconds of its prompt therefore gets no spoken praise.
constexpr double kVoiceBusySeconds = 3;
constexpr double kInputOnSeconds = 3;
constexpr unsigned kEndless = 2147483647;
// Added to the puddle's scale on both axes for each move event that rubs it, without design
// scaling. With designX at 1 the way from 0.5 to 1 takes about fifty moves; at 0.5 it runs from
// 0.25 to 0.5 and takes about twenty-five.
constexpr float kRubStep = 0.01f;
// Each of the seven marks uncovers an equal share of the cut picture, about 14.3 percent. The 7
// must agree with the number of entries in kMarkPoints.
constexpr float kCutPerMark = 100.0f / 7;
// Lies between six marks (85.7) and seven (100), so the last mark is needed, yet rounding in the
// summed shares cannot keep the cut from finishing.
constexpr float kCutComplete = 95;

constexpr int kBodyLayerZ = 1;
constexpr int kAlarmZ = 4;
// Above the body layer and the red alarm but below the plate and the upper bone view, so the blur
// covers the body while the tools and the bone stay sharp.
constexpr int kBlurZ = 5;
constexpr int kPanelZ = 6;
constexpr int kBoneViewUpperZ = 10;
constexpr int kBoneViewLowerZ = 5;
constexpr int kListZ = 20;
constexpr int kSawSparksZ = 20;
// Above the design lists at 20, so the tool whose design is being chosen stays visible in front of
// the list.
constexpr int kMovingToolZ = 21;
constexpr int kStreamZ = 22;
// Between the moving plucker at 21 and its arm at 23, so the piece is drawn in the grip, behind
// one picture and in front of the other.
constexpr int kLoosePieceZ = 22;
constexpr int kPluckerArmZ = 23;
constexpr int kPickHintZ = 25;
constexpr int kBodyHintZ = 10;
constexpr int kParticlesZ = 50;
constexpr int kSettingPanelZ = 100;
constexpr int kCommonParticleZ = 500;

const char* const kTap = "tap button.mp3";
const char* const kPlateSound = "panel Entry & Exit.mp3";
const char* const kClaw = "Skin pull With Claw.mp3";
const char* const kSawSound = "Bone Cutter 1.mp3";
const char* const kSanderSound = "Bone Cutter 2.mp3";
const char* const kBeltPut = "knee new put.mp3";

// Null for a step outside the table, so callers can pass currentTool without checking it first.
const StepRow* rowOf(int step) {
    if (step < 0 || step >= Phase2::kSteps) return nullptr;
    return &kStepTable[step];
}
}  // namespace

// ---------------------------------------------------------------- factory and accessors

Phase2::Phase2() : SurgeryScene(ScreenName::Level2) {}

// Gives back the reference taken by retain in Create_Injury. The pointer is still null when the
// build stopped before that point.
Phase2::~Phase2() {
    if (loosePiece) loosePiece->release();
}

// Null outside 0 to kSteps - 1, which is why the touch and plate code tests the result before
// using it.
engine::Sprite* Phase2::panelTool(int step) const {
    return step >= 0 && step < kSteps ? panelTools[step] : nullptr;
}
engine::Sprite* Phase2::movingTool(int step) const {
    return step >= 0 && step < kSteps ? movingTools[step] : nullptr;
}
// Counts from 1, like the numbers in the picture names: kneeLayer(7) is kneeLayers[6] and starts
// with Ph2_Injury_Diff_7.png. Other numbers give null.
engine::Sprite* Phase2::kneeLayer(int n) const {
    return n >= 1 && n <= kKneeLayers ? kneeLayers[n - 1] : nullptr;
}
bool Phase2::isStepDone(int step) const {
    return step >= 0 && step < kSteps && stepDone[step] != 0;
}
// A done step's panel tool is refused by the first touch test, even while its sprite is shown
// again on the plate.
void Phase2::setStepDone(int step) {
    if (step >= 0 && step < kSteps) stepDone[step] = 1;
}
// Reads where the panel tool is at this moment: on the raised plate during a step, below the
// screen after it. A move built from this keeps the value, so it has to be built before Plat_Out
// lowers the tool.
Vec2 Phase2::homeOf(int step) const {
    engine::Sprite* tool = panelTool(step);
    return tool ? tool->getPosition() : scaled(kPlateX, kParkedY);
}

// A move of zero length, so it can close a sequence: the node is hidden first and then leaves the
// reach of the box tests. The place is deliberately not scaled, to match kPark elsewhere.
engine::MoveTo* Phase2::park() const {
    return moveTo(0, {kPark, kPark});
}

// ---------------------------------------------------------------- build

bool Phase2::init() {
    // The build order matters: bodyLayer must exist before the background and the wound are added
    // to it, and the tools before createServices hangs sparks on the sander. False is returned
    // when the base layer or a service fails.
    if (!Layer::init()) return false;
    sendScreenName();  // before the bridge call, unlike the panel-tool levels
    demoClass::VESKPromotion_ShowHomeScreenPopup(false);
    setTouchEnabled(false);
    setKeypadEnabled(false);
    scheduleOnce(&Phase2::TouchEnable, kInputOnSeconds);
    scheduleOnce(&Phase2::KeyPadEnable, kInputOnSeconds);

    bodyLayer = engine::Layer::create();
    addChild(bodyLayer, kBodyLayerZ);

    // Runs as its file says, for the life of the scene.
    commonParticle = engine::ParticleSystem::create("PhaseCoomonParticle.plist");
    commonParticle->setScale(designX(), designY());
    commonParticle->setPosition(scaled(384, 512));
    addChild(commonParticle, kCommonParticleZ);

    background = engine::Sprite::create("Ph2_BG_ipad.png");
    background->setPosition(scaled(384, 512));
    background->setScale(designX(), designY());
    bodyLayer->addChild(background, 0);

    redAlarm = engine::Sprite::create("img_REdpart.png");
    redAlarm->setPosition(scaled(384, 512));
    redAlarm->setScale(designX(), designY());
    addChild(redAlarm, kAlarmZ);
    // Pulses between opacity 100 and 255, one second per round, with no end of its own. It runs
    // until inject stops it and fades the alarm out.
    redAlarm->runAction(engine::RepeatForever::create(
        seq(engine::FadeTo::create(0.5, 100), engine::FadeTo::create(0.5, 255))));
    scheduleOnce(&Phase2::Start_Ambulance, 0.1);

    blurOverlay = engine::Sprite::create("image_Blur.png");
    blurOverlay->setPosition(scaled(384, 512));
    blurOverlay->setScale(designX(), designY());
    // Starts fully transparent. measure fades it in behind the bone views and the knee-closing
    // step fades it out again.
    blurOverlay->setOpacity(0);
    addChild(blurOverlay, kBlurZ);

    Create_Plat();
    Create_Injection_Scroll();
    Create_Cutter_Scroll();
    Create_Plucker_Scroll();
    Create_Tools_Panel();
    Create_Tools_Move();
    Create_Injury();
    Create_Top_Bone();
    Create_Down_Bone();
    if (!createServices()) return false;

    // These three are stored already scaled, unlike the table's drop targets, so dropIfOn is
    // called with design false for them. Scaling them twice would move the target on screens where
    // the factors are not 1.
    dropPoints[kInjection] = scaled(484, 662);
    dropPoints[kGel] = scaled(406, 565);
    dropPoints[kCotton] = scaled(406, 565);

    // The level opens with the body enlarged, and Start_View schedules the zoom out for the moment
    // the plate first comes in, 2.5 s after the build.
    bodyLayer->setScale(kBodyScaleAtStart);
    scheduleOnce(&Phase2::Start_VOcal, secondsOf(0.2f));
    scheduleOnce(&Phase2::Start_View, 1.5);
    return finishBuild();
}

void Phase2::Create_Plat() {
    toolPlate = engine::Sprite::create("Panel_plate.png");
    toolPlate->setAnchorPoint({0.5f, 0});
    toolPlate->setScale(designX(), designY());
    toolPlate->setPosition(scaled(kPlateX, kParkedY));
    addChild(toolPlate, kPanelZ);
}

// Makes one sprite for every step, including those with nothing to pick, so that the step number
// can be used directly as the index.
void Phase2::Create_Tools_Panel() {
    for (int step = 0; step < kSteps; ++step) {
        auto* tool = engine::Sprite::create(kStepTable[step].panelPicture);
        tool->setAnchorPoint({0.5f, 0});
        tool->setScale(designX(), designY());
        tool->setPosition(scaled(kPlateX, kParkedY));
        addChild(tool, kPanelZ);
        panelTools[step] = tool;
    }
    // One cap serves both bottles, gel and cream. It stays hidden until pick makes it hop off.
    bottleCap = engine::Sprite::create("Panel_Bottal_Cap.png");
    bottleCap->setAnchorPoint({0.5f, 0});
    bottleCap->setScale(designX(), designY());
    bottleCap->setPosition(scaled(385, 207));
    bottleCap->setVisible(false);
    addChild(bottleCap, kPanelZ);
}

// The dragged twins of the panel tools, again one per step. They wait below the screen and are
// placed under the finger by pick.
void Phase2::Create_Tools_Move() {
    for (int step = 0; step < kSteps; ++step) {
        auto* tool = engine::Sprite::create(kStepTable[step].movingPicture);
        tool->setAnchorPoint({0.5f, 0});
        tool->setScale(designX(), designY());
        tool->setPosition(scaled(kPlateX, step == kPlucker ? kPluckerParkedY : kParkedY));
        addChild(tool, kMovingToolZ);
        movingTools[step] = tool;
    }
    // The plucker is made of two pictures that always need the same position; code that moves
    // movingTool(kPlucker) while it is in use has to move this one as well.
    pluckerArm = engine::Sprite::create("Plucker_Use_1_1.png");
    pluckerArm->setAnchorPoint({0.5f, 0});
    pluckerArm->setScale(designX(), designY());
    pluckerArm->setPosition(scaled(kPlateX, kPluckerParkedY));
    addChild(pluckerArm, kPluckerArmZ);

    // The sander is not taken from the plate and has no step number. It has its own state,
    // sanderState, and its own touch tests.
    sander = engine::Sprite::create("Ph2_sander-off.png");
    sander->setAnchorPoint({0.5f, 0});
    sander->setScale(designX(), designY());
    sander->setPosition(scaled(kPlateX, kParkedY));
    addChild(sander, kMovingToolZ);
}

void Phase2::Create_Injury() {
    // Pieces of the body are children of bodyLayer, so they zoom with it. They are hidden unless
    // asked otherwise, and later steps show them.
    auto body = [this](const char* file, Vec2 p, int z, bool visible = false) {
        auto* s = engine::Sprite::create(file);
        s->setPosition(scaled(p.x, p.y));
        s->setScale(designX(), designY());
        s->setVisible(visible);
        bodyLayer->addChild(s, z);
        return s;
    };
    // Kept visible at scale 0 instead of hidden: dropBottle grows the puddle to half size and rub
    // takes it from there to full size.
    gelPuddle = body("Ph2_Liquid.png", {380, 518}, 2, true);
    gelPuddle->setScale(0);
    // Layer 6 puts the cream above the stitches at 5 and the knee layers at 4, while the gel at 2
    // lies under the cut and the wound at 3.
    creamPuddle = body("Ph2_Liquid_blue.png", {380, 518}, 6, true);
    creamPuddle->setScale(0);

    auto stream = [this](const char* file) {
        auto* s = engine::ParticleSystem::create(file);
        s->setScale((designX() + designY()) / 2);
        s->setRotation(-90);
        s->setPosition(scaled(434, 680));
        // A particle system may run as soon as it is created, so it is stopped here and started by
        // resetSystem when a bottle is dropped.
        s->stopSystem();
        addChild(s, kStreamZ);
        return s;
    };
    gelStream = stream("RedLiquid.plist");
    creamStream = stream("GreenLiquid.plist");

    for (int i = 0; i < kMarks; ++i) {
        // A copy of the mark's place used for the hints alone. Drawing a mark overwrites this
        // copy, while the sprite stays where it is for the knife.
        markPoints[i] = scaled(kMarkPoints[i].x, kMarkPoints[i].y);
        markerLines[i] = body("Ph2_marker_Single.png", kMarkPoints[i], 2);
    }

    cutReveal = engine::ProgressTimer::create(engine::Sprite::create("Ph2_injury1.png"));
    cutReveal->setType(engine::ProgressTimer::Type::Bar);
    // With the midpoint at the top edge and change in height only, the picture is uncovered from
    // the top downward, the same way the marks are cut.
    cutReveal->setMidpoint({0.5f, 1});
    cutReveal->setBarChangeRate({0, 1});
    cutReveal->setPercentage(0);
    cutReveal->setScale(designX(), designY());
    cutReveal->setPosition(scaled(398, 514));
    bodyLayer->addChild(cutReveal, 3);

    // The full wound, hidden until finishCut swaps it for cutReveal. Its texture later steps
    // through the Ph2_injury pictures as the claw opens and closes.
    kneeWound = body("Ph2_injury1.png", {397, 509}, 3);
    for (int n = 1; n <= kKneeLayers; ++n)
        kneeLayers[n - 1] = body(numbered("Ph2_Injury_Diff_%d.png", n).c_str(), {402, 505}, 4);

    // Anchored at the bottom centre, so the positions given here are the lower ends of the three
    // pieces.
    auto claw = [&](const char* file, Vec2 p) {
        engine::Sprite* s = body(file, p, 4);
        s->setAnchorPoint({0.5f, 0});
        return s;
    };
    clawCentre = claw("Ph2_Plucker_Move_1.png", {455, 225});
    clawRight = claw("Ph2_Plucker_Move_2.png", {408, 258});
    clawLeft = claw("Ph2_Plucker_Move_3.png", {343, 260});

    progressBarFrame = body("Ph2_Progress_Top_Back.png", {391, 863}, 5);
    progressBar =
        engine::ProgressTimer::create(engine::Sprite::create("Ph2_Progress_Top_Fill.png"));
    progressBar->setType(engine::ProgressTimer::Type::Bar);
    // The midpoint on the left edge and change in width only make this bar fill from left to
    // right.
    progressBar->setMidpoint({0, 1});
    progressBar->setBarChangeRate({1, 0});
    progressBar->setPercentage(0);
    progressBar->setScale(designX(), designY());
    progressBar->setPosition(scaled(391, 863));
    progressBar->setVisible(false);
    bodyLayer->addChild(progressBar, 6);

    // The same picture at the same place as knee layer 6, but a child of the scene, so it can be
    // carried in front of the plucker. dropPlucker swaps the two without a visible jump.
    loosePiece = engine::Sprite::create("Ph2_Injury_Diff_6.png");
    // Keeps the piece alive when carryLoosePiece takes it off the scene before adding it to the
    // plucker. Without this reference the removal could delete it. The destructor releases it.
    loosePiece->retain();
    loosePiece->setScale(designX(), designY());
    loosePiece->setPosition(scaled(402, 505));
    loosePiece->setVisible(false);
    addChild(loosePiece, kLoosePieceZ);

    for (int i = 0; i < kStitches; ++i)
        stitchPoints[i] = body("Ph2_Stiches.png", kStitchPoints[i], 5);
}

// The pieces are placed for a view standing at (0, 0), while the view itself waits 1200 above the
// screen until Top_Bone_In slides it down.
void Phase2::Create_Top_Bone() {
    upperBoneView = engine::Layer::create();
    upperBoneView->setPosition(scaled(0, 1200));
    addChild(upperBoneView, kBoneViewUpperZ);
    auto piece = [this](const char* file, Vec2 p, int z) {
        auto* s = engine::Sprite::create(file);
        s->setScale(designX(), designY());
        s->setPosition(scaled(p.x, p.y));
        upperBoneView->addChild(s, z);
        return s;
    };
    upperBone = piece("Ph2_Bone_Top_1.png", {384, 1024}, 1);
    // Hung from its upper edge at y 1024, the top of the design screen.
    upperBone->setAnchorPoint({0.5f, 1});
    firstCutPiece = piece("Ph2_Bone_Top_Cut_1.png", {384, 512}, 2);
    firstCutPiece->setVisible(false);
    secondCutPiece = piece("Ph2_Bone_Top_Cut_2.png", {384, 512}, 2);
    secondCutPiece->setVisible(false);
    upperBelt = piece("Ph2_Bone_Top_Belt.png", {366, 550}, 2);
    upperBelt->setVisible(false);
}

// The counterpart of the upper view, waiting 1300 below the screen, with the bone anchored at its
// lower edge.
void Phase2::Create_Down_Bone() {
    lowerBoneView = engine::Layer::create();
    lowerBoneView->setPosition(scaled(0, -1300));
    addChild(lowerBoneView, kBoneViewLowerZ);
    lowerBone = engine::Sprite::create("Ph2_Bone_Down_1.png");
    lowerBone->setAnchorPoint({0.5f, 0});
    lowerBone->setScale(designX(), designY());
    lowerBone->setPosition(scaled(384, -3));
    lowerBoneView->addChild(lowerBone, 1);
    lowerBelt = engine::Sprite::create("Ph2_Bone_Down_Belt.png");
    lowerBelt->setScale(designX(), designY());
    lowerBelt->setPosition(scaled(381, 505));
    lowerBelt->setVisible(false);
    lowerBoneView->addChild(lowerBelt, 2);
}

// Creates the hints, particles and settings panel that touch handling uses without further checks.
// Any failure returns false and makes init fail, so the level does not start half built.
bool Phase2::createServices() {
    if (!addHintAndParticles(kPickHintZ, kParticlesZ)) return false;
    // The base's hint is a child of the scene and is used for the plate, the tools and the bone
    // views. destHint is a child of bodyLayer and follows the body's zoom.
    pickHint = hint;
    destHint = HintAnimation::create();
    if (!destHint) return false;
    bodyLayer->addChild(destHint, kBodyHintZ);
    for (auto& h : markHints) {
        h = HintAnimation::create();
        if (!h) return false;
        bodyLayer->addChild(h, kBodyHintZ);
    }
    for (auto& h : stitchHints) {
        h = HintAnimation::create();
        if (!h) return false;
        bodyLayer->addChild(h, kBodyHintZ);
    }

    sawSparks = engine::ParticleSystem::create("Bone_Cut_Particle.plist");
    sawSparks->setScale((designX() + designY()) / 2);
    // Parked and hidden, since the system may already be emitting. The saw code gives it a place
    // along the blade before showing it.
    sawSparks->setPosition({kPark, kPark});
    sawSparks->setVisible(false);
    addChild(sawSparks, kSawSparksZ);
    sanderSparks = engine::ParticleSystem::create("Bone_Cut_Particle.plist");
    // Relative to the sander, its parent, so the sparks follow each grinding move without actions
    // of their own.
    sanderSparks->setPosition({66, 0});
    sanderSparks->setVisible(false);
    sander->addChild(sanderSparks, -1);

    return addSettingPanel(kSettingPanelZ, true);
}

// ---------------------------------------------------------------- start

// The opening prompt sets neither the busy voice nor the prompt id: the first step's prompt
// does not cut it.
void Phase2::Start_VOcal(float) {
    audio().playEffect("LET'S PEFORM A KNEE SURGERY.mp3");
}

void Phase2::Start_Ambulance(float) {
    audio().playEffect("Ambulance Sound.mp3");
}

void Phase2::Start_View(float) {
    scheduleOnce(&Phase2::View_Zoom_Out, 1);
    scheduleOnce(&Phase2::Plat_In, 1);
}

void Phase2::View_Zoom_In() {
    ViewZoomIn();
}

// Takes the scheduler's time argument so that it can be run after a delay; sendToolHome also calls
// it directly.
void Phase2::View_Zoom_Out(float) {
    ViewZoomOut();
}

// ---------------------------------------------------------------- the step cycle

void Phase2::Plat_In(float) {
    engine::debugLog("Current_Tool %d", currentTool);
    // Past the last step no plate is raised, and the closing view follows a second later.
    if (currentTool >= kEnd) {
        scheduleOnce(&Phase2::Complete_View, 1);
        return;
    }
    audio().playEffect(kPlateSound);
    toolPlate->runAction(moveTo(0.5, scaled(kPlateX, 0)));
    // The tool travels with the plate for the same 0.5 s and stops a little above its lower edge.
    // The rotator stops lower, at -30 instead of 20.
    if (engine::Sprite* tool = panelTool(currentTool))
        tool->runAction(
            moveTo(0.5, scaled(kPlateX, currentTool == kRotator ? kRotatorRaisedY : kRaisedY)));
    Show_Hint_Pick(currentTool);
}

// Ends the current step: the plate and its tool are lowered, then the step number goes up and the
// next plate is scheduled. The tool is looked up before currentTool changes, otherwise the wrong
// sprite would be lowered.
void Phase2::Plat_Out(float) {
    audio().playEffect(kPlateSound);
    toolPlate->runAction(moveTo(0.5, scaled(kPlateX, kParkedY)));
    if (engine::Sprite* tool = panelTool(currentTool))
        tool->runAction(moveTo(0.5, scaled(kPlateX, kParkedY)));
    // A tool picked again after its step and still held goes home with its step, so it is
    // never dragged as the next step's tool.
    if (isToolHeld) {
        // Cleared before the tool starts home, so a finger still on the screen cannot drag it
        // against the move.
        isToolHeld = 0;
        if (engine::Sprite* held = movingTool(currentTool)) goHome(held, currentTool, false);
    }
    if (currentTool == kUpperBelt) return;  // the sander's last pass moves on
    ++currentTool;
    // The lowering takes 0.5 s, so the next tool rises half a second after this one has gone.
    scheduleOnce(&Phase2::Plat_In, 1);
}

void Phase2::Complete_View(float) {
    Hide_All_Hint();
    settingPanel->isLevelComplete = true;
    settingPanel->OpenSettingPanel();
    particles->ResetParticle(true, scaled(384, 512), 0, true);
    audio().playEffect("YOU HAVE PERFORMED A GREAT SURGERY WELL DONE .mp3");
}

// ---------------------------------------------------------------- hints

void Phase2::Show_Hint_Pick(int step) {
    // For the knee-closing step this call does more than hint: it sets kneeCloseState to 1, which
    // makes the rotator answer a tap, and clears the blur. Nothing is taken from the plate in that
    // step, so this is where it begins.
    if (step == kKneeClose) {
        kneeCloseState = 1;
        blurOverlay->runAction(fadeOut(1));
        pickHint->BlinkHint(scaled(144, 630));
        return;
    }
    const StepRow* row = rowOf(step);
    // Steps without a pick point show no hand.
    if (!row || !row->pickHintTo) return;
    // The hand runs from the tool's place on the plate to the step's target. The coordinates are
    // passed one by one, so each is scaled here by its own axis.
    pickHint->OneWayHintAnimation(1, 380 * designX(), 97 * designY(),
                                  row->pickHintTo->x * designX(), row->pickHintTo->y * designY(),
                                  kEndless, 2);
}

// Called from pick, so it runs again each time a dropped tool is taken up. The marks and stitches
// are filtered below, and only the unfinished ones get an arrow.
void Phase2::Show_Hint_dest(int step) {
    const StepRow* row = rowOf(step);
    if (!row || row->dest == Dest::None) return;
    Vec2 p = scaled(row->destAt.x, row->destAt.y);
    switch (row->dest) {
        case Dest::Arrow:
            destHint->ShowTapHintArrow(p, 180, 0);
            break;
        case Dest::PickArrow:
            // These targets lie on the bone views, which are children of the scene, so the scene's
            // hint is used and not the one that zooms with the body.
            pickHint->ShowTapHintArrow(p, 180, 0);
            break;
        case Dest::Circling:
            destHint->RoundHint1(p, 0, 0.6f);
            break;
        case Dest::MarkArrows:
            // A drawn mark has its point moved to kPark, so picking the marker again points at the
            // missing marks alone.
            for (int i = 0; i < kMarks; ++i)
                if (markPoints[i] != Vec2{kPark, kPark})
                    markHints[i]->ShowTapHintArrow(markPoints[i], 90, 0);
            break;
        case Dest::StitchArrows:
            // A sewn stitch is no longer armed and gets no arrow. The arrow stands 20 units to the
            // left of the stitch, clear of it.
            for (int i = 0; i < kStitches; ++i)
                if (opacity_state::isArmed(stitchPoints[i]))
                    stitchHints[i]->ShowTapHintArrow(
                        stitchPoints[i]->getPosition() - Vec2{20 * designX(), 0}, 90, 0);
            break;
        case Dest::None:
            break;
    }
}

void Phase2::Show_Cutter_Hint(float) {
    // Read when the timer fires, not when the knife is let go: letGoKnife waits 0.5 s and the
    // knife's return takes 0.3 s, so this is its resting place.
    Vec2 k = movingTool(kKnife)->getPosition();
    destHint->OneWayHintAnimation(0, k.x - 30 * designX(), k.y - 50 * designY(),
                                  k.x + 20 * designX(), 217 * designY(), kEndless, 2);
}

// Clears every kind of hint on both general hints, whichever was showing, so callers need not know
// what the step displayed. It also clears the arrows of marks and stitches not yet done.
void Phase2::Hide_All_Hint() {
    for (HintAnimation* h : {pickHint, destHint}) {
        h->HideArrowHint();
        h->HideHint();
        h->HideRoundHint();
        h->HideRoundHint1();
    }
    // The mark and stitch hints are never given the RoundHint1 circle, so that one is not hidden
    // here.
    auto hideTapHints = [](HintAnimation* h) {
        if (!h) return;
        h->HideArrowHint();
        h->HideHint();
        h->HideRoundHint();
    };
    for (HintAnimation* h : markHints) hideTapHints(h);
    for (HintAnimation* h : stitchHints) hideTapHints(h);
}

// ---------------------------------------------------------------- prompts and sounds

void Phase2::PLay_Vocal(int step) {
    // Steps outside the prompt range are ignored, and checkVocalOnce decides whether this step may
    // still speak, since pick calls this on every pick-up.
    if (step < 0 || step >= kPromptSteps || !checkVocalOnce(step)) return;
    isVoiceBusy = 1;
    scheduleOnce(&Phase2::Reset_Vocal, kVoiceBusySeconds);
    // A praise or an earlier prompt still sounding is cut off, so two voices do not overlap.
    audio().stopEffect(praiseEffectId);
    audio().stopEffect(promptEffectId);
    if (const char* prompt = kStepTable[step].prompt) promptEffectId = audio().playEffect(prompt);
}

void Phase2::Appriciation() {
    // Shares the busy flag with the prompts: a praise is dropped, not queued, when something was
    // said in the last three seconds.
    if (isVoiceBusy) return;
    isVoiceBusy = 1;
    scheduleOnce(&Phase2::Reset_Vocal, kVoiceBusySeconds);
    praiseEffectId = audio().playEffect(kPraises[engine::platformRandom() % kPraiseCount]);
}

void Phase2::Reset_Vocal(float) {
    isVoiceBusy = 0;
}

// Turns a stream of move events into a repeated sound. A delay run on the background acts as the
// timer, so with 0.8 s a rub sounds at most once in that time. Another action run on the
// background would silence these sounds for as long as it lasted.
void Phase2::PlaySfxContinous(const char* file, float seconds) {
    if (background->numberOfRunningActions() > 0) return;
    audio().playEffect(file);
    background->runAction(delay(secondsOf(seconds)));
}

void Phase2::Tap_Sound() {
    audio().playEffect(kTap);
}

void Phase2::burst(Vec2 p, float after) {
    particles->ResetParticle(false, p, after, true);
}

// The tool stops and goes back to its panel tool's place, hides there and is parked.
void Phase2::goHome(engine::Sprite* tool, int step, bool eased, double after) {
    tool->stopAllActions();
    // The target is taken now, before any delay, so the tool returns to the plate's place as it
    // was when the step ended.
    engine::ActionInterval* move = moveTo(0.5, homeOf(step));
    if (eased) move = easeBackOut(move);
    if (after > 0)
        tool->runAction(seq(delay(after), move, hide(), park()));
    else
        tool->runAction(seq(move, hide(), park()));
}

// The immediate form of park, for nodes that have to be out of reach before the next touch is
// tested.
void Phase2::parkNode(engine::Node* node) {
    node->setPosition({kPark, kPark});
}

void Phase2::showSettings() {
    if (settingPanel && settingPanel->panelMenu) settingPanel->ShowSettingPanel();
}

void Phase2::hideSettings() {
    if (settingPanel && settingPanel->panelMenu) settingPanel->HideSettingPanel();
}

// ---------------------------------------------------------------- touch began

void Phase2::convertTouch(const engine::TouchSet& touches) {
    // Works with one point per event, the first touch of the set; other fingers in the same event
    // are not looked at. The point is in the scene's space.
    touchPoint = convertToNodeSpace(touches.front()->getLocation());
}

// False for a missing node. The box is in the space of the node's parent and ignores visibility,
// so hidden tools have to be parked or guarded by a state flag to stay out of play.
bool Phase2::holds(const engine::Node* node) const {
    return node && node->getBoundingBox().containsPoint(touchPoint);
}

// Both groups of tests run for the same touch, even when the first group has acted. A state set by
// the first is therefore already seen by the second.
void Phase2::ccTouchesBegan(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    convertTouch(touches);
    runExclusiveTests();
    runFirstMatchingTest();
}

// Tests 1 to 11: at most one of them acts.
bool Phase2::runExclusiveTests() {
    engine::Sprite* tool = panelTool(currentTool);
    // The panel tool has the first claim on a touch. pick marks the tool as placed, so it is not
    // armed again until it has come home and fadeIn(0) has restored its opacity.
    if (holds(tool) && opacity_state::isArmed(tool) && !isStepDone(currentTool)) {
        pick();
    } else if (isInjectionListOpen && touchPoint.y > kListLineY * designY()) {
        // Goes the same way as the ok button, so leaving the list by a tap keeps the design chosen
        // so far.
        closeInjectionList();
    } else if (injectionReady && holds(movingTool(kInjection))) {
        inject();
    } else if (isCutterListOpen && touchPoint.y > kListLineY * designY()) {
        Tap_Sound();
        closeCutterList();
    } else if (cutterState == 1 && holds(movingTool(kKnife))) {
        takeKnife();
    } else if (clawTaps >= 1 && clawTaps <= 4 && holds(clawCentre)) {
        // clawTaps is 1 once the tongs are set and goes up with each tap, so four taps are
        // accepted, the last one taking it from 4 to 5.
        openClaw();
    } else if (rotatorReady) {
        // There is no box test here: once the rotator has been dropped, the next touch that
        // reaches this test moves it aside, wherever it lands.
        moveRotatorAside();
    } else if (isPluckerListOpen && touchPoint.y > kListLineY * designY()) {
        Tap_Sound();
        closePluckerList();
    } else if (pluckerState == 1 && holds(movingTool(kPlucker))) {
        takeLoosePiece();
    } else if (meterReady && holds(movingTool(kMeter))) {
        measure();
    } else if (sawReady && holds(movingTool(kSaw))) {
        secondSawCut();
    } else {
        return false;
    }
    return true;
}

// Tests 12 to 17: the first that matches acts.
void Phase2::runFirstMatchingTest() {
    // A sander that is sliding in, returning or grinding has running actions and ignores touches,
    // so a pass cannot be started twice.
    bool sanderStill = holds(sander) && sander->numberOfRunningActions() == 0;
    if (sanderState == 1 && sanderStill) {
        grabSander();
    } else if (sanderState == 2 && sanderStill) {
        startFirstPass();  // a second finger on the held sander
    } else if ((sanderState == 3 || sanderState == 4) && sanderStill) {
        grindPass(sanderState);
    } else if (kneeCloseState == 1 && holds(movingTool(kRotator))) {
        startKneeClose();
    } else if (kneeCloseCount >= 2 && kneeCloseCount <= 5 && holds(clawCentre)) {
        // kneeCloseCount starts at 5 and each tap lowers it, so the taps at 5, 4, 3 and 2 are
        // accepted and at 1 the claw is gone.
        closeClaw();
    }
}

// Swaps the plate's tool for its moving twin under the finger. The old actions of both are stopped
// first, because a tool still flying home would otherwise be hidden and parked while it is held.
void Phase2::pick() {
    // The settings stay out of the way while a finger is at work; ccTouchesEnded brings them back.
    hideSettings();
    Tap_Sound();
    isToolHeld = 1;
    PLay_Vocal(currentTool);
    engine::Sprite* tool = panelTool(currentTool);
    tool->stopAllActions();
    // Hiding alone would not stop a second pick, since the box test ignores visibility. Marking it
    // as placed does.
    opacity_state::markPlaced(tool);
    tool->setVisible(false);
    engine::Sprite* moving = movingTool(currentTool);
    moving->stopAllActions();
    moving->setVisible(true);
    moving->setPosition(touchPoint);
    Show_Hint_dest(currentTool);
    // The body is enlarged for these steps, and it is zoomed out again by sendToolHome or by the
    // step's end.
    if (currentTool == kInjection || currentTool == kCotton || currentTool == kCreamCotton)
        View_Zoom_In();
    // The cap hops from the bottle to (228, 65) on the plate. dropBottle and sendToolHome both
    // start the way back from that same point.
    if (currentTool == kGel || currentTool == kCream) {
        bottleCap->stopAllActions();
        bottleCap->setPosition(scaled(385, 207));
        bottleCap->setVisible(true);
        bottleCap->runAction(engine::JumpTo::create(0.5, scaled(228, 65), 100, 1));
    }
}

// ---------------------------------------------------------------- touch moved

void Phase2::ccTouchesMoved(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    convertTouch(touches);
    // A held tool goes first; the sander is dragged only while its own held flag is set, so a
    // stray move does not shift it.
    if (isToolHeld)
        dragHeldTool();
    else if (sanderState == 2 && isSanderHeld)
        dragSander();
}

// Runs for each move event and also decides whether the step's goal is reached. Tools with a drop
// point act on the first move that covers it, without waiting for the finger to lift.
void Phase2::dragHeldTool() {
    engine::Sprite* tool = movingTool(currentTool);
    if (!tool) return;
    switch (currentTool) {
        case kCotton:
            // The cotton has no drop point. Its work is counted in moves made over the puddle.
            tool->setPosition(touchPoint);
            rub(gelPuddle, "Cotton_scissor_withLiquid.png");
            return;
        case kCreamCotton:
            tool->setPosition(touchPoint);
            rub(creamPuddle, "Cotton_scissor_withLiquid_Blue.png");
            return;
        case kMarker:
            tool->setPosition(touchPoint);
            drawMarks();
            return;
        case kKnife:
            tool->setPosition(touchPoint - Vec2{0, kHangsBelow * designY()});
            // The knife is dragged twice in its step: first from the plate to the body, where the
            // drop opens the list, and after the list has closed along the marks, with cutterState
            // at 2.
            if (cutterState == 2)
                cutMarks();
            else
                dropIfOn(kKnife, *kStepTable[kKnife].dropTarget);
            return;
        case kPlucker:
            // State 2 means the piece is in the grip and the plucker's two pictures and the piece
            // have to move together. Before that the plucker is an ordinary tool on its way to the
            // drop point.
            if (pluckerState == 2) {
                carryLoosePiece();
                return;
            }
            tool->setPosition(touchPoint - Vec2{0, kHangsBelow * designY()});
            dropIfOn(kPlucker, *kStepTable[kPlucker].dropTarget);
            return;
        case kNeedle:
            tool->setPosition(touchPoint);
            sew();
            return;
        default:
            tool->setPosition(touchPoint);
            // Steps 0 and 1 use the points already scaled by init, hence false; later steps take
            // theirs from the table in design units. A row without a target is just dragged.
            if (currentTool < kMarker && currentTool != kCotton)
                dropIfOn(currentTool, dropPoints[currentTool], false);
            else if (const StepRow* row = rowOf(currentTool); row && row->dropTarget)
                dropIfOn(currentTool, *row->dropTarget);
    }
}

// `target` in design units, or already scaled (the drop points of steps 0 to 2).
void Phase2::dropIfOn(int step, Vec2 target, bool design) {
    if (design) target = scaled(target);
    // The whole box of the tool counts, not its tip, so a large tool is accepted as soon as some
    // part of its rectangle covers the point.
    if (movingTool(step)->getBoundingBox().containsPoint(target)) onDrop(step);
}

// Each branch clears isToolHeld, directly or in the function it calls. Without that the next move
// event would drop the same tool again.
void Phase2::onDrop(int step) {
    switch (step) {
        case kInjection:
            dropInjection();
            break;
        case kGel:
        case kCream:
            dropBottle(step);
            break;
        // The drop does not finish this step. It opens the design list, and the cut becomes
        // possible when the list is closed.
        case kKnife: {
            Appriciation();
            Tap_Sound();
            Hide_All_Hint();
            isToolHeld = 0;
            engine::Sprite* knife = movingTool(kKnife);
            knife->stopAllActions();
            knife->setPosition(scaled(431, 766));
            Show_Cutter_In();
            break;
        }
        case kTongs:
            dropTongs();
            break;
        case kRotator:
            dropRotator();
            break;
        case kPlucker:
            dropPlucker();
            break;
        case kMeter:
            dropMeter();
            break;
        case kSaw:
            dropSaw();
            break;
        case kUpperBelt:
            dropUpperBelt();
            break;
        case kLowerBelt:
            dropLowerBelt();
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- steps 0 and 1, 15

void Phase2::dropInjection() {
    Appriciation();
    Tap_Sound();
    isToolHeld = 0;
    Hide_All_Hint();
    engine::Sprite* injection = movingTool(kInjection);
    injection->stopAllActions();
    injection->setPosition(scaled(549, 659));
    Show_Inj_In();
    // The step counts as done before the injection is given, so the plate's tool cannot be picked
    // again while the list is open.
    setStepDone(kInjection);
}

void Phase2::inject() {
    // The endless pulse must be stopped first, or it would go on changing the opacity against the
    // fade.
    redAlarm->stopAllActions();
    redAlarm->runAction(fadeOut(1));
    hideSettings();
    audio().playEffect("Injection.mp3");
    injectionReady = 0;
    Hide_All_Hint();
    engine::Sprite* injection = movingTool(kInjection);
    // selectedInjection counts from 0 and the pictures from 1: design 2 shows
    // InjectionOnBody3_1.png.
    injection->setTexture(numbered("InjectionOnBody%d_1.png", selectedInjection + 1));
    // Half a second of delay and half a second of travel bring the syringe back at 1 s, the moment
    // the panel tool is shown again and the plate goes out.
    goHome(injection, kInjection, false, 0.5);
    panelTool(kInjection)->runAction(seq(delay(1), show(), call(&Phase2::platOutNow)));
    burst(scaled(556, 725), 1);
    scheduleOnce(&Phase2::View_Zoom_Out, 1);
}

// Serves the gel and the cream, which differ in stream, puddle and panel picture. The timings
// below meet at 1.8 s, and the plate leaves at 2 s.
void Phase2::dropBottle(int step) {
    bool gel = step == kGel;
    Appriciation();
    isToolHeld = 0;
    Hide_All_Hint();
    engine::Sprite* bottle = movingTool(step);
    bottle->stopAllActions();
    bottle->setPosition(scaled(649, 667));
    bottle->setRotation(-85);
    // The bottle stays tilted for 1 s, as long as the stream runs, then turns back and flies home:
    // 1 + 0.3 + 0.5 = 1.8 s.
    bottle->runAction(seq(delay(1), engine::RotateBy::create(0.3, 55),
                          easeBackOut(moveTo(0.5, homeOf(step))), hide(), park()));

    (gel ? gelStream : creamStream)->resetSystem();
    scheduleOnce(&Phase2::stop_liquid, 1);
    runAction(seq(delay(0.5), SoundAction::create("liquid Drop.mp3", 1)));
    engine::Sprite* puddle = gel ? gelPuddle : creamPuddle;
    // The puddle appears half a second after the pour starts and stops at half size, the size from
    // which the cotton step goes on.
    puddle->runAction(seq(delay(0.5), scaleTo(0.5, 0.5f * designX(), 0.5f * designY())));
    burst(puddle->getPosition(), 1);

    engine::Sprite* panelBottle = panelTool(step);
    opacity_state::markPlaced(panelBottle);
    // Shown at 1.8 s, just as the moving bottle reaches the plate and hides, so one seems to
    // become the other.
    panelBottle->runAction(seq(delay(1.8), show(), fadeIn(0)));
    panelBottle->runAction(
        seq(delay(1.8), ImageChange::create(kStepTable[step].panelPicture, 0), fadeIn(0)));
    bottleCap->stopAllActions();
    bottleCap->setPosition(scaled(228, 65));
    bottleCap->setVisible(true);
    // The hop back starts at 1.3 s and takes 0.5 s, so the cap lands on the bottle at 1.8 s too.
    bottleCap->runAction(
        seq(delay(1.3), engine::JumpTo::create(0.5, scaled(385, 207), 100, 1), hide()));
    setStepDone(step);
    scheduleOnce(&Phase2::Plat_Out, 2);
}

// Stops both streams, so the timer need not know which bottle was poured; at most one of them is
// running.
void Phase2::stop_liquid(float) {
    gelStream->stopSystem();
    creamStream->stopSystem();
}

// ---------------------------------------------------------------- steps 2 and 16: the cotton

// Fifty rubs fill the puddle from half size. In single precision fifty steps of 0.01 stop a hair
// under full size, so full means within half a step of it.
bool Phase2::isFull(const engine::Sprite* puddle) const {
    // The width alone is compared, since rub adds the same step to both axes.
    return puddle->getScaleX() >= designX() - kRubStep / 2;
}

void Phase2::rub(engine::Sprite* puddle, const char* soakedPicture) {
    engine::Rect cotton = movingTool(currentTool)->getBoundingBox();
    // The middle of the upper edge of the cotton's box is the point that has to be over the
    // puddle.
    Vec2 top{cotton.getMidX(), cotton.getMaxY()};
    if (puddle->getBoundingBox().containsPoint(top) && !isFull(puddle)) {
        Hide_All_Hint();
        puddle->setScale(puddle->getScaleX() + kRubStep, puddle->getScaleY() + kRubStep);
        PlaySfxContinous("cotton rub.mp3", 0.8f);
        float s = puddle->getScaleX();
        // The cotton turns into its soaked picture partway through, at about the twentieth rub
        // when the puddle starts from 0.5. The test covers a band and not one exact value, because
        // summed steps seldom hit a value exactly.
        if (s > 0.7f && s < 0.8f) {
            panelTool(currentTool)->setTexture(soakedPicture);
            movingTool(currentTool)->setTexture(soakedPicture);
        }
    } else if (isFull(puddle)) {
        // Reached on the move after the one that filled the puddle, wherever the cotton is by
        // then.
        finishRub(puddle, soakedPicture);
    }
}

void Phase2::finishRub(engine::Sprite* puddle, const char* soakedPicture) {
    int step = currentTool;
    Appriciation();
    isToolHeld = 0;
    Hide_All_Hint();
    setStepDone(step);
    puddle->stopAllActions();
    // Sets the exact size, because the summed steps may have stopped slightly below or above it.
    puddle->setScale(designX(), designY());
    puddle->runAction(fadeOut(1));
    goHome(movingTool(step), step, false);
    engine::Sprite* panelCotton = panelTool(step);
    // The panel twin gets the soaked picture as well, since it replaces the moving cotton when
    // that arrives after 0.5 s.
    panelCotton->setTexture(soakedPicture);
    panelCotton->runAction(seq(delay(0.5), show()));
    burst(puddle->getPosition(), 0.5f);
    scheduleOnce(&Phase2::View_Zoom_Out, 1);
    scheduleOnce(&Phase2::Plat_Out, 1.5);
}

// ---------------------------------------------------------------- step 3: the marker

void Phase2::drawMarks() {
    engine::Rect marker = movingTool(kMarker)->getBoundingBox();
    // The lower left corner of the marker's box is treated as its tip.
    Vec2 corner{marker.getMinX(), marker.getMinY()};
    for (int i = 0; i < kMarks; ++i) {
        if (!markerLines[i]->getBoundingBox().containsPoint(corner)) continue;
        PlaySfxContinous("Marker pen.mp3", 0.8f);
        markHints[i]->HideArrowHint();
        markerLines[i]->stopAllActions();
        markerLines[i]->setVisible(true);
        // Takes this mark out of the hints. The sprite keeps its position, which the knife step
        // still needs.
        markPoints[i] = {kPark, kPark};
        // One mark per move event at most; the marks may be drawn in whatever order the tip meets
        // them.
        break;
    }
    // A single hidden line means the drawing goes on. The check follows the drawing, so the last
    // line and the end of the step fall on the same move.
    for (engine::Sprite* mark : markerLines)
        if (!mark->isVisible()) return;
    Appriciation();
    isToolHeld = 0;
    setStepDone(kMarker);
    goHome(movingTool(kMarker), kMarker, false);
    panelTool(kMarker)->runAction(seq(delay(0.5), show()));
    burst(scaled(379, 505), 0.5f);
    scheduleOnce(&Phase2::Plat_Out, 1);
}

// ---------------------------------------------------------------- step 4: the knife

void Phase2::closeCutterList() {
    // Reached from the ok button and from a tap above the list alike. From here the knife on the
    // body answers a touch.
    Hide_Cutter_Out();
    cutterState = 1;
    Vec2 k = movingTool(kKnife)->getPosition();
    // Points from beside the knife down along the cut: with the knife at (431, 766) the hand runs
    // from (401, 716) to (451, 216).
    destHint->OneWayHintAnimation(0, k.x - 30 * designX(), k.y - 50 * designY(),
                                  k.x + 20 * designX(), k.y - 550 * designY(), kEndless, 2);
}

void Phase2::takeKnife() {
    hideSettings();
    Tap_Sound();
    Hide_All_Hint();
    // State 2 sends the moves to cutMarks and the finger's lift to letGoKnife. Both it and
    // isToolHeld are needed, since the drag code looks at the held flag first.
    cutterState = 2;
    isToolHeld = 1;
    engine::Sprite* knife = movingTool(kKnife);
    knife->stopAllActions();
    knife->setPosition(touchPoint - Vec2{0, 200 * designY()});
}

// The marks are cut from the top down, one per 0.2 s at most.
void Phase2::cutMarks() {
    engine::Rect knife = movingTool(kKnife)->getBoundingBox();
    // As with the marker, the lower left corner of the box is the cutting point.
    Vec2 corner{knife.getMinX(), knife.getMinY()};
    // A running reveal blocks the next mark, so the bar grows by one full share before another is
    // added. Starting a second one in between would read a half-grown percentage.
    if (cutReveal->numberOfRunningActions() == 0) {
        for (int i = 0; i < kMarks; ++i) {
            engine::Sprite* mark = markerLines[i];
            if (!opacity_state::isArmed(mark) || !mark->getBoundingBox().containsPoint(corner))
                continue;
            // A lower mark is refused while the one above it is uncut. The bar opens from the top,
            // so cutting out of order would uncover a part the knife has not reached.
            if (i > 0 && !opacity_state::isPlaced(markerLines[i - 1])) break;
            auto* sparks = engine::ParticleSystem::create("KnifeParticle.plist");
            sparks->setAutoRemoveOnFinish(true);
            sparks->setPosition(mark->getPosition());
            bodyLayer->addChild(sparks, mark->getZOrder());
            PlaySfxContinous("Knife.mp3", 0.9f);
            // Besides blocking a second cut here, this tells letGoKnife which mark comes next.
            opacity_state::markPlaced(mark);
            float from = cutReveal->getPercentage();
            // Continues from the present value, for example from 28.6 to 42.9 for the third mark.
            cutReveal->runAction(engine::ProgressFromTo::create(0.2, from, from + kCutPerMark));
            break;
        }
    }
    // Tested on every move, also while the bar is still growing. After the seventh mark it passes
    // 95 in roughly 0.13 s, and the next move then ends the step.
    if (cutReveal->getPercentage() >= kCutComplete) finishCut();
}

void Phase2::finishCut() {
    Appriciation();
    // With both the state and the held flag cleared, the finger's lift neither returns the knife
    // to the body nor sends it home a second time.
    cutterState = 0;
    isToolHeld = 0;
    setStepDone(kKnife);
    // The still picture takes over from the progress bar, and its texture can then be changed by
    // the claw.
    kneeWound->setVisible(true);
    cutReveal->setVisible(false);
    parkNode(cutReveal);
    goHome(movingTool(kKnife), kKnife, false);
    panelTool(kKnife)->runAction(seq(delay(0.5), show()));
    burst(scaled(379, 505), 0.5f);
    for (engine::Sprite* mark : markerLines) {
        mark->stopAllActions();
        mark->runAction(seq(fadeOut(1), park()));
    }
    scheduleOnce(&Phase2::Plat_Out, 1);
}

// The cut made so far is kept. The knife goes back to state 1 and can be taken up again.
void Phase2::letGoKnife() {
    cutterState = 1;
    isToolHeld = 0;
    Hide_All_Hint();
    engine::Sprite* knife = movingTool(kKnife);
    knife->stopAllActions();
    // Finds the first mark still uncut and rests the knife beside it. If all are cut but the bar
    // has not yet reached 95, the knife stays where it is, and the first move after it is taken
    // again finishes the cut.
    for (engine::Sprite* mark : markerLines) {
        if (!opacity_state::isArmed(mark)) continue;
        knife->runAction(moveTo(0.3, mark->getPosition() + Vec2{45 * designX(), 40 * designY()}));
        break;
    }
    scheduleOnce(&Phase2::Show_Cutter_Hint, 0.5);
}

// ---------------------------------------------------------------- step 5: the tongs

void Phase2::dropTongs() {
    Tap_Sound();
    Hide_All_Hint();
    // 1 means that the claw is in place and still closed; the taps then count from 2 to 5.
    clawTaps = 1;
    isToolHeld = 0;
    engine::Sprite* tongs = movingTool(kTongs);
    tongs->stopAllActions();
    // The dragged picture is replaced by the three separate claw pieces, whose arms can move
    // apart.
    parkNode(tongs);
    for (engine::Sprite* piece : {clawCentre, clawRight, clawLeft}) piece->setVisible(true);
    progressBarFrame->setVisible(true);
    progressBar->setVisible(true);
    progressBar->setPercentage(0);
    pickHint->BlinkHint(scaled(608, 278), secondsOf(0.1f));
}

// Opens the wound by one stage per tap. The new count selects both the wound picture and the row
// of arm moves.
void Phase2::openClaw() {
    audio().playEffect(kClaw);
    ++clawTaps;
    kneeWound->setTexture(numbered("Ph2_injury%d.png", clawTaps));
    // Four taps give 80, and the last of them is then raised to 100 below.
    progressBar->setPercentage(progressBar->getPercentage() + 20);
    // The table starts at count 2, so counts 2 to 5 use rows 0 to 3. The touch test keeps the
    // count within that range.
    const ArmMove& arms = kClawOpens[clawTaps - 2];
    clawRight->setPositionX(clawRight->getPositionX() + arms.right * designX());
    clawLeft->setPositionX(clawLeft->getPositionX() + arms.left * designX());
    if (clawTaps < 5) return;
    Appriciation();
    progressBar->setPercentage(100);
    Hide_All_Hint();
    setStepDone(kTongs);
    progressBar->runAction(seq(delay(1), fadeOut(0.5)));
    progressBarFrame->runAction(seq(delay(1), fadeOut(0.5)));
    burst(scaled(378, 577), secondsOf(0.1f));
    // The single wound picture gives way to separate layers, so later steps can remove or change
    // them one by one. Layers 4 and 5 are left hidden, as they come with the two belts.
    kneeWound->setVisible(false);
    for (int n : {1, 2, 3, 6, 7, 8}) kneeLayer(n)->setVisible(true);
    scheduleOnce(&Phase2::Plat_Out, 0.5);
}

// ---------------------------------------------------------------- step 6: the rotator

void Phase2::dropRotator() {
    Tap_Sound();
    // The rotator stays on the knee, and the next touch moves it aside.
    rotatorReady = 1;
    isToolHeld = 0;
    Hide_All_Hint();
    pickHint->BlinkHint(scaled(234, 665), secondsOf(0.1f));
    engine::Sprite* rotator = movingTool(kRotator);
    rotator->stopAllActions();
    rotator->setPosition(scaled(270, 539));
}

void Phase2::moveRotatorAside() {
    Appriciation();
    Tap_Sound();
    rotatorReady = 0;
    setStepDone(kRotator);
    Hide_All_Hint();
    engine::Sprite* rotator = movingTool(kRotator);
    rotator->stopAllActions();
    // Lowered from 21 to layer 4, which puts it under the blur when that comes in later.
    // startKneeClose raises it again.
    reorderChild(rotator, 4);
    // The rotator is not sent home: it stays beside the wound, where the closing step starts with
    // a tap on it. That step moves it back by the same 150, and layer 7 by the same 90.
    rotator->runAction(moveBy(0.3, scaled(-150, 0)));
    engine::Sprite* layer7 = kneeLayer(7);
    layer7->stopAllActions();
    layer7->runAction(spawn(moveBy(0.3, scaled(-90, 0)), fadeOut(0.1)));
    scheduleOnce(&Phase2::Plat_Out, 0.5);
}

// ---------------------------------------------------------------- step 7: the plucker

void Phase2::dropPlucker() {
    Appriciation();
    Tap_Sound();
    isToolHeld = 0;
    Hide_All_Hint();
    engine::Sprite* plucker = movingTool(kPlucker);
    plucker->stopAllActions();
    plucker->setPosition(scaled(395, 542));
    // Shows the design chosen last, numbered from 1 in the file name, and the list that opens next
    // can still change it.
    plucker->setTexture(numbered("Plucker_Use_%d_0.png", selectedPlucker + 1));
    pluckerArm->setPosition(scaled(395, 542));
    // The fixed layer is replaced by the loose copy, which can leave the body.
    kneeLayer(6)->setVisible(false);
    loosePiece->setVisible(true);
    burst(scaled(392, 495), 0.5f);
    Show_Plucker_In();
}

void Phase2::closePluckerList() {
    Hide_Plucker_Out();
    Hide_All_Hint();
    // Only now does the plucker answer a touch; while the list is in, the state is still 0.
    pluckerState = 1;
    pickHint->OneWayHintAnimation(0, 451 * designX(), 537 * designY(), 405 * designX(),
                                  69 * designY(), kEndless, 2);
}

// Starts the second drag of this step. Both pictures of the plucker and the piece are set under
// the finger together, or they would come apart on the first move.
void Phase2::takeLoosePiece() {
    audio().playEffect("Knee pick.mp3");
    isToolHeld = 1;
    pluckerState = 2;
    Hide_All_Hint();
    engine::Sprite* plucker = movingTool(kPlucker);
    Vec2 hang = touchPoint - Vec2{0, kHangsBelow * designY()};
    plucker->setPosition(hang);
    loosePiece->setPosition(hang - Vec2{0, 13 * designY()});
    pluckerArm->setPosition(hang);
    pickHint->ShowTapHintArrow(scaled(399, 58), 180, 0);
}

void Phase2::carryLoosePiece() {
    engine::Sprite* plucker = movingTool(kPlucker);
    Vec2 hang = touchPoint - Vec2{0, kHangsBelow * designY()};
    pluckerArm->setPosition(hang);
    plucker->setPosition(hang);
    loosePiece->setPosition(hang + Vec2{6 * designX(), -20 * designY()});
    // The goal is a point on the plate. As soon as the piece's box covers it the piece is
    // released, without waiting for the finger to lift.
    if (!loosePiece->getBoundingBox().containsPoint(scaled(399, 58))) return;

    Appriciation();
    audio().playEffect("knee put in plate.mp3");
    isToolHeld = 0;
    // Cleared together with isToolHeld, so the finger's lift does not call letGoPlucker and pull
    // the parts back to the knee.
    pluckerState = 0;
    Hide_All_Hint();
    setStepDone(kPlucker);
    // The scene's own reference keeps the piece alive between its two parents.
    loosePiece->removeFromParentAndCleanup(false);
    plucker->addChild(loosePiece, -1);
    // The piece is now a child of the plucker, so this position is relative to it, and the piece
    // follows the plucker's move and turn without actions of its own.
    loosePiece->setPosition(scaled(95, -75));
    Vec2 raised = panelTool(kPlucker)->getPosition() + Vec2{0, 50 * designY()};
    for (engine::Sprite* s : {plucker, pluckerArm}) {
        s->stopAllActions();
        // Both pictures run the same sequence to stay together. After one second of turning and
        // one of waiting they sink, at the same time as Plat_Out lowers the plate at 2 s.
        s->runAction(seq(spawn(moveTo(1, raised), engine::RotateTo::create(1, 120)), delay(1),
                         moveTo(0.5, {raised.x, kParkedY * designY()}), park()));
    }
    burst(scaled(387, 70), 0.5f);
    scheduleOnce(&Phase2::Plat_Out, 2);
}

// The plucker and the piece return to the places dropPlucker gave them, and state 1 lets the next
// touch take them up again.
void Phase2::letGoPlucker() {
    Hide_All_Hint();
    pluckerState = 1;
    isToolHeld = 0;
    movingTool(kPlucker)->runAction(moveTo(0.3, scaled(395, 542)));
    loosePiece->runAction(moveTo(0.3, scaled(402, 505)));
    pluckerArm->runAction(moveTo(0.3, scaled(395, 542)));
    pickHint->OneWayHintAnimation(0, 451 * designX(), 537 * designY(), 405 * designX(),
                                  69 * designY(), kEndless, 2);
}

// ---------------------------------------------------------------- step 8: the meter

void Phase2::dropMeter() {
    Appriciation();
    Tap_Sound();
    Hide_All_Hint();
    // The meter now waits for a tap, and measure does the rest.
    meterReady = 1;
    isToolHeld = 0;
    engine::Sprite* meter = movingTool(kMeter);
    meter->stopAllActions();
    meter->setPosition(scaled(512, 280));
    burst(scaled(406, 598), secondsOf(0.2f));
    pickHint->BlinkHint(scaled(606, 558));
}

void Phase2::measure() {
    Appriciation();
    Tap_Sound();
    meterReady = 0;
    setStepDone(kMeter);
    Hide_All_Hint();
    engine::Sprite* meter = movingTool(kMeter);
    meter->setTexture("Ph2_use_metter2.png");
    meter->stopAllActions();
    // One second to read the measure and 0.3 s of travel, so the panel tool is shown again at 1.3
    // s, before the plate leaves at 1.5 s.
    meter->runAction(seq(delay(1), moveTo(0.3, homeOf(kMeter)), hide(), park()));
    panelTool(kMeter)->runAction(seq(delay(1.3), show()));
    // The blur stays on through the saw, belt and sander steps and is removed when the knee is
    // closed.
    blurOverlay->runAction(seq(delay(1), fadeIn(1)));
    scheduleOnce(&Phase2::Top_Bone_In, 1);
    scheduleOnce(&Phase2::Plat_Out, 1.5);
    burst(scaled(406, 598), 1.3f);
}

// ---------------------------------------------------------------- step 9: the saw

namespace {
// The saw's two pictures, 0.1 s each, for as long as it cuts.
engine::Action* sawRunning() {
    // Ends only with stopAllActions on the saw, like the shake below.
    return engine::RepeatForever::create(engine::Animate::create(engine::Animation::createWithFiles(
        {"Ph2_use_electricalBoneSaw_1.png", "Ph2_use_electricalBoneSaw_2.png"}, 0.1)));
}
// A hop ten units high with no travel, repeated every 0.1 s. It ends where it began, so it shakes
// the saw without adding to its path.
engine::Action* shake() {
    return engine::RepeatForever::create(engine::JumpBy::create(0.1, {0, 0}, 10, 1));
}
}  // namespace

// The first of two cuts. The saw runs by itself after the drop, and the step is not done until the
// second cut has ended.
void Phase2::dropSaw() {
    Appriciation();
    // Looped, and its id is not kept, so Change_Saw_Position ends it with stopAllEffects.
    audio().playEffect(kSawSound, true);
    Hide_All_Hint();
    isToolHeld = 0;
    engine::Sprite* saw = movingTool(kSaw);
    saw->stopAllActions();
    saw->setRotation(-90);
    saw->setPosition(scaled(885, 514));
    saw->runAction(sawRunning());
    saw->runAction(shake());
    saw->runAction(
        seq(delay(0.3), moveTo(1.5, scaled(885, 380)), call(&Phase2::Change_Saw_Position)));
    sawSparks->setPosition(scaled(548, 638));
    // The sparks wait 0.3 s and travel 1.5 s like the saw, so they stay at the blade.
    sawSparks->runAction(seq(delay(0.3), show(), moveTo(1.5, scaled(525, 492))));
}

void Phase2::Change_Saw_Position() {
    // Stops all effects, not just the saw, so a voice still speaking ends here too.
    audio().stopAllEffects();
    sawSparks->setVisible(false);
    // Hidden already, the sparks are set at the start of the second cut, and secondSawCut only has
    // to show and move them.
    sawSparks->setPosition(scaled(564, 524));
    upperBone->setTexture("Ph2_Bone_Top_2.png");
    firstCutPiece->stopAllActions();
    firstCutPiece->setVisible(true);
    firstCutPiece->setPosition(scaled(592, 542));
    firstCutPiece->runAction(moveTo(1, scaled(628, 47)));
    engine::Sprite* saw = movingTool(kSaw);
    saw->stopAllActions();
    saw->setPosition(scaled(542, 191));
    saw->runAction(engine::RotateTo::create(0.5, 0));
    Hide_All_Hint();
    pickHint->BlinkHint(scaled(489, 273), secondsOf(0.1f));
    burst(scaled(512, 555), 0.5f);
    // From here a tap on the saw starts the second cut; until then touches on it have no effect.
    sawReady = 1;
}

void Phase2::secondSawCut() {
    Appriciation();
    Tap_Sound();
    sawReady = 0;
    Hide_All_Hint();
    sawSparks->setVisible(true);
    sawSparks->runAction(moveTo(2, scaled(189, 527)));
    audio().playEffect(kSawSound, true);
    engine::Sprite* saw = movingTool(kSaw);
    saw->stopAllActions();
    // The turn to upright takes 0.5 s and a quick tap can interrupt it, so the angle and the place
    // are set outright before the cut starts.
    saw->setRotation(0);
    saw->setPosition(scaled(542, 191));
    saw->runAction(sawRunning());
    saw->runAction(shake());
    saw->runAction(seq(delay(0.3), moveTo(2, scaled(122, 191)), call(&Phase2::Saw_Action_Finish)));
}

// Ends the saw step: the bone gets its last picture, and the two cut pieces are dropped and
// carried off together with the plate.
void Phase2::Saw_Action_Finish() {
    audio().stopAllEffects();
    setStepDone(kSaw);
    sawSparks->setVisible(false);
    upperBone->setTexture("Ph2_Bone_Top_3.png");
    secondCutPiece->stopAllActions();
    secondCutPiece->setVisible(true);
    secondCutPiece->setPosition(scaled(358, 482));
    // The piece falls for 1 s, rests for 0.5 s and then sinks. The first piece, already down,
    // waits 1.5 s and sinks with it, as Plat_Out lowers the plate at that time.
    secondCutPiece->runAction(seq(moveTo(1, scaled(268, 44)), delay(0.5),
                                  moveTo(0.5, scaled(268, -404)), hide(), park()));
    firstCutPiece->runAction(seq(delay(1.5),
                                 moveTo(0.5, {firstCutPiece->getPositionX(), -404 * designY()}),
                                 hide(), park()));
    goHome(movingTool(kSaw), kSaw, true, 0.5);
    // The saw needs 0.5 s of delay and 0.5 s of travel, so its panel twin appears at 1 s.
    panelTool(kSaw)->runAction(seq(delay(1), show(), fadeIn(0)));
    burst(scaled(344, 548), 0.5f);
    scheduleOnce(&Phase2::Plat_Out, 1.5);
}

// Shared origin with the scene, so the points used for the saw and the belt match what is seen on
// the bone. They hold only after this one-second slide has ended.
void Phase2::Top_Bone_In(float) {
    upperBoneView->runAction(moveTo(1, scaled(0, 0)));
}
void Phase2::Top_Bone_Out(float) {
    upperBoneView->runAction(moveTo(1, scaled(0, 1200)));
}
void Phase2::Down_Bone_In(float) {
    lowerBoneView->runAction(moveTo(1, scaled(0, 0)));
}
void Phase2::Down_Bone_Out(float) {
    lowerBoneView->runAction(moveTo(1, scaled(0, -1300)));
}

// ---------------------------------------------------------------- step 10: belt and sander

// A belt dropped on the bone: praise, its sound and burst, the belt shown on the body, the
// moving one home and the plate's one hidden for a moment.
void Phase2::putBelt(int step, engine::Sprite* onBody, float burstY) {
    Appriciation();
    audio().playEffect(kBeltPut);
    Hide_All_Hint();
    isToolHeld = 0;
    burst(scaled(360, burstY), secondsOf(0.3f));
    onBody->stopAllActions();
    onBody->setVisible(true);
    engine::Sprite* belt = movingTool(step);
    belt->setVisible(false);
    goHome(belt, step, true);
    engine::Sprite* panelBelt = panelTool(step);
    panelBelt->stopAllActions();
    panelBelt->setVisible(false);
    panelBelt->runAction(seq(delay(0.5), hide(), fadeIn(0)));
}

// Exchanges the upper bone for the lower one and brings in the sander, which has to be used before
// the step number goes up.
void Phase2::dropUpperBelt() {
    putBelt(kUpperBelt, upperBelt, 544);
    kneeLayer(4)->setVisible(true);
    kneeLayer(2)->setTexture("Ph2_Injury_Diff_2_1.png");
    scheduleOnce(&Phase2::Top_Bone_Out, 1);
    // Lowers the plate but leaves currentTool alone, as Plat_Out returns early for this step.
    // Sander_Task_Inc moves the level on after the third pass.
    scheduleOnce(&Phase2::Plat_Out, 1);
    sanderState = 1;
    sander->stopAllActions();
    sander->setPosition(scaled(1084, 799));
    // Waits 1 s for the plate and the upper bone to start leaving, then slides in from the right
    // edge. It ignores touches until the slide ends.
    sander->runAction(seq(delay(1), easeBackIn(moveTo(1, scaled(584, 799)))));
    scheduleOnce(&Phase2::Down_Bone_In, 1);
    pickHint->OneWayHintAnimation(2, 584 * designX(), 799 * designY(), 231 * designX(),
                                  549 * designY(), kEndless, 2);
}

void Phase2::grabSander() {
    Tap_Sound();
    isSanderHeld = 1;
    // State 2 means held and on the way to the bone. The held flag is kept apart from it, because
    // the state stays at 2 during the first pass, when the finger no longer controls the sander.
    sanderState = 2;
    sander->setPosition(touchPoint);
    Hide_All_Hint();
    pickHint->ShowTapHintArrow(scaled(232, 559), 180, 0);
}

void Phase2::dragSander() {
    sander->setPosition(touchPoint);
    if (sander->getBoundingBox().containsPoint(scaled(231, 559))) startFirstPass();
}

// The first pass grinds from the bone's point, whether the held sander reached it or a second
// finger pressed on the held sander (test 13). Either way the sander is no longer held, so no
// finger's lift during the pass sends it back as a let-go, and passes 2 and 3 start where a tap
// finds it on screen.
void Phase2::startFirstPass() {
    Appriciation();
    isSanderHeld = 0;
    sander->stopAllActions();
    sander->setPosition(scaled(267, 531));
    startGrinding(kFirstPass, true);
}

// Tests 14 and 15: passes 2 and 3 are taps on the still sander.
void Phase2::grindPass(int state) {
    // The first pass has its own praise in startFirstPass, so here only the third one is praised.
    if (state == 4) Appriciation();
    sander->stopAllActions();
    startGrinding(state == 3 ? kSecondPass : kThirdPass, false);
}

// Passes two and three are played once without a loop, the first is looped; in each case
// Sander_Task_Inc stops what is still sounding.
void Phase2::startGrinding(Vec2 const (&moves)[5], bool looped) {
    audio().playEffect(kSanderSound, looped);
    Hide_All_Hint();
    sanderSparks->setVisible(true);
    std::vector<engine::FiniteTimeAction*> steps{delay(secondsOf(0.3f))};
    for (int i = 0; i < 5; ++i)
        steps.push_back(moveBy(kPassSeconds[i], scaled(moves[i].x, moves[i].y)));
    // Last in the sequence, so the state goes up only after all five moves are done.
    steps.push_back(call(&Phase2::Sander_Task_Inc));
    sander->runAction(engine::Sequence::create(steps));
    sander->runAction(engine::RepeatForever::create(engine::Animate::create(
        engine::Animation::createWithFiles({"Ph2_sanderon.png", "Ph2_sanderon2.png"}, 0.1))));
}

// Runs at the end of each pass and takes sanderState from 2 to 3, 4 and then 5. The same number
// picks the bone picture, so the three passes show Ph2_Bone_Down_3, _4 and _5.
void Phase2::Sander_Task_Inc() {
    audio().stopAllEffects();
    ++sanderState;
    sanderSparks->setVisible(false);
    // Ends the endless picture animation. Without this the sander would never count as still and
    // would refuse the next tap.
    sander->stopAllActions();
    sander->setTexture("Ph2_sander-off.png");
    lowerBone->setTexture(numbered("Ph2_Bone_Down_%d.png", sanderState));
    if (sanderState >= 5) {
        sander->runAction(moveBy(1, scaled(800, 0)));
        // Goes from 10 to 11, and Plat_Out adds one more, so the lower belt's step 12 comes next.
        // Leaving 10 here is also what gets past the early return in Plat_Out.
        ++currentTool;
        scheduleOnce(&Phase2::Plat_Out, 1);
        return;
    }
    pickHint->BlinkHint(sander->getPosition() + Vec2{0, 50 * designY()}, secondsOf(0.1f));
}

void Phase2::letGoSander() {
    Hide_All_Hint();
    isSanderHeld = 0;
    // Back to waiting at the entry place. The sander can be grabbed again when the 0.3 s return
    // has ended.
    sanderState = 1;
    sander->runAction(moveTo(0.3, scaled(584, 799)));
    pickHint->OneWayHintAnimation(1, 584 * designX(), 799 * designY(), 231 * designX(),
                                  549 * designY(), kEndless, 2);
}

// ---------------------------------------------------------------- step 12: the lower belt

void Phase2::dropLowerBelt() {
    putBelt(kLowerBelt, lowerBelt, 472);
    kneeLayer(3)->setTexture("Ph2_Injury_Diff_3_1.png");
    kneeLayer(5)->setVisible(true);
    scheduleOnce(&Phase2::Down_Bone_Out, 1);
    // Here Plat_Out moves on in the usual way, as there is no further work on the lower bone.
    scheduleOnce(&Phase2::Plat_Out, 1);
}

// ---------------------------------------------------------------- step 13: closing the knee

void Phase2::startKneeClose() {
    Tap_Sound();
    // The bar was left at 100 by the opening, and the four closing taps each add 25.
    progressBar->setPercentage(0);
    Hide_All_Hint();
    kneeCloseState = 2;
    engine::Sprite* rotator = movingTool(kRotator);
    rotator->stopAllActions();
    // Brought to the front again, so it passes over the blur, the plate and the other tools on its
    // way home.
    reorderChild(rotator, 22);
    // The first move undoes the 150 of moveRotatorAside. The whole trip takes 0.5 + 0.1 + 0.5 =
    // 1.1 s, the delay used for the panel tool below.
    rotator->runAction(seq(moveBy(0.5, scaled(150, 0)), delay(secondsOf(0.1f)),
                           moveTo(0.5, homeOf(currentTool)), hide(), park()));
    if (engine::Sprite* tool = panelTool(currentTool))
        tool->runAction(seq(delay(secondsOf(1.1f)), show(), fadeIn(0)));
    engine::Sprite* layer7 = kneeLayer(7);
    layer7->stopAllActions();
    layer7->runAction(spawn(moveBy(0.5, scaled(90, 0)), fadeIn(2)));
    burst(scaled(376, 514), 1.5f);
    audio().playEffect("CLOSE THE WOUND .mp3");
    // One more than the closing stages left, because closeClaw lowers it before using it as
    // picture number and row.
    kneeCloseCount = 5;
    // The layers disappear at 0.5 s, when the single wound picture appears in their place. Layer
    // 7's own actions were stopped above, so this one must come after that.
    for (engine::Sprite* layer : kneeLayers) layer->runAction(seq(delay(0.5), hide()));
    kneeWound->setTexture(numbered("Ph2_injury%d.png", 6));
    kneeWound->runAction(seq(delay(0.5), show()));
    // The arms come closer before the first tap. For the right arm the 15 here and the 78 of
    // kClawCloses add up to the 93 it was opened by.
    clawRight->setPositionX(clawRight->getPositionX() - 15 * designX());
    clawLeft->setPositionX(clawLeft->getPositionX() + 35 * designX());
    pickHint->BlinkHint(scaled(608, 233), secondsOf(0.1f));
}

void Phase2::closeClaw() {
    engine::debugLog("Knee_Close %d", kneeCloseCount);
    audio().playEffect(kClaw);
    --kneeCloseCount;
    // openClaw faded the bar and its frame to nothing, so visibility alone would not bring them
    // back; the opacity has to be restored too.
    for (engine::Node* bar :
         {static_cast<engine::Node*>(progressBar), static_cast<engine::Node*>(progressBarFrame)}) {
        bar->setVisible(true);
        bar->setOpacity(255);
    }
    progressBar->setPercentage(progressBar->getPercentage() + 25);
    int n = kneeCloseCount;
    kneeWound->setTexture(numbered("Ph2_injury%d.png", n));
    // Rows run from count 1 up and the taps count down from 4, so the first tap uses the last row,
    // the wide move of 53.
    const ArmMove& arms = kClawCloses[n - 1];
    clawRight->setPositionX(clawRight->getPositionX() + arms.right * designX());
    clawLeft->setPositionX(clawLeft->getPositionX() + arms.left * designX());
    // At 1 the wound is shut. The touch test no longer accepts that count, so the claw cannot be
    // closed further while it fades.
    if (n > 1) return;
    Appriciation();
    Hide_All_Hint();
    progressBar->runAction(seq(delay(1), fadeOut(0.5)));
    progressBarFrame->runAction(seq(delay(1), fadeOut(0.5)));
    burst(scaled(378, 577), secondsOf(0.1f));
    for (engine::Sprite* piece : {clawCentre, clawRight, clawLeft})
        piece->runAction(seq(fadeOut(0.5), park()));
    scheduleOnce(&Phase2::Plat_Out, 1);
}

// ---------------------------------------------------------------- step 14: the needle

void Phase2::sew() {
    engine::Rect needle = movingTool(kNeedle)->getBoundingBox();
    // The middle of the needle box's upper edge is the point that sews.
    Vec2 top{needle.getMidX(), needle.getMaxY()};
    for (int i = 0; i < kStitches; ++i) {
        engine::Sprite* stitch = stitchPoints[i];
        if (!opacity_state::isArmed(stitch) || !stitch->getBoundingBox().containsPoint(top))
            continue;
        audio().playEffect("stitches.mp3");
        stitch->stopAllActions();
        // This state, not the visibility, tells a sewn stitch from an open one, both in the check
        // below and in the arrows shown when the needle is picked again.
        opacity_state::markPlaced(stitch);
        stitch->setVisible(true);
        stitchHints[i]->HideArrowHint();
        break;
    }
    // One armed stitch is enough to go on. Stitches are kept when the needle is let go, so the
    // work can be spread over several drags.
    for (engine::Sprite* stitch : stitchPoints)
        if (opacity_state::isArmed(stitch)) return;
    Appriciation();
    isToolHeld = 0;
    goHome(movingTool(kNeedle), kNeedle, true);
    panelTool(kNeedle)->runAction(seq(delay(0.5), show(), fadeIn(0)));
    burst(scaled(387, 502), 1);
    scheduleOnce(&Phase2::Plat_Out, 2);
}

// ---------------------------------------------------------------- touch ended

void Phase2::ccTouchesEnded(const engine::TouchSet& touches) {
    if (touches.empty()) return;
    convertTouch(touches);
    showSettings();
    // Covers the tools that simply go home, and also the knife and plucker before their drop, when
    // their states are still 0. In state 2 they return to the body instead, so the order of these
    // tests matters.
    if (isToolHeld && cutterState == 0 && pluckerState == 0)
        sendToolHome();
    else if (cutterState == 2)
        letGoKnife();
    else if (pluckerState == 2)
        letGoPlucker();
    else if (sanderState == 2 && isSanderHeld)
        letGoSander();
    engine::debugLog("ccp(POSX*%2.0f,POSY*%2.0f)", touchPoint.x, touchPoint.y);
}

// A tool let go before its drop goes home and can be picked again half a second later.
void Phase2::sendToolHome() {
    // The step has not been finished, so the plate stays up and its pick hint is shown again.
    int step = currentTool;
    isToolHeld = 0;
    engine::Sprite* moving = movingTool(step);
    engine::Sprite* tool = panelTool(step);
    if (!moving || !tool) return;
    moving->stopAllActions();
    moving->runAction(seq(easeBackOut(moveTo(0.5, homeOf(step))), hide(), park()));
    tool->stopAllActions();
    // Appears when the moving tool has arrived. The zero-length fade restores full opacity, which
    // is what arms the tool for the next pick.
    tool->runAction(seq(delay(0.5), show(), fadeIn(0)));
    // Undoes the zoom that pick starts for the injection and the cotton.
    View_Zoom_Out();
    Show_Hint_Pick(step);
    // The bottles alone lost their cap when they were picked, so they also need their closed
    // picture and the cap's hop back.
    if (step != kGel && step != kCream) return;
    opacity_state::markPlaced(tool);
    // The capped picture is restored after the same 0.5 s that the bottle and the cap need to
    // return.
    tool->runAction(
        seq(delay(0.5), ImageChange::create(kStepTable[step].panelPicture, 0), fadeIn(0)));
    bottleCap->stopAllActions();
    bottleCap->setPosition(scaled(228, 65));
    bottleCap->setVisible(true);
    bottleCap->runAction(seq(engine::JumpTo::create(0.5, scaled(385, 207), 100, 1), hide()));
}

// ---------------------------------------------------------------- the design lists

void Phase2::Create_Injection_Scroll() {
    injectionList.step = kInjection;
    // Item tags are this base plus the design number, here 1000 to 1009. The bases of the three
    // lists lie far apart, so their tags do not overlap.
    injectionList.tagBase = 1000;
    injectionList.count = 10;
    injectionList.itemScale = {designX(), designY()};
    buildList(injectionList, "Panel_Injection_%d.png", 45, &Phase2::Inj_Scroll_Action,
              &Phase2::Inj_Scroll_NextPrev_Action);
}

void Phase2::Create_Cutter_Scroll() {
    cutterList.step = kKnife;
    cutterList.tagBase = 2000;
    // Nine designs leave four on the second page, which is why turnPage ends that page at count
    // and not at ten.
    cutterList.count = 9;
    // The size these items have at rest; chooseDesign and turnPage both return to it.
    cutterList.itemScale = {0.8f * designX(), 0.8f * designY()};
    buildList(cutterList, "Panel_Cutter_%d.png", 45, &Phase2::Cutter_Scroll_Action,
              &Phase2::Cutter_Scroll_NextPrev_Action);
}

void Phase2::Create_Plucker_Scroll() {
    pluckerList.step = kPlucker;
    pluckerList.tagBase = 3000;
    pluckerList.count = 9;
    pluckerList.itemScale = {designX(), designY()};
    buildList(pluckerList, "Plucker_Panel_%d.png", 50, &Phase2::Plucker_Scroll_Action,
              &Phase2::Plucker_Scroll_NextPrev_Action);
}

// Parked off the right edge with its first page showing, previous spent and next ready; its
// menus take taps only while it is in.
void Phase2::buildList(DesignList& list, const char* itemPicture, float itemY,
                       void (Phase2::*onItem)(engine::Ref*),
                       void (Phase2::*onButton)(engine::Ref*)) {
    list.layer = engine::Layer::create();
    list.layer->setPosition(scaled(1024, 0));
    addChild(list.layer, kListZ);

    list.background = engine::Sprite::create("Panel_panel.png");
    list.background->setAnchorPoint({0.5f, 0});
    list.background->setPosition(scaled(384, 15));
    list.background->setScale(designX(), designY());
    list.layer->addChild(list.background, 10);

    auto itemCall = [this, onItem](engine::Ref* sender) { (this->*onItem)(sender); };
    std::vector<engine::MenuItem*> items;
    for (int i = 0; i < list.count; ++i) {
        std::string file = numbered(itemPicture, i + 1);
        auto* item = engine::MenuItemImage::create(file, file, itemCall);
        item->setAnchorPoint({0, 0});
        item->setTag(list.tagBase + i);
        // Both pages share the same five places: items 0 and 5 stand at x 100, items 4 and 9 at x
        // 540. The scale decides which page is seen.
        item->setPosition(scaled(100 + 110 * static_cast<float>(i % 5), itemY));
        if (i < 5)
            item->setScale(list.itemScale.x, list.itemScale.y);
        else
            item->setScale(0);
        // Kept by design number, so turnPage can animate the items of one page.
        list.items[i] = item;
        items.push_back(item);
    }
    list.itemMenu = engine::Menu::createWithArray(items);
    list.itemMenu->setPosition(0, 0);
    list.layer->addChild(list.itemMenu, 11);

    auto buttonCall = [this, onButton](engine::Ref* sender) { (this->*onButton)(sender); };
    auto button = [&](const char* file, int tag, Vec2 anchor, Vec2 p) {
        auto* b = engine::MenuItemImage::create(file, file, buttonCall);
        b->setTag(tag);
        b->setAnchorPoint(anchor);
        b->setPosition(scaled(p.x, p.y));
        b->setScale(designX(), designY());
        return b;
    };
    list.next = button("Panel_next.png", kNextTag, {0, 0.5f}, {695, 108});
    list.previous = button("Panel_previous.png", kPreviousTag, {1, 0.5f}, {67, 108});
    // Opacity doubles as the arrow's state: at 150 it counts as spent and turnPage ignores it.
    list.previous->setOpacity(150);
    list.ok = button("Panel_right.png", kOkTag, {0.5f, 0.5f}, {713, 209});
    if (isIphone5) list.ok->setScaleY(list.ok->getScaleY() * 0.8f);
    list.buttonMenu = engine::Menu::create({list.next, list.previous, list.ok});
    list.buttonMenu->setPosition(0, 0);
    list.layer->addChild(list.buttonMenu, 11);

    // Off until showList, so the list takes no taps while it waits beside the screen.
    list.itemMenu->setEnabled(false);
    list.buttonMenu->setEnabled(false);
}

// The flag is what lets a tap above the list close it. An earlier slide is stopped first, so that
// two moves do not pull the layer in different directions.
void Phase2::showList(DesignList& list, uint8_t& openFlag) {
    openFlag = 1;
    list.itemMenu->setEnabled(true);
    list.buttonMenu->setEnabled(true);
    list.layer->stopAllActions();
    list.layer->runAction(moveTo(0.5, scaled(0, 0)));
}

// The flag and the menus go off at the start of the slide, so nothing can be chosen from a list
// that is leaving.
void Phase2::hideList(DesignList& list, uint8_t& openFlag) {
    openFlag = 0;
    list.itemMenu->setEnabled(false);
    list.buttonMenu->setEnabled(false);
    list.layer->stopAllActions();
    list.layer->runAction(moveTo(0.5, scaled(1024, 0)));
}

void Phase2::Show_Inj_In() {
    showList(injectionList, isInjectionListOpen);
}
void Phase2::Show_Cutter_In() {
    showList(cutterList, isCutterListOpen);
}
void Phase2::Show_Plucker_In() {
    showList(pluckerList, isPluckerListOpen);
}
void Phase2::Hide_Inj_Out() {
    hideList(injectionList, isInjectionListOpen);
}
void Phase2::Hide_Cutter_Out() {
    hideList(cutterList, isCutterListOpen);
}
void Phase2::Hide_Plucker_Out() {
    hideList(pluckerList, isPluckerListOpen);
}

// The tapped design bounces; its number (0-based) is returned, -1 for a stranger.
int Phase2::chooseDesign(DesignList& list, engine::Ref* sender) {
    auto* item = dynamic_cast<engine::MenuItemImage*>(sender);
    if (!item) return -1;
    // Turns the tag back into a design number: with base 2000, tag 2003 is design 3. A tag outside
    // the list gives -1, and the callers then change nothing.
    int design = item->getTag() - list.tagBase;
    if (design < 0 || design >= list.count) return -1;
    Tap_Sound();
    item->runAction(seq(easeBackIn(scaleTo(0.2, 0.5f * designX(), 0.5f * designY())),
                        easeBackOut(scaleTo(0.4, list.itemScale.x, list.itemScale.y))));
    return design;
}

void Phase2::Inj_Scroll_Action(engine::Ref* sender) {
    int design = chooseDesign(injectionList, sender);
    if (design < 0) return;
    engine::debugLog("Tag = %d", design + injectionList.tagBase);
    // Remembered for inject, which needs the same design in its second picture.
    selectedInjection = design;
    movingTool(injectionList.step)
        ->setTexture(numbered("InjectionOnBody%d.png", selectedInjection + 1));
}

void Phase2::Cutter_Scroll_Action(engine::Ref* sender) {
    int design = chooseDesign(cutterList, sender);
    if (design < 0) return;
    selectedCutter = design;
    movingTool(cutterList.step)->setTexture(numbered("Use_Cutter_%d.png", selectedCutter + 1));
}

void Phase2::Plucker_Scroll_Action(engine::Ref* sender) {
    int design = chooseDesign(pluckerList, sender);
    if (design < 0) return;
    selectedPlucker = design;
    // The plucker's design covers two sprites, so both pictures are changed together; a mixed pair
    // would not fit.
    movingTool(pluckerList.step)->setTexture(numbered("Plucker_Use_%d_0.png", selectedPlucker + 1));
    pluckerArm->setTexture(numbered("Plucker_Use_%d_1.png", selectedPlucker + 1));
}

// Next shows the second page, previous the first; the spent arrow (opacity 150) does nothing.
bool Phase2::turnPage(DesignList& list, engine::Ref* sender, void (Phase2::*itemsOn)(float)) {
    auto* pressed = dynamic_cast<engine::MenuItemImage*>(sender);
    // False tells the caller that the sender is not an arrow, so it may be the ok button. A spent
    // arrow returns true below, because it has been dealt with by doing nothing.
    if (!pressed || (pressed != list.next && pressed != list.previous)) return false;
    if (!opacity_state::isArmed(pressed)) return true;
    Tap_Sound();
    // Items take no taps while they shrink and grow. The timer on the next line switches them on
    // again after a second.
    list.itemMenu->setEnabled(false);
    scheduleOnce(engine::sel(itemsOn), 1);
    pressed->setOpacity(150);
    pressed->runAction(
        seq(scaleTo(0.2, 1.1f * designX(), designY()), scaleTo(0.2, designX(), designY())));
    engine::MenuItemImage* other = pressed == list.next ? list.previous : list.next;
    // Full opacity arms the other arrow a second later, so the page cannot be turned back while it
    // is still changing.
    other->runAction(seq(delay(1), fadeIn(0)));

    bool toSecond = pressed == list.next;
    // For a list of nine, next sends out items 0 to 4 and brings in 5 to 8; previous does the
    // reverse.
    int outFirst = toSecond ? 0 : 5, outEnd = toSecond ? 5 : list.count;
    int inFirst = toSecond ? 5 : 0, inEnd = toSecond ? list.count : 5;
    for (int i = outFirst; i < outEnd; ++i) {
        list.items[i]->stopAllActions();
        // Items leave one after another, 0.1 s apart. The new page begins at 0.5 s, when the first
        // item has finished shrinking, and follows in the same rhythm.
        list.items[i]->runAction(seq(delay(0.1 * (i - outFirst)), easeBackIn(scaleTo(0.5, 0, 0))));
    }
    for (int i = inFirst; i < inEnd; ++i) {
        list.items[i]->stopAllActions();
        list.items[i]->runAction(
            seq(delay(0.5 + 0.1 * (i - inFirst)),
                easeBackOut(scaleTo(0.5, list.itemScale.x, list.itemScale.y))));
    }
    return true;
}

void Phase2::bounceOk(DesignList& list) {
    Tap_Sound();
    list.ok->runAction(
        seq(scaleTo(0.2, 0.9f * designX(), 0.9f * designY()), scaleTo(0.2, designX(), designY())));
}

// Handles the three buttons: the arrows are tried first, and what is left is acted on only if it
// is the ok button.
void Phase2::Inj_Scroll_NextPrev_Action(engine::Ref* sender) {
    if (turnPage(injectionList, sender, &Phase2::Scroll_Item_Touch_On)) return;
    if (sender != injectionList.ok) return;
    bounceOk(injectionList);
    closeInjectionList();
}

void Phase2::Cutter_Scroll_NextPrev_Action(engine::Ref* sender) {
    if (turnPage(cutterList, sender, &Phase2::Scroll_Cutter_Item_Touch_On)) return;
    if (sender != cutterList.ok) return;
    bounceOk(cutterList);
    closeCutterList();
}

void Phase2::Plucker_Scroll_NextPrev_Action(engine::Ref* sender) {
    if (turnPage(pluckerList, sender, &Phase2::Scroll_Plucker_Item_Touch_On)) return;
    if (sender != pluckerList.ok) return;
    bounceOk(pluckerList);
    closePluckerList();
}

// Each list has its own function, because the timer passes only the time and cannot say which list
// is meant.
void Phase2::Scroll_Item_Touch_On(float) {
    injectionList.itemMenu->setEnabled(true);
}
void Phase2::Scroll_Cutter_Item_Touch_On(float) {
    cutterList.itemMenu->setEnabled(true);
}
void Phase2::Scroll_Plucker_Item_Touch_On(float) {
    pluckerList.itemMenu->setEnabled(true);
}

void Phase2::closeInjectionList() {
    // The list's end makes the syringe on the body answer a touch, and inject clears this again so
    // that it is given once.
    injectionReady = 1;
    Hide_Inj_Out();
    pickHint->OneWayHintAnimation(0.5f, 566 * designX(), 755 * designY(), 539 * designX(),
                                  665 * designY(), kEndless, 1);
}
