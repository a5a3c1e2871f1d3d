// wardlark-script: runs the game headless from a script (see ScriptRunner.h) or as a seeded
// monkey, and prints the trace on standard output.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "ScriptRunner.h"
#include "engine/Director.h"
#include "engine/Trace.h"

namespace {
// Returns the exit code for a malformed command line, so `main` can return the call itself.
int usage() {
    std::cerr << "usage: wardlark-script [--data DIR] [--content DIR] [--shots DIR] "
                 "[--screen-time] SCRIPT\n"
                 "       wardlark-script [--data DIR] [--content DIR] [--screen-time] "
                 "--monkey N [--seed S]\n"
                 "  --shots DIR    where `shot` writes (default $WARDLARK_SHOTS, else here)\n"
                 "  --screen-time  at the end, print \"screen-time NAME SECONDS\" lines on "
                 "standard error\n"
                 "  N and S: whole numbers from 0 to 4294967295\n";
    return 2;
}

int refuse(const std::string& message) {
    std::cerr << "wardlark-script: " << message << "\n";
    return 2;
}

// The whole script, read only from a regular file: a folder or a FIFO is no script.
bool readScript(const std::string& path, std::string& text) {
    std::error_code ec;
    // With the error code passed in, a path that does not exist gives false instead of an
    // exception.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    // Copying an empty file sets the fail bit on `all`, not on `in`, so an empty script still
    // counts as read. A file that did not open leaves `in` failed, and the last line returns
    // false.
    all << in.rdbuf();
    text = all.str();
    return in.good() || in.eof();
}
}  // namespace

int main(int argc, char** argv) {
    launch::Options options;
    std::string script;
    uint32_t monkeyEvents = 0, seed = 1;
    bool monkey = false;
    bool screenTime = false;
    const char* shotsFromEnvironment = std::getenv("WARDLARK_SHOTS");
    // The environment only gives the starting value; a `--shots` option replaces it in the loop
    // below.
    std::string shotDir = shotsFromEnvironment ? shotsFromEnvironment : "";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that needs a value but comes last matches none of its branches and ends in
        // `usage`. A value may start with '-', so in "--seed -1" the "-1" reaches `toSeed` and is
        // refused there.
        bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue) {
            options.dataDir = argv[++i];
        } else if (arg == "--content" && hasValue) {
            options.contentDir = argv[++i];
        } else if (arg == "--monkey" && hasValue) {
            if (!driver::toSeed(argv[++i], monkeyEvents))
                return refuse("--monkey takes a whole number of events from 0 to 4294967295");
            monkey = true;
        } else if (arg == "--shots" && hasValue) {
            shotDir = argv[++i];
        } else if (arg == "--screen-time") {
            screenTime = true;
        } else if (arg == "--seed" && hasValue) {
            if (!driver::toSeed(argv[++i], seed))
                return refuse("--seed takes a whole number from 0 to 4294967295");
        } else if (!arg.empty() && arg[0] != '-' && script.empty()) {
            script = arg;
        } else {
            return usage();
        }
    }
    // True when both a script and `--monkey` are given or neither is: exactly one must be.
    if (monkey == !script.empty()) return usage();
    std::string scriptText;
    if (!monkey && !readScript(script, scriptText))
        return refuse("cannot read " + script + ": not a readable regular file");

    // A fresh settings folder unless one is given, removed at the end.
    std::filesystem::path fresh;
    if (options.dataDir.empty()) {
        // A writable array, because `mkdtemp` replaces the six X characters in place.
        char pattern[] = "/tmp/wardlark-data-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("wardlark-script: mkdtemp");
            return 2;
        }
        fresh = pattern;
        options.dataDir = fresh.string();
    }

    // Set before the runner exists, so that the lines traced during launch are printed too.
    engine::Trace::instance().setSink([](const std::string& line) { std::cout << line << '\n'; });
    int code = 0;
    {
        // A script's own `seed` line can still replace this value before launch. The enclosing
        // block destroys the runner, and with it the launcher that flushes the settings, before
        // the director is reset and the data folder removed.
        options.seed = seed;
        driver::ScriptRunner runner(options, std::cerr, shotDir);
        if (monkey) {
            code = runner.monkey(monkeyEvents, seed);
        } else {
            std::istringstream in(scriptText);
            code = runner.run(in);
        }
        // Printed inside the block because the totals belong to the runner, and also after a
        // failed script, since `code` is only kept until the end.
        if (screenTime)
            for (const auto& [screen, seconds] : runner.screenTime())
                std::cerr << "screen-time " << screen << ' ' << seconds << '\n';
    }
    engine::Director::reset();
    std::cout.flush();
    // Only the folder made here is deleted, never one named with `--data`. The error code keeps a
    // failed removal from throwing or changing the exit code.
    if (!fresh.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(fresh, ec);
    }
    return code;
}
