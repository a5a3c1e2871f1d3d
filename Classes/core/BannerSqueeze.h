// The banner squeeze's scene hooks: every scene of the game is made and changed through
// here, so each one is pinned to the edge away from the banner and starts at the stored
// vertical scale without any screen having code of its own for the banner.
//
// Rules kept here:
// - A new scene (transition scenes too) is anchored at (0.5, 1) while "Ad_Gravity_Bottom"
//   is true, else at (0.5, 0); the anchor is only the pivot of the squeeze.
// - Run, push and replace: the running scene R stops the actions on itself (not on its
//   children) and goes back to vertical scale 1; the incoming scene N takes vertical scale 1,
//   then the stored "Scale_Ratio". The hooks run when the change is asked for; the director
//   carries the change out by its own rules (the next frame; after a running transition).
// - A transition's hand-over to its incoming scene goes through handOver as well.
#pragma once

namespace engine {
class Scene;
}

class BannerSqueeze {
  public:
    // Scene builders start with this in place of a bare engine scene.
    static engine::Scene* createScene();
    static void anchorScene(engine::Scene* scene);

    static void runWithScene(engine::Scene* scene);
    static void pushScene(engine::Scene* scene);
    static void replaceScene(engine::Scene* scene);

    // R gives up its squeeze, N takes the stored one; either may be null.
    static void handOver(engine::Scene* outgoing, engine::Scene* incoming);
};
