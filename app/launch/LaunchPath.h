// The one launch path of the game, shared by the headless driver, the desktop window and the
// JVM host: services are set up from the launch options, then the application runs. The front
// ends sit on top of it; the game does not know which one started it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/HostBridge.h"

namespace launch {

// Makes the backends a front end plays through; null keeps what is installed (the engine's own
// default, SilentAudio and AbsentHost, unless a test put its own).
using AudioFactory = std::function<std::unique_ptr<engine::AudioBackend>()>;
using HostFactory = std::function<std::unique_ptr<engine::HostBridge>()>;

struct Options {
    std::string dataDir;     // the app's writable folder
    std::string contentDir;  // where the content files are; empty: the build's content
    std::string language = "en";
    uint32_t seed = 1;
    float frameWidth = 768;  // the view's frame in device pixels
    float frameHeight = 1024;
    AudioFactory audio;
    HostFactory host;
};

// Native call-backs the host may make into the game ("ScaleMyView" with "88", ...).
using HostCallback = std::function<void(const std::string& arg)>;
const std::map<std::string, HostCallback>& hostCallbacks();

// Makes the game's application object.
std::unique_ptr<engine::Application> createApplication();

// Back to the state a new process starts in, for runs that launch the game many times in one
// process (the tests, the scene bench): no director, default files and settings, the engine's
// silent audio and absent host, an empty trace, and the game's globals as at start.
void resetToFreshProcess();

// Sets up the services (content, writable folder, settings, random source, device language,
// sound lengths) and runs the application's launch handler.
class Launcher {
  public:
    explicit Launcher(const Options& options);
    ~Launcher();
    bool start();
    void background();
    void foreground();
    engine::Application* application() const { return app_.get(); }

  private:
    Options options_;
    std::unique_ptr<engine::Application> app_;
};

}  // namespace launch
