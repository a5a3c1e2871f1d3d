/*
 * Base lifecycle of actions: start binds the target, step turns elapsed time into a 0..1 progress
 * for update, stop unbinds.
 */
#include "engine/Action.h"

#include <algorithm>

#include "engine/Node.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
    started_ = true;
}

void Action::stop() {
    target_ = nullptr;
}

// Walks to the outermost action, since the manager flags only that one.
bool Action::isAborted() const {
    const Action* a = this;
    while (a->parent_) a = a->parent_;
    return a->removed_;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    stepped_ = false;
}

void ActionInterval::step(double dt) {
    stepped_ = true;
    elapsed_ += dt;
    // A zero duration gives 1 without dividing.
    double t = elapsed_ >= duration_ - kTimeEpsilon ? 1.0 : elapsed_ / duration_;
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(double) {
    done_ = true;
    update(1);
}

}  // namespace engine
