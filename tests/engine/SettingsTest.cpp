// The settings store: values survive a reload, defaults, atomic writes, corrupt files, a
// second thread, and the trace of every write.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Settings.h"
#include "engine/Trace.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Checks that the settings store keeps values across a reload, falls back to defaults, sets
// corrupt files aside and traces its writes. The fixture points the store at a new temporary
// folder for each test, because Settings, FileUtils and Trace are shared instances whose state
// would otherwise carry over. A typical test sets values, flushes them, calls reload() to drop the
// memory and read the disk, then queries the store. The remaining checks look at the folder itself
// or at trace lines picked out by traceWith.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Returns the matching trace lines in order, each without its first word and the space after it. A
// line with no space is kept whole, since npos + 1 wraps round to 0.
std::vector<std::string> traceWith(const std::string& fragment) {
    std::vector<std::string> out;
    for (const auto& line : Trace::instance().lines())
        if (line.find(fragment) != std::string::npos)
            out.push_back(line.substr(line.find(' ') + 1));
    return out;
}

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/wardlark-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // Set before any test touches the store, so that its file lands in the temporary folder.
        FileUtils::instance().setWritablePath(dir);
        Settings::instance().reset();
        Trace::instance().clear();
    }
    void TearDown() override {
        // The store and the path are put back before the folder goes, so the next test does not
        // start with a path that no longer exists.
        Settings::instance().reset();
        FileUtils::instance().reset();
        fs::remove_all(dir);
        Trace::instance().clear();
    }
    // Drops what is in memory and reads the file again.
    void reload() {
        // The reset discards values without writing them, so whatever is read afterwards came from
        // the file.
        Settings::instance().reset();
        Settings::instance().reloadFromDisk();
    }
    fs::path file() const { return fs::path(dir) / "settings.json"; }
    std::string dir;
};

TEST_F(SettingsTest, FlushedValuesSurviveAReload) {
    auto& s = Settings::instance();
    s.setBoolForKey("IsLocalAppLanguage", true);
    s.setIntegerForKey("MyMultiLanguageID", 54);
    s.setIntegerForKey("negative", -7);
    s.setFloatForKey("Scale_Ratio", 0.88f);
    s.setStringForKey("1000", "Level Screen spine.atlas");
    s.setStringForKey("empty", "");
    s.flush();
    reload();
    EXPECT_EQ(s.filePath(), file().string());
    EXPECT_TRUE(s.getBoolForKey("IsLocalAppLanguage"));
    EXPECT_EQ(s.getIntegerForKey("MyMultiLanguageID"), 54);
    EXPECT_EQ(s.getIntegerForKey("negative"), -7);
    // Exact equality is meant: the text written to the file must hold enough digits to give back
    // the same float.
    EXPECT_EQ(s.getFloatForKey("Scale_Ratio"), 0.88f);  // exactly the float that was stored
    EXPECT_EQ(s.getStringForKey("1000"), "Level Screen spine.atlas");
    EXPECT_EQ(s.getStringForKey("empty", "default"), "");
}

TEST_F(SettingsTest, UnflushedValuesAreNotOnDisk) {
    Settings::instance().setIntegerForKey("SpineIndex", 3);
    reload();
    // The default of -1 differs from the stored 3, so it can only come back if the key is absent
    // from the disk.
    EXPECT_EQ(Settings::instance().getIntegerForKey("SpineIndex", -1), -1);
}

// Numbers and bools convert into one another, while a string asked for as a number or bool, or a
// bool asked for as a string, gives the caller's default. A float read as an integer loses its
// fraction: 2.75 gives 2, not 3.
TEST_F(SettingsTest, MissingKeysAndOtherKindsReadTheDefault) {
    auto& s = Settings::instance();
    s.setStringForKey("text", "hello");
    s.setBoolForKey("flag", true);
    s.setFloatForKey("ratio", 2.75f);
    struct Case {
        const char* what;
        std::function<bool()> holds;
    };
    // Each check is a lambda, so it runs in the loop below, where a failure is reported with its
    // label.
    const Case kCases[] = {
        {"missing bool", [&] { return s.getBoolForKey("nope", true) == true; }},
        {"missing int", [&] { return s.getIntegerForKey("nope", 9) == 9; }},
        {"missing float", [&] { return s.getFloatForKey("nope", 1.5f) == 1.5f; }},
        {"missing string", [&] { return s.getStringForKey("nope", "d") == "d"; }},
        {"string read as int", [&] { return s.getIntegerForKey("text", 4) == 4; }},
        {"string read as bool", [&] { return s.getBoolForKey("text", true) == true; }},
        {"bool read as string", [&] { return s.getStringForKey("flag", "d") == "d"; }},
        {"bool read as int", [&] { return s.getIntegerForKey("flag") == 1; }},
        {"float read as int", [&] { return s.getIntegerForKey("ratio") == 2; }},
        {"float read as bool", [&] { return s.getBoolForKey("ratio") == true; }},
    };
    for (const auto& c : kCases) EXPECT_TRUE(c.holds()) << c.what;
}

TEST_F(SettingsTest, FlushLeavesOnlyTheSettingsFile) {
    Settings::instance().setBoolForKey("Ad_Gravity_Bottom", true);
    Settings::instance().flush();
    // The second flush has to replace an existing file, which the first one did not.
    Settings::instance().setBoolForKey("Ad_Gravity_Bottom", false);
    Settings::instance().flush();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Comparing the whole listing also catches a temporary file left behind by either flush.
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
    reload();
    // The default is true, so false proves that the second value was read from the file.
    EXPECT_FALSE(Settings::instance().getBoolForKey("Ad_Gravity_Bottom", true));
}

TEST_F(SettingsTest, CorruptFileIsLoggedReadAsEmptyAndKeptAside) {
    // The first entry lacks its closing brace. The second is well-formed JSON, but its top level
    // is an array, so it counts as corrupt too.
    const std::string kCorrupt[] = {"{\"SpineIndex\": 3", "[1, 2, 3]", "", "\xff\xfe garbage"};
    for (const auto& contents : kCorrupt) {
        fs::remove(file().string() + ".corrupt");  // an older copy would make this one ".2"
        std::ofstream(file(), std::ios::binary) << contents;
        Trace::instance().clear();
        reload();
        EXPECT_EQ(Settings::instance().getIntegerForKey("SpineIndex", -1), -1) << contents;
        auto logged = traceWith("corrupt settings file " + file().string());
        // Exactly one line per load: the problem is neither passed over nor reported twice.
        EXPECT_EQ(logged.size(), 1u) << contents;
        EXPECT_EQ(readFile(file().string() + ".corrupt"), contents);
        // Loading moves the bad file away and writes no replacement; a new file appears only with
        // the next flush.
        EXPECT_FALSE(fs::exists(file()));
    }
    // Removes the lines logged by the loop, so the last check sees only what the fresh file
    // causes.
    Trace::instance().clear();
    Settings::instance().setIntegerForKey("SpineIndex", 1);
    Settings::instance().flush();
    reload();
    EXPECT_EQ(Settings::instance().getIntegerForKey("SpineIndex"), 1);
    EXPECT_TRUE(traceWith("corrupt").empty()) << "the fresh file reads clean";
}

TEST_F(SettingsTest, AFailedFlushIsLoggedOnceAndKeepsTheValues) {
    std::ofstream(fs::path(dir) / "plain-file") << "x";
    // A regular file stands where the path needs a folder, so the folder cannot be created, not
    // even by root.
    FileUtils::instance().setWritablePath(dir + "/plain-file/data");
    Settings::instance().reset();
    Settings::instance().setIntegerForKey("SpineIndex", 2);
    Settings::instance().flush();
    // Fails for the same reason as the first flush but must add no second line, so a store that
    // flushes often does not fill the trace.
    Settings::instance().flush();
    EXPECT_EQ(traceWith("cannot write settings file").size(), 1u);
    EXPECT_EQ(Settings::instance().getIntegerForKey("SpineIndex"), 2);
}

// The two prefixes keep the keys apart, 400 in all, so no thread overwrites the other's values and
// any missing key is a lost write. Each thread flushes after every set, so file writes overlap
// with changes to the store.
TEST_F(SettingsTest, TwoThreadsWritingAtOnceLoseNothing) {
    constexpr int kWrites = 200;
    auto writer = [](const std::string& prefix) {
        for (int i = 0; i < kWrites; ++i) {
            Settings::instance().setIntegerForKey(prefix + std::to_string(i), i);
            Settings::instance().flush();
        }
    };
    std::thread frameThread(writer, "frame");
    std::thread hostThread(writer, "host");
    frameThread.join();
    hostThread.join();
    // Must follow both joins, since the reset in it would throw away values a running thread had
    // set but not yet flushed.
    reload();
    for (int i = 0; i < kWrites; ++i) {
        // -1 is never written, so it marks a lost key, even for i = 0.
        EXPECT_EQ(Settings::instance().getIntegerForKey("frame" + std::to_string(i), -1), i);
        EXPECT_EQ(Settings::instance().getIntegerForKey("host" + std::to_string(i), -1), i);
    }
}

TEST_F(SettingsTest, EveryWriteIsTraced) {
    auto& s = Settings::instance();
    s.setBoolForKey("isAdColonyAdAvailable", true);
    s.setBoolForKey("IsAppOpenFirsTime_Spine", false);
    s.setIntegerForKey("SpineResetData", 1000);
    s.setFloatForKey("Scale_Ratio", 1.0f);
    // The same key again: both writes must be traced, not just the final value.
    s.setFloatForKey("Scale_Ratio", 0.88f);
    s.setStringForKey("1001", "MS spine.atlas");
    s.flush();
    // The space at the end of the fragment keeps out lines that speak of the "settings file".
    // Floats are traced in short form, 1.0f as 1 and 0.88f as 0.88.
    EXPECT_EQ(traceWith("setting "), (std::vector<std::string>{
                                         "setting isAdColonyAdAvailable true",
                                         "setting IsAppOpenFirsTime_Spine false",
                                         "setting SpineResetData 1000",
                                         "setting Scale_Ratio 1",
                                         "setting Scale_Ratio 0.88",
                                         "setting 1001 MS spine.atlas",
                                     }));
}

}  // namespace
