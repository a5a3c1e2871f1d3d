// The game tests' fixture: each test starts as a fresh process (launch::resetToFreshProcess)
// with a fresh writable folder, the headless driver's recording backends, the game's globals at
// their launch values, and the game launched through the real launch path when a test asks.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "LaunchPath.h"
#include "ScriptRunner.h"
#include "TestSupport.h"
#include "core/BannerSqueeze.h"
#include "core/GameApplication.h"
#include "core/GameGlobals.h"
#include "core/demoClass.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/ParticleSystem.h"
#include "engine/Settings.h"
#include "engine/Trace.h"
#include "recording/RecordingAudio.h"
#include "recording/RecordingHost.h"
#include "services/SettingPanel.h"
#include "shell/LanguageSelection.h"
#include "shell/Level_Screen.h"
#include "shell/StoryView.h"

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

// Whole trace lines whose body starts with `prefix`, counted.
inline int traceCount(const std::string& prefix) {
    return static_cast<int>(traceStarting(prefix).size());
}

// The files of every "sound play" in the trace, in order.
inline std::vector<std::string> soundsPlayedInTrace() {
    std::vector<std::string> out;
    for (const auto& body : traceBodies())
        if (body.rfind("sound play ", 0) == 0)
            out.push_back(body.substr(11, body.find(" id ") - 11));
    return out;
}

// Each prompt played exactly once, and all of them in this order.
inline void expectPromptsOnceInOrder(std::span<const char* const> prompts) {
    std::vector<std::string> wanted;
    for (const char* prompt : prompts) {
        SCOPED_TRACE(prompt);
        EXPECT_EQ(traceCount(std::string("sound play ") + prompt), 1);
        wanted.push_back(std::string("sound play ") + prompt);
    }
    EXPECT_TRUE(traceHasInOrder(wanted));
}

// How many times a run plays a sound file ("sound play FILE..." lines).
struct SoundPlays {
    const char* file;
    int plays;
};
inline void expectSoundPlays(std::initializer_list<SoundPlays> table) {
    for (const SoundPlays& e : table) {
        SCOPED_TRACE(e.file);
        EXPECT_EQ(traceCount(std::string("sound play ") + e.file), e.plays);
    }
}

// True when the level's end burst ("PhaseCompleteParticle.plist") is among the node's children.
inline bool hasCompleteBurst(const engine::Node* particles) {
    for (engine::Node* child : particles->getChildren())
        if (auto* burst = dynamic_cast<engine::ParticleSystem*>(child))
            if (burst->getFileName() == "PhaseCompleteParticle.plist") return true;
    return false;
}

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/wardlark-game-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        launch::resetToFreshProcess();
        engine::FileUtils::instance().setWritablePath(dataDir);
        // The headless driver's backends: sounds recorded, host calls recorded and traced.
        engine::AudioEngine::instance().setBackend(std::make_unique<engine::RecordingAudio>());
        freshRecordingHost();
        // What every launch writes before the first scene.
        settings().setFloatForKey("Scale_Ratio", 1.0f);
        settings().setBoolForKey("Ad_Gravity_Bottom", true);
        engine::Trace::instance().clear();
        // What launch sets before the first scene.
        My_ScreenSize = engine::Size(768, 1024);
        isIphone5 = 1;
    }

    void TearDown() override {
        engine::Director::reset();
        launcher.reset();
        launch::resetToFreshProcess();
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

    // The running scene's last child of type L; null when there is none.
    template <class L>
    L* runningLayer() const {
        L* found = nullptr;
        for (engine::Node* child : running()->getChildren())
            if (auto* l = dynamic_cast<L*>(child)) found = l;
        return found;
    }
    // A fresh director and trace, for the next case of a table.
    void freshDirectorAndTrace() {
        engine::Director::reset();
        engine::Trace::instance().clear();
    }

    engine::RecordingHost& recordingHost() {
        return dynamic_cast<engine::RecordingHost&>(engine::host());
    }
    // A new recording host that has heard nothing and lacks nothing.
    void freshRecordingHost() { engine::setHost(std::make_unique<engine::RecordingHost>()); }

    engine::Settings& settings() { return engine::Settings::instance(); }

    // The driver's seeded monkey let loose for 400 moves on the scene that `toLevel` (script
    // commands from the launch, by touches) leads to; that scene's name is `scene`.
    void monkeyFrom(std::initializer_list<const char*> toLevel, const std::string& scene,
                    uint32_t seed) {
        launch::Options options;
        options.dataDir = dataDir;
        options.seed = seed;
        std::ostringstream errors;
        driver::ScriptRunner runner(options, errors);
        int line = 1;
        for (const char* command : toLevel) ASSERT_EQ(runner.runLine(command, line++), 0);
        ASSERT_EQ(running()->getDescription(), scene);
        EXPECT_EQ(runner.monkey(400, seed), 0) << errors.str();
    }

    std::string dataDir;
    std::unique_ptr<launch::Launcher> launcher;
};

}  // namespace game_testing
