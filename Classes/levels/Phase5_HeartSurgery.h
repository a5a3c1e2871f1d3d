// Level 5, the heart transplant, on the chest frame: injection, iodine and cotton, marker, the
// chest cut, the claw's four opening taps, three scissor cuts, the old heart lifted out onto the
// plate, the new heart dropped in (its tubes are joined in Phase5_SubView), the paddles, four
// closing taps, eight staples, gel and cotton.
//
// Rules kept here:
// - Tools: 1 injection (2 waiting for its tap), 3 red bottle, 4 red cotton, 5 marker, 6 cutter,
//   7 claw, 8 scissors, 9 new heart, 10 paddles, 11 stapler, 12 green bottle, 13 green cotton;
//   tap stages 200 opening, 201 scissor cuts, 202 the old heart, 203 the old heart carried, 205
//   closing. Sets 2 to 15 follow one another; 15 ends the level.
// - The first scissor cut stops the heart beat and the chest heart's beating, so the old heart
//   (which needs the chest heart idle) can be tapped.
// - The new heart counts when the finger lies in the 300 x 300 square from (297, 420); the
//   popup (tag 3333, z 5000) then takes the touches; the back key while it is open only closes
//   it and sends the heart back for another try.
// - The paddles follow the finger no higher than y 340; their test uses the real finger.
// - The new heart goes back to (403, 41) at half size, not to (390, 41) where it is offered.
#pragma once

#include "surgery/chest/ChestScene.h"

namespace engine {
class Scene;
}

class Phase5_HeartSurgery : public ChestScene {
  public:
    enum Tool {
        kScissorsTool = 8,
        kNewHeartTool = 9,
        kPaddlesTool = 10,
        kGreenBottleTool = 12,
        kGreenCottonTool = 13,
    };
    enum Stage { kScissorCuts = 201, kOldHeartTap = 202, kOldHeartCarried = 203 };
    enum Piece {
        kScissorsShadow = kCommonPieces,
        kPanelScissors,
        kOldHeart,
        kNewHeart,
        kLeftPaddle,
        kRightPaddle,
        kOpenClaw,
        kGreenBottleShadow,
        kGreenBottle,
        kGreenCap,
        kGreenCottonShadow,
        kGreenCotton,
    };
    static constexpr int kPopupTag = 3333;
    static constexpr int kPopupZ = 5000;
    static constexpr int kLastSet = 15;

    // A new scene holding one new, built Phase5_HeartSurgery.
    static engine::Scene* scene() { return sceneOf<Phase5_HeartSurgery>(); }
    // Null when the build step fails.
    static Phase5_HeartSurgery* create() { return createOf<Phase5_HeartSurgery>(); }

    // The popup's two endings.
    void HeartJoinClose();
    void HeartJoinFail();

    // Pick-up routines of level 5's own tools.
    void Electric_ToolAction();
    void GreenLiquidBottelAction();
    void GreenLiquidCottonAction();
    void HeartInSideAction();
    void StartParticle2();
    void StopParticle2();

    std::string getDescription() const override { return "Phase5_HeartSurgery"; }

  protected:
    friend class SurgeryScene;
    friend struct ChestProbe;
    Phase5_HeartSurgery();

    int scissorCuts = 0;
    engine::Sprite* chestHeart = nullptr;
    engine::Sprite* bodyScissors = nullptr;
    engine::Sprite* gelStain = nullptr;
    Bottle greenBottle;
    engine::Sprite* heartInside = nullptr;
    Cotton greenCotton;

    void resetLevelState() override { scissorCuts = 0; }
    void playOpeningPrompts() override;
    void buildBodyContent() override;
    void OnBodyTool() override;
    void OnPanelTool() override;
    void onRestock(int set) override;
    bool releaseLevelTool(int t) override;
    bool onBackKey() override;
    void onChestClosed() override;
    bool pickLevelTool() override;
    void tapStages() override;
    bool moveLevelTool(int t) override;
    bool releaseTapStage(int stage) override;

  private:
    void scissorsDrop() override;
    void scissorCut();
    void newOrganDrop() override;
    void paddlesMove();
    void closingSet();
};
