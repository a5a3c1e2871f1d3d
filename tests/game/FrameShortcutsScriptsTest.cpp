// Real screens drawn with the frame's shortcuts (pre-turned pictures, skipped covered draws,
// one reused frame target) against the same frames drawn the long way: the menus, the map with
// its swaying trees and the ambulance, and level 1 with its zooms. Only edges of turned
// pictures may differ, and only a little. Then decoding ahead: a level played with and without
// it, and which pictures are named while which screen runs.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "CairoTexture.h"
#include "GameTestSupport.h"
#include "LaunchPath.h"
#include "ScriptRunner.h"
#include "cairo/CairoRenderer.h"
#include "engine/Director.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "engine/Trace.h"
#include "recording/RecordingAudio.h"
#include "recording/RecordingHost.h"

namespace {

using game_testing::GameTest;
using testing_support::compareFrames;

class FrameShortcutsScriptsTest : public GameTest,
                                  public ::testing::WithParamInterface<const char*> {
  protected:
    void TearDown() override {
        engine::CairoRenderer::setShortcuts(true);
        GameTest::TearDown();
    }
};

TEST_P(FrameShortcutsScriptsTest, FramesMatchTheLongWayUpToTurnedEdges) {
    std::ifstream script(std::string(WARDLARK_SOURCE_DIR "/tests/scripts/") + GetParam());
    ASSERT_TRUE(script);
    launch::Options options;
    options.dataDir = dataDir;
    std::ostringstream errors;
    testing_support::TempDir shots("shortcut-shots");
    driver::ScriptRunner runner(options, errors, shots.path().string());
    int frame = 0, compared = 0;
    size_t worstOver = 0;
    int worstLargest = 0;
    runner.setFrameStepper([&] {
        auto* director = engine::Director::getInstance();
        director->step();
        if (++frame % 45 != 0) return;
        engine::CairoRenderer::setShortcuts(true);
        director->renderFrame();
        engine::RefPtr<engine::Texture> quick = testing_support::copyOf(*director->renderFrame());
        engine::CairoRenderer::setShortcuts(false);
        engine::Texture* slow = director->renderFrame();
        engine::CairoRenderer::setShortcuts(true);
        const auto d = compareFrames(*quick, *slow, 8);
        worstOver = std::max(worstOver, d.over);
        worstLargest = std::max(worstLargest, d.largest);
        ++compared;
    });
    EXPECT_EQ(runner.run(script), 0) << errors.str();
    EXPECT_GT(compared, 5);
    std::printf("%s: %d frames compared, worst %zu pixels over 8 levels, largest %d\n", GetParam(),
                compared, worstOver, worstLargest);
    // A few edge pixels of turned pictures (about a hundred in a frame), a few levels off.
    EXPECT_LT(worstOver, 1000u);
    EXPECT_LE(worstLargest, 32);
}

INSTANTIATE_TEST_SUITE_P(Screens, FrameShortcutsScriptsTest,
                         ::testing::Values("menus.script", "level-map.script", "level1.script"),
                         [](const auto& testInfo) {
                             std::string name = testInfo.param;
                             return name.substr(0, name.find('.')) == "level-map"
                                        ? std::string("level_map")
                                        : name.substr(0, name.find('.'));
                         });

// A level played through, every fifth frame drawn, with its pictures decoded ahead on the frame
// thread or when first drawn: the same trace, and the same frames to the byte.
struct PlayedThrough {
    std::vector<std::string> trace;
    std::vector<uint64_t> frameHashes;  // every 45th frame's
};

uint64_t hashOf(engine::Texture& frame) {
    cairo_surface_t* s = engine::cairoSurface(frame);
    cairo_surface_flush(s);
    const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(s)) *
                         static_cast<size_t>(cairo_image_surface_get_height(s));
    const unsigned char* data = cairo_image_surface_get_data(s);
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (size_t i = 0; i < bytes; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

// `afterStep`, when given, looks at the game after every step.
PlayedThrough playDrawing(const std::string& name, bool decodeAhead,
                          const std::function<void()>& afterStep = {}) {
    testing_support::TempDir data("ahead-data"), shots("ahead-shots");
    launch::resetToFreshProcess();
    engine::TextureCache::instance().setDecodingInFrames(decodeAhead);
    std::ifstream script(std::string(WARDLARK_SOURCE_DIR "/tests/scripts/") + name);
    launch::Options options;
    options.dataDir = data.path().string();
    options.audio = [] { return std::make_unique<engine::RecordingAudio>(); };
    options.host = [] { return std::make_unique<engine::RecordingHost>(); };
    std::ostringstream errors;
    PlayedThrough played;
    {
        driver::ScriptRunner runner(options, errors, shots.path().string());
        int frame = 0;
        runner.setFrameStepper([&] {
            auto* director = engine::Director::getInstance();
            director->step();
            if (afterStep) afterStep();
            // Pictures decode ahead in the room drawn frames leave.
            if (++frame % 5 != 0) return;
            engine::Texture* drawn = director->renderFrame();
            if (frame % 45 == 0) played.frameHashes.push_back(hashOf(*drawn));
        });
        EXPECT_EQ(runner.run(script), 0) << errors.str();
    }
    engine::TextureCache::instance().setDecodingInFrames(false);
    // Sound ids count on through the process: counted here from the run's first.
    const std::regex soundId("^(.* id |\\S+ sound \\w+ )([0-9]+)(.*)$");
    long first = -1;
    for (const std::string& line : engine::Trace::instance().lines()) {
        std::smatch m;
        if (!std::regex_match(line, m, soundId)) {
            played.trace.push_back(line);
            continue;
        }
        const long id = std::stol(m[2].str());
        if (first < 0) first = id;
        played.trace.push_back(m[1].str() + std::to_string(id - first) + m[3].str());
    }
    engine::Director::reset();
    resetGameGlobals();
    return played;
}

class DecodeAheadScriptsTest : public GameTest {};

TEST_F(DecodeAheadScriptsTest, PicturesDecodedAheadChangeNeitherTraceNorFrames) {
    const PlayedThrough plain = playDrawing("level8.script", false);
    const PlayedThrough ahead = playDrawing("level8.script", true);
    ASSERT_GT(plain.frameHashes.size(), 50u);
    EXPECT_EQ(plain.frameHashes.size(), ahead.frameHashes.size());
    EXPECT_EQ(plain.trace.size(), ahead.trace.size());
    for (size_t i = 0; i < std::min(plain.trace.size(), ahead.trace.size()); ++i)
        ASSERT_EQ(plain.trace[i], ahead.trace[i]) << "line " << i;
    EXPECT_EQ(plain.frameHashes, ahead.frameHashes);
}

// What is decoded beside what: the story's pictures are named when its level is tapped, the
// level's only once the fade from the map is over (the map, and the menu's pictures it names,
// gone by then), and the level holds them while it runs, also those it first shows late; the
// menu's are named on the map once the fade into it is over; the designs a player picks are
// never named ahead.
TEST_F(DecodeAheadScriptsTest, ALevelsPicturesAreNamedOnlyOnceTheMapIsGoneAndHeldWhileItRuns) {
    engine::TextureCache& cache = engine::TextureCache::instance();
    auto cached = [&](const char* file) { return cache.textureForKey(file) != nullptr; };
    std::string lastScreen;
    std::map<std::string, int> steps;
    bool storyNamedOnTheMap = false;
    playDrawing("level2.script", true, [&] {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        const std::string screen = scene ? scene->getDescription() : "";
        const bool fade = screen == "RoundFadeTransition";
        const std::string moment = fade ? lastScreen + " fade" : screen;
        const int step = ++steps[moment];
        if (moment == "Level_Screen") {
            EXPECT_TRUE(step == 1 || cached("MS_bg.png")) << "the map names the menu's pictures";
            EXPECT_TRUE(step == 1 || cached("Language_0.png")) << "and the language popup's";
            // The story is built when the fade starts: cached on the map, it was named at the tap.
            storyNamedOnTheMap = storyNamedOnTheMap || cached("imgStory_2.png");
        } else if (moment == "Level_Screen fade") {
            EXPECT_FALSE(cached("Ph2_BG_ipad.png")) << "named while the map is still there";
        } else if (moment == "StoryView") {
            EXPECT_TRUE(step == 1 || cached("Ph2_BG_ipad.png")) << "named from the story";
            EXPECT_FALSE(cached("MS_bg.png")) << "the menu's pictures outlive the map";
            EXPECT_TRUE(cached("LS_bg.png")) << "the map's pictures stay";
            EXPECT_FALSE(cached("InjectionOnBody3.png")) << "a design nobody picked";
        } else if (moment == "Phase2" || moment == "Phase2 fade") {
            EXPECT_TRUE(cached("Ph2_Bone_Down_5.png")) << "let go before the level showed it";
            EXPECT_FALSE(cached("MS_bg.png")) << "named beside the level's pictures";
        }
        if (!fade) lastScreen = screen;
    });
    for (const char* moment :
         {"Level_Screen", "Level_Screen fade", "StoryView", "Phase2", "Phase2 fade"})
        EXPECT_GT(steps[moment], 60) << moment;
    EXPECT_TRUE(storyNamedOnTheMap) << "the story's pictures are named when its level is tapped";
}

// The map's and the menu's turned pictures (the swaying trees, the title) resampled over their
// visible boxes: the shortcut alone turned off gives the frame it shortens, within its stated
// bound (identical here).
struct OneShortcut {
    const char* what;
    void (*set)(bool on);
    int largest;
};

class OneShortcutScriptsTest
    : public GameTest,
      public ::testing::WithParamInterface<std::tuple<const char*, OneShortcut>> {
  protected:
    void TearDown() override {
        std::get<1>(GetParam()).set(true);
        GameTest::TearDown();
    }
};

TEST_P(OneShortcutScriptsTest, FramesStayWithinTheShortcutsBound) {
    const auto& [name, shortcut] = GetParam();
    std::ifstream script(std::string(WARDLARK_SOURCE_DIR "/tests/scripts/") + name);
    ASSERT_TRUE(script);
    launch::Options options;
    options.dataDir = dataDir;
    std::ostringstream errors;
    testing_support::TempDir shots("one-shortcut-shots");
    driver::ScriptRunner runner(options, errors, shots.path().string());
    int frame = 0, compared = 0, largest = 0;
    runner.setFrameStepper([&] {
        auto* director = engine::Director::getInstance();
        director->step();
        if (++frame % 15 != 0) return;
        shortcut.set(true);
        director->renderFrame();
        engine::RefPtr<engine::Texture> quick = testing_support::copyOf(*director->renderFrame());
        shortcut.set(false);
        engine::Texture* slow = director->renderFrame();
        shortcut.set(true);
        largest = std::max(largest, compareFrames(*quick, *slow, 0).largest);
        ++compared;
    });
    EXPECT_EQ(runner.run(script), 0) << errors.str();
    EXPECT_GT(compared, 20);
    EXPECT_LE(largest, shortcut.largest);
}

const OneShortcut kOneShortcuts[] = {
    {"turned_boxes", engine::CairoRenderer::setTurnedVisibleBoxes, 0},
};

INSTANTIATE_TEST_SUITE_P(MapAndMenu, OneShortcutScriptsTest,
                         ::testing::Combine(::testing::Values("level-map.script", "menus.script"),
                                            ::testing::ValuesIn(kOneShortcuts)),
                         [](const auto& testInfo) {
                             std::string name = std::get<0>(testInfo.param);
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + "_" + std::get<1>(testInfo.param).what;
                         });

}  // namespace
