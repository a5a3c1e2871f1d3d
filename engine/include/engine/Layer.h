// A full-screen node that can receive touch sets and the back key.
//
// Touch rules (kept by the director's touch dispatch, tested in TouchDispatchTest.cpp):
// - Every touch-enabled layer of the running scene gets each touch set that no menu claimed,
//   in the order the layers switched touch on while running (nothing is swallowed among layers).
// - Switching touch on or off takes effect at once, also inside a handler; a layer switched on
//   mid-gesture receives the rest of that gesture. Touches while off are not queued.
// - No touch and no back key reach any scene while a transition runs.
// - The back key goes to every keypad-enabled layer of the running scene, in the same order.
#pragma once

#include "engine/Node.h"
#include "engine/Touch.h"

namespace engine {

class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;
    ~Layer() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }

    virtual void ccTouchesBegan(const TouchSet& touches) { (void)touches; }
    virtual void ccTouchesMoved(const TouchSet& touches) { (void)touches; }
    virtual void ccTouchesEnded(const TouchSet& touches) { (void)touches; }
    virtual void ccTouchesCancelled(const TouchSet& touches) { (void)touches; }
    virtual void keyBackClicked() {}

    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override { return "Layer"; }

  protected:
    Layer();

  private:
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
};

class LayerColor : public Layer {
  public:
    static LayerColor* create(Color4B color);
    void draw(Renderer& renderer, const AffineTransform& toTarget) override;
    std::string getDescription() const override { return "LayerColor"; }

  private:
    Color4B fill_;
};

}  // namespace engine
