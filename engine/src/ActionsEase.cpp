/*
 * Reshapes the progress that a wrapped interval action sees. ActionEase::update takes linear time,
 * runs it through the subclass's curve and hands the result to the inner action; start and stop
 * are forwarded too. The functions in easing hold the fixed curves as plain maths, while the rate
 * eases compute theirs directly. Clone and reverse first copy or reverse the inner action, then
 * wrap the result in a new ease.
 */
#include "engine/ActionsEase.h"

#include <cmath>
#include <numbers>

namespace engine {

// --- the curves

namespace easing {

using std::numbers::pi;

// Negative while t is below s / (s + 1), which pulls back before moving on. At t = 1 the bracket
// is (s + 1) - s, so the curve ends on 1.
double backIn(double t) {
    const double s = kBackOvershoot;
    return t * t * ((s + 1) * t - s);
}

// Equals 1 - backIn(1 - t), so it passes 1 once t exceeds 1 / (s + 1), then settles back.
double backOut(double t) {
    const double s = kBackOvershoot;
    double u = t - 1;
    return u * u * ((s + 1) * u + s) + 1;
}

double backInOut(double t) {
    const double s = kBackOvershoot * 1.525;
    double u = t * 2;
    if (u < 1) return u * u * ((s + 1) * u - s) / 2;
    u -= 2;
    return u * u * ((s + 1) * u + s) / 2 + 1;
}

// Four parabolas that meet at height 1, since 7.5625 is 2.75 squared. At t = 2 / 2.75 the second
// gives 0.25 + 0.75 and the third 0.0625 + 0.9375; changing one constant alone makes the curve
// jump at a joint.
double bounceOut(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

double bounceIn(double t) {
    return 1 - bounceOut(1 - t);
}

double bounceInOut(double t) {
    if (t < 0.5) return (1 - bounceOut(1 - t * 2)) / 2;
    return bounceOut(t * 2 - 1) / 2 + 0.5;
}

double elasticIn(double t, double period) {
    // At t = 0 the formula can leave a residue of up to 2^-10, so the ends bypass it. The period
    // is a divisor and must not be 0.
    if (t <= 0 || t >= 1) return t;
    double u = t - 1;
    return -std::pow(2, 10 * u) * std::sin((u - period / 4) * 2 * pi / period);
}

double elasticOut(double t, double period) {
    if (t <= 0 || t >= 1) return t;
    return std::pow(2, -10 * t) * std::sin((t - period / 4) * 2 * pi / period) + 1;
}

double sineIn(double t) {
    return 1 - std::cos(t * pi / 2);
}
double sineOut(double t) {
    return std::sin(t * pi / 2);
}
double sineInOut(double t) {
    return -(std::cos(pi * t) - 1) / 2;
}

double exponentialIn(double t) {
    // Without the test the curve would start at 2^-10, about 0.001, instead of 0.
    return t <= 0 ? 0 : std::pow(2, 10 * (t - 1));
}
double exponentialOut(double t) {
    return t >= 1 ? 1 : 1 - std::pow(2, -10 * t);
}

}  // namespace easing

// --- ActionEase

void ActionEase::initWithAction(ActionInterval* inner) {
    // The ease takes its length from the inner action. Without one the duration is left alone and
    // update does nothing.
    inner_ = inner;
    if (inner) {
        inner->setParentAction(this);
        setDuration(inner->getDuration());
    }
    autorelease();
}

ActionEase::~ActionEase() {
    // An inner action that outlives this ease must not keep a pointer to it.
    if (inner_) inner_->setParentAction(nullptr);
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!inner_) return;
    inner_->setParentAction(this);
    inner_->startWithTarget(target);
}

// Back and elastic curves can leave the range 0 to 1 between the ends, and those values are passed
// on unclamped.
void ActionEase::update(double t) {
    if (!inner_) return;
    // Curves that round near their ends must still hand over exactly 0 and 1.
    inner_->update(t >= 1 ? 1.0 : t <= 0 ? 0.0 : ease(t));
}

void ActionEase::stop() {
    if (inner_) inner_->stop();
    ActionInterval::stop();
}

ActionInterval* ActionEase::cloneInner() const {
    // Null, from a missing inner action or a failed cast, still gives the caller an ease, but one
    // without effect.
    return inner_ ? dynamic_cast<ActionInterval*>(inner_->clone()) : nullptr;
}

ActionInterval* ActionEase::reverseInner() const {
    return inner_ ? dynamic_cast<ActionInterval*>(inner_->reverse()) : nullptr;
}

// --- eases with a rate

EaseIn* EaseIn::create(ActionInterval* action, double rate) {
    auto* e = new EaseIn();
    e->rate_ = rate;
    e->initWithAction(action);
    return e;
}

double EaseIn::ease(double t) const {
    return std::pow(t, rate_);
}
EaseIn* EaseIn::clone() const {
    return create(cloneInner(), rate_);
}
EaseIn* EaseIn::reverse() const {
    // The reciprocal turns a slow start into a slow finish: rate 2 becomes 0.5, which maps t =
    // 0.25 to 0.5. The rate must not be 0.
    return create(reverseInner(), 1 / rate_);
}

EaseOut* EaseOut::create(ActionInterval* action, double rate) {
    auto* e = new EaseOut();
    e->rate_ = rate;
    e->initWithAction(action);
    return e;
}

double EaseOut::ease(double t) const {
    return std::pow(t, 1 / rate_);
}
EaseOut* EaseOut::clone() const {
    return create(cloneInner(), rate_);
}
EaseOut* EaseOut::reverse() const {
    return create(reverseInner(), 1 / rate_);
}

EaseInOut* EaseInOut::create(ActionInterval* action, double rate) {
    auto* e = new EaseInOut();
    e->rate_ = rate;
    e->initWithAction(action);
    return e;
}

// Both halves mirror each other: with rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875. That
// symmetry lets reverse keep the rate.
double EaseInOut::ease(double t) const {
    double u = t * 2;
    if (u < 1) return std::pow(u, rate_) / 2;
    return 1 - std::pow(2 - u, rate_) / 2;
}

EaseInOut* EaseInOut::clone() const {
    return create(cloneInner(), rate_);
}
EaseInOut* EaseInOut::reverse() const {
    return create(reverseInner(), rate_);
}

// --- elastic eases

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, double period) {
    auto* e = new EaseElasticIn();
    e->period_ = period;
    e->initWithAction(action);
    return e;
}

double EaseElasticIn::ease(double t) const {
    return easing::elasticIn(t, period_);
}
EaseElasticIn* EaseElasticIn::clone() const {
    return create(cloneInner(), period_);
}

ActionEase* EaseElasticIn::reverse() const {
    return EaseElasticOut::create(reverseInner(), period_);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, double period) {
    auto* e = new EaseElasticOut();
    e->period_ = period;
    e->initWithAction(action);
    return e;
}

double EaseElasticOut::ease(double t) const {
    return easing::elasticOut(t, period_);
}
EaseElasticOut* EaseElasticOut::clone() const {
    return create(cloneInner(), period_);
}

ActionEase* EaseElasticOut::reverse() const {
    return EaseElasticIn::create(reverseInner(), period_);
}

// --- eases without a parameter

#define ENGINE_DEFINE_PLAIN_EASE(Name, curve, Mirror) \
    Name* Name::create(ActionInterval* action) {      \
        auto* e = new Name();                         \
        e->initWithAction(action);                    \
        return e;                                     \
    }                                                 \
    double Name::ease(double t) const {               \
        return easing::curve(t);                      \
    }                                                 \
    Name* Name::clone() const {                       \
        return create(cloneInner());                  \
    }                                                 \
    ActionEase* Name::reverse() const {               \
        return Mirror::create(reverseInner());        \
    }

// The third argument names the ease whose curve equals 1 - curve(1 - t), so that a reversed inner
// action under it meets the same values backwards. In-out curves are their own mirror and name
// themselves.
ENGINE_DEFINE_PLAIN_EASE(EaseBackIn, backIn, EaseBackOut)
ENGINE_DEFINE_PLAIN_EASE(EaseBackOut, backOut, EaseBackIn)
ENGINE_DEFINE_PLAIN_EASE(EaseBackInOut, backInOut, EaseBackInOut)
ENGINE_DEFINE_PLAIN_EASE(EaseBounceIn, bounceIn, EaseBounceOut)
ENGINE_DEFINE_PLAIN_EASE(EaseBounceOut, bounceOut, EaseBounceIn)
ENGINE_DEFINE_PLAIN_EASE(EaseBounceInOut, bounceInOut, EaseBounceInOut)
ENGINE_DEFINE_PLAIN_EASE(EaseSineIn, sineIn, EaseSineOut)
ENGINE_DEFINE_PLAIN_EASE(EaseSineOut, sineOut, EaseSineIn)
ENGINE_DEFINE_PLAIN_EASE(EaseSineInOut, sineInOut, EaseSineInOut)
ENGINE_DEFINE_PLAIN_EASE(EaseExponentialIn, exponentialIn, EaseExponentialOut)
ENGINE_DEFINE_PLAIN_EASE(EaseExponentialOut, exponentialOut, EaseExponentialIn)

#undef ENGINE_DEFINE_PLAIN_EASE

}  // namespace engine
