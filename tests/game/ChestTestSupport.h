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
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "TestSupport.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "surgery/chest/ChestScene.h"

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

    // Straight to a set, as its panel change would bring it: touch comes back.
    void offer(int set) {
        level->nextPanelTool = set;
        level->ChangePanelTool();
        ASSERT_TRUE(touchOn());
    }
    // The back key, unless the level has already gone, leads to the map.
    void backToTheMap() {
        if (level->isRunning()) back();
        seconds(3);
        EXPECT_EQ(running()->getDescription(), "Level_Screen");
    }

    // ---- the steps every chest level shares, each at its earliest moment (a note names each
    // for the recorder)
    // `untilTheTap`: stops right after the tap that gives it.
    void injectionStep(bool untilTheTap = false) {
        Recorder::instance().note(
            "1 injection: picked (the body zooms in), its tip on the body injection: the overlay "
            "slides in; OK; the tap on the body injection");
        pickPiece(ChestScene::kPanelInjection);
        ASSERT_EQ(level->toolInHand, ChestScene::kInjectionTool);
        ASSERT_TRUE(idle(level->bodyLayer));
        engine::Size s = level->piece(ChestScene::kPanelInjection)->getContentSize();
        Vec2 f = fingerForTip(boxCentre(level->bodyInjection), {-s.width / 2, -s.height / 2});
        move(f);
        up(f);
        ASSERT_EQ(level->openSelectionLayer, ChestScene::kInjectionOverlay);
        ASSERT_TRUE(idle(level->injectionSelection.layer));
        tap(worldCentre(level->injectionSelection.okButton));
        ASSERT_EQ(level->toolInHand, ChestScene::kInjectionReady);
        tap(worldCentre(level->bodyInjection));
        ASSERT_FALSE(level->isTouchEnabled());
        if (untilTheTap) return;
        ASSERT_TRUE(touchOn());
    }
    void pourStep(ChestScene::Bottle& bottle, engine::Sprite* stain, int piece,
                  const char* note = "2 bottle: its own box over the hidden stain; it pours") {
        Recorder::instance().note(note);
        pickPiece(piece);
        Vec2 f = fingerForBox(bottle.bottle, boxCentre(stain));
        move(f);
        up(f);
        ASSERT_EQ(level->toolInHand, 0);
        ASSERT_TRUE(touchOn());
    }
    // Ends as the cotton is let go (the last rub may end the level).
    void rubStep(int piece, engine::Sprite* stain, int tool,
                 const char* note =
                     "3 cotton: picked (zoom), then rubbed to and fro on the stain, "
                     "89 contacts") {
        Recorder::instance().note(note);
        pickPiece(piece);
        ASSERT_TRUE(idle(level->bodyLayer));
        Vec2 f = fingerForTip(stain->getPosition(), {-35, 280});
        for (int i = 0; i < 200 && level->toolInHand == tool; ++i)
            move(f + Vec2{i % 2 ? 1.0f : -1.0f, 0});
        up(f);
        ASSERT_EQ(level->toolInHand, 0);
    }
    void pourRed() { pourStep(level->redBottle, level->chestStain, ChestScene::kRedBottle); }
    void rubRed() {
        rubStep(ChestScene::kRedCotton, level->chestStain, ChestScene::kRedCottonTool);
        ASSERT_TRUE(touchOn());
    }
    void markerStep() {
        Recorder::instance().note("4 marker: its tip over the six dashes");
        pickPiece(ChestScene::kMarker);
        Vec2 f;
        for (engine::Sprite* dash : level->markerLines) {
            f = fingerForTip(dash->getPosition() + Vec2{0, 5}, {-125, -235});
            move(f);
        }
        up(f);
        ASSERT_TRUE(touchOn());
    }
    void chestCutStep() {
        Recorder::instance().note(
            "5 cutter: its box on the top dash opens the cutter overlay and it flies above the "
            "line; OK; picked again, 25 cuts down the line, one a frame");
        pickPiece(ChestScene::kCutter);
        engine::Sprite* knife = level->piece(ChestScene::kCutter);
        Vec2 f = fingerForBox(knife, boxCentre(level->markerLines[0]));
        move(f);
        up(f);
        ASSERT_EQ(level->openSelectionLayer, ChestScene::kCutterOverlay);
        ASSERT_TRUE(idle(level->cutterSelection.layer));
        ASSERT_TRUE(idle(knife));
        tap(worldCentre(level->cutterSelection.okButton));
        down(worldCentre(knife));
        ASSERT_EQ(level->toolInHand, ChestScene::kCutterTool);
        for (int i = 0; i < 100 && level->toolInHand == ChestScene::kCutterTool; ++i)
            move(fingerForTip(level->chestPoint->getPosition(), {-120, -200}));
        up(fingerForTip(level->chestPoint->getPosition(), {-120, -200}));
        ASSERT_TRUE(touchOn());
    }
    void clawStep(
        const char* note = "6 claw: its tip on the hidden body claw; four taps open the chest") {
        Recorder::instance().note(note);
        pickPiece(ChestScene::kPanelClaw);
        Vec2 f = fingerForTip(level->bodyClaw->getPosition(), {0, 200});
        move(f);
        up(f);
        ASSERT_EQ(level->toolInHand, ChestScene::kOpeningTaps);
        ASSERT_TRUE(touchOn());
        for (int n = 0; n < 4; ++n) tap(worldCentre(level->bodyClaw));
        ASSERT_TRUE(touchOn());
    }

    // One touch as the monkey would send it, through this fixture's finger: a tap half the
    // time, a drag of eight moves, or up to 1.5 s of waiting.
    void randomTouch(std::mt19937& rng) {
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

    // The recorder on when the variable `env` names a file.
    static void recordWhen(const char* env) {
        if (std::getenv(env)) Recorder::instance().start();
    }
    // A play-through's end: the end burst, home on the open setting panel, then the map; a
    // recording, when on, is written to the file `env` names (how the level's script is made).
    void homeToTheMap(const char* env) {
        Recorder::instance().note(
            "the end: home, pulsing on the open setting panel; the map follows");
        seconds(2.1);
        EXPECT_TRUE(game_testing::hasCompleteBurst(level->particles));
        tap(worldCentre(level->settingPanel->homeButton));
        seconds(3);
        EXPECT_EQ(running()->getDescription(), "Level_Screen");
        Recorder::instance().flush();
        if (Recorder::instance().on) {
            std::ofstream out(std::getenv(env));
            for (const auto& line : Recorder::instance().lines) out << line << "\n";
        }
    }

    void chestClosingStep(
        const char* note =
            "11 four taps close the chest; the claw slides off and the panel changes") {
        Recorder::instance().note(note);
        for (int n = 0; n < 4; ++n) tap(worldCentre(level->bodyClaw));
        ASSERT_TRUE(waitFor([&] { return !level->isTouchEnabled(); }));
        ASSERT_TRUE(touchOn());
    }
    // Ends as the stapler is let go over the eight staples.
    void staplerStep(const char* note) {
        Recorder::instance().note(note);
        pickPiece(ChestScene::kStapler);
        // Its pick-up pulse let run, so that it clacks.
        ASSERT_TRUE(idle(level->piece(ChestScene::kStapler)));
        Vec2 f;
        for (engine::Sprite* pin : level->staplePins) {
            f = fingerForTip(pin->getPosition(), {190, -130});
            move(f);
        }
        up(f);
        ASSERT_EQ(level->toolInHand, 0);
    }
    // The transplant levels' old organ: tapped in the chest and, in the same touch, laid on the
    // plate below y 130.
    void oldOrganStep(const char* note, engine::Sprite* inChest, int tapStage, int carriedStage) {
        Recorder::instance().note(note);
        ASSERT_EQ(level->toolInHand, tapStage);
        ASSERT_TRUE(idle(inChest));
        down(worldCentre(inChest));
        ASSERT_EQ(level->toolInHand, carriedStage);
        move({403, 100});
        up({403, 100});
        ASSERT_TRUE(touchOn());
    }

    int count(const std::string& prefix) { return game_testing::traceCount(prefix); }
    std::vector<std::string> soundsPlayed() { return game_testing::soundsPlayedInTrace(); }

    Level* level = nullptr;
};

}  // namespace chest_testing
