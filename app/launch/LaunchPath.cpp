#include "LaunchPath.h"

#include <malloc.h>

#include "core/GameApplication.h"
#include "core/GameGlobals.h"
#include "engine/Audio.h"
#include "engine/ContentManifest.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/Trace.h"

namespace launch {

const std::map<std::string, HostCallback>& hostCallbacks() {
    static const std::map<std::string, HostCallback> callbacks = GameApplication::hostCallbacks();
    return callbacks;
}

std::unique_ptr<engine::Application> createApplication() {
    return std::make_unique<GameApplication>();
}

void resetToFreshProcess() {
    engine::Director::reset();
    engine::FileUtils::instance().reset();
    engine::Settings::instance().reset();
    engine::AudioEngine::instance().reset();
    engine::setHost(nullptr);
    engine::Trace::instance().clear();
    resetGameGlobals();
}

Launcher::Launcher(const Options& options) : options_(options) {}

// What the game asked to store is written before the process may go.
Launcher::~Launcher() {
    engine::Settings::instance().flushPending();
}

bool Launcher::start() {
    // Pictures of megabytes come and go with every scene. glibc would raise its mmap threshold
    // after the first ones are freed and then carve them from the heap, which fragments and
    // never shrinks: fixed, each stays a mapping of its own and its memory goes back when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    auto& files = engine::FileUtils::instance();
    std::string content = options_.contentDir.empty() ? WARDLARK_CONTENT_DIR : options_.contentDir;
    files.setContentRoots({content});
    if (!options_.dataDir.empty()) files.setWritablePath(options_.dataDir);
    engine::Settings::instance().reloadFromDisk();
    engine::seedPlatformRandom(options_.seed);
    engine::Application::setDeviceLanguage(options_.language);
    if (options_.audio) engine::AudioEngine::instance().setBackend(options_.audio());
    if (options_.host) engine::setHost(options_.host());

    const std::string manifestPath = content + "/manifest";
    std::string problem;
    auto manifest = engine::ContentManifest::load(manifestPath, &problem);
    if (manifest) {
        auto shared = std::make_shared<engine::ContentManifest>(std::move(*manifest));
        engine::ContentManifest::setShared(shared);
        engine::AudioEngine::instance().setSoundLengthLookup(
            [shared](const std::string& name) { return shared->soundLength(name); });
    } else {
        engine::ContentManifest::setShared(nullptr);
        if (problem.empty()) {
            engine::errorLog("content manifest not found in %s; sounds last 1 s", content.c_str());
        } else {
            engine::errorLog("content manifest %s %s; sounds last 1 s", manifestPath.c_str(),
                             problem.c_str());
        }
    }

    auto* director = engine::Director::getInstance();
    director->getOpenGLView()->setFrameSize(options_.frameWidth, options_.frameHeight);
    director->setOpenGLView();
    app_ = createApplication();
    return app_ && app_->run() == 0;
}

void Launcher::background() {
    if (app_) app_->applicationDidEnterBackground();
    engine::Settings::instance().flushPending();  // the system may kill a backgrounded app
}

void Launcher::foreground() {
    if (app_) app_->applicationWillEnterForeground();
}

}  // namespace launch
