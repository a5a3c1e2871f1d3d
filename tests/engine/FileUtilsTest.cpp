// Content lookup order, refusal of names that climb out of a root, and the writable folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Trace.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/wardlark-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        write("first/both.png", "first");
        write("second/both.png", "second");
        write("second/only2.png", "only2");
        write("second/sub/nested.png", "nested");
        write("extra/extra.png", "extra");
        write("secret.txt", "outside every root");
        FileUtils::instance().setContentRoots({dir + "/first", dir + "/second/"});
        Trace::instance().clear();
    }
    void TearDown() override {
        FileUtils::instance().reset();
        fs::remove_all(dir);
        Trace::instance().clear();
    }
    void write(const std::string& name, const std::string& text) {
        fs::path path = fs::path(dir) / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    std::string dir;
};

TEST_F(FileUtilsTest, FindsEachNameUnderTheFirstRootThatHasIt) {
    FileUtils::instance().addSearchPath(dir + "/extra");
    FileUtils::instance().addSearchPath("sub");
    struct Case {
        std::string name;
        std::string contents;  // "" when the name must not be found
    };
    const Case kCases[] = {
        {"both.png", "first"},
        {"only2.png", "only2"},
        {"sub/nested.png", "nested"},
        {"nested.png", "nested"},  // through the relative search path, under a root
        {"extra.png", "extra"},    // through the absolute search path
        {dir + "/secret.txt", "outside every root"},  // absolute paths pass through
        {"missing.png", ""},
        {dir + "/missing.png", ""},
        {"", ""},
        {"sub", ""},  // a folder is no file
    };
    auto& files = FileUtils::instance();
    for (const auto& c : kCases) {
        EXPECT_EQ(files.getStringFromFile(c.name), c.contents) << c.name;
        EXPECT_EQ(files.isFileExist(c.name), !c.contents.empty()) << c.name;
    }
    EXPECT_EQ(files.fullPathForFilename("only2.png"), dir + "/second/only2.png");
    EXPECT_EQ(files.getDataFromFile("both.png"), (std::vector<uint8_t>{'f', 'i', 'r', 's', 't'}));
    EXPECT_TRUE(Trace::instance().lines().empty()) << "lookups of missing files are quiet";
}

TEST_F(FileUtilsTest, RefusesNamesThatClimbOutOfARoot) {
    for (const char* name : {"../secret.txt", "sub/../../secret.txt", "..", "a/.."}) {
        Trace::instance().clear();
        EXPECT_EQ(FileUtils::instance().fullPathForFilename(name), "") << name;
        EXPECT_EQ(Trace::instance().lines().size(), 1u) << name << " is logged once";
    }
}

TEST_F(FileUtilsTest, WritablePathEndsWithASlashAndIsCreatedOnDemand) {
    std::string wanted = dir + "/data/deeper";
    FileUtils::instance().setWritablePath(wanted);
    EXPECT_FALSE(fs::exists(wanted));
    EXPECT_EQ(FileUtils::instance().getWritablePath(), wanted + "/");
    EXPECT_TRUE(fs::is_directory(wanted));
}

TEST_F(FileUtilsTest, DefaultWritablePathFollowsXdgDataHome) {
    const char* old = getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
    EXPECT_EQ(FileUtils::instance().getWritablePath(), dir + "/xdg/wardlark/");
    if (old) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace

// A file that opens but fails to read (here the kernel's EIO on /proc/self/mem) must not throw
// out of the reader: it is logged and reads as nothing.
TEST_F(FileUtilsTest, AReadErrorIsLoggedAndReadsAsNothing) {
    ASSERT_TRUE(FileUtils::instance().isFileExist("/proc/self/mem"));
    EXPECT_EQ(FileUtils::instance().getStringFromFile("/proc/self/mem"), "");
    EXPECT_TRUE(Trace::instance().contains("cannot read content file /proc/self/mem"));
}
