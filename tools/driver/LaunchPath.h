// The one launch path of the game, shared by the headless driver, the desktop window and the
// JVM host: services are set up from the launch options, then the application runs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Application.h"

namespace launch {

struct Options {
    std::string dataDir;     // the app's writable folder
    std::string contentDir;  // where the content files are; empty: the build's content
    std::string language = "en";
    uint32_t seed = 1;
    float frameWidth = 768;  // the view's frame in device pixels
    float frameHeight = 1024;
};

// Native call-backs the host may make into the game ("ScaleMyView" with "88", ...).
using HostCallback = std::function<void(const std::string& arg)>;
std::map<std::string, HostCallback>& hostCallbacks();

// Makes the game's application object; provided by the game.
std::unique_ptr<engine::Application> createApplication();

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
