/*
 * Keeps a tree of nodes in which a parent holds one reference to each child and a child points
 * back without owning. Entering, exiting and cleanup travel down from parent to children, while
 * world transforms and visibility are worked out afresh by walking up the parents. children_ stays
 * in insertion order; the drawing order is sorted anew on each visit from zOrder_ and arrival_.
 * Timers and actions are not stored here but forwarded to the director's scheduler and action
 * manager with this node as the target.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"

namespace engine {

namespace {
uint64_t gNextArrival = 1;

// Nodes may outlive a director reset in tests; they then have nobody to unregister from.
Scheduler* liveScheduler() {
    Director* d = Director::peekInstance();
    return d ? d->getScheduler() : nullptr;
}
ActionManager* liveActions() {
    Director* d = Director::peekInstance();
    return d ? d->getActionManager() : nullptr;
}
}  // namespace

Node::Node() : anchor_(0, 0) {}

Node* Node::create() {
    Node* n = new Node();
    n->init();
    n->autorelease();
    return n;
}

Node::~Node() {
    for (Node* child : children_) {
        // A child may outlive its parent through someone else's reference, so its back pointer is
        // cleared before our reference goes.
        child->parent_ = nullptr;
        child->release();
    }
    if (Scheduler* s = liveScheduler()) s->unscheduleAllForTarget(this);
}

// --- tree

void Node::addChild(Node* child) {
    addChild(child, child ? child->zOrder_ : 0);
}
void Node::addChild(Node* child, int zOrder) {
    addChild(child, zOrder, child ? child->tag_ : kInvalidTag);
}
void Node::addChild(Node* child, int zOrder, int tag) {
    insertChild(child, zOrder, tag);
}

void Node::insertChild(Node* child, int zOrder, int tag) {
    // A child that already has a parent is ignored without notice; it must be removed there before
    // it can be added here.
    if (!child || child == this || child->parent_) return;
    child->retain();
    child->parent_ = this;
    child->zOrder_ = zOrder;
    child->tag_ = tag;
    child->arrival_ = gNextArrival++;
    children_.push_back(child);
    // The child is fully linked before its callbacks run, so onEnter can already use its parent.
    // Under a parent that is not running they wait until the parent itself enters.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::detachChild(Node* child, bool cleanup) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // The callbacks below may drop other references to the child; this one keeps it alive until
    // the function returns.
    RefPtr<Node> keep(child);
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The callbacks may have changed children_, which invalidates the iterator. If the child is
    // gone by now, a nested removal has already released it, and a second release would unbalance
    // the count.
    it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (child) detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) detachChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // detachChild erases from children_, so the loop runs over a copy that also holds a reference
    // to each child.
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    for (auto& c : snapshot) detachChild(c.get(), cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->detachChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    child->zOrder_ = zOrder;
    // A fresh arrival number moves the child in front of siblings with the same z. With arrivals
    // 1, 2, 3 at z 0, reordering the first to z 0 gives it 4, and it is drawn last.
    child->arrival_ = gNextArrival++;
}

void Node::setZOrder(int zOrder) {
    if (parent_)
        parent_->reorderChild(this, zOrder);
    else
        zOrder_ = zOrder;
}

std::vector<Node*> Node::sortedChildren() const {
    std::vector<Node*> sorted = children_;
    std::sort(sorted.begin(), sorted.end(), [](const Node* a, const Node* b) {
        // std::sort is not stable, so equal z values need the arrival number to keep a fixed order
        // from frame to frame.
        return a->zOrder_ != b->zOrder_ ? a->zOrder_ < b->zOrder_ : a->arrival_ < b->arrival_;
    });
    return sorted;
}

// --- geometry

AffineTransform Node::nodeToParentTransform() const {
    double radians = rotation_ * std::numbers::pi / 180.0;
    double c = std::cos(radians), s = std::sin(radians);
    AffineTransform t;
    // A point maps to x' = a*x + c*y + tx and y' = b*x + d*y + ty. At rotation 90 and scale 1, a
    // is 0 and b is -1, so local (1, 0) turns to (0, -1): clockwise with y pointing up.
    t.a = c * scaleX_;
    t.b = -s * scaleX_;
    t.c = s * scaleY_;
    t.d = c * scaleY_;
    Vec2 anchor = getAnchorPointInPoints();
    double px = position_.x + (ignoreAnchor_ ? anchor.x : 0);
    double py = position_.y + (ignoreAnchor_ ? anchor.y : 0);
    // The offset is chosen so that the anchor point lands on (px, py) whatever the rotation and
    // scale. Unrotated at position x 100 with anchor x 20, tx is 80; with ignoreAnchor_ px becomes
    // 120 and tx is 100, which puts the node's own origin on its position.
    t.tx = px - (t.a * anchor.x + t.c * anchor.y);
    t.ty = py - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each ancestor is multiplied on the left, so the node's own transform is applied first and
    // the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return worldToNodeTransform().apply(world);
}
Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return nodeToWorldTransform().apply(local);
}
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Rect Node::getBoundingBox() const {
    return nodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// --- life

void Node::onEnter() {
    // Set before the children enter, so a child added from one of their callbacks is entered by
    // insertChild at once. The checks below skip a child that was removed meanwhile or is already
    // running.
    running_ = true;
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    for (auto& c : snapshot)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    for (auto& c : snapshot)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    for (auto& c : snapshot)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    // Cleared first, so a child added while the others exit is not entered.
    running_ = false;
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    for (auto& c : snapshot)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    // Works on the whole subtree whether or not it is running, and leaves the children attached.
    stopAllActions();
    unscheduleAllSelectors();
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    for (auto& c : snapshot) c->cleanup();
}

void Node::pauseSchedulerAndActionsInTree() {
    pauseSchedulerAndActions();
    for (Node* child : children_) child->pauseSchedulerAndActionsInTree();
}

void Node::resumeSchedulerAndActionsInTree() {
    resumeSchedulerAndActions();
    for (Node* child : children_) child->resumeSchedulerAndActionsInTree();
}

// --- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Starting an action or timer uses getInstance and needs a director, whereas the stopping and
    // query methods treat a missing one as nothing to do.
    Director::getInstance()->getActionManager()->addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    if (ActionManager* m = liveActions()) m->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (ActionManager* m = liveActions()) m->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (ActionManager* m = liveActions()) m->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    ActionManager* m = liveActions();
    return m ? m->getActionByTag(tag, this) : nullptr;
}

unsigned Node::numberOfRunningActions() const {
    ActionManager* m = liveActions();
    return m ? m->numberOfRunningActionsInTarget(this) : 0;
}

// --- timers

void Node::scheduleUpdate() {
    Director::getInstance()->getScheduler()->scheduleUpdate(this);
}
void Node::unscheduleUpdate() {
    if (Scheduler* s = liveScheduler()) s->unscheduleUpdate(this);
}
void Node::schedule(Selector s) {
    schedule(s, 0, kRepeatForever, 0);
}
void Node::schedule(Selector s, double interval) {
    schedule(s, interval, kRepeatForever, 0);
}
void Node::schedule(Selector s, double interval, uint32_t repeat, double delay) {
    Director::getInstance()->getScheduler()->schedule(this, s, interval, repeat, delay);
}
void Node::scheduleOnce(Selector s, double delay) {
    schedule(s, 0, 0, delay);
}
void Node::unschedule(Selector s) {
    if (Scheduler* sc = liveScheduler()) sc->unschedule(this, s);
}
void Node::unscheduleAllSelectors() {
    if (Scheduler* s = liveScheduler()) s->unscheduleAllForTarget(this);
}
bool Node::isScheduled(Selector s) const {
    Scheduler* sc = liveScheduler();
    return sc && sc->isScheduled(this, s);
}

// --- drawing

void Node::visit(Renderer& renderer, const AffineTransform& parentToTarget) {
    // Hides the whole subtree, since the children are visited only from here.
    if (!visible_) return;
    AffineTransform toTarget = parentToTarget * nodeToParentTransform();
    std::vector<Node*> sorted = sortedChildren();
    size_t i = 0;
    // Children with negative z go behind the node's own drawing, and i carries on from there for
    // the rest. With z values -1, 0 and 2 the order is -1, the node itself, 0, 2.
    for (; i < sorted.size() && sorted[i]->zOrder_ < 0; ++i) sorted[i]->visit(renderer, toTarget);
    draw(renderer, toTarget);
    for (; i < sorted.size(); ++i) sorted[i]->visit(renderer, toTarget);
}

}  // namespace engine
