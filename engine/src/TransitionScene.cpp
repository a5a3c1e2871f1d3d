/*
 * Carries the change from one scene to another, holding a reference to both and drawing them
 * itself. Entering turns touch dispatch off and hides the incoming scene; finish shows it and
 * schedules the handover to the Director. Exiting turns touches back on, then exits and cleans up
 * the outgoing scene. The incoming scene is not exited here, since it goes on as the running
 * scene.
 */
#include "engine/TransitionScene.h"

#include "engine/Director.h"

namespace engine {

TransitionScene* TransitionScene::create(double duration, Scene* incoming) {
    auto* t = new TransitionScene();
    if (!t->initWithDuration(duration, incoming)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

bool TransitionScene::initWithDuration(double duration, Scene* incoming) {
    if (!incoming || !Scene::init()) return false;
    duration_ = duration;
    in_ = incoming;
    in_->retain();
    out_ = Director::getInstance()->getRunningScene();
    // Changing a scene to itself leaves no outgoing side, so onExit does not exit and clean up the
    // scene being shown.
    if (out_ == in_) out_ = nullptr;
    if (out_) out_->retain();
    return true;
}

TransitionScene::~TransitionScene() {
    if (in_) in_->release();
    if (out_) out_->release();
}

void TransitionScene::setOutScene(Scene* outgoing) {
    if (outgoing == in_ || outgoing == out_) return;
    if (outgoing) outgoing->retain();
    if (out_) out_->release();
    out_ = outgoing;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    Director::getInstance()->setTouchDispatchEnabled(false);
    if (out_) out_->onExitTransitionDidStart();
    if (!in_->isRunning()) in_->onEnter();
    in_->setVisible(false);
}

void TransitionScene::onExit() {
    Scene::onExit();
    Director::getInstance()->setTouchDispatchEnabled(true);
    if (out_ && out_->isRunning()) out_->onExit();
    if (out_) out_->cleanup();
    in_->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
}

void TransitionScene::hideOutShowIn() {
    in_->setVisible(true);
    if (out_) out_->setVisible(false);
}

void TransitionScene::finish() {
    in_->setVisible(true);
    if (out_) out_->setVisible(false);
    // The captured reference keeps this transition alive until the scheduled call has run.
    RefPtr<TransitionScene> self(this);
    Director::getInstance()->getScheduler()->scheduleOnce(
        [self] {
            self->handedOver_ = true;
            Director::getInstance()->replaceSceneFromTransition(self->in_);
        },
        0);
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToTarget) {
    if (!visible_) return;
    AffineTransform mine = parentToTarget * nodeToParentTransform();
    // The scene visited second covers the first, and the transition's own content is drawn after
    // both.
    Scene* first = inOnTop_ ? out_ : in_;
    Scene* second = inOnTop_ ? in_ : out_;
    if (first) first->visit(renderer, mine);
    if (second) second->visit(renderer, mine);
    Node::visit(renderer, parentToTarget);
}

}  // namespace engine
