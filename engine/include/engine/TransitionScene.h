// Base of scene transitions: plays over the outgoing and the incoming scene, then hands over.
//
// - When it starts running: touch dispatch goes off and the incoming scene is entered (its
//   timers start now); the outgoing scene keeps running underneath.
// - `hideOutShowIn` swaps which scene shows; `finish` shows the incoming scene and hands over
//   one frame later by replacing itself with it (the incoming scene is not entered again).
// - When it stops: touch dispatch comes back, the outgoing scene exits and is cleaned up, and
//   the incoming scene is told that the transition has finished.
// - It draws both scenes inside its own transform, so a squeeze of the transition applies to
//   both; children it adds itself draw above them.
#pragma once

#include "engine/Scene.h"

namespace engine {

class TransitionScene : public Scene {
  public:
    static TransitionScene* create(double duration, Scene* incoming);
    bool initWithDuration(double duration, Scene* incoming);
    ~TransitionScene() override;

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentToTarget) override;

    // The director hands over the scene the transition replaces when it starts running (the
    // running scene at that moment, which may differ from the one when it was made).
    void setOutScene(Scene* outgoing);
    void hideOutShowIn();
    void finish();
    Scene* getInScene() const { return in_; }
    Scene* getOutScene() const { return out_; }
    double getDuration() const { return duration_; }
    bool isTransition() const override { return !handedOver_; }
    std::string getDescription() const override { return "TransitionScene"; }

  protected:
    TransitionScene() = default;
    double duration_ = 0;
    Scene* in_ = nullptr;   // retained
    Scene* out_ = nullptr;  // retained
    bool handedOver_ = false;
    bool inOnTop_ = true;
};

}  // namespace engine
