// The game's application object: the launch sequence that fixes the design frame, the
// language and the start-up settings and runs the splash, and the background and foreground
// handlers. Exactly one is made, by the launch path, and it lives for the whole process.
//
// Rules kept here:
// - Every launch rewrites "Scale_Ratio" (1) and "Ad_Gravity_Bottom" (true) and resets the
//   skeleton cache's index; the stored language choice is only read.
// - The tracking identifier is handed to the analytics host twice, first and eighth.
// - Going to the background pauses music and effects and mutes both; coming back resumes
//   them and gives volume 1 back only to the audio switches that are on.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/GameGlobals.h"
#include "engine/Application.h"
#include "engine/Types.h"

// A design x times designScaleX() and a design y times designScaleY() give screen units
// (both 1 once launch has set My_ScreenSize).
float designScaleX();
float designScaleY();
// The mean of the two: what buttons, arrows and hands are scaled by.
float meanDesignScale();

// The time a float of the game's stands for, as written: 0.1f means 0.1 s, not 0.1000000015 s,
// so that a 0.1 s timer fires after six frames, as it does on the device's float clock.
double secondsOf(float seconds);

class GameApplication : public engine::Application {
  public:
    GameApplication();
    ~GameApplication() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The device language as an index of the 55-code table; 13 when the code is not in it.
    int getCurrentLanguageID() const;

    // The build's analytics tracking identifier.
    static const std::string& trackingId();

    // The calls the host makes into the game ("ScaleMyView" with "88", "saveShareCallback",
    // ...), by name; a front end routes its host's calls through these.
    using HostCallback = std::function<void(const std::string& arg)>;
    static std::map<std::string, HostCallback> hostCallbacks();
};
