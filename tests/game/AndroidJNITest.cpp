// The host's call-backs into the game: each one's work, handed to the frame thread whatever
// thread the host calls from, and the banner report's reading of its text.
#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "GameTestSupport.h"
#include "core/AndroidJNI.h"
#include "engine/MessageBox.h"

using namespace game_testing;

namespace {

// Each test calls an AndroidJNI entry point, often from a second thread that is joined at once,
// then steps one frame and reads what the frame thread left behind in the trace, the settings or
// the running scene. The callback only queues its work, so a check made before the step sees the
// old state. A scene is already running and the trace is emptied before each test, which lets
// tests compare the whole trace with an exact list.
class AndroidJNITest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        runScene(BannerSqueeze::createScene());
        engine::Trace::instance().clear();
    }
    void TearDown() override {
        // One test installs a presenter that captures a local variable by reference, so it must
        // not outlive that test.
        engine::setMessageBoxPresenter(nullptr);
        GameTest::TearDown();
    }
    // Calls from a thread of the host's own, as a JVM does.
    static void fromHostThread(void (*callback)()) { std::thread(callback).join(); }
};

TEST_F(AndroidJNITest, VideoAdReportsShowABoxAndStoreTheirState) {
    struct Case {
        void (*callback)();
        const char* box;
        const char* stored;
    };
    const Case kCases[] = {
        {AndroidJNI::isAdColonyAdAvailable, "msgbox AdColony ad Available | AdColony ad Available",
         "setting isAdColonyAdAvailable true"},
        {AndroidJNI::AdColonyVideoShown, "msgbox AdColony Video Compelte | AdColony Video Compelte",
         "setting isAdColonyAdAvailable false"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.box);
        engine::Trace::instance().clear();
        fromHostThread(c.callback);
        // The host thread has already been joined here, so an empty trace shows that the callback
        // finished without doing the work itself.
        EXPECT_TRUE(engine::Trace::instance().lines().empty()) << "ran before the frame";
        stepFrames(1);
        EXPECT_EQ(traceBodies(), (std::vector<std::string>{c.box, c.stored}));
    }
}

TEST_F(AndroidJNITest, TwoAvailableReportsShowTwoBoxes) {
    AndroidJNI::isAdColonyAdAvailable();
    AndroidJNI::isAdColonyAdAvailable();
    stepFrames(1);
    EXPECT_EQ(traceStarting("msgbox ").size(), 2u);
    // Dropping the values in memory and reading them back from disk makes the next check depend on
    // what was really written.
    engine::Settings::instance().reset();
    engine::Settings::instance().reloadFromDisk();  // it was flushed
    EXPECT_TRUE(settings().getBoolForKey("isAdColonyAdAvailable"));
}

TEST_F(AndroidJNITest, TheWorkRunsOnTheFrameThread) {
    std::thread::id shownOn;
    engine::setMessageBoxPresenter(
        [&](const std::string&, const std::string&) { shownOn = std::this_thread::get_id(); });
    fromHostThread(AndroidJNI::AdColonyVideoShown);
    stepFrames(1);
    // The test body itself steps the frames, so its own thread id is the frame thread's.
    EXPECT_EQ(shownOn, std::this_thread::get_id());
}

TEST_F(AndroidJNITest, ShareDoneIsLogged) {
    fromHostThread(AndroidJNI::saveShareCallback);
    stepFrames(1);
    EXPECT_EQ(traceBodies(), std::vector<std::string>{"log Sharing Done"});
}

TEST_F(AndroidJNITest, ABannerReportFromAnotherThreadSqueezesOnTheFrame) {
    std::thread([] { AndroidJNI::ScaleMyView("88"); }).join();
    // Still the value from before the report: the host thread must not write ScalePixels itself.
    // After the frame it is 88 + 1 = 89.
    EXPECT_FLOAT_EQ(ScalePixels, 100);
    EXPECT_EQ(running()->numberOfRunningActions(), 0u);
    stepFrames(1);
    EXPECT_FLOAT_EQ(ScalePixels, 89);
    EXPECT_EQ(running()->numberOfRunningActions(), 1u);
    EXPECT_TRUE(traceHasInOrder({"log Scale : 0.900000", "setting Scale_Ratio 0.9",
                                 "log Scale : 0.900000", "log 88 View Scale"}));
}

// Checks where the rounding happens. 16777217 has no exact float; converted first it becomes
// 16777216, and adding 1 leaves it there, whereas adding first gives 16777218, which is exact. The
// last case needs a sum wider than int, as 2147483647 + 1 does not fit in one.
TEST_F(AndroidJNITest, ScalePixelsIsTheReportPlusOne) {
    struct Case {
        const char* text;
        float pixels;
    };
    const Case kCases[] = {
        {"88", 89},
        {"abc", 1},
        {"-5", -4},
        // Past float's exact integers: the sum is rounded once, not v and then v + 1.
        {"16777217", 16777218},
        {"2147483647", 2147483648.0f},
    };
    for (const Case& c : kCases) {
        AndroidJNI::ScaleMyView(c.text);
        stepFrames(1);
        // Compared exactly, because EXPECT_FLOAT_EQ would also accept the neighbouring float
        // 16777216 for 16777218.
        EXPECT_EQ(ScalePixels, c.pixels) << c.text;
    }
}

// Leading blanks are skipped, one sign is taken, and digits are read up to the first other
// character, so "0x10" gives 0 and "3.7" gives 3. Text without a leading number gives 0, and a
// value out of range is held at INT_MAX or INT_MIN instead of wrapping.
TEST(BannerReportValue, ReadsTheTextLikeAtoi) {
    struct Case {
        const char* text;
        int value;
    };
    const Case kCases[] = {
        {"88", 88},
        {"0", 0},
        {"  42", 42},
        {"\t7", 7},
        {"-5", -5},
        {"+9", 9},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"--3", 0},
        {"3.7", 3},
        {"0x10", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(AndroidJNI::bannerReportValue(c.text), c.value) << c.text;
}

}  // namespace
