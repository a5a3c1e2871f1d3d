// Level 2, the knee and bone operation, on its own step machine: its start on its own timers,
// the plate's cycle and its one-shot de-duplication, the touch tests that act on a step's state
// words, prompts and praise, the design lists, the steps whose rules are its own (the knife's
// order, the cotton's rub, the tongs' arms, the sander's passes and the skipped step 11), and the
// mended faults (a tool held across the plate's fall, the loose piece's reference, the one-based
// accessors, the cotton's fiftieth rub, a second finger on the held sander). The whole level is
// played by tests/scripts/level2.script.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "Phase2Probe.h"
#include "SceneTestSupport.h"
#include "engine/Director.h"
#include "engine/Random.h"
#include "engine/TextureCache.h"
#include "levels/Phase2.h"
#include "services/HintAnimation.h"
#include "services/ParticleSetup.h"
#include "services/SettingPanel.h"
#include "shell/StoryView.h"

using namespace game_testing;
using engine::Vec2;
using scene_testing::centreOf;
using scene_testing::waitFor;
using testing_support::fingerDown;
using testing_support::fingerMove;
using testing_support::fingerUp;

namespace {

const Vec2 kRaised{384, 20};

class Phase2Test : public scene_testing::SceneTest<Phase2> {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        engine::seedPlatformRandom(1);
    }

    // Touch is on and the first tool stands raised.
    void startPlaying() {
        start();
        stepSeconds(3.05);
    }
    // Straight to a step, as if the ones before had been played: its tool rises now.
    void jumpTo(int step) {
        Phase2Probe::currentTool(level) = step;
        level->Plat_In();
        ASSERT_TRUE(raised(step));
    }
    bool raised(int step) {
        return waitFor([&] { return level->panelTool(step)->numberOfRunningActions() == 0; });
    }

    // The finger that puts a tool's box (anchored at its bottom centre, `below` under the
    // finger) squarely over a point of its parent.
    Vec2 fingerToCover(const engine::Sprite* tool, Vec2 target, float below = 0) const {
        return {target.x, target.y - tool->getBoundingBox().size.height / 2 + below};
    }
    void pick(int step) {
        fingerDown(1, centreOf(level->panelTool(step)));
        ASSERT_TRUE(Phase2Probe::isToolHeld(level)) << "step " << step;
    }
    // Picks the step's tool and carries it until its box holds `target`; the finger stays down.
    void carry(int step, Vec2 target, float below = 0) {
        pick(step);
        fingerMove(1, fingerToCover(level->movingTool(step), target, below));
    }
    void drop(int step, Vec2 target, float below = 0) {
        carry(step, target, below);
        fingerUp(1, fingerToCover(level->movingTool(step), target, below));
    }
    void tapOn(const engine::Node* node) { testing_support::tap(centreOf(node)); }

    engine::Sprite* puddleOf(int step) const {
        return step == Phase2::kCotton ? Phase2Probe::gelPuddle(level)
                                       : Phase2Probe::creamPuddle(level);
    }
    // One move of the picked cotton that puts its top on the puddle (a pixel aside each time,
    // so that every move is one).
    void rubOnce() {
        engine::Sprite* cotton = level->movingTool(Phase2Probe::currentTool(level));
        ++rubMoves;
        fingerMove(1, {380.0f + rubMoves % 2, 518 - cotton->getBoundingBox().size.height});
    }
    // Waits until the step's tool has risen on the plate.
    void waitUntilRaised(int step) {
        ASSERT_TRUE(waitFor([&] {
            engine::Sprite* tool = level->panelTool(step);
            return Phase2Probe::currentTool(level) == step && tool->numberOfRunningActions() == 0 &&
                   tool->getPositionY() > -100;
        })) << "step "
            << step;
    }
    // Steps 12 to 16 by touches, as the play-through plays them, to the open setting panel. The
    // rotator waits where step 6 puts it.
    void playFromTheLowerBeltToTheEnd() {
        level->movingTool(Phase2::kRotator)->setPosition({120, 539});
        waitUntilRaised(Phase2::kLowerBelt);
        drop(Phase2::kLowerBelt, {365, 472});
        waitUntilRaised(Phase2::kKneeClose);
        ASSERT_EQ(Phase2Probe::kneeCloseState(level), 1);
        tapOn(level->movingTool(Phase2::kRotator));
        for (int i = 0; i < 4; ++i) testing_support::tap({455, 285});
        ASSERT_EQ(Phase2Probe::kneeCloseCount(level), 1);
        waitUntilRaised(Phase2::kNeedle);
        pick(Phase2::kNeedle);
        engine::Sprite* needle = level->movingTool(Phase2::kNeedle);
        for (engine::Sprite* stitch : Phase2Probe::stitchPoints(level)) {
            Vec2 st = stitch->getPosition();
            fingerMove(1, {st.x, st.y - needle->getBoundingBox().size.height});
        }
        fingerUp(1, {0, 0});
        waitUntilRaised(Phase2::kCream);
        drop(Phase2::kCream, {406, 565});
        waitUntilRaised(Phase2::kCreamCotton);
        pick(Phase2::kCreamCotton);
        for (int i = 0; i < 100 && Phase2Probe::isToolHeld(level); ++i) rubOnce();
        fingerUp(1, {0, 0});
        ASSERT_TRUE(waitFor([&] { return level->settingPanel->isLevelComplete; }));
        EXPECT_EQ(count("sound play YOU HAVE PERFORMED A GREAT SURGERY WELL DONE .mp3"), 1);
    }

    // Seconds from the scene's start to the first trace line starting with `body`; -1: none.
    double secondsToFirst(const std::string& body) {
        double started = -1;
        for (const auto& line : engine::Trace::instance().lines()) {
            double t = std::stod(line.substr(0, line.find(' ')));
            std::string b = line.substr(line.find(' ') + 1);
            if (b == "scene Phase2") started = t;
            if (started >= 0 && b.rfind(body, 0) == 0) return t - started;
        }
        return -1;
    }
    std::string pictureOf(const engine::Sprite* s) const { return s->getTexture()->getName(); }
    unsigned idOf(const std::string& file) {
        for (const auto& b : traceBodies())
            if (b.rfind("sound play " + file + " id ", 0) == 0)
                return static_cast<unsigned>(std::stoul(b.substr(b.rfind(' ') + 1)));
        return 0;
    }

    int rubMoves = 0;
};

// ---------------------------------------------------------------- build and start

TEST_F(Phase2Test, TheBuildMakesItsTwentyFourHintLayersTheCommonParticlesAndItsPanel) {
    start();
    EXPECT_EQ(Phase2Probe::pickHint(level)->getParent(), level);
    EXPECT_EQ(Phase2Probe::pickHint(level)->getZOrder(), 25);
    int inBody = 0;
    for (engine::Node* child : level->bodyLayer->getChildren())
        if (dynamic_cast<HintAnimation*>(child)) {
            ++inBody;
            EXPECT_EQ(child->getZOrder(), 10);
        }
    EXPECT_EQ(inBody, 23);
    ASSERT_NE(Phase2Probe::commonParticle(level), nullptr);
    EXPECT_EQ(Phase2Probe::commonParticle(level)->getParent(), level);
    EXPECT_EQ(Phase2Probe::commonParticle(level)->getZOrder(), 500);
    EXPECT_EQ(Phase2Probe::commonParticle(level)->getPosition(), (Vec2{384, 512}));
    EXPECT_EQ(level->particles->getZOrder(), 50);
    EXPECT_EQ(level->redAlarm->getZOrder(), 4);
    EXPECT_EQ(level->bodyLayer->getZOrder(), 1);
    EXPECT_EQ(level->settingPanel->getZOrder(), 100);
    EXPECT_NE(level->settingPanel->panelMenu, nullptr);
    EXPECT_FLOAT_EQ(level->bodyLayer->getScaleX(), 1.2f);
    EXPECT_EQ(count("analytics wardlark_Phase2"), 1);
    EXPECT_EQ(count("host mainScreenFalse"), 1);
}

TEST_F(Phase2Test, ItStartsOnItsOwnTimersWithTouchAndBackKeyOffForThreeSeconds) {
    isStory = 1;  // the story's flag does not hold level 2 back
    start();
    stepSeconds(2.9);
    EXPECT_NEAR(secondsToFirst("sound play Ambulance Sound.mp3"), 0.1, 0.02);
    EXPECT_NEAR(secondsToFirst("sound play LET'S PEFORM A KNEE SURGERY.mp3"), 0.2, 0.02);
    EXPECT_NEAR(secondsToFirst("log Current_Tool 0"), 2.5, 0.02);
    testing_support::tap({384, 135});  // where the injection is about to stand
    EXPECT_FALSE(Phase2Probe::isToolHeld(level));
    testing_support::back();
    EXPECT_EQ(running()->getDescription(), "Phase2");
    stepSeconds(0.15);
    EXPECT_EQ(level->panelTool(0)->getPosition(), kRaised);
    EXPECT_FLOAT_EQ(level->bodyLayer->getScaleX(), 1);
    pick(0);
    EXPECT_EQ(count("sound play USE AN INJECTION .mp3"), 1);
}

TEST_F(Phase2Test, TheBackKeyLeavesForTheMapUnlessAShareRuns) {
    startPlaying();
    isSettingWorking = 1;
    testing_support::back();
    stepSeconds(2);
    EXPECT_EQ(running()->getDescription(), "Phase2");
    isSettingWorking = 0;
    testing_support::back();
    EXPECT_EQ(count("sound stopall"), 1);
    stepSeconds(1.6);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
}

// ---------------------------------------------------------------- the step cycle

TEST_F(Phase2Test, AToolLetGoBeforeItsDropGoesHomeAndCanBePickedAgainWithoutASecondPrompt) {
    startPlaying();
    pick(Phase2::kInjection);
    stepSeconds(0.6);
    EXPECT_FLOAT_EQ(level->bodyLayer->getScaleX(), 1.3f);
    fingerMove(1, {200, 300});
    fingerUp(1, {200, 300});
    EXPECT_FALSE(Phase2Probe::isToolHeld(level));
    stepSeconds(0.45);
    EXPECT_NE(level->panelTool(0)->getOpacity(), 255);
    stepSeconds(0.1);
    EXPECT_EQ(level->panelTool(0)->getOpacity(), 255);
    EXPECT_TRUE(level->panelTool(0)->isVisible());
    EXPECT_FALSE(level->movingTool(0)->isVisible());
    EXPECT_FLOAT_EQ(level->bodyLayer->getScaleX(), 1);
    pick(Phase2::kInjection);
    EXPECT_EQ(count("sound play USE AN INJECTION .mp3"), 1);
}

TEST_F(Phase2Test, ACancelledTouchLeavesTheToolHeldAndTheNextMoveDragsItOn) {
    startPlaying();
    pick(Phase2::kInjection);
    engine::Sprite* injection = level->movingTool(Phase2::kInjection);
    fingerMove(1, {300, 300});
    auto* d = engine::Director::getInstance();
    d->queueTouchCancelled(1, d->convertToUI({300, 300}));
    stepFrames(1);
    EXPECT_TRUE(Phase2Probe::isToolHeld(level));
    EXPECT_EQ(injection->getPosition(), (Vec2{300, 300}));
    fingerDown(1, {310, 300});  // a new finger, away from the plate
    fingerMove(1, {320, 310});
    EXPECT_EQ(injection->getPosition(), (Vec2{320, 310}));
}

TEST_F(Phase2Test, AStepThatCompletesTwiceBeforeThePlateFallsAdvancesOnce) {
    startPlaying();
    level->scheduleOnce(&Phase2::Plat_Out, 1);
    stepSeconds(0.5);
    level->scheduleOnce(&Phase2::Plat_Out, 1);  // keeps the first time
    stepSeconds(0.55);
    EXPECT_EQ(Phase2Probe::currentTool(level), 1);
    stepSeconds(2);
    EXPECT_EQ(Phase2Probe::currentTool(level), 1);
    EXPECT_EQ(count("log Current_Tool 1"), 1);
}

// A tool picked again after its step (its panel tool fades back in to 255 and its step leaves
// stepDone clear) and still held when the plate falls used to stay in hand as the next step's
// tool: the hidden cream bottle then followed the finger and poured without being picked.
TEST_F(Phase2Test, AToolHeldAcrossThePlatesFallGoesHomeAndNoHiddenToolDoesTheNextStep) {
    startPlaying();
    jumpTo(Phase2::kNeedle);
    pick(Phase2::kNeedle);
    for (engine::Sprite* stitch : Phase2Probe::stitchPoints(level)) {
        Vec2 top = stitch->getPosition();
        fingerMove(
            1, {top.x, top.y - level->movingTool(Phase2::kNeedle)->getBoundingBox().size.height});
    }
    EXPECT_FALSE(Phase2Probe::isToolHeld(level));
    fingerUp(1, {0, 0});
    ASSERT_TRUE(waitFor([&] { return level->panelTool(Phase2::kNeedle)->getOpacity() == 255; }));
    ASSERT_EQ(Phase2Probe::currentTool(level), Phase2::kNeedle);
    EXPECT_FALSE(level->isStepDone(Phase2::kNeedle));
    pick(Phase2::kNeedle);  // picked again, and held still while the plate goes down
    ASSERT_TRUE(waitFor([&] { return Phase2Probe::currentTool(level) == Phase2::kCream; }));
    EXPECT_FALSE(Phase2Probe::isToolHeld(level));
    stepSeconds(0.6);
    EXPECT_FALSE(level->movingTool(Phase2::kNeedle)->isVisible());
    // The same finger now sweeps the cream bottle's target: nothing pours.
    engine::Sprite* bottle = level->movingTool(Phase2::kCream);
    Vec2 parked = bottle->getPosition();
    fingerMove(1, fingerToCover(bottle, {406, 565}));
    fingerUp(1, fingerToCover(bottle, {406, 565}));
    stepSeconds(3);
    EXPECT_EQ(bottle->getPosition(), parked);
    EXPECT_FALSE(Phase2Probe::creamStream(level)->isActive());
    EXPECT_FALSE(level->isStepDone(Phase2::kCream));
    EXPECT_EQ(count("sound play liquid Drop.mp3"), 0);
    EXPECT_EQ(Phase2Probe::currentTool(level), Phase2::kCream);
    EXPECT_EQ(count("log Current_Tool 15"), 1);
    EXPECT_EQ(level->panelTool(Phase2::kCream)->getPosition(), kRaised);
}

TEST_F(Phase2Test, StepElevenIsNeverOfferedTheSandersLastPassLeadsToStepTwelve) {
    startPlaying();
    jumpTo(Phase2::kUpperBelt);
    drop(Phase2::kUpperBelt, {378, 545});
    EXPECT_EQ(Phase2Probe::sanderState(level), 1);
    ASSERT_TRUE(waitFor([&] { return Phase2Probe::sander(level)->numberOfRunningActions() == 0; }));
    EXPECT_EQ(Phase2Probe::sander(level)->getPosition(), (Vec2{584, 799}));
    EXPECT_EQ(Phase2Probe::currentTool(level),
              Phase2::kUpperBelt);  // the belt's plate fall did not advance

    // Let go before the bone: back to its place, and grabbed again.
    fingerDown(1, centreOf(Phase2Probe::sander(level)));
    EXPECT_EQ(Phase2Probe::sanderState(level), 2);
    fingerMove(1, {500, 500});
    fingerUp(1, {500, 500});
    EXPECT_EQ(Phase2Probe::sanderState(level), 1);
    stepSeconds(0.35);
    fingerDown(1, centreOf(Phase2Probe::sander(level)));
    fingerMove(1, {231, 459});
    EXPECT_EQ(Phase2Probe::sanderState(level), 2);
    EXPECT_FALSE(Phase2Probe::isSanderHeld(level));
    fingerUp(1, {231, 459});
    // A tap while it grinds does nothing.
    stepSeconds(0.5);
    tapOn(Phase2Probe::sander(level));
    ASSERT_TRUE(waitFor([&] { return Phase2Probe::sanderState(level) == 3; }));
    EXPECT_EQ(pictureOf(Phase2Probe::lowerBone(level)), "Ph2_Bone_Down_3.png");
    for (int pass : {4, 5}) {
        ASSERT_TRUE(
            waitFor([&] { return Phase2Probe::sander(level)->numberOfRunningActions() == 0; }));
        tapOn(Phase2Probe::sander(level));
        ASSERT_TRUE(waitFor([&] { return Phase2Probe::sanderState(level) == pass; }));
        EXPECT_EQ(pictureOf(Phase2Probe::lowerBone(level)),
                  "Ph2_Bone_Down_" + std::to_string(pass) + ".png");
    }
    EXPECT_EQ(Phase2Probe::currentTool(level), Phase2::kSkipped);
    ASSERT_TRUE(waitFor([&] { return count("log Current_Tool") >= 3; }));
    EXPECT_EQ(Phase2Probe::currentTool(level), Phase2::kLowerBelt);
    EXPECT_EQ(count("log Current_Tool 11"), 0);
    EXPECT_EQ(count("log Current_Tool 12"), 1);
}

// A second finger pressed on the held sander used to grind a pass with no target, far to the
// right, and its lift counted as letting the sander go: the bone then asked for a picture 2 that
// is not shipped, and the next taps pushed the sander off the screen, so the level never ended.
// Now that press starts the first pass from the bone's point, and no lift interrupts it.
TEST_F(Phase2Test, ASecondFingerOnTheHeldSanderStartsTheFirstPassAndTheLevelPlaysToItsEnd) {
    enum Second { kTaps, kHoldsThroughThePass, kHoldsWhileTheFirstLifts };
    const Vec2 kScreen{768, 1024};
    for (Second second : {kTaps, kHoldsThroughThePass, kHoldsWhileTheFirstLifts}) {
        SCOPED_TRACE(testing::Message() << "second finger " << second);
        TearDown();
        SetUp();
        startPlaying();
        jumpTo(Phase2::kUpperBelt);
        drop(Phase2::kUpperBelt, {378, 545});
        engine::Sprite* sander = Phase2Probe::sander(level);
        ASSERT_TRUE(waitFor([&] { return sander->numberOfRunningActions() == 0; }));
        Vec2 first = centreOf(sander);
        fingerDown(1, first);
        ASSERT_TRUE(Phase2Probe::isSanderHeld(level));
        fingerDown(2, centreOf(sander) + Vec2{10, 10});
        EXPECT_FALSE(Phase2Probe::isSanderHeld(level));
        EXPECT_EQ(sander->getPosition(), (Vec2{267, 531}));
        EXPECT_EQ(Phase2Probe::sanderState(level), 2);
        switch (second) {
            case kTaps:
                fingerUp(2, first);
                fingerMove(1, {600, 300});  // the first finger no longer drags it
                fingerUp(1, {600, 300});
                break;
            case kHoldsThroughThePass:
                ASSERT_TRUE(waitFor([&] { return Phase2Probe::sanderState(level) == 3; }));
                fingerUp(2, first);
                fingerUp(1, first);
                break;
            case kHoldsWhileTheFirstLifts:
                fingerUp(1, first);
                ASSERT_TRUE(waitFor([&] { return Phase2Probe::sanderState(level) == 3; }));
                fingerUp(2, first);
                break;
        }
        for (int pass : {3, 4, 5}) {
            ASSERT_TRUE(waitFor([&] {
                return Phase2Probe::sanderState(level) == pass &&
                       sander->numberOfRunningActions() == 0;
            })) << "pass "
                << pass - 2;
            EXPECT_EQ(pictureOf(Phase2Probe::lowerBone(level)),
                      "Ph2_Bone_Down_" + std::to_string(pass) + ".png");
            if (pass == 5) break;
            engine::Rect box = sander->getBoundingBox();
            EXPECT_TRUE(box.getMinX() >= 0 && box.getMaxX() <= kScreen.x && box.getMinY() >= 0 &&
                        box.getMaxY() <= kScreen.y)
                << "pass " << pass - 2 << " leaves the sander at " << sander->getPositionX() << ", "
                << sander->getPositionY();
            tapOn(sander);
        }
        EXPECT_EQ(count("sound play Bone Cutter 2.mp3"), 3);
        EXPECT_EQ(engine::TextureCache::instance().textureForKey("Ph2_Bone_Down_2.png"), nullptr);
        playFromTheLowerBeltToTheEnd();
    }
}

// ---------------------------------------------------------------- prompts and praise

TEST_F(Phase2Test, APromptCutsThePromptAndPraiseWhileAPraiseWaitsForTheVoiceToClear) {
    startPlaying();
    level->Appriciation();  // the voice is free: a praise
    unsigned praise = Phase2Probe::praiseEffectId(level);
    ASSERT_NE(praise, 0u);
    stepSeconds(0.2);
    level->PLay_Vocal(Phase2::kGel);  // cuts the praise
    unsigned prompt = Phase2Probe::promptEffectId(level);
    EXPECT_EQ(count("sound stop " + std::to_string(praise)), 1);
    level->Appriciation();  // skipped: busy
    EXPECT_EQ(Phase2Probe::praiseEffectId(level), praise);
    stepSeconds(0.2);
    level->PLay_Vocal(Phase2::kCotton);  // cuts the prompt
    EXPECT_EQ(count("sound stop " + std::to_string(prompt)), 1);
    level->PLay_Vocal(Phase2::kCotton);  // once per step
    EXPECT_EQ(count("sound play USE THE COTTON .mp3"), 1);
    stepSeconds(2.55);
    EXPECT_EQ(Phase2Probe::isVoiceBusy(level), 1);
    stepSeconds(0.1);
    EXPECT_EQ(Phase2Probe::isVoiceBusy(level), 0);  // 3 s after the first request, not the last
}

TEST_F(Phase2Test, TheOpeningPromptIsNotCutByTheFirstStepPrompt) {
    startPlaying();
    unsigned opening = idOf("LET'S PEFORM A KNEE SURGERY.mp3");
    ASSERT_NE(opening, 0u);
    pick(Phase2::kInjection);
    EXPECT_EQ(count("sound stop " + std::to_string(opening)), 0);
}

TEST_F(Phase2Test, APacedEffectSoundsAtMostOncePerItsSeconds) {
    startPlaying();
    for (int i = 0; i < 60; ++i) {
        level->PlaySfxContinous("cotton rub.mp3", 0.8f);
        stepFrames(1);
    }
    EXPECT_EQ(count("sound play cotton rub.mp3"), 2);  // at 0 and 0.8 s
}

// ---------------------------------------------------------------- the design lists

TEST_F(Phase2Test, TheInjectionListPagesToItsTenthDesignAndClosesAboveItsStrip) {
    startPlaying();
    drop(Phase2::kInjection, {484, 662});
    ASSERT_TRUE(Phase2Probe::isInjectionListOpen(level));
    Phase2::DesignList& list = Phase2Probe::injectionList(level);
    ASSERT_TRUE(waitFor([&] { return list.layer->numberOfRunningActions() == 0; }));
    int taps = count("sound play tap button.mp3");
    tapOn(list.previous);  // spent: not even the click
    EXPECT_EQ(count("sound play tap button.mp3"), taps);
    tapOn(list.next);
    EXPECT_EQ(list.next->getOpacity(), 150);
    EXPECT_FALSE(list.itemMenu->isEnabled());  // for 1 s after the turn
    stepSeconds(0.75);
    tapOn(list.items[5]);
    EXPECT_EQ(Phase2Probe::selectedInjection(level), 0);
    ASSERT_TRUE(waitFor([&] { return list.items[9]->numberOfRunningActions() == 0; }));
    EXPECT_EQ(list.items[0]->getScaleX(), 0);
    tapOn(list.items[9]);
    EXPECT_EQ(Phase2Probe::selectedInjection(level), 9);
    EXPECT_EQ(count("log Tag = 1009"), 1);
    EXPECT_EQ(pictureOf(level->movingTool(0)), "InjectionOnBody10.png");
    EXPECT_EQ(list.previous->getOpacity(), 255);
    // A touch on the strip outside its buttons leaves it in; one above it closes it.
    testing_support::tap({30, 200});
    EXPECT_TRUE(Phase2Probe::isInjectionListOpen(level));
    testing_support::tap({700, 900});
    EXPECT_FALSE(Phase2Probe::isInjectionListOpen(level));
    EXPECT_TRUE(Phase2Probe::injectionReady(level));
    tapOn(level->movingTool(0));
    EXPECT_EQ(pictureOf(level->movingTool(0)), "InjectionOnBody10_1.png");
    EXPECT_EQ(count("sound play Injection.mp3"), 1);
}

TEST_F(Phase2Test, AKnifeListClosedWithoutAChoiceKeepsTheKnifeThatIsNotOnTheList) {
    startPlaying();
    jumpTo(Phase2::kKnife);
    drop(Phase2::kKnife, {358, 772}, 180);
    ASSERT_TRUE(Phase2Probe::isCutterListOpen(level));
    ASSERT_TRUE(waitFor(
        [&] { return Phase2Probe::cutterList(level).layer->numberOfRunningActions() == 0; }));
    tapOn(Phase2Probe::cutterList(level).ok);
    EXPECT_FALSE(Phase2Probe::isCutterListOpen(level));
    EXPECT_EQ(Phase2Probe::cutterState(level), 1);
    EXPECT_EQ(pictureOf(level->movingTool(Phase2::kKnife)), "Use_Cutter_10.png");
}

// ---------------------------------------------------------------- steps with rules of their own

TEST_F(Phase2Test, TheKnifeCutsTheMarksFromTheTopOnlyAndALetGoReturnsItToTheFirstUncut) {
    startPlaying();
    jumpTo(Phase2::kKnife);
    drop(Phase2::kKnife, {358, 772}, 180);
    testing_support::tap({384, 600});
    engine::Sprite* knife = level->movingTool(Phase2::kKnife);
    // The finger that puts the knife's bottom-left corner (180 below the finger) on mark i.
    auto onMark = [&](int i) {
        Vec2 m = Phase2Probe::markerLines(level)[i]->getPosition();
        return Vec2{m.x + knife->getBoundingBox().size.width / 2, m.y + 180};
    };
    fingerDown(1, centreOf(knife));
    ASSERT_EQ(Phase2Probe::cutterState(level), 2);
    fingerMove(1, onMark(2));  // its upper neighbours are not cut
    EXPECT_EQ(Phase2Probe::markerLines(level)[2]->getOpacity(), 255);
    EXPECT_EQ(count("sound play Knife.mp3"), 0);
    for (int i = 0; i < 6; ++i) {
        fingerMove(1, onMark(i));
        EXPECT_EQ(Phase2Probe::markerLines(level)[i]->getOpacity(), 254) << i;
        stepSeconds(0.22);
    }
    fingerMove(1, onMark(6 - 1));
    EXPECT_NEAR(Phase2Probe::cutReveal(level)->getPercentage(), 600.0f / 7, 0.01);
    EXPECT_EQ(Phase2Probe::cutterState(level), 2);  // six marks do not complete the step
    fingerUp(1, onMark(5));
    EXPECT_EQ(Phase2Probe::cutterState(level), 1);
    stepSeconds(0.35);
    Vec2 seventh = Phase2Probe::markerLines(level)[6]->getPosition();
    EXPECT_EQ(knife->getPosition(), (seventh + Vec2{45, 40}));
    fingerDown(1, centreOf(knife));
    fingerMove(1, onMark(6));
    stepSeconds(0.22);
    fingerMove(1, onMark(6));
    EXPECT_EQ(Phase2Probe::cutterState(level), 0);
    EXPECT_TRUE(level->isStepDone(Phase2::kKnife));
    EXPECT_TRUE(Phase2Probe::kneeWound(level)->isVisible());
    fingerUp(1, onMark(6));
}

TEST_F(Phase2Test, MarksAndStitchesAreTakenInAnyOrderAndTheLastOneEndsTheStepAtOnce) {
    startPlaying();
    jumpTo(Phase2::kMarker);
    pick(Phase2::kMarker);
    EXPECT_EQ(Phase2Probe::markHints(level)[4]->tapHintArrow->getPosition(),
              Phase2Probe::markPoints(level)[4]);
    engine::Sprite* marker = level->movingTool(Phase2::kMarker);
    for (int i : {3, 6, 0, 5, 1, 4, 2}) {
        Vec2 m = Phase2Probe::markerLines(level)[i]->getPosition();
        fingerMove(1, {m.x + marker->getBoundingBox().size.width / 2, m.y});
        EXPECT_TRUE(Phase2Probe::markerLines(level)[i]->isVisible()) << i;
        EXPECT_EQ(Phase2Probe::markPoints(level)[i], (Vec2{10000, 10000}));
    }
    EXPECT_FALSE(Phase2Probe::isToolHeld(level));
    EXPECT_TRUE(level->isStepDone(Phase2::kMarker));
    fingerUp(1, {0, 0});

    Phase2Probe::currentTool(level) = Phase2::kNeedle;
    level->Plat_In();
    ASSERT_TRUE(raised(Phase2::kNeedle));
    pick(Phase2::kNeedle);
    engine::Sprite* needle = level->movingTool(Phase2::kNeedle);
    for (int i = Phase2::kStitches - 1; i >= 0; --i) {
        Vec2 st = Phase2Probe::stitchPoints(level)[i]->getPosition();
        fingerMove(1, {st.x, st.y - needle->getBoundingBox().size.height});
        EXPECT_EQ(Phase2Probe::stitchPoints(level)[i]->getOpacity(), 254) << i;
        EXPECT_EQ(static_cast<bool>(Phase2Probe::isToolHeld(level)), i > 0) << i;
    }
    EXPECT_EQ(count("sound play stitches.mp3"), Phase2::kStitches);
    fingerUp(1, {0, 0});
}

// In single precision 0.5 + 50 x 0.01 stays a hair under 1, which used to take a 51st rub. The
// fiftieth fills the puddle, the move after it ends the step, and the completion sets the scale
// to exactly full size.
TEST_F(Phase2Test, TheCottonFillsItsPuddleInFiftyRubsAndTheNextMoveEndsTheStep) {
    const struct {
        int step;
        int rubs;
        bool full;
        const char* soaked;
    } kCases[] = {{Phase2::kCotton, 49, false, "Cotton_scissor_withLiquid.png"},
                  {Phase2::kCotton, 50, true, "Cotton_scissor_withLiquid.png"},
                  {Phase2::kCreamCotton, 49, false, "Cotton_scissor_withLiquid_Blue.png"},
                  {Phase2::kCreamCotton, 50, true, "Cotton_scissor_withLiquid_Blue.png"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << ", " << c.rubs << " rubs");
        TearDown();
        SetUp();
        startPlaying();
        jumpTo(c.step);
        engine::Sprite* puddle = puddleOf(c.step);
        puddle->setScale(0.5f);
        pick(c.step);
        for (int i = 0; i < c.rubs; ++i) {
            float before = puddle->getScaleX();
            rubOnce();
            ASSERT_GT(puddle->getScaleX(), before) << "rub " << i + 1;
        }
        EXPECT_TRUE(Phase2Probe::isToolHeld(level));
        float afterRubs = puddle->getScaleX();
        rubOnce();  // a rub more if the puddle is not yet full, else the step's end
        EXPECT_EQ(level->isStepDone(c.step), c.full);
        EXPECT_EQ(!Phase2Probe::isToolHeld(level), c.full);
        if (c.full) {
            EXPECT_EQ(puddle->getScaleX(), 1.0f);
            EXPECT_EQ(puddle->getScaleY(), 1.0f);
            EXPECT_EQ(pictureOf(level->panelTool(c.step)), c.soaked);
        } else {
            EXPECT_GT(puddle->getScaleX(), afterRubs);
        }
        fingerUp(1, {0, 0});
    }
}

// The arms move at once, relative to where they stand; the left arm's opening (-117) and
// closing (+113) do not cancel.
TEST_F(Phase2Test, TheTongsArmsMoveByTheCountAtOnceOpeningAndClosing) {
    startPlaying();
    jumpTo(Phase2::kTongs);
    drop(Phase2::kTongs, {384, 501});
    EXPECT_EQ(Phase2Probe::clawTaps(level), 1);
    testing_support::tap({600, 285});  // beside the claw: nothing
    EXPECT_EQ(Phase2Probe::clawTaps(level), 1);
    const struct {
        float right, left;
        const char* wound;
    } kOpening[] = {{416, 331, "Ph2_injury2.png"},
                    {446, 301, "Ph2_injury3.png"},
                    {448, 299, "Ph2_injury4.png"},
                    {501, 226, "Ph2_injury5.png"}};
    for (const auto& c : kOpening) {
        testing_support::tap({455, 285});
        EXPECT_FLOAT_EQ(Phase2Probe::clawRight(level)->getPositionX(), c.right);
        EXPECT_FLOAT_EQ(Phase2Probe::clawLeft(level)->getPositionX(), c.left);
        EXPECT_EQ(pictureOf(Phase2Probe::kneeWound(level)), c.wound);
    }
    EXPECT_EQ(Phase2Probe::clawTaps(level), 5);
    testing_support::tap({455, 285});  // open: the claw no longer answers
    EXPECT_EQ(Phase2Probe::clawTaps(level), 5);
    EXPECT_TRUE(level->isStepDone(Phase2::kTongs));
    EXPECT_FLOAT_EQ(Phase2Probe::clawRight(level)->getPositionX(), 501);

    // Step 13 closes them with the rotator, which waits where step 6 put it.
    stepSeconds(2);
    level->movingTool(Phase2::kRotator)->setPosition({120, 539});
    jumpTo(Phase2::kKneeClose);
    EXPECT_EQ(Phase2Probe::kneeCloseState(level), 1);
    tapOn(level->movingTool(Phase2::kRotator));
    EXPECT_EQ(Phase2Probe::kneeCloseCount(level), 5);
    EXPECT_EQ(count("sound play CLOSE THE WOUND .mp3"), 1);
    const struct {
        float right, left;
        const char* wound;
    } kClosing[] = {{433, 314, "Ph2_injury4.png"},
                    {418, 329, "Ph2_injury3.png"},
                    {413, 334, "Ph2_injury2.png"},
                    {408, 339, "Ph2_injury1.png"}};
    EXPECT_FLOAT_EQ(Phase2Probe::clawRight(level)->getPositionX(), 486);
    EXPECT_FLOAT_EQ(Phase2Probe::clawLeft(level)->getPositionX(), 261);
    for (const auto& c : kClosing) {
        testing_support::tap({455, 285});
        EXPECT_FLOAT_EQ(Phase2Probe::clawRight(level)->getPositionX(), c.right);
        EXPECT_FLOAT_EQ(Phase2Probe::clawLeft(level)->getPositionX(), c.left);
        EXPECT_EQ(pictureOf(Phase2Probe::kneeWound(level)), c.wound);
    }
    EXPECT_EQ(Phase2Probe::kneeCloseCount(level), 1);
    EXPECT_EQ(count("log Knee_Close"), 4);
}

TEST_F(Phase2Test, ThePlacedRotatorMovesAsideOnATouchAnywhere) {
    startPlaying();
    jumpTo(Phase2::kRotator);
    EXPECT_EQ(level->panelTool(Phase2::kRotator)->getPosition(), (Vec2{384, -30}));
    drop(Phase2::kRotator, {404, 555});
    EXPECT_TRUE(Phase2Probe::rotatorReady(level));
    testing_support::tap({740, 1000});
    EXPECT_FALSE(Phase2Probe::rotatorReady(level));
    EXPECT_TRUE(level->isStepDone(Phase2::kRotator));
    stepSeconds(0.35);
    EXPECT_EQ(level->movingTool(Phase2::kRotator)->getPosition(), (Vec2{120, 539}));
}

TEST_F(Phase2Test, TheLoosePieceIsCarriedToThePlateAndComesBackWhenLetGo) {
    startPlaying();
    jumpTo(Phase2::kPlucker);
    drop(Phase2::kPlucker, {401, 544}, 180);
    testing_support::tap({384, 600});
    ASSERT_EQ(Phase2Probe::pluckerState(level), 1);
    engine::Sprite* plucker = level->movingTool(Phase2::kPlucker);
    fingerDown(1, centreOf(plucker));
    EXPECT_EQ(Phase2Probe::pluckerState(level), 2);
    fingerMove(1, {393, 400});
    fingerUp(1, {393, 400});
    EXPECT_EQ(Phase2Probe::pluckerState(level), 1);
    stepSeconds(0.35);
    EXPECT_EQ(Phase2Probe::loosePiece(level)->getPosition(), (Vec2{402, 505}));
    fingerDown(1, centreOf(plucker));
    fingerMove(1, {393, 258});
    EXPECT_TRUE(level->isStepDone(Phase2::kPlucker));
    EXPECT_EQ(Phase2Probe::loosePiece(level)->getParent(), plucker);
    fingerUp(1, {393, 258});
}

// ---------------------------------------------------------------- ownership and bounds

TEST_F(Phase2Test, TheLoosePieceIsReleasedWhenTheSceneGoes) {
    start();
    engine::Sprite* piece = Phase2Probe::loosePiece(level);
    piece->retain();
    EXPECT_EQ(piece->getReferenceCount(), 3u);  // its parent, the scene's own, this test's
    BannerSqueeze::replaceScene(Level_Screen::scene());
    stepFrames(3);
    EXPECT_EQ(piece->getReferenceCount(), 1u);
    piece->release();
}

TEST_F(Phase2Test, OneBasedAndStepNumberedLookupsNeverReadPastTheirEnds) {
    startPlaying();
    EXPECT_EQ(level->kneeLayer(0), nullptr);
    EXPECT_EQ(level->kneeLayer(9), nullptr);
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(pictureOf(level->kneeLayer(n)), "Ph2_Injury_Diff_" + std::to_string(n) + ".png");
    EXPECT_EQ(level->panelTool(-1), nullptr);
    EXPECT_EQ(level->panelTool(18), nullptr);
    EXPECT_EQ(level->movingTool(18), nullptr);
    EXPECT_FALSE(level->isStepDone(18));
    int sounds = count("sound play");
    level->PLay_Vocal(17);
    level->PLay_Vocal(-1);
    level->Show_Hint_Pick(18);
    level->Show_Hint_dest(-1);
    EXPECT_EQ(count("sound play"), sounds);
    EXPECT_EQ(Phase2Probe::isVoiceBusy(level), 0);
    // Steps 11 and 13 have no prompt file: nothing plays, the voice is busy all the same.
    level->PLay_Vocal(Phase2::kSkipped);
    EXPECT_EQ(count("sound play"), sounds);
    EXPECT_EQ(Phase2Probe::isVoiceBusy(level), 1);
}

// ---------------------------------------------------------------- random touches and the monkey

TEST_F(Phase2Test, RandomTouchesAtEveryStageKeepTheSceneSound) {
    std::mt19937 rng(7);
    auto storm = [&](int events) {
        for (int i = 0; i < events; ++i) {
            randomTouch(rng);
            ASSERT_GE(Phase2Probe::currentTool(level), 0);
            ASSERT_LE(Phase2Probe::currentTool(level), Phase2::kEnd);
            ASSERT_GE(Phase2Probe::sanderState(level), 0);
            ASSERT_LE(Phase2Probe::sanderState(level), 5);
        }
    };
    for (int step : {0, 4, 7, 10, 13, 14}) {
        SCOPED_TRACE(step);
        TearDown();
        SetUp();
        startPlaying();
        if (step > 0) jumpTo(step);
        storm(120);
    }
    testing_support::back();
    stepSeconds(2);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
}

}  // namespace
