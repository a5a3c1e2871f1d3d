// The tests' way into the state of the panel-tool levels (1, 4, 6, 7), which the levels keep
// protected: one accessor per member, `PanelToolProbe::babySkeleton(level)`, for each level that
// has it.
#pragma once

#include "levels/Phase1_BabyBornView.h"
#include "levels/Phase4_ElbowSurgeryView.h"
#include "levels/Phase6_WoodInjuryView.h"
#include "levels/Phase7_ShoulderView.h"

struct PanelToolProbe {
    static auto& babySkeleton(Phase1_BabyBornView* level) { return level->babySkeleton; }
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
    static auto& TapCounter(Phase4_ElbowSurgeryView* level) { return level->TapCounter; }
    static auto& umbilicalCord(Phase1_BabyBornView* level) { return level->umbilicalCord; }
    static auto& woodSplinter(Phase6_WoodInjuryView* level) { return level->woodSplinter; }
    static auto& woodWound(Phase6_WoodInjuryView* level) { return level->woodWound; }
    static auto& woundOpening(Phase1_BabyBornView* level) { return level->woundOpening; }
    static auto& woundOpening(Phase4_ElbowSurgeryView* level) { return level->woundOpening; }
    static auto& woundOpening(Phase6_WoodInjuryView* level) { return level->woundOpening; }
    static auto& woundSkin(Phase7_ShoulderView* level) { return level->woundSkin; }
    static auto& woundTongs(Phase1_BabyBornView* level) { return level->woundTongs; }
    static auto& woundTongsTop(Phase1_BabyBornView* level) { return level->woundTongsTop; }
};
