// The game's animated change of screen: a mask over the whole window closes on the centre in
// the first half, the scenes swap while it is closed, and it opens on the new scene.
//
// Rules kept here:
// - Over d seconds the mask (a child at z 2, tag 0xFADEFADE, drawn above both scenes) scales
//   from 17 to 1 in d / 2, the outgoing scene hides and the incoming one shows, and the mask
//   scales back to 17 in d / 2; then both scenes are restored (incoming visible, outgoing
//   hidden, each at (0, 0), scale 1, rotation 0) and the transition hands over to the
//   incoming scene through the banner hooks.
// - The incoming scene runs, and its timers count, from the start; no touch and no back key
//   reach either scene until the transition stops (the engine's transition base).
// - When it stops, the mask is removed; the incoming scene keeps nothing of the transition.
// - The colour given at creation is kept with alpha 0 and never used.
#pragma once

#include "engine/TransitionScene.h"
#include "engine/Types.h"

class RoundFadeTransition : public engine::TransitionScene {
  public:
    static constexpr int kMaskTag = static_cast<int>(0xFADEFADEu);

    // Null when the incoming scene is null.
    static RoundFadeTransition* create(float seconds, engine::Scene* scene);
    static RoundFadeTransition* create(float seconds, engine::Scene* scene,
                                       const engine::Color3B& colour);
    bool initWithDuration(float seconds, engine::Scene* scene);
    bool initWithDuration(float seconds, engine::Scene* scene, const engine::Color3B& colour);

    void onEnter() override;
    void onExit() override;
    // The scenes are drawn only inside the mask's hole: the opaque mask hides the rest.
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentToTarget) override;
    std::string getDescription() const override { return "RoundFadeTransition"; }

    const engine::Color4B& getColour() const { return colour; }

  protected:
    RoundFadeTransition() = default;

  private:
    void finishAndHandOver();

    engine::Color4B colour{0, 0, 0, 0};
};
