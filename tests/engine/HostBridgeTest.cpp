// The host bridge: recorded and traced calls, skipped calls to missing methods, the absent
// host (the engine's default and the desktop's); and message boxes, which the host's
// call-backs show.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/HostBridge.h"
#include "engine/MessageBox.h"
#include "engine/Trace.h"
#include "recording/RecordingHost.h"

using namespace engine;

namespace {

const char* kActivity = "com/brivano/wardlark/wardlark";
// JNI descriptors: this one takes no arguments and returns an object of the named class, the next
// takes one String and returns nothing.
const char* kInstanceSignature = "()Lcom/brivano/wardlark/wardlark;";
const char* kStringSignature = "(Ljava/lang/String;)V";

std::vector<std::string> traced() {
    std::vector<std::string> out;
    // Keeps what follows the first space, which drops the stamp but leaves the spaces inside the
    // message. A line with no space would stay whole, since npos + 1 wraps to 0.
    for (const auto& line : Trace::instance().lines())
        out.push_back(line.substr(line.find(' ') + 1));
    return out;
}

class HostBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto recordingHost = std::make_unique<RecordingHost>();
        // The plain pointer is taken before ownership moves to the bridge. It must not be used
        // once a test has installed another host.
        recording = recordingHost.get();
        setHost(std::move(recordingHost));
        Trace::instance().clear();
    }
    void TearDown() override {
        // Host, presenter and trace are shared by the whole process, so all three are reset for
        // the next test.
        setHost(nullptr);
        setMessageBoxPresenter(nullptr);
        Trace::instance().clear();
    }
    RecordingHost* recording = nullptr;
};

TEST_F(HostBridgeTest, CallsAreRecordedAndTraced) {
    struct Case {
        HostCall call;
        bool returnsObject;
        std::string trace;
    };
    // The trace form depends on the call: sendScreen on "analytics" is written without its method
    // name, while another method of the same class gets the usual "host" form. Arguments are
    // joined by single spaces without quotes, so {"a", "b c"} reads "a b c".
    const Case kCases[] = {
        {{kActivity, "showMore", kInstanceSignature, {}}, true, "host showMore"},
        {{kActivity, "call_multilang", kStringSignature, {"54"}}, false, "host call_multilang 54"},
        {{"analytics", "sendScreen", kStringSignature, {"wardlark_MainScreen"}},
         false,
         "analytics wardlark_MainScreen"},
        {{"analytics", "setTrackerWithTrackingId", kStringSignature, {"UA-1"}},
         false,
         "host setTrackerWithTrackingId UA-1"},
        {{"bridge", "twoArgs", "(Ljava/lang/String;Ljava/lang/String;)V", {"a", "b c"}},
         false,
         "host twoArgs a b c"},
    };
    std::vector<std::string> expected;
    for (const auto& c : kCases) {
        bool found = c.returnsObject ? host().callStaticObjectMethod(c.call)
                                     : host().callStaticVoidMethod(c.call);
        EXPECT_TRUE(found) << c.trace;
        expected.push_back(c.trace);
    }
    // Compared after the loop, so the order of the lines is checked as well as their text.
    EXPECT_EQ(traced(), expected);
    // Stops the test here on a wrong count, because the lines below index the second call.
    ASSERT_EQ(recording->calls().size(), std::size(kCases));
    EXPECT_EQ(recording->calls()[1].signature, kStringSignature);
    EXPECT_EQ(recording->calls()[1].args, std::vector<std::string>{"54"});
}

TEST_F(HostBridgeTest, CallsToAMissingMethodAreSkipped) {
    recording->setMissing("sendScreen");
    recording->setMissing("getInstance");
    // A missing method returns false and leaves neither a trace line nor a recorded call. The
    // hideMore call shows that other methods still work, and it accounts for the single entry
    // expected in both lists.
    EXPECT_FALSE(host().callStaticVoidMethod({"analytics", "sendScreen", kStringSignature, {"x"}}));
    EXPECT_FALSE(host().callStaticObjectMethod({kActivity, "getInstance", kInstanceSignature, {}}));
    EXPECT_TRUE(host().callStaticObjectMethod({kActivity, "hideMore", kInstanceSignature, {}}));
    EXPECT_EQ(traced(), std::vector<std::string>{"host hideMore"});
    EXPECT_EQ(recording->calls().size(), 1u);
}

TEST_F(HostBridgeTest, TheAbsentHostHasNoMethods) {
    setHost(std::make_unique<AbsentHost>());
    EXPECT_FALSE(host().callStaticVoidMethod({kActivity, "showInterstitialAd", "()V", {}}));
    EXPECT_FALSE(host().callStaticObjectMethod({kActivity, "showMore", kInstanceSignature, {}}));
    EXPECT_TRUE(traced().empty());
}

TEST_F(HostBridgeTest, ResettingTheHostGivesTheAbsentHost) {
    setHost(nullptr);
    // The cast yields null for any other type of host, so this proves that a null host is replaced
    // by an AbsentHost.
    EXPECT_NE(dynamic_cast<AbsentHost*>(&host()), nullptr);
    EXPECT_FALSE(host().callStaticObjectMethod({kActivity, "showMore", kInstanceSignature, {}}));
    EXPECT_TRUE(traced().empty());
}

TEST_F(HostBridgeTest, MessageBoxesAreTracedAndPresented) {
    std::vector<std::string> shown;
    // The presenter holds a reference to the local list, so it has to be removed before the test
    // returns.
    setMessageBoxPresenter([&shown](const std::string& text, const std::string& title) {
        shown.push_back(title + "/" + text);
    });
    messageBox("AdColony Video Compelte", "AdColony ad Available");
    setMessageBoxPresenter(nullptr);
    // With no presenter the box is still traced but is shown nowhere, hence two trace lines and
    // one entry in the list. The text is passed first, yet the trace puts the title first.
    messageBox("text", "title");
    EXPECT_EQ(traced(), (std::vector<std::string>{
                            "msgbox AdColony ad Available | AdColony Video Compelte",
                            "msgbox title | text",
                        }));
    EXPECT_EQ(shown, std::vector<std::string>{"AdColony ad Available/AdColony Video Compelte"});
}

}  // namespace
