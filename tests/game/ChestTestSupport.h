// The fixture of the chest levels' tests (levels 5, 8 and 10 and the frame's own), on the scene
// tests' base (SceneTestSupport.h: the finger, the waits, the recorder): aims read from the scene
// graph (the finger that puts layerDummy's tip on a point of bodyLayer, the finger that lays a
// tool's own box over a target), waits for the touch switch, and the steps every chest level
// shares, each noted for the recorder so a played-through test can be replayed by the driver.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ChestProbe.h"
#include "GameTestSupport.h"
#include "SceneTestSupport.h"
#include "TestSupport.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "surgery/chest/ChestScene.h"

namespace chest_testing {

using engine::Vec2;
using scene_testing::back;
using scene_testing::boxCentre;
using scene_testing::down;
using scene_testing::move;
using scene_testing::Recorder;
using scene_testing::seconds;
using scene_testing::steps;
using scene_testing::tap;
using scene_testing::up;
using scene_testing::waitFor;

// The centre of a node's box, in world units.
inline Vec2 worldCentre(const engine::Node* n) {
    return scene_testing::centreOf(n);
}

template <class Level>
class ChestLevelTest : public scene_testing::SceneTest<Level> {
  protected:
    using Base = scene_testing::SceneTest<Level>;
    using Base::level;
    using Base::running;
    using Base::start;

    // Started, past the opening zoom: touch and the back key are on.
    void startPlaying() {
        start();
        ASSERT_TRUE(touchOn());
    }

    bool touchOn(double limit = 10) {
        return waitFor([&] { return level->isTouchEnabled(); }, limit);
    }
    bool idle(const engine::Node* n, double limit = 10) {
        return waitFor([&] { return n->numberOfRunningActions() == 0; }, limit);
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
        ChestProbe::nextPanelTool(level) = set;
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
        ASSERT_EQ(ChestProbe::toolInHand(level), ChestScene::kInjectionTool);
        ASSERT_TRUE(idle(level->bodyLayer));
        engine::Size s = level->piece(ChestScene::kPanelInjection)->getContentSize();
        Vec2 f = fingerForTip(boxCentre(ChestProbe::bodyInjection(level)),
                              {-s.width / 2, -s.height / 2});
        move(f);
        up(f);
        ASSERT_EQ(ChestProbe::openSelectionLayer(level), ChestScene::kInjectionOverlay);
        ASSERT_TRUE(idle(ChestProbe::layer(ChestProbe::injectionSelection(level))));
        tap(worldCentre(ChestProbe::okButton(ChestProbe::injectionSelection(level))));
        ASSERT_EQ(ChestProbe::toolInHand(level), ChestScene::kInjectionReady);
        tap(worldCentre(ChestProbe::bodyInjection(level)));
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
        ASSERT_EQ(ChestProbe::toolInHand(level), 0);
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
        for (int i = 0; i < 200 && ChestProbe::toolInHand(level) == tool; ++i)
            move(f + Vec2{i % 2 ? 1.0f : -1.0f, 0});
        up(f);
        ASSERT_EQ(ChestProbe::toolInHand(level), 0);
    }
    void pourRed() {
        pourStep(ChestProbe::redBottle(level), ChestProbe::chestStain(level),
                 ChestScene::kRedBottle);
    }
    void rubRed() {
        rubStep(ChestScene::kRedCotton, ChestProbe::chestStain(level), ChestScene::kRedCottonTool);
        ASSERT_TRUE(touchOn());
    }
    void markerStep() {
        Recorder::instance().note("4 marker: its tip over the six dashes");
        pickPiece(ChestScene::kMarker);
        Vec2 f;
        for (engine::Sprite* dash : ChestProbe::markerLines(level)) {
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
        Vec2 f = fingerForBox(knife, boxCentre(ChestProbe::markerLines(level)[0]));
        move(f);
        up(f);
        ASSERT_EQ(ChestProbe::openSelectionLayer(level), ChestScene::kCutterOverlay);
        ASSERT_TRUE(idle(ChestProbe::layer(ChestProbe::cutterSelection(level))));
        ASSERT_TRUE(idle(knife));
        tap(worldCentre(ChestProbe::okButton(ChestProbe::cutterSelection(level))));
        down(worldCentre(knife));
        ASSERT_EQ(ChestProbe::toolInHand(level), ChestScene::kCutterTool);
        for (int i = 0; i < 100 && ChestProbe::toolInHand(level) == ChestScene::kCutterTool; ++i)
            move(fingerForTip(ChestProbe::chestPoint(level)->getPosition(), {-120, -200}));
        up(fingerForTip(ChestProbe::chestPoint(level)->getPosition(), {-120, -200}));
        ASSERT_TRUE(touchOn());
    }
    void clawStep(
        const char* note = "6 claw: its tip on the hidden body claw; four taps open the chest") {
        Recorder::instance().note(note);
        pickPiece(ChestScene::kPanelClaw);
        Vec2 f = fingerForTip(ChestProbe::bodyClaw(level)->getPosition(), {0, 200});
        move(f);
        up(f);
        ASSERT_EQ(ChestProbe::toolInHand(level), ChestScene::kOpeningTaps);
        ASSERT_TRUE(touchOn());
        for (int n = 0; n < 4; ++n) tap(worldCentre(ChestProbe::bodyClaw(level)));
        ASSERT_TRUE(touchOn());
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
        for (int n = 0; n < 4; ++n) tap(worldCentre(ChestProbe::bodyClaw(level)));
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
        for (engine::Sprite* pin : ChestProbe::staplePins(level)) {
            f = fingerForTip(pin->getPosition(), {190, -130});
            move(f);
        }
        up(f);
        ASSERT_EQ(ChestProbe::toolInHand(level), 0);
    }
    // The transplant levels' old organ: tapped in the chest and, in the same touch, laid on the
    // plate below y 130.
    void oldOrganStep(const char* note, engine::Sprite* inChest, int tapStage, int carriedStage) {
        Recorder::instance().note(note);
        ASSERT_EQ(ChestProbe::toolInHand(level), tapStage);
        ASSERT_TRUE(idle(inChest));
        down(worldCentre(inChest));
        ASSERT_EQ(ChestProbe::toolInHand(level), carriedStage);
        move({403, 100});
        up({403, 100});
        ASSERT_TRUE(touchOn());
    }
};

}  // namespace chest_testing
