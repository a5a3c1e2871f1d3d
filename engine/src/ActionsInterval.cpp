/*
 * Actions that change a node over a duration. startWithTarget records the node's current state and
 * works out the end value, then update(t) computes the value for that progress from those two, so
 * a restart begins from wherever the node is by then. Position actions all write through placeAt,
 * which keeps movement made by others. The classes that aim at an absolute value and those that
 * apply a relative change mostly share one update and differ in how the start fills the end.
 * Configured values stay untouched by a run, since clone and reverse read them.
 */
#include "engine/ActionsInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"

namespace engine {

namespace {

template <class T>
T* autoreleased(T* action, double duration) {
    action->setDuration(duration);
    action->autorelease();
    return action;
}

// Returns `to` itself at the end, because from + (to - from) can miss it by a rounding step.
// Values of t below 0 are not clamped: from 10 to 20, t = -0.1 gives 9.
float lerp(float from, float to, double t) {
    if (t >= 1) return to;
    return static_cast<float>(from + (static_cast<double>(to) - from) * t);
}

// Has no special case for the end, so callers switch to their stored end_ once t reaches 1.
Vec2 along(const Vec2& from, const Vec2& delta, double t) {
    return {static_cast<float>(from.x + delta.x * t), static_cast<float>(from.y + delta.y * t)};
}

// Rounded towards `from`, so `to` shows only at t = 1.
uint8_t byteBetween(uint8_t from, uint8_t to, double t) {
    if (t >= 1) return to;
    // Equal ends must leave here: the correction below would take 255 to 256, which wraps to 0 as
    // a byte.
    if (t <= 0 || from == to) return from;
    double v = from + (static_cast<double>(to) - from) * t;
    // Floor when rising and ceil when falling both lean towards the start: halfway, 0 to 255 gives
    // 127 and 255 to 0 gives 128.
    int b = static_cast<int>(from < to ? std::floor(v) : std::ceil(v));
    // For t just under 1 the double sum can round to `to` itself, so one step back keeps that
    // value for the end.
    if (b == to) b += from < to ? -1 : 1;
    return static_cast<uint8_t>(b);
}

uint8_t clampedByte(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

// --- PointArray

PointArray* PointArray::create(size_t capacity) {
    auto* points = new PointArray();
    // Only reserves memory; the array still starts without points.
    points->points_.reserve(capacity);
    points->autorelease();
    return points;
}

Vec2 PointArray::getControlPointAtIndex(long index) const {
    // Besides giving an empty array a defined answer, this keeps std::clamp from getting an upper
    // bound of -1 below its lower bound 0, which is undefined.
    if (points_.empty()) return {};
    long last = static_cast<long>(points_.size()) - 1;
    // Indexes past either end repeat the end point, which the spline relies on for its missing
    // neighbours: -1 gives point 0.
    return points_[static_cast<size_t>(std::clamp(index, 0L, last))];
}

PointArray* PointArray::clone() const {
    PointArray* copy = create(points_.size());
    copy->points_ = points_;
    return copy;
}

PointArray* PointArray::reverse() const {
    PointArray* copy = create(points_.size());
    copy->points_.assign(points_.rbegin(), points_.rend());
    return copy;
}

// --- PositionAction

void PositionAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both start equal so that the first placeAt sees no foreign movement, and the drift of an
    // earlier run is dropped.
    start_ = previous_ = target ? target->getPosition() : Vec2{};
    drift_ = {};
}

// Treats any change of position since the last call as someone else's movement and carries it
// along. If this action left the node at (10, 0) and it is now at (10, 5), drift grows by (0, 5)
// and a path point of (20, 0) becomes (20, 5). This lets several position actions run on one node
// together.
void PositionAction::placeAt(const Vec2& pathPoint) {
    if (!target_) return;
    drift_ += target_->getPosition() - previous_;
    target_->setPosition(pathPoint + drift_);
    // Read back rather than computed, so a position the node stores differently from the one given
    // is not counted as drift next time.
    previous_ = target_->getPosition();
}

// --- MoveBy, MoveTo

MoveBy* MoveBy::create(double duration, const Vec2& delta) {
    auto* move = new MoveBy();
    move->delta_ = delta;
    return autoreleased(move, duration);
}

void MoveBy::startWithTarget(Node* target) {
    PositionAction::startWithTarget(target);
    // Fixed once per run, after the base call has set start_, so the last update lands on this
    // exact sum.
    end_ = start_ + delta_;
}

void MoveBy::update(double t) {
    placeAt(t >= 1 ? end_ : along(start_, delta_, t));
}

MoveBy* MoveBy::clone() const {
    return create(duration_, delta_);
}
MoveBy* MoveBy::reverse() const {
    return create(duration_, -delta_);
}

MoveTo* MoveTo::create(double duration, const Vec2& position) {
    auto* move = new MoveTo();
    move->to_ = position;
    return autoreleased(move, duration);
}

void MoveTo::startWithTarget(Node* target) {
    PositionAction::startWithTarget(target);
    // Worked out at each start because it depends on where the node is; update is then the same as
    // for a relative move. end_ takes the given position directly, free of the rounding in start_
    // + delta_.
    delta_ = to_ - start_;
    end_ = to_;
}

MoveTo* MoveTo::clone() const {
    return create(duration_, to_);
}

// --- JumpBy, JumpTo

JumpBy* JumpBy::create(double duration, const Vec2& delta, float height, int jumps) {
    auto* jump = new JumpBy();
    jump->delta_ = delta;
    jump->height_ = height;
    jump->jumps_ = jumps;
    return autoreleased(jump, duration);
}

void JumpBy::startWithTarget(Node* target) {
    PositionAction::startWithTarget(target);
    end_ = start_ + delta_;
}

void JumpBy::update(double t) {
    if (t >= 1) return placeAt(end_);
    // Progress within the current jump. With 2 jumps, t = 0.25 gives 0.5 and t = 0.5 gives 0,
    // which is back on the ground line.
    double hop = std::fmod(t * jumps_, 1.0);
    Vec2 p = along(start_, delta_, t);
    // 4 * hop * (1 - hop) is 0 at both ends of a jump and 1 in its middle, so height_ is the peak
    // above the straight line.
    p.y += static_cast<float>(height_ * 4 * hop * (1 - hop));
    placeAt(p);
}

JumpBy* JumpBy::clone() const {
    return create(duration_, delta_, height_, jumps_);
}
JumpBy* JumpBy::reverse() const {
    // The arc is symmetric in time, so only the direction changes and the height keeps its sign.
    return create(duration_, -delta_, height_, jumps_);
}

JumpTo* JumpTo::create(double duration, const Vec2& position, float height, int jumps) {
    auto* jump = new JumpTo();
    jump->to_ = position;
    jump->height_ = height;
    jump->jumps_ = jumps;
    return autoreleased(jump, duration);
}

void JumpTo::startWithTarget(Node* target) {
    PositionAction::startWithTarget(target);
    delta_ = to_ - start_;
    end_ = to_;
}

JumpTo* JumpTo::clone() const {
    return create(duration_, to_, height_, jumps_);
}

// --- BezierBy, BezierTo

namespace {

// Cubic Bezier in one coordinate: a and d are the ends, b and c the control values. The four
// weights add up to 1.
double bezierAt(double a, double b, double c, double d, double t) {
    double u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

}  // namespace

BezierBy* BezierBy::create(double duration, const BezierConfig& config) {
    auto* curve = new BezierBy();
    curve->config_ = config;
    return autoreleased(curve, duration);
}

void BezierBy::startWithTarget(Node* target) {
    PositionAction::startWithTarget(target);
    // update reads relative_, not config_, so that BezierTo can fill it with converted points and
    // share the same update.
    relative_ = config_;
    end_ = start_ + config_.endPosition;
}

void BezierBy::update(double t) {
    const BezierConfig& c = relative_;
    if (t >= 1) return placeAt(end_);
    // The curve is relative to the start, hence the 0 as first point; start_ is added afterwards.
    double x = bezierAt(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t);
    double y = bezierAt(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t);
    placeAt(start_ + Vec2{static_cast<float>(x), static_cast<float>(y)});
}

BezierBy* BezierBy::clone() const {
    return create(duration_, config_);
}

BezierBy* BezierBy::reverse() const {
    const BezierConfig& c = config_;
    // The old end becomes the origin and the control points swap places. End (100, 0) with
    // controls (20, 50) and (80, 50) turns into end (-100, 0) with controls (-20, 50) and (-80,
    // 50).
    BezierConfig back{-c.endPosition, c.controlPoint_2 - c.endPosition,
                      c.controlPoint_1 - c.endPosition};
    return create(duration_, back);
}

BezierTo* BezierTo::create(double duration, const BezierConfig& config) {
    auto* curve = new BezierTo();
    curve->config_ = config;
    return autoreleased(curve, duration);
}

void BezierTo::startWithTarget(Node* target) {
    PositionAction::startWithTarget(target);
    // config_ holds absolute points and stays as given, so a clone or a later run from another
    // position converts them afresh.
    relative_ = {config_.endPosition - start_, config_.controlPoint_1 - start_,
                 config_.controlPoint_2 - start_};
    end_ = config_.endPosition;
}

BezierTo* BezierTo::clone() const {
    return create(duration_, config_);
}

// --- CardinalSplineTo, CardinalSplineBy

Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension,
                      double t) {
    double t2 = t * t;
    double t3 = t2 * t;
    // A tension of 0 gives 0.5, the Catmull-Rom spline. A tension of 1 gives 0, which removes the
    // outer points and leaves a straight line from p1 to p2.
    double s = (1.0 - tension) / 2;
    // The weights add up to 1 for any tension. At t = 0 only b2 is left and at t = 1 only b3, so
    // the curve passes through p1 and p2 and segments join without gaps.
    double b1 = s * (-t3 + 2 * t2 - t);
    double b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    double b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    double b4 = s * (t3 - t2);
    double x = p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4;
    double y = p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4;
    return {static_cast<float>(x), static_cast<float>(y)};
}

CardinalSplineTo* CardinalSplineTo::create(double duration, PointArray* points, float tension) {
    auto* spline = new CardinalSplineTo();
    // points_ is thus never null after create, and update can dereference it. The caller's array
    // is used directly, not copied, so later changes to it alter the path.
    spline->points_ = points ? points : PointArray::create(0);
    spline->tension_ = tension;
    return autoreleased(spline, duration);
}

void CardinalSplineTo::update(double t) {
    const PointArray& pts = *points_;
    size_t n = pts.count();
    if (n == 0) return;
    // A single point has no segment to interpolate; past this line there are at least two, so n -
    // 2 below cannot be negative.
    if (t >= 1 || n == 1) return placeAt(pathPoint(pts.getControlPointAtIndex(long(n) - 1)));
    // Equal shares of t per segment: segment i runs from point i to point i + 1.
    double scaled = std::max(0.0, t) * static_cast<double>(n - 1);
    // Four points make three segments: t = 0.5 gives 1.5, so segment 1 at local 0.5. The cap keeps
    // a product rounded up to n - 1 inside the last segment.
    long i = std::min(static_cast<long>(scaled), static_cast<long>(n) - 2);
    double local = scaled - static_cast<double>(i);
    Vec2 p = cardinalSplineAt(pts.getControlPointAtIndex(i - 1), pts.getControlPointAtIndex(i),
                              pts.getControlPointAtIndex(i + 1), pts.getControlPointAtIndex(i + 2),
                              tension_, local);
    placeAt(pathPoint(p));
}

CardinalSplineTo* CardinalSplineTo::clone() const {
    // The points are copied, so editing one action's array leaves its clone alone.
    return create(duration_, points_->clone(), tension_);
}

CardinalSplineTo* CardinalSplineTo::reverse() const {
    return create(duration_, points_->reverse(), tension_);
}

CardinalSplineBy* CardinalSplineBy::create(double duration, PointArray* points, float tension) {
    auto* spline = new CardinalSplineBy();
    spline->points_ = points ? points : PointArray::create(0);
    spline->tension_ = tension;
    return autoreleased(spline, duration);
}

CardinalSplineBy* CardinalSplineBy::clone() const {
    return create(duration_, points_->clone(), tension_);
}

// Back along the same curve from its end: each point relative to the last one.
CardinalSplineBy* CardinalSplineBy::reverse() const {
    const std::vector<Vec2>& pts = points_->getControlPoints();
    PointArray* back = PointArray::create(pts.size());
    // Points (0, 0), (10, 0), (10, 20) become (0, 0), (0, -20), (-10, -20). The test is needed
    // because back() on an empty vector is undefined.
    Vec2 last = pts.empty() ? Vec2{} : pts.back();
    for (auto it = pts.rbegin(); it != pts.rend(); ++it) back->addControlPoint(*it - last);
    return create(duration_, back, tension_);
}

// --- ScaleTo, ScaleBy

ScaleTo* ScaleTo::create(double duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(double duration, float scaleX, float scaleY) {
    auto* scale = new ScaleTo();
    scale->toX_ = scaleX;
    scale->toY_ = scaleY;
    return autoreleased(scale, duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target ? target->getScaleX() : 1;
    startY_ = target ? target->getScaleY() : 1;
    // Kept apart from toX_ and toY_ so that ScaleBy can replace the end and still hold its factors
    // for the next start or clone.
    endX_ = toX_;
    endY_ = toY_;
}

void ScaleTo::update(double t) {
    if (!target_) return;
    target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

ScaleTo* ScaleTo::clone() const {
    return create(duration_, toX_, toY_);
}

ScaleBy* ScaleBy::create(double duration, float scale) {
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(double duration, float scaleX, float scaleY) {
    auto* scale = new ScaleBy();
    scale->toX_ = scaleX;
    scale->toY_ = scaleY;
    return autoreleased(scale, duration);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Needs the start scale from the base call and overwrites the end it set: a node at 2 with
    // factor 1.5 ends at 3.
    endX_ = startX_ * toX_;
    endY_ = startY_ * toY_;
}

ScaleBy* ScaleBy::clone() const {
    return create(duration_, toX_, toY_);
}
ScaleBy* ScaleBy::reverse() const {
    // Undoes the factor, 2 becoming 0.5, so it takes nonzero factors.
    return create(duration_, 1 / toX_, 1 / toY_);
}

// --- RotateTo, RotateBy

RotateTo* RotateTo::create(double duration, float degrees) {
    auto* rotate = new RotateTo();
    rotate->to_ = degrees;
    return autoreleased(rotate, duration);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Within one turn of zero, so the difference below needs one correction at most.
    start_ = target ? std::fmod(target->getRotation(), 360.0f) : 0;
    // Picks the way round: from 350 to 10 the difference is -340, corrected to 20, so the node
    // turns on to 370 instead of back through 340 degrees.
    float diff = to_ - start_;
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    end_ = start_ + diff;
    // Land on the target itself when the turn needs no wrap, whatever the rounding of diff.
    if (std::fabs(end_ - to_) < 1e-3f) end_ = to_;
}

void RotateTo::update(double t) {
    if (target_) target_->setRotation(lerp(start_, end_, t));
}

RotateTo* RotateTo::clone() const {
    return create(duration_, to_);
}

RotateBy* RotateBy::create(double duration, float degrees) {
    auto* rotate = new RotateBy();
    rotate->by_ = degrees;
    return autoreleased(rotate, duration);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target ? target->getRotation() : 0;
    // No wrapping here, so 720 degrees means two full turns.
    end_ = start_ + by_;
}

void RotateBy::update(double t) {
    if (target_) target_->setRotation(lerp(start_, end_, t));
}

RotateBy* RotateBy::clone() const {
    return create(duration_, by_);
}
RotateBy* RotateBy::reverse() const {
    return create(duration_, -by_);
}

// --- FadeTo, FadeIn, FadeOut

FadeTo* FadeTo::create(double duration, uint8_t opacity) {
    auto* fade = new FadeTo();
    fade->to_ = opacity;
    return autoreleased(fade, duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A negative fixedFrom_ means starting at the node's own opacity. FadeIn and FadeOut set it to
    // 0 and 255, so they start there whatever the node shows.
    from_ =
        fixedFrom_ >= 0 ? static_cast<uint8_t>(fixedFrom_) : (target ? target->getOpacity() : 255);
}

void FadeTo::update(double t) {
    if (target_) target_->setOpacity(byteBetween(from_, to_, t));
}

FadeTo* FadeTo::clone() const {
    return create(duration_, to_);
}

FadeIn* FadeIn::create(double duration) {
    auto* fade = new FadeIn();
    fade->to_ = 255;
    fade->fixedFrom_ = 0;
    return autoreleased(fade, duration);
}

// Goes through its own create because FadeTo::clone passes on only the end value and would lose
// the fixed start.
FadeIn* FadeIn::clone() const {
    return create(duration_);
}
FadeTo* FadeIn::reverse() const {
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(double duration) {
    auto* fade = new FadeOut();
    fade->to_ = 0;
    fade->fixedFrom_ = 255;
    return autoreleased(fade, duration);
}

FadeOut* FadeOut::clone() const {
    return create(duration_);
}
FadeTo* FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

// --- TintTo, TintBy

TintTo* TintTo::create(double duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B{red, green, blue});
}

TintTo* TintTo::create(double duration, const Color3B& color) {
    auto* tint = new TintTo();
    tint->to_ = color;
    return autoreleased(tint, duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target ? target->getColor() : Color3B{};
}

void TintTo::update(double t) {
    if (!target_) return;
    target_->setColor({byteBetween(from_.r, to_.r, t), byteBetween(from_.g, to_.g, t),
                       byteBetween(from_.b, to_.b, t)});
}

TintTo* TintTo::clone() const {
    return create(duration_, to_);
}

TintBy* TintBy::create(double duration, int16_t red, int16_t green, int16_t blue) {
    auto* tint = new TintBy();
    tint->dr_ = red;
    tint->dg_ = green;
    tint->db_ = blue;
    return autoreleased(tint, duration);
}

void TintBy::startWithTarget(Node* target) {
    TintTo::startWithTarget(target);
    // The sums are made in int, so they cannot wrap before the clamp: 200 + 100 gives 300 and then
    // 255.
    to_ = {clampedByte(from_.r + dr_), clampedByte(from_.g + dg_), clampedByte(from_.b + db_)};
}

TintBy* TintBy::clone() const {
    return create(duration_, dr_, dg_, db_);
}

TintBy* TintBy::reverse() const {
    // Negates the requested change, not the one left after clamping: 200 + 100 stops at 255, and
    // the reverse from there goes to 155.
    return create(duration_, static_cast<int16_t>(-dr_), static_cast<int16_t>(-dg_),
                  static_cast<int16_t>(-db_));
}

// --- DelayTime

DelayTime* DelayTime::create(double duration) {
    return autoreleased(new DelayTime(), duration);
}
DelayTime* DelayTime::clone() const {
    return create(duration_);
}

// --- Animate

Animate* Animate::create(Animation* animation) {
    auto* animate = new Animate();
    animate->animation_ = animation;
    // The duration is read once here. A missing animation gets 0, and update then returns at once.
    return autoreleased(animate, animation ? animation->getDuration() : 0);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<Sprite*>(target);
    original_ = sprite ? sprite->getTexture() : nullptr;
    // No real count is -1, so the first update shows its frame.
    shown_ = -1;
}

void Animate::update(double t) {
    if (!animation_ || animation_->getFrames().empty()) return;
    size_t frames = animation_->getFrames().size();
    // Handled apart because the count at the end can be a full number of loops, whose remainder
    // would be frame 0.
    if (t >= 1) return show(frames - 1);
    // Frames counted over all loops; the slack absorbs frame times summed from 1/60.
    double perFrame = animation_->getDelayPerUnit();
    // With four frames of 0.1 over 0.8, t = 0.625 gives 0.5 elapsed, a count of 5 and frame 5 % 4
    // = 1. A delay of 0 or less stays on frame 0 until the end.
    double elapsed = std::max(0.0, t) * duration_;
    long counted = perFrame > 0 ? static_cast<long>(elapsed / perFrame + 1e-6) : 0;
    if (counted == shown_) return;
    shown_ = counted;
    show(static_cast<size_t>(counted) % frames);
}

void Animate::show(size_t frame) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    Texture* texture = animation_->getFrames()[frame].get();
    if (sprite && sprite->getTexture() != texture) sprite->setTexture(texture);
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    // Comes before the base stop because it needs target_. Clearing original_ afterwards means a
    // second stop restores nothing.
    if (sprite && animation_ && animation_->getRestoreOriginalFrame() && original_)
        sprite->setTexture(original_.get());
    original_ = nullptr;
    ActionInterval::stop();
}

Animate* Animate::clone() const {
    // The clone shares the Animation object, whereas reverse builds a new one.
    return create(animation_.get());
}

Animate* Animate::reverse() const {
    if (!animation_) return clone();
    Animation* back = Animation::create();
    const auto& frames = animation_->getFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        back->addSpriteFrameWithTexture(it->get());
    // These settings must be in place before create, which takes the duration from the new
    // animation.
    back->setDelayPerUnit(animation_->getDelayPerUnit());
    back->setLoops(animation_->getLoops());
    back->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(back);
}

// --- ProgressFromTo, ProgressTo

ProgressFromTo* ProgressFromTo::create(double duration, float fromPercentage, float toPercentage) {
    auto* progress = new ProgressFromTo();
    progress->from_ = fromPercentage;
    progress->to_ = toPercentage;
    return autoreleased(progress, duration);
}

void ProgressFromTo::update(double t) {
    // A target of another type, or none, fails the cast and is left alone.
    if (auto* timer = dynamic_cast<ProgressTimer*>(target_))
        timer->setPercentage(lerp(from_, to_, t));
}

ProgressFromTo* ProgressFromTo::clone() const {
    return create(duration_, from_, to_);
}
ProgressFromTo* ProgressFromTo::reverse() const {
    return create(duration_, to_, from_);
}

ProgressTo* ProgressTo::create(double duration, float toPercentage) {
    auto* progress = new ProgressTo();
    progress->to_ = toPercentage;
    return autoreleased(progress, duration);
}

// from_ is not a parameter here but the percentage found at each start, so a rerun continues from
// what the timer shows.
void ProgressTo::startWithTarget(Node* target) {
    ProgressFromTo::startWithTarget(target);
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    from_ = timer ? timer->getPercentage() : 0;
}

ProgressTo* ProgressTo::clone() const {
    return create(duration_, to_);
}

}  // namespace engine
