/*
 * Covers two scenes with a mask whose clear centre shrinks and then grows, and limits their
 * drawing to the part that centre can show. The create calls go through initWithDuration, and
 * onEnter then starts one action sequence on the mask that drives the rest: its midpoint swaps the
 * scenes and its end calls finishAndHandOver. The mask is found by its tag instead of a member, so
 * onEnter, visit and onExit must agree on kMaskTag. While the mask is there, visit can read its
 * current size from it, so the clip follows the animation with no state of its own.
 */
#include "shell/RoundFadeTransition.h"

#include "core/BannerSqueeze.h"
#include "core/GameApplication.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

namespace {
constexpr const char* kMaskPicture = "RoundFadeMask.png";
// At 17 the clear disc has a radius of 40 * 17 = 680. The farthest corner, (0, 0) seen from the
// mask's place at (384, 512), is 640 away, so the disc reaches past it and the mask hides nothing
// at either end.
constexpr float kOpenScale = 17;
constexpr float kClosedScale = 1;
constexpr int kMaskZ = 2;
// The mask's clear disc (radius 40 of its 800 pixels' width, at its centre) with its
// antialiased rim and what resampling reaches past it: outside this, the mask is opaque.
constexpr float kHoleReachOfWidth = 44.0f / 800;

void restore(engine::Scene* scene, bool visible) {
    if (!scene) return;
    scene->setVisible(visible);
    scene->setPosition(0, 0);
    scene->setScale(1);
    scene->setRotation(0);
}
}  // namespace

RoundFadeTransition* RoundFadeTransition::create(float seconds, engine::Scene* scene) {
    return create(seconds, scene, engine::Color3B{0, 0, 0});
}

RoundFadeTransition* RoundFadeTransition::create(float seconds, engine::Scene* scene,
                                                 const engine::Color3B& colour) {
    auto* transition = new RoundFadeTransition();
    if (!transition->initWithDuration(seconds, scene, colour)) {
        transition->release();
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

bool RoundFadeTransition::initWithDuration(float seconds, engine::Scene* scene) {
    return initWithDuration(seconds, scene, engine::Color3B{0, 0, 0});
}

bool RoundFadeTransition::initWithDuration(float seconds, engine::Scene* scene,
                                           const engine::Color3B& c) {
    if (!TransitionScene::initWithDuration(secondsOf(seconds), scene)) return false;
    BannerSqueeze::anchorScene(this);
    colour = {c.r, c.g, c.b, 0};
    return true;
}

void RoundFadeTransition::onEnter() {
    TransitionScene::onEnter();
    auto* mask = engine::Sprite::create(kMaskPicture);
    mask->setPosition(384, 512);
    mask->setScale(kOpenScale);
    in_->setVisible(false);
    addChild(mask, kMaskZ, kMaskTag);

    double half = duration_ * 0.5;
    getChildByTag(kMaskTag)->runAction(engine::Sequence::create({
        engine::ScaleTo::create(half, kClosedScale),
        engine::CallFunc::create([this] { hideOutShowIn(); }),
        engine::ScaleTo::create(half, kOpenScale),
        engine::CallFunc::create([this] { finishAndHandOver(); }),
    }));
}

void RoundFadeTransition::onExit() {
    TransitionScene::onExit();
    removeChildByTag(kMaskTag, false);
}

void RoundFadeTransition::visit(engine::Renderer& renderer,
                                const engine::AffineTransform& parentToTarget) {
    engine::Node* mask = getChildByTag(kMaskTag);
    if (!isVisible() || !mask || !mask->isVisible() || !engine::frameShortcuts()) {
        TransitionScene::visit(renderer, parentToTarget);
        return;
    }
    const engine::Rect box = mask->getBoundingBox();
    const float reach = box.size.width * kHoleReachOfWidth;
    const engine::Rect hole(box.getMidX() - reach, box.getMidY() - reach, 2 * reach, 2 * reach);
    const engine::AffineTransform mine = parentToTarget * nodeToParentTransform();
    // The mask's box is in this node's space, so the clip takes `mine`, as the scenes do. At scale
    // 1 the box is 800 wide and the hole is 88 by 88; at scale 17 it is 1496 by 1496.
    renderer.pushClip(hole, mine);
    engine::Scene* first = inOnTop_ ? out_ : in_;
    engine::Scene* second = inOnTop_ ? in_ : out_;
    if (first) first->visit(renderer, mine);
    if (second) second->visit(renderer, mine);
    // The clip must end before the mask is drawn, since the mask has to cover everything outside
    // the hole.
    renderer.popClip();
    engine::Node::visit(renderer, parentToTarget);
}

void RoundFadeTransition::finishAndHandOver() {
    restore(in_, true);
    restore(out_, false);
    finish();
    // The base hands over with its own one-shot; this one runs right after it, in the same
    // frame, so the incoming scene takes the banner's scale as any replaced-in scene does.
    engine::RefPtr<RoundFadeTransition> self(this);
    // The captured reference keeps the transition alive until this callback has run.
    engine::Director::getInstance()->getScheduler()->scheduleOnce(
        [self] { BannerSqueeze::handOver(self.get(), self->getInScene()); }, 0);
}
