// Level 3, the brain operation, on the panel-tool frame: injection, iodine, cotton, the marked
// outline, two cuts with the skin lifted after each, the skull drilled open, three taps on the
// brain, the blood sucked away, a plate bolted and screwed on, 45 stitches, gel and cotton.
//
// Rules kept here:
// - Tools: 1 injection, 2 iodine, 3 cotton, 4 marker, 5 cutter, 6 scissors, 7 second cutter,
//   8 second scissors, 9 drill, 10 suction, 11 plate, 12-17 bolts, 18 screw machine, 19 needle,
//   20 gel, 21 cotton; 22 is the end. The suction is raised by the third brain tap, not offered;
//   the plate and the bolts never complete (the sixth bolt offers the screw machine).
// - The setting-panel layer hides on every drag move of a held tool and shows again at the
//   release, at every completion and where a step places a tool.
// - Cut and drill taps are picks of the placed tool, at least 0.6 s apart; brain taps follow the
//   tools in a touch, at least 0.2 s apart. A tap above the sub-panel closes it only after both.
// - A plate hole's opacity is its state: 255 empty, 254 bolted, 255 again once screwed; after
//   the sixth bolt hole j belongs to bolt 12 + j.
// - Marker lines and stitch points are counted on the move after the one that drew the last.
// - The tip's scale set by a tool (5, 1.5, 2, 10, 2) stays for the tools after it.
#pragma once

#include <array>
#include <vector>

#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "surgery/panel/PanelToolScene.h"

namespace engine {
class Scene;
}

class Phase3_HeadSurgery : public PanelToolScene {
  public:
    enum SubPanelFor3 { SubPanelInjection = 0, SubPanelCutter = 1, SubPanelPlate = 2 };

    enum Tool {
        kInjection = 1,
        kIodine = 2,
        kCotton = 3,
        kMarker = 4,
        kCutter = 5,
        kScissors = 6,
        kSecondCutter = 7,
        kSecondScissors = 8,
        kDrill = 9,
        kSuction = 10,
        kPlate = 11,
        kFirstBolt = 12,
        kLastBolt = 17,
        kScrewMachine = 18,
        kNeedle = 19,
        kGel = 20,
        kGelCotton = 21,
        kEnd = 22,
    };

    // A prompt plays once, by its number.
    struct Prompt {
        int number;
        const char* file;
    };

    static constexpr int kCutLines = 4;
    static constexpr int kDrillLines = 3;
    static constexpr int kPools = 3;
    static constexpr int kMarkerLines = 15;
    static constexpr int kStitches = 45;
    static constexpr int kPlateStitches = 31;
    static constexpr int kBolts = 6;

    // A new scene holding one new, built Phase3_HeadSurgery.
    static engine::Scene* scene() { return sceneOf<Phase3_HeadSurgery>(); }
    // Null when the build step fails.
    static Phase3_HeadSurgery* create() { return createOf<Phase3_HeadSurgery>(); }
    bool init() override;
    std::string getDescription() const override { return "Phase3_HeadSurgery"; }

    // The drill's rotation and anchor back to normal after its last path.
    void OriginalAnchorPoint(float dt = 0);
    void SkrewMachineAnimation();
    // The plate stage: the plate's designs, the plate on the head, the holes and the bolts.
    void StichProcess();

    int TapCounter = 0;
    bool cutterPlaced = false;
    bool isDrillStart = false;
    bool drillPickedOnce = false;
    bool brainTapsOpen = false;
    int poolsCleared = 0;
    std::array<engine::ProgressTimer*, kCutLines> cutLines{};
    std::array<engine::ProgressTimer*, kDrillLines> drillLines{};
    std::array<engine::Sprite*, kPools> bloodPools{};
    std::array<engine::Sprite*, kPools> poolTargets{};
    engine::Sprite* liquidPool = nullptr;
    std::array<engine::Sprite*, kMarkerLines> markerLines{};
    engine::Sprite* skinFlap = nullptr;
    engine::Sprite* innerFlap = nullptr;
    engine::Sprite* brainPiece = nullptr;
    std::array<engine::Sprite*, kStitches> stitchPoints{};
    std::array<engine::Sprite*, kPlateStitches> plateStitches{};
    std::array<engine::Sprite*, kBolts> plateHoles{};
    engine::Sprite* headPlate = nullptr;
    std::array<engine::Vec2, kBolts> boltHomes{};

  protected:
    friend class SurgeryScene;
    Phase3_HeadSurgery();

    Offer redirectOffer(int t) override;
    void onOffer(int t) override;
    engine::Vec2 customTargetPosition(int t) override;
    void bodyTapAfterTools() override;
    void resetArrowsOnPick(int t) override;
    void onPick(int t) override;
    void onToolDragged(int t) override;
    void onMove(int t) override;
    void sendHome(int t) override;
    void onRelease(int t) override;
    void onComplete(int t) override;
    void runCompletionSequence(int t) override;
    float zoomStep() const override;
    void onDesign(int kind, int design) override;
    void onSubPanelClose(int kind) override;

  private:
    void addBackdrop();
    void addBodySprites();
    void addStitchSprites();

    void say(const Prompt& prompt);
    void putArrowOnTarget();
    void hideArrowOnTarget();
    void pickInjection();
    void pickMarker();
    void pickCutter(int t);
    void pickDrill();
    void pickSuction();
    void pickBolt(int t);
    void pickScrewMachine();
    void pickNeedle();

    void placeInjection();
    void pour(int t);
    void rub(int t);
    void drawLines();
    void placeCutter();
    void placeSecondCutter();
    void lift(int t);
    void placeDrill();
    void suck();
    void placePlate();
    void placeBolt(int t);
    void screwBolts();
    void stitch();

    void cutTap(int t);
    void drillTap();
    void tapBrain();
    void endLevel();
    bool isBolt(int t) const { return t >= kFirstBolt && t <= kLastBolt; }
    engine::Vec2 designScale() const { return {designX(), designY()}; }
};
