// The headless driver: plays a script of touches, keys and host calls against the game and
// prints the trace. The script language (one command a line, '#' comments):
//
//   language CODE | language -      device language before launch (default en; '-' = empty)
//   seed N                          the platform random source's seed, 0 to 4294967295 (default 1)
//   wait SECONDS                    advance simulated time, 60 frames a second (at most 3600)
//   tap X Y                         down now, up one frame later (design point, y up)
//   down X Y | move X Y | up X Y    the first finger
//   drag X1 Y1 X2 Y2 SECONDS        down, a move every frame along the line, up (at most 3600 s)
//   down2 X Y | move2 X Y | up2 X Y a second finger
//   back                            the device back key
//   background | foreground
//   host NAME [ARG]                 the host calling into the game; ARG is the rest of the
//                                   line after one space, leading blanks included
//   missing METHOD                  the host lacks this Java method from now on (before the
//                                   first other command: from launch on)
//   shot FILE.png                   save the current frame (a relative name goes into the shot
//                                   folder: --shots DIR, else $WARDLARK_SHOTS, else the
//                                   working folder)
//   expect scene NAME               exit 1 unless the running layer's class is NAME
//   monkey N [SEED]                 N aimed random inputs from here on (see `soak`), seed 1
//                                   by default; a script prefix can start it inside any level
//
// `language`, `seed` and an early `missing` take effect at launch, which happens before the
// first other command.
// The driver plays through the recording backends whatever the options name: sounds make no
// noise, host calls go into the trace, and `missing` applies to the driver's own recording host.
// Every input command is followed by one frame so that it is dispatched. Exit codes: 0 done,
// 1 an expectation failed, 2 the script is malformed or unreadable.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "LaunchPath.h"

namespace engine {
class RecordingHost;
class Scene;
}  // namespace engine

namespace driver {

// A whole number from 0 to 4294967295, as the script's `seed` and `monkey` take it (and the
// command line's --seed and --monkey); false for anything else ("-1", "4294967296", "1e3").
bool toSeed(const std::string& text, uint32_t& out);

class ScriptRunner {
  public:
    ScriptRunner(launch::Options options, std::ostream& err, std::string shotDir = "");
    ~ScriptRunner();
    // Runs a whole script; returns the exit code.
    int run(std::istream& script);
    // Runs one command line (after launch where needed); returns 0, 1 or 2.
    int runLine(const std::string& line, int lineNumber);
    // Sends `events` random inputs, seeded, to whatever screen runs.
    int monkey(uint64_t events, uint32_t seed);
    // The soak's random player: about half its taps and drags start on what the running
    // screen offers (menu items, and sprites armed at opacity 255: buttons, level icons,
    // pickable tools), the rest land anywhere; back keys are rare. A screen that keeps the
    // player for 120 s of simulated time gets a back key, and after 240 s the game is
    // launched again, so a run walks the whole game instead of idling where it got stuck.
    int soak(uint64_t events, uint32_t seed);
    // Runs one frame; the default steps the director. A bench puts its own (to time and draw
    // each frame) without changing the script's timeline.
    void setFrameStepper(std::function<void()> stepper) { stepper_ = std::move(stepper); }
    // Sees every line of a script as it comes, comments included (a bench names a level's
    // steps by the script's "# N ..." comments).
    void setLineObserver(std::function<void(const std::string&)> observer) {
        lineObserver_ = std::move(observer);
    }
    // Simulated seconds spent in each running scene during `monkey` and `soak`.
    const std::map<std::string, double>& screenTime() const { return screenTime_; }
    bool launched() const { return launcher_ != nullptr; }

  private:
    bool ensureLaunched();
    void frames(int64_t count);
    bool aimedPoint(std::mt19937& rng, float& x, float& y);
    void pinch(std::mt19937& rng, float x, float y);
    bool relaunch();
    void waitSeconds(double seconds);
    void touch(char kind, int finger, float x, float y);
    void drag(int finger, float x1, float y1, float x2, float y2, double seconds);
    int fail(int lineNumber, const std::string& message, int code);
    std::string shotPath(const std::string& file) const;
    std::unique_ptr<engine::RecordingHost> makeHost();

    launch::Options options_;
    std::ostream& err_;
    std::string options_shotDir_;
    std::unique_ptr<launch::Launcher> launcher_;
    std::vector<std::string> missingHostMethods_;
    engine::RecordingHost* host_ = nullptr;  // the host of the latest launch
    bool backgrounded_ = false;
    std::map<std::string, double> screenTime_;
    std::function<void()> stepper_;
    std::function<void(const std::string&)> lineObserver_;
    const engine::Scene* lastScene_ = nullptr;
    double* lastScreenTime_ = nullptr;  // the running screen's entry of screenTime_
    double sameScreenSeconds_ = 0;
};

}  // namespace driver
