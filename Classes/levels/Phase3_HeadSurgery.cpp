/*
 * Plays the brain operation as a chain of tool steps on the shared head-surgery scene; the tables
 * at the top describe tools, prompts and frame, and the constructor hands them to the base. A tool
 * is offered, picked and dragged until its tip meets a target; the placed cutters and drill then
 * take further picks as taps. Between drill and suction the player taps the brain itself, with no
 * tool. The cuts, the drilling and the brain taps share stepCounter, so it must be back at zero
 * before the next of them starts. Sprite opacity doubles as a state word through opacity_state.
 */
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
#include "surgery/OpacityState.h"
#include "surgery/panel/ToolOffsets.h"

using engine::Vec2;

namespace {
using Tool = PanelToolScene::ToolSpec;
using TargetAt = PanelToolScene::TargetAt;
using Click = PanelToolScene::Click;
using PickArrow = PanelToolScene::PickArrow;
using P3 = Phase3_HeadSurgery;

// The suction, only this level's, hangs from its middle.
constexpr Instrument kSuctionTool{.picture = "blood_Paneltool.png",
                                  .anchor = {0.4f, 0.7f},
                                  .shadow = "Panel_Cotton_Scissor_Shadow.png",
                                  .shadowNudge = {90, 15}};
// The tip is worked out from the tool's size, so it follows the picture: 180 by 350 gives (100,
// 100).
Vec2 suctionTip(float w, float h) {
    return {w / 1.8f, h / 3.5f};
}
Vec2 machineTip(float w, float h) {
    return {w / 4, h};
}

// The head tools as both head levels have them, with this level's suction, screw machine tip
// and the cutters' picks: each says its prompt and shows the target, the second clicks first.
const HeadSurgeryScene::HeadToolTable kTools = [] {
    HeadSurgeryScene::HeadToolTable tools = HeadSurgeryScene::headTools();
    // Only the pick fields of the two cutters change here; the rest of their rows stays as
    // headTools gives it. The tool number can serve as the prompt number because the prompt table
    // is indexed by the same constants.
    for (int t : {int{P3::kCutter}, int{P3::kSecondCutter}}) {
        tools[t].pickPrompt = t;
        tools[t].pickClick = t == P3::kCutter ? Click::AfterPrompt : Click::BeforePrompt;
        tools[t].pickArrow = PickArrow::OnTarget;
        tools[t].pickState = PanelToolScene::kEveryPick;
    }
    // This assigns a whole row, so whatever headTools put there is dropped and the fields not
    // named take their defaults. The screw machine below keeps its row and changes a single field.
    tools[P3::kSuction] = {.instrument = &kSuctionTool,
                           .tipOffset = suctionTip,
                           .hintTarget = Vec2{403.07f, 526.05f},
                           .targetScale = 50,
                           .targetPosition = {397.99f, 510.92f},
                           .burst = Vec2{445.97f, 666.31f},
                           .tipScale = 2,
                           .pickPrompt = P3::kSuction,
                           .pickClick = Click::BeforePrompt,
                           .pickState = PanelToolScene::kEveryPick};
    tools[P3::kScrewMachine].tipOffset = machineTip;
    return tools;
}();

// The prompts, by number; each plays once, at the pick of its tool unless said otherwise.
constexpr auto kPrompts = [] {
    // Starts from the shared head prompts and replaces three entries; the other numbers keep their
    // shared line.
    HeadSurgeryScene::PromptTable p = HeadSurgeryScene::headPrompts();
    p[P3::kSuction] = "LET'S SUCK THE BLOOD OUT .mp3";
    p[P3::kFirstBolt] = "SCREW THE PLATE PROPERLY .mp3";
    p[P3::kNeedle] = "STITCHING TIME .mp3";
    return p;
}();
// endLevel plays this directly instead of going through prompt(), so it has no number in the
// table.
const char* const kClosingLine = "IT'S DONE YOU DID AN AWESOME JOB .mp3";

const HeadSurgeryScene::HeadConfig kHead{
    .puddleDelay = 1.2,
    .lastSkinScale = {0.9f, 0.9f},
    .oneHolePerMove = false,
    .holesOnPanel = false,
    .machineKeepsArrowsLit = false,
};

// Has to stay below kTools: globals in one source file are initialised from top to bottom, and
// this initialiser reads that table.
const PanelToolScene::FrameConfig kFrame = [] {
    PanelToolScene::FrameConfig frame = HeadSurgeryScene::headFrame();
    frame.tools = kTools;
    frame.end = {.hintTarget = Vec2{450.94f, 572.95f}, .targetAt = TargetAt::Unchanged};
    frame.firstTool = 1;
    frame.lastTool = P3::kGelCotton;
    frame.endTool = P3::kEnd;
    frame.openingPrompt = "LET'S PERFORM A BRAIN SURGERY.mp3";
    frame.screenName = ScreenName::Level3;
    frame.prompts = kPrompts;
    return frame;
}();

// ---- body art and step sprites (design units)
const Vec2 kLiquidPoolAt{446.95f, 586.78f};
// Each spot serves twice: the visible blood pool stands on it, and so does the unseen target the
// suction tip is tested against. The anchor is the point that stays still while the pool scales:
// {0.5, 1} holds the middle of the top edge, so that pool spreads downwards.
struct Pool {
    Vec2 at, anchor;
};
const Pool kPoolSprites[P3::kPools] = {
    {{690.51f, 718.79f}, {0.83f, 0.82f}},
    {{311.17f, 825.38f}, {0.5f, 1}},
    {{504.87f, 436.14f}, {0.7f, 0}},
};

const Vec2 kCutterParked{185.29f, 920.85f};  // plus half the cutter's width, less half its height
using head_steps::kCutTaps;
using head_steps::kDrillTaps;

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
constexpr int kFountainZ = 5;
constexpr float kSuctionTop = 603.55f;
const char* const kTap = "tap button.mp3";
const char* const kFountain = "Blood_Fountain.plist";
const char* const kPress = "press sfx.mp3";

}  // namespace

Phase3_HeadSurgery::Phase3_HeadSurgery() : HeadSurgeryScene(kFrame, kHead) {}

// ---------------------------------------------------------------- build

bool Phase3_HeadSurgery::init() {
    if (!beginBuild()) return false;
    poolsCleared = 0;
    addBackdrop(true);
    createRedAlarm(0);
    createProgressBar();
    fillHintTargets();
    // The bars, pools and flaps added further down belong to the body, so its layer is built
    // before them; lift() later reorders the cut lines as children of bodyLayer.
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

void Phase3_HeadSurgery::addBodySprites() {
    for (int i = 0; i < kPools; ++i) {
        poolTargets[i] = addBodySprite("MovePoint.png", kPoolSprites[i].at, 1000);
        poolTargets[i]->setScale(5 * designX(), 5 * designY());
        poolTargets[i]->setVisible(false);
    }
    addBodySprite("P3_body.png", {W() / 2 / designX(), H() / 2 / designY()}, kBodyZ);
    // At equal z the order of adding is the drawing order.
    for (int i = 0; i < kPools; ++i) {
        cutLines[i] = addBar(numbered("BrownLine%d.png", i + 1), head_steps::kCutLineBars[i]);
        drillLines[i] = addBar(numbered("Driilline%d.png", i + 1), head_steps::kDrillLineBars[i]);
        bloodPools[i] = addBodySprite(numbered("blood_%d.png", i + 1), kPoolSprites[i].at, kUnderZ);
        bloodPools[i]->setAnchorPoint(kPoolSprites[i].anchor);
        // The pools start with no size. The third brain tap grows them to 0.9 of design scale, and
        // suck() shrinks them back to nothing one by one.
        bloodPools[i]->setScale(0);
    }
    // There are four cut lines but three drill lines and three pools, so the last cut line is
    // added outside the shared loop.
    cutLines[3] = addBar("BrownLine4.png", head_steps::kCutLineBars[3]);

    liquidPool = addHiddenBodySprite("P3_liquid_1.png", kLiquidPoolAt, kStepZ);
    // Starts at a tenth of its size; rub() spreads it.
    liquidPool->setScale(0.1f * designX(), 0.1f * designY());
    addMarkerLines();
    addFlaps();
}

void Phase3_HeadSurgery::addStitchSprites() {
    addStitchPoints();
    for (int i = 0; i < kPlateStitches; ++i) {
        addPlateMark(i, head_steps::kPlateMarks[i].at);
        // Marks beyond the first kBolts are for stitches only and get no hole.
        if (i < kBolts) addPlateHole(i);
    }
}

// ---------------------------------------------------------------- offers

PanelToolScene::Offer Phase3_HeadSurgery::redirectOffer(int t) {
    // The two offers that return false move the plate by themselves: up from below at the start,
    // and away in endLevel at the end. The other tools take the default of the Offer's second
    // field.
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
    // The base handles the offer first, so the level is closed only after its part of the end step
    // has run.
    HeadSurgeryScene::onOffer(t);
    if (t == kEnd) endLevel();
}

void Phase3_HeadSurgery::endLevel() {
    levelComplete(0.01f);
    audio().playEffect(kClosingLine);
    // No tool rises: the plate leaves without its dip and without a sound.
    sendPlateAway(std::nullopt);
}

// ---------------------------------------------------------------- picks

void Phase3_HeadSurgery::hideArrowOnTarget() {
    // Arrow 0 is the one that marks the current target. The suction borrows arrows 0 to 2 for its
    // pools, while the needle's arrows start at 1.
    parkArrow(0);
}

// A pick's extras, after its prompt, click, arrow and zoom (the tool's row).
void Phase3_HeadSurgery::onPick(int t) {
    switch (t) {
        case kInjection:
            // The design is chosen: this tap gives the injection.
            if (toolState[kInjection] == 1) giveInjection(kInjection);
            break;
        case kMarker:
            head_steps::showMarkerArrows(guideArrows, markerLines, designScale());
            break;
        case kCutter:
        case kSecondCutter:
            // Until the cutter has been put down, a pick only begins a drag; once cutterPlaced is
            // set, each pick is a cut.
            if (cutterPlaced) cutTap(t);
            break;
        case kDrill:
            pickDrill();
            break;
        case kSuction:
            // Runs again at every pick of the suction. The target of a cleared pool has been
            // parked far away by suck(), so its arrow goes there too and only the remaining pools
            // are marked.
            for (int i = 0; i < kPools; ++i)
                guideArrows[i]->setPosition(poolTargets[i]->getPosition());
            break;
        case kScrewMachine:
            head_steps::arrowsOnBoltedHoles(guideArrows, plateHoles);
            break;
        case kNeedle:
            showNeedleArrows();
            break;
        case kGel:
        case kGelCotton:
            // Sets arrow 0 to full design scale whatever size an earlier step left it at.
            guideArrows[0]->setScale(designX(), designY());
            break;
        default:
            if (isBolt(t)) head_steps::arrowsOnFreeHoles(guideArrows, plateHoles, designScale());
            break;
    }
}

// The drill clicks and shows its target at its first pick only; later picks are its taps.
void Phase3_HeadSurgery::pickDrill() {
    // The two flags are separate: drillPickedOnce records the first pick, while isDrillStart is
    // set by placeDrill. A pick made before the drill is in place therefore repeats the prompt
    // call but drills nothing.
    if (!drillPickedOnce) {
        drillPickedOnce = true;
        putArrowOnTarget();
        audio().playEffect(kTap);
    }
    prompt(kDrill);
    engine::debugLog("isDrillStart = %d", isDrillStart ? 1 : 0);
    if (isDrillStart) drillTap();
}

void Phase3_HeadSurgery::showNeedleArrows() {
    for (const head_steps::ArrowGroup& g : kNeedleArrows) {
        for (int k = g.first; k <= g.last; ++k) {
            // Arrows count from 1 and the array from 0, so arrow 17 belongs to stitchPoints[16]. A
            // point whose opacity is no longer 0 is already sewn and gets no arrow.
            engine::Sprite* point = stitchPoints[k - 1];
            if (point->getOpacity() != 0) continue;
            engine::Sprite* arrow = guideArrows[k];
            arrow->setScale(0.4f * designX(), 0.4f * designY());
            arrow->setRotation(g.rotation);
            arrow->setPosition(point->getPosition() + g.offset);
            // The needle can be picked many times; without this stop each pick would stack another
            // bob on the arrow.
            arrow->stopAllActions();
            head_steps::bob(arrow, g.bob);
        }
    }
}

// ---------------------------------------------------------------- taps on placed tools

void Phase3_HeadSurgery::cutTap(int t) {
    // Keeps the index into kCutTaps and cutLines in range, and makes taps after the fourth do
    // nothing while the counter still stands at four.
    if (stepCounter >= kCutLines) return;
    engine::Sprite* cutter = panelTools[t];
    // The pick that led here would otherwise leave the cutter in hand, and it would follow the
    // finger during its cutting moves.
    toolInHand = 0;
    ++stepCounter;
    engine::debugLog("TapCounter = %d ", stepCounter);
    holdTouchOFF(0.6f);
    // The counter has already been raised, so tap 1 reads entry 0 and draws cutLines[0].
    const head_steps::CutTap& tap = kCutTaps[stepCounter - 1];
    addRunOutParticles(kFountain, cutter, {30, cutter->getContentSize().height - 220}, 0.5f, -1);
    runAction(seq(delay(tap.soundDelay), SoundAction::create("liquid suck.mp3", 3)));
    if (tap.hints)
        hint->OneWayHintAnimation(1, tap.hintFrom.x, tap.hintFrom.y, tap.hintTo.x, tap.hintTo.y,
                                  100000, 1);
    cutter->runAction(head_steps::cutterMoves(tap, designScale()));
    head_steps::drawLine(cutLines[stepCounter - 1], 0.5, tap.lineDelay);
    if (stepCounter < kCutLines) return;

    // The fourth tap closes the cut: the freed layer shows after half a second.
    toolNo = t;
    // ToolComplete takes no tool number, so toolNo is set before it is scheduled. The touch lock
    // of 0.6 s set above covers the same wait.
    scheduleOnce(&PanelToolScene::ToolComplete, 0.6);
    if (t == kCutter) {
        // Both are reset for the second cutter, which uses the same fields: its first pick must
        // start a drag rather than a cut, and its own four taps count from zero.
        cutterPlaced = false;
        stepCounter = 0;
        head_steps::comesLoose(skinFlap, "SkinPart2.png");
        for (engine::Sprite* line : markerLines) line->runAction(seq(delay(0.5), fadeTo(0, 0)));
    } else {
        // The second cutter leaves cutterPlaced and stepCounter as they are.
        head_steps::comesLoose(innerFlap, "Cut_part2.png");
        // Arming is not enough to make the brain tappable: bodyTapAfterTools also wants
        // brainTapsOpen, which is set when the drill completes.
        opacity_state::arm(brainPiece);
        for (engine::ProgressTimer* line : cutLines) line->runAction(seq(delay(0.5), fadeTo(0, 0)));
    }
}

void Phase3_HeadSurgery::drillTap() {
    // The step completes 0.8 s after the third tap; a tap in between does nothing.
    if (stepCounter >= kDrillLines) return;
    engine::Sprite* drill = panelTools[kDrill];
    toolInHand = 0;
    ++stepCounter;
    engine::debugLog("TapCounter = %d ", stepCounter);
    holdTouchOFF(0.6f);
    addRunOutParticles(kFountain, drill, {20, drill->getContentSize().height - 40}, 0.5f, 5);
    audio().playEffect("Drill Cutter.mp3");
    const head_steps::DrillTap& tap = kDrillTaps[stepCounter - 1];
    // The first argument counts from 0, while the flag is true for the first tap alone.
    drill->runAction(
        head_steps::drillMoves(stepCounter - 1, stepCounter == 1, tap.degrees, designScale()));
    head_steps::drawLine(drillLines[stepCounter - 1], tap.lineSeconds);
    if (stepCounter < kDrillLines) {
        // After taps 1 and 2 the hint is renewed from the row of the tap just made; the third tap
        // goes on to the completion below.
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
    // A move of zero seconds is a jump: at 2.3 s the brain shifts 40 units left. The second tap in
    // tapBrain shifts it 40 right again and 20 up.
    brainPiece->runAction(seq(delay(2.3), moveBy(0, {-40 * designX(), 0})));
}

void Phase3_HeadSurgery::bodyTapAfterTools() {
    // The taps are open from the drill's completion until StichProcess closes them. The armed test
    // also drops a tap that falls within the short pause after the previous one.
    if (!brainTapsOpen || touchLock) return;
    if (!opacity_state::isArmed(brainPiece)) return;
    if (!brainPiece->getBoundingBox().containsPoint(bodyTouch)) return;
    tapBrain();
}

void Phase3_HeadSurgery::tapBrain() {
    // The brain takes no second tap within 0.2 s.
    opacity_state::markPlaced(brainPiece);
    // Opacity is the state word, so a fade of zero seconds to kArmed works as a delayed re-arming.
    brainPiece->runAction(seq(delay(0.2), fadeTo(0, opacity_state::kArmed)));
    // runCompletionSequence set the counter to zero for the drill, so the three taps count from 1.
    // Later taps still raise it but match no branch.
    ++stepCounter;
    if (stepCounter == 1) {
        audio().playEffect(kPress);
        brainPiece->setTexture("ProblemPart3.png");
    } else if (stepCounter == 2) {
        audio().playEffect(kPress);
        brainPiece->setPosition(brainPiece->getPosition() + Vec2{40 * designX(), 20 * designY()});
        brainPiece->setTexture("ProblemPart2.png");
    } else if (stepCounter == 3) {
        hint->HideHint();
        audio().playEffect(kPress);
        brainPiece->setScale(0.9f * designX(), 0.9f * designY());
        brainPiece->setTexture("Finalbrain.png");
        for (engine::Sprite* pool : bloodPools)
            pool->runAction(seq(delay(0.3), scaleTo(0.5, 0.9f * designX(), 0.9f * designY())));
        // The plate sank when the drill was done and comes back between 0.5 and 1 s. The suction
        // rises from 1.5 to 2 s, waits a second and is armed at 3 s, by which time the pools have
        // finished growing.
        panelPlate->runAction(seq(delay(0.5), moveTo(0.5, plateRest())));
        // The suction rises without an offer: no pick hint, and the target stays put.
        panelTools[kSuction]->runAction(seq(delay(1.5), easeBackOut(moveTo(0.5, panelHome)),
                                            delay(1), fadeTo(0, opacity_state::kArmed)));
    }
}

// ---------------------------------------------------------------- drag moves

void Phase3_HeadSurgery::onToolDragged(int t) {
    HeadSurgeryScene::onToolDragged(t);
    engine::Sprite* tool = panelTools[t];
    // The negative scale mirrors the machine while it is dragged.
    if (t == kScrewMachine) tool->setScaleX(-designX());
    // Checked after the base has handled the drag, so this limit has the last word on the height:
    // the suction never stays above 603.55 design units.
    if (t == kSuction && tool->getPositionY() > kSuctionTop * designY())
        tool->setPositionY(kSuctionTop * designY());
}

void Phase3_HeadSurgery::rub(int t) {
    if (!tipMeets(toolTarget)) return;
    hideArrowOnTarget();
    // Once the pool has all but faded, a further rub makes no sound and cannot report the step
    // done a second time.
    if (liquidPool->getOpacity() <= 9) return;
    playSfx("cotton rub.mp3");
    if (head_steps::rubOnce(liquidPool, toolOverlays[t], designScale())) stepDone(t, 2);
    // The pool spreads while it is rubbed, up to its full size.
    spreadWhileRubbed(liquidPool);
}

void Phase3_HeadSurgery::drawLines() {
    drawMetMarkerLines();
    // A drawn line is one whose opacity has reached kArmed; the step ends when all of them have.
    if (head_steps::countAt(markerLines, opacity_state::kArmed) < kMarkerLines) return;
    engine::Sprite* marker = panelTools[kMarker];
    marker->setTexture("Panel_Marker.png");
    marker->setScaleX(designX());
    stepDone(kMarker, 2);
}

void Phase3_HeadSurgery::placeCutter(int) {
    if (!tipMeets(toolTarget)) return;
    hideArrowOnTarget();
    // The cutter waits at the top left while its design is chosen.
    engine::Sprite* cutter = panelTools[kCutter];
    engine::Size s = toolSize(kCutter);
    cutter->setPosition(kCutterParked.x * designX() + s.width / 2,
                        kCutterParked.y * designY() - s.height / 2);
    // With the drag ended and the state set to placed, the cutter rests while the sub-panel is
    // open. cutterPlaced, set below, turns its later picks into cuts.
    opacity_state::markPlaced(cutter);
    toolInHand = 0;
    holdTouchOFF(1);
    openSubPanel();
    cutterPlaced = true;
    showSettings();
    // With the target parked far off, the tip cannot meet it again, so a later drag does not
    // repeat the placing.
    toolTarget->setPosition(kParkedFar, kParkedFar);
}

void Phase3_HeadSurgery::moveSecondCutter() {
    if (!tipMeets(toolTarget)) return;
    hideArrowOnTarget();
    // No design this time: the cutter stays on the cut, pickable for its taps.
    engine::Sprite* cutter = panelTools[kSecondCutter];
    // The target lives in the body layer and the tool in the panel's space, hence the conversion.
    // At design scale 1 a cutter 400 units wide lands 200 - 130 = 70 units to the right of the
    // target.
    cutter->setPosition(bodyToPanel(toolTarget->getPosition()) +
                        Vec2{toolSize(kSecondCutter).width / 2 - 130 * designX(), 0});
    toolInHand = 0;
    holdTouchOFF(1);
    cutterPlaced = true;
    showSettings();
    hintTheCut(0);
    toolTarget->setPosition(kParkedFar, kParkedFar);
}

// The scissors take the freed layer away with them.
void Phase3_HeadSurgery::lift(int t) {
    if (!tipMeets(toolTarget)) return;
    hideArrowOnTarget();
    engine::Sprite* scissors = panelTools[t];
    Vec2 target = toolTarget->getPosition();
    scissors->runAction(moveTo(0.3, bodyToPanel(target) - Vec2{50 * designX(), 250 * designY()}));
    letGo(t);
    opacity_state::markPlaced(scissors);
    // One method serves both scissors: kScissors takes the skin flap, the other pair the inner
    // flap.
    bool skin = t == kScissors;
    head_steps::carryFlap(scissors, skin ? skinFlap : innerFlap, skin);
    // Lifting the skin readies the inner flap for the second cut. The same four line bars are used
    // again, so they are emptied to 0 percent and raised to z 51, above the sprites at kStepZ.
    if (skin) {
        opacity_state::arm(innerFlap);
        for (engine::ProgressTimer* line : cutLines) {
            line->setPercentage(0);
            bodyLayer->reorderChild(line, kCutLinesAfterLiftZ);
        }
    } else {
        opacity_state::arm(brainPiece);
    }
    ToolComplete();
}

void Phase3_HeadSurgery::placeDrill() {
    if (!tipMeets(toolTarget)) return;
    hideArrowOnTarget();
    letGo(kDrill);
    engine::Sprite* drill = panelTools[kDrill];
    // The anchor is changed before the position is set, so the position refers to the new point,
    // near the left edge and three quarters up. The drill also turns about that point in its taps.
    drill->setAnchorPoint({0.02f, 0.75f});
    drill->setPosition(bodyToPanel(toolTarget->getPosition()) -
                       Vec2{10 * designX(), 20 * designY()});
    isDrillStart = true;
    hint->OneWayHintAnimation(1, head_steps::kDrillHintFrom.x, head_steps::kDrillHintFrom.y,
                              head_steps::kDrillHintTo.x, head_steps::kDrillHintTo.y, 100000, 1);
    showSettings();
    // The second cut leaves stepCounter at four, and drillTap refuses to act from three up, so
    // without this reset no tap would drill.
    stepCounter = 0;
}

// The suction is the level's own tool 10.
void Phase3_HeadSurgery::moveOwnTool(int t) {
    if (t == kSuction) suck();
}

void Phase3_HeadSurgery::suck() {
    for (int i = 0; i < kPools; ++i) {
        if (!tipMeets(poolTargets[i])) continue;
        playSfx("liquid Drop.mp3");
        // Arrow i was put on pool i at the pick. Parking the target as well means a pool is
        // counted once only.
        parkArrow(i);
        ++poolsCleared;
        poolTargets[i]->setPosition(kParkedFar, kParkedFar);
        holdTouchOFF(0.6f);
        bloodPools[i]->runAction(scaleTo(0.5, 0, 0));
        // Each pool ends the hold, so the suction has to be picked again for the next one. It
        // stays 0.6 s, about as long as the pool takes to shrink, and then goes home.
        letGo(kSuction);
        panelTools[kSuction]->runAction(seq(delay(0.6), moveTo(0.5, panelHome)));
        // The earlier pools just send the tool back; the third one completes the step.
        if (poolsCleared == kPools) ToolComplete();
    }
}

// ---------------------------------------------------------------- the plate stage

void Phase3_HeadSurgery::placePlate() {
    if (!tipMeets(toolTarget)) return;
    prompt(kPlateColourPrompt);
    hideArrowOnTarget();
    letGo(kPlate);
    // The plate tool never comes back: the plate on the head stands for it.
    panelTools[kPlate]->setPosition(kParkedFar, kParkedFar);
    StichProcess();
    // The brain taps left the counter at three or more.
    stepCounter = 0;
}

void Phase3_HeadSurgery::StichProcess() {
    // From here on the brain takes no taps, so its place can be used for the plate stage.
    brainTapsOpen = false;
    // Both points passed on derive from where the brain stands now: at design scale 1 a brain at
    // (400, 500) gives (440, 490) and (430, 480).
    Vec2 brainAt = brainPiece->getPosition() + Vec2{40 * designX(), -10 * designY()};
    openPlateStage({0.9f, 0.9f}, brainAt, brainAt - Vec2{10 * designX(), 10 * designY()});
}

void Phase3_HeadSurgery::stitch() {
    for (int k = 1; k <= kStitches; ++k) {
        engine::Sprite* point = stitchPoints[k - 1];
        // One stitch per 0.1 s: the bar's step is the pace.
        if (opacity_state::isArmed(point) || progressBar->numberOfRunningActions() > 0) continue;
        if (!tipMeets(point)) continue;
        prompt(kStitchPrompt);
        makeStitch(kNeedle, k, point, head_steps::kStitchPercent, kFountainZ);
    }
    // The end is judged by counting the sewn points, not by the bar, which is filled up
    // afterwards.
    if (head_steps::countAt(stitchPoints, opacity_state::kArmed) < kStitches) return;
    stopRedEffect();
    fillUp(progressBar);
    stepDone(kNeedle, 2);
    progressBarOut();
}

// ---------------------------------------------------------------- releases and completions

void Phase3_HeadSurgery::sendHome(int t) {
    engine::Sprite* tool = panelTools[t];
    // Bolts have one home each, indexed from kFirstBolt, so they are handled before the common
    // home is used.
    if (isBolt(t)) {
        // A bolt waits on its own place on the plate, and makes no sound.
        tool->runAction(seq(moveTo(0.5, boltHomes[t - kFirstBolt]), ZorderChange::create(1)));
        return;
    }
    // The needle returns to the bottom middle of the screen, 40 units up; other tools go to the
    // panel's shared home. The z order drops to 1 only after the move, so a tool keeps its drag
    // height on the way.
    Vec2 home = t == kNeedle ? Vec2{W() / 2, 40 * designY()} : panelHome;
    tool->runAction(
        seq(moveTo(0.5, home), ZorderChange::create(1), call(&PanelToolScene::toolPutSFX)));
}

void Phase3_HeadSurgery::onRelease(int t) {
    HeadSurgeryScene::onRelease(t);
    // Arming makes the tool pickable again after it is let go; isTool keeps numbers that are no
    // tool from indexing panelTools.
    if (isTool(t)) opacity_state::arm(panelTools[t]);
}

void Phase3_HeadSurgery::releaseCutter(int t) {
    engine::Sprite* cutter = panelTools[t];
    // The first cutter always gets its scale back, but the view zooms out only while its state is
    // 0. The second one never zooms out here and is rescaled only in state 0.
    if (t == kCutter) {
        cutter->setScale(designX(), designY());
        if (toolState[t] == 0) ViewZoomOut();
    } else if (toolState[t] == 0) {
        cutter->setScale(designX(), designY());
    }
}

void Phase3_HeadSurgery::runCompletionSequence(int t) {
    if (t != kDrill) {
        PanelToolScene::runCompletionSequence(t);
        return;
    }
    // The drill goes home and sinks with the plate; the brain is tapped next, not a tool.
    stepCounter = 0;
    // This opens the way for bodyTapAfterTools; the suction is brought up by the third brain tap
    // instead of by the usual next offer.
    brainTapsOpen = true;
    engine::Sprite* drill = panelTools[kDrill];
    drill->runAction(seq(delay(1), moveTo(0.5, panelHome), ZorderChange::create(1),
                         call(&PanelToolScene::toolPutSFX), fadeTo(0.1, opacity_state::kParked),
                         delay(0.5)));
    // Runs beside the sequence above on the same sprite. That one has the drill home at 1.5 s, so
    // the two moves do not overlap, and from 1.8 s the drill sinks together with the plate.
    drill->runAction(
        seq(delay(1.8), easeBackIn(moveTo(0.5, plateBelow())), fadeTo(0, opacity_state::kParked)));
    for (engine::ProgressTimer* line : drillLines) line->runAction(seq(delay(1), fadeTo(0, 0)));
    panelPlate->runAction(seq(delay(1.8), moveTo(0.5, plateBelow())));
}

// ---------------------------------------------------------------- the sub-panel
