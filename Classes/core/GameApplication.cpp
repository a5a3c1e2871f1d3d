/*
 * Launches the game, handles its moves to and from the background, and offers the scale and time
 * conversions other code uses. Launch sets the globals and settings first, because building and
 * running the first scene reads them. The host's calls come in through a map of names to
 * functions, which pass them on to AndroidJNI.
 */
#include "core/GameApplication.h"

#include <charconv>

#include "core/AndroidJNI.h"
#include "core/BannerSqueeze.h"
#include "core/GoogleAnalytics.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Settings.h"
#include "language/GameLanguage.h"
#include "services/ScenePictures.h"
#include "services/SkeletonCache.h"
#include "shell/SplashScreen.h"

#ifndef WARDLARK_TRACKING_ID
#error "WARDLARK_TRACKING_ID is a build setting (AA-12345678-1); the root CMakeLists.txt sets it"
#endif

namespace {
constexpr float kDesignWidth = 768;
constexpr float kDesignHeight = 1024;

void storeStartupSettings() {
    auto& settings = engine::Settings::instance();
    settings.setFloatForKey("Scale_Ratio", 1.0f);
    settings.flush();
    settings.setBoolForKey("Ad_Gravity_Bottom", true);
    settings.flush();
}
}  // namespace

float designScaleX() {
    float w = My_ScreenSize.width, h = My_ScreenSize.height;
    // The shorter side is measured against 768 and the longer against 1024, so a turned frame
    // keeps its scale: 768 x 1024 gives 768 / 768 and 1024 x 768 gives 1024 / 1024, both 1.
    return w / (w < h ? kDesignWidth : kDesignHeight);
}

float designScaleY() {
    float w = My_ScreenSize.width, h = My_ScreenSize.height;
    return h / (w > h ? kDesignWidth : kDesignHeight);
}

float meanDesignScale() {
    return (designScaleX() + designScaleY()) / 2;
}

double secondsOf(float seconds) {
    char text[32];
    // Writes the shortest text that reads back as the same float and parses it as a double: 0.1f
    // becomes "0.1" and then 0.1, where a plain cast would keep the float's error.
    auto written = std::to_chars(text, text + sizeof text, seconds);
    double exact = seconds;
    // The text has no terminating zero, so written.ptr marks its end; if writing failed, the
    // plainly widened value stands.
    if (written.ec == std::errc()) std::from_chars(text, written.ptr, exact);
    return exact;
}

GameApplication::GameApplication() = default;

GameApplication::~GameApplication() = default;

const std::string& GameApplication::trackingId() {
    static const std::string id = WARDLARK_TRACKING_ID;
    return id;
}

int GameApplication::getCurrentLanguageID() const {
    // Looks at the device language only; a choice stored by the player plays no part.
    return GameLanguage::indexOf(getCurrentLanguageCode());
}

bool GameApplication::applicationDidFinishLaunching() {
    auto* director = engine::Director::getInstance();
    GoogleAnalytics::setTrackerWithTrackingId(trackingId());
    director->setOpenGLView();
    isIphone5 = 1;
    My_ScreenSize = engine::Size(kDesignWidth, kDesignHeight);
    // Needs the view made by setOpenGLView above. ExactFit stretches each axis on its own, so the
    // frame fills the screen even where the proportions differ.
    director->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                                       engine::ResolutionPolicy::ExactFit);
    GameLanguage::resolveAtLaunch();
    ScenePictures::keepShell();
    // Must come before the splash runs: the hand-over reads "Scale_Ratio", and a value left from
    // an earlier session would squeeze the first scene.
    storeStartupSettings();
    SkeletonCache::resetAtLaunch();
    GoogleAnalytics::setTrackerWithTrackingId(trackingId());
    director->setDisplayStats(false);
    setAnimationInterval(1.0 / 60);
    BannerSqueeze::runWithScene(SplashScreen::scene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    auto& audio = engine::AudioEngine::instance();
    audio.pauseBackgroundMusic();
    audio.pauseAllEffects();
    audio.setBackgroundMusicVolume(0);
    audio.setEffectsVolume(0);
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    auto& audio = engine::AudioEngine::instance();
    audio.resumeBackgroundMusic();
    audio.resumeAllEffects();
    // A switch that is off leaves its volume at the 0 set on the way to the background, so the
    // resumed sound stays silent.
    if (musicBG != 0) audio.setBackgroundMusicVolume(1.0f);
    if (musicVocal != 0) audio.setEffectsVolume(1.0f);
}

std::map<std::string, GameApplication::HostCallback> GameApplication::hostCallbacks() {
    return {
        {"ScaleMyView", [](const std::string& n) { AndroidJNI::ScaleMyView(n); }},
        {"isAdColonyAdAvailable", [](const std::string&) { AndroidJNI::isAdColonyAdAvailable(); }},
        {"AdColonyVideoShown", [](const std::string&) { AndroidJNI::AdColonyVideoShown(); }},
        {"saveShareCallback", [](const std::string&) { AndroidJNI::saveShareCallback(); }},
    };
}
