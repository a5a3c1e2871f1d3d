// The base of the level and frame fixtures: one finger at design points, frame-by-frame waits, a
// node's centre, the scene started and replayed, and a recorder that writes the finger actions
// and waits as driver script lines (how a played-through test becomes a level's script).
//
// Rules kept here: every finger action runs one frame, as the driver's do; an aim reads the scene
// as it stands, zoom included, so aim after a zoom has settled. The recorder, when on, counts
// the frames stepped through steps(), seconds() and waitFor().
#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "engine/Director.h"
#include "engine/Node.h"

namespace scene_testing {

using engine::Vec2;

// Finger actions and waits as driver script lines, kept while on.
class Recorder {
  public:
    static Recorder& instance() {
        static Recorder r;
        return r;
    }
    void start() {
        on = true;
        lines.clear();
        frames = 0;
    }
    void frame(int n = 1) { frames += n; }
    void input(const char* kind, Vec2 p) {
        if (!on) return;
        flush();
        char text[96];
        std::snprintf(text, sizeof text, "%s %.2f %.2f", kind, p.x, p.y);
        lines.push_back(text);
        frames = 0;  // the command runs its own frame
    }
    void command(const char* text) {
        if (!on) return;
        flush();
        lines.push_back(text);
    }
    void flush() {
        if (!on) return;
        if (frames > 0) {
            char text[48];
            std::snprintf(text, sizeof text, "wait %.3f", frames / 60.0);
            lines.push_back(text);
        }
        frames = 0;
    }
    // A comment line before the next command (the step it begins).
    void note(const std::string& text) {
        if (!on) return;
        flush();
        lines.push_back("");
        lines.push_back("# " + text);
    }
    bool on = false;
    int frames = 0;
    std::vector<std::string> lines;
};

inline void steps(int n) {
    for (int i = 0; i < n; ++i) {
        engine::Director::getInstance()->step();
        Recorder::instance().frame();
    }
}
inline void seconds(double s) {
    steps(static_cast<int>(std::llround(s * 60)));
}

// Steps a frame at a time until `ready` holds; false when it still fails after `limit` seconds.
inline bool waitFor(const std::function<bool()>& ready, double limit = 10) {
    for (int frames = 0; frames < limit * 60; ++frames) {
        if (ready()) return true;
        steps(1);
    }
    return ready();
}

// The centre of a node's box, in its parent's space (boxes are compared so, unconverted).
inline Vec2 boxCentre(const engine::Node* n) {
    engine::Rect box = n->getBoundingBox();
    return {box.getMidX(), box.getMidY()};
}
// The middle of a node's box, in world units.
inline Vec2 centreOf(const engine::Node* n) {
    return n->getParent()->convertToWorldSpace(boxCentre(n));
}

// Finger 1 at design points (y up), as the driver sends it.
inline void down(Vec2 p) {
    Recorder::instance().input("down", p);
    engine::Director::getInstance()->queueTouchBegan(1, {p.x, 1024 - p.y});
    engine::Director::getInstance()->step();
}
inline void move(Vec2 p) {
    Recorder::instance().input("move", p);
    engine::Director::getInstance()->queueTouchMoved(1, {p.x, 1024 - p.y});
    engine::Director::getInstance()->step();
}
inline void up(Vec2 p) {
    Recorder::instance().input("up", p);
    engine::Director::getInstance()->queueTouchEnded(1, {p.x, 1024 - p.y});
    engine::Director::getInstance()->step();
}
// Down, one frame, up, one frame: the driver's `tap`.
inline void tap(Vec2 p) {
    down(p);
    up(p);
}
inline void back() {
    Recorder::instance().command("back");
    Recorder::instance().frames = 0;
    engine::Director::getInstance()->queueBackKey();
    engine::Director::getInstance()->step();
}

// A level or frame scene in a running scene; `level` is its layer.
template <class Level>
class SceneTest : public game_testing::GameTest {
  protected:
    void TearDown() override {
        level = nullptr;
        Recorder::instance().on = false;
        game_testing::GameTest::TearDown();
    }

    void start() {
        runScene(Level::scene());
        level = runningLayer<Level>();
        ASSERT_NE(level, nullptr);
    }
    // A fresh director and trace for the next case of a table.
    void replay() {
        level = nullptr;
        freshDirectorAndTrace();
    }

    // One touch as the monkey would send it: a tap half the time, a drag of eight moves, or up
    // to 1.5 s of waiting.
    static void randomTouch(std::mt19937& rng) {
        auto coord = [&](float max) { return std::uniform_real_distribution<float>(0, max)(rng); };
        Vec2 p{coord(768), coord(1024)};
        int kind = std::uniform_int_distribution<int>(0, 9)(rng);
        if (kind < 5) {
            tap(p);
        } else if (kind < 8) {
            down(p);
            for (int m = 0; m < 8; ++m) move({coord(768), coord(1024)});
            up({coord(768), coord(1024)});
        } else {
            seconds(coord(1.5f));
        }
    }

    // The files of every "sound play" in the trace, in order.
    std::vector<std::string> soundsPlayed() { return game_testing::soundsPlayedInTrace(); }
    int count(const std::string& prefix) { return game_testing::traceCount(prefix); }

    Level* level = nullptr;
};

}  // namespace scene_testing
