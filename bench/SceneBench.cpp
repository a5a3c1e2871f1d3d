// The cost of every frame of real play: plays scripts through the normal launch path (the
// scripts' own timeline, unchanged), draws every frame, and reports update and draw times per
// screen. Usage: SceneBench SCRIPT...  (e.g. tests/scripts/*.script)
//
// Each screen ends with one line in this stable form, times in milliseconds of update + draw,
// with the count of frames that took longer than one 60 Hz frame:
//   screen NAME frames N median M p95 P max X over16.7 K
// Before those: per screen, the update and draw parts alone (and how many times faster than
// real time its updates alone run, as headless play does); the first three frames after each
// change to the screen ("enter NAME times K first median A B C max D E F"); and per step of a
// level, as its script's "# N what" comments mark them ("step level1 5 knife ..."). A frame
// that changes the scene counts for the screen it ends on.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "ScriptRunner.h"
#include "core/GameGlobals.h"
#include "engine/Director.h"
#include "engine/TextureCache.h"
#include "engine/Trace.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Samples {
    std::vector<double> update, draw, total;
};

constexpr double kFrameMs = 1000.0 / 60;
constexpr size_t kEntryFrames = 3;

// The first frames after each change to a screen, by their place after the change.
struct Entries {
    size_t times = 0;
    std::vector<double> at[kEntryFrames];
};

size_t over(const std::vector<double>& v, double limit) {
    return static_cast<size_t>(
        std::count_if(v.begin(), v.end(), [&](double t) { return t > limit; }));
}

double sum(const std::vector<double>& v) {
    double total = 0;
    for (double t : v) total += t;
    return total;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: SceneBench SCRIPT...\n";
        return 2;
    }
    engine::Trace::instance().setKeptLines(0);
    engine::TextureCache::instance().setDecodingInFrames(true);
    // Measured on one core: decoding ahead on workers would only compete with the frame thread,
    // so pictures named ahead decode on the frame thread, in what is left of frames that have
    // room (the desktop decodes them on workers).
    std::map<std::string, Samples> screens;
    std::vector<std::pair<std::string, Samples>> steps;
    std::map<std::string, Entries> entries;
    for (int a = 1; a < argc; ++a) {
        std::ifstream script(argv[a]);
        if (!script) {
            std::cerr << "SceneBench: cannot read " << argv[a] << "\n";
            return 2;
        }
        char pattern[] = "/tmp/wardlark-scenebench-XXXXXX";
        if (!mkdtemp(pattern)) return 2;
        launch::Options options;
        options.dataDir = pattern;
        std::filesystem::path shots = std::filesystem::path(pattern) / "shots";
        std::filesystem::create_directories(shots);
        {
            driver::ScriptRunner runner(options, std::cerr, shots.string());
            const std::string stem = std::filesystem::path(argv[a]).stem().string();
            std::string shown;
            size_t sinceChange = 0;
            runner.setLineObserver([&](const std::string& line) {
                // "# 5 knife: set on the first dash ..." opens step 5 of a level's script.
                if (line.size() > 2 && line[0] == '#' && line[1] == ' ' &&
                    std::isdigit(static_cast<unsigned char>(line[2])))
                    steps.push_back(
                        {stem + " " +
                             line.substr(
                                 2, line.find(':') == std::string::npos ? 40 : line.find(':') - 2),
                         {}});
            });
            runner.setFrameStepper([&] {
                auto* director = engine::Director::getInstance();
                const auto start = Clock::now();
                director->step();
                const auto updated = Clock::now();
                director->renderFrame();
                const auto drawn = Clock::now();
                engine::Scene* scene = director->getRunningScene();
                const std::string name = scene ? scene->getDescription() : "none";
                Samples& s = screens[name];
                s.update.push_back(ms(updated - start));
                s.draw.push_back(ms(drawn - updated));
                s.total.push_back(ms(drawn - start));
                if (name != shown) {
                    shown = name;
                    sinceChange = 0;
                    ++entries[name].times;
                }
                if (sinceChange < kEntryFrames)
                    entries[name].at[sinceChange++].push_back(ms(drawn - start));
                if (!steps.empty() && steps.back().first.rfind(stem + " ", 0) == 0)
                    steps.back().second.total.push_back(ms(drawn - start));
            });
            if (runner.run(script) != 0) std::cerr << "SceneBench: " << argv[a] << " failed\n";
        }
        launch::resetToFreshProcess();  // each script starts as a fresh process would
        std::filesystem::remove_all(pattern);
    }
    for (const auto& [name, s] : screens)
        std::printf(
            "  %-28s update median %.3f p95 %.3f | draw median %.3f p95 %.3f | headless %.0fx\n",
            name.c_str(), percentile(s.update, 0.5), percentile(s.update, 0.95),
            percentile(s.draw, 0.5), percentile(s.draw, 0.95),
            static_cast<double>(s.update.size()) * kFrameMs / std::max(sum(s.update), 1e-9));
    for (const auto& [name, e] : entries) {
        std::printf("  enter %-28s times %3zu first median", name.c_str(), e.times);
        for (const auto& at : e.at) std::printf(" %.3f", percentile(at, 0.5));
        std::printf(" max");
        for (const auto& at : e.at)
            std::printf(" %.3f", at.empty() ? 0.0 : *std::max_element(at.begin(), at.end()));
        std::printf("\n");
    }
    for (const auto& [name, s] : steps)
        if (!s.total.empty())
            std::printf("  step %-40s frames %5zu median %.3f p95 %.3f max %.3f\n", name.c_str(),
                        s.total.size(), percentile(s.total, 0.5), percentile(s.total, 0.95),
                        *std::max_element(s.total.begin(), s.total.end()));
    for (const auto& [name, s] : screens)
        std::printf("screen %s frames %zu median %.3f p95 %.3f max %.3f over16.7 %zu\n",
                    name.c_str(), s.total.size(), percentile(s.total, 0.5),
                    percentile(s.total, 0.95), *std::max_element(s.total.begin(), s.total.end()),
                    over(s.total, kFrameMs));
    return 0;
}
