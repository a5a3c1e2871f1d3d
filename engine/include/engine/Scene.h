// The root of a screen. It covers the window from its lower-left corner whatever its anchor;
// the anchor is only the pivot of scale (a banner squeeze at anchor (0.5, 1) keeps the top edge).
#pragma once

#include "engine/Node.h"

namespace engine {

class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;
    // The class of the scene's first layer (or its own), for the trace's "scene NAME" lines.
    std::string getDescription() const override;
    // A transition reports true until it has handed over to its incoming scene.
    virtual bool isTransition() const { return false; }

  protected:
    Scene();
};

}  // namespace engine
