// The content manifest: its fields per kind, sound lengths, and malformed lines skipped with
// their line numbers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/ContentManifest.h"
#include "engine/Trace.h"

using namespace engine;
using Kind = ContentManifest::Kind;

namespace {

// Counts lines, not occurrences: each comparison adds 0 or 1, so a line holding the fragment twice
// still counts once.
size_t traceLinesWith(const std::string& fragment) {
    size_t n = 0;
    for (const auto& line : Trace::instance().lines())
        n += line.find(fragment) != std::string::npos;
    return n;
}

const char* kManifest =
    "# name\tkind\tsize\tlook\n"
    "\n"
    "MS_bg.png\tpicture\t768x1024\topaque background\n"
    "LET'S PERFORM A HEART SURGERY.mp3\tprompt\t2.25s\tspoken\r\n"
    "GOOD JOB .mp3\tprompt\t1s\n"
    "MAIN SCREEN.mp3\tmusic\t30s\tloop\n"
    "PhaseCoomonParticle.plist\tparticle\t-\tstars\twith\ttabs\n"
    "font.fnt\tfont\t-\t\n"
    "   \t  \n"
    "broken line without tabs\n"                  // line 10
    "bad.png\tpicture\t768 by 1024\tx\n"          // line 11
    "zero.png\tpicture\t0x10\tx\n"                // line 12
    "bad.mp3\tsound\tlong\tx\n"                   // line 13
    "minus.mp3\tsound\t-1s\tx\n"                  // line 14
    "odd.bin\tblob\t1\tx\n"                       // line 15
    "\tpicture\t1x1\tx\n"                         // line 16
    "MS_bg.png\tpicture\t1x1\tsecond listing\n";  // line 17

// The trace is one shared instance, so it is emptied before each test to make exact line counts
// hold, and afterwards so that nothing logged here reaches a later test.
class ContentManifestTest : public ::testing::Test {
  protected:
    void SetUp() override { Trace::instance().clear(); }
    void TearDown() override { Trace::instance().clear(); }
};

TEST_F(ContentManifestTest, ReadsEachKindsFields) {
    ContentManifest manifest = ContentManifest::parse(kManifest, "manifest");
    ASSERT_EQ(manifest.entries().size(), 6u);

    const auto* bg = manifest.find("MS_bg.png");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->kind, Kind::Picture);
    EXPECT_EQ(bg->width, 768);
    EXPECT_EQ(bg->height, 1024);
    EXPECT_EQ(bg->look, "opaque background");
    // Comment and blank lines count towards the number, so this is the line in the text and not
    // the position among the entries.
    EXPECT_EQ(bg->line, 3);

    const auto* particle = manifest.find("PhaseCoomonParticle.plist");
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->kind, Kind::Particle);
    EXPECT_EQ(particle->size, "-");
    // Only the first three tabs separate fields; later ones belong to the look.
    EXPECT_EQ(particle->look, "stars\twith\ttabs");
    EXPECT_EQ(manifest.find("GOOD JOB .mp3")->look, "");
    EXPECT_EQ(manifest.find("GOOD JOB.mp3"), nullptr) << "names are exact, spaces included";
}

TEST_F(ContentManifestTest, KnowsTheLengthOfSoundsOnly) {
    ContentManifest manifest = ContentManifest::parse(kManifest, "manifest");
    struct Case {
        const char* name;
        double seconds;
    };
    // Prompts and music have lengths just as sounds do. The answer -1 covers three situations: a
    // listed entry that is no sound, a name not listed, and a name whose line was skipped, as with
    // bad.mp3.
    const Case kCases[] = {
        {"LET'S PERFORM A HEART SURGERY.mp3", 2.25},
        {"GOOD JOB .mp3", 1},
        {"MAIN SCREEN.mp3", 30},
        {"MS_bg.png", -1},
        {"font.fnt", -1},
        {"not listed.mp3", -1},
        {"bad.mp3", -1},
    };
    for (const auto& c : kCases)
        EXPECT_DOUBLE_EQ(manifest.soundLength(c.name), c.seconds) << c.name;
}

TEST_F(ContentManifestTest, MalformedLinesAreLoggedWithTheirNumberAndSkipped) {
    ContentManifest::parse(kManifest, "content/manifest");
    // The colons on both sides of the number pin it down, so a longer number cannot match a
    // shorter one.
    for (int line = 10; line <= 17; ++line)
        EXPECT_EQ(traceLinesWith("content/manifest:" + std::to_string(line) + ": "), 1u) << line;
    // With one line found for each of the eight bad lines, a total of eight means the good,
    // comment and blank lines logged nothing.
    EXPECT_EQ(Trace::instance().lines().size(), 8u);
}

TEST_F(ContentManifestTest, LoadsAFileAndAnswersNothingForAMissingOne) {
    char pattern[] = "/tmp/wardlark-manifest-XXXXXX";
    // mkdtemp writes the folder's real name over the X's, so the pattern must be a writable array
    // and is copied only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(dir + "/manifest") << "tap button.mp3\tsound\t0.3s\tclick\n";

    auto manifest = ContentManifest::load(dir + "/manifest");
    ASSERT_TRUE(manifest);
    EXPECT_DOUBLE_EQ(manifest->soundLength("tap button.mp3"), 0.3);
    EXPECT_FALSE(ContentManifest::load(dir + "/absent"));
    EXPECT_TRUE(Trace::instance().lines().empty());
    std::filesystem::remove_all(dir);
}

// What is not a readable regular file is never opened for reading (a FIFO would wait for a
// writer for ever) and never throws; it gives nothing and says why. Lengths that are not
// finite, are negative or are over an hour are bad lines, logged with their number.
TEST_F(ContentManifestTest, HostileManifestsAreReadSafely) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        bool loads;
        const char* problem;  // of a manifest that does not load, else the logged line's
    };
    // The returned function keeps only the pointer, which stays valid because the table passes
    // string literals.
    auto text = [](const char* contents) {
        return [contents](const std::string& path) { std::ofstream(path) << contents; };
    };
    const Case kCases[] = {
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, false,
         "is not a regular file"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, false,
         "is not a regular file"},
        // A symlink loop cannot be opened, even by root (as a mode-000 file by a user).
        {"unopenable", [](const std::string& p) { fs::create_symlink("manifest", p); }, false,
         "cannot be opened: "},
        {"missing", [](const std::string&) {}, false, ""},
        {"an endless length", text("a.mp3\tsound\t1s\nb.mp3\tsound\tinfs\n"), true,
         "manifest:2: length 'infs' is not a finite number; line skipped"},
        {"not a number", text("a.mp3\tsound\t1s\nb.mp3\tmusic\tnans\n"), true,
         "manifest:2: length 'nans' is not a finite number; line skipped"},
        {"a negative length", text("a.mp3\tsound\t1s\nb.mp3\tprompt\t-0.5s\n"), true,
         "manifest:2: length '-0.5s' is negative; line skipped"},
        {"over an hour", text("a.mp3\tsound\t1s\nb.mp3\tsound\t3600.5s\n"), true,
         "manifest:2: length '3600.5s' is over an hour; line skipped"},
        {"huge", text("a.mp3\tsound\t1s\nb.mp3\tsound\t1e300s\n"), true,
         "manifest:2: length '1e300s' is over an hour; line skipped"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Trace::instance().clear();
        char pattern[] = "/tmp/wardlark-manifest-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The file must be called "manifest": the symlink case points at that name in its own
        // folder, which makes the loop, and the expected log lines contain "manifest:2:".
        const std::string path = std::string(pattern) + "/manifest";
        c.make(path);
        // A starting value that no case expects shows that load sets the string itself, even for a
        // missing file, where it must end up empty.
        std::string problem = "untouched";
        auto manifest = ContentManifest::load(path, &problem);
        // This must stop the test on a mismatch, since the branch below dereferences the manifest.
        ASSERT_EQ(manifest.has_value(), c.loads);
        if (c.loads) {
            EXPECT_EQ(manifest->entries().size(), 1u) << "the good line still counts";
            EXPECT_DOUBLE_EQ(manifest->soundLength("a.mp3"), 1);
            EXPECT_DOUBLE_EQ(manifest->soundLength("b.mp3"), -1);
            // A match anywhere in the line is enough, so the table need not know the random folder
            // name.
            EXPECT_EQ(traceLinesWith(c.problem), 1u);
        } else {
            // Searching from position 0 only makes this a prefix check, leaving the text after
            // "cannot be opened: " open.
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
            // An empty prefix matches any message, so this check is what requires the missing file
            // to give no message at all.
            EXPECT_EQ(problem.empty(), std::string(c.problem).empty());
        }
        std::filesystem::remove_all(pattern);
    }
}

// The limit is inclusive: 3600s is kept here, while 3600.5s is refused in the table above.
TEST_F(ContentManifestTest, AnHourIsTheLongestLength) {
    ContentManifest manifest = ContentManifest::parse("long.mp3\tmusic\t3600s\n", "manifest");
    EXPECT_DOUBLE_EQ(manifest.soundLength("long.mp3"), 3600);
}

}  // namespace
