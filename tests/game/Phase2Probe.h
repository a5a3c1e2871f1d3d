// The level 2 tests' window on the scene's protected state: one accessor per member the tests
// read or set, each a reference into the scene (`Phase2Probe::currentTool(level) = 4`).
#pragma once

#include "levels/Phase2.h"

// One accessor: `name(scene)` is the scene's member of that name.
#define PHASE2_PROBE(name)             \
    static auto& name(Phase2* scene) { \
        return scene->name;            \
    }

struct Phase2Probe {
    PHASE2_PROBE(clawLeft)
    PHASE2_PROBE(clawRight)
    PHASE2_PROBE(clawTaps)
    PHASE2_PROBE(commonParticle)
    PHASE2_PROBE(creamPuddle)
    PHASE2_PROBE(creamStream)
    PHASE2_PROBE(currentTool)
    PHASE2_PROBE(cutReveal)
    PHASE2_PROBE(cutterList)
    PHASE2_PROBE(cutterState)
    PHASE2_PROBE(gelPuddle)
    PHASE2_PROBE(injectionList)
    PHASE2_PROBE(injectionReady)
    PHASE2_PROBE(isCutterListOpen)
    PHASE2_PROBE(isInjectionListOpen)
    PHASE2_PROBE(isSanderHeld)
    PHASE2_PROBE(isToolHeld)
    PHASE2_PROBE(isVoiceBusy)
    PHASE2_PROBE(kneeCloseCount)
    PHASE2_PROBE(kneeCloseState)
    PHASE2_PROBE(kneeWound)
    PHASE2_PROBE(loosePiece)
    PHASE2_PROBE(lowerBone)
    PHASE2_PROBE(markHints)
    PHASE2_PROBE(markPoints)
    PHASE2_PROBE(markerLines)
    PHASE2_PROBE(pickHint)
    PHASE2_PROBE(pluckerState)
    PHASE2_PROBE(praiseEffectId)
    PHASE2_PROBE(promptEffectId)
    PHASE2_PROBE(rotatorReady)
    PHASE2_PROBE(sander)
    PHASE2_PROBE(sanderState)
    PHASE2_PROBE(selectedInjection)
    PHASE2_PROBE(stitchPoints)
};

#undef PHASE2_PROBE
