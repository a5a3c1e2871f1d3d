// The panel-tool scenes' aim, on the scene tests' base (SceneTestSupport.h: the finger, the waits,
// a node's centre): one finger on a level, aimed by the scene graph (the finger that puts a
// tool's working tip on a point of bodyLayer at the zoom it has now, so aim again after a zoom).
#pragma once

#include "PanelToolProbe.h"
#include "SceneTestSupport.h"
#include "engine/Node.h"
#include "surgery/panel/PanelToolScene.h"

namespace panel_tool_testing {

using scene_testing::centreOf;
using scene_testing::waitFor;

// One finger on a panel-tool level; it follows the test's pointer when a case builds a new level.
template <class Level>
class Hand {
  public:
    explicit Hand(Level*& level) : level_(level) {}

    void down(engine::Vec2 p) const { scene_testing::down(p); }
    void move(engine::Vec2 p) const { scene_testing::move(p); }
    void up(engine::Vec2 p) const { scene_testing::up(p); }
    void tap(engine::Vec2 p) const { scene_testing::tap(p); }

    // The finger that puts tool t's working tip on a point of bodyLayer, at bodyLayer's scale now.
    engine::Vec2 fingerFor(int t, engine::Vec2 tipInBody) const {
        engine::Vec2 local = tipInBody;
        if (level_->isZoomed()) local -= engine::Vec2{25, 25};
        engine::Size s = level_->toolSize(t);
        if (level_->spec(t).tipOffset) local -= level_->spec(t).tipOffset(s.width, s.height);
        return level_->bodyLayer->convertToWorldSpace(local);
    }
    engine::Vec2 fingerOnTarget(int t) const {
        return fingerFor(t, PanelToolProbe::toolTarget(level_)->getPosition());
    }
    engine::Vec2 toolCentre(int t) const { return centreOf(PanelToolProbe::panelTools(level_)[t]); }

  private:
    Level*& level_;
};

}  // namespace panel_tool_testing
