// The tests' way into the state of the panel-tool frame and of its levels (1, 4, 6, 7), which
// they keep protected: one accessor per member, by reference so that a test may also set it up.
// The frame's take any of its scenes (`PanelToolProbe::toolInHand(level)`, the head levels'
// too); a level's, that level (`PanelToolProbe::babySkeleton(level)`).
#pragma once

#include "levels/Phase1_BabyBornView.h"
#include "levels/Phase4_ElbowSurgeryView.h"
#include "levels/Phase6_WoodInjuryView.h"
#include "levels/Phase7_ShoulderView.h"
#include "surgery/panel/PanelToolScene.h"

// Opens the protected state of the panel-tool frame and four of its levels to tests by handing out
// references to the members themselves. Each function does no more than name one member through
// the pointer it is given, so nothing is copied, cached or checked, and a null or deleted level is
// as fatal here as in any direct access. Reads see the level's present state, and a write changes
// that member without running any of the level's own code. The struct derives from none of these
// classes, so a class with protected members must name it a friend, and friendship granted by the
// frame does not pass down to the levels.
struct PanelToolProbe {
    // --- the frame
    static auto& config(PanelToolScene* s) { return s->config; }
    // These accessors take the frame's base pointer, so a pointer to any class publicly derived
    // from it converts on the call, and one function serves every such level.
    static auto& panelLayer(PanelToolScene* s) { return s->panelLayer; }
    static auto& panelPlate(PanelToolScene* s) { return s->panelPlate; }
    // The container or array comes back whole and the caller picks the element, as
    // Hand::toolCentre does with a tool number. No bound is checked here, so the index must be one
    // that the level under test has filled.
    static auto& panelTools(PanelToolScene* s) { return s->panelTools; }
    static auto& toolShadows(PanelToolScene* s) { return s->toolShadows; }
    static auto& toolCaps(PanelToolScene* s) { return s->toolCaps; }
    static auto& toolOverlays(PanelToolScene* s) { return s->toolOverlays; }
    static auto& capHomes(PanelToolScene* s) { return s->capHomes; }
    static auto& panelHome(PanelToolScene* s) { return s->panelHome; }
    static auto& hintTargets(PanelToolScene* s) { return s->hintTargets; }
    static auto& toolInHand(PanelToolScene* s) { return s->toolInHand; }
    static auto& toolNo(PanelToolScene* s) { return s->toolNo; }
    // The returned reference is an alias. Bind it with auto& and it follows later changes; copy it
    // into a plain auto variable when a test needs the value from before a step to compare with
    // the one after it.
    static auto& toolState(PanelToolScene* s) { return s->toolState; }
    static auto& layerDummy(PanelToolScene* s) { return s->layerDummy; }
    // Hand::fingerOnTarget reads this node's position as a point of bodyLayer, so the result is
    // right only while the node's coordinates are those of that layer.
    static auto& toolTarget(PanelToolScene* s) { return s->toolTarget; }
    static auto& guideArrows(PanelToolScene* s) { return s->guideArrows; }
    static auto& pourEmitters(PanelToolScene* s) { return s->pourEmitters; }
    static auto& subPanelLayer(PanelToolScene* s) { return s->subPanelLayer; }
    static auto& stepCounter(PanelToolScene* s) { return s->stepCounter; }
    static auto& touchPoint(PanelToolScene* s) { return s->touchPoint; }
    static auto& bodyTouch(PanelToolScene* s) { return s->bodyTouch; }
    static auto& panelTouch(PanelToolScene* s) { return s->panelTouch; }
    static auto& releaseCount(PanelToolScene* s) { return s->releaseCount; }

    // --- the levels
    static auto& babySkeleton(Phase1_BabyBornView* level) { return level->babySkeleton; }
    // From here on the parameter is the concrete level, because the member belongs to that class.
    // The bodies need the complete class, which is why the header includes the levels instead of
    // declaring them ahead.
    static auto& babyStage(Phase1_BabyBornView* level) { return level->babyStage; }
    static auto& bellyMask(Phase1_BabyBornView* level) { return level->bellyMask; }
    static auto& bloodStains(Phase6_WoodInjuryView* level) { return level->bloodStains; }
    static auto& bodyScrews(Phase7_ShoulderView* level) { return level->bodyScrews; }
    static auto& boltInHole(Phase4_ElbowSurgeryView* level) { return level->boltInHole; }
    static auto& boneBase(Phase4_ElbowSurgeryView* level) { return level->boneBase; }
    static auto& boneCover(Phase4_ElbowSurgeryView* level) { return level->boneCover; }
    static auto& clampSlotsUsed(Phase4_ElbowSurgeryView* level) { return level->clampSlotsUsed; }
    static auto& clawArmLower(Phase7_ShoulderView* level) { return level->clawArmLower; }
    static auto& clawArmOffsets(Phase6_WoodInjuryView* level) { return level->clawArmOffsets; }
    static auto& clawArmUpper(Phase7_ShoulderView* level) { return level->clawArmUpper; }
    // Where two levels share a member name the accessor is overloaded, and the static type of the
    // pointer picks the one to use. A test that holds its level as PanelToolScene* therefore
    // cannot call these; it has to keep the concrete type.
    static auto& clawCentre(Phase4_ElbowSurgeryView* level) { return level->clawCentre; }
    static auto& clawCentre(Phase7_ShoulderView* level) { return level->clawCentre; }
    static auto& clawLeft(Phase4_ElbowSurgeryView* level) { return level->clawLeft; }
    static auto& clawParts(Phase6_WoodInjuryView* level) { return level->clawParts; }
    static auto& clawPivot(Phase6_WoodInjuryView* level) { return level->clawPivot; }
    static auto& clawRight(Phase4_ElbowSurgeryView* level) { return level->clawRight; }
    static auto& commonParticle(Phase4_ElbowSurgeryView* level) { return level->commonParticle; }
    static auto& cordScissorsBack(Phase1_BabyBornView* level) { return level->cordScissorsBack; }
    static auto& cordScissorsFront(Phase1_BabyBornView* level) { return level->cordScissorsFront; }
    static auto& crackBone(Phase7_ShoulderView* level) { return level->crackBone; }
    static auto& crackedPiece(Phase4_ElbowSurgeryView* level) { return level->crackedPiece; }
    static auto& crackMark(Phase4_ElbowSurgeryView* level) { return level->crackMark; }
    static auto& cryId(Phase1_BabyBornView* level) { return level->cryId; }
    static auto& cutBarA(Phase4_ElbowSurgeryView* level) { return level->cutBarA; }
    static auto& cutBarB(Phase4_ElbowSurgeryView* level) { return level->cutBarB; }
    static auto& cutLine(Phase6_WoodInjuryView* level) { return level->cutLine; }
    static auto& cutReveal(Phase7_ShoulderView* level) { return level->cutReveal; }
    static auto& dimmingMenu(Phase1_BabyBornView* level) { return level->dimmingMenu; }
    static auto& finaleSkeleton(Phase1_BabyBornView* level) { return level->finaleSkeleton; }
    // Three levels answer to this name. Code written as a template over the level, as Hand is, can
    // call it with one spelling for each of them, and a level without an overload fails at compile
    // time, not in the run.
    static auto& incisionBar(Phase1_BabyBornView* level) { return level->incisionBar; }
    static auto& incisionBar(Phase4_ElbowSurgeryView* level) { return level->incisionBar; }
    static auto& incisionBar(Phase6_WoodInjuryView* level) { return level->incisionBar; }
    static auto& iodinePuddle(Phase6_WoodInjuryView* level) { return level->iodinePuddle; }
    static auto& iodinePuddle(Phase7_ShoulderView* level) { return level->iodinePuddle; }
    static auto& liquidPool(Phase4_ElbowSurgeryView* level) { return level->liquidPool; }
    static auto& liquidPuddle(Phase1_BabyBornView* level) { return level->liquidPuddle; }
    static auto& markerLines(Phase1_BabyBornView* level) { return level->markerLines; }
    static auto& markerLines(Phase4_ElbowSurgeryView* level) { return level->markerLines; }
    static auto& markerLines(Phase7_ShoulderView* level) { return level->markerLines; }
    static auto& pieceOnPlate(Phase4_ElbowSurgeryView* level) { return level->pieceOnPlate; }
    static auto& pieceRects(Phase4_ElbowSurgeryView* level) { return level->pieceRects; }
    static auto& screwsInHoles(Phase7_ShoulderView* level) { return level->screwsInHoles; }
    static auto& skinPieces(Phase4_ElbowSurgeryView* level) { return level->skinPieces; }
    static auto& staplePins(Phase1_BabyBornView* level) { return level->staplePins; }
    static auto& staplePins(Phase6_WoodInjuryView* level) { return level->staplePins; }
    static auto& stitchPoints(Phase4_ElbowSurgeryView* level) { return level->stitchPoints; }
    static auto& stitchPoints(Phase6_WoodInjuryView* level) { return level->stitchPoints; }
    static auto& stitchPoints(Phase7_ShoulderView* level) { return level->stitchPoints; }
    // The capital letter follows the member's own spelling. An accessor keeps the exact name of
    // what it opens, so renaming a member means renaming it in both places.
    static auto& TapCounter(Phase4_ElbowSurgeryView* level) { return level->TapCounter; }
    static auto& umbilicalCord(Phase1_BabyBornView* level) { return level->umbilicalCord; }
    static auto& woodSplinter(Phase6_WoodInjuryView* level) { return level->woodSplinter; }
    static auto& woodWound(Phase6_WoodInjuryView* level) { return level->woodWound; }
    // A reference taken here lives no longer than its level. After a test builds a new level, call
    // the accessor again with the new pointer instead of keeping the old reference.
    static auto& woundOpening(Phase1_BabyBornView* level) { return level->woundOpening; }
    static auto& woundOpening(Phase4_ElbowSurgeryView* level) { return level->woundOpening; }
    static auto& woundOpening(Phase6_WoodInjuryView* level) { return level->woundOpening; }
    static auto& woundSkin(Phase7_ShoulderView* level) { return level->woundSkin; }
    static auto& woundTongs(Phase1_BabyBornView* level) { return level->woundTongs; }
    static auto& woundTongsTop(Phase1_BabyBornView* level) { return level->woundTongsTop; }
};
