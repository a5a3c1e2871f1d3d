// The settings store against files it did not write: nested, unreadable, not a file at all,
// left over from a killed write. Nothing may crash or hang, and nothing stored may be lost.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Settings.h"
#include "engine/Trace.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string nested(size_t depth) {
    return "{\"MyMultiLanguageID\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
}

std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir))
        out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class SettingsHostileFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/wardlark-hostile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        FileUtils::instance().setWritablePath(dir);
        Settings::instance().reset();
        Trace::instance().clear();
    }
    void TearDown() override {
        Director::reset();
        Settings::instance().reset();
        FileUtils::instance().reset();
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
        Trace::instance().clear();
    }
    // Loads the store and stores one value, as the game does at every launch.
    void launchAndStore() {
        Settings::instance().reloadFromDisk();
        Settings::instance().setIntegerForKey("MyMultiLanguageID", 54);
        Settings::instance().flush();
    }
    fs::path file() const { return dir / "settings.json"; }
    bool logged(const std::string& fragment) const { return Trace::instance().contains(fragment); }
    fs::path dir;
};

// Each bad file is set aside whole (so nothing is lost), the store starts empty, and the next
// flush writes a fresh, readable file.
TEST_F(SettingsHostileFilesTest, BadFilesAreSetAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* why;
    };
    const Case kCases[] = {
        {"nested 100 000 deep", [](const fs::path& f) { writeFile(f, nested(100000)); },
         "nests values"},
        {"one nested value", [](const fs::path& f) { writeFile(f, "{\"a\": [1], \"b\": 2}"); },
         "nests values"},
        {"a null value", [](const fs::path& f) { writeFile(f, "{\"a\": null}"); }, "is corrupt"},
        {"a folder", [](const fs::path& f) { fs::create_directory(f); }, "not a regular file"},
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); },
         "not a regular file"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Trace::instance().clear();
        fs::remove_all(file());
        fs::remove_all(dir / "settings.json.corrupt");
        c.make(file());
        launchAndStore();
        EXPECT_TRUE(logged("corrupt settings file " + file().string())) << c.what;
        EXPECT_TRUE(logged(c.why)) << c.what;
        EXPECT_TRUE(fs::exists(dir / "settings.json.corrupt")) << "the old file is kept aside";
        Settings::instance().reset();
        Settings::instance().reloadFromDisk();
        EXPECT_EQ(Settings::instance().getIntegerForKey("MyMultiLanguageID"), 54);
    }
}

TEST_F(SettingsHostileFilesTest, AFileThatCannotBeOpenedIsNeverWrittenOver) {
    // A symlink loop exists but cannot be opened, even by root (as a mode-000 file cannot be
    // by a user, or any file when descriptors run out).
    fs::create_symlink("settings.json", file());
    launchAndStore();
    EXPECT_TRUE(logged("cannot open settings file " + file().string()));
    EXPECT_TRUE(fs::is_symlink(file())) << "nothing renamed over it";
    EXPECT_EQ(Settings::instance().getIntegerForKey("MyMultiLanguageID"), 54)
        << "values still work in memory";
}

TEST_F(SettingsHostileFilesTest, EveryCorruptFileGetsItsOwnKeptAsideCopy) {
    for (const char* contents : {"first {", "second {", "third {"}) {
        writeFile(file(), contents);
        launchAndStore();
        Settings::instance().reset();
    }
    EXPECT_EQ(readFile(dir / "settings.json.corrupt"), "first {");
    EXPECT_EQ(readFile(dir / "settings.json.corrupt.2"), "second {");
    EXPECT_EQ(readFile(dir / "settings.json.corrupt.3"), "third {");
}

// Only the store's own temporary files, left long enough ago that no write is still going on,
// are removed: a user's "settings.json.backup" and a fresh temporary file of another copy of
// the game stay.
TEST_F(SettingsHostileFilesTest, LeftoversOfKilledWritesAreRemovedAtLoad) {
    writeFile(file(), "{\"SpineIndex\": 3}");
    auto age = [&](const std::string& name, long seconds) {
        writeFile(dir / name, "{");
        const auto then = fs::file_time_type::clock::now() - std::chrono::seconds(seconds);
        fs::last_write_time(dir / name, then);
    };
    for (const char* tail : {"a1B2c3", "XXXXXX", "000000"})
        age("settings.json.tmp-" + std::string(tail), 3600);
    age("settings.json.tmp-young1", 5);
    age("settings.json.backup", 3600);
    age("settings.json.old123", 3600);
    writeFile(dir / "settings.json.corrupt", "kept");
    Settings::instance().reloadFromDisk();
    EXPECT_EQ(Settings::instance().getIntegerForKey("SpineIndex"), 3);
    EXPECT_EQ(names(dir), (std::vector<std::string>{"settings.json", "settings.json.backup",
                                                    "settings.json.corrupt", "settings.json.old123",
                                                    "settings.json.tmp-young1"}));
}

// A flush asked for in a frame is written even if the store is read again, or the frame loop
// stops, before the frame ends.
TEST_F(SettingsHostileFilesTest, AnAskedFlushSurvivesAReloadAndTheLoopsEnd) {
    Director::getInstance();  // frames run: flushes wait for the frame's end
    Settings::instance().setIntegerForKey("SpineIndex", 7);
    Settings::instance().flush();
    Settings::instance().reloadFromDisk();
    EXPECT_EQ(Settings::instance().getIntegerForKey("SpineIndex"), 7);
    Settings::instance().setIntegerForKey("SpineIndex", 8);
    Settings::instance().flush();
    Settings::instance().setFlushAtFrameEnd(false);
    EXPECT_EQ(readFile(file()), "{\"SpineIndex\":8}\n");
}

TEST_F(SettingsHostileFilesTest, TheFileIsWrittenWithoutIndentation) {
    Settings::instance().setIntegerForKey("SpineIndex", 3);
    Settings::instance().setBoolForKey("Ad_Gravity_Bottom", true);
    Settings::instance().flush();
    EXPECT_EQ(readFile(file()), "{\"Ad_Gravity_Bottom\":true,\"SpineIndex\":3}\n");
}

// Host call-backs may flush many times a frame from other threads: one write per frame, at
// its end, and a value asked for is on disk when the frame is over.
TEST_F(SettingsHostileFilesTest, WhileFramesRunAFlushWaitsForTheEndOfTheFrame) {
    Director* director = Director::getInstance();
    auto& s = Settings::instance();
    s.setBoolForKey("isAdColonyAdAvailable", true);
    s.flush();
    s.flush();
    EXPECT_FALSE(fs::exists(file())) << "not yet: the frame has not ended";
    director->step();
    EXPECT_EQ(readFile(file()), "{\"isAdColonyAdAvailable\":true}\n");
    fs::remove(file());
    director->step();
    EXPECT_FALSE(fs::exists(file())) << "nothing asked, nothing written";
    s.setBoolForKey("isAdColonyAdAvailable", false);
    s.flush();
    Director::reset();
    EXPECT_EQ(readFile(file()), "{\"isAdColonyAdAvailable\":false}\n")
        << "the director's end writes what was asked";
    s.setIntegerForKey("SpineIndex", 1);
    s.flush();
    EXPECT_NE(readFile(file()).find("SpineIndex"), std::string::npos)
        << "with no frames running a flush writes at once";
}

}  // namespace
