// How fast the game plays headless against real time: the launch path runs the game without
// a window and steps simulated frames (no drawing, as in a script without shots). The counter
// "x_realtime" is simulated seconds per wall-clock second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "LaunchPath.h"
#include "engine/Director.h"
#include "engine/Trace.h"
#include "recording/RecordingAudio.h"
#include "recording/RecordingHost.h"

namespace {

void BM_HeadlessSecondsOfPlay(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    auto data = std::filesystem::temp_directory_path() / "wardlark-bench-data";
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        engine::Director::reset();
        engine::Trace::instance().clear();
        launch::Options options;
        options.dataDir = data.string();
        // The headless driver's backends, so the figure is the driver's speed.
        options.audio = [] { return std::make_unique<engine::RecordingAudio>(); };
        options.host = [] { return std::make_unique<engine::RecordingHost>(); };
        auto start = std::chrono::steady_clock::now();
        {
            launch::Launcher launcher(options);
            launcher.start();
            for (int i = 0; i < frames; ++i) engine::Director::getInstance()->step();
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += frames / 60.0;
        engine::Director::reset();
    }
    state.counters["x_realtime"] = wall > 0 ? simulated / wall : 0;
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_HeadlessSecondsOfPlay)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
