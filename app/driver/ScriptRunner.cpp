/*
 * Plays a script, or a stream of random inputs, against the game and turns the outcome into an
 * exit code. `run` hands lines to `runLine`, which gathers launch settings until the first other
 * command makes `ensureLaunched` start the game; input commands after that are queued on the
 * director and dispatched by running frames. Simulated time moves here only through `frames`,
 * which also counts how long the current screen has lasted, and `soak` reads that count to press
 * back or relaunch. Points are given with y up, and `designToView` flips and scales them on the
 * way to the director.
 */
#include "ScriptRunner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "recording/RecordingAudio.h"
#include "recording/RecordingHost.h"

namespace driver {

namespace {
constexpr int kFirstFinger = 1;
constexpr int kSecondFinger = 2;

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The whole word must be a finite number: "1.5x" fails because `stof` stops after three
// characters, "inf" and "nan" fail the finite test, and an empty or overflowing word makes `stof`
// throw. `out` may already be written when this returns false.
bool toFloat(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

// A script's waits and drags stay within an hour of simulated time (216 000 frames): a longer
// one is a typo, not a test.
constexpr double kMaxSeconds = 3600;

bool inTimeRange(float seconds) {
    return seconds >= 0 && seconds <= kMaxSeconds;
}

}  // namespace

// A seed is a whole number that fits the platform source's 32 bits; "-1" is not one.
bool toSeed(const std::string& s, uint32_t& out) {
    // Ten digits are enough for 4294967295 and keep `stoull` from overflowing, so it cannot throw
    // here. "4294967296" passes this test and is stopped by the comparison below; `out` is written
    // only on success.
    if (s.empty() || s.size() > 10 || !std::all_of(s.begin(), s.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        }))
        return false;
    const unsigned long long value = std::stoull(s);
    if (value > UINT32_MAX) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

namespace {

// Everything after the call-back's name and the one space that follows it, blanks included: a
// host report may begin with spaces.
std::string hostArgument(const std::string& line, const std::string& name) {
    // The search starts after the command word, so a call-back whose name also occurs in "host" is
    // not found inside the command itself. For "host NAME  hi" with two spaces, `at` ends on the
    // first space and the result is " hi".
    size_t at = line.find(name, line.find("host") + 4) + name.size();
    if (at >= line.size()) return "";
    std::string arg = line.substr(at + 1);
    while (!arg.empty() && (arg.back() == '\r' || arg.back() == '\n')) arg.pop_back();
    return arg;
}

// Scales a design point to the frame and turns y from up to down. With a 768 by 1024 design and a
// 384 by 512 frame, (100, 24) becomes (50, 500).
engine::Vec2 designToView(float x, float y) {
    auto* view = engine::Director::getInstance()->getOpenGLView();
    engine::Size frame = view->getFrameSize();
    engine::Size design = view->getDesignResolutionSize();
    return {x * frame.width / design.width, (design.height - y) * frame.height / design.height};
}
}  // namespace

ScriptRunner::ScriptRunner(launch::Options options, std::ostream& err, std::string shotDir)
    : options_(std::move(options)), err_(err), options_shotDir_(std::move(shotDir)) {
    options_.audio = [] { return std::make_unique<engine::RecordingAudio>(); };
    // The factory captures `this`, so the runner must outlive every launch that uses these
    // options.
    options_.host = [this] { return makeHost(); };
}

ScriptRunner::~ScriptRunner() = default;

// Each launch gets a fresh recording host that lacks what the script declared missing so far.
std::unique_ptr<engine::RecordingHost> ScriptRunner::makeHost() {
    auto host = std::make_unique<engine::RecordingHost>();
    for (const auto& method : missingHostMethods_) host->setMissing(method);
    // Ownership goes to the caller, and `host_` is only a borrowed pointer. It must be compared
    // with the current host before it is used, as the `missing` command does.
    host_ = host.get();
    return host;
}

// A relative name is joined to the shot folder, so "a.png" with folder "out" gives "out/a.png". An
// absolute name, or any name when no folder is set, stays as it is.
std::string ScriptRunner::shotPath(const std::string& file) const {
    if (options_shotDir_.empty() || (!file.empty() && file[0] == '/')) return file;
    return options_shotDir_ + "/" + file;
}

// Hands `code` back so that a caller can report and return in one statement.
int ScriptRunner::fail(int lineNumber, const std::string& message, int code) {
    err_ << "wardlark-script: line " << lineNumber << ": " << message << "\n";
    return code;
}

bool ScriptRunner::ensureLaunched() {
    if (launcher_) return true;
    launcher_ = std::make_unique<launch::Launcher>(options_);
    if (!launcher_->start()) {
        err_ << "wardlark-script: the game did not launch\n";
        return false;
    }
    return true;
}

// Runs `count` frames and charges each one to the scene that is running after the step, so a frame
// that switches scenes counts for the new one. Zero or a negative count does nothing.
void ScriptRunner::frames(int64_t count) {
    auto* director = engine::Director::getInstance();
    for (int64_t i = 0; i < count; ++i) {
        if (stepper_)
            stepper_();
        else
            director->step();
        // The screen's name is looked up only when the running scene changes.
        engine::Scene* scene = director->getRunningScene();
        // The null test on `lastScreenTime_` forces a lookup on the first frame even when there is
        // no scene, since `lastScene_` then equals `scene` already.
        if (scene != lastScene_ || !lastScreenTime_) {
            lastScene_ = scene;
            sameScreenSeconds_ = 0;
            // Keeping a pointer into the map works because inserting into a `std::map` does not
            // move its other entries. Scenes with the same description share one total, while
            // `sameScreenSeconds_` starts again for each change of scene.
            lastScreenTime_ = &screenTime_[scene ? scene->getDescription() : "none"];
        }
        sameScreenSeconds_ += director->getAnimationInterval();
        *lastScreenTime_ += director->getAnimationInterval();
    }
}

void ScriptRunner::waitSeconds(double seconds) {
    double interval = engine::Director::getInstance()->getAnimationInterval();
    // Rounds to the nearest whole frame: at 60 frames a second 0.5 s is 30 frames, and 0.005 s is
    // none.
    frames(std::llround(seconds / interval));
}

// Queues one touch event and runs one frame so that the game receives it before the next. `kind`
// is the first letter of down, move or up.
void ScriptRunner::touch(char kind, int finger, float x, float y) {
    auto* d = engine::Director::getInstance();
    engine::Vec2 p = designToView(x, y);
    switch (kind) {
        case 'd':
            d->queueTouchBegan(finger, p);
            break;
        case 'm':
            d->queueTouchMoved(finger, p);
            break;
        case 'u':
            d->queueTouchEnded(finger, p);
            break;
    }
    frames(1);
}

void ScriptRunner::drag(int finger, float x1, float y1, float x2, float y2, double seconds) {
    double interval = engine::Director::getInstance()->getAnimationInterval();
    // At least one move is sent even for zero seconds. At 60 frames a second a drag of 0.5 s has
    // 30 moves, and 32 frames with the down and the up.
    const int64_t steps = std::max<int64_t>(1, std::llround(seconds / interval));
    touch('d', finger, x1, y1);
    for (int64_t i = 1; i <= steps; ++i) {
        // `i` starts at 1 because the down has already covered the start point; at the last step
        // `t` is 1, so the finger reaches the end before it lifts.
        float t = static_cast<float>(static_cast<double>(i) / static_cast<double>(steps));
        touch('m', finger, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    }
    touch('u', finger, x2, y2);
}

int ScriptRunner::run(std::istream& script) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        if (lineObserver_) lineObserver_(line);
        int code = runLine(line, number);
        if (code != 0) return code;
    }
    // A script that is empty or holds only launch settings has not started the game yet, so it is
    // launched here and a failed launch still gives 2.
    if (!ensureLaunched()) return 2;
    return 0;
}

int ScriptRunner::runLine(const std::string& raw, int n) {
    // The comment is cut before anything else looks at the line, so no argument can contain '#',
    // not even that of `host`.
    std::string line = raw.substr(0, raw.find('#'));
    std::vector<std::string> w = words(line);
    if (w.empty()) return 0;
    const std::string& cmd = w[0];
    // Accepts exactly `count` numbers after the command; one word too few or too many fails just
    // like a malformed number.
    auto floats = [&](size_t count, std::vector<float>& out) {
        if (w.size() != count + 1) return false;
        out.resize(count);
        for (size_t i = 0; i < count; ++i)
            if (!toFloat(w[i + 1], out[i])) return false;
        return true;
    };
    std::vector<float> v;

    // Given before launch, `missing` holds from the very first host call on.
    if (cmd == "missing" && !launched()) {
        if (w.size() != 2) return fail(n, "usage: missing METHOD", 2);
        missingHostMethods_.push_back(w[1]);
        return 0;
    }
    if (cmd == "language" || cmd == "seed") {
        // The launch reads language and seed once as it starts, so a later change would not reach
        // the running game.
        if (launched()) return fail(n, cmd + " must come before the first other command", 2);
        if (w.size() != 2) return fail(n, "usage: " + cmd + " VALUE", 2);
        if (cmd == "language") {
            options_.language = w[1] == "-" ? "" : w[1];
            return 0;
        }
        if (!toSeed(w[1], options_.seed))
            return fail(n, "seed takes a whole number from 0 to 4294967295", 2);
        return 0;
    }
    // From here on every command, even an unknown one, launches the game first. The settings above
    // must return before this point, or they would come too late.
    if (!ensureLaunched()) return 2;

    if (cmd == "wait") {
        if (!floats(1, v) || !inTimeRange(v[0]))
            return fail(n, "usage: wait SECONDS (0 to 3600)", 2);
        waitSeconds(v[0]);
    } else if (cmd == "tap") {
        if (!floats(2, v)) return fail(n, "usage: tap X Y", 2);
        touch('d', kFirstFinger, v[0], v[1]);
        touch('u', kFirstFinger, v[0], v[1]);
    } else if (cmd == "down" || cmd == "move" || cmd == "up" || cmd == "down2" || cmd == "move2" ||
               cmd == "up2") {
        if (!floats(2, v)) return fail(n, "usage: " + cmd + " X Y", 2);
        // The last character picks the finger and the first the kind of touch, so "move2" becomes
        // an 'm' for the second finger.
        int finger = cmd.back() == '2' ? kSecondFinger : kFirstFinger;
        touch(cmd[0], finger, v[0], v[1]);
    } else if (cmd == "drag") {
        if (!floats(5, v) || !inTimeRange(v[4]))
            return fail(n, "usage: drag X1 Y1 X2 Y2 SECONDS (0 to 3600)", 2);
        drag(kFirstFinger, v[0], v[1], v[2], v[3], v[4]);
    } else if (cmd == "back") {
        engine::Director::getInstance()->queueBackKey();
        frames(1);
    } else if (cmd == "background") {
        // The flag lets only a change of state through: a second `background` in a row does not
        // call the game again, but still runs its frame.
        if (!backgrounded_) launcher_->background();
        backgrounded_ = true;
        frames(1);
    } else if (cmd == "foreground") {
        if (backgrounded_) launcher_->foreground();
        backgrounded_ = false;
        frames(1);
    } else if (cmd == "host") {
        if (w.size() < 2) return fail(n, "usage: host NAME [ARG]", 2);
        auto& callbacks = launch::hostCallbacks();
        auto it = callbacks.find(w[1]);
        if (it == callbacks.end()) return fail(n, "the game has no host call-back " + w[1], 2);
        it->second(hostArgument(line, w[1]));
        frames(1);
    } else if (cmd == "missing") {
        if (w.size() != 2) return fail(n, "usage: missing METHOD", 2);
        // The list is kept as well as the live host changed, because a relaunch builds its new
        // host from this list.
        missingHostMethods_.push_back(w[1]);
        // Unless a test has put a host of its own since the launch.
        if (host_ && &engine::host() == host_) host_->setMissing(w[1]);
    } else if (cmd == "shot") {
        if (w.size() != 2) return fail(n, "usage: shot FILE.png", 2);
        // Renders without going through `frames`, so taking a shot adds nothing to the screen
        // times.
        engine::Texture* frame = engine::Director::getInstance()->renderFrame();
        const std::string path = shotPath(w[1]);
        if (!frame->saveToPNG(path)) return fail(n, "cannot write " + path, 2);
    } else if (cmd == "monkey") {
        uint32_t seed = 1;
        uint32_t count = 0;
        // The size test comes first so that `w[1]` exists when it is read. A count of 0 is
        // accepted and sends no input.
        if (w.size() < 2 || w.size() > 3 || !toSeed(w[1], count) ||
            (w.size() == 3 && !toSeed(w[2], seed)))
            return fail(n, "usage: monkey N [SEED]", 2);
        return soak(count, seed);
    } else if (cmd == "expect") {
        if (w.size() != 3 || w[1] != "scene") return fail(n, "usage: expect scene NAME", 2);
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        // With no scene running the name is "none", so `expect scene none` passes then. A mismatch
        // returns 1, which sets it apart from the 2 of a malformed command.
        std::string actual = s ? s->getDescription() : "none";
        if (actual != w[2]) return fail(n, "expected scene " + w[2] + ", running " + actual, 1);
    } else {
        return fail(n, "unknown command " + cmd, 2);
    }
    return 0;
}

namespace {

// A node the player can see: it and all its ancestors visible, and not faded out.
bool shown(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible() || node->getOpacity() == 0) return false;
    return true;
}

// What a player would aim at: enabled menu items and armed (opacity 255) sprites smaller than
// the screen, found by walking the running scene.
void collectTargets(const engine::Node* node, std::vector<engine::Rect>& out) {
    for (const engine::Node* child : node->getChildren()) {
        // Children are searched before their parent is judged, so a node that is no target itself
        // can still contribute the ones below it.
        collectTargets(child, out);
        const auto* item = dynamic_cast<const engine::MenuItem*>(child);
        const auto* sprite = dynamic_cast<const engine::Sprite*>(child);
        const bool armed = sprite && sprite->getOpacity() == 255;
        if (!(item && item->isEnabled()) && !armed) continue;
        if (!shown(child)) continue;
        const engine::Size size = child->getContentSize();
        const engine::Vec2 a = child->convertToWorldSpace({0, 0});
        const engine::Vec2 b = child->convertToWorldSpace({size.width, size.height});
        // Taking the minimum and the absolute difference of two opposite corners keeps the sides
        // positive when a node is mirrored and its corners come out swapped.
        engine::Rect box(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                         std::abs(b.y - a.y));
        const bool onScreen =
            box.getMaxX() > 0 && box.getMinX() < 768 && box.getMaxY() > 0 && box.getMinY() < 1024;
        // The limit is half the screen, 393216 square points, which keeps large opaque backdrops
        // from drawing the taps. A sprite of 768 by 512 is exactly at the limit and still counts.
        const bool wholeScreen = box.size.width * box.size.height > 0.5f * 768 * 1024;
        if (onScreen && !wholeScreen && box.size.width > 0 && box.size.height > 0)
            out.push_back(box);
    }
}

}  // namespace

// Two fingers: the first goes down at (x, y), the second anywhere, both wander for ten frames.
void ScriptRunner::pinch(std::mt19937& rng, float x, float y) {
    // `rng` is shared with the caller by reference, so these draws advance the caller's sequence.
    // Each `touch` runs a frame, which makes a pinch 24 frames long.
    auto coord = [&](float max) { return std::uniform_real_distribution<float>(0, max)(rng); };
    touch('d', kFirstFinger, x, y);
    touch('d', kSecondFinger, coord(768), coord(1024));
    for (int k = 0; k < 10; ++k) {
        touch('m', kFirstFinger, coord(768), coord(1024));
        touch('m', kSecondFinger, coord(768), coord(1024));
    }
    touch('u', kSecondFinger, coord(768), coord(1024));
    touch('u', kFirstFinger, coord(768), coord(1024));
}

// Picks one target at random and a point in the middle half of its box: for x from 100 to 200,
// between 125 and 175. Returns false with `x` and `y` untouched and no number drawn when there is
// no scene or no target.
bool ScriptRunner::aimedPoint(std::mt19937& rng, float& x, float& y) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return false;
    std::vector<engine::Rect> targets;
    collectTargets(scene, targets);
    if (targets.empty()) return false;
    const engine::Rect& box =
        targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(rng)];
    auto within = [&](float lo, float span) {
        return lo + span * std::uniform_real_distribution<float>(0.25f, 0.75f)(rng);
    };
    // A box that is partly off the screen can give a point outside it, which is pulled back to the
    // edge.
    x = std::clamp(within(box.getMinX(), box.size.width), 0.0f, 768.0f);
    y = std::clamp(within(box.getMinY(), box.size.height), 0.0f, 1024.0f);
    return true;
}

bool ScriptRunner::relaunch() {
    // The launcher goes first: its destructor flushes pending settings, and the next start reloads
    // them from disk.
    launcher_.reset();
    engine::Director::reset();
    backgrounded_ = false;
    // The old scene's address must be forgotten, since a new scene could be allocated at the same
    // place and be taken for the old one. `screenTime_` is kept, so totals add up across launches.
    lastScene_ = nullptr;
    lastScreenTime_ = nullptr;
    sameScreenSeconds_ = 0;
    return ensureLaunched();
}

int ScriptRunner::soak(uint64_t events, uint32_t seed) {
    if (!ensureLaunched()) return 2;
    std::mt19937 rng(seed);
    auto coord = [&](float max) { return std::uniform_real_distribution<float>(0, max)(rng); };
    auto anywhere = [&](float& x, float& y) {
        x = coord(768);
        y = coord(1024);
    };
    for (uint64_t i = 0; i < events; ++i) {
        if (sameScreenSeconds_ > 240) {
            if (!relaunch()) return 2;
        } else if (sameScreenSeconds_ > 120 && sameScreenSeconds_ - 120 < 2) {
            // No single event below lasts 2 s at 60 frames a second (the longest is a 1.5 s wait),
            // so the soak cannot jump over the window from 120 to 122 s. Shorter events may send
            // several back keys within it.
            engine::Director::getInstance()->queueBackKey();
            frames(1);
        }
        // Out of 100 values, 50 tap, 30 drag, 4 pinch, 1 presses back, 1 goes to the background
        // and returns, and 14 wait. Even values try to aim; odd ones skip `aimedPoint` and so draw
        // nothing for it.
        int kind = std::uniform_int_distribution<int>(0, 99)(rng);
        float x = 0, y = 0;
        const bool aimed = kind % 2 == 0 && aimedPoint(rng, x, y);
        if (!aimed) anywhere(x, y);
        if (kind < 50) {
            touch('d', kFirstFinger, x, y);
            touch('u', kFirstFinger, x, y);
        } else if (kind < 80) {
            // A pick and a drop: from what was aimed at to something else on the screen, or
            // anywhere, at a finger's pace.
            float tx = 0, ty = 0;
            // The target is drawn before the test on `kind`, so its numbers are used up even when
            // the drop then goes anywhere. Ten of the 30 drag values are multiples of 3, so at
            // least a third of the drops are unaimed.
            if (!aimedPoint(rng, tx, ty) || kind % 3 == 0) anywhere(tx, ty);
            drag(kFirstFinger, x, y, tx, ty, 0.2f + coord(1.0f));
        } else if (kind < 84) {
            pinch(rng, x, y);
        } else if (kind < 85) {
            engine::Director::getInstance()->queueBackKey();
            frames(1);
        } else if (kind < 86) {
            launcher_->background();
            frames(3);
            launcher_->foreground();
            frames(1);
        } else {
            waitSeconds(coord(1.5f));
        }
    }
    return 0;
}

// Unlike `soak`, which the script's `monkey` command runs, this player draws every point uniformly
// over the screen, never looks at the targets and never relaunches. Of 100 values, 45 tap, 20
// drag, 7 pinch, 4 press back, 2 go to the background and 22 wait.
int ScriptRunner::monkey(uint64_t events, uint32_t seed) {
    if (!ensureLaunched()) return 2;
    std::mt19937 rng(seed);
    auto coord = [&](float max) { return std::uniform_real_distribution<float>(0, max)(rng); };
    for (uint64_t i = 0; i < events; ++i) {
        int kind = std::uniform_int_distribution<int>(0, 99)(rng);
        float x = coord(768), y = coord(1024);
        if (kind < 45) {
            touch('d', kFirstFinger, x, y);
            touch('u', kFirstFinger, x, y);
        } else if (kind < 65) {
            drag(kFirstFinger, x, y, coord(768), coord(1024), coord(1.0f));
        } else if (kind < 72) {
            // Two fingers: a pinch while the first is held.
            pinch(rng, x, y);
        } else if (kind < 76) {
            engine::Director::getInstance()->queueBackKey();
            frames(1);
        } else if (kind < 78) {
            launcher_->background();
            frames(3);
            launcher_->foreground();
            frames(1);
        } else {
            waitSeconds(coord(2.0f));
        }
    }
    return 0;
}

}  // namespace driver
