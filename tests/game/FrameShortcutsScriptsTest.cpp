// Real screens drawn with the frame's shortcuts (pre-turned pictures, skipped covered draws,
// one reused frame target) against the same frames drawn the long way: the menus, the map with
// its swaying trees and the ambulance, and level 1 with its zooms. Only edges of turned
// pictures may differ, and only a little.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "GameTestSupport.h"
#include "ScriptRunner.h"
#include "cairo/CairoRenderer.h"
#include "engine/Director.h"
#include "engine/Texture.h"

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
        engine::RefPtr<engine::Texture> quick(engine::Texture::create(768, 1024));
        {
            engine::CairoRenderer copy(quick.get());
            copy.drawTexture(director->renderFrame(), engine::Rect(0, 0, 768, 1024),
                             copy.baseTransform(), {255, 255, 255, 255},
                             {engine::kBlendOne, engine::kBlendZero});
        }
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

}  // namespace
