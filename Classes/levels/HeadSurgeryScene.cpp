/*
 * Runs the steps that the two head operations have in common on top of PanelToolScene: it
 * describes the tools, builds the pieces on the body and answers the frame's hooks. A drag reaches
 * onMove, which passes it to the held tool's step; the steps here wait until the tool's tip meets
 * its target. Progress is kept in the sprites' opacities, written at once so that a count in the
 * same move is right. The plate stage has a fixed order: openPlateStage readies holes and bolts,
 * placeBolt fills the holes and pairs them with the bolts, and screwBolts relies on that pairing.
 */
#include "levels/HeadSurgeryScene.h"

#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "surgery/OpacityState.h"
#include "surgery/panel/DesignSubPanel.h"
#include "surgery/panel/ToolOffsets.h"

using engine::Vec2;

namespace {
// The order follows the SubPanel constants, while the hooks below receive kinds counted from one,
// as in SubPanelPlate + 1. The number beside each pattern is how many designs it has.
constexpr DesignSubPanel::DesignKind kDesigns[] = {
    {"Panel_Injection_%d.png", 9},  // SubPanelInjection
    {"Panel_Cutter_%d.png", 9},     // SubPanelCutter
    {"Plate%d.png", 4},             // SubPanelPlate
};
const Vec2 kBottlePours{686.95f, 796.78f};
using head_steps::kCutHintFrom;
using head_steps::kCutHintTo;
const Vec2 kMachineBesideBolt{-137, -216};
// In the body layer the steps lie over the cut and drill lines, those over the inner flap and the
// head plate, and the brain piece lies lowest. The head plate shares 48 with the inner flap, but
// is added later and so draws above it.
constexpr int kStepZ = 50;
constexpr int kUnderZ = 49;
constexpr int kInnerFlapZ = 48;
constexpr int kBrainZ = 47;
constexpr int kHeadPlateZ = 48;
constexpr int kCommonParticlesZ = 500;
// The three flap pieces share this place, so lifting one uncovers the next exactly beneath it.
const Vec2 kFlapAt{458.94f, 623.74f};
}  // namespace

// ---------------------------------------------------------------- tables

HeadSurgeryScene::HeadToolTable HeadSurgeryScene::headTools() {
    using head_steps::cottonTip;
    using Click = PanelToolScene::Click;
    using PickArrow = PanelToolScene::PickArrow;
    using TargetAt = PanelToolScene::TargetAt;
    const Vec2 burst{445.97f, 666.31f};
    const Vec2 plateHint{486.39f, 712.56f};
    const Vec2 bottleHint{475.91f, 559.86f};
    const Vec2 cutterHint{339.1f, 748.66f};
    // Both cutters start from this one. A custom target sends the frame to customTargetPosition,
    // which answers with the first marker line, so no place is written here.
    ToolSpec cutter{.instrument = &instruments::kCutter,
                    .dragOffset = tool_offsets::hangsHalfBelow,
                    .tipOffset = head_steps::cutterTip,
                    .hintTarget = cutterHint,
                    .targetScale = 5,
                    .targetAt = TargetAt::Custom,
                    .burst = burst};
    ToolSpec firstCutter = cutter;
    // The first cutter follows the finger while it waits for its design, too.
    firstCutter.followStates = 0b11;
    ToolSpec scissors{.instrument = &head_steps::kScissors,
                      .tipOffset = head_steps::scissorsTip,
                      .hintTarget = Vec2{487.9f, 624.82f},
                      .targetScale = 10,
                      .targetPosition = {487.9f, 624.82f},
                      .burst = burst};
    // Being a copy, it keeps the target at 487.9, 624.82; only the hint ends 30 higher.
    ToolSpec secondScissors = scissors;
    secondScissors.hintTarget = Vec2{487.9f, 654.82f};
    // The bolts; the first one's pick says what to do with them.
    auto bolt = [&](int prompt) {
        // The target is left unchanged because placeBolt tests the bolt's tip against the six
        // holes, not against the target sprite.
        return ToolSpec{.instrument = &head_steps::kBolt,
                        .dragOffset = head_steps::boltHangs,
                        .tipOffset = head_steps::boltTip,
                        .hintTarget = plateHint,
                        .targetAt = TargetAt::Unchanged,
                        .burst = burst,
                        .pickPrompt = prompt,
                        .pickClick = Click::AfterPrompt,
                        .pickState = kEveryPick};
    };
    ToolSpec injection = speaks({.instrument = &instruments::kInjection,
                                 .dragOffset = tool_offsets::hangsBelowLeft,
                                 .tipOffset = tool_offsets::lowerLeftCorner,
                                 .hintTarget = Vec2{581.7f, 551.98f},
                                 .targetScale = 5,
                                 .targetPosition = {579.76f, 551.98f},
                                 .burst = Vec2{601.69f, 542.91f},
                                 .tipScale = 5},
                                kInjection, true);
    // The second pick, with the design chosen, gives the injection.
    injection.pickState = 0;
    // The target at 0, 0 plays no part in the drawing: drawMetMarkerLines tests the tip against
    // the guide arrows.
    ToolSpec marker = speaks({.instrument = &instruments::kMarker,
                              .capHome = {344.07f, 98.77f},
                              .dragOffset = tool_offsets::hangsHalfBelow,
                              .tipOffset = head_steps::markerTip,
                              .hintTarget = cutterHint,
                              .targetScale = 1,
                              .targetPosition = {0, 0},
                              .burst = burst},
                             kMarker, false);
    // The marker's arrows are the outline's, shown by the level.
    marker.pickArrow = PickArrow::None;
    // The machine is drawn mirrored through its negative x scale, and screwBolts tests its tip
    // against the bolts themselves.
    ToolSpec screwMachine{.instrument = &head_steps::kScrewMachine,
                          .dragOffset = head_steps::machineHangs,
                          .hintTarget = plateHint,
                          .targetAt = TargetAt::Unchanged,
                          .burst = burst,
                          .scale = {-1, 1},
                          .tipScale = 2,
                          .pickClick = Click::AfterPrompt,
                          .pickState = kEveryPick};
    ToolSpec needle{.instrument = &head_steps::kNeedle,
                    .dragOffset = tool_offsets::halfAbove,
                    .tipOffset = head_steps::needleTip,
                    .hintTarget = Vec2{341.15f, 804.42f},
                    .targetAt = TargetAt::Unchanged,
                    .burst = burst,
                    .pickPrompt = kNeedle,
                    .pickClick = Click::AfterPrompt,
                    .pickState = kEveryPick};
    // An entry's place in this list decides which tool it describes, hence the empty ones at 0 and
    // 10. The six bolts must stay side by side, since the plate stage reaches them as kFirstBolt +
    // j.
    return {
        ToolSpec{},
        injection,
        speaks({.instrument = &instruments::kRedBottle,
                .capHome = {379.08f, 273.4f},
                .hintTarget = bottleHint,
                .targetScale = 20,
                .targetPosition = {475.91f, 559.86f},
                .burst = burst,
                .emitterDrop = 40},
               kIodine, true),
        speaks({.instrument = &instruments::kRedCotton,
                .tipOffset = cottonTip,
                .hintTarget = Vec2{450.94f, 572.95f},
                .targetScale = 80,
                .targetScaleY = 50,
                .targetPosition = {450.94f, 592.95f},
                .burst = burst},
               kCotton, true),
        marker,
        firstCutter,
        speaks(scissors, kFirstScissors, false),
        cutter,
        speaks(secondScissors, kSecondScissors, false),
        ToolSpec{.instrument = &head_steps::kDrill,
                 .dragOffset = head_steps::drillHangs,
                 .tipOffset = head_steps::drillTip,
                 .hintTarget = Vec2{188.46f, 660.69f},
                 .targetScale = 10,
                 .targetPosition = {188.46f, 660.69f},
                 .burst = burst,
                 .tipScale = 1.5f},
        ToolSpec{},
        speaks({.instrument = &head_steps::kWhitePlate,
                .tipOffset = head_steps::plateTip,
                .hintTarget = plateHint,
                .targetScale = 50,
                .targetPosition = {439.92f, 631.73f},
                .burst = burst,
                .tipScale = 10},
               kPlate, false),
        bolt(kFirstBolt),
        bolt(0),
        bolt(0),
        bolt(0),
        bolt(0),
        bolt(0),
        screwMachine,
        needle,
        speaks({.instrument = &instruments::kGreenBottle,
                .capHome = {379.08f, 273.4f},
                .hintTarget = bottleHint,
                .targetScale = 40,
                .targetPosition = {475.91f, 659.86f},
                .burst = burst,
                .emitterDrop = 40},
               kGel, false),
        speaks({.instrument = &instruments::kGreenCotton,
                .tipOffset = cottonTip,
                .hintTarget = bottleHint,
                .targetScale = 30,
                .targetPosition = {450.94f, 592.95f},
                .burst = burst},
               kGelCotton, true),
    };
}

// The arrows are used by index, 0-14 for the marker lines and 0-5 for the holes, so their count
// must not fall below 15. Their anchor is the foot, which makes a position the point where the
// foot stands and about which the arrow turns.
PanelToolScene::FrameConfig HeadSurgeryScene::headFrame() {
    return {
        .designKinds = kDesigns,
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
    };
}

// The frame's constructor runs before head is set, so nothing done while the frame is being built
// may read head.
HeadSurgeryScene::HeadSurgeryScene(const FrameConfig& frame, const HeadConfig& headConfig)
    : PanelToolScene(frame), head(headConfig) {}

// ---------------------------------------------------------------- build

void HeadSurgeryScene::addBackdrop(bool dustFirst) {
    // Dust at 500 draws over the backdrop at 0 in either case; dustFirst changes only which of the
    // two is created and added first.
    auto addDust = [this] {
        // Runs as its file says, for the life of the scene.
        auto* dust = engine::ParticleSystem::create("PhaseCoomonParticle.plist");
        dust->setPosition(scaled(384, 512));
        dust->setScale(designX(), designY());
        addChild(dust, kCommonParticlesZ);
    };
    if (dustFirst) addDust();
    auto* backdrop = engine::Sprite::create("Common_Back_BG.png");
    backdrop->setPosition(W() / 2, H() / 2);
    backdrop->setScale(designX(), designY());
    // A tint of 80 out of 255 dims the picture to about 31 percent of its brightness.
    backdrop->setColor({80, 80, 80});
    addChild(backdrop, 0);
    if (!dustFirst) addDust();
}

// The sprite goes into the body layer, which must exist by now, and its position is in that
// layer's space, already scaled.
engine::Sprite* HeadSurgeryScene::addBodySprite(const std::string& file, Vec2 at, int z) {
    auto* s = engine::Sprite::create(file);
    s->setPosition(scaled(at));
    s->setScale(designX(), designY());
    bodyLayer->addChild(s, z);
    return s;
}

// Hidden through its opacity because the steps read that same value: 0 means not yet drawn, and
// arming the piece both shows it and marks it done.
engine::Sprite* HeadSurgeryScene::addHiddenBodySprite(const std::string& file, Vec2 at, int z) {
    engine::Sprite* s = addBodySprite(file, at, z);
    s->setOpacity(0);
    return s;
}

engine::ProgressTimer* HeadSurgeryScene::addBar(const std::string& file,
                                                const head_steps::Bar& bar) {
    return head_steps::addLine(bodyLayer, file, bar, designScale(), kUnderZ);
}

void HeadSurgeryScene::addMarkerLines() {
    for (int i = 0; i < kMarkerLines; ++i)
        markerLines[i] = addHiddenBodySprite(numbered("MarkerLines%d.png", i + 1),
                                             head_steps::kOutline[i], kStepZ);
}

// All three must be made before the plate stage, which reuses the brain piece for its blood
// picture and later for the closed skin. The two flaps start with the same picture at different
// depths.
void HeadSurgeryScene::addFlaps() {
    skinFlap = addHiddenBodySprite("SkinPart1.png", kFlapAt, kStepZ);
    innerFlap = addHiddenBodySprite("SkinPart1.png", kFlapAt, kInnerFlapZ);
    brainPiece = addHiddenBodySprite("Cut_part1.png", kFlapAt, kBrainZ);
}

// The points start undrawn and keep the order of the table, so point 0 shows Phase3_Niddle1.png.
void HeadSurgeryScene::addStitchPoints() {
    for (int k = 0; k < kStitches; ++k)
        stitchPoints[k] = addHiddenBodySprite(numbered("Phase3_Niddle%d.png", k + 1),
                                              head_steps::kStitchPoints[k], kStepZ);
}

// The place comes from the caller because the levels differ in it, while the rotation is taken
// from the shared table; i must be a valid index there. The mark stays at scale 0 until
// openPlateStage unfolds it.
void HeadSurgeryScene::addPlateMark(int i, Vec2 at) {
    auto* s = engine::Sprite::create("V3_stich.png");
    s->setPosition(scaled(at));
    s->setRotation(head_steps::kPlateMarks[i].rotation);
    s->setScale(0);
    bodyLayer->addChild(s, kStepZ);
    plateStitches[i] = s;
}

// Hidden by scale and not by opacity, because a hole's opacity is its state: a new sprite has 255,
// which already reads as an empty hole.
void HeadSurgeryScene::addPlateHole(int j) {
    auto* s = engine::Sprite::create("V3_hole.png");
    s->setPosition(scaled(head_steps::kHolePoints[j]));
    s->setScale(0);
    bodyLayer->addChild(s, kStepZ);
    plateHoles[j] = s;
}

// ---------------------------------------------------------------- the frame's hooks

void HeadSurgeryScene::onOffer(int t) {
    // Only the needle uses the progress bar here; it is emptied before it comes in, so no earlier
    // filling is seen.
    if (t != kNeedle) return;
    progressBar->setPercentage(0);
    progressBarIn(1.5);
}

// The place is read from the sprite, so the marker lines must have been built before a cutter asks
// for its target.
Vec2 HeadSurgeryScene::customTargetPosition(int t) {
    if (t == kFirstCutter || t == kSecondCutter) return markerLines[0]->getPosition();
    return PanelToolScene::customTargetPosition(t);
}

float HeadSurgeryScene::zoomStep() const {
    return toolInHand == kInjection ? 0.15f : 0.08f;
}

// Old actions are stopped first, otherwise a second bob would add to the one still running. Arming
// sets every arrow visible again, whatever an earlier step left.
void HeadSurgeryScene::resetArrowsOnPick(int t) {
    bool markerLayout = t == kMarker;
    for (size_t i = 0; i < guideArrows.size(); ++i) {
        engine::Sprite* arrow = guideArrows[i];
        arrow->stopAllActions();
        opacity_state::arm(arrow);
        if (!markerLayout) {
            arrow->setRotation(0);
            bobArrow(arrow);
            continue;
        }
        // Arrow 5 falls in the group 4-7, so it turns to 105 degrees and bobs by -7, 10. Arrows
        // from 15 up belong to no group and stay still.
        for (const head_steps::ArrowGroup& group : head_steps::kMarkerArrows) {
            if (static_cast<int>(i) < group.first || static_cast<int>(i) > group.last) continue;
            arrow->setRotation(group.rotation);
            head_steps::bob(arrow, group.bob);
        }
    }
}

// What a held tool does on every move, whatever its step: the marker shows its flipped
// picture, a cutter is mirrored.
void HeadSurgeryScene::onToolDragged(int t) {
    if (t == kMarker) panelTools[kMarker]->setTexture("MarkerFlip.png");
    // Repeated on each move without harm, since the value is set and not multiplied; onComplete
    // turns the cutter back.
    if (t == kFirstCutter || t == kSecondCutter) panelTools[t]->setScaleX(-designX());
}

// This runs for every move of the held tool, so a step must itself tell whether its work is
// already done. Tools that wait for a design do their placing in state 0 only, before the design
// is asked for.
void HeadSurgeryScene::onMove(int t) {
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
        case kFirstCutter:
            setSubPanelTexture(SubPanelCutter);
            if (toolState[kFirstCutter] == 0) placeCutter(t);
            break;
        case kSecondCutter:
            if (toolState[kSecondCutter] == 0) moveSecondCutter();
            break;
        case kFirstScissors:
        case kSecondScissors:
            lift(t);
            break;
        case kDrill:
            placeDrill();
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
            // The bolts are a range of numbers and are told apart by isBolt; whatever remains is a
            // tool of the level's own.
            if (isBolt(t))
                placeBolt(t);
            else
                moveOwnTool(t);
            break;
    }
}

void HeadSurgeryScene::onRelease(int t) {
    // Checked before t is used as an index, so a release without a real tool ends here.
    if (!isTool(t)) return;
    engine::Sprite* tool = panelTools[t];
    switch (t) {
        case kInjection:
        case kIodine:
        case kCotton:
        case kGelCotton:
            // In state 0 the view zooms out at the release. In other states it stays, and
            // onComplete, which names the same four tools, zooms out later.
            if (toolState[t] == 0) ViewZoomOut();
            break;
        // Undoes the flipped picture that onToolDragged set, and the x scale with it.
        case kMarker:
            tool->setTexture("Panel_Marker.png");
            tool->setScaleX(designX());
            break;
        case kFirstCutter:
        case kSecondCutter:
            releaseCutter(t);
            break;
        default:
            break;
    }
}

void HeadSurgeryScene::onComplete(int t) {
    engine::debugLog(" toolNo = %d ", t);
    switch (t) {
        case kFirstCutter:
        case kSecondCutter:
            panelTools[t]->setScaleX(designX());
            break;
        case kInjection:
        case kIodine:
        case kCotton:
        case kGelCotton:
            // The delay leaves the finished step in close view for 1.5 s.
            scheduleOnce(&PanelToolScene::ViewZoomOut, 1.5);
            break;
        case kScrewMachine:
            // The alarm pulses again, silently, and the plate stage is cleared at once.
            setRedEffect();
            // The pieces are only moved away, so the hole states that ended the step stay readable
            // afterwards.
            head_steps::clearPlateStage(plateStitches, plateHoles, bolts(), headPlate);
            head_steps::closeSkin(
                brainPiece, {head.lastSkinScale.x * designX(), head.lastSkinScale.y * designY()});
            break;
        default:
            break;
    }
}

void HeadSurgeryScene::onDesign(int kind, int design) {
    // The first two kinds are handled in this call, and one cutter design dresses both cutters, so
    // the second needs no choice of its own.
    if (dressWithDesign(kind, design, kInjection, {kFirstCutter, kSecondCutter})) return;
    // The plate on the head exists only from openPlateStage on; before that the pointer is null
    // and the design is ignored.
    if (kind == SubPanelPlate + 1 && headPlate) {
        headPlate->setTexture(numbered("StichBase%d.png", design));
        particles->ResetParticle(false, headPlate->getPosition(), 0.01f, true);
    }
}

void HeadSurgeryScene::onSubPanelClose(int kind) {
    if (kind == SubPanelInjection + 1) {
        readyWithDesign(kInjection);
        hint->BlinkHint(panelTools[kInjection]->getPosition() + Vec2{30, 30});
    } else if (kind == SubPanelCutter + 1) {
        readyWithDesign(kFirstCutter);
        // The counter is reset as the cutter becomes ready, so that the taps of the cut are
        // counted from the start.
        stepCounter = 0;
        hintTheCut(1);
    } else if (kind == SubPanelPlate + 1) {
        // The hint leads to where the first bolt should go, as the bolts are the next tools after
        // the plate's design.
        Vec2 to = hintTargets[kFirstBolt];
        hint->OneWayHintAnimation(0.49f, kPickHintStartX, kPickHintStartY, to.x, to.y, 100000, 1);
    }
}

// ---------------------------------------------------------------- shared steps

void HeadSurgeryScene::putArrowOnTarget() {
    guideArrows[0]->setPosition(toolTarget->getPosition());
}

void HeadSurgeryScene::hintTheCut(float after) {
    hint->OneWayHintAnimation(after, kCutHintFrom.x, kCutHintFrom.y, kCutHintTo.x, kCutHintTo.y,
                              100000, 1);
}

void HeadSurgeryScene::placeInjection() {
    if (!tipMeets(toolTarget)) return;
    placeForDesign(kInjection);
    showSettings();
}

void HeadSurgeryScene::pour(int t) {
    if (!tipMeets(toolTarget)) return;
    showSettings();
    bool gel = t == kGel;
    // Must come before the pour, which grows the pool from the nothing set here. The gel stops at
    // 0.7 and is spread to full size by the cotton, while iodine grows to 1 straight away.
    if (gel) head_steps::readyGelPool(liquidPool, designScale());
    pourBottle(t, liquidPool,
               {.bottleAt = kBottlePours,
                .rise = 10,
                .puddleDelay = head.puddleDelay,
                .grows = gel ? 0.7f : 1});
}

// One move can draw several lines: if the tip touches arrows 3 and 4, both lines unfold and both
// arrows are parked.
void HeadSurgeryScene::drawMetMarkerLines() {
    for (int i = 0; i < kMarkerLines; ++i) {
        engine::Sprite* line = markerLines[i];
        // The tip is tested against the arrow, not the line, so the arrows must be in place first.
        // A line already drawn is armed and is passed over on later moves.
        if (opacity_state::isArmed(line) || !tipMeets(guideArrows[i])) continue;
        audio().playEffect("Marker pen.mp3");
        parkArrow(i);
        head_steps::drawPiece(line, designScale(), true);
    }
}

// Clears the turns left by the drill's paths and hangs the tool from its foot again. The unused
// argument gives it the form of a scheduled callback.
void HeadSurgeryScene::OriginalAnchorPoint(float) {
    panelTools[kDrill]->setRotation(0);
    panelTools[kDrill]->setAnchorPoint({0.5f, 0});
}

// ---------------------------------------------------------------- the plate stage

void HeadSurgeryScene::openPlateStage(Vec2 brainScale, Vec2 brainAt, Vec2 plateAt) {
    // Meant to run once per operation, since another call would replace headPlate while the first
    // plate stays on the body. The scale for the brain piece is multiplied by the design scale
    // here, but both places are used as given and must already be in the body layer's space.
    showSettings();
    openSubPanel();
    brainPiece->setTexture("StichBaseBlood.png");
    brainPiece->setScale(brainScale.x * designX(), brainScale.y * designY());
    brainPiece->setPosition(brainAt);
    headPlate = engine::Sprite::create("StichBase1.png");
    headPlate->setPosition(plateAt);
    headPlate->setScale(0.91f * designX(), 0.9f * designY());
    bodyLayer->addChild(headPlate, kHeadPlateZ);
    // Only marks 1, 3, 5 and so on unfold; the even ones keep scale 0 and stay unseen.
    for (int i = 1; i < kPlateStitches; i += 2)
        plateStitches[i]->runAction(scaleTo(0.3, designX(), designY()));
    for (engine::Sprite* hole : plateHoles)
        hole->runAction(scaleTo(0.3, 0.9f * designX(), 0.9f * designY()));
    setSubPanelTexture(SubPanelPlate);
    head_steps::layOutPlateDesigns(subPanelLayer);
    boltHomes = head_steps::boltHomesOn(panelPlate->getContentSize(), designScale());
    // With no tool in hand, further moves are not taken for the tool that was used before this
    // stage.
    toolInHand = 0;
    for (int j = 0; j < kBolts; ++j) {
        // Arming sets all bolts to 255, so the count of placed ones in placeBolt starts from zero.
        opacity_state::arm(panelTools[kFirstBolt + j]);
        panelTools[kFirstBolt + j]->setPosition(boltHomes[j]);
    }
}

// When lit, the arrows are only moved off the screen and keep their opacity; otherwise each goes
// through parkArrow.
void HeadSurgeryScene::parkPlateArrows(bool lit) {
    for (int i = 0; i < kBolts; ++i) {
        if (lit)
            guideArrows[i]->setPosition(kParkedFar, kParkedFar);
        else
            parkArrow(i);
    }
}

void HeadSurgeryScene::placeBolt(int t) {
    engine::Sprite* bolt = panelTools[t];
    for (int j = 0; j < kBolts; ++j) {
        engine::Sprite* hole = plateHoles[j];
        // A filled hole is no longer armed, so it cannot take a second bolt.
        if (!opacity_state::isArmed(hole) || !tipMeets(hole)) continue;
        audio().playEffect("bolt put.mp3");
        showSettings();
        parkPlateArrows(false);
        holdTouchOFF(0.6f);
        layerDummy->setPosition(kParkedFar, kParkedFar);
        // Written at once: the count below must see the sixth bolt in this very move.
        Vec2 seat = head.holesOnPanel ? hole->getPosition() : bodyToPanel(hole->getPosition());
        // Bolts live in the panel layer and are placed in its space. Unless the level keeps its
        // holes in that space, the hole's place on the body has been converted for this call.
        head_steps::setInHole(bolt, hole, seat, designScale());
        particles->ResetParticle(false, hole->getPosition(), 0.01f, true);
        hint->OneWayHintAnimation(0.1f, kPickHintStartX, kPickHintStartY, hintTargets[t].x,
                                  hintTargets[t].y, 100000, 1);
        letGo(t);
        // Without this setting the loop goes on, and the remaining holes are tested in the same
        // move.
        if (head.oneHolePerMove) break;
    }
    if (head_steps::tallyAt(bolts(), kPlaced) < kBolts) return;

    // All six are in: the machine comes, and hole j belongs to bolt j from now on.
    hint->HideHint();
    // The plate waits 1.8 s and sinks for 0.5 s, so the machine is offered 2.3 s after the last
    // bolt.
    panelPlate->runAction(
        seq(delay(1.8), moveTo(0.5, plateBelow()), callSetPanelTool(kScrewMachine)));
    // Bolts may have gone into the holes in any order. If bolt 0 sits where hole 4 was, hole 0
    // moves there, and the state of hole 0 then speaks for bolt 0. Reading places from the bolts
    // keeps the loop independent of holes it has already moved.
    for (int j = 0; j < kBolts; ++j) {
        Vec2 boltAt = panelTools[kFirstBolt + j]->getPosition();
        plateHoles[j]->setPosition(
            head.holesOnPanel
                ? boltAt
                : bodyLayer->convertToNodeSpace(panelLayer->convertToWorldSpace(boltAt)));
        // Every hole starts the next stage as bolted but not yet screwed, which is what screwBolts
        // looks for.
        opacity_state::markPlaced(plateHoles[j]);
    }
}

void HeadSurgeryScene::SkrewMachineAnimation() {
    head_steps::turnScrewMachine(panelTools[kScrewMachine]);
}

// A hole goes from placed to armed when its bolt is turned, so a bolt is turned once, and the
// number of armed holes is the number of finished ones.
void HeadSurgeryScene::screwBolts() {
    engine::Sprite* machine = panelTools[kScrewMachine];
    for (int j = 0; j < kBolts; ++j) {
        engine::Sprite* bolt = panelTools[kFirstBolt + j];
        // The state comes from hole j and the touch from bolt j, which is right only because
        // placeBolt paired them by index.
        if (!opacity_state::isPlaced(plateHoles[j]) || !tipMeets(bolt)) continue;
        parkPlateArrows(head.machineKeepsArrowsLit);
        holdTouchOFF(1.7f);
        layerDummy->setPosition(kParkedFar, kParkedFar);
        // Written at once: the count below must see the sixth screw in this very move.
        opacity_state::arm(plateHoles[j]);
        SkrewMachineAnimation();
        // Two turns of 0.3 s last 0.6 s, as long as the machine's frames, and are over before the
        // machine leaves at 0.7 s.
        bolt->runAction(engine::Repeat::create(engine::RotateBy::create(0.3, 360), 2));
        particles->ResetParticle(false, bolt->getPosition(), 0.3f, true);
        Vec2 beside = head.holesOnPanel ? kMachineBesideBolt
                                        : Vec2{kMachineBesideBolt.x * designX(),
                                               kMachineBesideBolt.y * designY()};
        // The offset puts the machine's foot down and left of the bolt. It is used as it stands
        // when the holes are on the panel, and scaled otherwise: at 1.5 it becomes -205.5, -324.
        machine->setPosition(bolt->getPosition() + beside);
        letGo(kScrewMachine);
        // The machine goes home and can be picked for the next bolt.
        scheduleOnce(&PanelToolScene::touchEndAction, 0.7);
        if (head.oneHolePerMove) break;
    }
    // All holes are placed when the stage begins, so this count starts at 0 and reaches six on the
    // last screw.
    if (head_steps::tallyAt(plateHoles, opacity_state::kArmed) < kBolts) return;
    letGo(kScrewMachine);
    // The last turn has just scheduled the trip home for 0.7 s. It is cancelled so that it does
    // not follow the completion, which comes at 0.6 s, when the screw has stopped turning.
    unschedule(&PanelToolScene::touchEndAction);
    scheduleOnce(&PanelToolScene::ToolComplete, 0.6);
}
