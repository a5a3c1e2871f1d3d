// The head operations' shared steps: the rub's count, the plate stage's layout and the cutter's
// legs, on sprites of their own.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "levels/HeadSteps.h"

using namespace game_testing;
using engine::Vec2;

namespace {

// Calls the shared step functions directly, without a level or a launch. The first test rubs bare
// sprites until the pool is used up. The second checks computed positions, then runs the cutter's
// action on a node of the running scene, since actions advance with that scene.
class HeadStepsTest : public GameTest {};

TEST_F(HeadStepsTest, AFullPoolTakesFortyEightRubsAndComesBackAtFullSize) {
    auto* pool = engine::Sprite::create("P3_liquid_1.png");
    auto* soak = engine::Sprite::create("RedCottonLiquid.png");
    pool->setOpacity(255);
    pool->setScale(0.7f);
    soak->setOpacity(0);
    // Counts the rubs that return false; the finishing one ends the loop uncounted, hence the + 1.
    // The cap of 100 ends the loop if the pool never empties.
    int rubs = 0;
    while (!head_steps::rubOnce(pool, soak, {1, 1}) && rubs < 100) ++rubs;
    EXPECT_EQ(rubs + 1, 48);
    EXPECT_EQ(pool->getOpacity(), 0);
    EXPECT_EQ(soak->getOpacity(), 255);
    EXPECT_FLOAT_EQ(pool->getScaleX(), 1);
    EXPECT_FALSE(head_steps::rubOnce(pool, soak, {1, 1})) << "nothing left to rub";
}

TEST_F(HeadStepsTest, BoltsWaitInARowOnThePlateAndTheCutterWalksItsLegs) {
    auto homes = head_steps::boltHomesOn({768, 180}, {1, 1});
    // The gaps alternate between 100 and 90; y is half the plate's height of 180.
    const float kXs[] = {144, 244, 334, 434, 524, 624};
    for (int j = 0; j < head_steps::kHoles; ++j) {
        EXPECT_FLOAT_EQ(homes[j].x, kXs[j]);
        EXPECT_FLOAT_EQ(homes[j].y, 90);
    }
    runScene(BannerSqueeze::createScene());
    struct Case {
        int legs;
        double seconds;
    };
    for (Case c : {Case{2, 0.5}, Case{3, 0.75}}) {
        SCOPED_TRACE(c.legs);
        head_steps::CutTap tap{
            {{{{10, 20}}, {{30, 40}}, {{50, 60}}}}, c.legs, 0.1, 0, false, {}, {}};
        engine::ActionInterval* moves = head_steps::cutterMoves(tap, {2, 1});
        EXPECT_DOUBLE_EQ(moves->getDuration(), c.seconds);
        auto* cutter = engine::Node::create();
        running()->addChild(cutter);
        cutter->runAction(moves);
        stepSeconds(1);
        // Each leg lasts 0.25 s and x is doubled by the scale: two legs end at (60, 40), three at
        // (100, 60).
        Vec2 last = tap.legs[c.legs - 1].to;
        EXPECT_EQ(cutter->getPosition(), (Vec2{last.x * 2, last.y}));
    }
}

}  // namespace
