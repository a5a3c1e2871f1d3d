/*
 * Runs the player hints as actions on a few sprites that init makes once and the layer keeps as
 * children. The show calls stop what their sprite was doing, put it at its start and give it new
 * actions; the hide calls stop the actions and park the sprite. A sprite keeps the scale, rotation
 * and visibility of its last hint, so a show call has to set again what it relies on.
 */
#include "services/HintAnimation.h"

#include "core/GameApplication.h"
#include "engine/Actions.h"

namespace {
// The tap arrow and the circling arrow are built opaque, so only this distance keeps them out of
// sight before their first hint.
const engine::Vec2 kBuiltParking{1000000, 1000000};
const engine::Vec2 kHandParking{10000, 100000};  // the hand and both rings
const engine::Vec2 kTapArrowParking{10000, 10000};

constexpr float kHandOffsetX = 50;  // the hand points from right of the given spot
constexpr double kHandReturnPause = 0.2;
constexpr float kCircleShare = 0.7f;
constexpr int kCircleZ = 100000;
constexpr float kCircleArrowRotation = -90;
constexpr float kCircleArrowScale = 1.4f;
const engine::Vec2 kCircleArrowAt{10, 10};
constexpr double kCircleTurnSeconds = 3;
constexpr double kTapPulseSeconds = 0.3;
constexpr float kTapPulseDepth = 0.8f;
// A count rather than a RepeatForever, so that the throb can be the last step of a Sequence; at
// 0.6 s a throb it lasts about 80 years.
constexpr uint32_t kTapPulseRepeats = 4294967294u;

// Fade in 0.5 s, hold 0.5 s, fade out 0.3 s, rest 0.2 s: 1.5 s a cycle, for ever.
engine::Action* blinkForEver() {
    return engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeIn::create(0.5), engine::DelayTime::create(0.5),
                                 engine::FadeOut::create(0.3), engine::DelayTime::create(0.2)));
}

// One turn in 3 s, for ever.
engine::Action* turnForEver(float degrees) {
    return engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(0), engine::RotateBy::create(kCircleTurnSeconds, degrees)));
}

engine::Sprite* parkedSprite(const char* file, float scale) {
    auto* sprite = engine::Sprite::create(file);
    sprite->setScale(scale);
    sprite->setPosition(kBuiltParking);
    return sprite;
}
}  // namespace

HintAnimation* HintAnimation::create() {
    auto* layer = new HintAnimation();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

HintAnimation::~HintAnimation() = default;

bool HintAnimation::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    float k = meanDesignScale();

    hintHand = parkedSprite("Hand.png", k);
    hintHand->setOpacity(0);
    hintRing = parkedSprite("Rub.png", k);
    hintRing->setOpacity(0);
    // Stays transparent: it only carries the arrow round.
    hintCircle = parkedSprite("Rub.png", kCircleShare * k);
    hintCircle->setOpacity(0);
    hintCircleArrow = engine::Sprite::create("Arow.png");
    hintCircleArrow->setRotation(kCircleArrowRotation);
    hintCircleArrow->setScale(kCircleArrowScale);
    hintCircleArrow->setPosition(kCircleArrowAt);
    tapHintArrow = parkedSprite("ArrowIndication2.png", k);

    addChild(hintHand);
    addChild(hintRing);
    addChild(hintCircle);
    addChild(tapHintArrow);
    hintCircle->addChild(hintCircleArrow);
    return true;
}

// Two actions run side by side after the same wait: one makes the hand visible, the other makes it
// opaque and repeats the glide. With `moveTime` 1 a cycle takes 1.2 s, and after the last one the
// hand stays shown at its start.
void HintAnimation::OneWayHintAnimation(float delay, float x1, float y1, float x2, float y2,
                                        int repeat, int moveTime) {
    // Only the offset is scaled here, the given points are not: with x1 = 100 and a design scale
    // of 2 the hand starts at x = 200.
    engine::Vec2 from(x1 + kHandOffsetX * designScaleX(), y1);
    engine::Vec2 to(x2 + kHandOffsetX * designScaleX(), y2);
    double wait = secondsOf(delay);

    hintHand->stopAllActions();
    hintHand->setScale(meanDesignScale());
    hintHand->setRotation(static_cast<float>(handRotation));
    hintHand->setPosition(from);
    hintHand->runAction(
        engine::Sequence::create(engine::DelayTime::create(wait), engine::Show::create()));
    auto* glide = engine::Sequence::create(engine::MoveTo::create(moveTime, to),
                                           engine::Hide::create(), engine::MoveTo::create(0, from),
                                           engine::DelayTime::create(kHandReturnPause),
                                           engine::Show::create());
    hintHand->runAction(
        engine::Sequence::create(engine::DelayTime::create(wait), engine::FadeIn::create(0),
                                 engine::Repeat::create(glide, static_cast<uint32_t>(repeat))));
}

void HintAnimation::HideHint() {
    hintHand->stopAllActions();
    hintHand->setPosition(kHandParking);
    hintHand->setOpacity(0);
}

void HintAnimation::BlinkHint(engine::Vec2 point) {
    hintHand->stopAllActions();
    hintHand->setRotation(static_cast<float>(handRotation));
    // A glide stopped between its Hide and its Show leaves the hand invisible, and fading alone
    // would not bring it back.
    hintHand->setVisible(true);
    hintHand->setPosition(point);
    hintHand->setOpacity(0);  // every blink rises from transparent
    hintHand->runAction(blinkForEver());
}

void HintAnimation::BlinkHint(engine::Vec2 point, float delay) {
    // Scale 0 hides the hand during the wait while its fading already runs. After a wait of 2 s
    // the second cycle is 0.5 s old, so the hand appears fully opaque.
    hintHand->setScale(0);
    hintHand->stopAllActions();
    hintHand->runAction(
        engine::Sequence::create(engine::DelayTime::create(secondsOf(delay)),
                                 engine::ScaleTo::create(0, designScaleX(), designScaleY())));
    hintHand->setRotation(static_cast<float>(handRotation));
    hintHand->setVisible(true);
    hintHand->setPosition(point);
    hintHand->setOpacity(0);
    hintHand->runAction(blinkForEver());
}

void HintAnimation::RoundHint1(engine::Vec2 point, float, float scale) {
    hintCircle->stopAllActions();
    reorderChild(hintCircle, kCircleZ);
    hintCircle->setRotation(0);
    hintCircle->setVisible(true);
    hintCircle->setPosition(point);
    // The arrow is a child, so this scale multiplies its own: with `scale` 0.7 the arrow is set to
    // 1.7 and shows at 1.19.
    hintCircle->setScale(scale);
    hintCircle->runAction(turnForEver(360));

    // Its own counter-turn holds the arrow's direction on screen while it rides the rim.
    hintCircleArrow->setScale(scale + 1);
    hintCircleArrow->stopAllActions();
    // Circle and arrow must restart together from these angles. After 0.75 s the circle stands at
    // 90 and the arrow at -180, which still adds up to -90 on screen.
    hintCircleArrow->setRotation(kCircleArrowRotation);
    hintCircleArrow->runAction(turnForEver(-360));
}

// The arrow's counter-turn runs on while its parent is parked; the next RoundHint1 stops and
// resets it.
void HintAnimation::HideRoundHint1() {
    hintCircle->stopAllActions();
    hintCircle->setPosition(kHandParking);
    hintCircle->setOpacity(0);
}

void HintAnimation::HideRoundHint() {
    hintRing->stopAllActions();
    hintRing->setPosition(kHandParking);
    hintRing->setOpacity(0);
}

void HintAnimation::ShowTapHintArrow(engine::Vec2 point, float rotation, float delay) {
    float k = meanDesignScale();
    tapHintArrow->stopAllActions();
    tapHintArrow->setVisible(false);
    // With the anchor at the top middle, the rotation turns the arrow about its tip, which stays
    // on `point`.
    tapHintArrow->setAnchorPoint({0.5f, 1});
    tapHintArrow->setRotation(rotation);
    tapHintArrow->setPosition(point);
    auto* throb =
        engine::Sequence::create(engine::ScaleTo::create(kTapPulseSeconds, kTapPulseDepth * k),
                                 engine::ScaleTo::create(kTapPulseSeconds, k));
    tapHintArrow->runAction(engine::Sequence::create(
        engine::DelayTime::create(secondsOf(delay)), engine::Show::create(),
        engine::Repeat::create(throb, kTapPulseRepeats)));
}

void HintAnimation::HideArrowHint() {
    tapHintArrow->stopAllActions();
    tapHintArrow->setPosition(kTapArrowParking);
}
