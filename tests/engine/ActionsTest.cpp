// What the actions do to a node: end values, paths, curves, frames, counts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Node.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::stepFrames;

namespace {

// Checks what actions do to the nodes they run on: where they land, what they show on the way and
// how often they call back. Tables pair a builder with the result expected after a given number of
// frames, at 60 frames a second, and one test walks through each table. Most tests run actions
// through the frame loop, while the spline and ease tests call the action or its curve directly to
// reach exact points in time. Landing values are mostly compared for equality, values on the way
// with a small tolerance.
class ActionsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    // A fresh node in the scene at a known state.
    Node* freshNode() {
        node->removeFromParent();
        node = Node::create();
        // The starting values are part of the expected results: the "by" cases add to (3, 7),
        // multiply 0.3 and turn on from 10. The node also begins fully transparent, so a fade in
        // has the whole range to cover.
        node->setPosition(3, 7);
        node->setScale(0.3f);
        node->setRotation(10);
        node->setOpacity(0);
        node->setColor({200, 100, 0});
        scene->addChild(node);
        return node;
    }
    Node* node = nullptr;
};

// --- end values

struct EndCase {
    // One action and the state it must leave. The frame count is the duration times 60, with 1 for
    // instant actions, so the action has to be over in exactly that frame.
    const char* name;
    std::function<Action*()> build;
    int frames;
    std::function<void(const Node&)> expect;
};

// Exact comparison on purpose: a position that is only close to the target fails.
void expectAt(const Node& n, Vec2 p) {
    EXPECT_EQ(n.getPosition().x, p.x);
    EXPECT_EQ(n.getPosition().y, p.y);
}

// Neither coordinate has an exact binary form, so an end position that picks up rounding on the
// way is likely to miss it.
const Vec2 kSpot{321.37f, -17.29f};

PointArray* path(std::initializer_list<Vec2> points) {
    PointArray* a = PointArray::create(points.size());
    for (const Vec2& p : points) a->addControlPoint(p);
    return a;
}

// Targets are chosen to show up small errors: 253 rather than 255, or 47.3 degrees. Rotating by
// -400 from 10 must give -390, so the angle is not wrapped into one turn.
const EndCase kEndCases[] = {
    {"move to", [] { return MoveTo::create(0.5, kSpot); }, 30,
     [](const Node& n) { expectAt(n, kSpot); }},
    {"move by", [] { return MoveBy::create(0.5, kSpot); }, 30,
     [](const Node& n) {
         // The sum is done in Vec2 arithmetic, so the action must produce the same rounded result
         // as a single addition.
         expectAt(n, Vec2{3, 7} + kSpot);
     }},
    {"jump to", [] { return JumpTo::create(0.5, kSpot, 80, 3); }, 30,
     [](const Node& n) { expectAt(n, kSpot); }},
    {"jump by", [] { return JumpBy::create(0.5, kSpot, 80, 2); }, 30,
     [](const Node& n) {
         expectAt(n, Vec2{3, 7} + kSpot);
     }},
    {"bezier to",
     [] {
         // The end point comes first, followed by the two control points; the node must land on
         // the first.
         return BezierTo::create(0.5, {kSpot, {0, 500}, {400, 500}});
     },
     30, [](const Node& n) { expectAt(n, kSpot); }},
    {"cardinal spline to",
     [] {
         // The first control point equals the fresh node's position, so the path begins where the
         // node stands.
         return CardinalSplineTo::create(0.5, path({{3, 7}, {90, 40}, kSpot}), 0);
     },
     30, [](const Node& n) { expectAt(n, kSpot); }},
    {"place", [] { return Place::create(kSpot); }, 1, [](const Node& n) { expectAt(n, kSpot); }},
    {"scale to", [] { return ScaleTo::create(0.3, 1.37f); }, 18,
     [](const Node& n) {
         EXPECT_EQ(n.getScaleX(), 1.37f);
         EXPECT_EQ(n.getScaleY(), 1.37f);
     }},
    {"scale to x and y", [] { return ScaleTo::create(0.3, 1.1f, 0.88f); }, 18,
     [](const Node& n) {
         EXPECT_EQ(n.getScaleX(), 1.1f);
         EXPECT_EQ(n.getScaleY(), 0.88f);
     }},
    {"scale by", [] { return ScaleBy::create(0.3, 3, 0.5f); }, 18,
     [](const Node& n) {
         // The factors apply to the starting scale of 0.3, so x goes to 0.9 and y to 0.15. The
         // expected values are float products, to match bit for bit.
         EXPECT_EQ(n.getScaleX(), 0.3f * 3);
         EXPECT_EQ(n.getScaleY(), 0.3f * 0.5f);
     }},
    {"rotate to", [] { return RotateTo::create(0.2, 47.3f); }, 12,
     [](const Node& n) { EXPECT_EQ(n.getRotation(), 47.3f); }},
    {"rotate by", [] { return RotateBy::create(0.2, -400); }, 12,
     [](const Node& n) { EXPECT_EQ(n.getRotation(), -390.0f); }},
    {"fade to 253", [] { return FadeTo::create(0.1, 253); }, 6,
     [](const Node& n) { EXPECT_EQ(n.getOpacity(), 253); }},
    {"fade in", [] { return FadeIn::create(0.1); }, 6,
     [](const Node& n) { EXPECT_EQ(n.getOpacity(), 255); }},
    {"fade in of no time", [] { return FadeIn::create(0); }, 1,
     [](const Node& n) { EXPECT_EQ(n.getOpacity(), 255); }},
    {"fade out after fade in",
     [] { return Sequence::create(FadeIn::create(0.1), FadeOut::create(0.1)); }, 12,
     [](const Node& n) { EXPECT_EQ(n.getOpacity(), 0); }},
    {"tint to", [] { return TintTo::create(0.1, 1, 2, 254); }, 6,
     [](const Node& n) {
         EXPECT_EQ(n.getColor(), (Color3B{1, 2, 254}));
     }},
    {"tint by, held within a byte", [] { return TintBy::create(0.1, 100, -1, -5); }, 6,
     [](const Node& n) {
         // The fresh node's colour is (200, 100, 0): 200 + 100 is held at 255, 100 - 1 gives 99,
         // and 0 - 5 is held at 0.
         EXPECT_EQ(n.getColor(), (Color3B{255, 99, 0}));
     }},
    {"hide", [] { return Hide::create(); }, 1, [](const Node& n) { EXPECT_FALSE(n.isVisible()); }},
    {"hide then show", [] { return Sequence::create(Hide::create(), Show::create()); }, 1,
     [](const Node& n) { EXPECT_TRUE(n.isVisible()); }},
    {"toggle twice",
     [] { return Sequence::create(ToggleVisibility::create(), ToggleVisibility::create()); }, 1,
     [](const Node& n) { EXPECT_TRUE(n.isVisible()); }},
    {"ease back out of a move", [] { return EaseBackOut::create(MoveTo::create(0.5, kSpot)); }, 30,
     [](const Node& n) { expectAt(n, kSpot); }},
    {"ease back in of a fade", [] { return EaseBackIn::create(FadeTo::create(0.5, 253)); }, 30,
     [](const Node& n) { EXPECT_EQ(n.getOpacity(), 253); }},
    {"ease elastic out of a scale",
     [] { return EaseElasticOut::create(ScaleTo::create(0.5, 1.37f)); }, 30,
     [](const Node& n) { EXPECT_EQ(n.getScale(), 1.37f); }},
    {"ease bounce in of a rotation",
     [] { return EaseBounceIn::create(RotateTo::create(0.5, 47.3f)); }, 30,
     [](const Node& n) { EXPECT_EQ(n.getRotation(), 47.3f); }},
    {"ease in of rate 2.5 of a move",
     [] { return EaseIn::create(MoveTo::create(0.5, kSpot), 2.5); }, 30,
     [](const Node& n) { expectAt(n, kSpot); }},
    {"ease exponential in of a move",
     [] { return EaseExponentialIn::create(MoveTo::create(0.5, kSpot)); }, 30,
     [](const Node& n) { expectAt(n, kSpot); }},
    {"ease sine in-out of a fade", [] { return EaseSineInOut::create(FadeTo::create(0.5, 253)); },
     30, [](const Node& n) { EXPECT_EQ(n.getOpacity(), 253); }},
};

TEST_F(ActionsTest, ActionsLandExactlyOnTheirEndValues) {
    for (const EndCase& c : kEndCases) {
        SCOPED_TRACE(c.name);
        Node* n = freshNode();
        n->runAction(c.build());
        stepFrames(c.frames);
        // Besides landing, the action must also have finished and left the node by this frame.
        EXPECT_EQ(n->numberOfRunningActions(), 0u);
        c.expect(*n);
    }
}

TEST_F(ActionsTest, TheTargetOpacityShowsOnlyWhenTheFadeIsOver) {
    struct Case {
        uint8_t from, to;
    };
    // Short fades are the hard ones. From 10 to 11 there is no value between, so the node must
    // show 10 for five frames and 11 in the sixth; plain rounding would reach 11 about halfway.
    const Case kCases[] = {{255, 253}, {0, 255}, {255, 0}, {10, 11}, {254, 255}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        Node* n = freshNode();
        n->setOpacity(c.from);
        n->runAction(FadeTo::create(0.1, c.to));
        // The fade takes 6 frames, and this loop covers the five before the last.
        for (int frame = 1; frame < 6; ++frame) {
            stepFrames(1);
            EXPECT_NE(n->getOpacity(), c.to) << "frame " << frame;
            EXPECT_TRUE(n->getOpacity() >= std::min(c.from, c.to) &&
                        n->getOpacity() <= std::max(c.from, c.to));
        }
        stepFrames(1);
        EXPECT_EQ(n->getOpacity(), c.to);
    }
}

// --- position actions

TEST_F(ActionsTest, ConcurrentMovesAddUp) {
    node->setPosition(100, 100);
    node->runAction(MoveBy::create(0.5, {100, 0}));
    node->runAction(MoveBy::create(0.25, {0, -40}));
    node->runAction(JumpBy::create(0.5, {20, 0}, 30, 1));
    // Halfway, x has 50 from the first move and 10 from the jump. The shorter move has already
    // given its whole -40 in y, and the jump is at its top, adding 30.
    stepFrames(15);
    EXPECT_NEAR(node->getPositionX(), 100 + 50 + 10, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 100 - 40 + 30, 1e-3);
    stepFrames(15);
    EXPECT_NEAR(node->getPositionX(), 220, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 60, 1e-3);
}

TEST_F(ActionsTest, AMoveToAddsWhatElseMovedTheNodeMeanwhile) {
    node->setPosition(0, 0);
    node->runAction(MoveTo::create(0.5, {100, 0}));
    stepFrames(10);
    // The 25 added here survives to the end, so the action must add its own progress to the
    // current position instead of overwriting it.
    node->setPosition(node->getPositionX(), node->getPositionY() + 25);  // a drag
    stepFrames(20);
    expectAt(*node, {100, 25});
}

TEST_F(ActionsTest, AJumpHopsItsHeightAndLands) {
    node->setPosition(10, 20);
    node->runAction(JumpBy::create(1, {100, 0}, 50, 2));
    // Two hops in 60 frames make 30 frames a hop, so frame 15 is the first peak: a quarter of the
    // way across, 10 + 25 = 35, and 20 + 50 = 70 high.
    stepFrames(15);  // the top of the first hop
    EXPECT_NEAR(node->getPositionX(), 35, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 70, 1e-3);
    stepFrames(15);  // down between the hops
    EXPECT_NEAR(node->getPositionY(), 20, 1e-3);
    stepFrames(30);
    expectAt(*node, {110, 20});
}

TEST_F(ActionsTest, RotateToTurnsTheShorterWay) {
    struct Case {
        float from, to, end, half;
    };
    // The end may lie outside 0 to 360: from 350 to 10 the node turns 20 forward through 360 and
    // stops at 370. Whole turns in the start are dropped first, so 750 counts as 30 and is at 45
    // halfway to 60. An exact half turn from 180 to 0 goes down through 90.
    const Case kCases[] = {
        {0, 90, 90, 45},         {350, 10, 370, 360}, {10, 350, -10, 0}, {0, 270, -90, -45},
        {-170, 170, -190, -180}, {750, 60, 60, 45},   {180, 0, 0, 90},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        Node* n = freshNode();
        n->setRotation(c.from);
        n->runAction(RotateTo::create(0.5, c.to));
        stepFrames(15);
        EXPECT_NEAR(n->getRotation(), c.half, 1e-3);
        stepFrames(15);
        EXPECT_EQ(n->getRotation(), c.end);
    }
}

TEST_F(ActionsTest, CardinalSplinesPassThroughTheirPoints) {
    const std::vector<Vec2> points{{0, 0}, {100, 50}, {200, -30}, {260, 10}, {300, 0}};
    const float kTensions[] = {0, 0.5f, 1};
    for (float tension : kTensions) {
        for (bool relative : {false, true}) {
            SCOPED_TRACE("tension " + std::to_string(tension) + (relative ? " by" : " to"));
            PointArray* array = PointArray::create(points.size());
            for (const Vec2& p : points) array->addControlPoint(p);
            Node* n = freshNode();
            // The relative spline adds its points to the node's starting place, the absolute one
            // uses them as they are.
            const Vec2 origin = relative ? n->getPosition() : Vec2{};
            RefPtr<ActionInterval> spline =
                relative ? static_cast<ActionInterval*>(CardinalSplineBy::create(2, array, tension))
                         : CardinalSplineTo::create(2, array, tension);
            spline->startWithTarget(n);
            for (size_t i = 0; i < points.size(); ++i) {
                // The points are spread evenly over time: with five of them, point 1 is due at
                // 0.25 and point 4 at 1. Calling update directly hits these times without
                // depending on frame length.
                spline->update(static_cast<double>(i) / (points.size() - 1));
                EXPECT_NEAR(n->getPositionX(), origin.x + points[i].x, 1e-3) << "point " << i;
                EXPECT_NEAR(n->getPositionY(), origin.y + points[i].y, 1e-3) << "point " << i;
            }
            // Points on the way may be off by 0.001, but the last must be met exactly.
            expectAt(*n, origin + points.back());
        }
    }
}

TEST_F(ActionsTest, ASplineWithTooFewPointsStaysPut) {
    node->setPosition(5, 5);
    // An empty array and a null one both leave the node alone, and neither may crash.
    node->runAction(CardinalSplineTo::create(0.1, PointArray::create(0), 0));
    node->runAction(CardinalSplineBy::create(0.1, nullptr, 0));
    stepFrames(10);
    expectAt(*node, {5, 5});
    // A single point is enough to move the node: it ends on that point.
    node->runAction(CardinalSplineTo::create(0.1, path({{40, 50}}), 0));
    stepFrames(10);
    expectAt(*node, {40, 50});
}

// --- eases

TEST_F(ActionsTest, EaseCurvesFollowTheirFormulas) {
    // The closure holds a plain pointer, so it is usable only while the ease is alive.
    auto curve = [](ActionEase* e) { return [e](double t) { return e->ease(t); }; };
    auto move = [] { return MoveBy::create(1, {1, 0}); };
    struct Case {
        const char* name;
        std::function<double(double)> ease;
        double t, expected;
    };
    // The overshoot is read from the engine, so the back cases check the shape of the curve, t * t
    // * ((s + 1) * t - s), whatever the constant is.
    const double s = easing::kBackOvershoot;
    // Each time is picked so that the result can be worked out by hand. Rate 2 squares t on the
    // way in, 0.5 to 0.25, and takes the root on the way out, 0.25 to 0.5. Exponential in at 0.9
    // is 2 to the power -1. Elastic out at 0.3 is 1 + 0.125 * sin(270 degrees), so 0.875.
    const Case kCases[] = {
        {"in rate 2", curve(EaseIn::create(move(), 2)), 0.5, 0.25},
        {"out rate 2", curve(EaseOut::create(move(), 2)), 0.25, 0.5},
        {"in-out rate 2, first half", curve(EaseInOut::create(move(), 2)), 0.25, 0.125},
        {"in-out rate 2, second half", curve(EaseInOut::create(move(), 2)), 0.75, 0.875},
        {"back in", easing::backIn, 0.5, 0.25 * ((s + 1) * 0.5 - s)},
        {"back out", easing::backOut, 0.5, 0.25 * ((s + 1) * -0.5 + s) + 1},
        {"back in-out middle", easing::backInOut, 0.5, 0.5},
        {"bounce out first landing", easing::bounceOut, 1 / 2.75, 1},
        {"bounce in mirrors bounce out", easing::bounceIn, 0.3, 1 - easing::bounceOut(0.7)},
        {"bounce in-out middle", easing::bounceInOut, 0.5, 0.5},
        {"sine in", easing::sineIn, 0.5, 1 - std::sqrt(0.5)},
        {"sine out", easing::sineOut, 0.5, std::sqrt(0.5)},
        {"sine in-out middle", easing::sineInOut, 0.5, 0.5},
        {"exponential in", easing::exponentialIn, 0.9, 0.5},
        {"exponential out", easing::exponentialOut, 0.1, 0.5},
        {"elastic out after one period", curve(EaseElasticOut::create(move())), 0.3,
         1 + std::pow(2, -3) * std::sin(0.75 * 2 * M_PI)},
    };
    for (const Case& c : kCases) EXPECT_NEAR(c.ease(c.t), c.expected, 1e-9) << c.name;
}

TEST_F(ActionsTest, EveryEaseHandsItsInnerActionExactlyZeroAndOne) {
    // The inner move covers one unit in x, so the node's distance from its start is the eased
    // value itself.
    auto move = [] { return MoveBy::create(1, {1, 0}); };
    std::vector<ActionEase*> eases = {
        EaseIn::create(move(), 3),
        EaseOut::create(move(), 3),
        EaseInOut::create(move(), 3),
        EaseBackIn::create(move()),
        EaseBackOut::create(move()),
        EaseBackInOut::create(move()),
        EaseBounceIn::create(move()),
        EaseBounceOut::create(move()),
        EaseBounceInOut::create(move()),
        EaseElasticIn::create(move()),
        EaseElasticOut::create(move(), 0.45),
        EaseSineIn::create(move()),
        EaseSineOut::create(move()),
        EaseSineInOut::create(move()),
        EaseExponentialIn::create(move()),
        EaseExponentialOut::create(move()),
    };
    for (size_t i = 0; i < eases.size(); ++i) {
        SCOPED_TRACE("ease " + std::to_string(i));
        Node* n = freshNode();
        // Starting from 0.1 instead of 0 also shows that update(0) leaves the starting position
        // bit for bit as it was.
        n->setPosition(0.1f, 0);
        eases[i]->startWithTarget(n);
        eases[i]->update(0);
        EXPECT_EQ(n->getPositionX(), 0.1f);
        eases[i]->update(1);
        EXPECT_EQ(n->getPositionX(), 0.1f + 1);
        // The curves meet their ends without a jump.
        EXPECT_NEAR(eases[i]->ease(1e-7), 0, 1e-2);
        // The tolerance is wide because the exponential curves do not quite reach their ends: just
        // after 0 the formula gives about 2 to the power -10, roughly 0.001, and the exact 0 and 1
        // are set at the ends themselves.
        EXPECT_NEAR(eases[i]->ease(1 - 1e-7), 1, 1e-2);
    }
}

// --- frame animation and progress

struct AnimateCase {
    const char* name;
    // Each loop adds the three pictures' 0.3 s to the duration.
    uint32_t loops;
    bool restore;
    int frames;
    int expected;  // frame index shown; -1 for the sprite's own picture
};

// At 0.1 s a picture, the index changes every 6 frames: frame 5 still shows 0, frame 6 shows 1 and
// frame 12 shows 2. One loop is over at frame 18, which with two loops is the moment picture 0
// returns; the second ends at 36.
const AnimateCase kAnimateCases[] = {
    {"first frame at the first update", 1, false, 1, 0},
    {"frame 0 until 0.1 s", 1, false, 5, 0},
    {"frame 1 at 0.1 s", 1, false, 6, 1},
    {"frame 2 at 0.2 s", 1, false, 12, 2},
    {"last frame kept at the end", 1, false, 18, 2},
    {"last frame kept long after", 1, false, 60, 2},
    {"second loop starts over", 2, false, 18, 0},
    {"second loop ends on the last frame", 2, false, 40, 2},
    {"original back on stop", 1, true, 18, -1},
    {"animating while restoring", 1, true, 7, 1},
};

TEST_F(ActionsTest, AnimateShowsItsFramesOnTime) {
    RefPtr<Texture> own = Texture::create(5, 5);
    // All textures differ in size, so the content size checked below also tells which picture is
    // on show.
    std::vector<RefPtr<Texture>> pictures = {Texture::create(10, 10), Texture::create(20, 10),
                                             Texture::create(30, 10)};
    for (const AnimateCase& c : kAnimateCases) {
        SCOPED_TRACE(c.name);
        Animation* animation = Animation::create();
        for (auto& p : pictures) animation->addSpriteFrameWithTexture(p.get());
        animation->setDelayPerUnit(0.1);
        animation->setLoops(c.loops);
        animation->setRestoreOriginalFrame(c.restore);
        Sprite* sprite = Sprite::createWithTexture(own.get());
        scene->addChild(sprite);
        Animate* animate = Animate::create(animation);
        EXPECT_DOUBLE_EQ(animate->getDuration(), 0.3 * c.loops);
        sprite->runAction(animate);
        stepFrames(c.frames);
        // A negative index stands for the sprite's own texture and must not be used to look into
        // the list.
        Texture* expected = c.expected < 0 ? own.get() : pictures[size_t(c.expected)].get();
        EXPECT_EQ(sprite->getTexture(), expected);
        EXPECT_EQ(sprite->getContentSize(), expected->getContentSize());
        sprite->removeFromParent();
    }
}

TEST_F(ActionsTest, AnimateOnAPlainNodeDoesNothing) {
    Animation* animation = Animation::create();
    animation->addSpriteFrameWithTexture(Texture::create(4, 4));
    animation->setDelayPerUnit(0.1);
    // The target is a Node and not a Sprite, so there is no picture to change. The action must
    // still run out its 6 frames and leave, as must the one built from a null animation.
    node->runAction(Animate::create(animation));
    node->runAction(Animate::create(nullptr));
    stepFrames(10);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ProgressActionsMoveTheBarToTheirEnd) {
    struct Case {
        const char* name;
        std::function<Action*()> build;
        float half, end;
    };
    // The bar starts at 20. Progress to 70 is therefore at 45 halfway, while the from-to form
    // ignores the 20 and passes 50 on its way from 100 to 0. Aiming at 140 gives 80 halfway, and
    // the bar holds the end at 100.
    const Case kCases[] = {
        {"progress to", [] { return ProgressTo::create(0.5, 70); }, 45, 70},
        {"progress from-to", [] { return ProgressFromTo::create(0.5, 100, 0); }, 50, 0},
        {"progress two more", [] { return ProgressFromTo::create(0.5, 20, 22); }, 21, 22},
        {"clamped by the bar", [] { return ProgressTo::create(0.5, 140); }, 80, 100},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ProgressTimer* bar =
            ProgressTimer::create(Sprite::createWithTexture(Texture::create(8, 8)));
        bar->setPercentage(20);
        scene->addChild(bar);
        bar->runAction(c.build());
        stepFrames(15);
        EXPECT_NEAR(bar->getPercentage(), c.half, 1e-3);
        stepFrames(15);
        EXPECT_EQ(bar->getPercentage(), c.end);
        bar->removeFromParent();
    }
}

// --- composites

TEST_F(ActionsTest, ARepeatOfFourBillionRoundsKeepsExactCountAndDuration) {
    int calls = 0;
    auto* round = Sequence::create(DelayTime::create(0.1), CallFunc::create([&] { ++calls; }));
    // The count is two below the top of a 32-bit unsigned integer, so keeping it in a signed int
    // or a float would change it. The duration needs a double too: a float cannot hold 2147483647.
    Repeat* repeat = Repeat::create(round, 4294967294u);
    EXPECT_EQ(repeat->getTimes(), 4294967294u);
    EXPECT_EQ(repeat->getDuration(), 0.1 * 4294967294.0);
    EXPECT_EQ(Repeat::create(DelayTime::create(0.5), 4294967294u)->getDuration(), 2147483647.0);
    node->runAction(repeat);
    for (int frame = 1; frame <= 6000; ++frame) {
        stepFrames(1);
        // A round takes 6 frames, so integer division gives the calls due: 0 up to frame 5, 1 from
        // 6 to 11, and 1000 at frame 6000. ASSERT stops at the first wrong frame, so a drift does
        // not fill the output.
        ASSERT_EQ(calls, frame / 6) << "frame " << frame;
    }
    EXPECT_EQ(repeat->getRepetitionsDone(), 1000u);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, RepeatForeverCarriesLeftoverTimeIntoTheNextRound) {
    int calls = 0;
    // 1.5 frames a round: two rounds every three frames, none lost.
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.025), CallFunc::create([&] { ++calls; }))));
    // At 60 frames a second, 0.025 s is 1.5 frames, so 60 frames hold 40 rounds. Dropping the
    // leftover half frame would stretch each round to 2 frames and give only 30.
    stepFrames(60);
    EXPECT_EQ(calls, 40);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, CompositesTakeTheirMembersInAnyForm) {
    auto a = [] { return DelayTime::create(0.25); };
    auto b = [] { return MoveBy::create(0.5, {1, 1}); };
    struct Case {
        const char* name;
        ActionInterval* action;
        size_t members;
        double duration;
    };
    // A sequence adds its members' durations, 0.25 + 0.5 + 0.25 = 1, while a spawn takes the
    // longest, 0.5 beside an instant Show. A closing null ends the argument list and does not
    // count as a member.
    const Case kCases[] = {
        {"sequence from a list", Sequence::create({a(), b(), a()}), 3, 1.0},
        {"sequence from a vector", Sequence::create(std::vector<FiniteTimeAction*>{a(), b()}), 2,
         0.75},
        {"sequence of arguments ending in null", Sequence::create(a(), b(), nullptr), 2, 0.75},
        {"spawn from a list", Spawn::create({a(), b(), Show::create()}), 3, 0.5},
        {"spawn of arguments", Spawn::create(a(), a()), 2, 0.25},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto* seq = dynamic_cast<Sequence*>(c.action);
        auto* spawn = dynamic_cast<Spawn*>(c.action);
        // Exactly one of the two casts succeeds for each case, so the size is read from whichever
        // type the action is.
        EXPECT_EQ(seq ? seq->size() : spawn->size(), c.members);
        EXPECT_DOUBLE_EQ(c.action->getDuration(), c.duration);
    }
}

TEST_F(ActionsTest, AClonedSequenceRunsApartFromItsOriginal) {
    Sequence* original = Sequence::create(MoveBy::create(0.25, {40, 0}), FadeTo::create(0.25, 253),
                                          MoveBy::create(0.25, {0, 40}));
    Node* other = Node::create();
    scene->addChild(other);
    node->setPosition(0, 0);
    node->runAction(original);
    stepFrames(10);
    // The clone is taken 10 frames into the original's first move, yet it must start from the
    // beginning. It needs 45 frames of its own, so both are done by frame 55, and the last 10
    // steps are slack.
    other->runAction(original->clone());
    stepFrames(45);
    expectAt(*node, {40, 40});
    EXPECT_EQ(node->getOpacity(), 253);
    stepFrames(10);
    expectAt(*other, {40, 40});
    EXPECT_EQ(other->getOpacity(), 253);
}

TEST_F(ActionsTest, AReversedSequenceGoesBackToItsStart) {
    // The distances and the factor 2 are exact in binary, so going there and back can be compared
    // without a tolerance.
    node->setPosition(16, 32);
    Sequence* there =
        Sequence::create(MoveBy::create(0.25, {64, -8}), JumpBy::create(0.25, {8, 8}, 10, 1),
                         ScaleBy::create(0.25, 2));
    // The sequence serves twice, as it is and as the source of its reverse. There: (16, 32) to
    // (80, 24) to (88, 32), then double size; back: half size, the jump, the move. Six parts of
    // 0.25 s take 90 frames.
    node->runAction(Sequence::create(there, there->reverse()));
    stepFrames(90);
    expectAt(*node, {16, 32});
    EXPECT_EQ(node->getScale(), 1.0f);
}

TEST_F(ActionsTest, CallFuncNAndNDHandTheirNodeAndData) {
    Node* seen = nullptr;
    intptr_t data = 0;
    node->runAction(Sequence::create(
        CallFuncN::create([&](Node* n) { seen = n; }),
        CallFuncND::create([&](Node* n, intptr_t d) { data = n == node ? d : -1; }, 17)));
    stepFrames(1);
    EXPECT_EQ(seen, node);
    EXPECT_EQ(data, 17);
}

}  // namespace
