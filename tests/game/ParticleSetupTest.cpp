// The celebration layer: which burst fires, where, at what z and when; the pending timer that
// keeps its first time; the sound rules; finished systems that stay.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/ParticleSystem.h"
#include "services/ParticleSetup.h"

using namespace game_testing;

namespace {

// Each test starts with a running scene, a fresh particle layer on top of it and an empty trace,
// so counts of bursts and sounds belong to that test alone. Bursts are found as children of the
// layer and sounds as lines of the trace.
class ParticleSetupTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Scene* s = runScene(BannerSqueeze::createScene());
        particle = ParticleSetup::create();
        s->addChild(particle, 100);
        // Cleared last, so that nothing logged while the scene and the layer were built can be
        // counted by sounds().
        engine::Trace::instance().clear();
    }
    std::vector<engine::ParticleSystem*> bursts() const {
        std::vector<engine::ParticleSystem*> out;
        // The cast drops children that are not particle systems. The rest keep the order of the
        // child list, which the tests rely on when they index the result.
        for (engine::Node* child : particle->getChildren())
            if (auto* p = dynamic_cast<engine::ParticleSystem*>(child)) out.push_back(p);
        return out;
    }
    size_t sounds() const { return traceStarting("sound play particleSound.mp3").size(); }
    ParticleSetup* particle = nullptr;
};

TEST_F(ParticleSetupTest, EachKindOfBurst) {
    struct Case {
        bool done;
        bool sound;
        const char* file;
        engine::Vec2 at;
        int z;
        size_t sounds;
    };
    // The done burst ignores the point passed in and sits at (384, 512). It also sounds when the
    // sound flag is false, hence the 1 in the last row.
    const Case kCases[] = {
        {false, true, "eventPartical1.plist", {149, 117}, 10000, 1},
        {false, false, "eventPartical1.plist", {149, 117}, 10000, 0},
        {true, true, "PhaseCompleteParticle.plist", {384, 512}, 9990, 1},
        {true, false, "PhaseCompleteParticle.plist", {384, 512}, 9990, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.file << " sound " << c.sound);
        // The framework prepares the fixture once per test, not per row, so the loop rebuilds it
        // by hand. Otherwise the second row would find two bursts.
        TearDown();
        SetUp();
        particle->ResetParticle(c.done, {149, 117}, 0.1f, c.sound);
        stepSeconds(0.1);
        auto made = bursts();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->getFileName(), c.file);
        EXPECT_EQ(made[0]->getPosition(), c.at);
        EXPECT_EQ(made[0]->getZOrder(), c.z);
        EXPECT_FLOAT_EQ(made[0]->getScaleX(), 1);
        EXPECT_FLOAT_EQ(made[0]->getScaleY(), 1);
        EXPECT_TRUE(made[0]->isActive());
        EXPECT_EQ(sounds(), c.sounds);
    }
}

TEST_F(ParticleSetupTest, ASecondCallWhilePendingKeepsTheFirstTime) {
    particle->ResetParticle(false, {100, 100}, 0.5f, true);
    stepSeconds(0.2);
    // Called at 0.2 s with a 2 s delay, this would fire at about 2.2 s if it restarted the timer.
    // It replaces only the kind and the point, and the burst still comes after the first 0.5 s.
    particle->ResetParticle(true, {200, 200}, 2, true);
    EXPECT_EQ(particle->burstDone, 1);
    EXPECT_EQ(particle->burstPoint, engine::Vec2(200, 200));
    stepSeconds(0.3);
    auto made = bursts();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->getFileName(), "PhaseCompleteParticle.plist");
    EXPECT_EQ(made[0]->getPosition(), engine::Vec2(384, 512));
    EXPECT_EQ(traceStarting("sound play particleSound.mp3")[0].substr(0, 5), "0.517");
    // Runs past 2.2 s, to show that the second call left no timer of its own.
    stepSeconds(3);
    EXPECT_EQ(bursts().size(), 1u);
}

TEST_F(ParticleSetupTest, WithNoDelayTheBurstComesWithTheNextFrame) {
    particle->ResetParticle(false, {10, 20}, 0, true);
    // Even a delay of zero is served by the next frame, not inside the call.
    EXPECT_TRUE(bursts().empty());
    stepFrames(1);
    EXPECT_EQ(bursts().size(), 1u);
}

TEST_F(ParticleSetupTest, FinishedBurstsStayChildren) {
    particle->ResetParticle(false, {10, 20}, 0, true);
    stepSeconds(1);
    particle->ResetParticle(false, {30, 40}, 0, true);
    stepSeconds(5);
    auto made = bursts();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(made[0]->isFinished());
    EXPECT_TRUE(made[1]->isFinished());
    EXPECT_EQ(made[1]->getPosition(), engine::Vec2(30, 40));
}

TEST_F(ParticleSetupTest, TouchesOnlyMoveTheTouchPoint) {
    EXPECT_TRUE(particle->isTouchEnabled());
    // The queue takes y from the top: 1024 - 200 = 824 goes in and 200, measured from the bottom,
    // arrives.
    engine::Director::getInstance()->queueTouchBegan(1, {300, 1024 - 200});
    stepFrames(1);
    EXPECT_EQ(particle->touchPoint, engine::Vec2(300, 200));
    EXPECT_TRUE(bursts().empty());
}

}  // namespace
