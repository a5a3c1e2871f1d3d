/*
 * Actions that take effect in a single step. Starting one arms it, the first update with a target
 * calls the subclass's perform, and further updates are ignored until the next start. The
 * subclasses supply only that step and the values it needs, which clone passes back through
 * create.
 */
#include "engine/ActionsInstant.h"

#include <utility>

#include "engine/Node.h"

namespace engine {

namespace {

template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

}  // namespace

void InstantAction::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    // Arms the action again, so one object can be run repeatedly.
    performed_ = false;
}

void InstantAction::update(double) {
    if (performed_ || !target_) return;
    // Set before perform, so a callback that leads back into update cannot run the step twice.
    performed_ = true;
    perform();
}

Show* Show::create() {
    return autoreleased(new Show());
}
Show* Show::clone() const {
    return create();
}
FiniteTimeAction* Show::reverse() const {
    return Hide::create();
}
void Show::perform() {
    target_->setVisible(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide());
}
Hide* Hide::clone() const {
    return create();
}
FiniteTimeAction* Hide::reverse() const {
    return Show::create();
}
void Hide::perform() {
    target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
    return autoreleased(new ToggleVisibility());
}
ToggleVisibility* ToggleVisibility::clone() const {
    return create();
}
void ToggleVisibility::perform() {
    // Reads the state at the moment it runs, so two runs cancel out.
    target_->setVisible(!target_->isVisible());
}

Place* Place::create(const Vec2& position) {
    auto* place = new Place();
    place->position_ = position;
    return autoreleased(place);
}

Place* Place::clone() const {
    return create(position_);
}
void Place::perform() {
    target_->setPosition(position_);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* call = new CallFunc();
    call->fn_ = std::move(fn);
    return autoreleased(call);
}

CallFunc* CallFunc::clone() const {
    return create(fn_);
}

void CallFunc::perform() {
    // Calling an empty std::function throws, so an action made without one does nothing.
    if (fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* call = new CallFuncN();
    call->fn_ = std::move(fn);
    return autoreleased(call);
}

CallFuncN* CallFuncN::clone() const {
    return create(fn_);
}

void CallFuncN::perform() {
    if (fn_) fn_(target_);
}

CallFuncND* CallFuncND::create(std::function<void(Node*, intptr_t)> fn, intptr_t data) {
    auto* call = new CallFuncND();
    call->fn_ = std::move(fn);
    call->data_ = data;
    return autoreleased(call);
}

CallFuncND* CallFuncND::clone() const {
    // The integer is copied as it is; if it carries a pointer, the clone refers to the same
    // object.
    return create(fn_, data_);
}

void CallFuncND::perform() {
    if (fn_) fn_(target_, data_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* remove = new RemoveSelf();
    remove->cleanup_ = cleanup;
    return autoreleased(remove);
}

RemoveSelf* RemoveSelf::clone() const {
    return create(cleanup_);
}
void RemoveSelf::perform() {
    target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace engine
