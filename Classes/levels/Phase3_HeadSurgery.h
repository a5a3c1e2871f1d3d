// Level 3, the brain operation, on the head-surgery frame (HeadSurgeryScene): injection, iodine,
// cotton, the marked outline, two cuts with the skin lifted after each, the skull drilled open,
// three taps on the brain, the blood sucked away, a plate bolted and screwed on, 45 stitches, gel
// and cotton.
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
// - A plate hole's opacity is its state (OpacityState.h): armed empty, placed bolted, armed
//   again once screwed; after the sixth bolt hole j belongs to bolt 12 + j.
// - Marker lines and stitch points are counted on the move after the one that drew the last.
// - The tip's scale set by a tool (5, 1.5, 2, 10, 2) stays for the tools after it.
#pragma once

#include <array>
#include <vector>

#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "levels/HeadSurgeryScene.h"

namespace engine {
class Scene;
}

class Phase3_HeadSurgery : public HeadSurgeryScene {
  public:
    // The tools only this level names so (the others are HeadSurgeryScene's).
    enum Tool {
        kCutter = kFirstCutter,
        kScissors = kFirstScissors,
        kSuction = 10,
        kEnd = 22,
    };

    static constexpr int kPools = 3;

    // A new scene holding one new, built Phase3_HeadSurgery.
    static engine::Scene* scene() { return sceneOf<Phase3_HeadSurgery>(); }
    // Null when the build step fails.
    static Phase3_HeadSurgery* create() { return createOf<Phase3_HeadSurgery>(); }
    bool init() override;
    std::string getDescription() const override { return "Phase3_HeadSurgery"; }

  protected:
    friend struct HeadProbe;
    // The plate stage: the plate's designs, the plate on the head, the holes and the bolts.
    void StichProcess();

    bool brainTapsOpen = false;
    int poolsCleared = 0;
    std::array<engine::Sprite*, kPools> bloodPools{};
    std::array<engine::Sprite*, kPools> poolTargets{};

    friend class SurgeryScene;
    Phase3_HeadSurgery();

    Offer redirectOffer(int t) override;
    void onOffer(int t) override;
    void bodyTapAfterTools() override;
    void onPick(int t) override;
    void onToolDragged(int t) override;
    void sendHome(int t) override;
    void onRelease(int t) override;
    void runCompletionSequence(int t) override;

    void rub(int t) override;
    void drawLines() override;
    void placeCutter(int t) override;
    void moveSecondCutter() override;
    void lift(int t) override;
    void placeDrill() override;
    void placePlate() override;
    void stitch() override;
    void moveOwnTool(int t) override;
    void releaseCutter(int t) override;

  private:
    void addBodySprites();
    void addStitchSprites();

    void hideArrowOnTarget();
    void pickDrill();
    void showNeedleArrows();

    void suck();
    void cutTap(int t);
    void drillTap();
    void tapBrain();
    void endLevel();
};
