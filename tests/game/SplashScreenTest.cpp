// The splash: what its build tells the host, its picture, its half second, the plain replace
// by the main menu, a banner squeeze while it shows, and a back key that does nothing.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "core/AndroidJNI.h"
#include "engine/Sprite.h"
#include "shell/SplashScreen.h"

using namespace game_testing;

namespace {

// Checks the splash both by building its scene alone, reading its nodes and the trace, and by
// launching the game and stepping the clock until the main menu has replaced it. The replacement
// is due at 0.5 s, so the steps in each launched test add up to at least that.
class SplashScreenTest : public GameTest {};

TEST_F(SplashScreenTest, TheBuildPutsTheHostInItsStartingState) {
    // Starts from 1, so the 0 read afterwards must have been set by the build.
    isMainScreen = 1;
    engine::Scene* s = SplashScreen::scene();
    EXPECT_EQ(traceBodies(), (std::vector<std::string>{"syslog 3 GoogleAnalyticsJni called",
                                                       "analytics wardlark_SplashScreen",
                                                       "host hideMore", "host mainScreenFalse"}));
    EXPECT_EQ(isMainScreen, 0);
    ASSERT_EQ(s->getChildrenCount(), 1u);
    auto* layer = dynamic_cast<SplashScreen*>(s->getChildren()[0]);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getChildrenCount(), 1u);
    auto* picture = dynamic_cast<engine::Sprite*>(layer->getChildren()[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getTexture()->getName(), "Default~ipad 2.png");
    EXPECT_EQ(picture->getPosition(), engine::Vec2(384, 512));
    EXPECT_FLOAT_EQ(picture->getScaleX(), 1);
    EXPECT_FLOAT_EQ(picture->getScaleY(), 1);
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isKeypadEnabled());
}

TEST_F(SplashScreenTest, TheMainMenuReplacesItAfterHalfASecondWithoutATransition) {
    launchGame();
    stepSeconds(0.5);
    EXPECT_EQ(running()->getDescription(), "MainScreen");
    EXPECT_FALSE(running()->isTransition());
    // Comparing the whole list proves one entry only, stamped at half a second.
    EXPECT_EQ(traceStarting("scene MainScreen"),
              std::vector<std::string>{"0.500 scene MainScreen"});
}

TEST_F(SplashScreenTest, TheBackKeyDoesNothing) {
    launchGame();
    // Removes the launch's own lines, so an empty trace means that the key caused nothing.
    engine::Trace::instance().clear();
    engine::Director::getInstance()->queueBackKey();
    stepFrames(1);
    EXPECT_TRUE(engine::Trace::instance().lines().empty());
    // The key must not cancel the pending change to the menu either.
    stepSeconds(0.5);
    EXPECT_EQ(running()->getDescription(), "MainScreen");
}

TEST_F(SplashScreenTest, ASqueezeWhileItShowsCarriesOverToTheMainMenu) {
    launchGame();
    stepSeconds(0.1);
    AndroidJNI::ScaleMyView("88");
    stepSeconds(0.1);
    EXPECT_LT(running()->getScaleY(), 1.0f);  // the splash itself eases
    // Completes the half second: 0.1 + 0.1 + 0.3.
    stepSeconds(0.3);
    ASSERT_EQ(running()->getDescription(), "MainScreen");
    // The menu stands at its final scale at once, where the splash was still easing towards it.
    EXPECT_EQ(running()->getScaleY(), 0.9f);
    EXPECT_EQ(running()->getAnchorPoint(), engine::Vec2(0.5f, 1.0f));
}

}  // namespace
