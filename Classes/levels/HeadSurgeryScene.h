// The head-surgery frame of levels 3 and 9 on the panel-tool frame: what both head operations
// share. Both open the head along the same marked outline, cut it in four taps with two cutters,
// lift two layers with two scissors, drill the skull open, bolt and screw a plate of a chosen
// design on, stitch 45 points and finish with gel and cotton. A head level is its tables, its
// HeadConfig and the hooks where it really differs (its picks, the cut and drill taps, the
// rubs, the stitches, its own tools: level 3's suction, level 9's trimmer, spray and laser).
//
// Rules kept here:
// - Tools 1-21 are numbered alike in both levels (table below); a level names its own extras.
// - The step pieces are indexed from 0: marker line i is "MarkerLines<i+1>.png", stitch point k
//   is "Phase3_Niddle<k+1>.png", bolt j is tool kFirstBolt + j and has hole j and home j.
// - A plate hole's opacity is its state: armed (255) empty, placed (254) bolted, armed again once
//   screwed; after the sixth bolt hole j belongs to bolt j.
// - A drag move of a held tool is dispatched by tool to the step hooks below; the frame's
//   onMove is not overridden further.
// - The arrows on a pick keep the scale a step gave them; the marker's stand in the outline's
//   four groups along the loop.
#pragma once

#include <array>
#include <span>

#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "levels/HeadSteps.h"
#include "surgery/panel/PanelToolScene.h"

class HeadSurgeryScene : public PanelToolScene {
  public:
    enum SubPanelFor3 { SubPanelInjection = 0, SubPanelCutter = 1, SubPanelPlate = 2 };

    enum HeadTool {
        kInjection = 1,
        kIodine = 2,
        kCotton = 3,
        kMarker = 4,
        kFirstCutter = 5,
        kFirstScissors = 6,
        kSecondCutter = 7,
        kSecondScissors = 8,
        kDrill = 9,
        kPlate = 11,
        kFirstBolt = 12,
        kLastBolt = 17,
        kScrewMachine = 18,
        kNeedle = 19,
        kGel = 20,
        kGelCotton = 21,
    };

    static constexpr int kMarkerLines = head_steps::kOutlineLines;
    static constexpr int kCutLines = head_steps::kCutLines;
    static constexpr int kDrillLines = head_steps::kDrillPathCount;
    static constexpr int kStitches = head_steps::kStitches;
    static constexpr int kPlateStitches = head_steps::kPlateMarkCount;
    static constexpr int kBolts = head_steps::kHoles;

    // The prompts, by number: a tool's at its first pick, and the two of the plate stage.
    static constexpr int kPlateColourPrompt = 101;
    static constexpr int kStitchPrompt = 102;
    using PromptTable = std::array<const char*, kStitchPrompt + 1>;
    // The prompts the two head levels say alike; a level adds its own.
    static constexpr PromptTable headPrompts() {
        PromptTable p{};
        p[kInjection] = "USE AN INJECTION .mp3";
        p[kIodine] = "apply the iodine.mp3";
        p[kCotton] = "rub the iodine now.mp3";
        p[kMarker] = "LET'S MAKE A MARK .mp3";
        p[kFirstCutter] = "MAKE A CUT .mp3";
        p[kFirstScissors] = "USE THE SCISSORS TO REMOVE THE PART .mp3";
        p[kSecondCutter] = "LET'S MAKE ANOTHER CUT .mp3";
        p[kSecondScissors] = "REMOVE ANOTHER LAYOR OF SKIN .mp3";
        p[kDrill] = "alright opening the skull now.mp3";
        p[kPlate] = "place the plate.mp3";
        p[kGel] = "APPLY SOME GEL .mp3";
        p[kGelCotton] = "SPREAD THE GEL PROPERLY .mp3";
        p[kPlateColourPrompt] = "LET'S CHOOSE YOUR FAVORITE COLOR .mp3";
        p[kStitchPrompt] = "STITCH IT PROPERLY.mp3";
        return p;
    }

    // Tools 0-21 as both head levels have them, their picks included (rows 0 and 10 are empty,
    // and the cutters' picks are left to the level); a level's table starts from these and says
    // what it changes.
    using HeadToolTable = std::array<ToolSpec, kGelCotton + 1>;
    static HeadToolTable headTools();
    // The frame both head levels take (the designs, the arrows, the Layer policy, the late
    // sub-panel close); a level adds its tools, prompts, numbers, opening prompt and screen name.
    static FrameConfig headFrame();

    // The values where the two head levels' shared steps differ.
    struct HeadConfig {
        // When the pour's puddle shows.
        double puddleDelay;
        // The last skin's scale over the plate (of the design scale).
        engine::Vec2 lastSkinScale;
        // The plate stage: one hole per move at most; the holes' places read as the tool
        // plate's (level 9: unconverted, and the machine's offset from a bolt unscaled); the
        // screw machine leaves the arrows lit when it moves them away.
        bool oneHolePerMove;
        bool holesOnPanel;
        bool machineKeepsArrowsLit;
    };

  protected:
    friend struct HeadProbe;  // the tests' view of the state below

    // The drill's rotation and anchor back to normal after its last path.
    void OriginalAnchorPoint(float dt = 0);
    void SkrewMachineAnimation();

    // --- state shared by the two head levels
    std::array<engine::ProgressTimer*, kCutLines> cutLines{};
    std::array<engine::ProgressTimer*, kDrillLines> drillLines{};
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
    bool cutterPlaced = false;
    bool isDrillStart = false;
    bool drillPickedOnce = false;

    HeadSurgeryScene(const FrameConfig& frame, const HeadConfig& head);

    // --- the frame's hooks, answered alike for both levels
    void onOffer(int t) override;
    engine::Vec2 customTargetPosition(int t) override;
    void resetArrowsOnPick(int t) override;
    void onToolDragged(int t) override;
    void onMove(int t) override;
    void onRelease(int t) override;
    void onComplete(int t) override;
    float zoomStep() const override;
    void onDesign(int kind, int design) override;
    void onSubPanelClose(int kind) override;

    // --- the step hooks of a drag move (onMove), where the levels differ
    virtual void rub(int t) = 0;
    virtual void drawLines() = 0;
    virtual void placeCutter(int t) = 0;
    // The second cutter's move before it is placed (toolState 0).
    virtual void moveSecondCutter() = 0;
    virtual void lift(int t) = 0;
    virtual void placeDrill() = 0;
    virtual void placePlate() = 0;
    virtual void stitch() = 0;
    // Tool 10 and any tool of the level's own (level 9's laser).
    virtual void moveOwnTool(int t) = 0;
    // A released cutter's own tidy-up (the shared release has done the rest).
    virtual void releaseCutter(int t) = 0;

    // --- shared steps
    void putArrowOnTarget();
    // The hint hand along the first part of the cut, `after` seconds from now.
    void hintTheCut(float after);
    void placeInjection();
    void pour(int t);
    // The marker lines the tip meets, drawn now, each with its sound and its arrow parked.
    void drawMetMarkerLines();
    // The plate on the head (brain piece at `brainScale` and `brainAt`, the plate at `plateAt`),
    // its holes and rim, the plate designs in the sub-panel and the bolts on the tool plate.
    void openPlateStage(engine::Vec2 brainScale, engine::Vec2 brainAt, engine::Vec2 plateAt);
    void placeBolt(int t);
    void screwBolts();

    // --- build helpers
    // The grey backdrop and the dust over it; `dustFirst` keeps a level's order of adding.
    void addBackdrop(bool dustFirst);
    // A body sprite at design place `at`, at the design scale, in bodyLayer at z.
    engine::Sprite* addBodySprite(const std::string& file, engine::Vec2 at, int z);
    engine::Sprite* addHiddenBodySprite(const std::string& file, engine::Vec2 at, int z);
    engine::ProgressTimer* addBar(const std::string& file, const head_steps::Bar& bar);
    void addMarkerLines();
    // The skin flap, the layer under it and the brain piece, hidden on the opening.
    void addFlaps();
    void addStitchPoints();
    // Plate mark i at design place `at`, turned along the outline, and plate hole j, both at
    // nothing until the plate stage.
    void addPlateMark(int i, engine::Vec2 at);
    void addPlateHole(int j);

    bool isBolt(int t) const { return t >= kFirstBolt && t <= kLastBolt; }
    std::span<engine::Sprite* const> bolts() const {
        return std::span(panelTools).subspan(kFirstBolt, kBolts);
    }
    engine::Vec2 designScale() const { return {designX(), designY()}; }

    const HeadConfig& head;

  private:
    void parkPlateArrows(bool lit);
};
