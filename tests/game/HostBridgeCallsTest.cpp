// The game's calls into the Java host: class paths, method names, signatures and arguments of
// every demoClass and GoogleAnalytics call, and what happens when the host lacks a method.
#include <gtest/gtest.h>

#include <functional>

#include "GameTestSupport.h"
#include "core/GoogleAnalytics.h"

using namespace game_testing;

namespace {

// Drives the game's static calls against a recording host and checks what reached it. The table
// test compares each call field by field. The other tests read the trace, an ordered text log
// shared by the host, the system log and the scene changes. Taking a method away from the host by
// name shows that its call is dropped while the calls after it still go through.
class HostBridgeCallsTest : public GameTest {};

struct CallCase {
    const char* name;
    std::function<void()> call;
    engine::HostCall expected;
};

const char* kActivity = "com/brivano/wardlark/wardlark";
// JNI notation for no arguments and an object of the activity class as result. It repeats the path
// in kActivity, so the two strings have to change together.
const char* kInstance = "()Lcom/brivano/wardlark/wardlark;";
// One string in, nothing back. Numbers therefore travel as text: language 54 is expected as "54".
const char* kString = "(Ljava/lang/String;)V";

TEST_F(HostBridgeCallsTest, EachCallReachesItsMethod) {
    const CallCase kCases[] = {
        {"more shown",
         [] { demoClass::VESKPromotion_ShowMoreButton(); },
         {kActivity, "showMore", kInstance, {}}},
        {"more hidden",
         [] { demoClass::VESKPromotion_HideMoreButton(); },
         {kActivity, "hideMore", kInstance, {}}},
        {"notice on",
         [] { demoClass::VESKPromotion_ShowHomeScreenPopup(true); },
         {kActivity, "mainScreenTrue", kInstance, {}}},
        {"notice off",
         [] { demoClass::VESKPromotion_ShowHomeScreenPopup(false); },
         {kActivity, "mainScreenFalse", kInstance, {}}},
        {"language 0",
         [] { demoClass::My_LanguageCodeIs(0); },
         {kActivity, "call_multilang", kString, {"0"}}},
        {"language 54",
         [] { demoClass::My_LanguageCodeIs(54); },
         {kActivity, "call_multilang", kString, {"54"}}},
        {"instance",
         [] { demoClass::callHostActivity("getInstance"); },
         {kActivity, "getInstance", kInstance, {}}},
        {"full-screen ad",
         [] { demoClass::ShowFullScreenAd(); },
         {demoClass::kEngineActivityClass, "showInterstitialAd", "()V", {}}},
        {"share",
         [] { demoClass::Open_Share_Sheet(); },
         {demoClass::kAndroidJNIClass, "SaveImageAndroidJNI", kString, {"Image_Save.png"}}},
        {"tracker",
         [] { GoogleAnalytics::setTrackerWithTrackingId("UA-12345678-1"); },
         {GoogleAnalytics::kAnalyticsClass,
          "setTrackerWithTrackingId",
          kString,
          {"UA-12345678-1"}}},
        {"screen",
         [] { GoogleAnalytics::sendScreen("wardlark_MainScreen"); },
         {GoogleAnalytics::kAnalyticsClass, "sendScreen", kString, {"wardlark_MainScreen"}}},
    };
    for (const CallCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new host for each row keeps the count below to this row's own call.
        freshRecordingHost();
        c.call();
        // Stops the test on a wrong count, since the next line reads the first element. It also
        // catches a function that reaches the host twice.
        ASSERT_EQ(recordingHost().calls().size(), 1u);
        const engine::HostCall& made = recordingHost().calls()[0];
        EXPECT_EQ(made.classPath, c.expected.classPath);
        EXPECT_EQ(made.method, c.expected.method);
        EXPECT_EQ(made.signature, c.expected.signature);
        EXPECT_EQ(made.args, c.expected.args);
    }
}

TEST_F(HostBridgeCallsTest, TheNoticeOffNeverCallsTheNoticeOn) {
    demoClass::VESKPromotion_ShowHomeScreenPopup(false);
    // The whole trace is compared, so a stray mainScreenTrue, before or after, would fail here.
    EXPECT_EQ(traceBodies(), std::vector<std::string>{"host mainScreenFalse"});
}

TEST_F(HostBridgeCallsTest, AMissingBridgeMethodIsSkippedQuietly) {
    recordingHost().setMissing("hideMore");
    recordingHost().setMissing("call_multilang");
    demoClass::VESKPromotion_HideMoreButton();
    demoClass::My_LanguageCodeIs(13);
    // A call the host does have, made after two it lacks, shows that the failures don't stop later
    // calls. The two skipped ones leave no trace line at all, unlike the analytics calls, which
    // log theirs.
    demoClass::VESKPromotion_ShowMoreButton();
    EXPECT_EQ(traceBodies(), std::vector<std::string>{"host showMore"});
}

TEST_F(HostBridgeCallsTest, AnalyticsLogsToTheSystemLog) {
    struct Case {
        const char* missing;  // null: the host has every method
        std::vector<std::string> trace;
    };
    // The "called" line belongs to sendScreen and is written whether or not its method is found. A
    // missing tracker method does not hold back the screen report that follows.
    const Case kCases[] = {
        {nullptr,
         {"host setTrackerWithTrackingId UA-12345678-1", "syslog 3 GoogleAnalyticsJni called",
          "analytics wardlark_LevelScreen"}},
        {"sendScreen",
         {"host setTrackerWithTrackingId UA-12345678-1", "syslog 3 GoogleAnalyticsJni called",
          "syslog 3 GoogleAnalyticsJni Failed to find static method of sendScreen"}},
        {"setTrackerWithTrackingId",
         {"syslog 3 GoogleAnalyticsJni Failed to find static method of setTrackerWithTrackingId",
          "syslog 3 GoogleAnalyticsJni called", "analytics wardlark_LevelScreen"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.missing ? c.missing : "none");
        freshRecordingHost();
        engine::Trace::instance().clear();
        // Must come before both calls, because the tracker call may be the one that is missing.
        if (c.missing) recordingHost().setMissing(c.missing);
        GoogleAnalytics::setTrackerWithTrackingId("UA-12345678-1");
        GoogleAnalytics::sendScreen(ScreenName::LevelScreen);
        EXPECT_EQ(traceBodies(), c.trace);
    }
}

TEST_F(HostBridgeCallsTest, WithoutSendScreenEveryScreenStillOpens) {
    // Set before the launch, because the failed report is expected ahead of the splash scene.
    recordingHost().setMissing("sendScreen");
    launchGame();
    stepSeconds(1);
    EXPECT_EQ(running()->getDescription(), "MainScreen");
    EXPECT_TRUE(
        traceHasInOrder({"syslog 3 GoogleAnalyticsJni called",
                         "syslog 3 GoogleAnalyticsJni Failed to find static method of sendScreen",
                         "scene SplashScreen", "scene MainScreen"}));
}

}  // namespace
