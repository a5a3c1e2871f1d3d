// Plays every script of tests/scripts through the headless driver and checks its trace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// One "#> " line of a script, split into an optional stamp and the wanted text. firstMissing
// compares the text as a prefix of a trace line's body but the stamp as a whole string, so a stamp
// of "1.5" does not match "1.50".
struct Expectation {
    std::string time;  // empty: any time
    std::string text;
};

// Keeps the file's order, because firstMissing searches the trace forwards only. A script without
// such lines gives an empty list, and the exit code is then all that its test checks.
std::vector<Expectation> expectationsOf(const std::filesystem::path& script) {
    std::vector<Expectation> out;
    std::ifstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        // The space belongs to the marker: "#>text" is passed over just as an ordinary "# "
        // comment is.
        if (line.rfind("#> ", 0) != 0) continue;
        std::string body = line.substr(3);
        Expectation e;
        if (body.rfind("@", 0) == 0) {
            size_t space = body.find(' ');
            // For "@1.50 scene" the space is at 5, so the stamp is the 4 characters "1.50" and the
            // text starts at 6. With no space the count is still huge, so all that follows the "@"
            // becomes the stamp, and the text is left empty, which matches any body.
            e.time = body.substr(1, space - 1);
            body = space == std::string::npos ? "" : body.substr(space + 1);
        }
        e.text = body;
        out.push_back(e);
    }
    return out;
}

// The code stays -1 when the pipe cannot be opened, a value no normal exit can give, so it fails a
// check for 0, 1 or 2 alike.
struct ScriptRun {
    int exitCode = -1;
    std::vector<std::string> trace;
};

// Runs the driver with `arguments` (as the shell reads them) in `workDir`.
ScriptRun drive(const std::string& arguments, const std::filesystem::path& workDir) {
    // The driver starts only if the cd succeeds, and relative names then resolve inside workDir.
    // Its error output is joined to the trace because the tests look for its messages there.
    std::string command =
        "cd '" + workDir.string() + "' && '" WARDLARK_SCRIPT_BIN "' " + arguments + " 2>&1";
    ScriptRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    std::string pending;
    while (fgets(buffer.data(), buffer.size(), pipe)) {
        pending += buffer.data();
        // fgets hands over at most 4095 characters at a time, so a longer line comes in pieces.
        // They gather in `pending`, and only the newline completes an entry, which is stored
        // without it.
        if (!pending.empty() && pending.back() == '\n') {
            pending.pop_back();
            run.trace.push_back(pending);
            pending.clear();
        }
    }
    int status = pclose(pipe);
    // pclose returns a wait status, not an exit code; WEXITSTATUS has a meaning only after a
    // normal exit.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// drive() passes its arguments to the shell as they stand, so the path is quoted to stay one word
// even with spaces in it.
ScriptRun play(const std::filesystem::path& script, const std::filesystem::path& workDir) {
    std::string quoted = "'";
    quoted.append(script.string()).append("'");
    return drive(quoted, workDir);
}

// Finds each expectation in order; returns the first one that is missing.
std::string firstMissing(const std::vector<Expectation>& wanted,
                         const std::vector<std::string>& trace) {
    // Shared by all the expectations and never moved back, so a trace line serves at most one of
    // them. After a match the loop still advances once, and the next search starts on the
    // following line: with bodies a, b and expectations b, a, the a is reported missing.
    size_t at = 0;
    for (const Expectation& e : wanted) {
        bool found = false;
        for (; at < trace.size() && !found; ++at) {
            const std::string& line = trace[at];
            size_t space = line.find(' ');
            // A line without a space has no stamp to split off, so it can meet no expectation.
            if (space == std::string::npos) continue;
            std::string stamp = line.substr(0, space), body = line.substr(space + 1);
            found = body.rfind(e.text, 0) == 0 && (e.time.empty() || e.time == stamp);
        }
        if (!found) return (e.time.empty() ? "" : "@" + e.time + " ") + e.text;
    }
    return "";
}

// The order of a directory iterator is unspecified; sorting keeps the order of the tests the same
// from run to run.
std::vector<std::filesystem::path> allScripts() {
    std::vector<std::filesystem::path> out;
    for (const auto& entry :
         std::filesystem::directory_iterator(WARDLARK_SOURCE_DIR "/tests/scripts"))
        if (entry.path().extension() == ".script") out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

class ScriptsTest : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ScriptsTest, PlaysThroughWithTheExpectedTrace) {
    const auto& script = GetParam();
    // A folder of this run's own: other builds may play the same script at the same time.
    testing_support::TempDir work("script-" + script.stem().string());
    ASSERT_TRUE(work.ok());
    ScriptRun run = play(script, work.path());
    std::string all;
    for (const auto& l : run.trace) all += l + "\n";
    // A non-fatal check, so that a wrong exit code and the first missing expectation are both
    // reported from one run.
    EXPECT_EQ(run.exitCode, 0) << all;
    std::string missing = firstMissing(expectationsOf(script), run.trace);
    EXPECT_EQ(missing, "") << "missing from the trace: " << missing << "\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptsTest, ::testing::ValuesIn(allScripts()),
                         [](const auto& testInfo) {
                             // GoogleTest takes only letters, digits and underscores here, so
                             // "level-1" becomes "level_1". Names must also be unique: two scripts
                             // must not differ in punctuation alone.
                             std::string name = testInfo.param.stem().string();
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Shots go to the folder the environment names, so that a test run can keep its frames.
TEST(ScriptsDriver, ShotsGoToTheNamedFolder) {
    testing_support::TempDir folder("shots");
    const auto& dir = folder.path();
    std::filesystem::create_directories(dir / "shots");
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the driver reads it.
    std::ofstream(dir / "shot.script") << "wait 0.1\nshot frame.png\n";
    const std::string command = "cd '" + dir.string() + "' && WARDLARK_SHOTS='" +
                                (dir / "shots").string() + "' '" WARDLARK_SCRIPT_BIN "' '" +
                                (dir / "shot.script").string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "shots" / "frame.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "frame.png"));
}

TEST(ScriptsDriver, AMalformedScriptExitsWithTwoAndNamesTheLine) {
    testing_support::TempDir folder("bad-script");
    const auto& dir = folder.path();
    struct Case {
        const char* text;
        // 2 is for a script the driver refuses, 1 for a well-formed script whose own expectation
        // fails.
        int code;
        const char* message;
    };
    const Case kCases[] = {
        {"wait 0.1\nfly 1 2\n", 2, "line 2: unknown command fly"},
        {"tap 1\n", 2, "line 1: usage: tap X Y"},
        {"wait 0.1\nseed 4\n", 2, "line 2: seed must come before"},
        {"expect scene Nowhere\n", 1, "expected scene Nowhere"},
        {"host NoSuchCallback 1\n", 2, "no host call-back NoSuchCallback"},
        // Nonsense numbers are refused rather than wrapped into something else.
        {"wait 1e30\n", 2, "line 1: usage: wait SECONDS"},
        {"wait 4e7\n", 2, "line 1: usage: wait SECONDS"},
        {"wait 0.1\ndrag 1 2 3 4 1e30\n", 2, "line 2: usage: drag"},
        {"seed 4294967297\n", 2, "line 1: seed takes a whole number"},
        {"seed -1\n", 2, "line 1: seed takes a whole number"},
        {"monkey lots\n", 2, "line 1: usage: monkey N [SEED]"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        auto path = dir / "bad.script";
        std::ofstream(path) << c.text;
        ScriptRun run = play(path, dir);
        EXPECT_EQ(run.exitCode, c.code);
        bool mentioned = false;
        for (const auto& l : run.trace) mentioned |= l.find(c.message) != std::string::npos;
        EXPECT_TRUE(mentioned) << c.message;
    }
}

// The command line is checked as the script language is: numbers out of range are refused,
// never wrapped (a seed of 2^32 + 1 is not seed 1, an event count past 32 bits would run for
// ever), and a script must be a readable regular file.
TEST(ScriptsDriver, ABadCommandLineExitsWithTwoAndSaysWhy) {
    testing_support::TempDir folder("bad-command-line");
    const auto& dir = folder.path();
    std::filesystem::create_directory(dir / "folder.script");
    // Opening a FIFO for reading normally blocks until a writer comes, so a driver that opened it
    // before looking at its type would hang here.
    ASSERT_EQ(mkfifo((dir / "fifo.script").c_str(), 0644), 0);
    std::ofstream(dir / "fine.script") << "wait 0.1\n";
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case kCases[] = {
        {"--monkey 10 --seed 4294967297", "--seed takes a whole number from 0 to 4294967295"},
        {"--monkey 10 --seed -1", "--seed takes a whole number from 0 to 4294967295"},
        {"--monkey 10 --seed 1.5", "--seed takes a whole number from 0 to 4294967295"},
        {"--monkey 99999999999999999999", "--monkey takes a whole number of events"},
        {"--monkey 4294967296", "--monkey takes a whole number of events"},
        {"--monkey -5", "--monkey takes a whole number of events"},
        {"folder.script", "cannot read folder.script: not a readable regular file"},
        {"fifo.script", "cannot read fifo.script: not a readable regular file"},
        {"absent.script", "cannot read absent.script: not a readable regular file"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.arguments);
        // The arguments go in unquoted so that the shell splits them into words; the file names
        // are found because drive() changes into `dir` first.
        ScriptRun run = drive(c.arguments, dir);
        EXPECT_EQ(run.exitCode, 2);
        bool mentioned = false;
        for (const auto& l : run.trace) mentioned |= l.find(c.message) != std::string::npos;
        EXPECT_TRUE(mentioned) << c.message;
    }
    // The accepted counterparts: a regular file, and 4294967295 as the largest seed, one below the
    // first value out of range.
    EXPECT_EQ(drive("fine.script", dir).exitCode, 0);
    EXPECT_EQ(drive("--monkey 5 --seed 4294967295", dir).exitCode, 0);
}

}  // namespace
