// Level 8, the lung transplant, on the chest frame: injection, iodine and cotton, marker, the
// chest cut, the claw's four opening taps (the inner chest with both lungs shows), one scissor
// cut that frees the diseased left lung, the old lung lifted out onto the plate, the new lung
// put in, two strokes of the air pump (then both lungs breathe), four closing taps and eight
// staples.
//
// Rules kept here:
// - Tools: 1 injection (2 waiting for its tap), 3 red bottle, 4 red cotton, 5 marker, 6 cutter,
//   7 claw, 8 scissors, 9 new lung, 10 air pump, 11 stapler; tap stages 200 opening, 201 the
//   scissor cut, 202 the old lung, 203 the old lung carried, 205 closing, 220 the pump strokes.
//   Sets 2 to 12 follow one another; the stapler asks for 15, which ends the level.
// - Both lungs breathe from the build on, hidden or not; the cut stops the left one, and after
//   the second pump stroke both breathe again (the right one then runs two like loops).
// - The chest skin lies at z 3, over the dashes, the incision, the stain and the staples (z 0):
//   its pictures must let them show where they lie.
// - The old lung is laid on the plate once its position's y is below 130; let go higher, it
//   goes back into the chest and the next tap on the left lung lifts it again, touch left on.
//   Its guide arrow is a child of panelLayer.
// - The new lung counts when the finger lies in the 300 x 300 square from (297, 420); let go
//   elsewhere, it goes back to (403, 41) at half size, not to (390, 41) where it is offered.
// - The pump counts when its position lies in the inner chest's box; its strokes are taps in
//   layerDummy's box, widened to 20 x 30 around (208, 414).
// - The stapler's success switches touch off until the last panel change.
#pragma once

#include "surgery/chest/ChestScene.h"

namespace engine {
class Scene;
}

class Phase8_LungSurgery : public ChestScene {
  public:
    enum Tool {
        kScissorsTool = 8,
        kNewLungTool = 9,
        kAirPumpTool = 10,
    };
    enum Stage {
        kScissorCut = 201,
        kOldLungTap = 202,
        kOldLungCarried = 203,
        kPumpStrokes = 220,
    };
    enum Piece {
        kScissorsShadow = kCommonPieces,
        kPanelScissors,
        kOldLung,
        kNewLung,
        kAirPumpShadow,
        kAirPump,
    };
    static constexpr int kLastSet = 15;
    static constexpr int kSkinZ = 3;

    // A new scene holding one new, built Phase8_LungSurgery.
    static engine::Scene* scene() { return sceneOf<Phase8_LungSurgery>(); }
    // Null when the build step fails.
    static Phase8_LungSurgery* create() { return createOf<Phase8_LungSurgery>(); }

    std::string getDescription() const override { return "Phase8_LungSurgery"; }

  protected:
    // Pick-up routines of level 8's own tools, named as level 5's (the new lung is picked by
    // the chest frame's transplant): Electric_ToolAction takes the air pump, HeartInSideAction
    // the old lung.
    void Electric_ToolAction();
    void HeartInSideAction();
    // Both lungs breathe again, after the second pump stroke.
    void RunBoth();

    friend class SurgeryScene;
    friend struct ChestProbe;
    Phase8_LungSurgery();

    int scissorTaps = 0;
    int pumpTaps = 0;
    engine::Sprite* innerChest = nullptr;
    engine::ParticleSystem* bubbleParticle = nullptr;
    engine::Sprite* rightLung = nullptr;
    engine::Sprite* leftLung = nullptr;
    engine::Sprite* sicknessMark = nullptr;
    engine::Sprite* lungAttachment = nullptr;
    engine::Sprite* lungsPicture = nullptr;
    engine::Sprite* bodyScissors = nullptr;

    void resetLevelState() override;
    void playOpeningPrompts() override;
    void buildBodyContent() override;
    void OnBodyTool() override;
    void OnPanelTool() override;
    void onRestock(int set) override;
    bool releaseLevelTool(int t) override;
    void onOpeningTap(int n) override;
    void onClosingTap(int n) override;
    void setStaplerTip() override;
    bool pickLevelTool() override;
    void tapStages() override;
    bool moveLevelTool(int t) override;
    bool releaseTapStage(int stage) override;

  private:
    void breathe(engine::Sprite* lung, const char* first, const char* second);
    void showOpenChest(bool shown);
    void closingSet();
    void scissorsDrop() override;
    void scissorTap();
    void newOrganDrop() override;
    void airPumpDrop();
    void pumpStroke();
    engine::ActionInterval* stroke();
};
