// Level 10, the heart-valve replacement, on the chest frame: injection, iodine and cotton, marker,
// the chest cut, the claw's four opening taps, the heart cut (the cutter laid on the heart, then
// tapped: it cuts along a stored path by itself), the retractor's four taps spread the heart, the
// scissors take the dirty valve out and put the clean one in, the plier fixes it, four taps close
// the heart, eleven stitches, four taps close the chest, eight staples.
//
// Rules kept here:
// - Tools: 1 injection (2 waiting for its tap), 3 red bottle, 4 red cotton, 5 marker, 6 cutter,
//   7 claw, 8 panel retractor, 9 scissors (carried as the valve scissors), 10 plier, 11 stapler,
//   17 needle; tap stages 200 opening, 201 spreading, 202 the plier, 205 closing, 213 the cutter
//   on the heart, 215 closing the heart. Sets play 2, 3, 4, 5, 6, 5, 7, 9, 10, 14, 15, 16, 11,
//   12, 13; set 5 comes twice, told apart by `incisionDone`; 13 ends the level.
// - The automatic heart cut ticks once a frame over indexes 1, 4, ... 118 of `heartCutPath`
//   (40 ticks), then gives the heart one beat and stops the heart beat; the beat comes back when
//   the heart is closed.
// - The scissors are picked through the box of "p10toolscissor.png" at its home, hidden or not;
//   at set 10 the visible valve scissors beside it are not a pick target.
// - The plier's tap waits for the beating heart, not the plier, to be idle.
// - Closing the chest stops every effect, the new heart-beat loop and the claw's sound included.
#pragma once

#include "engine/ActionsInterval.h"
#include "engine/Ref.h"
#include "surgery/chest/ChestScene.h"

namespace engine {
class Scene;
}

class Phase10_InsideHeartSurgery : public ChestScene {
  public:
    enum Tool {
        kRetractorTool = 8,
        kScissorsTool = 9,
        kPlierTool = 10,
        kNeedleTool = 17,
    };
    enum Stage {
        kSpreadingTaps = 201,
        kPlierTap = 202,
        kHeartCutReady = 213,
        kHeartClosingTaps = 215,
    };
    enum Piece {
        kRetractorShadow = kCommonPieces,
        kPanelRetractor,
        kScissorsShadow,
        kPanelScissors,
        kValveScissors,
        kPlierShadow,
        kPlier,
        kNeedle,
    };
    static constexpr int kStitchPoints = 11;
    static constexpr int kCutPathPoints = 119;
    static constexpr int kCutPathCapacity = 5000;
    static constexpr int kCutPathStride = 3;
    static constexpr int kLastSet = 13;

    // A new scene holding one new, built Phase10_InsideHeartSurgery.
    static engine::Scene* scene() { return sceneOf<Phase10_InsideHeartSurgery>(); }
    // Null when the build step fails.
    static Phase10_InsideHeartSurgery* create() { return createOf<Phase10_InsideHeartSurgery>(); }

    // Pick-up routines of level 10's own tools.
    void CutterAction() override;
    void SnissorAction();
    void ChangeValveAction();
    void SetValveAction();
    void Needle_ToolAction();
    // One tick of the automatic heart cut (every 0.01 s, at most once a frame).
    void MoveCutterAutomatically(float dt = 0);

    std::string getDescription() const override { return "Phase10_InsideHeartSurgery"; }

  protected:
    friend class SurgeryScene;
    friend struct ChestProbe;
    Phase10_InsideHeartSurgery();

    bool incisionDone = false;
    int cutPathIndex = 0;
    int retractorTaps = 0;
    engine::RefPtr<engine::PointArray> heartCutPath;
    engine::Sprite* beatingHeart = nullptr;
    engine::Sprite* heartCrack = nullptr;
    engine::Sprite* heartCut = nullptr;
    engine::Sprite* dirtyValve = nullptr;
    engine::Sprite* cleanValve = nullptr;
    engine::Sprite* stitchPoints[kStitchPoints] = {};
    engine::Sprite* heartRetractor = nullptr;  // the body retractor on the heart

    void resetLevelState() override;
    void playOpeningPrompts() override;
    void buildBodyContent() override;
    void OnBodyTool() override;
    void OnPanelTool() override;
    void onRestock(int set) override;
    bool releaseLevelTool(int t) override;
    void cutterMove() override;
    void cutComplete() override;
    void onCutContact() override;
    void onChestClosed() override;
    bool pickLevelTool() override;
    void tapStages() override;
    bool moveLevelTool(int t) override;

  private:
    void heartCrackMet();
    void spreadingTap();
    void heartClosingTap();
    void plierTap();
    void startHeartCut();
    void endHeartCut();
    void retractorDrop();
    void valveScissorsDrop();
    void takeDirtyValveOut();
    void putCleanValveIn();
    void plierDrop();
    void needleMove();
    void releaseCutter();
    void releaseValveScissors();
    void arrowAtValve();
    void showRetractorPictures();
};
