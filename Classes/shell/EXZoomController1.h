// Pan and pinch-zoom for another node: one finger drags it, two fingers scale it between two
// limits, and its position always keeps its bounding rectangle over the window rectangle.
// An invisible layer that takes every touch set that reaches the layers and swallows none.
//
// Rules kept here:
// - Held touches are kept in the order they began; "first" and "second" are the first two.
// - One held touch drags: each move closes `dragFollow` of the gap between the grabbed point
//   and the finger. Two or more pinch on the first two: a change of the finger distance below
//   `pinchDeadZone` does nothing, beyond it the scale is the start scale plus the change times
//   `pinchRate` and `pinchEase`, held within [`scaleDownLimit`, `scaleUpLimit`].
// - A new finger while one is held restarts the pinch on the first two (distance, scale and
//   centre taken anew), so the scale never jumps. When fingers come off a pinch, the drag goes
//   on from the finger still held, or the pinch restarts on the first two still held.
// - Pinch points are in drawing coordinates (origin bottom left), like the drag's.
// - The controlled node is not owned. A controller that never becomes part of the running scene
//   receives no touches and leaves the node alone.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Layer.h"
#include "engine/Touch.h"
#include "engine/Types.h"

class EXZoomController1 : public engine::Layer {
  public:
    // An autoreleased controller over `node`; null when the initialisation fails.
    static EXZoomController1* controllerWithNode(engine::Node* node);
    bool initWithNode(engine::Node* node);
    ~EXZoomController1() override;

    // The rectangle, in the node's unscaled space, that must keep covering the window.
    void setBoundingRect(const engine::Rect& rect);
    // The window, in world coordinates; (0, 0) to the window size by default.
    void setWindowRect(const engine::Rect& rect);
    // The smallest scale at which the bounds still cover the window.
    float getOptimalZoomOutLimit() const;

    engine::Vec2 boundPos(engine::Vec2 position) const;
    void updatePosition(engine::Vec2 position);
    // Pulls the node so that `point` (node space) moves `fraction` of the way to the window
    // centre.
    void centerOnPoint(engine::Vec2 point, float fraction);

    // A one-finger drag; points in the node's space.
    void beginScroll(engine::Vec2 point);
    void moveScroll(engine::Vec2 point);
    void endScroll(engine::Vec2 point);
    // A pinch; points in drawing coordinates.
    void beginZoom(engine::Vec2 first, engine::Vec2 second);
    void moveZoom(engine::Vec2 first, engine::Vec2 second);
    void endZoom(engine::Vec2 first, engine::Vec2 second);

    void ccTouchesBegan(const engine::TouchSet& touches) override;
    void ccTouchesMoved(const engine::TouchSet& touches) override;
    void ccTouchesEnded(const engine::TouchSet& touches) override;
    void ccTouchesCancelled(const engine::TouchSet& touches) override;
    std::string getDescription() const override { return "EXZoomController1"; }

    size_t heldTouchCount() const { return heldTouches.size(); }

    // Settings, written directly by the owner.
    bool pinchRecentres = true;
    float pinchRate = 0.002f;
    float scaleUpLimit = 1.0f;
    float scaleDownLimit = 0.5f;
    float dragFollow = 0.4f;
    float pinchEase = 0.9f;
    float pinchDeadZone = 3.0f;

    engine::Node* controlledNode = nullptr;
    engine::Vec2 boundsMin, boundsMax;
    engine::Vec2 windowMin, windowMax;
    engine::Vec2 grabPoint;
    float pinchStartDistance = 0;
    float pinchStartScale = 1;

  protected:
    EXZoomController1() = default;

  private:
    engine::Touch* heldTouch(size_t index) const { return heldTouches[index].second.get(); }
    engine::Vec2 inNodeSpace(const engine::Touch* touch) const;
    void hold(engine::Touch* touch);
    void letGo(const engine::Touch* touch);
    void touchesLifted(const engine::TouchSet& touches);
    void beginGesture();

    // Keyed by the touch id as decimal text, in the order the touches began.
    std::vector<std::pair<std::string, engine::RefPtr<engine::Touch>>> heldTouches;
};
