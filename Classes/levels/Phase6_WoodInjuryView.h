// Level 6, the wooden branch in the stomach, on the panel-tool frame: injection, iodine, cotton,
// a cut down the wound, the claw that widens the gap, the knife, the forceps that pull the branch
// out, cotton on the blood, staples, the claw again to close the gap, and the stitches.
//
// Rules kept here:
// - Tools: 1 injection, 2 iodine, 3 cotton, 4 cutter, 5 claw, 6 knife, 7 forceps, 8 cotton,
//   9 stapler, 10 needle; 11 is the end. The claw stays in the wound after widening (no
//   completion: its fourth tap offers the knife at once); after the stapler it waits in the
//   wound (toolState 2) and the offer of no tool (0) leaves the plate where it is and brings the
//   progress bar in; four taps close the gap and complete the claw, which offers the needle.
// - The placed claw is invisible but pickable where it was set down; a tap counts only while
//   the progress bar is idle, and a refused tap holds nothing either.
// - The cutter's target walks down the cut line one step per accepted cut; a cut counts only
//   while the target is at rest, and the incision is finished at the cut that finds it above
//   85 % (the twentieth).
// - Pins, stitches and stains count on the move in which the last one shows (or is wiped).
// - Numbered pieces are numbered from 1 as the player's order has them (stitch 1 is the highest,
//   guide arrow i marks piece i); the accessors map them onto storage and refuse numbers outside.
#pragma once

#include <array>

#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "surgery/panel/PanelToolScene.h"

namespace engine {
class Scene;
}

class Phase6_WoodInjuryView : public PanelToolScene {
  public:
    enum SubPanelFor6 { SubPanelInjection = 0, SubPanelCutter = 1 };

    enum Tool {
        kInjection = 1,
        kIodine = 2,
        kCotton = 3,
        kCutter = 4,
        kClaw = 5,
        kKnife = 6,
        kForceps = 7,
        kBloodCotton = 8,
        kStapler = 9,
        kNeedle = 10,
        kEnd = 11,
    };

    // toolState values of this level besides 0 (fresh) and 100 (done).
    static constexpr int kPlacedOrChosen = 1;
    static constexpr int kClawWaitsToClose = 2;

    static constexpr int kClawPartCount = 3;
    static constexpr int kPinCount = 7;
    static constexpr int kStainCount = 3;
    static constexpr int kStitchCount = 19;
    static constexpr int kClawStages = 5;

    // A new scene holding one new, built Phase6_WoodInjuryView.
    static engine::Scene* scene() { return sceneOf<Phase6_WoodInjuryView>(); }
    // Null when the build step fails.
    static Phase6_WoodInjuryView* create() { return createOf<Phase6_WoodInjuryView>(); }
    bool init() override;
    std::string getDescription() const override { return "Phase6_WoodInjuryView"; }

    // Numbered pieces, 1-based; null (or 0) outside their range.
    engine::Sprite* clawPart(int i) const;
    engine::Sprite* staplePin(int i) const;
    engine::Sprite* bloodStain(int i) const;
    engine::Sprite* stitchPoint(int i) const;
    engine::Sprite* guideArrow(int i) const;
    // How far the claw's arms stand from the pivot at claw stage 1 to 5.
    float clawArmOffset(int stage) const;

    // The forceps take the branch out of the body (a call-back of their pull).
    void setWoodInjury();

  protected:
    // The level's state; the tests read it through PanelToolProbe.
    friend struct PanelToolProbe;
    engine::Sprite* woundOpening = nullptr;
    engine::Sprite* woodWound = nullptr;
    engine::ProgressTimer* incisionBar = nullptr;
    std::array<engine::Sprite*, kClawPartCount> clawParts{};
    std::array<engine::Sprite*, kPinCount> staplePins{};
    std::array<engine::Sprite*, kStainCount> bloodStains{};
    engine::Sprite* iodinePuddle = nullptr;
    engine::Sprite* woodSplinter = nullptr;
    std::array<engine::Sprite*, kStitchCount> stitchPoints{};
    engine::Sprite* cutLine = nullptr;
    engine::Vec2 clawPivot;
    std::array<float, kClawStages> clawArmOffsets{};

    friend class SurgeryScene;  // its factory builds the level
    Phase6_WoodInjuryView();

    Offer redirectOffer(int t) override;
    void onOffer(int t) override;
    engine::Vec2 customTargetPosition(int t) override;
    void onPick(int t) override;
    void onMove(int t) override;
    void onRelease(int t) override;
    void onComplete(int t) override;
    void runCompletionSequence(int t) override;
    engine::Vec2 burstPoint(int t) override;
    void onDesign(int kind, int design) override;
    void onSubPanelClose(int kind) override;

  private:
    void addCommonParticles();
    void addBody();
    void addWoundAndClaw();
    void addIodineAndBranch();
    void addStitchesAndPins();
    void addCutLine();

    void pointArrowsAt(engine::Sprite* (Phase6_WoodInjuryView::*piece)(int) const, int count,
                       float scale);

    void placeBesideTarget(int t);
    void pour();
    void rubIodine();
    void cut();
    void placeClaw();
    void placeKnife();
    void pullBranch();
    void wipeStains();
    void staple();
    void stitch();

    void clawTap();
    void widenTap();
    void closeTap();
    void showClawStage();
    void blinkAtClaw(float delay);
    void cutWithKnife();

    void progressFromZero(double delay);
    void cutterHint(double delay);
    float cutLineLowerEnd() const;
    // Tool t goes home without the put-down sound and then offers `next`.
    void sendHomeQuietly(int t, double delay, int next);
    void endLevel();
};
