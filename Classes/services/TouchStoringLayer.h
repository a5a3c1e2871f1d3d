// A layer that only remembers where the first finger of each touch set was (in its own space),
// as the game's overlays and services do for their touch logs; nothing acts on it.
#pragma once

#include "engine/Layer.h"
#include "engine/Touch.h"
#include "engine/Types.h"

class TouchStoringLayer : public engine::Layer {
  public:
    void ccTouchesBegan(const engine::TouchSet& touches) override;
    void ccTouchesMoved(const engine::TouchSet& touches) override;
    void ccTouchesEnded(const engine::TouchSet& touches) override;

    engine::Vec2 touchPoint;  // the last touch

  protected:
    // Where a touch is stored: the layer's own space by default.
    virtual engine::Vec2 storedPoint(const engine::Touch* touch) const;

  private:
    void storeTouch(const engine::TouchSet& touches);
};
