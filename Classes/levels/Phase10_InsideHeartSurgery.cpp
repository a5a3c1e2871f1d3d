/*
 * Plays a valve replacement on the ChestScene frame: the chest and then the heart are cut open,
 * the valve is swapped, and both are closed again. kSets and onRestock say what a numbered set
 * offers; a picked tool is dragged by moveLevelTool until it meets its target, and a finished step
 * names the next set and asks for the panel change. Where taps are wanted instead, toolInHand
 * holds a tap stage that tapStages serves. retractorTaps keeps the heart's pictures in step,
 * incisionDone tells the cutter's two passes apart, and the dirty valve's visibility tells which
 * errand the valve scissors are on.
 */
#include "levels/Phase10_InsideHeartSurgery.h"

#include "actions/ImageChange.h"
#include "actions/SoundAction.h"
#include "core/GameApplication.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"

using engine::Vec2;
using P10 = Phase10_InsideHeartSurgery;

namespace {
const Vec2 kPanelFrom{350, 112};  // the later sets' hints start lower left on the plate
const Vec2 kIncisionTop{389, 707};
const Vec2 kRetractorTarget{400, 300};
const Vec2 kValveHint{389, 475};
const Vec2 kCutterPanelHome{485, 268};
const Vec2 kCutterAboveCut{120, 214};  // the cutter rests this far from chestPoint
const Vec2 kHeartCutStart{368, 618};
const Vec2 kValveArrow{381, 549};
const Vec2 kRetractorUpright{443, 356};
const Vec2 kRetractorBack{358, 77};
const Vec2 kScissorsHome{342, 85};
const Vec2 kValveScissorsParked{397, 51};
// Where the valve scissors lie while they carry a valve, old or new; kValveScissorsPutBack is for
// the empty pair, which hides on arrival.
const Vec2 kValveScissorsOnPanel{460, 70};
const Vec2 kValveScissorsPutBack{396, 54};
const Vec2 kPlierHome{409, 48};
const Vec2 kNeedleHome{384, 10};
constexpr float kPlierRotation = -25;

using Set = ChestScene::ToolSet;
using Hint = ChestScene::HintPath;

// What each panel change offers: pieces, prompt and hint. Sets 5, 10, 11, 13, 15 and 16 do more
// (onRestock).
const Set kSets[] = {
    {2,
     {P10::kRedBottleShadow, P10::kRedBottle, P10::kRedCap},
     "apply the iodine.mp3",
     P10::kDefaultHint},
    {3, {P10::kRedCottonShadow, P10::kRedCotton}, "rub the iodine now.mp3", P10::kDefaultHint},
    {4, {P10::kMarkerShadow, P10::kMarker, P10::kMarkerCap}, "MAKE A MARK .mp3", P10::kDefaultHint},
    {5, {P10::kCutterShadow, P10::kCutter}},
    {6, {P10::kPanelClaw}, nullptr, Hint{kPanelFrom, P10::kDefaultHintTo}},
    {7,
     {P10::kRetractorShadow, P10::kPanelRetractor},
     "OPEN THE GAPS VERY CAREFULLY.mp3",
     Hint{kPanelFrom, kRetractorTarget}},
    {9,
     {P10::kScissorsShadow, P10::kPanelScissors, P10::kValveScissors},
     "REMOVE THE UNWANTED PART.mp3",
     Hint{kPanelFrom, kValveHint}},
    {10,
     {P10::kScissorsShadow, P10::kPanelScissors},
     "PLACE THE NEW PART .mp3",
     Hint{kPanelFrom, kValveHint}},
    {14, {P10::kPlierShadow, P10::kPlier}, nullptr, Hint{kPanelFrom, kValveHint}},
    {16, {P10::kNeedle}, "STITCH IT UP .mp3", P10::kDefaultHint},
    {12, {P10::kStaplerShadow, P10::kStapler}, nullptr, P10::kDefaultHint},
};

// setAfterOpening leads to set 5 a second time; incisionDone is true by then, so the same cutter
// is offered for the heart. setAfterStapler leads to kLastSet, where onRestock ends the level.
const ChestScene::ChestConfig kConfig{
    .screenName = "wardlark_InsideHeartSurgeryVieew",
    .sets = kSets,
    .alarmRepeats = 0,
    .alarmFadeAtInjection = 0.3,
    .chestPieceZ = 2,
    .clawPicture = "P10_Connecter%d.png",
    .clawFlight = {457, 228},
    .setAfterOpening = 5,
    .cutterReleaseHint = kIncisionTop,
    .setAfterStapler = P10::kLastSet,
};

// Level 10's own panel pieces (the frame makes the shared ones).
using Parking = ChestScene::Parking;
const ChestScene::PieceRow kOwnPanel[] = {
    {P10::kRetractorShadow, {"p10Chipyoshadow.png", {409, 2}}},
    {P10::kPanelRetractor, {"P10Chipiyo1.png", {384, 56}, {0.7f, 0.1f}}},
    {P10::kScissorsShadow, {"p10scissorshadow.png", {391, 120}}},
    {P10::kPanelScissors, {"p10toolscissor.png", {342, 85}, {0.3f, 0.4f}}},
    {P10::kValveScissors,
     {"P10Scissoropen.png", {397, 51}, {0.5f, 0}, 0, 1, Parking::Parked, true}},
    {P10::kPlierShadow, {"p10ToolSwissshadow.png", {453, 338}, {0.5f, 1}}},
    {P10::kPlier, {"P10Swissopen.png", {409, 48}, {0.3f, 0}}},
};

// Where some pieces are first made, off screen like every parked piece, but not at the parked
// place of their homes.
struct FirstPlace {
    int id;
    Vec2 at;
};
// The retractor's row is kRetractorBack, (358, 77), with its x a thousand times larger.
const FirstPlace kFirstPlaces[] = {
    {P10::kRetractorShadow, {386000, 117}},
    {P10::kPanelRetractor, {358000, 77}},
};

// The eleven stitch spots, from the bottom of the heart cut up.
const Vec2 kStitches[P10::kStitchPoints] = {{370, 605}, {381, 586}, {389, 569}, {388, 549},
                                            {377, 527}, {378, 504}, {383, 484}, {388, 467},
                                            {394, 446}, {404, 429}, {414, 414}};

// The heart cut's path, in design units; the automatic cut visits indexes 1, 4, 7, ... 118.
const Vec2 kHeartCutPath[P10::kCutPathPoints] = {
    {369, 618}, {369, 613}, {369, 612}, {370, 610}, {370, 609}, {371, 606}, {371, 605}, {371, 600},
    {371, 598}, {371, 594}, {371, 590}, {372, 590}, {376, 590}, {379, 590}, {380, 590}, {382, 588},
    {383, 588}, {383, 587}, {383, 585}, {383, 584}, {383, 583}, {385, 578}, {385, 577}, {388, 572},
    {388, 571}, {389, 569}, {389, 562}, {390, 561}, {390, 560}, {390, 557}, {389, 555}, {389, 554},
    {389, 552}, {389, 551}, {388, 549}, {388, 548}, {388, 545}, {388, 541}, {387, 539}, {386, 538},
    {386, 536}, {384, 533}, {383, 532}, {383, 530}, {383, 529}, {383, 528}, {380, 524}, {380, 523},
    {380, 522}, {379, 520}, {378, 518}, {378, 517}, {378, 516}, {378, 515}, {378, 513}, {378, 509},
    {378, 507}, {378, 504}, {378, 500}, {378, 499}, {380, 497}, {380, 496}, {380, 494}, {380, 493},
    {380, 491}, {380, 487}, {384, 483}, {384, 482}, {385, 481}, {385, 480}, {385, 479}, {385, 477},
    {385, 476}, {385, 472}, {385, 471}, {385, 467}, {385, 466}, {386, 463}, {387, 462}, {388, 461},
    {388, 460}, {389, 458}, {390, 458}, {391, 457}, {392, 456}, {394, 452}, {395, 451}, {396, 450},
    {396, 449}, {396, 447}, {396, 446}, {397, 446}, {397, 444}, {397, 443}, {398, 442}, {399, 440},
    {399, 439}, {400, 436}, {400, 435}, {400, 434}, {400, 433}, {400, 432}, {400, 430}, {400, 429},
    {400, 428}, {400, 427}, {400, 426}, {405, 422}, {407, 422}, {409, 421}, {410, 421}, {412, 419},
    {413, 415}, {414, 412}, {414, 411}, {414, 410}, {416, 408}, {418, 408}, {420, 406},
};
}  // namespace

Phase10_InsideHeartSurgery::Phase10_InsideHeartSurgery() : ChestScene(kConfig) {}

// ---------------------------------------------------------------- build

void Phase10_InsideHeartSurgery::resetLevelState() {
    // Zero taps must agree with the pictures numbered 0 that buildBodyContent gives the heart cut
    // and the dirty valve.
    retractorTaps = 0;
    incisionDone = false;
    cutPathIndex = 0;
    heartCutPath = engine::PointArray::create(kCutPathCapacity);
    // The points are scaled once here, so MoveCutterAutomatically can use them as positions
    // directly.
    for (Vec2 p : kHeartCutPath) heartCutPath->addControlPoint(scaled(p));
}

void Phase10_InsideHeartSurgery::playOpeningPrompts() {
    playEffect("LETS PERFORM A VALVE REPLACEMENT SURGERY .mp3");
}

void Phase10_InsideHeartSurgery::buildBodyContent() {
    addHeartChestArt();
    beatingHeart = addBodySprite("Heart1.png", {403, 619});
    beatingHeart->runAction(engine::RepeatForever::create(heartBeat()));
    // Never shown in this level's code: its box is the target that cutterMove tests on the heart's
    // pass.
    heartCrack = addBodySprite("Heart_Crack.png", {403, 619});
    heartCrack->setVisible(false);
    heartCut = addBodySprite("HeartCut0.png", {397, 517});
    // Its visibility doubles as state: shown means the old valve is still in, hidden means the
    // scissors' next errand is to bring the clean one.
    dirtyValve = addBodySprite("DirtyValv0.png", {380, 523});
    // The clean valve first appears with the heart spread wide, after four retractor taps, so it
    // starts at picture 4 and counts down as the heart closes.
    cleanValve = addBodySprite("CleanValv4.png", {380, 523});
    cleanValve->setVisible(false);
    for (int i = 0; i < kStitchPoints; ++i) {
        // A stitch point's visibility is its state too: hidden is still to be sewn, shown is done.
        stitchPoints[i] = addBodySprite("needle_pin.png", kStitches[i]);
        stitchPoints[i]->setVisible(false);
    }
    chestSkin = addBodySprite("Chest_UpperScreen0.png", {395, 516}, config.chestPieceZ);
    addIncisionPieces();
}

void Phase10_InsideHeartSurgery::OnBodyTool() {
    addBodyInjectionAndProgressBar();
    addBodyClaw({430, 382});
    // Stands in for the panel's retractor once that is dropped. It keeps this tilt until the first
    // spreading tap sets it upright.
    heartRetractor = addBodySprite("P10Chipiyo1.png", {448, 348}, 5);
    heartRetractor->setVisible(false);
    heartRetractor->setRotation(-10);
}

void Phase10_InsideHeartSurgery::OnPanelTool() {
    addCommonPanelTools();
    addPanelPieces(kOwnPanel);
    // Has to follow addPanelPieces, which makes these pieces and gives them their table places.
    for (const FirstPlace& first : kFirstPlaces) piece(first.id)->setPosition(scaled(first.at));
    addStaplerTools();
    // Made at the same (384, 10) as kNeedleHome, the place a release and the last stitch send it
    // back to.
    addPanelPiece(kNeedle, {"needle.png", {384, 10}, {0.5f, 0.1f}});
}

// ---------------------------------------------------------------- restocking

void Phase10_InsideHeartSurgery::onRestock(int set) {
    // Sets 11 and 15 have no row in kSets: they offer no new tool but start a tap stage, so what
    // this level does for them is all here.
    switch (set) {
        case 5:
            // Offered twice: before the chest cut with its prompt, then silent for the heart.
            if (!incisionDone) {
                playEffect("lets make an incision.mp3");
                oneWay(0.5f, kDefaultHintFrom, kIncisionTop);
            } else {
                oneWay(0.5f, kDefaultHintFrom, kDefaultHintTo);
            }
            break;
        case 9:
            piece(kPanelScissors)->setVisible(true);
            break;
        case 10: {
            engine::Sprite* valveScissors = piece(kValveScissors);
            // The same spot where takeDirtyValveOut laid the pair down, so the only visible change
            // is the valve in its jaws.
            valveScissors->setPosition(scaled(kValveScissorsOnPanel));
            valveScissors->setVisible(true);
            valveScissors->setTexture("P10ScissorcloseWithCleanValv.png");
            piece(kPanelScissors)->setVisible(false);
            break;
        }
        case 15:
            hint->HideHint();
            // The heart's retractor has stayed in place since the spreading taps, so closing
            // starts with a tap stage and no pick.
            toolInHand = kHeartClosingTaps;
            hint->BlinkHint(scaled(500, 250), 0);
            playEffect("NOW CLOSE THE AREA .mp3");
            break;
        case 16:
            // Leaves the heart closing stage; tapStages tries the needle only while toolInHand is
            // 0.
            toolInHand = 0;
            break;
        case 11:
            startClosingTaps({601, 393});
            break;
        case kLastSet:
            levelEnd("THE VALVE REPLACEMENT SURGERY IS DONE YOU DID A FANTASTIC JOB .mp3");
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- pick-ups

void Phase10_InsideHeartSurgery::CutterAction() {
    // The frame's pick-up blinks the hand at the line's top until a blade has been chosen.
    ChestScene::CutterAction();
    if (selectedCutter != 0) hint->HideHint();
    // On the heart's pass the hand blinks over the heart instead, whatever the frame's pick-up has
    // just shown.
    if (incisionDone) {
        hint->HideHint();
        hintLayerZ(kHintUnderPanelZ);
        hint->BlinkHint(scaled(445, 453));
    }
}

void Phase10_InsideHeartSurgery::SnissorAction() {
    pickUpPulse(piece(kPanelRetractor), piece(kRetractorShadow));
    // The enlarged scale lasts for this drag only: retractorDrop and the release both put it back
    // to the design scale.
    layerDummy->setScale(15 * designX(), 15 * designY());
    hintLayerZ(kHintUnderPanelZ);
    hint->BlinkHint(scaled(445, 453));
}

// The newest arrow goes and one points at the valve.
void Phase10_InsideHeartSurgery::arrowAtValve() {
    // Counts on the newest arrow being the one to replace, so no other arrow may be added between
    // a valve arrow and its removal.
    removeArrow(bodyLayer, nextArrowTag - 1);
    setAero(scaled(kValveArrow), 1, -90, bodyLayer);
}

void Phase10_InsideHeartSurgery::ChangeValveAction() {
    pickUpPulse(piece(kValveScissors), piece(kScissorsShadow));
    arrowAtValve();
}

void Phase10_InsideHeartSurgery::SetValveAction() {
    pickUpPulse(piece(kPlier), piece(kPlierShadow));
    arrowAtValve();
}

void Phase10_InsideHeartSurgery::Needle_ToolAction() {
    pickUpPulse(piece(kNeedle), nullptr);
    // This flat shape lasts until the needle is let go, when releaseLevelTool sets the scale to
    // 0.5.
    layerDummy->setScale(1, 0.1f);
    for (engine::Sprite* stitch : stitchPoints) {
        // An arrow is made even for a finished stitch and then removed, so that the eleven tags
        // stay in a row and needleMove can work out a stitch's tag from its index.
        setAero(stitch->getPosition(), 0.8f, -35, bodyLayer);
        if (stitch->isVisible()) removeArrow(bodyLayer, nextArrowTag - 1);
    }
}

// ---------------------------------------------------------------- touches

bool Phase10_InsideHeartSurgery::pickLevelTool() {
    return pickFirst({
        {kPanelRetractor, kRetractorTool, [this] { SnissorAction(); }},
        // The scissors' box counts hidden: at set 10 it is how the valve scissors are taken.
        {kPanelScissors, kScissorsTool,
         [this] {
             // The box tested belongs to the plain scissors, but the piece that goes into the hand
             // is the valve pair, so the two swap before the pick-up pulse.
             piece(kPanelScissors)->setVisible(false);
             piece(kValveScissors)->setVisible(true);
             ChangeValveAction();
         }},
        {kPlier, kPlierTool, [this] { SetValveAction(); }},
    });
}

void Phase10_InsideHeartSurgery::tapStages() {
    // These tests run one after another, not as alternatives, so a stage that changes toolInHand
    // is seen by the tests below it. The heart cut comes last: its reset to 0 cannot reach the
    // needle's test in the same tap.
    if (toolInHand == kOpeningTaps) openingTap();
    if (toolInHand == kSpreadingTaps) spreadingTap();
    if (toolInHand == 0) tryPick(piece(kNeedle), kNeedleTool, [this] { Needle_ToolAction(); });
    if (toolInHand == kHeartClosingTaps) heartClosingTap();
    if (toolInHand == kPlierTap) plierTap();
    if (toolInHand == kClosingTaps) closingTap();
    if (toolInHand == kHeartCutReady) startHeartCut();
}

// The retractor's picture follows its taps; there is no picture 0 (it hides at 0 instead).
void Phase10_InsideHeartSurgery::showRetractorPictures() {
    // Callers change retractorTaps first; this only copies the new count to the pictures.
    int n = retractorTaps;
    if (n > 0) heartRetractor->setTexture(numbered("P10Chipiyo%d.png", n));
    heartCut->setTexture(numbered("HeartCut%d.png", n));
    dirtyValve->setTexture(numbered("DirtyValv%d.png", n));
}

void Phase10_InsideHeartSurgery::spreadingTap() {
    // The running-action test also covers the half second in which retractorDrop's delayed show is
    // pending, so a tap cannot count before the retractor appears.
    if (!holds(heartRetractor, bodyPoint) || retractorTaps > 3 ||
        heartRetractor->numberOfRunningActions() > 0)
        return;
    ++retractorTaps;
    showRetractorPictures();
    playEffect("scissor pick.mp3");
    // The first tap alone straightens it, from (448, 348) tilted by -10 to (443, 356) upright;
    // later taps change pictures only.
    if (retractorTaps == 1) {
        heartRetractor->setRotation(0);
        heartRetractor->setPosition(scaled(kRetractorUpright));
    }
    // Taps 1 to 3 stop here. The fourth leaves the count at 4, which blocks further spreading and
    // is where heartClosingTap starts.
    if (retractorTaps < 4) return;
    finishStep(9);
    ChangePanelTool();
    hint->HideHint();
    burst(heartRetractor->getPosition(), 0.3f);
}

void Phase10_InsideHeartSurgery::heartClosingTap() {
    // The mirror of the spreading guard: the count runs 4, 3, 2, 1, 0, and a tap at 0 does
    // nothing, so the closing work below happens once.
    if (!holds(heartRetractor, bodyPoint) || retractorTaps <= 0 ||
        heartRetractor->numberOfRunningActions() > 0)
        return;
    --retractorTaps;
    playEffect("scissor pick.mp3");
    showRetractorPictures();
    cleanValve->setTexture(numbered("CleanValv%d.png", retractorTaps));
    if (retractorTaps > 0) return;
    heartRetractor->setVisible(false);
    // The stored id is the first loop's, stopped when the heart cut ended; the new loop's id is
    // not kept: it ends with every other effect when the chest is closed.
    audio().stopEffect(heartBeatSoundId);
    audio().playEffect("heart beat.mp3", true);
    hint->HideHint();
    settingPanel->ShowSettingPanel();
    heartRetractor->setRotation(0);
    heartRetractor->setPosition(scaled(kRetractorUpright));
    // Clears whatever is left of the single beat from endHeartCut before the endless one starts,
    // so two beats never scale the heart together.
    beatingHeart->stopAllActions();
    beatingHeart->runAction(engine::RepeatForever::create(heartBeat()));
    // Must be set before ChangePanelTool, which is called at once here because no tool has to
    // travel home first.
    nextPanelTool = 16;
    ChangePanelTool();
    burst(heartRetractor->getPosition(), 0);
}

void Phase10_InsideHeartSurgery::plierTap() {
    engine::Sprite* plier = piece(kPlier);
    // The heart has to be still: endHeartCut leaves it one last beat, and the endless beat returns
    // only when the heart is closed.
    if (!holds(plier, bodyPoint) || beatingHeart->numberOfRunningActions() > 0) return;
    finishStep(15);
    hint->HideHint();
    auto* squeeze =
        engine::Animation::createWithFiles({"P10Swissclose.png", "P10Swissopen.png"}, 0.2);
    playEffect("Part Tight with plier.mp3");
    cleanValve->stopAllActions();
    cleanValve->runAction(moveBy(0.1, scaled(0, 5)));
    plier->stopAllActions();
    burst(cleanValve->getPosition(), 0);
    // The squeeze shows two pictures for 0.2 s each, then the plier takes 0.5 s to go home; the
    // panel changes only after both.
    plier->runAction(seq(engine::Animate::create(squeeze),
                         spawn(easeBackOut(moveTo(0.5, scaled(kPlierHome))),
                               rotateTo(0.5, kPlierRotation), scaleToDesign(0.5)),
                         callChangePanelTool()));
    engine::Sprite* shadow = piece(kPlierShadow);
    shadow->stopAllActions();
    // 0.9 s is the 0.4 s squeeze plus the 0.5 s flight, so the shadow shows as the plier lands.
    shadow->runAction(seq(delay(0.9), show()));
}

void Phase10_InsideHeartSurgery::onChestClosed() {
    audio().stopEffect(heartBeatSoundId);
    audio().stopAllEffects();
}

// ---------------------------------------------------------------- the automatic heart cut

void Phase10_InsideHeartSurgery::startHeartCut() {
    if (!holds(piece(kCutter), bodyPoint)) return;
    // Clearing the stage keeps a second tap from starting the cut again; the touch stays off while
    // the cutter runs by itself.
    toolInHand = 0;
    TouchOff();
    hint->HideHint();
    cutPathIndex = 1;
    schedule(&P10::MoveCutterAutomatically, 0.01);
}

void Phase10_InsideHeartSurgery::MoveCutterAutomatically(float) {
    // Read before chestPoint moves on, so the blood trails the blade by one step.
    bloodFountain->setPosition(chestPoint->getPosition());
    chestPoint->setPosition(heartCutPath->getControlPointAtIndex(cutPathIndex));
    // cutterHome moves along with the cut: at path point 1, (369, 613), the cutter stands at (489,
    // 827) in design units.
    cutterHome = chestPoint->getPosition() + scaled(kCutterAboveCut);
    engine::Sprite* cutter = piece(kCutter);
    cutter->stopAllActions();
    cutter->setPosition(cutterHome);
    cutPathIndex += kCutPathStride;
    // The empty 0.5 s delay serves as a timer: the blood and the knife sound restart only when it
    // has run out, not on every step.
    if (bloodFountain->numberOfRunningActions() == 0) {
        bloodFountain->resetSystem();
        bloodFountain->runAction(delay(0.5));
        playEffect("Knife.mp3");
    }
    // The path has 119 points. The call that uses index 118 raises the index to 121, which is past
    // the count and ends the cut after 40 calls.
    if (cutPathIndex > static_cast<int>(heartCutPath->count())) endHeartCut();
}

void Phase10_InsideHeartSurgery::endHeartCut() {
    unschedule(&P10::MoveCutterAutomatically);
    bloodFountain->stopSystem();
    audio().stopEffect(heartBeatSoundId);
    beatingHeart->stopAllActions();
    // One beat without a repeat: the heart comes to rest, which plierTap later waits for.
    beatingHeart->runAction(heartBeat());
    // The automatic cut left cutterHome up on the heart, so it needs its panel place again before
    // the flight below uses it.
    cutterHome = scaled(kCutterPanelHome);
    engine::Sprite* shadow = piece(kCutterShadow);
    shadow->stopAllActions();
    shadow->setScale(designX(), designY());
    finishStep(7, StepTouch::StaysOn);  // the touch went off when the cut began
    engine::Sprite* cutter = piece(kCutter);
    cutter->stopAllActions();
    // The cutter lands after 0.5 s, just as its shadow shows, and the panel changes after another
    // 0.5 s.
    cutter->runAction(seq(spawn(easeBackOut(moveTo(0.5, cutterHome)), scaleToDesign(0.5)),
                          delay(0.5), callChangePanelTool()));
    shadow->runAction(seq(delay(0.5), show()));
}

// ---------------------------------------------------------------- drags

bool Phase10_InsideHeartSurgery::moveLevelTool(int t) {
    // Each case drags first and tests after, so the target is checked against the tool's new
    // place. False leaves any other tool to the frame, the cutter among them.
    switch (t) {
        case kRetractorTool:
            drag(piece(kPanelRetractor), {0, 200});
            retractorDrop();
            break;
        case kScissorsTool:
            // The grip changes with the errand: one offset for the empty pair going in, another
            // for the pair carrying the clean valve.
            drag(piece(kValveScissors), dirtyValve->isVisible() ? Vec2{60, 250} : Vec2{-140, 215});
            valveScissorsDrop();
            break;
        case kPlierTool:
            drag(piece(kPlier), {30, 240});
            plierDrop();
            break;
        case kNeedleTool:
            drag(piece(kNeedle), {15, 110});
            needleMove();
            break;
        default:
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- the cutter's two passes

void Phase10_InsideHeartSurgery::cutterMove() {
    // The first pass, down the chest, is the frame's own; only the second is played here.
    if (!incisionDone) {
        ChestScene::cutterMove();
        return;
    }
    bloodFountain->setPosition(layerDummy->getPosition());
    // On this pass the flag means the cutter has already been laid on the heart, which keeps
    // heartCrackMet from running again.
    if (incisionStarted) return;
    if (piece(kCutter)->getBoundingBox().intersectsRect(heartCrack->getBoundingBox()))
        heartCrackMet();
}

void Phase10_InsideHeartSurgery::onCutContact() {
    // The setting panel's buttons come back on every counted contact while the cutter is held.
    settingPanel->ShowSettingPanel();
}

void Phase10_InsideHeartSurgery::cutComplete() {
    ChestScene::cutComplete();
    // Switches the cutter's pick, move and release, and set 5 itself, over to the heart's pass.
    incisionDone = true;
    hintLayerZ(kHintZ);
    // Cleared for reuse: left true from the chest cut, it would make cutterMove return before the
    // heart is tested.
    incisionStarted = false;
}

// The cutter laid on the heart: it snaps above the cut's start and waits for its tap.
void Phase10_InsideHeartSurgery::heartCrackMet() {
    TouchOff();
    hintLayerZ(kHintZ);
    // No longer the cutter's tool number: the next thing awaited is a tap on the blade, which
    // startHeartCut takes.
    toolInHand = kHeartCutReady;
    chestPoint->setPosition(scaled(kHeartCutStart));
    // With the cut's start at (368, 618) the cutter comes to rest at (488, 832) in design units.
    cutterHome = chestPoint->getPosition() + scaled(kCutterAboveCut);
    settingPanel->ShowSettingPanel();
    incisionStarted = true;
    playEffect("MAKE A CUT CAREFULLY .mp3");
    engine::Sprite* cutter = piece(kCutter);
    cutter->stopAllActions();
    // Touch returns only after the 0.5 s snap, so the tap finds the cutter at rest.
    cutter->runAction(seq(spawn(moveTo(0.5, cutterHome), scaleToDesign(0.5)), callTouchOn()));
    hint->HideHint();
    hint->BlinkHint(scaled(500, 700));
    bloodFountain->setScale(0.5f);
}

// ---------------------------------------------------------------- retractor, scissors, plier

void Phase10_InsideHeartSurgery::retractorDrop() {
    if (!handMeets(layerDummy)) return;
    // Leaving the retractor's tool number for the tap stage ends the drag's part; the picture on
    // the heart takes over.
    toolInHand = kSpreadingTaps;
    hint->HideHint();
    hintLayerZ(kHintZ);
    hint->BlinkHint(scaled(500, 250), 0.8f);
    TouchOff();
    layerDummy->setScale(designX(), designY());
    // Timed to the panel retractor's 0.5 s move below, which ends in its hiding, so one picture
    // takes the other's place.
    heartRetractor->runAction(seq(delay(0.5), show()));
    settingPanel->ShowSettingPanel();
    engine::Sprite* retractor = piece(kPanelRetractor);
    retractor->stopAllActions();
    retractor->runAction(seq(moveTo(0.5, scaled(487, 251)), hide(), callTouchOn()));
    burst(heartRetractor->getPosition(), 0.5f);
}

void Phase10_InsideHeartSurgery::valveScissorsDrop() {
    // Once out, the dirty valve's hidden box still marks where the clean one goes.
    if (!tipMeets(dirtyValve)) return;
    // Read once before the animations start, because takeDirtyValveOut hides the valve and so
    // changes the answer for the next drop.
    bool dirtyValveIn = dirtyValve->isVisible();
    finishStep(dirtyValveIn ? 10 : 14);
    removeArrow(bodyLayer, nextArrowTag - 1);
    if (dirtyValveIn)
        takeDirtyValveOut();
    else
        putCleanValveIn();
    engine::Sprite* shadow = piece(kScissorsShadow);
    shadow->stopAllActions();
    // Both errands take 0.5 s at the heart and 0.5 s back, so the shadow shows after 1 s, when the
    // scissors are down.
    shadow->runAction(seq(delay(1), show()));
}

void Phase10_InsideHeartSurgery::takeDirtyValveOut() {
    engine::Sprite* scissors = piece(kValveScissors);
    // The picture with the valve in the jaws comes on arrival, at 0.5 s; the next set is asked for
    // at 1.5 s, after the trip back and a pause.
    scissors->runAction(seq(moveTo(0.5, scaled(301, 274)),
                            ImageChange::create("P10ScissorcloseWithDirtyValv.png", 0),
                            spawn(easeBackOut(moveTo(0.5, scaled(kValveScissorsOnPanel))),
                                  rotateTo(0.5, -50), scaleToDesign(0.5)),
                            delay(0.5), callChangePanelTool()));
    // Hidden 0.1 s after the scissors' picture has taken the valve over, so there is no moment
    // without a valve on screen.
    dirtyValve->runAction(seq(delay(0.6), hide(), SoundAction::create("put in plate.mp3", 0.6f)));
    burst(dirtyValve->getPosition(), 0.5f);
}

void Phase10_InsideHeartSurgery::putCleanValveIn() {
    // The plain scissors return at 1 s, the moment the emptied valve pair reaches the panel and
    // hides.
    piece(kPanelScissors)
        ->runAction(seq(delay(1), show(), SoundAction::create("New Part put.mp3", 0.36f)));
    cleanValve->runAction(seq(delay(0.6), show()));
    engine::Sprite* scissors = piece(kValveScissors);
    // The jaws open at 0.5 s and the clean valve shows at 0.6 s; the panel changes at 1.5 s, after
    // the pair is hidden.
    scissors->runAction(
        seq(spawn(moveTo(0.5, scaled(304, 271)), rotateTo(0.5, 0), scaleToDesign(0.5)),
            ImageChange::create("P10Scissoropen.png", 0),
            easeBackOut(moveTo(0.5, scaled(kValveScissorsPutBack))), hide(), delay(0.5),
            callChangePanelTool()));
    burst(cleanValve->getPosition(), 0.5f);
}

void Phase10_InsideHeartSurgery::plierDrop() {
    if (!tipMeets(cleanValve)) return;
    engine::Sprite* plier = piece(kPlier);
    // The burst plays here, where the plier was let down, and not at the place it then slides to.
    Vec2 droppedAt = plier->getPosition();
    toolInHand = kPlierTap;
    TouchOff();
    hint->HideHint();
    hint->BlinkHint(scaled(333, 276), 0.7f);
    playEffect("CLOSE THE GAP .mp3");
    settingPanel->ShowSettingPanel();
    plier->stopAllActions();
    // The plier straightens over the valve and waits there; touch comes back after the slide so
    // that plierTap can take the squeeze.
    plier->runAction(seq(spawn(moveTo(0.5, scaled(229, 314)), scaleToDesign(0.5), rotateTo(0.5, 0)),
                         callTouchOn()));
    burst(droppedAt, 0.5f);
    removeArrow(bodyLayer, nextArrowTag - 1);
}

// ---------------------------------------------------------------- the needle

void Phase10_InsideHeartSurgery::needleMove() {
    engine::Sprite* needle = piece(kNeedle);
    for (int i = 0; i < kStitchPoints; ++i) {
        engine::Sprite* stitch = stitchPoints[i];
        // Finished stitches are skipped. The loop does not stop at the first hit, so one move can
        // sew several points.
        if (stitch->isVisible() || !tipMeets(stitch)) continue;
        stitch->setVisible(true);
        hint->HideHint();
        stitch->setScale(0, designY());
        stitch->runAction(scaleToDesign(0));
        auto* sparks = engine::ParticleSystem::create("KnifeParticle.plist");
        sparks->setScale(designX(), designY());
        sparks->setPosition(stitch->getPosition());
        addChild(sparks, 10);
        // Needle_ToolAction gave the stitches the last eleven tags in order: with nextArrowTag at
        // 31 they are 20 to 30, and stitch 3 has 31 - 11 + 3 = 23.
        removeArrow(bodyLayer, nextArrowTag - kStitchPoints + i);
        // The needle's wiggle lasts 0.1 s, and points met during it are sewn without a second
        // wiggle or sound.
        if (needle->numberOfRunningActions() == 0) {
            needle->runAction(seq(rotateTo(0.05, 30), rotateTo(0.05, 0)));
            playEffect("stitches.mp3");
        }
    }
    // A single hidden point keeps the step open, so the points may be sewn in any order and over
    // several pick-ups.
    for (engine::Sprite* stitch : stitchPoints)
        if (!stitch->isVisible()) return;
    // Set 11 offers no tool: it starts the taps that close the chest.
    finishStep(11);
    needle->stopAllActions();
    needle->runAction(seq(spawn(easeBackOut(moveTo(0.5, scaled(kNeedleHome))), scaleToDesign(0.5)),
                          delay(0.5), callChangePanelTool()));
    burst(chestLine->getPosition(), 0);
    hint->HideHint();
}

// ---------------------------------------------------------------- releases

bool Phase10_InsideHeartSurgery::releaseLevelTool(int t) {
    // True means the tool has been dealt with here; false leaves the release to the frame.
    switch (t) {
        case kCutterTool:
            releaseCutter();
            return true;
        case kClawTool:
            sendHome(piece(kPanelClaw), homeOf(kPanelClaw), 1, nullptr);
            rearmHint({kPanelFrom, kDefaultHintTo});
            return true;
        case kRetractorTool:
            // Back to where it was made, not to where set 7 offered it.
            layerDummy->setScale(designX(), designY());
            sendHome(piece(kPanelRetractor), scaled(kRetractorBack), 1, piece(kRetractorShadow));
            hintLayerZ(kHintZ);
            rearmHint({kPanelFrom, kRetractorTarget});
            return true;
        case kScissorsTool:
            releaseValveScissors();
            return true;
        case kPlierTool: {
            engine::Sprite* plier = piece(kPlier);
            plier->stopAllActions();
            // Undoes the pick-up: the plier flies home and turns back to its resting angle, and
            // touch returns once it has landed.
            plier->runAction(seq(spawn(easeBackOut(moveTo(0.5, scaled(kPlierHome))),
                                       scaleToDesign(0.5), rotateTo(0.5, kPlierRotation)),
                                 callTouchOn()));
            engine::Sprite* shadow = piece(kPlierShadow);
            shadow->stopAllActions();
            shadow->runAction(seq(delay(0.5), show()));
            // The valve arrow belongs to the drag; picking the tool up again sets a new one.
            removeArrow(bodyLayer, nextArrowTag - 1);
            rearmHint({kPanelFrom, kValveHint});
            return true;
        }
        case kNeedleTool:
            sendHome(piece(kNeedle), scaled(kNeedleHome), 1, nullptr);
            layerDummy->stopAllActions();
            layerDummy->setScale(0.5f);
            // All stitch arrows go, and the next pick makes the full row again, so the tags stay
            // consecutive for needleMove.
            removeAllArrows(bodyLayer);
            rearmHint({kDefaultHintFrom, kDefaultHintTo});
            return true;
        default:
            return false;
    }
}

// The last hint armed runs: before the snap to the panel's path, while cutting down the line
// from chestPoint, on the heart's pass the default.
void Phase10_InsideHeartSurgery::releaseCutter() {
    // cutterHome is the panel before the blade has met the line and a place on the body
    // afterwards, so a release in mid-cut leaves the cutter at the cut.
    sendHome(piece(kCutter), cutterHome, 1, piece(kCutterShadow));
    hint->HideHint();
    Vec2 p = chestPoint->getPosition();
    // oneWay takes design units, as its other calls here show, so the node's position is divided
    // back by the design scale.
    oneWay(0, {p.x / designX(), p.y / designY()}, {378, 249}, 10000);
    // Equal homes mean the cutter has not snapped to the line yet, so the hint leads from the
    // panel to the top of the incision.
    if (cutterHome == homeOf(kCutter)) {
        hintLayerZ(kHintZ);
        rearmHint({kDefaultHintFrom, kIncisionTop});
    }
    // Comes last so that on the heart's pass it replaces the hints armed above.
    if (incisionDone) {
        hintLayerZ(kHintZ);
        oneWay(0.5f, kDefaultHintFrom, kDefaultHintTo);
    }
}

// Going to take the dirty valve out, they are put back and the scissors show again; carrying
// the clean valve, they stay on the panel with it.
void Phase10_InsideHeartSurgery::releaseValveScissors() {
    removeArrow(bodyLayer, nextArrowTag - 1);
    engine::Sprite* valveScissors = piece(kValveScissors);
    valveScissors->stopAllActions();
    // Visible means the pair was still empty. It hides on landing after 0.5 s, the same moment the
    // plain scissors show.
    if (dirtyValve->isVisible()) {
        valveScissors->runAction(
            seq(spawn(easeBackOut(moveTo(0.5, scaled(kValveScissorsPutBack))), scaleToDesign(0.5)),
                hide(), callTouchOn()));
        piece(kPanelScissors)->runAction(seq(delay(0.5), show()));
    } else {
        // Still loaded, the pair stays in sight at its carrying place, and the plain scissors
        // remain hidden.
        valveScissors->runAction(
            seq(spawn(easeBackOut(moveTo(0.5, scaled(kValveScissorsOnPanel))), scaleToDesign(0.5)),
                callTouchOn()));
    }
    engine::Sprite* shadow = piece(kScissorsShadow);
    shadow->stopAllActions();
    shadow->runAction(seq(delay(0.5), show()));
    rearmHint({kPanelFrom, kValveHint});
}
