// The game tests' fixture: a fresh writable folder and settings store, a fresh director,
// trace, audio engine and recording host, the game's globals at their launch values, and the
// game launched through the real launch path when a test asks for it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BannerSqueeze.h"
#include "GameApplication.h"
#include "GameGlobals.h"
#include "LanguageSelection.h"
#include "LaunchPath.h"
#include "Level_Screen.h"
#include "SettingPanel.h"
#include "StoryView.h"
#include "TestSupport.h"
#include "demoClass.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Settings.h"
#include "engine/Trace.h"
#include "recording/RecordingHost.h"

namespace game_testing {

using testing_support::stepFrames;
using testing_support::stepSeconds;

// Trace lines without their time stamps.
inline std::vector<std::string> traceBodies() {
    std::vector<std::string> out;
    for (const auto& line : engine::Trace::instance().lines())
        out.push_back(line.substr(line.find(' ') + 1));
    return out;
}

// Whole trace lines ("0.500 scene MainScreen") whose body starts with `prefix`.
inline std::vector<std::string> traceStarting(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& line : engine::Trace::instance().lines())
        if (line.compare(line.find(' ') + 1, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

// True when the bodies appear in the trace in this order (others may come between).
inline bool traceHasInOrder(const std::vector<std::string>& wanted) {
    auto bodies = traceBodies();
    size_t at = 0;
    for (const auto& w : wanted) {
        while (at < bodies.size() && bodies[at].rfind(w, 0) != 0) ++at;
        if (at == bodies.size()) return false;
        ++at;
    }
    return true;
}

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/wardlark-game-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        engine::Director::reset();
        engine::FileUtils::instance().reset();
        engine::FileUtils::instance().setWritablePath(dataDir);
        engine::Settings::instance().reset();
        engine::AudioEngine::instance().reset();
        engine::setHost(nullptr);
        // What every launch writes before the first scene.
        settings().setFloatForKey("Scale_Ratio", 1.0f);
        settings().setBoolForKey("Ad_Gravity_Bottom", true);
        engine::Trace::instance().clear();
        resetGameGlobals();
        // What launch sets before the first scene.
        My_ScreenSize = engine::Size(768, 1024);
        isIphone5 = 1;
    }

    void TearDown() override {
        engine::Director::reset();
        launcher.reset();
        resetGameGlobals();
        engine::Settings::instance().reset();
        engine::FileUtils::instance().reset();
        engine::AudioEngine::instance().reset();
        engine::setHost(nullptr);
        engine::Trace::instance().clear();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // Starts the game as the front ends do; stored settings written before are kept.
    void launchGame(const std::string& language = "en", float frameWidth = 768,
                    float frameHeight = 1024) {
        engine::Settings::instance().flush();
        launch::Options options;
        options.dataDir = dataDir;
        options.language = language;
        options.frameWidth = frameWidth;
        options.frameHeight = frameHeight;
        launcher = std::make_unique<launch::Launcher>(options);
        ASSERT_TRUE(launcher->start());
    }

    // A scene to run without launching: it becomes the running scene in the next frame.
    engine::Scene* runScene(engine::Scene* scene) {
        BannerSqueeze::runWithScene(scene);
        stepFrames(1);
        return scene;
    }

    engine::Scene* running() const { return engine::Director::getInstance()->getRunningScene(); }

    engine::RecordingHost& recordingHost() {
        return dynamic_cast<engine::RecordingHost&>(engine::host());
    }

    engine::Settings& settings() { return engine::Settings::instance(); }

    std::string dataDir;
    std::unique_ptr<launch::Launcher> launcher;
};

}  // namespace game_testing
