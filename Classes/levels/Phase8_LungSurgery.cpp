/*
 * Plays a lung transplant as a chain of steps on top of ChestScene, which is given its panel sets,
 * pieces and pictures through the constant tables below. The overrides build the body and answer
 * picks, moves, releases and taps. toolInHand carries the progress: a tool dropped in the right
 * place changes it to a tap stage, and tapStages sends the following taps to that stage's handler.
 * Handlers close a step with finishStep, and touch is held off while their animations run. One
 * sprite, leftLung, stands for both the diseased lung and the new one.
 */
#include "levels/Phase8_LungSurgery.h"

#include "actions/ImageChange.h"
#include "actions/SoundAction.h"
#include "core/GameApplication.h"
#include "engine/Animation.h"
#include "engine/Scene.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"

using engine::Vec2;
using P8 = Phase8_LungSurgery;

namespace {
// Serves both as the end of set 5's hint path and as cutterReleaseHint, so the hand keeps pointing
// at the same spot after the cutter is let go.
const Vec2 kChestBottom{389, 707};
const Vec2 kLungOnPlate{442, 74};
const Vec2 kLungInChest{472, 523};
// The same point as the air pump's row in kOwnPanel. pumpStroke flies the pump here while
// releaseLevelTool uses homeOf, so the two values must change together.
const Vec2 kAirPumpHome{228, 114};
const Vec2 kPumpBurst{444, 602};
const Vec2 kStrokeArea{208, 414};
constexpr double kBreathSeconds = 1;

using Set = ChestScene::ToolSet;
using Hint = ChestScene::HintPath;

// What each panel change offers: pieces, prompt and hint. Sets 8, 9, 11 and 15 do more
// (onRestock).
const Set kSets[] = {
    {2,
     {P8::kRedBottleShadow, P8::kRedBottle, P8::kRedCap},
     "apply the iodine.mp3",
     P8::kDefaultHint},
    {3, {P8::kRedCottonShadow, P8::kRedCotton}, "rub the iodine now.mp3", P8::kDefaultHint},
    {4, {P8::kMarkerShadow, P8::kMarker, P8::kMarkerCap}, "MAKE A MARK .mp3", P8::kDefaultHint},
    {5,
     {P8::kCutterShadow, P8::kCutter},
     "lets make an incision.mp3",
     Hint{P8::kDefaultHintFrom, kChestBottom}},
    {6, {P8::kPanelClaw}, nullptr, P8::kDefaultHint},
    {7, {P8::kScissorsShadow, P8::kPanelScissors}, "MAKE A CUT CAREFULLY .mp3", P8::kDefaultHint},
    {8, {}, "LET'S REMOVE THE DISCFUNCTION LUNG .mp3", Hint{kLungInChest, kLungOnPlate}},
    {9, {P8::kNewLung}, "PLACE THE NEW LUNG PROPERLY .mp3", Hint{kLungOnPlate, kLungInChest}},
    {10, {P8::kAirPump, P8::kAirPumpShadow}, "LET'S FILL THE AIR .mp3", P8::kDefaultHint},
    {12, {P8::kStaplerShadow, P8::kStapler}, "STITCH IT PROPERLY .mp3", P8::kDefaultHint},
};

// Designated initialisers have to follow the declaration order of Transplant's fields. outOfChest
// repeats the hint path of set 8, and liftOutSet names that same set, which offers no piece of its
// own.
const ChestScene::Transplant kTransplant{
    .scissorsShadow = P8::kScissorsShadow,
    .scissors = P8::kPanelScissors,
    .oldOrgan = P8::kOldLung,
    .newOrgan = P8::kNewLung,
    .scissorsTool = P8::kScissorsTool,
    .newOrganTool = P8::kNewLungTool,
    .oldOrganTap = P8::kOldLungTap,
    .oldOrganCarried = P8::kOldLungCarried,
    .scissorsBlink = {500, 580},
    .newOrganArrow = {450, 635},
    .outOfChest = {kLungInChest, kLungOnPlate},
    .liftOutSet = 8,
};

// Holds the address of kTransplant, which therefore has to live as long as this table; both are
// namespace constants. setAfterStapler jumps from set 12 to 15, the case in onRestock that ends
// the level.
const ChestScene::ChestConfig kConfig{
    .screenName = "wardlark_Phase8_LungSurgery",
    .sets = kSets,
    .skinOpening = "P8chest_hole%d.png",
    .skinClosing = "P8chest_holeBack%d.png",
    .clawPicture = "P8_Connecter%d.png",
    .clawBlink = {496, 305},
    .heartBeatOnOpening = false,
    .cutterReleaseHint = kChestBottom,
    .staplerSuccessTouchOff = true,
    .transplant = &kTransplant,
    .setAfterStapler = P8::kLastSet,
};

// Level 8's own panel pieces (the frame makes the shared ones), in their order of creation.
using Parking = ChestScene::Parking;
const ChestScene::PieceRow kOwnPanel[] = {
    {P8::kScissorsShadow, {"Panel_Scissor_Shadow.png", {409, 2}}},
    {P8::kPanelScissors, {"Panel_Scissor.png", {384, 56}, {0.5f, 0}}},
    {P8::kOldLung, {"P8Panel_Tool1.png", {479, 580}, {0.5f, 0.5f}, 5, 1, Parking::BackHome, true}},
    {P8::kNewLung, {"P8Panel_Tool2.png", {390, 41}, {0.5f, 0}, 0, 0.5f}},
    {P8::kAirPumpShadow, {"P8Air_Pump_Shadow.png", {355, 212}}},
    {P8::kAirPump, {"P8Air_Pump1.png", {228, 114}, {0.2f, 0.2f}}},
};

// The blink of the hint hand after each opening tap (the last tap has none); the closing taps
// walk it back.
const Vec2 kClawBlinks[] = {{512, 305}, {558, 308}, {636, 313}};
}  // namespace

Phase8_LungSurgery::Phase8_LungSurgery() : ChestScene(kConfig) {}

// ---------------------------------------------------------------- build

void Phase8_LungSurgery::resetLevelState() {
    // scissorTap acts only while scissorTaps is 0, so a count left at 1 would make the cut
    // impossible.
    pumpTaps = 0;
    scissorTaps = 0;
}

void Phase8_LungSurgery::playOpeningPrompts() {
    playEffect("LET'S PERFORM A LUNG TRANSPLANT SURGERY.mp3");
}

// The loop never ends by itself and keeps replacing the lung's picture. Stop the sprite's actions
// before giving it a lasting picture or another size, as scissorTap does.
void Phase8_LungSurgery::breathe(engine::Sprite* lung, const char* first, const char* second) {
    auto* breath = engine::Animation::createWithFiles({first, second}, kBreathSeconds);
    lung->runAction(engine::RepeatForever::create(engine::Animate::create(breath)));
}

void Phase8_LungSurgery::buildBodyContent() {
    auto* background = engine::Sprite::create("Phase8_Bg.png");
    background->setPosition(My_ScreenSize.width / 2, My_ScreenSize.height / 2);
    background->setScale(designX(), designY());
    bodyLayer->addChild(background);
    // More than a picture: airPumpDrop takes this sprite's bounding box as the place where the
    // pump counts, so moving or resizing it moves that target too.
    innerChest = addBodySprite("P8Chest_hole4_Inner.png", {383, 546});
    bubbleParticle = engine::ParticleSystem::create("BubblePArticle.plist");
    bubbleParticle->setPosition(scaled(383, 546));
    bubbleParticle->setScale(0.4f * designX(), 0.4f * designY());
    bodyLayer->addChild(bubbleParticle);

    rightLung = addBodySprite("P8Lung_R1.png", {383, 550});
    breathe(rightLung, "P8Lung_R1.png", "P8Lung_R2.png");
    leftLung = addBodySprite("P8Lung_L1.png", {433, 642});
    // The anchor is the point of the picture that sits on (433, 642), and also the point the lung
    // shrinks and grows around in scissorTap and pumpStroke.
    leftLung->setAnchorPoint({0.57f, 0.62f});
    leftLung->stopAllActions();
    breathe(leftLung, "P8Lung_L2.png", "P8Lung_L1.png");
    // Children are placed in the lung's own unscaled space, so the picture's size is used here and
    // not scaled(). With a picture 300 wide, the mark would sit at x 200, halfway up. Both
    // children move, scale and hide with the lung.
    engine::Size lung = leftLung->getContentSize();
    sicknessMark = engine::Sprite::create("P8Sickness.png");
    sicknessMark->setPosition(lung.width / 1.5f, lung.height / 2);
    leftLung->addChild(sicknessMark);
    lungAttachment = engine::Sprite::create("P8Lungs_R.png");
    lungAttachment->setPosition(lung.width / 2, lung.height / 2);
    leftLung->addChild(lungAttachment);

    lungsPicture = addBodySprite("P8Lungs.png", {385, 947});
    // Anchored at the middle of its top edge, so the picture hangs down from y 947.
    lungsPicture->setAnchorPoint({0.5f, 1});
    // Has to come after the five nodes it hides have been made, since it calls each of them
    // without a null check.
    showOpenChest(false);

    chestSkin = addBodySprite("P8chest_hole0.png", {384, 550}, kSkinZ);
    addIncisionPieces();
}

void Phase8_LungSurgery::showOpenChest(bool shown) {
    for (engine::Node* n : std::initializer_list<engine::Node*>{innerChest, bubbleParticle,
                                                                rightLung, leftLung, lungsPicture})
        n->setVisible(shown);
}

void Phase8_LungSurgery::OnBodyTool() {
    addBodyInjectionAndProgressBar();
    addBodyClaw({400, 450});
    // At z 5 the scissors lie over the chest skin at kSkinZ, 3. They stay hidden until
    // scissorsDrop shows them.
    bodyScissors = addBodySprite("Scissor_close.png", {420, 560}, 5);
    bodyScissors->setVisible(false);
    bodyScissors->setRotation(-90);
}

void Phase8_LungSurgery::OnPanelTool() {
    addCommonPanelTools();
    addPanelPieces(kOwnPanel);
    addStaplerTools();
}

// ---------------------------------------------------------------- restocking

void Phase8_LungSurgery::onRestock(int set) {
    // Runs for every set, before the level's own cases; sets 11 and 15 have no row in kSets and
    // get their content from the switch.
    restockTransplant(set);
    switch (set) {
        case 11:
            closingSet();
            break;
        case kLastSet:
            levelEnd("THE LUNG TRANSPLANT IS DONE YOU DID A MARVELOUS JOB .mp3");
            break;
        default:
            break;
    }
}

// No tool: the bar drops in and the hand blinks on the claw; touch comes on at once, while the
// panel is still coming back.
void Phase8_LungSurgery::closingSet() {
    // The last entry of kClawBlinks: closing begins where the third opening tap left the hand.
    startClosingTaps({636, 313});
}

// ---------------------------------------------------------------- pick-ups

void Phase8_LungSurgery::Electric_ToolAction() {
    pickUpPulse(piece(kAirPump), piece(kAirPumpShadow));
    hint->BlinkHint(scaled(445, 453));
}

// A wide, flat box: 8 across, a tenth high.
void Phase8_LungSurgery::setStaplerTip() {
    layerDummy->setScale(8 * designX(), 0.1f * meanDesignScale());
}

// Swaps two sprites so that one lung seems to leave the chest: the panel's old lung appears,
// raised to z 100, as the body's left lung is hidden. Its earlier actions are stopped first so
// that they don't run against the new pulse.
void Phase8_LungSurgery::HeartInSideAction() {
    engine::Sprite* oldLung = piece(kOldLung);
    oldLung->stopAllActions();
    oldLung->setVisible(true);
    panelLayer->reorderChild(oldLung, 100);
    leftLung->setVisible(false);
    pulse(oldLung, 1.1f);
    hint->HideHint();
}

void Phase8_LungSurgery::RunBoth() {
    breathe(rightLung, "P8Lung_R1.png", "P8Lung_R2.png");
    // The left loop starts with P8Lung_L2.png, the picture newOrganDrop gave the lung, so the
    // first breath brings no jump.
    leftLung->stopAllActions();
    breathe(leftLung, "P8Lung_L2.png", "P8Lung_L1.png");
}

// ---------------------------------------------------------------- touches

bool Phase8_LungSurgery::pickLevelTool() {
    if (pickTransplantTool()) return true;
    return pickFirst({
        {kAirPump, kAirPumpTool, [this] { Electric_ToolAction(); }},
    });
}

void Phase8_LungSurgery::tapStages() {
    // Each test reads toolInHand afresh. A handler that sets it to a stage tested further down
    // would have that stage run within the same tap, so mind the order when adding one.
    if (toolInHand == kOpeningTaps) openingTap();
    if (toolInHand == kScissorCut) scissorTap();
    if (toolInHand == kOldLungTap)
        oldOrganTap(leftLung, kOldLungCarried, [this] { HeartInSideAction(); });
    if (toolInHand == kClosingTaps) closingTap();
    if (toolInHand == kPumpStrokes) pumpStroke();
}

bool Phase8_LungSurgery::moveLevelTool(int t) {
    if (moveTransplantTool(t)) return true;
    if (t != kAirPumpTool) return false;
    // The drop test follows the drag on every move, so the pump counts as soon as it arrives,
    // without being let go.
    drag(piece(kAirPump), {0, 0});
    airPumpDrop();
    return true;
}

// Let go above the plate: back into the chest, and the left lung shows again.
bool Phase8_LungSurgery::releaseTapStage(int stage) {
    return releaseCarriedOrgan(stage, leftLung);
}

bool Phase8_LungSurgery::releaseLevelTool(int t) {
    if (releaseTransplantTool(t)) return true;
    if (t != kAirPumpTool) return false;
    sendHome(piece(kAirPump), homeOf(kAirPump), 1, piece(kAirPumpShadow));
    rearmHint({kDefaultHintFrom, kDefaultHintTo});
    return true;
}

// ---------------------------------------------------------------- the claw's blinks

void Phase8_LungSurgery::onOpeningTap(int n) {
    // n counts from 1: tap 1 sends the hand to (512, 305), tap 3 to (636, 313), and tap 4 opens
    // the chest.
    if (n <= 3) {
        hint->HideHint();
        Vec2 at = kClawBlinks[n - 1];
        hint->BlinkHint(scaled(at.x, at.y));
        return;
    }
    showOpenChest(true);
}

void Phase8_LungSurgery::onClosingTap(int n) {
    showOpenChest(false);
    // Keeps the index inside kClawBlinks' three entries; for any other n the chest is still
    // covered, but the hand is left as it was.
    if (n < 1 || n > 3) return;
    hint->HideHint();
    Vec2 at = kClawBlinks[n - 1];
    hint->BlinkHint(scaled(at.x, at.y));
}

// ---------------------------------------------------------------- the scissors

// The scissors' tip on the blinking hand: they fly to the lung and the body scissors open there.
void Phase8_LungSurgery::scissorsDrop() {
    // Does nothing until the tip meets the hand. From then on toolInHand is kScissorCut, and touch
    // stays off for the half second of the flight. The panel scissors hide at 0.5 s, just as the
    // open body scissors appear, so the two look like one pair.
    if (!handMeets(layerDummy)) return;
    toolInHand = kScissorCut;
    hintLayerZ(100);
    hint->HideHint();
    hint->BlinkHint(scaled(500, 500), 0.8f);
    TouchOff();
    bodyScissors->setVisible(false);
    bodyScissors->setTexture("Scissor_open.png");
    bodyScissors->runAction(seq(delay(0.5), show()));
    settingPanel->ShowSettingPanel();
    engine::Sprite* scissors = piece(kPanelScissors);
    scissors->stopAllActions();
    // The body scissors' position is already in screen units, so only the 120 is scaled.
    Vec2 over = bodyScissors->getPosition() - Vec2{0, 120 * designY()};
    scissors->runAction(seq(spawn(moveTo(0.5, over), rotateTo(0.5, 35)), hide(), callTouchOn()));
    burst(bodyScissors->getPosition(), 0.5f);
}

// One cut frees the left lung: it stops breathing and shrinks with a bounce.
void Phase8_LungSurgery::scissorTap() {
    // The running-action test also covers the delayed show from scissorsDrop, so a tap cannot cut
    // before the open scissors are there.
    if (!holds(bodyScissors, bodyPoint) || scissorTaps != 0 ||
        bodyScissors->numberOfRunningActions() > 0)
        return;
    scissorTaps = 1;
    hint->HideHint();
    bodyScissors->setTexture("Scissor_close.png");
    bloodFountain->setScale(designX(), designY());
    bloodFountain->setPosition(scaled(439, 638));
    bloodFountain->resetSystem();
    leftLung->stopAllActions();
    // The lung goes to 0.8 of its design scale here; the pump strokes later bring it back up, the
    // second one to 1.2.
    leftLung->runAction(seq(engine::EaseBounceOut::create(scaleToDesign(0.5, 0.8f))));
    lungAttachment->setVisible(false);
    bodyScissors->runAction(seq(delay(0.2), hide()));
    playEffect("scissor cut.mp3");
    finishStep(8);
    scissorsBackToPanel(true);
    burst(bodyScissors->getPosition(), 0.3f);
}

// ---------------------------------------------------------------- the new lung

void Phase8_LungSurgery::newOrganDrop() {
    if (!inNewOrganSquare()) return;
    finishStep(10);
    // Takes the tag just before nextArrowTag, so the new lung's arrow must be the last one tagged
    // when the lung is dropped.
    removeArrow(bodyLayer, nextArrowTag - 1);
    playEffect("New heart put.mp3");
    zoomBody({0.5f, 0.6f}, 1);
    engine::Sprite* newLung = piece(kNewLung);
    newLung->setVisible(false);
    // Hidden and also put far off the screen, so that no later test of its position can find it.
    newLung->setPosition(10000, 100000);
    // The diseased lung's sprite returns as the new lung: healthy picture, attachment shown,
    // sickness mark hidden.
    leftLung->setVisible(true);
    leftLung->setTexture("P8Lung_L2.png");
    lungAttachment->setVisible(true);
    sicknessMark->setVisible(false);
    ChangePanelTool();
}

// ---------------------------------------------------------------- the air pump

void Phase8_LungSurgery::airPumpDrop() {
    if (!innerChest->getBoundingBox().containsPoint(layerDummy->getPosition())) return;
    // Leaving kAirPumpTool makes later taps go to pumpStroke, and clearing the count gives each
    // drop its full two strokes. Touch returns once the pump has reached its working place, 0.5 s
    // later.
    toolInHand = kPumpStrokes;
    pumpTaps = 0;
    TouchOff();
    hint->HideHint();
    hint->BlinkHint(scaled(275, 335), 0.5f);
    settingPanel->ShowSettingPanel();
    // The widened hit sprite is the area the strokes are tapped in.
    layerDummy->stopAllActions();
    layerDummy->setPosition(scaled(kStrokeArea.x, kStrokeArea.y));
    // These are scale factors on the hit sprite's picture, not a size in pixels.
    layerDummy->setScale(20, 30);
    piece(kAirPump)->runAction(seq(moveTo(0.5, scaled(213, 414)), callTouchOn()));
    burst(scaled(kPumpBurst.x, kPumpBurst.y), 0.5f);
}

// The pump's frames 2, 3, 2, 1 at 0.4, 0.6, 0.8 and 1 s.
engine::ActionInterval* Phase8_LungSurgery::stroke() {
    // Five changes of 0.2 s make 1 s in all. The delays in pumpStroke are counted against that
    // length, so change them together.
    return seq(
        delay(0), ImageChange::create("P8Air_Pump1.png", 0.2f),
        ImageChange::create("P8Air_Pump2.png", 0.2f), ImageChange::create("P8Air_Pump3.png", 0.2f),
        ImageChange::create("P8Air_Pump2.png", 0.2f), ImageChange::create("P8Air_Pump1.png", 0.2f));
}

void Phase8_LungSurgery::pumpStroke() {
    // Taps beyond the second are ignored, so the step cannot be finished twice.
    if (!layerDummy->getBoundingBox().containsPoint(bodyPoint) || pumpTaps >= 2) return;
    ++pumpTaps;
    TouchOff();
    runAction(seq(delay(0.5), SoundAction::create("air pump.mp3", 0.94f)));
    engine::Sprite* pump = piece(kAirPump);
    if (pumpTaps == 1) {
        pump->runAction(seq(stroke(), callTouchOn()));
        // Growth starts at 0.8 s and takes 0.2 s, ending together with the stroke.
        leftLung->runAction(seq(delay(0.8), scaleToDesign(0.2)));
        return;
    }
    finishStep(11);
    burst(scaled(kPumpBurst.x, kPumpBurst.y), 0.5f);
    hint->HideHint();
    leftLung->stopAllActions();
    leftLung->runAction(seq(delay(0.8), scaleToDesign(0.2, 1.2f), callBack([this] { RunBoth(); })));
    // After the second stroke the chain ends in the panel change instead of callTouchOn. It lasts
    // 1.5 s: 1 s of stroke, then 0.5 s of flight home while the pump returns to its design scale.
    pump->runAction(seq(
        stroke(),
        spawn(easeBackOut(moveTo(0.5, scaled(kAirPumpHome.x, kAirPumpHome.y))), scaleToDesign(0.5)),
        callChangePanelTool()));
    piece(kAirPumpShadow)->stopAllActions();
    // At 1.4 s the pump is 0.1 s from landing, so the shadow appears just before it settles.
    piece(kAirPumpShadow)->runAction(seq(delay(1.4), show()));
}
