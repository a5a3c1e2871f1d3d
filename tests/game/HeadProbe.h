// What the head levels' tests read of their protected state: the step pieces and flags of
// HeadSurgeryScene and of levels 3 and 9, by reference so that a test may also set them up.
#pragma once

#include "levels/HeadSurgeryScene.h"
#include "levels/Phase3_HeadSurgery.h"
#include "levels/Phase9_HeadSurgery2.h"

struct HeadProbe {
    // --- both head levels
    static auto& cutLines(HeadSurgeryScene* s) { return s->cutLines; }
    static auto& stitchPoints(HeadSurgeryScene* s) { return s->stitchPoints; }
    static auto& plateHoles(HeadSurgeryScene* s) { return s->plateHoles; }
    static auto& boltHomes(HeadSurgeryScene* s) { return s->boltHomes; }
    static engine::Sprite*& skinFlap(HeadSurgeryScene* s) { return s->skinFlap; }
    static engine::Sprite*& innerFlap(HeadSurgeryScene* s) { return s->innerFlap; }
    static engine::Sprite*& brainPiece(HeadSurgeryScene* s) { return s->brainPiece; }
    static engine::Sprite*& headPlate(HeadSurgeryScene* s) { return s->headPlate; }
    static bool& cutterPlaced(HeadSurgeryScene* s) { return s->cutterPlaced; }

    // --- level 3
    static bool& brainTapsOpen(Phase3_HeadSurgery* s) { return s->brainTapsOpen; }
    static int& poolsCleared(Phase3_HeadSurgery* s) { return s->poolsCleared; }
    static auto& poolTargets(Phase3_HeadSurgery* s) { return s->poolTargets; }

    // --- level 9
    static engine::Sprite*& trimmerSprite(Phase9_HeadSurgery2* s) { return s->trimmerSprite; }
    static auto& hiddenPoints(Phase9_HeadSurgery2* s) { return s->hiddenPoints; }
    static auto& hiddenPointSprites(Phase9_HeadSurgery2* s) { return s->hiddenPointSprites; }
};
