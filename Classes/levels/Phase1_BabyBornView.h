// Level 1, the caesarean delivery, on the panel-tool frame: injection, iodine, cotton, marker,
// knife, tongs (the wound opens and the baby's head comes out), scissors (the cord is cut and the
// baby carried off), the tongs taken out, staples, gel, cotton, and the baby laid on the mother.
//
// Rules kept here:
// - Tools: 1 injection, 2 iodine, 3 cotton, 4 marker, 5 knife, 6 tongs, 7 scissors, 8 stapler,
//   9 gel, 10 cotton; 11 is the end. After the scissors the tongs come back for their removal
//   (setPanelTool(8) while the tongs are left in the wound), and the removal's completion
//   (which offers 7) is turned into the stapler.
// - The wound answers a tap only at babyStage 1, the baby only at babyStage 3; a baby dropped
//   anywhere but on the mother's chest goes back and the hint restarts.
// - A knife cut needs the target at rest, so the cut advances one point pair per 0.5 s at most.
// - The marker and the stapler find their last piece done on the move after the one that set it.
// - The closing prompt is one of two, chosen by the lowest bit of the platform's random source
//   (0: "YOU DID A GREAT JOB WELL DONE .mp3", 1: the mamma one).
#pragma once

#include <array>

#include "core/GameGlobals.h"
#include "engine/ProgressTimer.h"
#include "engine/Skeleton.h"
#include "engine/Sprite.h"
#include "surgery/panel/PanelToolScene.h"

namespace engine {
class Menu;
class Scene;
}  // namespace engine

class SettingPanel;
class HintAnimation;
class ParticleSetup;

class Phase1_BabyBornView : public PanelToolScene {
  public:
    enum SubPanelFor { SubPanelInjection = 0, SubPanelCutter = 1 };

    enum Tool {
        kInjection = 1,
        kIodine = 2,
        kCotton = 3,
        kMarker = 4,
        kKnife = 5,
        kTongs = 6,
        kScissors = 7,
        kStapler = 8,
        kGel = 9,
        kGelCotton = 10,
        kEnd = 11,
    };

    // Where the baby is; the wound answers a tap at kWoundOpen, the baby at kBabyWaits.
    enum BabyStage {
        kInBelly = 0,
        kWoundOpen = 1,
        kHeadOut = 2,
        kBabyWaits = 3,
        kBabyLifted = 5,
        kBabyLaid = 10,
    };

    // A tool's step state besides the frame's kDone: offered, set on the body (the injection
    // with its design, the knife cutting, the tongs on the cut, the scissors on the cord), and
    // the tongs left in the open wound.
    enum ToolStep { kFresh = 0, kSet = 1, kInWound = 2 };

    static constexpr int kLines = 5;
    static constexpr int kPins = 6;
    static constexpr int kPathPoints = 23;
    // Points along which the knife's target walks during the cut (the even ones from 2).
    static const engine::Vec2 knifePath[kPathPoints];

    // A new scene holding one new, built Phase1_BabyBornView.
    static engine::Scene* scene() { return sceneOf<Phase1_BabyBornView>(); }
    // Null when the build step fails.
    static Phase1_BabyBornView* create() { return createOf<Phase1_BabyBornView>(); }
    bool init() override;
    std::string getDescription() const override { return "Phase1_BabyBornView"; }

  protected:
    // The level's state; the tests read it through PanelToolProbe.
    friend struct PanelToolProbe;
    engine::SkeletonNode* babySkeleton = nullptr;
    engine::SkeletonNode* finaleSkeleton = nullptr;
    int babyStage = kInBelly;
    engine::Sprite* bellyMask = nullptr;
    engine::ProgressTimer* incisionBar = nullptr;
    engine::Sprite* woundOpening = nullptr;
    engine::Sprite* woundTongs = nullptr;
    engine::Sprite* woundTongsTop = nullptr;
    engine::Sprite* umbilicalCord = nullptr;
    engine::Sprite* cordScissorsBack = nullptr;
    engine::Sprite* cordScissorsFront = nullptr;
    engine::Sprite* liquidPuddle = nullptr;
    std::array<engine::Sprite*, kLines> markerLines{};
    std::array<engine::Sprite*, kPins> staplePins{};
    engine::Menu* dimmingMenu = nullptr;
    unsigned cryId = 0;

    friend class SurgeryScene;
    Phase1_BabyBornView();

    Offer redirectOffer(int t) override;
    void onOffer(int t) override;
    engine::Vec2 customTargetPosition(int t) override;
    void bodyTapBeforeTools() override;
    void onPick(int t) override;
    bool preDrag() override;
    void onMove(int t) override;
    void onLockedRelease() override;
    void onRelease(int t) override;
    void onComplete(int t) override;
    void onDesign(int kind, int design) override;
    void onSubPanelClose(int kind) override;

  private:
    void addBackdrop();
    void addBodySprites();
    void addPinsAndLines();

    void pickTongs();
    void pickStapler();

    void pour(int t);
    void rub(int t);
    void drawLines();
    void cut();
    void placeTongs();
    void placeScissors();
    void staple();

    void openWoundTap();
    void closeWoundTap();
    void cutCord();
    void setUpTongsRemoval();
    void setUpEnd();
    void tapWound();
    void tapBaby();
    void restartBabyHint();
    void layBabyOnMother();
    void showWoundStage(int picture, float opening);
    void knifeLineHint();
};
