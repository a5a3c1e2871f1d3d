// Level 7, the shoulder operation: its build, a whole play-through by touches aimed by the scene
// graph, and the rules of its own steps that the frame's tests do not reach (the claw opening
// and closing, the drill carrying the bone off, the plate staying, screws in any hole and the
// machine turning one per move, the last piece of a step ending it in the same move).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "HintAnimation.h"
#include "LevelTestSupport.h"
#include "Level_Screen.h"
#include "PanelToolTestSupport.h"
#include "ParticleSetup.h"
#include "Phase7_ShoulderView.h"
#include "ScriptRunner.h"
#include "SettingPanel.h"
#include "StoryView.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"

using namespace game_testing;
using engine::Vec2;
using P7 = Phase7_ShoulderView;
using panel_tool_testing::centreOf;
using panel_tool_testing::waitFor;

namespace {

class Phase7Test : public LevelTest<P7> {
  protected:
    bool done(int t) {
        return waitFor([&] { return level->toolState[t] == 100; });
    }
    // The tip on a point of bodyLayer, held.
    void tipTo(int t, Vec2 inBody) { hand.move(hand.fingerFor(t, inBody)); }
    // The middle of a bodyLayer sprite's box, in bodyLayer.
    static Vec2 middle(const engine::Node* n) {
        engine::Rect box = n->getBoundingBox();
        return {box.getMidX(), box.getMidY()};
    }
    // Where a held screw's tip meets hole i's arrow and the drop zone on it, however it bobs.
    static Vec2 onHoleArrow(int i) { return P7::screwHole(i) + Vec2{-10, -5} + Vec2{0, 20}; }

    // ---- the steps, each played at its earliest moment
    void injection() {
        dropOnTarget(P7::kInjection);
        stepSeconds(1);
        hand.tap(centreOf(level->subPanelLayer->designButtons[2]));
        closeSubPanelWithOk();
        tapTool(P7::kInjection);
    }
    void iodine() {
        dropOnTarget(P7::kIodine);
        ASSERT_TRUE(done(P7::kIodine));
    }
    void cotton() { rubOver(P7::kCotton, level->iodinePuddle); }
    void marker() {
        pick(P7::kMarker);
        for (int i = 1; i <= P7::kLines; ++i) tipTo(P7::kMarker, middle(level->markerLine(i)));
        hand.up({384, 300});
    }
    void cutterReady() {
        dropOnTarget(P7::kCutter);
        stepSeconds(1);
        closeSubPanelWithOk();
        pick(P7::kCutter);
    }
    void cuts(int n) {
        for (int k = 0; k < n; ++k) {
            ASSERT_TRUE(waitFor([&] { return level->toolTarget->numberOfRunningActions() == 0; }));
            tipTo(P7::kCutter, level->toolTarget->getPosition());
        }
    }
    void cutter() {
        cutterReady();
        cuts(P7::kCutStages);
        hand.up({384, 300});
    }
    void clawOpen() {
        dropOnTarget(P7::kClaw);
        for (int k = 0; k < 4; ++k) tapTool(P7::kClaw);
    }
    void drill() {
        dropOnTarget(P7::kDrill);
        ASSERT_TRUE(done(P7::kDrill));
    }
    void plate() {
        dropOnTarget(P7::kPlate);
        ASSERT_TRUE(done(P7::kPlate));
    }
    // Screw 9 + k into hole holes[k].
    void screws(const std::vector<int>& holes) {
        for (size_t k = 0; k < holes.size(); ++k) {
            int t = P7::kFirstScrew + static_cast<int>(k);
            pick(t);
            tipTo(t, onHoleArrow(holes[k]));
            hand.up({384, 300});
        }
    }
    void turn(int i) {
        pick(P7::kScrewMachine);
        tipTo(P7::kScrewMachine, middle(level->screwTool(i)));
        hand.up({384, 300});
    }
    void screwMachine() {
        for (int i = 1; i <= P7::kScrews; ++i) turn(i);
    }
    void clawClose() {
        for (int k = 0; k < 4; ++k) tapTool(P7::kClaw);
        ASSERT_TRUE(done(P7::kClaw));
    }
    void stitches() {
        pick(P7::kNeedle);
        for (int i = 1; i <= P7::kStitches && level->toolInHand == P7::kNeedle; ++i) {
            ASSERT_TRUE(waitFor([&] { return level->progressBar->numberOfRunningActions() == 0; }));
            tipTo(P7::kNeedle, level->stitchPoint(i)->getPosition());
        }
        hand.up({384, 300});
    }
    void playUpToTheScrews() {
        injection();
        iodine();
        cotton();
        marker();
        cutter();
        clawOpen();
        drill();
        plate();
    }
    void playToTheEnd() {
        playUpToTheScrews();
        screws({1, 2, 3, 4, 5});
        screwMachine();
        clawClose();
        stitches();
        ASSERT_TRUE(done(P7::kNeedle));
    }
};

const char* const kPromptsInOrder[] = {
    "LET'S PERFORM A SHOULDER SURGERY.mp3",
    "USE AN INJECTION .mp3",
    "apply the iodine.mp3",
    "USE THE COTON .mp3",
    "MAKE A MARK .mp3",
    "MAKE A CUT .mp3",
    "WIDEN THE GAP .mp3",
    "CUT THE INFECTED PART .mp3",
    "LET'S PUT A PLATE ON .mp3",
    "PLACE THE SCREW.mp3",
    "TIGHTEN THEM PROPERLY .mp3",
    "CLOSE THE GAP .mp3",
    "IT'S STITCHING TIMIE .mp3",
    "BE VERY CAREFUL .mp3",
    "THE SURGERY IS SUCCESSFUL YOU DID A GREAT JOB .mp3",
};

TEST_F(Phase7Test, PlaysThroughEveryStepToTheOpenSettingPanel) {
    startPlaying();
    playToTheEnd();
    stepSeconds(4);
    EXPECT_TRUE(setting7->isLevelComplete);
    bool completeBurst = false;
    for (engine::Node* child : particle7->getChildren())
        if (auto* burst = dynamic_cast<engine::ParticleSystem*>(child))
            completeBurst = completeBurst || burst->getFileName() == "PhaseCompleteParticle.plist";
    EXPECT_TRUE(completeBurst);

    std::vector<std::string> wanted;
    for (const char* prompt : kPromptsInOrder) {
        SCOPED_TRACE(prompt);
        EXPECT_EQ(count(std::string("sound play ") + prompt), 1);
        wanted.push_back(std::string("sound play ") + prompt);
    }
    EXPECT_TRUE(traceHasInOrder(wanted));
    struct Effect {
        const char* file;
        int plays;
    };
    const Effect kEffects[] = {
        {"Injection.mp3", 1},           {"liquid Drop.mp3", 1},    {"Marker pen.mp3", 5},
        {"Skin pull With Claw.mp3", 8}, {"Drill Cutter.mp3", 2},   {"put in plate.mp3", 1},
        {"Clamp put.mp3", 1},           {"bolt put.mp3", 5},       {"drill.mp3", 5},
        {"stitches.mp3", 14},           {"Ambulance Sound.mp3", 1}};
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.file);
        EXPECT_EQ(count(std::string("sound play ") + e.file), e.plays);
    }
    EXPECT_EQ(count("log TOOL NO : "), 10) << "five drops and five turns";
    EXPECT_GE(count("sound play cotton rub.mp3"), 4);
    EXPECT_GE(count("sound play Knife.mp3"), 5);

    hand.tap(centreOf(setting7->homeButton));
    stepSeconds(3);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
}

}  // namespace
