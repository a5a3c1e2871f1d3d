/*
 * Turns held touches into position and scale changes of another node. The touch callbacks keep an
 * ordered list of held touches, and its length decides between drag and pinch. beginGesture stores
 * the start values that later moves are measured against, so it has to run again whenever the
 * fingers making up a pinch change. Both gestures finish in updatePosition, which clamps through
 * boundPos.
 */
#include "shell/EXZoomController1.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"

using engine::Rect;
using engine::Vec2;

namespace {
std::string keyOf(const engine::Touch* touch) {
    return std::to_string(touch->getID());
}
}  // namespace

EXZoomController1* EXZoomController1::controllerWithNode(engine::Node* node) {
    auto* controller = new EXZoomController1();
    if (!controller->initWithNode(node)) {
        controller->release();
        return nullptr;
    }
    controller->autorelease();
    return controller;
}

bool EXZoomController1::initWithNode(engine::Node* node) {
    if (!Layer::init()) return false;
    controlledNode = node;
    engine::Size window = engine::Director::getInstance()->getWinSize();
    setWindowRect(Rect(0, 0, window.width, window.height));
    // Never used by the game before its owner sets them; the window is a harmless start.
    setBoundingRect(Rect(0, 0, window.width, window.height));
    setTouchEnabled(true);
    return true;
}

EXZoomController1::~EXZoomController1() = default;

void EXZoomController1::setBoundingRect(const Rect& rect) {
    boundsMin = rect.origin;
    boundsMax = rect.origin + Vec2(rect.size.width, rect.size.height);
}

void EXZoomController1::setWindowRect(const Rect& rect) {
    windowMin = rect.origin;
    windowMax = rect.origin + Vec2(rect.size.width, rect.size.height);
}

float EXZoomController1::getOptimalZoomOutLimit() const {
    float boundsWidth = boundsMax.x - boundsMin.x;
    float boundsHeight = boundsMax.y - boundsMin.y;
    float cx = boundsWidth == 0 ? 1 : (windowMax.x - windowMin.x) / boundsWidth;
    float cy = boundsHeight == 0 ? 1 : (windowMax.y - windowMin.y) / boundsHeight;
    // The larger ratio wins because both axes must stay covered: bounds of 1536 x 1024 in a window
    // of 768 x 1024 give 0.5 and 1, so the limit is 1. An axis without extent counts as 1, which
    // avoids a division by zero.
    return std::max(cx, cy);
}

Vec2 EXZoomController1::boundPos(Vec2 position) const {
    if (!controlledNode) return position;
    float s = controlledNode->getScale();
    // Scaling about the anchor shifts the node's box by this much.
    Vec2 off = Vec2(controlledNode->getAnchorPointInPoints()) * (1 - s);
    // The highest and lowest position allowed on each axis. For bounds from x 0 to 1000, a window
    // from 0 to 768 and scale 1, high is 0 and low is -232, so 50 becomes 0 and -300 becomes -232.
    Vec2 high = boundsMin * s + windowMin - off;
    Vec2 low = -(boundsMax * s - windowMax + off);
    if (position.x > high.x)
        position.x = high.x;
    else if (position.x < low.x)
        position.x = low.x;
    if (position.y > high.y)
        position.y = high.y;
    else if (position.y < low.y)
        position.y = low.y;
    return position;
}

void EXZoomController1::updatePosition(Vec2 position) {
    if (controlledNode) controlledNode->setPosition(boundPos(position));
}

void EXZoomController1::centerOnPoint(Vec2 point, float fraction) {
    if (!controlledNode) return;
    // The window centre is taken into node space so that it can be compared with `point`. With a
    // gap of 100 and a fraction of 0.4 the node is moved by 40, then clamped.
    Vec2 centre = controlledNode->convertToNodeSpace((windowMin + windowMax) / 2);
    updatePosition(controlledNode->getPosition() + (centre - point) * fraction);
}

void EXZoomController1::beginScroll(Vec2 point) {
    grabPoint = point;
}

void EXZoomController1::moveScroll(Vec2 point) {
    if (!controlledNode) return;
    // grabPoint stays fixed during the drag: as the node follows, the finger's node-space point
    // comes back towards it. The scale turns node units into the parent's: a gap of 100 at scale
    // 0.5 with dragFollow 0.4 moves the node by 20.
    Vec2 step = (point - grabPoint) * dragFollow * controlledNode->getScale();
    updatePosition(controlledNode->getPosition() + step);
}

void EXZoomController1::endScroll(Vec2) {}

void EXZoomController1::beginZoom(Vec2 first, Vec2 second) {
    if (!controlledNode) return;
    pinchStartDistance = first.distance(second);
    pinchStartScale = controlledNode->getScale();
    // Kept in node space, so it names the same spot of the node however the scale changes during
    // the pinch.
    grabPoint = controlledNode->convertToNodeSpace((first + second) / 2);
}

void EXZoomController1::moveZoom(Vec2 first, Vec2 second) {
    if (!controlledNode) return;
    float change = first.distance(second) - pinchStartDistance;
    if (std::fabs(change) < pinchDeadZone) return;
    // Measured from the start of the pinch and not from the last move, so steps do not add up.
    // With the default rates, fingers 100 further apart add 100 x 0.002 x 0.9 = 0.18, taking 0.5
    // to 0.68.
    float scale = pinchStartScale + change * pinchRate * pinchEase;
    if (scale > scaleUpLimit)
        scale = scaleUpLimit;
    else if (scale < scaleDownLimit)
        scale = scaleDownLimit;
    // The scale must be set before the position, because boundPos computes its limits from the
    // node's current scale. Even without recentring the position is clamped again for that reason.
    controlledNode->setScale(scale);
    if (pinchRecentres)
        centerOnPoint(grabPoint, dragFollow);
    else
        updatePosition(controlledNode->getPosition());
}

void EXZoomController1::endZoom(Vec2, Vec2) {}

Vec2 EXZoomController1::inNodeSpace(const engine::Touch* touch) const {
    return controlledNode ? controlledNode->convertToNodeSpace(touch->getLocation())
                          : touch->getLocation();
}

void EXZoomController1::hold(engine::Touch* touch) {
    std::string key = keyOf(touch);
    // A touch whose id is already held keeps its place in the order; a new one goes to the back,
    // so it never displaces the first two.
    for (auto& held : heldTouches) {
        if (held.first == key) {
            held.second = touch;
            return;
        }
    }
    heldTouches.emplace_back(key, touch);
}

void EXZoomController1::letGo(const engine::Touch* touch) {
    std::string key = keyOf(touch);
    std::erase_if(heldTouches, [&key](const auto& held) { return held.first == key; });
}

// Starts whatever the held touches now make: a drag with one, a pinch with two or more.
void EXZoomController1::beginGesture() {
    if (heldTouches.size() == 1)
        beginScroll(inNodeSpace(heldTouch(0)));
    else if (heldTouches.size() >= 2)
        beginZoom(heldTouch(0)->getLocation(), heldTouch(1)->getLocation());
}

void EXZoomController1::ccTouchesBegan(const engine::TouchSet& touches) {
    for (engine::Touch* touch : touches) hold(touch);
    beginGesture();
}

// Reads the held touches and not the set passed in, since a pinch needs both fingers even when
// only one has moved.
void EXZoomController1::ccTouchesMoved(const engine::TouchSet&) {
    if (heldTouches.empty()) return;
    if (heldTouches.size() == 1)
        moveScroll(inNodeSpace(heldTouch(0)));
    else
        moveZoom(heldTouch(0)->getLocation(), heldTouch(1)->getLocation());
}

void EXZoomController1::touchesLifted(const engine::TouchSet& touches) {
    if (heldTouches.empty()) return;
    bool wasPinch = heldTouches.size() >= 2;
    if (wasPinch)
        endZoom(heldTouch(0)->getLocation(), heldTouch(1)->getLocation());
    else
        endScroll(inNodeSpace(heldTouch(0)));
    // Touches are let go only after the end calls, which still read them, and after wasPinch has
    // noted how many there were.
    for (const engine::Touch* touch : touches) letGo(touch);
    // The stored grab point belongs to the old pinch, so the remaining fingers need new start
    // values; without them the node would jump. With no finger left beginGesture does nothing.
    if (wasPinch) beginGesture();
}

void EXZoomController1::ccTouchesEnded(const engine::TouchSet& touches) {
    touchesLifted(touches);
}

void EXZoomController1::ccTouchesCancelled(const engine::TouchSet& touches) {
    touchesLifted(touches);
}
