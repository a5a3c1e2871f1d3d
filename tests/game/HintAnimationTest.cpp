// The hint layer over a stand-in surgery scene: its sprites as built, the gliding hand and its
// replacement, the blink with and without a delay, the circling arrow, the tap arrow, the
// parking places, and operations that leave the other hints alone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "GameTestSupport.h"
#include "SurgeryFixtureScene.h"

using namespace game_testing;

namespace {

// Calls the hint layer's operations and samples its sprites while frames are stepped. SetUp runs
// the fixture scene first, because the animations advance with the running scene. The time tables
// count from the call, so their loops step just the difference from the row before. The Hide calls
// park a sprite far outside this rectangle and leave its visibility flag set, so position, opacity
// and flag are checked apart.
const engine::Rect kScreen{0, 0, 768, 1024};

// hint points into the running scene, so SetUp has to fetch it anew after each TearDown.
class HintAnimationTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        runScene(SurgeryFixture::scene());
        hint = SurgeryFixture::running()->hint;
    }
    static std::string pictureOf(engine::Sprite* s) { return s->getTexture()->getName(); }
    // Where the circling arrow's anchor is on screen.
    engine::Vec2 arrowOnScreen() const {
        // The arrow is a child of the circle, so its own position stays put while it circles; the
        // conversion adds the parent's turn and scale.
        return hint->hintCircleArrow->convertToWorldSpaceAR({0, 0});
    }
    HintAnimation* hint = nullptr;
};

TEST_F(HintAnimationTest, BuildsItsSpritesParkedOffScreen) {
    struct Case {
        engine::Sprite* sprite;
        const char* picture;
        float scale;
        uint8_t opacity;
    };
    // Three sprites are hidden by opacity as well as by place, while the tap arrow is fully opaque
    // and is unseen just because it is parked.
    const Case kCases[] = {
        {hint->hintHand, "Hand.png", 1, 0},
        {hint->hintRing, "Rub.png", 1, 0},
        {hint->hintCircle, "Rub.png", 0.7f, 0},
        {hint->tapHintArrow, "ArrowIndication2.png", 1, 255},
    };
    std::vector<engine::Node*> order;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(pictureOf(c.sprite), c.picture);
        EXPECT_FLOAT_EQ(c.sprite->getScale(), c.scale);
        EXPECT_EQ(c.sprite->getOpacity(), c.opacity);
        EXPECT_EQ(c.sprite->getPosition(), engine::Vec2(1000000, 1000000));
        EXPECT_TRUE(c.sprite->isVisible());
        order.push_back(c.sprite);
    }
    EXPECT_EQ(hint->sortedChildren(), order);
    auto* arrow = hint->hintCircleArrow;
    EXPECT_EQ(arrow->getParent(), hint->hintCircle);
    EXPECT_EQ(pictureOf(arrow), "Arow.png");
    EXPECT_EQ(arrow->getPosition(), engine::Vec2(10, 10));
    EXPECT_FLOAT_EQ(arrow->getRotation(), -90);
    EXPECT_FLOAT_EQ(arrow->getScale(), 1.4f);
    EXPECT_EQ(arrow->getOpacity(), 255);
    EXPECT_EQ(hint->handRotation, 0);
    EXPECT_TRUE(hint->isTouchEnabled());
}

TEST_F(HintAnimationTest, TheHandGlidesFromRightOfTheToolToRightOfItsTarget) {
    auto* hand = hint->hintHand;
    // Put in a state the call must treat in two ways: the rotation is cleared at once, while the
    // hand stays hidden until the delay has passed.
    hand->setVisible(false);
    hand->setRotation(30);
    hint->OneWayHintAnimation(2, 100, 200, 300, 400, 5000, 1);
    // 50 is added to x at both ends: 100 becomes 150 and 300 becomes 350; y is kept.
    const engine::Vec2 from{150, 200}, to{350, 400};
    EXPECT_FLOAT_EQ(hand->getRotation(), 0);
    struct Case {
        double at;
        engine::Vec2 position;
        bool visible;
        uint8_t opacity;
    };
    // A cycle is 1 s of gliding and 0.2 s hidden, starting after the 2 s delay: 2.5 s is halfway,
    // and 3.7 s is halfway through the second glide.
    const Case kCases[] = {
        {1.95, from, false, 0},  // still waiting, as it was
        {2.0, from, true, 255},  // shows at the start
        {2.5, {250, 300}, true, 255},
        {3.0, from, false, 255},  // reached the target, hidden and back at the start
        {3.15, from, false, 255},
        {3.2, from, true, 255},  // shows again 0.2 s later
        {3.7, {250, 300}, true, 255},
    };
    double now = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.at);
        stepSeconds(c.at - now);
        now = c.at;
        EXPECT_NEAR(hand->getPositionX(), c.position.x, 1e-2);
        EXPECT_NEAR(hand->getPositionY(), c.position.y, 1e-2);
        EXPECT_EQ(hand->isVisible(), c.visible);
        EXPECT_EQ(hand->getOpacity(), c.opacity);
    }
}

TEST_F(HintAnimationTest, ASecondGlideDuringTheFirstsDelayReplacesIt) {
    auto* hand = hint->hintHand;
    hint->OneWayHintAnimation(2, 100, 200, 300, 400, 5000, 1);
    stepSeconds(1);
    // Same x at both ends, so the hand must stay at 550. If the first glide survived, it would
    // pull x back to 150 once its delay ran out, one second into the 180 frames.
    hint->OneWayHintAnimation(0, 500, 100, 500, 700, 5000, 2);
    for (int f = 0; f < 180; ++f) {
        stepFrames(1);
        ASSERT_NEAR(hand->getPositionX(), 550, 1e-3) << "frame " << f;
    }
    EXPECT_EQ(hand->numberOfRunningActions(), 1u);
}

TEST_F(HintAnimationTest, TheBlinkRisesFromTransparentAtThePointAndKeepsTheScale) {
    struct Step {
        double at;
        int opacity;
    };
    // The blink repeats every 1.5 s: 0.5 s rising, 0.5 s full, 0.3 s falling and 0.2 s
    // transparent. So 1.75 s is 0.25 s into the second cycle, at half opacity.
    const Step kSteps[] = {{0.25, 128}, {0.5, 255}, {1.0, 255},  {1.15, 128},
                           {1.3, 0},    {1.5, 0},   {1.75, 128}, {2.0, 255}};
    // Straight from a shown glide, or hidden first as the scenes mostly do.
    for (bool hiddenFirst : {true, false}) {
        SCOPED_TRACE(hiddenFirst ? "hidden first" : "from a glide");
        TearDown();
        SetUp();
        auto* hand = hint->hintHand;
        hint->OneWayHintAnimation(0, 100, 200, 300, 400, 5000, 1);
        stepSeconds(0.5);
        if (hiddenFirst) hint->HideHint();
        // A scale other than 1 shows that a blink without a delay leaves it alone; the delayed one
        // goes from 0 to 1.
        hand->setScale(0.5f);
        hint->BlinkHint({400, 500});
        EXPECT_EQ(hand->getPosition(), engine::Vec2(400, 500));
        EXPECT_TRUE(hand->isVisible());
        double now = 0;
        for (const Step& c : kSteps) {
            SCOPED_TRACE(c.at);
            stepSeconds(c.at - now);
            now = c.at;
            // The rise takes 30 frames at 8.5 each, so a margin of 3 is less than one frame.
            EXPECT_NEAR(hand->getOpacity(), c.opacity, 3);
            EXPECT_FLOAT_EQ(hand->getScale(), 0.5f);
            EXPECT_EQ(hand->getPosition(), engine::Vec2(400, 500));
        }
    }
}

TEST_F(HintAnimationTest, ADelayedBlinkIsSeenOnlyAfterItsDelayInWhateverPhase) {
    auto* hand = hint->hintHand;
    // The delay does not hold the blink back: it starts at once with scale 0, and the scale
    // becomes 1 when the 3 s are over. By 3.5 s the third cycle is at its peak.
    hint->BlinkHint({400, 500}, 3);
    stepSeconds(0.25);
    EXPECT_FLOAT_EQ(hand->getScale(), 0);
    EXPECT_GT(hand->getOpacity(), 100) << "the blink has begun unseen";
    stepSeconds(2.7);
    EXPECT_FLOAT_EQ(hand->getScale(), 0);
    stepSeconds(0.05);
    EXPECT_FLOAT_EQ(hand->getScaleX(), 1);
    EXPECT_FLOAT_EQ(hand->getScaleY(), 1);
    stepSeconds(0.5);
    EXPECT_NEAR(hand->getOpacity(), 255, 3);
}

TEST_F(HintAnimationTest, TheArrowCirclesThePointKeepingItsDirectionAndRestartsAtANewPoint) {
    // Left running for a second so that the next call has a turned circle to reset: rotation,
    // place and scale must start afresh.
    hint->RoundHint1({200, 300}, 0, 0.4f);
    stepSeconds(1);
    hint->RoundHint1({500, 600}, 0, 0.6f);
    auto* circle = hint->hintCircle;
    EXPECT_EQ(circle->getZOrder(), 100000);
    EXPECT_EQ(circle->getOpacity(), 0);
    EXPECT_FLOAT_EQ(circle->getRotation(), 0);
    EXPECT_FLOAT_EQ(circle->getScale(), 0.6f);
    EXPECT_FLOAT_EQ(hint->hintCircleArrow->getScale(), 1.6f);
    EXPECT_FLOAT_EQ(hint->hintCircleArrow->getRotation(), -90);
    // (10, 10) is 70.71 from the centre of the 120 x 120 "Rub.png".
    const double radius = std::hypot(50.0, 50.0) * 0.6;
    engine::Vec2 start = arrowOnScreen();
    for (double at : {0.75, 1.5, 2.25, 3.0}) {
        SCOPED_TRACE(at);
        stepSeconds(0.75);
        EXPECT_NEAR(arrowOnScreen().distance({500, 600}), radius, 0.05);
        // The arrow turns back as fast as the circle turns: after 0.75 s, 90 and -180 still add up
        // to -90. The remainder drops whole turns.
        float onScreen = circle->getRotation() + hint->hintCircleArrow->getRotation();
        EXPECT_NEAR(std::remainder(onScreen + 90, 360.0), 0, 1e-3);
        EXPECT_NEAR(circle->getRotation(), 120 * at, 1e-2);
    }
    EXPECT_NEAR(arrowOnScreen().distance(start), 0, 0.05) << "one turn in 3 s";
}

TEST_F(HintAnimationTest, TheTapArrowHangsFromThePointAndPulses) {
    auto* arrow = hint->tapHintArrow;
    for (float rotation : {90.0f, 180.0f}) {
        SCOPED_TRACE(rotation);
        hint->ShowTapHintArrow({300, 400}, rotation, 0);
        EXPECT_FALSE(arrow->isVisible());
        EXPECT_EQ(arrow->getAnchorPoint(), engine::Vec2(0.5f, 1));
        EXPECT_FLOAT_EQ(arrow->getRotation(), rotation);
        EXPECT_EQ(arrow->getPosition(), engine::Vec2(300, 400));
        stepFrames(1);
        EXPECT_TRUE(arrow->isVisible());
        // Started at the opposite ends, so both limits must really be reached within the 72
        // frames, 1.2 s.
        float low = 1, high = 0;
        for (int f = 0; f < 72; ++f) {
            stepFrames(1);
            low = std::min(low, arrow->getScale());
            high = std::max(high, arrow->getScale());
        }
        EXPECT_NEAR(low, 0.8f, 1e-3);
        EXPECT_NEAR(high, 1.0f, 1e-3);
    }
    hint->HideArrowHint();
    // Read after hiding: a pulse still running would change the scale during the next half second.
    float scale = arrow->getScale();
    stepSeconds(0.5);
    EXPECT_EQ(arrow->getPosition(), engine::Vec2(10000, 10000));
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_FLOAT_EQ(arrow->getScale(), scale);
}

TEST_F(HintAnimationTest, HidingParksEachSpriteOffScreenAndRoundHintChangesNothingSeen) {
    hint->BlinkHint({300, 300});
    hint->RoundHint1({300, 300}, 0, 0.4f);
    stepSeconds(0.3);
    // Acts on hintRing alone, so the circle and the hand, shown just before, must stay at (300,
    // 300).
    hint->HideRoundHint();
    EXPECT_EQ(hint->hintRing->getPosition(), engine::Vec2(10000, 100000));
    EXPECT_EQ(hint->hintRing->getOpacity(), 0);
    EXPECT_EQ(hint->hintCircle->getPosition(), engine::Vec2(300, 300));
    EXPECT_EQ(hint->hintHand->getPosition(), engine::Vec2(300, 300));

    hint->HideHint();
    hint->HideRoundHint1();
    for (engine::Sprite* s : {hint->hintHand, hint->hintCircle}) {
        EXPECT_EQ(s->getPosition(), engine::Vec2(10000, 100000));
        EXPECT_EQ(s->getOpacity(), 0);
        // Opacity 0 does not shrink the bounding box, so the distance is what keeps a hit test
        // from finding the sprite.
        EXPECT_FALSE(s->getBoundingBox().intersectsRect(kScreen)) << "a drop on it must fail";
    }
    EXPECT_TRUE(hint->hintHand->isVisible()) << "hiding keeps the visibility flag";
    EXPECT_EQ(hint->hintCircleArrow->numberOfRunningActions(), 1u) << "turns on, off screen";
}

TEST_F(HintAnimationTest, EachOperationStopsOnlyItsOwnSprite) {
    struct Case {
        const char* name;
        std::function<void(HintAnimation*)> operation;
        // The one sprite whose actions the operation may stop or replace.
        std::function<engine::Sprite*(HintAnimation*)> driven;
    };
    auto hand = [](HintAnimation* h) { return h->hintHand; };
    auto circle = [](HintAnimation* h) { return h->hintCircle; };
    auto arrow = [](HintAnimation* h) { return h->tapHintArrow; };
    const Case kCases[] = {
        {"OneWayHintAnimation",
         [](HintAnimation* h) { h->OneWayHintAnimation(0, 1, 2, 3, 4, 9, 1); }, hand},
        {"HideHint", [](HintAnimation* h) { h->HideHint(); }, hand},
        {"BlinkHint",
         [](HintAnimation* h) {
             h->BlinkHint({5, 6});
         },
         hand},
        {"BlinkHint delayed",
         [](HintAnimation* h) {
             h->BlinkHint({5, 6}, 1);
         },
         hand},
        {"RoundHint1",
         [](HintAnimation* h) {
             h->RoundHint1({5, 6}, 0, 0.5f);
         },
         circle},
        {"HideRoundHint1", [](HintAnimation* h) { h->HideRoundHint1(); }, circle},
        {"ShowTapHintArrow",
         [](HintAnimation* h) {
             h->ShowTapHintArrow({5, 6}, 90, 0);
         },
         arrow},
        {"HideArrowHint", [](HintAnimation* h) { h->HideArrowHint(); }, arrow},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // All three animations are started again for each row, since the row before may have
        // stopped one.
        hint->OneWayHintAnimation(0, 100, 100, 200, 200, 9, 1);
        hint->RoundHint1({300, 300}, 0, 0.4f);
        hint->ShowTapHintArrow({400, 400}, 90, 0);
        stepFrames(1);
        engine::Sprite* own = c.driven(hint);
        c.operation(hint);
        for (engine::Sprite* s : {hint->hintHand, hint->hintCircle, hint->tapHintArrow}) {
            // Its own sprite is skipped: hiding stops it, and the other operations give it a new
            // action.
            if (s == own) continue;
            EXPECT_GT(s->numberOfRunningActions(), 0u) << pictureOf(s);
        }
    }
}

}  // namespace
