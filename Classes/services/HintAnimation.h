// The hint layer of the surgery scenes: a hand that glides from a tool to its target again and
// again or blinks on a spot, an arrow that circles a spot, and a pulsing tap arrow.
//
// Rules kept here:
// - Each hint is one sprite the layer owns for its life. An operation first stops the running
//   actions of its own sprite only, so the next hint simply replaces the running one; nothing
//   queues.
// - Hiding parks a sprite far off screen (hand and rings at (10000, 100000), the tap arrow at
//   (10000, 10000)), so a scene's drop test against the parked hand's box fails.
// - The hand's box is open to the scenes: levels 5, 8 and 10 drop tools on it while it blinks.
// - Points are in the space of the layer's parent; no argument is checked.
#pragma once

#include <string>

#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "services/TouchStoringLayer.h"

class HintAnimation : public TouchStoringLayer {
  public:
    // Null when the build step fails.
    static HintAnimation* create();
    ~HintAnimation() override;
    bool init() override;

    // The hand shows after `delay` at (x1 + 50, y1) and then, `repeat` times, glides to
    // (x2 + 50, y2) in `moveTime` s, vanishes, jumps back and shows again 0.2 s later.
    void OneWayHintAnimation(float delay, float x1, float y1, float x2, float y2, int repeat,
                             int moveTime);
    void HideHint();
    // The hand blinks at `point` for ever (1.5 s a cycle), at the scale it has.
    void BlinkHint(engine::Vec2 point);
    // The same at full size, seen only after `delay`; the blinking starts at once.
    void BlinkHint(engine::Vec2 point, float delay);
    // An arrow circles `point` once in 3 s, keeping its direction on screen; `radius` is not
    // used (the circle's size follows from "Rub.png" and `scale`).
    void RoundHint1(engine::Vec2 point, float radius, float scale);
    void HideRoundHint1();
    // Parks the ring that no operation shows.
    void HideRoundHint();
    // The tap arrow's tip at `point`, turned by `rotation`, pulsing from `delay` on.
    void ShowTapHintArrow(engine::Vec2 point, float rotation, float delay);
    void HideArrowHint();

    std::string getDescription() const override { return "HintAnimation"; }

    engine::Sprite* hintHand = nullptr;
    engine::Sprite* hintRing = nullptr;
    engine::Sprite* hintCircle = nullptr;
    engine::Sprite* hintCircleArrow = nullptr;  // rides on hintCircle's rim
    engine::Sprite* tapHintArrow = nullptr;
    int handRotation = 0;

  protected:
    HintAnimation() = default;

  private:
};
