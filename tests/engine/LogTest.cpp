// The debug log, the Android system log and error lines, as the trace shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Trace.h"

using namespace engine;

namespace {

// Trace lines without their time stamps.
std::vector<std::string> traced() {
    std::vector<std::string> out;
    for (const auto& line : Trace::instance().lines())
        out.push_back(line.substr(line.find(' ') + 1));
    return out;
}

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override { Trace::instance().clear(); }
    void TearDown() override { Trace::instance().clear(); }
};

TEST_F(LogTest, EachLogWritesItsOwnTraceLine) {
    debugLog("TAG NO : %d", 7);
    androidLog(kLogDebug, "GoogleAnalyticsJni", "Failed to find static method of %s", "sendScreen");
    errorLog("corrupt file %s", "a.plist");
    EXPECT_EQ(traced(),
              (std::vector<std::string>{
                  "log TAG NO : 7",
                  "syslog 3 GoogleAnalyticsJni Failed to find static method of sendScreen",
                  "log corrupt file a.plist",
              }));
}

TEST_F(LogTest, LineBreaksNeverSplitATraceLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case kCases[] = {
        {"Story No : 3\n", "log Story No : 3"},
        {"two\nlines\r\n", "log two lines"},
        {"", "log "},
    };
    for (const auto& c : kCases) {
        Trace::instance().clear();
        debugLog("%s", c.text);
        EXPECT_EQ(traced(), std::vector<std::string>{c.expected}) << c.text;
    }
}

TEST_F(LogTest, LongMessagesAreKeptWhole) {
    std::string longText(5000, 'x');
    debugLog("%s!", longText.c_str());
    EXPECT_EQ(traced(), std::vector<std::string>{"log " + longText + "!"});
}

}  // namespace
