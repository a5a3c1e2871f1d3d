// The fixture of the chest levels' tests (levels 5, 8 and 10 and the frame's own): the level in a
// running scene, one finger, and aims read from the scene graph (a node's box centre, the finger
// that puts layerDummy's tip on a point of bodyLayer, the finger that lays a tool's own box over
// a target), with frame-by-frame waits for the touch switch.
//
// Rules kept here: every finger action runs one frame; aims read the scene as it stands, zoom
// included, so aim after a zoom has settled. The recorder, when on, writes every finger action
// and wait as a driver script line, so a played-through test can be replayed by the driver.
#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ChestScene.h"
#include "GameTestSupport.h"
#include "TestSupport.h"
#include "engine/Director.h"
#include "engine/Node.h"

namespace chest_testing {

using engine::Vec2;

// The centre of a node's box, in its parent's space (boxes are compared so, unconverted).
inline Vec2 boxCentre(const engine::Node* n) {
    engine::Rect box = n->getBoundingBox();
    return {box.getMidX(), box.getMidY()};
}
// The centre of a node's box, in world units.
inline Vec2 worldCentre(const engine::Node* n) {
    return n->getParent()->convertToWorldSpace(boxCentre(n));
}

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

template <class Level>
class ChestLevelTest : public game_testing::GameTest {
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
    // Started, past the opening zoom: touch and the back key are on.
    void startPlaying() {
        start();
        ASSERT_TRUE(touchOn());
    }
    void replay() {
        level = nullptr;
        freshDirectorAndTrace();
    }

    // Steps a frame at a time until `ready` holds; false after `limit` seconds.
    bool waitFor(const std::function<bool()>& ready, double limit = 10) {
        for (int frames = 0; frames < limit * 60; ++frames) {
            if (ready()) return true;
            steps(1);
        }
        return ready();
    }
    bool touchOn(double limit = 10) {
        return waitFor([&] { return level->isTouchEnabled(); }, limit);
    }
    bool idle(const engine::Node* n, double limit = 10) {
        return waitFor([&] { return n->numberOfRunningActions() == 0; }, limit);
    }

    void down(Vec2 p) {
        Recorder::instance().input("down", p);
        engine::Director::getInstance()->queueTouchBegan(1, {p.x, 1024 - p.y});
        engine::Director::getInstance()->step();
    }
    void move(Vec2 p) {
        Recorder::instance().input("move", p);
        engine::Director::getInstance()->queueTouchMoved(1, {p.x, 1024 - p.y});
        engine::Director::getInstance()->step();
    }
    void up(Vec2 p) {
        Recorder::instance().input("up", p);
        engine::Director::getInstance()->queueTouchEnded(1, {p.x, 1024 - p.y});
        engine::Director::getInstance()->step();
    }
    void tap(Vec2 p) {
        down(p);
        up(p);
    }
    void back() {
        Recorder::instance().flush();
        if (Recorder::instance().on) Recorder::instance().lines.push_back("back");
        Recorder::instance().frames = 0;
        engine::Director::getInstance()->queueBackKey();
        engine::Director::getInstance()->step();
    }

    // A point of bodyLayer, in world units, at bodyLayer's zoom now.
    Vec2 bodyWorld(Vec2 inBody) const { return level->bodyLayer->convertToWorldSpace(inBody); }
    // The finger that puts layerDummy (finger + tip in bodyLayer) on a point of bodyLayer.
    Vec2 fingerForTip(Vec2 targetInBody, Vec2 tip) const { return bodyWorld(targetInBody - tip); }
    // The finger that lays the held tool's own box (it stands at the finger) centred on `target`.
    Vec2 fingerForBox(const engine::Node* tool, Vec2 target) const {
        engine::Rect box = tool->getBoundingBox();
        Vec2 offset{box.getMidX() - tool->getPositionX(), box.getMidY() - tool->getPositionY()};
        return target - offset;
    }
    // Down on a panel piece where it stands.
    void pickPiece(int id) { down(worldCentre(level->piece(id))); }

    int count(const std::string& prefix) { return game_testing::traceCount(prefix); }
    std::vector<std::string> soundsPlayed() { return game_testing::soundsPlayedInTrace(); }

    Level* level = nullptr;
};

}  // namespace chest_testing
