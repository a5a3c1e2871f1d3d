// wardlark: the game in a desktop window with sound, started through the same launch path as
// the headless driver. The mouse is the finger (the right button pins a second one for
// pinches), Escape or Backspace is the back key, and leaving the window sends the game to the
// background. For automation, --frames N quits after N frames and --shot saves the last one;
// --timing on prints when the first frame was shown. --script FILE replays a driver script
// (wardlark-script's language) in real time instead of the player's input, one frame shown per
// 1/60 s; with --timing on it prints at exit, per screen, how many shown frames came later than
// one 60 Hz frame after the one before.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "LaunchPath.h"
#include "ScriptRunner.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/MessageBox.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "sdl/SdlAudio.h"
#include "sdl/SdlWindow.h"

namespace {

constexpr int kFirstFinger = 1;
constexpr int kSecondFinger = 2;
// After a stall (a message box, a slow frame) the game catches up this many frames at most
// and drops the rest, rather than racing through seconds of play at once.
constexpr int kMaxCatchUpFrames = 4;

struct DesktopOptions {
    launch::Options launch;
    bool timing = false;    // prints when the first frame was shown
    long long frames = -1;  // quit after this many frames; negative: when the window closes
    std::string shot;       // the last frame is saved here before quitting
    std::string script;     // replayed instead of the player's input
};

int usage() {
    std::cerr << "usage: wardlark [--data DIR] [--lang CODE] [--content DIR] [--frames N]"
                 " [--shot FILE.png] [--script FILE] [--timing on]\n";
    return 2;
}

// The language part of a POSIX locale: "fr_FR.UTF-8" is "fr"; "C" and "POSIX" name none.
std::string languageOfLocale(const std::string& locale) {
    std::string code = locale.substr(0, locale.find_first_of("_.@"));
    if (code.empty() || code == "C" || code == "POSIX") return "";
    return code;
}

// The device language as the environment's locale gives it, in POSIX precedence order.
std::string environmentLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string code = languageOfLocale(value);
        return code.empty() ? "en" : code;
    }
    return "en";
}

bool parseCount(const char* s, long long& out) {
    char* end = nullptr;
    out = std::strtoll(s, &end, 10);
    return end != s && *end == '\0' && out >= 0;
}

bool parseOptions(int argc, char** argv, DesktopOptions& options) {
    options.launch.language = environmentLanguage();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (arg == "--data") {
            options.launch.dataDir = value;
        } else if (arg == "--lang") {
            options.launch.language = value;
        } else if (arg == "--content") {
            options.launch.contentDir = value;
        } else if (arg == "--frames") {
            if (!parseCount(value, options.frames)) return false;
        } else if (arg == "--shot") {
            options.shot = value;
        } else if (arg == "--script") {
            options.script = value;
        } else if (arg == "--timing") {
            options.timing = std::string(value) == "on";
        } else {
            return false;
        }
    }
    return true;
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// An explicit SDL video driver (offscreen, kmsdrm) needs no window system.
bool hasDisplay() {
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("SDL_VIDEODRIVER");
}

// SDL falls back to an invisible window when the display cannot be reached; unless that was
// asked for, the player would see nothing.
bool onInvisibleDriver() {
    if (isSet("SDL_VIDEODRIVER")) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    return name == "offscreen" || name == "dummy";
}

// Mouse, keys and window events turned into the game's touches, back key and background.
class DesktopInput {
  public:
    DesktopInput(launch::Launcher& launcher, engine::SdlWindow& window)
        : launcher_(launcher), window_(window) {}

    // False when the player closed the window.
    bool handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                return false;
            case SDL_MOUSEBUTTONDOWN:
                pressed(event.button);
                break;
            case SDL_MOUSEBUTTONUP:
                released(event.button);
                break;
            case SDL_MOUSEMOTION:
                moved(event.motion);
                break;
            case SDL_KEYDOWN:
                key(event.key);
                break;
            case SDL_WINDOWEVENT:
                windowChanged(event.window);
                break;
        }
        return true;
    }
    bool minimised() const { return minimised_; }

  private:
    engine::Director* director() { return engine::Director::getInstance(); }

    // Real fingers never leave the screen; a captured mouse can.
    engine::Vec2 viewPoint(int x, int y) const {
        engine::Size size = window_.windowSize();
        return {std::clamp(static_cast<float>(x), 0.0f, std::max(0.0f, size.width - 1)),
                std::clamp(static_cast<float>(y), 0.0f, std::max(0.0f, size.height - 1))};
    }

    void pressed(const SDL_MouseButtonEvent& e) {
        engine::Vec2 p = viewPoint(e.x, e.y);
        if (e.button == SDL_BUTTON_LEFT && !firstDown_) {
            firstDown_ = true;
            firstAt_ = p;
            director()->queueTouchBegan(kFirstFinger, p);
        } else if (e.button == SDL_BUTTON_RIGHT && !secondDown_) {
            // The second finger stays where it was put while the first one moves.
            secondDown_ = true;
            secondAt_ = p;
            director()->queueTouchBegan(kSecondFinger, p);
        }
    }

    void released(const SDL_MouseButtonEvent& e) {
        if (e.button == SDL_BUTTON_LEFT && firstDown_) {
            firstDown_ = false;
            director()->queueTouchEnded(kFirstFinger, viewPoint(e.x, e.y));
        } else if (e.button == SDL_BUTTON_RIGHT && secondDown_) {
            secondDown_ = false;
            director()->queueTouchEnded(kSecondFinger, secondAt_);
        }
    }

    void moved(const SDL_MouseMotionEvent& e) {
        if (!firstDown_) return;
        firstAt_ = viewPoint(e.x, e.y);
        director()->queueTouchMoved(kFirstFinger, firstAt_);
    }

    void key(const SDL_KeyboardEvent& e) {
        if (e.repeat) return;
        SDL_Keycode k = e.keysym.sym;
        if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK)
            director()->queueBackKey();
    }

    void windowChanged(const SDL_WindowEvent& e) {
        switch (e.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // The frame is stretched to the whole window, so the view is the window.
                director()->getOpenGLView()->setFrameSize(static_cast<float>(e.data1),
                                                          static_cast<float>(e.data2));
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                minimised_ = true;
                toBackground();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                toBackground();
                break;
            case SDL_WINDOWEVENT_RESTORED:
                minimised_ = false;
                toForeground();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                toForeground();
                break;
        }
    }

    // As on a phone, fingers still down when the app leaves are cancelled.
    void toBackground() {
        if (background_) return;
        background_ = true;
        if (firstDown_) director()->queueTouchCancelled(kFirstFinger, firstAt_);
        if (secondDown_) director()->queueTouchCancelled(kSecondFinger, secondAt_);
        firstDown_ = secondDown_ = false;
        launcher_.background();
    }

    void toForeground() {
        if (!background_) return;
        background_ = false;
        launcher_.foreground();
    }

    launch::Launcher& launcher_;
    engine::SdlWindow& window_;
    bool firstDown_ = false;
    bool secondDown_ = false;
    engine::Vec2 firstAt_;
    engine::Vec2 secondAt_;
    bool background_ = false;
    bool minimised_ = false;
};

// From the process's start as the kernel counts it, library loading included.
long long millisecondsSinceStart() {
    std::ifstream stat("/proc/self/stat");
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 1; stat >> field; ++i) {
        if (i == 22) {
            startTicks = std::stoull(field);
            break;
        }
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double started = static_cast<double>(startTicks) / ticks;
    return std::llround((static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 - started) * 1000);
}

// One director step per frame interval of real time, drawing after each batch of steps.
// Returns false when the last frame could not be saved.
bool runFrames(const DesktopOptions& options, DesktopInput& input, engine::SdlWindow& window) {
    auto* director = engine::Director::getInstance();
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    double next = static_cast<double>(SDL_GetPerformanceCounter());
    long long frames = 0;
    bool running = options.frames != 0;
    while (running) {
        SDL_Event event;
        while (running && SDL_PollEvent(&event)) running = input.handle(event);
        if (!running) break;
        double now = static_cast<double>(SDL_GetPerformanceCounter());
        if (now < next) {
            SDL_Delay(static_cast<Uint32>((next - now) * 1000 / ticksPerSecond));
            continue;
        }
        double interval = director->getAnimationInterval() * ticksPerSecond;
        for (int i = 0; i < kMaxCatchUpFrames && now >= next && running; ++i) {
            director->step();
            next += interval;
            running = options.frames < 0 || ++frames < options.frames;
        }
        if (now >= next) next = now + interval;
        if (!input.minimised()) window.present(*director->renderFrame());
        if (options.timing && frames == 1)
            std::cerr << "wardlark: first frame shown " << millisecondsSinceStart()
                      << " ms after start\n";
    }
    if (options.shot.empty()) return true;
    if (director->renderFrame()->saveToPNG(options.shot)) return true;
    std::cerr << "wardlark: cannot write " << options.shot << "\n";
    return false;
}

// Shown frames per screen, those shown later than one 60 Hz frame after the one before, and of
// those, the ones whose own work (step, draw, show) took more than a frame of the frame thread's
// CPU time: the others were late because the machine gave the game no CPU.
struct Pacing {
    long long frames = 0;
    long long late = 0;
    long long lateByWork = 0;
    double worstMs = 0;
};

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double seconds(Uint64 ticks) {
    return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Sleeps, then spins the last 3 ms (a busy machine wakes a sleeper late), so a frame goes out
// on its tick and not a millisecond after it.
void waitUntil(Uint64 tick) {
    const Uint64 perMs = SDL_GetPerformanceFrequency() / 1000;
    for (Uint64 now = SDL_GetPerformanceCounter(); now < tick; now = SDL_GetPerformanceCounter())
        if (tick - now > 4 * perMs) SDL_Delay(static_cast<Uint32>((tick - now) / perMs - 3));
}

// The script is the finger: each of its frames is stepped, drawn and shown on the next 1/60 s
// tick (a late frame moves the ticks on, as a stalled phone would). The window's own input is
// dropped, so nothing but the script plays.
int replayScript(const DesktopOptions& options, engine::SdlWindow& window) {
    std::ifstream in(options.script);
    if (!in) {
        std::cerr << "wardlark: cannot read " << options.script << "\n";
        return 2;
    }
    auto* director = engine::Director::getInstance();
    const Uint64 interval = SDL_GetPerformanceFrequency() / 60;
    const double lateAfter = 1.0 / 60 + 0.00003;  // 16.7 ms
    Uint64 next = 0, last = 0;
    double lastShowWork = 0;
    std::map<std::string, Pacing> screens;
    // As wardlark-script does: a script starts from fresh settings unless a folder is given.
    launch::Options launchOptions = options.launch;
    std::filesystem::path fresh;
    if (launchOptions.dataDir.empty()) {
        char pattern[] = "/tmp/wardlark-data-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("wardlark: mkdtemp");
            return 2;
        }
        fresh = pattern;
        launchOptions.dataDir = fresh.string();
    }
    driver::ScriptRunner runner(launchOptions, std::cerr);
    runner.setFrameStepper([&] {
        for (SDL_Event event; SDL_PollEvent(&event);) {
        }
        const double workStart = threadCpuSeconds();
        director->step();
        engine::Texture* frame = director->renderFrame();
        const double drawn = threadCpuSeconds();
        if (next == 0) next = SDL_GetPerformanceCounter();
        waitUntil(next);
        const Uint64 shown = SDL_GetPerformanceCounter();
        const double beforeShow = threadCpuSeconds();
        window.present(*frame);
        engine::Scene* scene = director->getRunningScene();
        Pacing& pacing = screens[scene ? scene->getDescription() : "none"];
        ++pacing.frames;
        if (last != 0) {
            const double gap = seconds(shown - last);
            if (gap > lateAfter) ++pacing.late;
            // The work between two shows: showing the last one, stepping and drawing this one.
            if (gap > lateAfter && lastShowWork + (drawn - workStart) > lateAfter)
                ++pacing.lateByWork;
            pacing.worstMs = std::max(pacing.worstMs, gap * 1000);
        }
        last = shown;
        lastShowWork = threadCpuSeconds() - beforeShow;
        next = std::max(next + interval, shown);
    });
    const int code = runner.run(in);
    if (options.timing) {
        long long frames = 0, late = 0, lateByWork = 0;
        for (const auto& [name, pacing] : screens) {
            std::cerr << "wardlark: screen " << name << " frames " << pacing.frames << " late "
                      << pacing.late << " by-work " << pacing.lateByWork << " worst "
                      << std::llround(pacing.worstMs * 10) / 10.0 << " ms\n";
            frames += pacing.frames;
            late += pacing.late;
            lateByWork += pacing.lateByWork;
        }
        std::cerr << "wardlark: frames " << frames << " late " << late << " by-work " << lateByWork
                  << " (shown more than 16.7 ms after the one before; by-work: the frame's own"
                     " work took that long)\n";
    }
    if (!fresh.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(fresh, ec);
    }
    return code;
}

void showMessageBox(const std::string& text, const std::string& title, SDL_Window* window) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), window);
}

}  // namespace

int main(int argc, char** argv) {
    DesktopOptions options;
    if (!parseOptions(argc, argv, options)) return usage();
    if (!hasDisplay()) {
        std::cerr << "wardlark: no display (DISPLAY and WAYLAND_DISPLAY are unset); "
                     "wardlark-script runs the game without a window\n";
        return 1;
    }
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cerr << "wardlark: no display: " << SDL_GetError() << "\n";
        return 1;
    }
    if (onInvisibleDriver()) {
        std::cerr
            << "wardlark: no display: cannot open the display DISPLAY or WAYLAND_DISPLAY names\n";
        SDL_Quit();
        return 1;
    }

    int code = 0;
    {
        std::unique_ptr<engine::SdlWindow> window = engine::SdlWindow::create(
            "Wardlark", {options.launch.frameWidth, options.launch.frameHeight});
        if (!window) {
            SDL_Quit();
            return 1;
        }
        engine::Size size = window->windowSize();
        options.launch.frameWidth = size.width;
        options.launch.frameHeight = size.height;

        SDL_Window* sdlWindow = window->window();
        engine::setMessageBoxPresenter(
            [sdlWindow](const std::string& text, const std::string& title) {
                showMessageBox(text, title, sdlWindow);
            });
        // On the desktop there is no Java part (every host lookup fails, the call is skipped),
        // and sound goes to the sound card.
        options.launch.host = [] { return std::make_unique<engine::AbsentHost>(); };
        options.launch.audio = [] { return std::make_unique<engine::SdlAudio>(); };

        // Every frame is drawn: pictures decode on worker threads while scenes are built.
        engine::Texture::setDecodeAhead(true);
        if (!options.script.empty()) {
            code = replayScript(options, *window);
            engine::Director::reset();
            engine::AudioEngine::instance().setBackend(nullptr);
            engine::setMessageBoxPresenter(nullptr);
            window.reset();
            SDL_Quit();
            return code;
        }
        auto launcher = std::make_unique<launch::Launcher>(options.launch);
        if (launcher->start()) {
            DesktopInput input(*launcher, *window);
            if (!runFrames(options, input, *window)) code = 1;
        } else {
            std::cerr << "wardlark: the game did not launch\n";
            code = 1;
        }

        // Everything that plays or draws goes before SDL does.
        launcher.reset();
        engine::Director::reset();
        engine::AudioEngine::instance().setBackend(nullptr);
        engine::setMessageBoxPresenter(nullptr);
    }
    SDL_Quit();
    return code;
}
