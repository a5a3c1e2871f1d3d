// Node geometry, the tree and its drawing order.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/Layer.h"
#include "engine/Node.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Checks node geometry, coordinate conversion, drawing order, tags, running state and lifetime
// against figures worked out by hand. Two helpers carry the geometry tests: one builds a node from
// size, position and anchor, the other compares a box within a small tolerance. Most nodes stay
// detached, and the shared scene comes in only where world coordinates or the running state
// matter. Created nodes belong to the release pool until a parent or a RefPtr holds them, which is
// why the lifetime test drains the pool before it counts.
Node* makeNode(Size size, Vec2 pos, Vec2 anchor) {
    Node* n = Node::create();
    n->setContentSize(size);
    n->setPosition(pos);
    n->setAnchorPoint(anchor);
    return n;
}

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.getMinX(), x, 1e-3);
    EXPECT_NEAR(r.getMinY(), y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}

TEST_F(EngineTest, BoundingBoxFollowsAnchorScaleAndRotation) {
    struct Case {
        // Every expected box grows from the anchor at (200, 300). Scaled by 2 and 0.5, the node is
        // 200 x 25, so its corner is (200 - 100, 300 - 12.5) = (100, 287.5). A quarter turn swaps
        // the sides to 50 x 100 and puts the corner at (175, 250). Negative scales must still give
        // positive sizes.
        const char* what;
        float sx, sy, rotation;
        Rect expected;
    };
    // A 100 x 50 node at (200, 300), anchor centre.
    const Case kCases[] = {
        {"plain", 1, 1, 0, {150, 275, 100, 50}},
        {"scaled", 2, 0.5f, 0, {100, 287.5f, 200, 25}},
        {"mirrored x", -1, 1, 0, {150, 275, 100, 50}},
        {"upside down", 1, -0.7f, 0, {150, 282.5f, 100, 35}},
        {"zero scale collapses to the position", 0, 0, 0, {200, 300, 0, 0}},
        {"quarter turn", 1, 1, 90, {175, 250, 50, 100}},
        {"hidden nodes still have boxes", 1, 1, 180, {150, 275, 100, 50}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Node* n = makeNode({100, 50}, {200, 300}, {0.5f, 0.5f});
        n->setScaleX(c.sx);
        n->setScaleY(c.sy);
        n->setRotation(c.rotation);
        // The half-turn case doubles as the hidden one: a half turn about the centre leaves the
        // box as it was, so hiding is the only thing that could change it.
        n->setVisible(c.rotation != 180);
        expectRect(n->getBoundingBox(), c.expected.origin.x, c.expected.origin.y,
                   c.expected.size.width, c.expected.size.height);
    }
}

TEST_F(EngineTest, PositiveRotationTurnsClockwiseOnScreen) {
    Node* n = makeNode({100, 10}, {0, 0}, {0, 0});
    n->setRotation(90);
    // The node's +x axis points down the screen after a clockwise quarter turn.
    Vec2 tip = n->nodeToParentTransform().apply({100, 0});
    EXPECT_NEAR(tip.x, 0, 1e-3);
    EXPECT_NEAR(tip.y, -100, 1e-3);
}

TEST_F(EngineTest, LayersArePlacedByTheirLowerLeftCornerAndScaleAboutTheirAnchor) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(768, 1024));
    expectRect(layer->getBoundingBox(), 0, 0, 768, 1024);
    // The layer sits by its lower-left corner, yet scaling still pivots on its anchor, here the
    // centre (384, 512).
    layer->setScale(2);
    // Zooming about the centre keeps the centre still.
    Vec2 centre = layer->nodeToParentTransform().apply({384, 512});
    EXPECT_NEAR(centre.x, 384, 1e-3);
    EXPECT_NEAR(centre.y, 512, 1e-3);
    layer->setScale(1, 0.9f);
    layer->setAnchorPoint({0.5f, 1});
    // A squeeze anchored at the top keeps the top edge.
    EXPECT_NEAR(layer->nodeToParentTransform().apply({0, 1024}).y, 1024, 1e-3);
    // With the top edge fixed, the bottom rises by a tenth of the height, to 102.4.
    EXPECT_NEAR(layer->nodeToParentTransform().apply({0, 0}).y, 1024 - 0.9f * 1024, 1e-2);
}

TEST_F(EngineTest, PointsConvertThroughScaledAndMovedParents) {
    Layer* layer = Layer::create();
    layer->setScale(2);
    layer->setPosition(-100, 50);
    Node* child = makeNode({10, 10}, {300, 400}, {0.5f, 0.5f});
    layer->addChild(child);
    scene->addChild(layer);
    // The child's (5, 5) is its anchor, so it lies at (300, 400) in the layer. Doubling about
    // (384, 512) and then moving by (-100, 50) puts it at (116, 338) in the scene.
    Vec2 world = child->convertToWorldSpace({5, 5});
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 5, 1e-3);
    EXPECT_NEAR(back.y, 5, 1e-3);
    Vec2 inLayer = layer->convertToNodeSpace(world);
    EXPECT_NEAR(inLayer.x, 300, 1e-3);
    EXPECT_NEAR(inLayer.y, 400, 1e-3);
    // A node at scale 0 maps every point far outside its own box instead of trapping.
    layer->setScale(0);
    // Scale zero has no inverse, so the conversion needs a finite answer of its own, and one
    // outside the box so that hit tests fail.
    Vec2 degenerate = layer->convertToNodeSpace({10, 10});
    EXPECT_TRUE(std::isfinite(degenerate.x) && std::isfinite(degenerate.y));
    EXPECT_FALSE(Rect(0, 0, 768, 1024).containsPoint(degenerate));
}

TEST_F(EngineTest, ClosedIntervalsMakeTouchingBoxesMeet) {
    Rect a(0, 0, 10, 10);
    EXPECT_TRUE(a.containsPoint({10, 10}));
    EXPECT_TRUE(a.intersectsRect(Rect(10, 10, 5, 5)));
    EXPECT_TRUE(a.intersectsRect(Rect(5, 5, 0, 0)));  // a zero-size box holding its point
    EXPECT_FALSE(a.intersectsRect(Rect(10.01f, 0, 5, 5)));
}

TEST_F(EngineTest, ChildrenDrawByZThenArrivalAndReorderMovesToTheTop) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    EXPECT_EQ(parent->sortedChildren(), (std::vector<Node*>{b, a, c}));
    // The z stays 1, but the call still counts as a new arrival, so a now draws after c.
    parent->reorderChild(a, 1);
    EXPECT_EQ(parent->sortedChildren(), (std::vector<Node*>{b, c, a}));
    a->setZOrder(-5);
    EXPECT_EQ(parent->sortedChildren().front(), a);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{a, b, c}));  // insertion order kept
}

TEST_F(EngineTest, TagsRoundTripAndRemovalByTagIsSafeWhenAbsent) {
    Node* parent = Node::create();
    Node* child = Node::create();
    // The value is too large for a signed int and turns negative, so tag lookup must accept
    // negative tags as ordinary ones.
    const int kFade = static_cast<int>(0xFADEFADEu);
    parent->addChild(child, 0, kFade);
    EXPECT_EQ(parent->getChildByTag(kFade), child);
    // Removing an unknown tag must leave the real child in place for the next line to remove.
    parent->removeChildByTag(12345);
    parent->removeChildByTag(kFade);
    EXPECT_EQ(parent->getChildByTag(kFade), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(EngineTest, EnteringAndLeavingTheRunningSceneFollowsTheTree) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    // Passing false skips the cleanup, but the subtree must stop running all the same. The pool
    // has not been drained, so child can still be read afterwards.
    parent->removeFromParentAndCleanup(false);
    EXPECT_FALSE(child->isRunning());
}

TEST_F(EngineTest, VisibilityCascadesButOpacityDoesNot) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(0);
    EXPECT_EQ(child->getOpacity(), 255);
    parent->setVisible(false);
    EXPECT_TRUE(child->isVisible());
    // The node's own flag stays true; only the query through the tree takes the hidden parent into
    // account.
    EXPECT_FALSE(child->isVisibleInTree());
}

TEST_F(EngineTest, ReleasingASceneFreesItsWholeTree) {
    long before = Ref::liveObjects();
    {
        RefPtr<Node> root(Node::create());
        for (int i = 0; i < 10; ++i) root->addChild(Node::create());
        ReleasePool::instance().drain();
        // After the drain only owned nodes are left: the root held by the RefPtr and its ten
        // children, eleven in all.
        EXPECT_EQ(Ref::liveObjects(), before + 11);
    }
    // No second drain is needed, since dropping the root releases its children directly.
    EXPECT_EQ(Ref::liveObjects(), before);
}

}  // namespace
