/*
 * Reduces each began, moved or ended touch set to one remembered point, that of its first touch,
 * converted by the overridable storedPoint.
 */
#include "services/TouchStoringLayer.h"

void TouchStoringLayer::storeTouch(const engine::TouchSet& touches) {
    // An empty set leaves the previous point in place.
    if (!touches.empty()) touchPoint = storedPoint(touches.front());
}

engine::Vec2 TouchStoringLayer::storedPoint(const engine::Touch* touch) const {
    return convertTouchToNodeSpace(touch);
}

void TouchStoringLayer::ccTouchesBegan(const engine::TouchSet& touches) {
    storeTouch(touches);
}

void TouchStoringLayer::ccTouchesMoved(const engine::TouchSet& touches) {
    storeTouch(touches);
}

void TouchStoringLayer::ccTouchesEnded(const engine::TouchSet& touches) {
    storeTouch(touches);
}
