// The banner squeeze: the running scene eases to its factor pinned at one edge, the factor is
// stored, and every scene that enters afterwards (run, push, replace, a transition's
// hand-over) starts at it; the report's edge cases.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "core/AndroidJNI.h"
#include "shell/RoundFadeTransition.h"

using namespace game_testing;

namespace {

// Sends banner reports through AndroidJNI::ScaleMyView and follows the vertical scale of the
// running scene over stepped time. A report starts a half-second ease and stores the factor under
// Scale_Ratio; scenes that enter later read that factor and start at it without an action. The
// setting Ad_Gravity_Bottom picks the pinned edge when a scene is created, so tests that change it
// do so before createScene. The trace is cleared before each test, so counts of log and setting
// lines start from zero.
class BannerSqueezeTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Trace::instance().clear();
    }
    // The host reports, the frame thread runs it.
    void report(const std::string& n) {
        AndroidJNI::ScaleMyView(n);
        stepFrames(1);
    }
    // World height of the scene's upper edge. A scene anchored there keeps this value at any
    // scale, which is how the tests tell which edge is pinned.
    static float topEdge(engine::Scene* s) { return s->convertToWorldSpace({384, 1024}).y; }
    static float bottomEdge(engine::Scene* s) { return s->convertToWorldSpace({384, 0}).y; }
};

TEST_F(BannerSqueezeTest, EasesToItsFactorInHalfASecondPinnedAtTheTop) {
    engine::Scene* s = runScene(BannerSqueeze::createScene());
    report("88");
    stepSeconds(0.25);
    EXPECT_LT(s->getScaleY(), 1.0f);
    EXPECT_GT(s->getScaleY(), 0.9f);
    EXPECT_FLOAT_EQ(topEdge(s), 1024);
    stepSeconds(0.25);
    // Exact on purpose: the ease has to land on the factor itself, since a later report is
    // compared with where the scene stands.
    EXPECT_EQ(s->getScaleY(), 0.9f);
    EXPECT_EQ(s->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(topEdge(s), 1024);
    // Scaling 1024 by 0.9 about the top frees a tenth of the height, 102.4, at the bottom.
    EXPECT_NEAR(bottomEdge(s), 1024 * 0.1, 1e-3);
    EXPECT_EQ(settings().getFloatForKey("Scale_Ratio"), 0.9f);
}

TEST_F(BannerSqueezeTest, EveryLaterSceneStartsAtTheStoredFactor) {
    runScene(BannerSqueeze::createScene());
    report("88");
    stepSeconds(0.5);
    struct Case {
        const char* name;
        void (*change)(engine::Scene*);
    };
    const Case kCases[] = {
        {"replace", BannerSqueeze::replaceScene},
        {"push", BannerSqueeze::pushScene},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        engine::Scene* next = BannerSqueeze::createScene();
        c.change(next);
        stepFrames(1);
        ASSERT_EQ(running(), next);
        EXPECT_EQ(next->getScaleY(), 0.9f);
        // No action may be running: the scene takes the stored factor on entry and does not ease
        // towards it.
        EXPECT_EQ(next->numberOfRunningActions(), 0u);
        EXPECT_EQ(next->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
    }
}

TEST_F(BannerSqueezeTest, TheSameReportAgainChangesNothing) {
    runScene(BannerSqueeze::createScene());
    report("88");
    stepSeconds(0.5);
    engine::Trace::instance().clear();
    report("88");
    EXPECT_EQ(running()->numberOfRunningActions(), 0u);
    EXPECT_TRUE(traceStarting("setting ").empty());
    // The log lines still appear although neither the scale nor the setting is touched.
    EXPECT_EQ(traceBodies(),
              (std::vector<std::string>{"log Scale : 0.900000", "log 88 View Scale"}));
}

TEST_F(BannerSqueezeTest, TheSameReportWhileMovingSqueezesAgain) {
    engine::Scene* s = runScene(BannerSqueeze::createScene());
    report("88");
    stepSeconds(0.2);
    report("88");
    // After 0.2 s the scene has not reached 0.9, so the report is not treated as a repeat. A
    // second ease joins the first, and both end at the same factor.
    EXPECT_EQ(s->numberOfRunningActions(), 2u);
    EXPECT_EQ(traceStarting("setting Scale_Ratio 0.9").size(), 2u);
    stepSeconds(0.5);
    EXPECT_EQ(s->getScaleY(), 0.9f);
}

// The factor is (n + 2) / 100, so 88 gives 0.90 and text without a number gives 0.02. It is not
// limited to 1: 99 gives 1.01. Pinned at the top the sign is kept, so -5 gives -0.03; pinned at
// the bottom it is dropped, giving 0.03.
TEST_F(BannerSqueezeTest, FactorsForEachEdge) {
    struct Case {
        const char* text;
        bool pinnedAtTop;
        float k;
    };
    const Case kCases[] = {
        {"88", true, 0.9f},   {"0", true, 0.02f},   {"99", true, 1.01f},    {"abc", true, 0.02f},
        {"-1", true, 0.01f},  {"-5", true, -0.03f}, {"88", false, 0.9f},    {"abc", false, 0.02f},
        {"-1", false, 0.01f}, {"-5", false, 0.03f}, {"-101", false, 0.99f}, {"-101", true, -0.99f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.text << (c.pinnedAtTop ? " top" : " bottom"));
        TearDown();
        SetUp();
        // Must come after SetUp and before createScene, which reads it for the anchor. True pins
        // the top edge, leaving the freed strip at the bottom.
        settings().setBoolForKey("Ad_Gravity_Bottom", c.pinnedAtTop);
        engine::Scene* s = runScene(BannerSqueeze::createScene());
        report(c.text);
        stepSeconds(0.5);
        EXPECT_FLOAT_EQ(s->getScaleY(), c.k);
        EXPECT_FLOAT_EQ(settings().getFloatForKey("Scale_Ratio"), c.k);
        EXPECT_EQ(s->getAnchorPoint(), engine::Vec2(0.5f, c.pinnedAtTop ? 1.0f : 0.0f));
        // The top is compared relatively, but the bottom is expected at 0, where a relative
        // comparison allows almost no error, so it gets an absolute tolerance.
        if (c.pinnedAtTop)
            EXPECT_FLOAT_EQ(topEdge(s), 1024);
        else
            EXPECT_NEAR(bottomEdge(s), 0, 1e-3);
    }
}

TEST_F(BannerSqueezeTest, PinnedAtTheBottomLogsTheReportFirst) {
    settings().setBoolForKey("Ad_Gravity_Bottom", false);
    runScene(BannerSqueeze::createScene());
    report("88");
    EXPECT_TRUE(
        traceHasInOrder({"log Scale :e 89.000000", "log Scale : 0.900000",
                         "setting Scale_Ratio 0.9", "log Scale : 0.900000", "log 88 View Scale"}));
}

TEST_F(BannerSqueezeTest, AReplaceDuringTheSqueezeResetsTheOutgoingScene) {
    engine::Scene* first = runScene(BannerSqueeze::createScene());
    // Keeps the outgoing scene alive past the replacement so that it can still be inspected; the
    // release at the end pairs with this.
    first->retain();
    report("88");
    stepSeconds(0.2);
    engine::Scene* next = BannerSqueeze::createScene();
    BannerSqueeze::replaceScene(next);
    // Checked before any frame is stepped: replaceScene itself stops the ease and restores the
    // scale.
    EXPECT_EQ(first->numberOfRunningActions(), 0u);
    EXPECT_EQ(first->getScaleY(), 1.0f);
    stepFrames(1);
    EXPECT_EQ(next->getScaleY(), 0.9f);
    first->release();
}

TEST_F(BannerSqueezeTest, AReportDuringARoundFadeSqueezesTheTransition) {
    runScene(BannerSqueeze::createScene());
    engine::Scene* next = BannerSqueeze::createScene();
    auto* fade = RoundFadeTransition::create(1.5f, next);
    BannerSqueeze::replaceScene(fade);
    stepSeconds(0.5);
    ASSERT_EQ(running(), fade);
    report("88");
    stepSeconds(0.5);
    EXPECT_EQ(fade->getScaleY(), 0.9f);
    EXPECT_EQ(fade->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
    // The fade lasts 1.5 s and about 1 s of it has passed, so this step runs beyond its end and
    // the incoming scene has taken over.
    stepSeconds(1);
    ASSERT_EQ(running(), next);
    EXPECT_EQ(next->getScaleY(), 0.9f);
    EXPECT_EQ(next->numberOfRunningActions(), 0u);
}

TEST_F(BannerSqueezeTest, EveryNewSceneTakesTheEdgeOfTheSetting) {
    for (bool top : {true, false}) {
        settings().setBoolForKey("Ad_Gravity_Bottom", top);
        engine::Vec2 anchor(0.5f, top ? 1.0f : 0.0f);
        EXPECT_EQ(BannerSqueeze::createScene()->getAnchorPoint(), anchor);
        EXPECT_EQ(RoundFadeTransition::create(1.5f, BannerSqueeze::createScene())->getAnchorPoint(),
                  anchor);
    }
}

TEST_F(BannerSqueezeTest, AReportBeforeAnySceneIsHarmless) {
    AndroidJNI::ScaleMyView("88");
    stepFrames(1);
    EXPECT_FLOAT_EQ(ScalePixels, 89);
    // With no scene to squeeze the report still updates ScalePixels, but no factor is stored.
    EXPECT_TRUE(traceStarting("setting ").empty());
}

}  // namespace
