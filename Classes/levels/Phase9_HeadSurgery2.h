// Level 9, the second head operation, on the head-surgery frame (HeadSurgeryScene). It opens with a
// hair cut (the trimmer, tool 0, erases the hair in a canvas until a brush has met all 118 hidden
// points under it), then injection, iodine, cotton, marker, two cuts and two scissors, the drill,
// spray, laser, a head plate of a chosen design, six screws, the screw machine, needle, gel and
// cotton.
//
// Rules kept here:
// - Tools 0 to 22; the trimmer is held as 25 (0 means no tool). After the spray (10) comes the
//   laser (22), after the laser the plate (11), after the last cotton (21) the end value 300,
//   which sends the plate away and writes no tool state.
// - The whole setting-panel layer hides on every drag move with a tool held and shows again on
//   a release, a completion and at a few step ends.
// - The trimmer and the laser are replaced by working sprites while they are dragged; both
//   tools stay at scale 0 on the plate until they are released.
// - A hidden point counts as cut once its sprite is invisible; the brush is tested where its
//   last stroke left it, 1-2 units short of the previous touch point.
// - Cutters and the drill, once placed, take taps (picks that drag nothing): four cut taps,
//   three drill taps; a tap after the third drill tap does nothing.
// - Screws and holes carry their stage in their opacity (OpacityState.h): a screw armed waiting,
//   placed in a hole; a hole armed free, placed holding an unturned screw, armed again once
//   turned. The sixth screw and the sixth turn finish their step in the move that makes them.
// - The needle stitches at most one point per 0.1 s (while the bar fills) and counts the
//   stitched points once per move; the end is scheduled once, 2 s after the last rub.
#pragma once

#include <array>
#include <vector>

#include "engine/ProgressTimer.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "levels/HeadSurgeryScene.h"

namespace engine {
class Scene;
}  // namespace engine

class Phase9_HeadSurgery2 : public HeadSurgeryScene {
  public:
    // The tools only this level has or names so (the others are HeadSurgeryScene's).
    enum Tool {
        kTrimmer = 0,
        kSpray = 10,
        kFirstScrew = kFirstBolt,
        kLastScrew = kLastBolt,
        kLaser = 22,
        kEnd = 300,
    };
    static constexpr int kTrimmerInHand = 25;

    static constexpr int kHiddenPoints = 118;
    static constexpr int kHoles = kBolts;
    // The hair cut's points, in build order (design units).
    static const engine::Vec2 hiddenPointTable[kHiddenPoints];

    // A new scene holding one new, built Phase9_HeadSurgery2.
    static engine::Scene* scene() { return sceneOf<Phase9_HeadSurgery2>(); }
    // Null when the build step fails.
    static Phase9_HeadSurgery2* create() { return createOf<Phase9_HeadSurgery2>(); }
    bool init() override;
    ~Phase9_HeadSurgery2() override;
    std::string getDescription() const override { return "Phase9_HeadSurgery2"; }

    void ccTouchesMoved(const engine::TouchSet& touches) override;

  protected:
    friend struct HeadProbe;

    // --- the level's own operations
    void Arrange_Hidden_Points();
    void InterSect_Hidden_Points(engine::Sprite* brush);
    bool Check_Hidden_Points() const;
    void StichProcess();
    void ShowUpperStich(float dt = 0);
    void ViewComplete(float dt = 0);

    // --- state
    engine::Sprite* trimmerSprite = nullptr;
    engine::Sprite* laserSprite = nullptr;
    engine::RenderTexture* hairCanvas = nullptr;
    engine::Sprite* hairBrush = nullptr;
    std::vector<engine::Vec2> hiddenPoints;
    std::vector<engine::Sprite*> hiddenPointSprites;
    std::array<engine::Sprite*, 3> smallInjuries{};  // 1 and 2
    bool levelEnded = false;

    friend class SurgeryScene;  // the factory calls the constructor
    Phase9_HeadSurgery2();

    Offer redirectOffer(int t) override;
    void onOffer(int t) override;
    void raiseTool(int t) override;
    void onPick(int t) override;
    void onComplete(int t) override;
    void onToolDragged(int t) override;
    void sendHome(int t) override;
    int nextOffer(int t) override;
    int codeOfTool(int t) const override { return t == kTrimmer ? kTrimmerInHand : t; }
    int toolOfCode(int code) const override { return code == kTrimmerInHand ? kTrimmer : code; }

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
    void addHairCanvas();
    void addCutAndDrillLines();
    void addPlateSprites();
    void addWorkingSprites();
    void dressPanel();
    void addHiddenPointSprites();

    void cutHair(const engine::Touch* touch);
    void finishHairCut();

    void pickCutter(int t);
    void pickDrill();
    void showNeedleArrows();

    void cutTap(int t);
    void drillTap();
    void spray();
    void laser();
};
