// The timed actions: moves, jumps, curves, scales, turns, fades, tints, delays, frame
// animation and progress. Each lands exactly on its end value at t = 1.
//
// Rules kept here:
// - A "To" action reads its start from the node when it starts.
// - Position actions (MoveBy/To, JumpBy/To, BezierBy/To, CardinalSplineBy/To) are incremental:
//   they add their own motion to whatever else moved the node meanwhile, so two moves at once
//   add up; one left alone ends exactly on its point.
// - RotateTo turns the shorter way: the difference to the target is brought into -180..180,
//   so the end value may differ from the target by a whole turn (350 to 10 ends at 370).
// - Opacity, colour bytes and percentages land exactly on the target at t = 1. Between the ends
//   bytes are rounded towards the start value, so a target opacity (a state code such as 253)
//   appears only when the fade is over.
// - Animate shows frame i of a loop once the loop's time reaches i/frames (frame 0 at its first
//   update) and keeps the last frame at the end; with restoreOriginalFrame the sprite's earlier
//   picture comes back when the action is stopped.
// - Actions that need a Sprite (Animate) or a ProgressTimer (ProgressTo, ProgressFromTo) do
//   nothing on other nodes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/Types.h"

namespace engine {

// Control points of a cardinal spline. Indexes past either end read the nearest point.
class PointArray : public Ref {
  public:
    static PointArray* create(size_t capacity);
    void addControlPoint(const Vec2& point) { points_.push_back(point); }
    size_t count() const { return points_.size(); }
    // The point at `index`, clamped to the array; (0, 0) when the array is empty.
    Vec2 getControlPointAtIndex(long index) const;
    const std::vector<Vec2>& getControlPoints() const { return points_; }
    PointArray* clone() const;
    PointArray* reverse() const;

  protected:
    PointArray() = default;

  private:
    std::vector<Vec2> points_;
};

// Base of the position actions: places the node on its path plus the drift others added.
class PositionAction : public ActionInterval {
  public:
    void startWithTarget(Node* target) override;

  protected:
    // Puts the node at `pathPoint` shifted by whatever moved it since the last placement.
    void placeAt(const Vec2& pathPoint);

    Vec2 start_;

  private:
    Vec2 previous_;
    Vec2 drift_;
};

class MoveBy : public PositionAction {
  public:
    static MoveBy* create(double duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

  protected:
    MoveBy() = default;
    Vec2 delta_;
    Vec2 end_;
};

class MoveTo : public MoveBy {
  public:
    static MoveTo* create(double duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    MoveTo* clone() const override;
    MoveTo* reverse() const override { return clone(); }

  private:
    MoveTo() = default;
    Vec2 to_;
};

// Hops `jumps` times of `height` while going by `delta`.
class JumpBy : public PositionAction {
  public:
    static JumpBy* create(double duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;

  protected:
    JumpBy() = default;
    Vec2 delta_;
    Vec2 end_;
    float height_ = 0;
    int jumps_ = 1;
};

class JumpTo : public JumpBy {
  public:
    static JumpTo* create(double duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    JumpTo* clone() const override;
    JumpTo* reverse() const override { return clone(); }

  private:
    JumpTo() = default;
    Vec2 to_;
};

// A cubic Bézier curve from the start through two control points to the end.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

// Control points and end relative to the node's start.
class BezierBy : public PositionAction {
  public:
    static BezierBy* create(double duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    BezierBy* clone() const override;
    BezierBy* reverse() const override;

  protected:
    BezierBy() = default;
    BezierConfig config_;
    BezierConfig relative_;
    Vec2 end_;
};

// Control points and end in the parent's space.
class BezierTo : public BezierBy {
  public:
    static BezierTo* create(double duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    BezierTo* clone() const override;
    BezierTo* reverse() const override { return clone(); }

  private:
    BezierTo() = default;
};

// Runs through every control point (in the parent's space) in equal shares of the duration.
// Tension 0 is a Catmull-Rom curve; 1 gives straight lines.
class CardinalSplineTo : public PositionAction {
  public:
    static CardinalSplineTo* create(double duration, PointArray* points, float tension);
    void update(double t) override;
    CardinalSplineTo* clone() const override;
    CardinalSplineTo* reverse() const override;
    PointArray* getPoints() const { return points_.get(); }

  protected:
    CardinalSplineTo() = default;
    // Where the path is at t, before the drift; splines relative to the start add it here.
    virtual Vec2 pathPoint(const Vec2& onCurve) const { return onCurve; }

    RefPtr<PointArray> points_;
    float tension_ = 0;
};

// As CardinalSplineTo, with control points relative to the node's start.
class CardinalSplineBy : public CardinalSplineTo {
  public:
    static CardinalSplineBy* create(double duration, PointArray* points, float tension);
    CardinalSplineBy* clone() const override;
    CardinalSplineBy* reverse() const override;

  private:
    CardinalSplineBy() = default;
    Vec2 pathPoint(const Vec2& onCurve) const override { return start_ + onCurve; }
};

// The point at `t` (0..1) of the segment p1..p2 of a cardinal spline through p0..p3.
Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension,
                      double t);

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(double duration, float scale);
    static ScaleTo* create(double duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override { return clone(); }

  protected:
    ScaleTo() = default;
    float startX_ = 1, startY_ = 1;
    float endX_ = 1, endY_ = 1;
    float toX_ = 1, toY_ = 1;
};

// Multiplies the node's scale by the factors.
class ScaleBy : public ScaleTo {
  public:
    static ScaleBy* create(double duration, float scale);
    static ScaleBy* create(double duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;

  private:
    ScaleBy() = default;
};

class RotateTo : public ActionInterval {
  public:
    static RotateTo* create(double duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    RotateTo* clone() const override;
    RotateTo* reverse() const override { return clone(); }

  private:
    RotateTo() = default;
    float to_ = 0;
    float start_ = 0;
    float end_ = 0;
};

class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(double duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

  private:
    RotateBy() = default;
    float by_ = 0;
    float start_ = 0;
    float end_ = 0;
};

// From the node's opacity when it starts to `opacity`.
class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(double duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    FadeTo* clone() const override;
    FadeTo* reverse() const override { return clone(); }

  protected:
    FadeTo() = default;
    uint8_t from_ = 255;
    uint8_t to_ = 255;
    int fixedFrom_ = -1;  // fade-in starts from 0 and fade-out from 255, whatever the node shows
};

class FadeIn : public FadeTo {
  public:
    static FadeIn* create(double duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;

  private:
    FadeIn() = default;
};

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(double duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;

  private:
    FadeOut() = default;
};

// From the node's colour when it starts to a colour (Node::setColor).
class TintTo : public ActionInterval {
  public:
    static TintTo* create(double duration, uint8_t red, uint8_t green, uint8_t blue);
    static TintTo* create(double duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    TintTo* clone() const override;
    TintTo* reverse() const override { return clone(); }

  protected:
    TintTo() = default;
    Color3B from_;
    Color3B to_;
};

// Adds signed amounts to each channel; the sum is held within 0..255.
class TintBy : public TintTo {
  public:
    static TintBy* create(double duration, int16_t red, int16_t green, int16_t blue);
    void startWithTarget(Node* target) override;
    TintBy* clone() const override;
    TintBy* reverse() const override;

  private:
    TintBy() = default;
    int16_t dr_ = 0, dg_ = 0, db_ = 0;
};

// Waits; in a sequence it spaces the members out.
class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(double duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override { return clone(); }

  private:
    DelayTime() = default;
};

// Plays an Animation on a Sprite; lasts frames x delay x loops.
class Animate : public ActionInterval {
  public:
    static Animate* create(Animation* animation);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    void stop() override;
    Animate* clone() const override;
    Animate* reverse() const override;
    Animation* getAnimation() const { return animation_.get(); }

  private:
    Animate() = default;
    void show(size_t frame);

    RefPtr<Animation> animation_;
    RefPtr<Texture> original_;
    long shown_ = -1;  // index of the frame on the sprite, in frames counted over all loops
};

// Moves a ProgressTimer's percentage from `from` to `to`.
class ProgressFromTo : public ActionInterval {
  public:
    static ProgressFromTo* create(double duration, float fromPercentage, float toPercentage);
    void update(double t) override;
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;

  protected:
    ProgressFromTo() = default;
    float from_ = 0;
    float to_ = 0;
};

// From the timer's percentage when it starts to `to`.
class ProgressTo : public ProgressFromTo {
  public:
    static ProgressTo* create(double duration, float toPercentage);
    void startWithTarget(Node* target) override;
    ProgressTo* clone() const override;
    ProgressTo* reverse() const override { return clone(); }

  private:
    ProgressTo() = default;
};

}  // namespace engine
