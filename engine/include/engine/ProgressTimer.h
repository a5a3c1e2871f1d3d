// A bar that shows part of a sprite's picture, growing with a percentage (progress bars, a cut
// that fills as the knife goes).
// Rules kept here:
// - The percentage is clamped to 0..100. The content size is the sprite's; a new sprite (or a
//   picture swap on it, seen at the next draw) changes it.
// - The bar grows from `midpoint` (0..1 in the sprite's box, y up) along `barChangeRate`:
//   rate (1, 0) widens horizontally, (0, 1) heightens vertically, and an axis of rate 0 shows in
//   full. When the midpoint sits at an edge the bar grows away from it: midpoint (0, y) with rate
//   (1, 0) fills from the left, (0.5, 1) with rate (0, 1) from the top down.
// - Only the timer's own transform places the bar (the sprite's position, scale and rotation
//   are ignored); the colour, opacity, flips and blend function are the sprite's, and setting
//   the timer's colour or opacity sets the sprite's.
// - Radial timers are drawn as bars.
#pragma once

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace engine {

class ProgressTimer : public Node {
  public:
    enum class Type { Radial, Bar };

    static ProgressTimer* create(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    void setMidpoint(const Vec2& midpoint) { midpoint_ = midpoint; }
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate) { rate_ = rate; }
    const Vec2& getBarChangeRate() const { return rate_; }
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }

    // The shown part of the sprite's box, in the timer's node space.
    Rect revealedRect() const;

    void setOpacity(uint8_t opacity) override;
    void setColor(const Color3B& color) override;
    void draw(Renderer& renderer, const AffineTransform& toTarget) override;
    std::string getDescription() const override { return "ProgressTimer"; }

  private:
    ProgressTimer();
    ~ProgressTimer() override;
    void followSpriteSize();

    RefPtr<Sprite> sprite_;
    Type type_ = Type::Radial;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    float percentage_ = 0;
};

}  // namespace engine
