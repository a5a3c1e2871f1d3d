// The pan-and-zoom controller over a full-frame layer with the level map's settings: the pinch's
// dead zone and snapping, the bounds at scale 2, the drag left when a pinch ends, a third finger,
// the pinch centre, the zoom-out limit, and a controller that is never added.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/Layer.h"
#include "shell/EXZoomController1.h"

using namespace game_testing;
using engine::Vec2;

namespace {

const auto down = &testing_support::fingerDown;
const auto move = &testing_support::fingerMove;
const auto up = &testing_support::fingerUp;
// A move every frame along the line, then `settle` more at the end point.
void moveAlong(int id, Vec2 from, Vec2 to, int steps = 20, int settle = 40) {
    // Counting starts at 1 because the finger is already down at `from`. Each point is worked out
    // from the start of the line, so rounding does not build up; with 20 steps they lie 5 % apart.
    for (int i = 1; i <= steps; ++i) move(id, from + (to - from) * (float(i) / steps));
    for (int i = 0; i < settle; ++i) move(id, to);
}

void expectNear(Vec2 actual, Vec2 expected, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Bounds and window are both 768 x 1024, so the map has no room to move at scale 1 and half a
// window to each side at scale 2. The expected positions in the tests rest on this.
class EXZoomController1Test : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Scene* scene = runScene(BannerSqueeze::createScene());
        map = engine::Layer::create();
        scene->addChild(map);
        controller = EXZoomController1::controllerWithNode(map);
        controller->setWindowRect(engine::Rect(0, 0, 768, 1024));
        controller->setBoundingRect(engine::Rect(0, 0, 768, 1024));
        // The limit depends on the bounds, so it is asked for after the rectangles are set. Equal
        // rectangles give 1.
        controller->scaleDownLimit = controller->getOptimalZoomOutLimit();
        controller->scaleUpLimit = 2;
        // So steep that a few points of finger travel exceed the whole range from 1 to 2, which is
        // why a pinch past the dead zone ends on a limit.
        controller->pinchRate = 2;
        map->addChild(controller);
        stepFrames(1);
    }
    // Plain pointers: the scene has the map as its child, and the map has the controller.
    engine::Layer* map = nullptr;
    EXZoomController1* controller = nullptr;
};

TEST_F(EXZoomController1Test, APinchActsOnlyBeyondTheDeadZoneAndSnapsToALimit) {
    struct Case {
        const char* name;
        float startScale;
        float change;  // of the finger distance
        float scale;
    };
    const Case kCases[] = {
        {"opening by 2", 1, 2, 1},
        {"opening by 3", 1, 3, 2},
        {"closing by 2 at 2", 2, -2, 2},
        {"closing by 3 at 2", 2, -3, 1},
        {"opening further at the top", 2, 80, 2},
        {"closing further at the bottom", 1, -80, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The rows share one map, so each puts back the scale and position that the row before
        // left behind.
        map->setScale(c.startScale);
        map->setPosition(0, 0);
        down(1, {300, 512});
        down(2, {400, 512});
        // Only the second finger moves, taking the distance from 100 to 100 + change. A change of
        // 2 either way is still inside the dead zone, and 3 is outside it.
        move(2, {400 + c.change, 512});
        EXPECT_FLOAT_EQ(map->getScale(), c.scale);
        up(2, {400 + c.change, 512});
        up(1, {300, 512});
        EXPECT_EQ(controller->heldTouchCount(), 0u);
    }
}

TEST_F(EXZoomController1Test, ADragKeepsTheMapOverTheWindow) {
    struct Case {
        const char* name;
        float scale;
        Vec2 drag;
        Vec2 position;
    };
    // At scale 2 the map measures 1536 x 2048, which leaves (1536 - 768) / 2 = 384 to each side
    // and (2048 - 1024) / 2 = 512 up and down. The drags of 2000 run far past that to reach the
    // clamp.
    const Case kCases[] = {
        {"at scale 1 nothing moves", 1, {200, -150}, {0, 0}},
        {"at 2 right, at most 384", 2, {2000, 0}, {384, 0}},
        {"at 2 left, at most 384", 2, {-2000, 0}, {-384, 0}},
        {"at 2 up, at most 512", 2, {0, 2000}, {0, 512}},
        {"at 2 down, at most 512", 2, {0, -2000}, {0, -512}},
        {"at 2 within bounds, the grabbed point under the finger", 2, {100, -60}, {100, -60}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        map->setScale(c.scale);
        map->setPosition(0, 0);
        Vec2 from{384, 512}, to = from + c.drag;
        down(1, from);
        moveAlong(1, from, to);
        up(1, to);
        expectNear(map->getPosition(), c.position);
    }
}

TEST_F(EXZoomController1Test, WhenAPinchEndsTheDragGoesOnFromTheFingerStillHeld) {
    struct Case {
        const char* name;
        int lifted, held;
    };
    const Case kCases[] = {{"first finger lifted", 1, 2}, {"second finger lifted", 2, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        map->setScale(2);
        map->setPosition(0, 0);
        // Indexed by finger id, so slot 0 is unused. Neither finger moves before one is lifted,
        // and the scale stays at 2.
        Vec2 at[3] = {{}, {300, 500}, {420, 500}};
        down(1, at[1]);
        down(2, at[2]);
        up(c.lifted, at[c.lifted]);
        Vec2 from = at[c.held], to = from + Vec2(30, 40);
        moveAlong(c.held, from, to);
        up(c.held, to);
        // From the pinch centre the map would follow the finger by far more than 30, 40.
        expectNear(map->getPosition(), {30, 40});
        EXPECT_FLOAT_EQ(map->getScale(), 2);
    }
}

TEST_F(EXZoomController1Test, AThirdFingerRestartsThePinchOnTheFirstTwo) {
    // A gentle rate makes the scale follow the distance instead of jumping to a limit, so the
    // point a pinch is measured from can be seen in the result.
    controller->pinchRate = 0.002f;
    controller->scaleUpLimit = 1.5f;
    down(1, {100, 512});
    down(2, {150, 512});
    move(2, {700, 512});  // far past the top limit
    ASSERT_FLOAT_EQ(map->getScale(), 1.5f);

    down(3, {600, 200});
    move(3, {100, 900});
    EXPECT_FLOAT_EQ(map->getScale(), 1.5f) << "the third finger drives nothing";
    // The distance falls from 600 to 590, so a pinch restarted at 1.5 gives 1.5 - 0.018 = 1.482.
    // Measured from the first distance of 50 it would still be 540 wider and stay at the limit.
    move(2, {690, 512});
    // Taken anew from 1.5 at the new distance; from the old start it would stay clamped.
    EXPECT_NEAR(map->getScale(), 1.5f - 10 * 0.002f * 0.9f, 1e-5);
}

TEST_F(EXZoomController1Test, ThePinchCentreIsTakenInDrawingCoordinates) {
    down(1, {100, 900});
    down(2, {200, 900});
    // Three points pass the dead zone and snap the scale to 2. The expected position is (93.6,
    // -155.2), inside the bounds and so not clamped. A centre with y counted from the other edge,
    // 1024 - 900 = 124, would turn the sign of the second value.
    move(2, {203, 900});
    ASSERT_FLOAT_EQ(map->getScale(), 2);
    // The centre (150, 900) pulled 0.4 of the way towards the window centre (384, 512).
    expectNear(map->getPosition(), {(384 - 150) * 0.4f, (512 - 900) * 0.4f});
}

TEST_F(EXZoomController1Test, TheZoomOutLimitIsTheSmallestScaleThatCoversTheWindow) {
    struct Case {
        engine::Rect bounds;
        float limit;
    };
    // The limit is the larger of 768 / width and 1024 / height: for 384 x 2048 that is max(2, 0.5)
    // = 2. Bounds with a side of 0 give 1 instead of a division by zero.
    const Case kCases[] = {
        {{0, 0, 768, 1024}, 1}, {{0, 0, 1536, 2048}, 0.5f}, {{0, 0, 1536, 1024}, 1},
        {{0, 0, 384, 2048}, 2}, {{0, 0, 0, 2048}, 1},       {{0, 0, 0, 0}, 1},
    };
    for (const Case& c : kCases) {
        controller->setBoundingRect(c.bounds);
        EXPECT_FLOAT_EQ(controller->getOptimalZoomOutLimit(), c.limit)
            << c.bounds.size.width << " x " << c.bounds.size.height;
    }
}

TEST_F(EXZoomController1Test, AControllerNeverAddedLeavesItsNodeAlone) {
    auto* body = engine::Layer::create();
    map->getParent()->addChild(body);
    // Neither coordinate is 0, so a controller that reset the position would be noticed as well as
    // one that moved it.
    body->setPosition(10, 20);
    // No parent holds this controller, so the RefPtr keeps it alive for the length of the test.
    engine::RefPtr<EXZoomController1> loose = EXZoomController1::controllerWithNode(body);
    loose->setWindowRect(engine::Rect(0, 0, 768, 1024));
    map->removeChild(controller);  // only the loose one could act

    down(1, {300, 500});
    down(2, {400, 500});
    move(2, {600, 500});
    up(2, {600, 500});
    moveAlong(1, {300, 500}, {500, 700});
    up(1, {500, 700});
    EXPECT_EQ(body->getPosition(), Vec2(10, 20));
    EXPECT_FLOAT_EQ(body->getScale(), 1);
    EXPECT_EQ(loose->heldTouchCount(), 0u);
}

}  // namespace
