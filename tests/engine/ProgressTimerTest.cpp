// Bar progress timers: the percentage and which part of the picture the bar reveals.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "cairo/CairoRenderer.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

using ProgressTimerTest = testing_support::EngineTest;

// Fully opaque, so in the drawing test alpha alone tells a revealed pixel (255) from a hidden one
// (0).
Texture* solidRed(int w, int h) {
    Texture* t = Texture::create(w, h);
    CairoRenderer r(t);
    r.fillRect(Rect(0, 0, w, h), r.baseTransform(), {255, 0, 0, 255});
    return t;
}

ProgressTimer* barOf(int w, int h) {
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(solidRed(w, h)));
    bar->setType(ProgressTimer::Type::Bar);
    return bar;
}

TEST_F(ProgressTimerTest, PercentageIsClamped) {
    struct Case {
        float set, expected;
    };
    // NaN compares false with every number, so a clamp made of plain comparisons can let it
    // through; here it has to end up as 0. The bar is shared by the cases, so each value must also
    // replace the one before it.
    const Case kCases[] = {{42, 42}, {-5, 0}, {150, 100}, {0, 0}, {100, 100}, {NAN, 0}};
    ProgressTimer* bar = barOf(10, 10);
    for (const Case& c : kCases) {
        bar->setPercentage(c.set);
        EXPECT_EQ(bar->getPercentage(), c.expected) << c.set;
    }
}

TEST_F(ProgressTimerTest, BarRevealsFromTheMidpointAlongTheRate) {
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        float percentage;
        Rect expected;  // of a 100 x 40 picture
    };
    // The rate picks the axes that shrink, and the midpoint says where the revealed part stays
    // anchored. An expected origin is (full - shown) * midpoint: from the right at 25%, (100 - 25)
    // * 1 = 75; from the centre at 50%, (100 - 50) * 0.5 = 25. An axis with rate 0 keeps its full
    // length. Y grows upwards, so filling from the top starts at 40 - 10 = 30.
    const Case kCases[] = {
        {"fills from the left", {0, 1}, {1, 0}, 30, {0, 0, 30, 40}},
        {"fills from the right", {1, 0.5f}, {1, 0}, 25, {75, 0, 25, 40}},
        {"grows both ways from the centre", {0.5f, 0.5f}, {1, 0}, 50, {25, 0, 50, 40}},
        {"fills from the bottom up", {0.5f, 0}, {0, 1}, 25, {0, 0, 100, 10}},
        {"fills from the top down", {0.5f, 1}, {0, 1}, 25, {0, 30, 100, 10}},
        {"both axes", {0, 0}, {1, 1}, 50, {0, 0, 50, 20}},
        {"empty", {0, 1}, {1, 0}, 0, {0, 0, 0, 40}},
        {"full", {0, 1}, {1, 0}, 100, {0, 0, 100, 40}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ProgressTimer* bar = barOf(100, 40);
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percentage);
        Rect got = bar->revealedRect();
        EXPECT_NEAR(got.origin.x, c.expected.origin.x, 1e-3);
        EXPECT_NEAR(got.origin.y, c.expected.origin.y, 1e-3);
        EXPECT_NEAR(got.size.width, c.expected.size.width, 1e-3);
        EXPECT_NEAR(got.size.height, c.expected.size.height, 1e-3);
    }
}

TEST_F(ProgressTimerTest, DrawsOnlyTheRevealedPart) {
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        bool flipX;
        Vec2 shown, hidden;  // target pixels of a 100 x 40 bar at the origin
    };
    // At 50% a bar filling from the left covers x 0 to 50, and one filling from the top covers y
    // 20 to 40, so each pair of pixels lies well clear of the edge.
    const Case kCases[] = {
        {"from the left", {0, 1}, {1, 0}, false, {20, 20}, {70, 20}},
        {"from the top down", {0.5f, 1}, {0, 1}, false, {50, 35}, {50, 5}},
        {"a flipped sprite still fills from the left", {0, 1}, {1, 0}, true, {20, 20}, {70, 20}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ProgressTimer* bar = barOf(100, 40);
        // Flipping mirrors the picture inside the bar but must not move the revealed side.
        bar->getSprite()->setFlipX(c.flipX);
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(50);
        // With the default centre anchor the bar would be centred on the origin, and only its
        // upper right quarter would land on the target.
        bar->setAnchorPoint({0, 0});
        Texture* target = Texture::create(100, 40);
        {
            CairoRenderer r(target);
            bar->visit(r, r.baseTransform());
        }
        EXPECT_EQ(target->getPixel(c.shown.x, c.shown.y).a, 255);
        EXPECT_EQ(target->getPixel(c.hidden.x, c.hidden.y).a, 0);
    }
}

// The bar has no look of its own: its size comes from the sprite, and opacity and colour are
// handed on to it. Replacing the sprite must update the size, and removing it leaves a size of
// zero.
TEST_F(ProgressTimerTest, FollowsItsSpriteAndItsLook) {
    ProgressTimer* bar = barOf(100, 40);
    EXPECT_EQ(bar->getContentSize(), Size(100, 40));
    EXPECT_EQ(bar->getAnchorPoint(), Vec2(0.5f, 0.5f));
    bar->setSprite(Sprite::createWithTexture(solidRed(30, 8)));
    EXPECT_EQ(bar->getContentSize(), Size(30, 8));
    bar->setOpacity(128);
    bar->setColor({10, 20, 30});
    EXPECT_EQ(bar->getSprite()->getOpacity(), 128);
    EXPECT_EQ(bar->getSprite()->getColor(), (Color3B{10, 20, 30}));
    bar->setSprite(nullptr);
    EXPECT_EQ(bar->getContentSize(), Size(0, 0));
    Texture* target = Texture::create(8, 8);
    CairoRenderer r(target);
    bar->visit(r, r.baseTransform());  // nothing to draw, nothing to crash
}

}  // namespace
