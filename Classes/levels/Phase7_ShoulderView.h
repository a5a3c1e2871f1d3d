// Level 7, the shoulder operation, on the panel-tool frame: injection, iodine, cotton, marker,
// cutter, the claw that opens the wound, the drill cutter that takes out the cracked bone, the
// plate, five screws, the screw machine that tightens them, the claw closing the wound, and the
// stitches.
//
// Rules kept here:
// - Tools: 1 injection, 2 iodine, 3 cotton, 4 marker, 5 cutter, 6 claw, 7 drill cutter, 8 plate,
//   9-13 screws (offered together, each on its own slot), 14 screw machine, 15 needle; 16 is the
//   end. The claw's opening offers the drill at once and the claw stays in the wound; after the
//   fifth screw is turned an offer of 0 empties the panel and the claw is tapped shut; its
//   completion offers the needle.
// - Pieces counted by number (cut stages, claw stages, marker lines, stitch points, plate holes)
//   are numbered from 1 as the player sees them; each has one accessor that never reads past
//   its array.
// - A piece set in a move (a marker line, a stitch) shows at once, so the move that sets the
//   last one ends the step.
// - One move does at most one screw: a drop or a turn parks the tip.
// - Whatever hole a screw was dropped into, screw 9 + k ends in hole k + 1; the machine turns
//   hole i by meeting screw tool 8 + i.
#pragma once

#include <array>

#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "surgery/panel/PanelToolScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Phase7_ShoulderView : public PanelToolScene {
  public:
    enum SubPanelFor7 { SubPanelInjection = 0, SubPanelCutter = 1 };

    enum Tool {
        kInjection = 1,
        kIodine = 2,
        kCotton = 3,
        kMarker = 4,
        kCutter = 5,
        kClaw = 6,
        kDrill = 7,
        kPlate = 8,
        kFirstScrew = 9,
        kLastScrew = 13,
        kScrewMachine = 14,
        kNeedle = 15,
        kEnd = 16,
    };

    // The claw's toolState while it is in the wound.
    enum ClawState { kClawOpening = 1, kClawOpen = 2 };

    static constexpr int kCutStages = 13;
    static constexpr int kClawStages = 5;
    static constexpr int kLines = 5;
    static constexpr int kStitches = 14;
    static constexpr int kScrews = 5;

    // A new scene holding one new, built Phase7_ShoulderView.
    static engine::Scene* scene() { return sceneOf<Phase7_ShoulderView>(); }
    // Null when the build step fails.
    static Phase7_ShoulderView* create() { return createOf<Phase7_ShoulderView>(); }
    bool init() override;
    std::string getDescription() const override { return "Phase7_ShoulderView"; }

    // The numbered pieces, 1 to their count; a number outside is taken as the nearest end.
    engine::Sprite* markerLine(int i) const;
    engine::Sprite* stitchPoint(int i) const;
    engine::Sprite* bodyScrew(int i) const;
    static float cutStage(int k);
    static engine::Vec2 upperArmStop(int k);
    static engine::Vec2 lowerArmStop(int k);
    static engine::Vec2 screwHole(int i);
    static engine::Vec2 tightSeat(int i);
    static engine::Vec2 looseSeat(int i);
    static engine::Vec2 machineStop(int i);
    bool& screwInHole(int i);
    // Screw tool 8 + i, the one that stands in hole i once all five are in.
    engine::Sprite* screwTool(int i) const;

  protected:
    // The level's state; the tests read it through PanelToolProbe.
    friend struct PanelToolProbe;
    engine::ProgressTimer* cutReveal = nullptr;
    engine::Sprite* woundSkin = nullptr;
    engine::Sprite* clawCentre = nullptr;
    engine::Sprite* clawArmUpper = nullptr;
    engine::Sprite* clawArmLower = nullptr;
    engine::Sprite* iodinePuddle = nullptr;
    engine::Sprite* crackBone = nullptr;
    std::array<engine::Sprite*, kLines> markerLines{};
    std::array<engine::Sprite*, kStitches> stitchPoints{};
    std::array<engine::Sprite*, kScrews> bodyScrews{};
    std::array<bool, kScrews> screwsInHoles{};

    friend class SurgeryScene;
    Phase7_ShoulderView();

    void onOffer(int t) override;
    engine::Vec2 customTargetPosition(int t) override;
    void onPick(int t) override;
    void onMove(int t) override;
    void onRelease(int t) override;
    void onComplete(int t) override;
    void runCompletionSequence(int t) override;
    int nextOffer(int t) override;
    engine::Vec2 burstPoint(int t) override;
    void onDesign(int kind, int design) override;
    void onSubPanelClose(int kind) override;

  private:
    void addCommonParticles();
    void addBodySprites();
    void addStitchPointsAndLines();

    void pointArrowsAtHoles(bool screwed, engine::Vec2 shift);

    void pour();
    void rub();
    void drawLines();
    void cut();
    void placeClaw();
    void openClawTap();
    void closeClawTap();
    void drill();
    void placePlate();
    void dropScrew(int t);
    void allScrewsIn();
    void turnScrews();
    void turnScrew(int i);
    void SkrewMachineAnimation();
    void screwsTurned();
    void stitch();
    void setUpEnd();

    void showClawStage(int stage);
    void cutterWaitsOnCut();
    // The progress bar's frame drops into sight after `after` s, easing back in.
    void progressBarInEasingIn(double after);
    // The bar rises away, full.
    // Carries a node into another parent, keeping its z order; its actions are dropped.
    void moveToParent(engine::Node* node, engine::Node* parent, engine::Vec2 at);
};
