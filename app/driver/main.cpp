// wardlark-script: runs the game headless from a script (see ScriptRunner.h) or as a seeded
// monkey, and prints the trace on standard output.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "ScriptRunner.h"
#include "engine/Director.h"
#include "engine/Trace.h"

namespace {
int usage() {
    std::cerr << "usage: wardlark-script [--data DIR] [--content DIR] [--shots DIR] "
                 "[--screen-time] SCRIPT\n"
                 "       wardlark-script [--data DIR] [--content DIR] [--screen-time] "
                 "--monkey N [--seed S]\n"
                 "  --shots DIR    where `shot` writes (default $WARDLARK_SHOTS, else here)\n"
                 "  --screen-time  at the end, print \"screen-time NAME SECONDS\" lines on "
                 "standard error\n";
    return 2;
}

bool parseNumber(const char* s, unsigned long long& out) {
    char* end = nullptr;
    out = std::strtoull(s, &end, 10);
    return end && *end == '\0' && end != s;
}
}  // namespace

int main(int argc, char** argv) {
    launch::Options options;
    std::string script;
    unsigned long long monkeyEvents = 0, seed = 1;
    bool monkey = false;
    bool screenTime = false;
    const char* shotsFromEnvironment = std::getenv("WARDLARK_SHOTS");
    std::string shotDir = shotsFromEnvironment ? shotsFromEnvironment : "";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue) {
            options.dataDir = argv[++i];
        } else if (arg == "--content" && hasValue) {
            options.contentDir = argv[++i];
        } else if (arg == "--monkey" && hasValue) {
            if (!parseNumber(argv[++i], monkeyEvents)) return usage();
            monkey = true;
        } else if (arg == "--shots" && hasValue) {
            shotDir = argv[++i];
        } else if (arg == "--screen-time") {
            screenTime = true;
        } else if (arg == "--seed" && hasValue) {
            if (!parseNumber(argv[++i], seed)) return usage();
        } else if (!arg.empty() && arg[0] != '-' && script.empty()) {
            script = arg;
        } else {
            return usage();
        }
    }
    if (monkey == !script.empty()) return usage();

    // A fresh settings folder unless one is given, removed at the end.
    std::filesystem::path fresh;
    if (options.dataDir.empty()) {
        char pattern[] = "/tmp/wardlark-data-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("wardlark-script: mkdtemp");
            return 2;
        }
        fresh = pattern;
        options.dataDir = fresh.string();
    }

    engine::Trace::instance().setSink([](const std::string& line) { std::cout << line << '\n'; });
    int code = 0;
    {
        options.seed = static_cast<uint32_t>(seed);
        driver::ScriptRunner runner(options, std::cerr, shotDir);
        if (monkey) {
            code = runner.monkey(monkeyEvents, static_cast<uint32_t>(seed));
        } else {
            std::ifstream in(script);
            if (!in) {
                std::cerr << "wardlark-script: cannot read " << script << "\n";
                code = 2;
            } else {
                code = runner.run(in);
            }
        }
        if (screenTime)
            for (const auto& [screen, seconds] : runner.screenTime())
                std::cerr << "screen-time " << screen << ' ' << seconds << '\n';
    }
    engine::Director::reset();
    std::cout.flush();
    if (!fresh.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(fresh, ec);
    }
    return code;
}
