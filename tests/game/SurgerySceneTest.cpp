// What every surgery level shares through SurgeryScene, told once over all ten levels: the back
// key silences and stills the whole level until the map runs, at the worst moments of each
// frame (just after a tap that starts a step's end, mid-drill, mid-cut, mid-pass, during a
// chest panel change); and the red alarm stands at its frame's z order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ChestProbe.h"
#include "GameTestSupport.h"
#include "ScriptRunner.h"
#include "engine/Director.h"
#include "engine/ParticleSystem.h"
#include "engine/Trace.h"
#include "levels/Phase10_InsideHeartSurgery.h"
#include "levels/Phase1_BabyBornView.h"
#include "levels/Phase2.h"
#include "levels/Phase3_HeadSurgery.h"
#include "levels/Phase4_ElbowSurgeryView.h"
#include "levels/Phase5_HeartSurgery.h"
#include "levels/Phase6_WoodInjuryView.h"
#include "levels/Phase7_ShoulderView.h"
#include "levels/Phase8_LungSurgery.h"
#include "levels/Phase9_HeadSurgery2.h"
#include "services/HintAnimation.h"
#include "surgery/SurgeryScene.h"
#include "surgery/chest/ChestScene.h"

namespace {

using game_testing::GameTest;

std::string bodyOf(const std::string& line) {
    return line.substr(line.find(' ') + 1);
}
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// What a player could see move: every node under the level, in tree order, with its place,
// scale, turn, opacity, visibility and children, and a particle system's live particles.
std::string stateOfTree(const engine::Node* node) {
    std::ostringstream out;
    out << node->getDescription() << " " << node->getPositionX() << "," << node->getPositionY()
        << " s" << node->getScaleX() << "," << node->getScaleY() << " r" << node->getRotation()
        << " o" << int(node->getOpacity()) << (node->isVisible() ? " v" : " h") << " c"
        << node->getChildrenCount();
    if (auto* system = dynamic_cast<const engine::ParticleSystem*>(node)) {
        out << " p" << system->getParticleCount();
        for (const auto& p : system->particles()) out << " " << p.pos.x << "," << p.pos.y;
    }
    out << "\n";
    for (const engine::Node* child : node->getChildren()) out << stateOfTree(child);
    return out.str();
}

// The first node line that differs between two states of a tree ("" when none does).
std::string firstChange(const std::string& before, const std::string& after) {
    std::istringstream a(before), b(after);
    std::string lineA, lineB;
    while (true) {
        bool moreA = static_cast<bool>(std::getline(a, lineA));
        bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB) return "";
        if (!moreA || !moreB || lineA != lineB) return lineA + "  ->  " + lineB;
    }
}

// A level's play-through script, played by the driver up to a moment named by its trace (the
// nth line starting with `trigger`, then `after` seconds more), where the back key is pressed.
struct BackKeyMoment {
    const char* when;
    const char* script;
    const char* trigger;
    int nth;
    double after;
};

class SurgerySceneTest : public GameTest {
  protected:
    void TearDown() override {
        engine::Trace::instance().setSink(nullptr);
        GameTest::TearDown();
    }

    // Plays the case's script to its moment, presses the back key there and lets the way back
    // run until the map does. `trace` gets every line; `backAt` is the size of `trace` when the
    // key was pressed; `stateAtBack` is the level as the key found it, `stateLater` the same
    // level (kept alive) once the map runs.
    void playAndPressBack(const BackKeyMoment& c) {
        trace.clear();
        engine::Trace::instance().setSink(
            [this](const std::string& line) { trace.push_back(line); });
        std::ifstream script(std::string(WARDLARK_SOURCE_DIR "/tests/scripts/") + c.script);
        ASSERT_TRUE(script) << c.script;
        launch::Options options;
        options.dataDir = dataDir;
        std::ostringstream errors;
        driver::ScriptRunner runner(options, errors);

        int hits = 0;
        int framesToGo = -1;
        bool pressed = false;
        size_t scanned = 0;
        runner.setFrameStepper([&] {
            auto* director = engine::Director::getInstance();
            director->step();
            if (pressed) {
                if (!level) return;
                if (stateAtBack.empty()) stateAtBack = stateOfTree(level.get());
                return;
            }
            for (; scanned < trace.size() && framesToGo < 0; ++scanned)
                if (startsWith(bodyOf(trace[scanned]), c.trigger) && ++hits == c.nth)
                    framesToGo = static_cast<int>(std::lround(c.after * 60));
            if (framesToGo < 0) return;
            if (framesToGo-- > 0) return;
            level = runningLevel();
            backAt = trace.size();
            director->queueBackKey();
            pressed = true;
        });

        std::string line;
        for (int number = 1; !pressed && std::getline(script, line); ++number) {
            if (startsWith(line, "shot ")) continue;  // no pictures needed here
            ASSERT_EQ(runner.runLine(line, number), 0)
                << c.script << ":" << number << " " << errors.str();
        }
        ASSERT_TRUE(pressed) << "the script never reached " << c.trigger << " #" << c.nth;
        ASSERT_NE(level, nullptr) << "no surgery level ran at the moment";
        auto* director = engine::Director::getInstance();
        if (stateAtBack.empty()) {  // pressed in the line's last frame: it is handled in the next
            director->step();
            stateAtBack = stateOfTree(level.get());
        }
        for (int frame = 0; frame < 240 && !reachedTheMap(); ++frame) director->step();
        stateLater = stateOfTree(level.get());
    }

    SurgeryScene* runningLevel() const {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren())
            if (auto* surgery = dynamic_cast<SurgeryScene*>(child)) return surgery;
        return nullptr;
    }
    bool reachedTheMap() const {
        for (size_t i = backAt; i < trace.size(); ++i)
            if (bodyOf(trace[i]) == "scene Level_Screen") return true;
        return false;
    }

    std::vector<std::string> trace;
    size_t backAt = 0;
    engine::RefPtr<SurgeryScene> level;
    std::string stateAtBack;
    std::string stateLater;
};

// ---------------------------------------------------------------- the back key

TEST_F(SurgerySceneTest, AfterTheBackKeyNothingOfTheLevelSoundsOrMovesUntilTheMapRuns) {
    const BackKeyMoment kMoments[] = {
        // the panel-tool frame
        {"level 1, 0.13 s after the tap that gives the injection", "level1.script",
         "sound play Injection.mp3", 1, 0.13},
        {"level 1, just after the last tongs tap", "level1.script",
         "sound play Skin pull back Tap.mp3", 6, 0},
        {"level 3, while drilling", "level3.script", "sound play Drill Cutter.mp3", 1, 0.5},
        {"level 4, just after the last claw tap", "level4.script",
         "sound play Skin pull With Claw.mp3", 6, 0},
        {"level 6, just after the last claw tap", "level6.script",
         "sound play Skin pull With Claw.mp3", 4, 0},
        {"level 7, while drilling", "level7.script", "sound play Drill Cutter.mp3", 1, 0.5},
        {"level 7, just after the last claw tap", "level7.script",
         "sound play Skin pull With Claw.mp3", 4, 0},
        {"level 9, 0.13 s after the tap that gives the injection", "level9.script",
         "sound play Injection.mp3", 1, 0.13},
        // level 2's own step machine
        {"level 2, during the first saw cut", "level2.script", "sound play Bone Cutter 1.mp3", 1,
         1.0},
        {"level 2, during the first sander pass", "level2.script", "sound play Bone Cutter 2.mp3",
         1, 1.0},
        // the chest frame
        {"level 5, just after the tap that gives the injection", "level5.script",
         "sound play Injection.mp3", 1, 0},
        {"level 5, during the first panel change", "level5.script",
         "sound play panel Entry & Exit.mp3", 1, 0.1},
        {"level 8, during the panel change that brings the cutter", "level8.script",
         "sound play panel Entry & Exit.mp3", 11, 0.3},
        {"level 8, just after the last tap that opens the chest", "level8.script",
         "sound play Skin pull With Claw.mp3", 4, 0},
        {"level 10, during the panel change that brings the new valve", "level10.script",
         "sound play panel Entry & Exit.mp3", 17, 0.1},
        {"level 10, just after the last tap that closes the chest", "level10.script",
         "sound play Skin pull With Claw.mp3", 8, 0},
    };
    for (const BackKeyMoment& c : kMoments) {
        SCOPED_TRACE(c.when);
        TearDown();
        SetUp();
        level = nullptr;
        stateAtBack.clear();
        playAndPressBack(c);
        if (HasFatalFailure()) return;

        size_t stopAll = backAt;
        while (stopAll < trace.size() && bodyOf(trace[stopAll]) != "sound stopall") ++stopAll;
        ASSERT_LT(stopAll, trace.size()) << "the back key stops every effect";
        ASSERT_TRUE(reachedTheMap());
        for (size_t i = stopAll; i < trace.size() && bodyOf(trace[i]) != "scene Level_Screen"; ++i)
            EXPECT_FALSE(startsWith(bodyOf(trace[i]), "sound play")) << trace[i];
        EXPECT_EQ(firstChange(stateAtBack, stateLater), "") << "moved on the way back";
        level = nullptr;
    }
}

// ---------------------------------------------------------------- the red alarm

TEST_F(SurgerySceneTest, TheRedAlarmStandsAtItsFramesZOrder) {
    struct Case {
        const char* number;
        std::function<engine::Scene*()> scene;
        int z;
    };
    const Case kCases[] = {
        {"1", Phase1_BabyBornView::scene, 5},   {"2", Phase2::scene, 4},
        {"3", Phase3_HeadSurgery::scene, 5},    {"4", Phase4_ElbowSurgeryView::scene, 5},
        {"6", Phase6_WoodInjuryView::scene, 5}, {"7", Phase7_ShoulderView::scene, 5},
        {"9", Phase9_HeadSurgery2::scene, 5},   {"5", Phase5_HeartSurgery::scene, 50},
        {"8", Phase8_LungSurgery::scene, 50},   {"10", Phase10_InsideHeartSurgery::scene, 50},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("level ") + c.number);
        freshDirectorAndTrace();
        runScene(c.scene());
        auto* surgery = runningLayer<SurgeryScene>();
        ASSERT_NE(surgery, nullptr);
        ASSERT_NE(surgery->redAlarm, nullptr);
        EXPECT_EQ(surgery->redAlarm->getParent(), surgery) << "on the scene's layer";
        EXPECT_EQ(surgery->redAlarm->getZOrder(), c.z);
        if (auto* chest = dynamic_cast<ChestScene*>(surgery)) {
            // Over the body and the tool panel, under the hint, particle and setting layers.
            auto order = surgery->sortedChildren();
            auto at = [&](const engine::Node* n) {
                return std::find(order.begin(), order.end(), n) - order.begin();
            };
            EXPECT_GT(at(surgery->redAlarm), at(surgery->bodyLayer));
            EXPECT_GT(at(surgery->redAlarm), at(ChestProbe::panelLayer(chest)));
            EXPECT_LT(at(surgery->redAlarm), at(surgery->hint));
        }
    }
}

// ---------------------------------------------------------------- the base's styled services

using game_testing::stepSeconds;
using game_testing::traceStarting;

// A bare surgery scene whose build is only the layer, so a test can make the shared services
// in any of their styles.
class StyledSurgery : public SurgeryScene {
  public:
    StyledSurgery() : SurgeryScene("styled") {}
    bool init() override { return beginSurgeryBuild(); }
    using SurgeryScene::addBodyLayer;
    using SurgeryScene::createProgressBar;
    using SurgeryScene::createRedAlarm;
};

TEST_F(SurgerySceneTest, TheRedAlarmPulsesAsItsStyleSays) {
    struct Case {
        const char* name;
        RedAlarmStyle style;
        double after;
        bool stillPulsing;
    };
    RedAlarmStyle panel;
    RedAlarmStyle counted;
    counted.pulses = 3;
    counted.dimsAndAgain = false;
    counted.loopingSiren = true;  // no siren plays on the alarm itself
    RedAlarmStyle forEver;
    forEver.pulses = 0;
    const Case kCases[] = {
        {"the panel-tool levels': 20 pulses, dark, again", panel, 30, true},
        {"counted pulses end at full red", counted, 2.5, false},
        {"pulses for ever", forEver, 60, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        freshDirectorAndTrace();
        runScene(SurgeryScene::sceneOf<StyledSurgery>());
        auto* surgery = runningLayer<StyledSurgery>();
        ASSERT_NE(surgery, nullptr);
        surgery->createRedAlarm(c.style);
        stepSeconds(c.after);
        EXPECT_EQ(surgery->redAlarm->numberOfRunningActions() > 0, c.stillPulsing);
        if (!c.stillPulsing) {
            EXPECT_EQ(surgery->redAlarm->getOpacity(), 255);
        }
    }
}

TEST_F(SurgerySceneTest, ALoopingSirenPlaysOnceAndStopsWhenTheAlarmFades) {
    runScene(SurgeryScene::sceneOf<StyledSurgery>());
    auto* surgery = runningLayer<StyledSurgery>();
    ASSERT_NE(surgery, nullptr);
    RedAlarmStyle style;
    style.z = 50;
    style.loopingSiren = true;
    surgery->createRedAlarm(style);
    EXPECT_EQ(surgery->redAlarm->getZOrder(), 50);
    std::vector<std::string> sirens = traceStarting("sound play Ambulance Sound.mp3");
    ASSERT_EQ(sirens.size(), 1u);
    EXPECT_NE(sirens[0].find(" loop"), std::string::npos) << sirens[0];

    surgery->fadeRedAlarm(0.5);
    stepSeconds(0.6);
    EXPECT_EQ(surgery->redAlarm->getOpacity(), 0);
    EXPECT_EQ(traceStarting("sound stop " + std::to_string(surgery->sirenSoundId)).size(), 1u);
}

// The chest's bar: frame and bar side by side on the body layer, in and out at their own places,
// the way out after a wait.
TEST_F(SurgerySceneTest, AProgressBarBesideItsFrameMovesBothToTheirPlaces) {
    runScene(SurgeryScene::sceneOf<StyledSurgery>());
    auto* surgery = runningLayer<StyledSurgery>();
    ASSERT_NE(surgery, nullptr);
    surgery->addBodyLayer();
    ProgressBarStyle style;
    style.beside = ProgressBarStyle::Beside{surgery->bodyLayer, 50,          {384, 1150},
                                            {384, 950},         {377, 1165}, {377, 965}};
    style.seconds = 0.5;
    style.outAfter = 1;
    style.outEasesBackIn = false;
    surgery->createProgressBar(style);
    auto* frame = surgery->progressBarFrame;
    auto* bar = surgery->progressBar;
    EXPECT_EQ(frame->getParent(), surgery->bodyLayer);
    EXPECT_EQ(bar->getParent(), surgery->bodyLayer);
    auto at = [&](engine::Vec2 design) {
        return engine::Vec2{design.x * designScaleX(), design.y * designScaleY()};
    };
    auto expectAt = [](const engine::Node* n, engine::Vec2 p) {
        EXPECT_NEAR(n->getPositionX(), p.x, 0.01);
        EXPECT_NEAR(n->getPositionY(), p.y, 0.01);
    };
    expectAt(frame, at({384, 1150}));
    expectAt(bar, at({377, 1165}));

    surgery->progressBarIn();
    stepSeconds(0.6);
    expectAt(frame, at({384, 950}));
    expectAt(bar, at({377, 965}));

    surgery->progressBarOut();
    stepSeconds(0.9);
    expectAt(frame, at({384, 950}));
    stepSeconds(0.7);
    expectAt(frame, at({384, 1150}));
    expectAt(bar, at({377, 1165}));
}

}  // namespace
