// The tests' way into the state of the chest frame, its design overlays, the chest levels (5, 8,
// 10) and level 5's wire popup, which they keep protected: one accessor per member the tests read
// or set, each a reference into the object (`ChestProbe::nextPanelTool(level) = 2`,
// `ChestProbe::okButton(ChestProbe::injectionSelection(level))`), for each class that has it.
#pragma once

#include "levels/Phase10_InsideHeartSurgery.h"
#include "levels/Phase5_HeartSurgery.h"
#include "levels/Phase5_SubView.h"
#include "levels/Phase8_LungSurgery.h"
#include "surgery/chest/ChestScene.h"
#include "surgery/chest/VariantSelection.h"

// One accessor: `name(scene)` is the member of that name of a `Class`.
#define CHEST_PROBE(Class, name)      \
    static auto& name(Class* scene) { \
        return scene->name;           \
    }

// The same for a design overlay, held by value in the frame.
#define OVERLAY_PROBE(name)                        \
    static auto& name(VariantSelection& overlay) { \
        return overlay.name;                       \
    }

struct ChestProbe {
    // the frame
    CHEST_PROBE(ChestScene, bodyClaw)
    CHEST_PROBE(ChestScene, bodyInjection)
    CHEST_PROBE(ChestScene, chestLine)
    CHEST_PROBE(ChestScene, chestPoint)
    CHEST_PROBE(ChestScene, chestSkin)
    CHEST_PROBE(ChestScene, chestStain)
    CHEST_PROBE(ChestScene, cutterHome)
    CHEST_PROBE(ChestScene, cutterSelection)
    CHEST_PROBE(ChestScene, heartBeatSoundId)
    CHEST_PROBE(ChestScene, incisionStarted)
    CHEST_PROBE(ChestScene, injectionSelection)
    CHEST_PROBE(ChestScene, layerDummy)
    CHEST_PROBE(ChestScene, markerLines)
    CHEST_PROBE(ChestScene, nextArrowTag)
    CHEST_PROBE(ChestScene, nextPanelTool)
    CHEST_PROBE(ChestScene, openSelectionLayer)
    CHEST_PROBE(ChestScene, panelLayer)
    CHEST_PROBE(ChestScene, panelPieces)
    CHEST_PROBE(ChestScene, redBottle)
    CHEST_PROBE(ChestScene, redCotton)
    CHEST_PROBE(ChestScene, selectedCutter)
    CHEST_PROBE(ChestScene, selectedInjection)
    CHEST_PROBE(ChestScene, staplePins)
    CHEST_PROBE(ChestScene, TapCounter)
    CHEST_PROBE(ChestScene, toolInHand)

    // its design overlays
    OVERLAY_PROBE(designButtons)
    OVERLAY_PROBE(layer)
    OVERLAY_PROBE(nextButton)
    OVERLAY_PROBE(okButton)
    OVERLAY_PROBE(previousButton)
    OVERLAY_PROBE(selectionPage)

    // level 5
    CHEST_PROBE(Phase5_HeartSurgery, bodyScissors)
    CHEST_PROBE(Phase5_HeartSurgery, chestHeart)
    CHEST_PROBE(Phase5_HeartSurgery, gelStain)
    CHEST_PROBE(Phase5_HeartSurgery, greenBottle)
    CHEST_PROBE(Phase5_HeartSurgery, scissorCuts)

    // level 5's wire popup
    CHEST_PROBE(Phase5_SubView, closeButton)
    CHEST_PROBE(Phase5_SubView, joinedWires)
    CHEST_PROBE(Phase5_SubView, leftBox)
    CHEST_PROBE(Phase5_SubView, leftWire)
    CHEST_PROBE(Phase5_SubView, popupHint)
    CHEST_PROBE(Phase5_SubView, rightBox)
    CHEST_PROBE(Phase5_SubView, rightHalf)
    CHEST_PROBE(Phase5_SubView, rightWire)
    CHEST_PROBE(Phase5_SubView, wireInHand)

    // level 8
    CHEST_PROBE(Phase8_LungSurgery, bodyScissors)
    CHEST_PROBE(Phase8_LungSurgery, bubbleParticle)
    CHEST_PROBE(Phase8_LungSurgery, innerChest)
    CHEST_PROBE(Phase8_LungSurgery, leftLung)
    CHEST_PROBE(Phase8_LungSurgery, lungAttachment)
    CHEST_PROBE(Phase8_LungSurgery, lungsPicture)
    CHEST_PROBE(Phase8_LungSurgery, pumpTaps)
    CHEST_PROBE(Phase8_LungSurgery, rightLung)
    CHEST_PROBE(Phase8_LungSurgery, scissorTaps)
    CHEST_PROBE(Phase8_LungSurgery, sicknessMark)

    // level 10
    CHEST_PROBE(Phase10_InsideHeartSurgery, beatingHeart)
    CHEST_PROBE(Phase10_InsideHeartSurgery, cleanValve)
    CHEST_PROBE(Phase10_InsideHeartSurgery, cutPathIndex)
    CHEST_PROBE(Phase10_InsideHeartSurgery, dirtyValve)
    CHEST_PROBE(Phase10_InsideHeartSurgery, heartCrack)
    CHEST_PROBE(Phase10_InsideHeartSurgery, heartCut)
    CHEST_PROBE(Phase10_InsideHeartSurgery, heartCutPath)
    CHEST_PROBE(Phase10_InsideHeartSurgery, heartRetractor)
    CHEST_PROBE(Phase10_InsideHeartSurgery, incisionDone)
    CHEST_PROBE(Phase10_InsideHeartSurgery, retractorTaps)
    CHEST_PROBE(Phase10_InsideHeartSurgery, stitchPoints)
};

#undef CHEST_PROBE
#undef OVERLAY_PROBE
