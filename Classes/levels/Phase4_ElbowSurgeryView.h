// Level 4, the elbow operation, on the panel-tool frame: injection, iodine, cotton, six marker
// dots, the first cut along the stitch line, the claw opening the wound, the second cut in two
// strokes, the tweezer carrying three skin pieces onto the plate; then the chisel struck three
// times by the hammer, a new bone piece, two clamps, four bolts, the screw machine tightening
// them, the claw closing the wound, 17 stitches, gel, cotton and the end.
//
// Rules kept here:
// - Tools 1 to 21; 22 is the end. 12 offers both clamps, 14 the four bolts (either member of a
//   group first); 0 (after the last tightening) clears the plate and offers nothing; the claw's
//   completion offers 19. Tools 9 to 18 offer the next step themselves.
// - Tools 7 and 8 stand at (W/2, 10), 50 lower than the others; clamps and bolts have own stands.
// - Every tap step is a pick of a tool that stands on the body pickable (the placed injection, the
//   invisible claw, the set-down second cutter, the tweezer, the hammer on the chisel).
// - Guide arrows 0 to 17 are in bodyLayer; 18, the tweezer's plate arrow, rides on the plate
//   until the chisel's offer moves it into bodyLayer.
// - From its third hit the hammer stands placed: no pick can stop the sequence offering step 11.
// - The dots and the stitches show at once, so the move that makes the last one completes.
// - The skin pieces leave the plate at the chisel's offer and are forgotten.
#pragma once

#include <array>

#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "surgery/panel/PanelToolScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Phase4_ElbowSurgeryView : public PanelToolScene {
  public:
    enum SubPanelFor4 { SubPanelInjection = 0, SubPanelCutter = 1, SubPanelPlucker = 2 };

    enum Tool {
        kClearPlate = 0,
        kInjection = 1,
        kIodine = 2,
        kCotton = 3,
        kMarker = 4,
        kCutter = 5,
        kClaw = 6,
        kSecondCutter = 7,
        kTweezer = 8,
        kChisel = 9,
        kHammer = 10,
        kBonePiece = 11,
        kFirstClamp = 12,
        kSecondClamp = 13,
        kFirstBolt = 14,
        kLastBolt = 17,
        kScrewMachine = 18,
        kNeedle = 19,
        kGel = 20,
        kGelCotton = 21,
        kEnd = 22,
    };

    static constexpr int kDots = 6;
    static constexpr int kStitches = 17;
    static constexpr int kClawStages = 7;
    static constexpr int kPieces = 3;
    static constexpr int kHoles = 4;
    static constexpr int kPlateArrow = 18;

    // A new scene holding one new, built Phase4_ElbowSurgeryView.
    static engine::Scene* scene() { return sceneOf<Phase4_ElbowSurgeryView>(); }
    // Null when the build step fails.
    static Phase4_ElbowSurgeryView* create() { return createOf<Phase4_ElbowSurgeryView>(); }
    bool init() override;
    std::string getDescription() const override { return "Phase4_ElbowSurgeryView"; }

    // Call-backs of the steps.
    void crackAction();
    void HammerComplete();
    void checkSkinDone();
    void SkrewMachineAnimation();

  protected:
    // The level's state; the tests read it through PanelToolProbe.
    friend struct PanelToolProbe;
    int& TapCounter = stepCounter;
    engine::ParticleSystem* commonParticle = nullptr;
    engine::ProgressTimer* incisionBar = nullptr;
    engine::Sprite* woundOpening = nullptr;
    engine::Sprite* clawCentre = nullptr;
    engine::Sprite* clawRight = nullptr;
    engine::Sprite* clawLeft = nullptr;
    engine::Sprite* liquidPool = nullptr;
    engine::Sprite* boneBase = nullptr;
    engine::Sprite* boneCover = nullptr;
    engine::Sprite* crackedPiece = nullptr;
    std::array<engine::Sprite*, 5> skinPieces{};  // 1 to 4
    engine::ProgressTimer* cutBarA = nullptr;
    engine::ProgressTimer* cutBarB = nullptr;
    std::array<engine::Rect, kPieces> pieceRects{};
    engine::Sprite* crackMark = nullptr;
    std::array<bool, 2> clampSlotsUsed{};
    std::array<int, kHoles> boltInHole{};  // 0 empty, 1 bolt in, 0 again once tightened
    std::array<engine::Sprite*, kDots> markerLines{};
    std::array<engine::Sprite*, kStitches> stitchPoints{};
    bool pieceOnPlate = false;

    friend class SurgeryScene;  // the factory calls the constructor
    Phase4_ElbowSurgeryView();

    void onOffer(int t) override;
    engine::Vec2 customTargetPosition(int t) override;
    void onPick(int t) override;
    void onMove(int t) override;
    void onRelease(int t) override;
    void onComplete(int t) override;
    int nextOffer(int t) override;
    void onDesign(int kind, int design) override;
    void onSubPanelClose(int kind) override;

  private:
    engine::Vec2 onScreen(const engine::Node* n) const;
    void tapSound();
    void arrowOn(int i, engine::Vec2 inBody);
    void moveInto(engine::Node* node, engine::Node* parent, int z, engine::Vec2 at);
    void dropProgressBackIn(double after);

    void addBodyArt();
    void addBars();
    void addDotsAndStitches();
    void lowerShadows();
    void addPlateArrowAndCrack();

    void setUpTweezer();
    void setUpChisel();
    void setUpNeedle();
    void setUpGel();
    void setUpEnd();

    void pickClaw();
    void pickSecondCutter();
    void pickTweezer();
    void pickHammer();
    void pointArrowsAtHoles(int boltState);

    void setOnTarget(int t, float xShift);
    void pour(int t, engine::Vec2 bottleAt);
    void rub(int t);
    void drawDots();
    void cut();
    void placeClaw();
    void clawOpenTap();
    void clawCloseTap();
    void aimStroke();
    void makeStroke();
    void takePiece();
    void putPieceOnPlate();
    void placeChisel();
    void placeHammer();
    void hitChisel();
    void placeBonePiece();
    void placeClamp(int t);
    void setBolt(int t);
    void tightenBolts();
    void setUpClosing();
    void stitch();

    void showClawStage(const char* woundPicture);
    engine::Vec2 plateZoneCentre() const;
    engine::Vec2 pieceTakePoint(int k) const;
    void plateHint(engine::Vec2 from, double delay);
    void dressTweezer(int design);
    int dotsDrawn() const;
    int stitchesDone() const;
};
