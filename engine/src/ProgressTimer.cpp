/*
 * Draws a sprite cut down to a rectangle that follows a percentage. The timer takes its content
 * size from the sprite, through a call-back on texture changes and again at each draw, and passes
 * opacity and colour on to it. Drawing turns percentage, midpoint and rate into that rectangle and
 * has the sprite paint only this part.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>
#include <cmath>

namespace engine {

ProgressTimer::ProgressTimer() {
    anchor_ = {0.5f, 0.5f};
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    timer->autorelease();
    timer->init();
    timer->setSprite(sprite);
    return timer;
}

ProgressTimer::~ProgressTimer() {
    // The call-back captures this timer, so it must be gone before the timer is.
    if (sprite_) sprite_->setTextureChangedCallback(nullptr);
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite_) sprite_->setTextureChangedCallback(nullptr);
    sprite_ = sprite;
    if (sprite_) sprite_->setTextureChangedCallback([this] { followSpriteSize(); });
    followSpriteSize();
}

void ProgressTimer::followSpriteSize() {
    setContentSize(sprite_ ? sprite_->getContentSize() : Size{});
}

void ProgressTimer::setPercentage(float percentage) {
    // NaN would poison every later comparison; treat it as empty.
    percentage_ = std::isnan(percentage) ? 0.0f : std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (sprite_) sprite_->setOpacity(opacity);
}

void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    if (sprite_) sprite_->setColor(color);
}

namespace {

// One axis of the bar, in 0..1: a span of `length` centred on `mid`, pushed back inside.
std::pair<float, float> barSpan(float mid, float rate, float fraction) {
    // Rate is how much of the axis the percentage governs: 0 keeps it full, 1 makes its length
    // equal to the fraction. With mid 0, rate 1 and fraction 0.25, half is 0.125, the span
    // -0.125..0.125 is shifted by 0.125, and the result is 0..0.25.
    const float r = std::clamp(rate, 0.0f, 1.0f);
    const float half = ((1 - r) + fraction * r) / 2;
    float lo = mid - half, hi = mid + half;
    if (lo < 0) {
        hi -= lo;
        lo = 0;
    }
    if (hi > 1) {
        lo -= hi - 1;
        hi = 1;
    }
    return {std::max(lo, 0.0f), std::min(hi, 1.0f)};
}

}  // namespace

Rect ProgressTimer::revealedRect() const {
    const float fraction = percentage_ / 100;
    auto [x0, x1] = barSpan(midpoint_.x, rate_.x, fraction);
    auto [y0, y1] = barSpan(midpoint_.y, rate_.y, fraction);
    const float w = contentSize_.width, h = contentSize_.height;
    return {x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& toTarget) {
    if (!sprite_ || !sprite_->getTexture()) return;
    // The rectangle is scaled by the content size, so that is brought up to date first.
    followSpriteSize();
    Rect part = revealedRect();
    if (part.size.width <= 0 || part.size.height <= 0) return;
    sprite_->drawPart(renderer, toTarget, part, sprite_->drawColor());
}

}  // namespace engine
