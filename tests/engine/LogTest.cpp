// The debug log, the Android system log and error lines, as the trace shows them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Trace.h"
#include "recording/KeepNewest.h"

using namespace engine;

namespace {

// Trace lines without their time stamps.
std::vector<std::string> traced() {
    std::vector<std::string> out;
    // Cuts at the first space, so later spaces in the message survive.
    for (const auto& line : Trace::instance().lines())
        out.push_back(line.substr(line.find(' ') + 1));
    return out;
}

class LogTest : public ::testing::Test {
  protected:
    // The trace is one object for the whole process, so lines left by other tests are cleared
    // first.
    void SetUp() override { Trace::instance().clear(); }
    void TearDown() override { Trace::instance().clear(); }
};

TEST_F(LogTest, EachLogWritesItsOwnTraceLine) {
    debugLog("TAG NO : %d", 7);
    androidLog(kLogDebug, "GoogleAnalyticsJni", "Failed to find static method of %s", "sendScreen");
    errorLog("corrupt file %s", "a.plist");
    // Debug and error lines share the "log" prefix; system log lines carry the priority as a
    // number, then the tag.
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
    // Breaks at the end are dropped and one inside becomes a space. An empty message still writes
    // its line, with the space after the prefix.
    const Case kCases[] = {
        {"Story No : 3\n", "log Story No : 3"},
        {"two\nlines\r\n", "log two lines"},
        {"", "log "},
    };
    for (const auto& c : kCases) {
        Trace::instance().clear();
        // The text goes through "%s" so that it is not itself read as a format.
        debugLog("%s", c.text);
        EXPECT_EQ(traced(), std::vector<std::string>{c.expected}) << c.text;
    }
}

TEST_F(LogTest, LongMessagesAreKeptWhole) {
    // Longer than a typical fixed buffer; the "!" at the end shows that the tail was not cut off.
    std::string longText(5000, 'x');
    debugLog("%s!", longText.c_str());
    EXPECT_EQ(traced(), std::vector<std::string>{"log " + longText + "!"});
}

}  // namespace

// A game left running for days must not keep every line it ever traced: only the newest are
// remembered (tests keep them all), and the recording backends keep only their newest calls.
TEST(TraceMemory, OnlyTheNewestLinesAndCallsAreKept) {
    auto& trace = Trace::instance();
    trace.clear();
    // Of events 0 to 9, the limit of 3 leaves 7, 8 and 9.
    trace.setKeptLines(3);
    std::vector<std::string> sunk;
    trace.setSink([&](const std::string& line) { sunk.push_back(line); });
    for (int i = 0; i < 10; ++i) trace.emit("event " + std::to_string(i));
    // The sink refers to a local list, so it is removed before that list goes away.
    trace.setSink(nullptr);
    ASSERT_EQ(trace.lines().size(), 3u);
    EXPECT_NE(trace.lines().back().find("event 9"), std::string::npos);
    EXPECT_NE(trace.lines().front().find("event 7"), std::string::npos);
    EXPECT_EQ(sunk.size(), 10u) << "the sink still sees every line";
    // A limit of 0 is valid and keeps nothing, not even the newest line.
    trace.setKeptLines(0);
    trace.emit("dropped");
    EXPECT_TRUE(trace.lines().empty());
    // Lifts the limit again, since the trace is shared and later tests read all their lines from
    // it.
    trace.setKeptLines(SIZE_MAX);
    trace.clear();

    std::vector<int> calls;
    for (int i = 0; i < 10000; ++i) keepNewest(calls, i);
    EXPECT_LE(calls.size(), kRecordedCallsKept);
    EXPECT_EQ(calls.back(), 9999);
    // The values are consecutive, so last minus first equals the count less one when none is
    // missing: 100 kept calls would run from 9900 to 9999, a difference of 99.
    EXPECT_EQ(calls.size() - 1, static_cast<size_t>(calls.back() - calls.front()))
        << "the newest calls, in order, without gaps";
}
