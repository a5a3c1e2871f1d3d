// The scene-graph node: transform, children, actions and timers.
//
// Rules the game relies on, kept here:
// - Children draw sorted by z, then by arrival; `reorderChild` gives a new arrival number, so a
//   reordered node draws over its siblings of the same z. Negative z draws under the parent.
// - Node to parent: with A = anchor x content size, parent = position + R*S*(local - A); a node
//   that ignores its anchor for position (layers, scenes) maps to position + A + R*S*(local - A),
//   so its position is its lower-left corner and its anchor only the pivot of scale and rotation.
//   R turns clockwise on screen for positive degrees.
// - `getBoundingBox` is the axis-aligned box of the node's own content rectangle (children
//   excluded) in its parent's space; hidden and transparent nodes have boxes too.
// - Opacity is an exact integer per node and does not cascade; visibility cascades when drawing
//   and for menus (a hidden ancestor hides and disables what is under it).
// - Actions and timers of a node run only while it is part of the running scene and not paused;
//   ones made earlier wait for it to enter. Removal with clean-up stops its actions (without
//   calling their stop) and timers, for the whole subtree.
// - Pausing holds a node's own timers and actions; `pauseSchedulerAndActionsInTree` holds its
//   whole subtree's.
// - A node removed inside its own call-back stays alive until that call-back returns.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Action;
class Renderer;
class Touch;
class Node;

using Selector = void (Node::*)(float);

// `sel(&MainScreen::TouchOn)` turns a member of a node class into a timer key.
template <class T>
constexpr Selector sel(void (T::*fn)(float)) {
    return static_cast<Selector>(fn);
}

constexpr int kInvalidTag = -1;
constexpr uint32_t kRepeatForever = 0xFFFFFFFFu;

class Node : public Ref {
  public:
    static Node* create();
    virtual bool init() { return true; }
    ~Node() override;

    // --- tree
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void reorderChild(Node* child, int zOrder);
    void setZOrder(int zOrder);
    int getZOrder() const { return zOrder_; }
    uint64_t getArrivalOrder() const { return arrival_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    // Children in drawing order (z, then arrival).
    std::vector<Node*> sortedChildren() const;

    // --- geometry
    virtual void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(const Vec2& a) { anchor_ = a; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    }
    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    // The uniform scale; the horizontal one when the two differ.
    float getScale() const { return scaleX_; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    void ignoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverse(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Rect getBoundingBox() const;
    Rect boundingBox() const { return getBoundingBox(); }

    // --- look
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }

    // --- life
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers of this node and its subtree.
    virtual void cleanup();

    // --- actions
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    unsigned numberOfRunningActions() const;

    // --- timers (see Scheduler.h for the rules)
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }
    void schedule(Selector s);                   // every frame
    void schedule(Selector s, double interval);  // repeated, at most once a frame
    void schedule(Selector s, double interval, uint32_t repeat, double delay);
    void scheduleOnce(Selector s, double delay);
    void unschedule(Selector s);
    void unscheduleAllSelectors();
    bool isScheduled(Selector s) const;
    template <class T>
    void schedule(void (T::*fn)(float)) {
        schedule(sel(fn));
    }
    template <class T>
    void schedule(void (T::*fn)(float), double interval) {
        schedule(sel(fn), interval);
    }
    template <class T>
    void scheduleOnce(void (T::*fn)(float), double delay) {
        scheduleOnce(sel(fn), delay);
    }
    template <class T>
    void unschedule(void (T::*fn)(float)) {
        unschedule(sel(fn));
    }
    template <class T>
    bool isScheduled(void (T::*fn)(float)) const {
        return isScheduled(sel(fn));
    }

    // Pauses this node's own timers and actions; children go on.
    void pauseSchedulerAndActions() { paused_ = true; }
    void resumeSchedulerAndActions() { paused_ = false; }
    // The same for this node and every node under it as the tree stands now (a node added
    // afterwards runs unless paused itself): a whole screen stops where it is.
    void pauseSchedulerAndActionsInTree();
    void resumeSchedulerAndActionsInTree();
    bool isPaused() const { return paused_; }
    // Timers and actions of this node advance now.
    bool isActive() const { return running_ && !paused_; }

    // --- drawing
    // Draws this node's own content with `toTarget` mapping its local space to the target.
    virtual void draw(Renderer& renderer, const AffineTransform& toTarget) {
        (void)renderer;
        (void)toTarget;
    }
    // Draws the subtree: children of negative z, itself, the rest; skipped when hidden.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToTarget);

    // Class name used in traces ("scene MainScreen"); game classes override it.
    virtual std::string getDescription() const { return "Node"; }

  protected:
    Node();
    void insertChild(Node* child, int zOrder, int tag);
    void detachChild(Node* child, bool cleanup);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;

  private:
    std::vector<Node*> children_;
    Node* parent_ = nullptr;
    int zOrder_ = 0;
    int tag_ = kInvalidTag;
    uint64_t arrival_ = 0;
    bool running_ = false;
    bool paused_ = false;
};

}  // namespace engine
