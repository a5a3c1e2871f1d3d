// The tests' way into the state of the chest levels (5, 8, 10) and level 5's wire popup, which
// they keep protected: one accessor per member the tests read or set, each a reference into the
// scene (`ChestProbe::scissorCuts(level) = 2`), for each class that has it.
#pragma once

#include "levels/Phase10_InsideHeartSurgery.h"
#include "levels/Phase5_HeartSurgery.h"
#include "levels/Phase5_SubView.h"
#include "levels/Phase8_LungSurgery.h"

// One accessor: `name(scene)` is the member of that name of a `Class`.
#define CHEST_PROBE(Class, name)      \
    static auto& name(Class* scene) { \
        return scene->name;           \
    }

struct ChestProbe {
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
