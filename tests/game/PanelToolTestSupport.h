// Touches and aim shared by the panel-tool scenes' tests: one finger at world points, aimed by
// the scene graph (the middle of a node's box; the finger that puts a tool's working tip on a
// point of bodyLayer), and a frame-by-frame wait for a gate.
//
// Rules kept here: every finger action runs one frame; an aim reads the scene as it stands, zoom
// included, so aim after a zoom has settled (or aim again once it has).
#pragma once

#include <functional>

#include "TestSupport.h"
#include "engine/Node.h"
#include "surgery/panel/PanelToolScene.h"

namespace panel_tool_testing {

// The middle of a node's box, in world units.
inline engine::Vec2 centreOf(const engine::Node* n) {
    engine::Rect box = n->getBoundingBox();
    return n->getParent()->convertToWorldSpace({box.getMidX(), box.getMidY()});
}

// Steps a frame at a time until `ready` holds; false when it still fails after `limit` seconds.
inline bool waitFor(const std::function<bool()>& ready, double limit = 10) {
    for (int frames = 0; frames < limit * 60; ++frames) {
        if (ready()) return true;
        testing_support::stepFrames(1);
    }
    return ready();
}

// One finger on a panel-tool level; it follows the test's pointer when a case builds a new level.
template <class Level>
class Hand {
  public:
    explicit Hand(Level*& level) : level_(level) {}

    void down(engine::Vec2 p) const { testing_support::fingerDown(1, p); }
    void move(engine::Vec2 p) const { testing_support::fingerMove(1, p); }
    void up(engine::Vec2 p) const { testing_support::fingerUp(1, p); }
    void tap(engine::Vec2 p) const { testing_support::tap(p); }

    // The finger that puts tool t's working tip on a point of bodyLayer, at bodyLayer's scale now.
    engine::Vec2 fingerFor(int t, engine::Vec2 tipInBody) const {
        engine::Vec2 local = tipInBody;
        if (level_->isZoomed()) local -= engine::Vec2{25, 25};
        engine::Size s = level_->toolSize(t);
        if (level_->spec(t).tipOffset) local -= level_->spec(t).tipOffset(s.width, s.height);
        return level_->bodyLayer->convertToWorldSpace(local);
    }
    engine::Vec2 fingerOnTarget(int t) const {
        return fingerFor(t, level_->toolTarget->getPosition());
    }
    engine::Vec2 toolCentre(int t) const { return centreOf(level_->panelTools[t]); }

  private:
    Level*& level_;
};

}  // namespace panel_tool_testing
