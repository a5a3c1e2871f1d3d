// The panel-tool frame's rules, told once on a fixture level of two tools: a design tool that
// zooms in, is set on its target and opens the sub-panel, then is tapped to finish; and a capped
// bottle rubbed on its target with a paced sound. Offer, pick, drag, hit, release, complete and
// the end, the touch lock, prompts, the sub-panel's pages and the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "HintAnimation.h"
#include "PanelToolScene.h"
#include "PanelToolTestSupport.h"
#include "SettingPanel.h"
#include "StoryView.h"
#include "engine/Director.h"
#include "engine/Scene.h"

using namespace game_testing;
using engine::Vec2;
using panel_tool_testing::centreOf;
using panel_tool_testing::waitFor;

namespace {

Vec2 lowerLeft(float w, float h) {
    return {-w, -h};
}
Vec2 hangsLeft(float w, float h) {
    return {-w / 2, -h};
}

constexpr int kSyringe = 1;
constexpr int kBottle = 2;
constexpr int kEnd = 3;
constexpr int kRubsToFinish = 90;

const PanelToolScene::ToolSpec kTools[] = {
    {},
    {.picture = "Panel_Injuction.png",
     .shadow = "Panrl_Injuction_Shadow.png",
     .dragOffset = hangsLeft,
     .tipOffset = lowerLeft,
     .hintTarget = Vec2{572.73f, 413.23f},
     .targetScale = 5,
     .targetPosition = {568.73f, 420.15f}},
    {.picture = "Panel_Red_Bottal.png",
     .shadow = "Panel_Bottal_Shadow.png",
     .capKind = PanelToolScene::CapKind::Bottle,
     .cap = "Panel_Bottal_Cap.png",
     .capHome = {379.08f, 273.4f},
     .hintTarget = Vec2{403.07f, 526.05f},
     .targetScale = 20,
     .targetPosition = {397.99f, 510.92f}},
};
const PanelToolScene::DesignKind kDesigns[] = {{"Panel_Injection_%d.png", 10}};
const PanelToolScene::FrameConfig kFrame{
    .tools = kTools,
    .end = {.targetScale = 20, .targetPosition = {394.1f, 865.36f}},
    .designKinds = kDesigns,
    .lastTool = 2,
    .endTool = kEnd,
    .logsStoryWait = true,
    .openingPrompt = "LET'S PERFORM A SURGERY AND HELP THE BABY OUT.mp3",
    .screenName = "wardlark_FrameFixture",
};

class TwoToolScene : public PanelToolScene {
  public:
    static engine::Scene* scene() {
        engine::Scene* s = BannerSqueeze::createScene();
        auto* layer = new TwoToolScene();
        layer->init();
        layer->autorelease();
        s->addChild(layer);
        return s;
    }
    bool init() override {
        if (!beginBuild()) return false;
        createRedAlarm();
        createProgressBar();
        fillHintTargets();
        createBodyLayer();
        createGuideArrows();
        createTipAndTarget(5);
        createPanelLayer();
        CreatePanel();
        setPanelTool(nullptr, kSyringe);
        CreateSubPanel();
        setSubPanelTexture(0);
        return true;
    }
    std::string getDescription() const override { return "TwoToolScene"; }

    int rubs = 0;
    int ends = 0;

  protected:
    TwoToolScene() : PanelToolScene(kFrame) {}

    void onPick(int t) override {
        if (t == kSyringe && toolState[t] == 1) {
            toolNo = t;
            toolInHand = 0;
            ToolComplete();
            return;
        }
        checkAndPlayVocalOnce(t, t == kSyringe ? "USE AN INJECTION .mp3" : "apply the iodine.mp3");
        if (t == kSyringe) ViewZoomIn();
    }
    void onMove(int t) override {
        if (!tipMeets(toolTarget)) return;
        if (t == kSyringe && toolState[t] == 0) {
            panelTools[t]->setOpacity(kPlaced);
            toolInHand = 0;
            holdTouchOFF(1);
            openSubPanel();
        } else if (t == kBottle) {
            playSfx("cotton rub.mp3");
            if (++rubs < kRubsToFinish) return;
            toolNo = t;
            toolInHand = 0;
            ToolComplete();
            holdTouchOFF(2);
        }
    }
    void onRelease(int t) override {
        if (t == kSyringe && toolState[t] == 0) ViewZoomOut();
    }
    void onComplete(int t) override {
        if (t == kSyringe) scheduleOnce(&PanelToolScene::ViewZoomOut, 1.5);
    }
    void onSubPanelClose(int) override {
        toolState[kSyringe] = 1;
        panelTools[kSyringe]->setOpacity(kPickable);
    }
    void onOffer(int t) override {
        if (t != kEnd) return;
        ++ends;
        levelComplete();
    }
};

class PanelToolFrameTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // Long enough that a prompt still sounds when the next one cuts it.
        engine::AudioEngine::instance().setSoundLengthLookup(
            [](const std::string&) { return 5.0; });
    }
    void TearDown() override {
        level = nullptr;
        kept = nullptr;
        GameTest::TearDown();
    }
    void start() {
        runScene(TwoToolScene::scene());
        for (engine::Node* child : running()->getChildren())
            if (auto* l = dynamic_cast<TwoToolScene*>(child)) level = l;
        ASSERT_NE(level, nullptr);
        kept = level;
    }
    // Started, with touch on and the first tool pickable.
    void startPlaying() {
        start();
        stepSeconds(3.1);
    }

    void pickAndSettle(int t) {
        hand.down(hand.toolCentre(t));
        ASSERT_EQ(level->toolInHand, t);
        waitFor([&] { return level->bodyLayer->numberOfRunningActions() == 0; });
    }
    // The syringe set on its target: the sub-panel slides in.
    void placeSyringe() {
        pickAndSettle(kSyringe);
        hand.move(hand.fingerOnTarget(kSyringe));
        hand.up(hand.fingerOnTarget(kSyringe));
        ASSERT_EQ(level->panelTools[kSyringe]->getOpacity(), PanelToolScene::kPlaced);
        ASSERT_TRUE(waitFor([&] {
            return level->subPanelLayer->numberOfRunningActions() == 0 && !level->touchLock;
        }));
    }
    // The bottle offered at once; the syringe sinks away.
    void offerBottle() {
        level->panelTools[kSyringe]->setOpacity(PanelToolScene::kParked);
        level->setPanelTool(nullptr, kBottle);
        ASSERT_TRUE(waitFor([&] {
            return level->panelTools[kBottle]->getOpacity() == PanelToolScene::kPickable &&
                   !level->touchLock;
        }));
    }
    bool subPanelIn() const { return level->subPanelLayer->getPositionX() == 0; }
    int count(const std::string& prefix) { return static_cast<int>(traceStarting(prefix).size()); }
    // The effect id of the first sound whose trace line starts with `prefix`.
    unsigned idOf(const std::string& prefix) {
        auto lines = traceStarting(prefix);
        if (lines.empty()) return 0;
        return static_cast<unsigned>(
            std::stoul(lines.front().substr(lines.front().rfind(" id ") + 4)));
    }
    // A fresh director for the next case of a table.
    void replay() {
        level = nullptr;
        kept = nullptr;
        engine::Director::reset();
        engine::Trace::instance().clear();
    }

    TwoToolScene* level = nullptr;
    engine::RefPtr<TwoToolScene> kept;
    panel_tool_testing::Hand<TwoToolScene> hand{level};
};

// ---------------------------------------------------------------- start and input gating

TEST_F(PanelToolFrameTest, WaitsForTheStoryThenTakesTouchThreeSecondsAfterItsPrompt) {
    isStory = 1;
    start();
    stepSeconds(4);
    ASSERT_EQ(level->panelTools[kSyringe]->getOpacity(), PanelToolScene::kPickable);
    EXPECT_EQ(count("sound play LET'S PERFORM"), 0);
    EXPECT_GT(count("log ABC : yes"), 200);
    hand.tap(hand.toolCentre(kSyringe));
    EXPECT_EQ(level->toolInHand, 0) << "touch is off while the story shows";

    isStory = 0;
    stepFrames(1);
    EXPECT_EQ(count("sound play LET'S PERFORM A SURGERY AND HELP THE BABY OUT.mp3"), 1);
    EXPECT_EQ(count("log ABC : yes yes"), 1);
    stepSeconds(2.9);
    hand.down(hand.toolCentre(kSyringe));
    EXPECT_EQ(level->toolInHand, 0) << "still within 3 s of the prompt";
    hand.up(hand.toolCentre(kSyringe));
    stepSeconds(0.1);
    hand.down(hand.toolCentre(kSyringe));
    EXPECT_EQ(level->toolInHand, kSyringe);
}

TEST_F(PanelToolFrameTest, PicksOnlyAToolAtOpacity255) {
    startPlaying();
    struct Case {
        uint8_t opacity;
        int picked;
    };
    const Case kCases[] = {{PanelToolScene::kParked, 0},
                           {PanelToolScene::kPlaced, 0},
                           {PanelToolScene::kPickable, kSyringe}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.opacity));
        level->panelTools[kSyringe]->setOpacity(c.opacity);
        hand.down(hand.toolCentre(kSyringe));
        EXPECT_EQ(level->toolInHand, c.picked);
        EXPECT_EQ(level->touchLock, c.picked != 0);
    }
}

TEST_F(PanelToolFrameTest, OneTouchPicksOnlyTheLowestToolUnderTheFinger) {
    startPlaying();
    // Both tools at 255 on the same spot; the syringe is set up to finish on a tap.
    level->toolState[kSyringe] = 1;
    level->panelTools[kBottle]->setPosition(level->panelTools[kSyringe]->getPosition());
    level->panelTools[kBottle]->setOpacity(PanelToolScene::kPickable);
    hand.tap(hand.toolCentre(kSyringe));
    EXPECT_EQ(level->toolState[kSyringe], PanelToolScene::kDone);
    EXPECT_EQ(level->toolInHand, 0) << "the bottle under the same finger stays on the plate";
    EXPECT_EQ(count("sound play apply the iodine.mp3"), 0);
}

TEST_F(PanelToolFrameTest, ReArmsPicksSixTenthsOfASecondAfterARelease) {
    startPlaying();
    hand.down(hand.toolCentre(kSyringe));
    hand.up(hand.toolCentre(kSyringe));
    EXPECT_TRUE(level->touchLock);
    EXPECT_TRUE(level->touchHold);
    stepSeconds(0.55);
    waitFor([&] { return level->panelTools[kSyringe]->numberOfRunningActions() == 0; }, 1);
    hand.down(hand.toolCentre(kSyringe));
    EXPECT_EQ(level->toolInHand, 0) << "0.58 s after the release";
    hand.up(hand.toolCentre(kSyringe));
    stepSeconds(0.1);
    hand.down(hand.toolCentre(kSyringe));
    EXPECT_EQ(level->toolInHand, kSyringe);
}

TEST_F(PanelToolFrameTest, HoldTouchOffReplacesAPendingReArm) {
    struct Case {
        float hold;
        double stillLockedAt, freeAt;
    };
    const Case kCases[] = {{2, 1.9, 2.05}, {0.2f, 0.1, 0.25}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.hold);
        startPlaying();
        hand.down(hand.toolCentre(kSyringe));
        hand.up(hand.toolCentre(kSyringe));  // the release's 0.6 s re-arm is pending
        level->holdTouchOFF(c.hold);
        stepSeconds(c.stillLockedAt);
        EXPECT_TRUE(level->touchLock);
        stepSeconds(c.freeAt - c.stillLockedAt);
        EXPECT_FALSE(level->touchLock);
        EXPECT_FALSE(level->touchHold);
        replay();
    }
}

TEST_F(PanelToolFrameTest, AReleaseAfterAStepThatHeldTheTouchLeavesTheToolWhereTheStepPutIt) {
    startPlaying();
    placeSyringe();
    Vec2 onBody = level->panelTools[kSyringe]->getPosition();
    EXPECT_EQ(count("sound play tool put in panel.mp3"), 0);
    EXPECT_NE(onBody, level->panelHome);
}

// ---------------------------------------------------------------- release without a hit

TEST_F(PanelToolFrameTest, AReleaseWithoutAHitSendsTheToolHomeWithItsShadowCapAndHint) {
    startPlaying();
    offerBottle();
    engine::Sprite* bottle = level->panelTools[kBottle];
    engine::Sprite* cap = level->toolCaps[kBottle];
    hand.down(hand.toolCentre(kBottle));
    EXPECT_EQ(level->toolShadows[kBottle]->getOpacity(), 0);
    Vec2 away = hand.toolCentre(kBottle) + Vec2{150, 150};
    hand.move(away);
    stepSeconds(0.5);
    EXPECT_NE(cap->getPosition(), level->capHomes[kBottle]) << "the cap was thrown off";
    hand.up(away);
    int putsBefore = count("sound play tool put in panel.mp3");

    stepSeconds(0.45);
    EXPECT_EQ(level->toolShadows[kBottle]->getOpacity(), 0);
    EXPECT_EQ(level->hint->hintHand->getPosition(), Vec2(401.02f + 50, 96.61f))
        << "the pick hint starts again from the plate";
    stepSeconds(0.2);
    EXPECT_EQ(bottle->getPosition(), level->panelHome);
    EXPECT_EQ(count("sound play tool put in panel.mp3"), putsBefore + 1);
    EXPECT_EQ(level->toolShadows[kBottle]->getOpacity(), 255);
    EXPECT_EQ(cap->getPosition(), level->capHomes[kBottle]);
    EXPECT_EQ(cap->getRotation(), 0);
    EXPECT_EQ(bottle->getOpacity(), PanelToolScene::kPickable) << "still pickable";
    EXPECT_EQ(level->hint->hintHand->getOpacity(), 255);
}

// ---------------------------------------------------------------- the zoom gate

TEST_F(PanelToolFrameTest, DragsWhileTheBodyZoomsMoveTheToolAndTipButTestNothing) {
    startPlaying();
    hand.down(hand.toolCentre(kSyringe));
    ASSERT_GT(level->bodyLayer->numberOfRunningActions(), 0u);
    Vec2 before = level->panelTools[kSyringe]->getPosition();
    for (int i = 0; i < 5; ++i) hand.move(hand.fingerOnTarget(kSyringe));
    EXPECT_NE(level->panelTools[kSyringe]->getPosition(), before);
    EXPECT_NE(level->layerDummy->getPositionX(), 10000);
    EXPECT_EQ(level->toolState[kSyringe], 0);
    EXPECT_EQ(level->panelTools[kSyringe]->getOpacity(), PanelToolScene::kPickable);

    waitFor([&] { return level->bodyLayer->numberOfRunningActions() == 0; });
    Vec2 finger = hand.fingerOnTarget(kSyringe);
    hand.move(finger);
    EXPECT_EQ(level->panelTools[kSyringe]->getOpacity(), PanelToolScene::kPlaced);
}

TEST_F(PanelToolFrameTest, TheTipSits25FurtherRightAndUpWhileZoomed) {
    startPlaying();
    pickAndSettle(kSyringe);
    ASSERT_TRUE(level->isZoomed());
    Vec2 finger{300, 700};
    hand.move(finger);
    engine::Size s = level->toolSize(kSyringe);
    Vec2 expected =
        level->bodyLayer->convertToNodeSpace(finger) + Vec2{25, 25} + Vec2{-s.width, -s.height};
    EXPECT_NEAR(level->layerDummy->getPositionX(), expected.x, 0.01);
    EXPECT_NEAR(level->layerDummy->getPositionY(), expected.y, 0.01);
}

// ---------------------------------------------------------------- the design sub-panel

TEST_F(PanelToolFrameTest, SubPanelPagesHoldDesignsOneToNineAndDimButtonsDoNothing) {
    startPlaying();
    placeSyringe();
    ASSERT_TRUE(subPanelIn());
    auto onSlot = [&](int design, int slot) {
        return level->subPanelLayer->designButtons[design]->getPosition() ==
               level->subPanelLayer->designSlots[slot];
    };
    auto page = [&](int first) {
        return onSlot(first, 0) && onSlot(first + 1, 1) && onSlot(first + 2, 2);
    };
    struct Case {
        engine::MenuItemImage* DesignSubPanel::*button;
        int pageAfter, firstDesign;
    };
    const Case kCases[] = {
        {&DesignSubPanel::previousButton, 1, 1},  // dim on page 1
        {&DesignSubPanel::nextButton, 2, 4},     {&DesignSubPanel::nextButton, 3, 7},
        {&DesignSubPanel::nextButton, 3, 7},  // dim on page 3
        {&DesignSubPanel::previousButton, 2, 4}, {&DesignSubPanel::previousButton, 1, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pageAfter);
        hand.tap(centreOf(level->subPanelLayer->*c.button));
        EXPECT_EQ(level->subPanelLayer->designPage, c.pageAfter);
        EXPECT_TRUE(page(c.firstDesign));
        stepSeconds(1.5);
    }
    EXPECT_FALSE(onSlot(10, 0) || onSlot(10, 1) || onSlot(10, 2));
}

TEST_F(PanelToolFrameTest, APageTurnBlocksEverySubPanelButtonForOneAndAHalfSeconds) {
    startPlaying();
    placeSyringe();
    hand.tap(centreOf(level->subPanelLayer->nextButton));
    ASSERT_EQ(level->subPanelLayer->designPage, 2);
    stepSeconds(1.4);
    hand.tap(centreOf(level->subPanelLayer->designButtons[5]));
    EXPECT_EQ(level->subPanelLayer->chosenDesign, 1);
    hand.tap(centreOf(level->subPanelLayer->okButton));
    EXPECT_TRUE(subPanelIn()) << "OK is blocked too";
    stepSeconds(0.1);
    hand.tap(centreOf(level->subPanelLayer->designButtons[5]));
    EXPECT_EQ(level->subPanelLayer->chosenDesign, 5);
}

TEST_F(PanelToolFrameTest, ATapAboveTheStripClosesTheSubPanelLikeOkEvenWhileLocked) {
    struct Case {
        float y;
        bool closes;
    };
    const Case kCases[] = {{216, true}, {600, true}, {215, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.y);
        startPlaying();
        placeSyringe();
        level->holdTouchOFF(5);
        int clicks = count("sound play Other button.mp3");
        hand.tap({20, c.y});
        stepSeconds(0.6);
        EXPECT_EQ(!subPanelIn(), c.closes);
        EXPECT_EQ(level->toolState[kSyringe], c.closes ? 1 : 0);
        EXPECT_EQ(count("sound play Other button.mp3"), clicks) << "no click for the tap";
        replay();
    }
}

TEST_F(PanelToolFrameTest, OkMakesThePlacedToolPickableForItsTap) {
    startPlaying();
    placeSyringe();
    hand.tap(centreOf(level->subPanelLayer->okButton));
    EXPECT_EQ(level->panelTools[kSyringe]->getOpacity(), PanelToolScene::kPickable);
    EXPECT_EQ(level->toolState[kSyringe], 1);
    EXPECT_EQ(count("sound play Other button.mp3"), 1);
}

// ---------------------------------------------------------------- prompts and paced effects

TEST_F(PanelToolFrameTest, APromptPlaysOnceAndCutsTheOneBefore) {
    start();
    stepSeconds(3.02);  // the opening prompt still plays
    for (int attempt = 0; attempt < 2; ++attempt) {
        waitFor([&] { return !level->touchLock; });
        hand.down(hand.toolCentre(kSyringe));
        hand.up(hand.toolCentre(kSyringe));
    }
    EXPECT_EQ(count("sound play USE AN INJECTION .mp3"), 1);
    unsigned opening = idOf("sound play LET'S PERFORM");
    EXPECT_TRUE(
        traceHasInOrder({"sound play LET'S PERFORM", "sound stop " + std::to_string(opening),
                         "sound play USE AN INJECTION .mp3"}));
}

TEST_F(PanelToolFrameTest, RubbingOnEveryMoveSoundsAtMostOnceInHalfASecond) {
    startPlaying();
    offerBottle();
    hand.down(hand.toolCentre(kBottle));
    for (int i = 0; i < kRubsToFinish - 1; ++i)
        hand.move(hand.fingerOnTarget(kBottle) + Vec2{i % 2 ? 1.0f : -1.0f, 0});
    auto plays = traceStarting("sound play cotton rub.mp3");
    ASSERT_EQ(plays.size(), 3u) << "moves 1, 32 and 63 of 89";
    for (size_t i = 0; i + 1 < plays.size(); ++i)
        EXPECT_GE(std::stod(plays[i + 1]) - std::stod(plays[i]), 0.5);
    EXPECT_EQ(count("sound stop " + std::to_string(idOf("sound play cotton rub.mp3"))), 1)
        << "each cut 0.5 s after it starts";
}

// ---------------------------------------------------------------- completion and the end

TEST_F(PanelToolFrameTest, ACompletedToolGoesHomeAndTheNextIsPickableFiveSecondsLater) {
    startPlaying();
    placeSyringe();
    hand.tap(centreOf(level->subPanelLayer->okButton));
    stepSeconds(1);
    hand.tap(hand.toolCentre(kSyringe));
    ASSERT_EQ(level->toolState[kSyringe], PanelToolScene::kDone);
    stepSeconds(1.55);
    EXPECT_EQ(level->panelTools[kSyringe]->getPosition(), level->panelHome);
    stepSeconds(0.5);
    EXPECT_EQ(level->panelTools[kBottle]->numberOfRunningActions(), 0u) << "offered at 2.1 s";
    stepSeconds(0.1);
    EXPECT_GT(level->panelTools[kBottle]->numberOfRunningActions(), 0u);
    EXPECT_EQ(level->panelTools[kSyringe]->getOpacity(), PanelToolScene::kParked);
    stepSeconds(2.9);
    EXPECT_NE(level->panelTools[kBottle]->getOpacity(), PanelToolScene::kPickable);
    stepSeconds(0.15);
    EXPECT_EQ(level->panelTools[kBottle]->getOpacity(), PanelToolScene::kPickable);
    EXPECT_EQ(level->panelTools[kBottle]->getPosition(), level->panelHome);
    EXPECT_EQ(level->panelTools[kSyringe]->getPositionY(), -600);
}

TEST_F(PanelToolFrameTest, TheEndValueCompletesTheLevelAndOpensTheSettingPanel) {
    startPlaying();
    level->toolNo = kBottle;
    level->ToolComplete();
    stepSeconds(2.2);
    EXPECT_EQ(level->ends, 1);
    EXPECT_TRUE(level->settingPanel->isLevelComplete);
    stepSeconds(0.3);
    EXPECT_EQ(count("sound play particleSound.mp3"), 2) << "the tool's burst, then the level's";
}

// ---------------------------------------------------------------- the back key

TEST_F(PanelToolFrameTest, TheBackKeyIsIgnoredWhileAShareRuns) {
    startPlaying();
    isSettingWorking = 1;
    engine::Director::getInstance()->queueBackKey();
    stepFrames(2);
    EXPECT_EQ(running()->getDescription(), "TwoToolScene");
    EXPECT_TRUE(level->isKeypadEnabled());
}

TEST_F(PanelToolFrameTest, TheBackKeyLeavesMidStepAndNothingPendingFiresAfterwards) {
    startPlaying();
    placeSyringe();
    hand.tap(centreOf(level->subPanelLayer->okButton));
    stepSeconds(1);
    hand.tap(hand.toolCentre(kSyringe));  // completes: a zoom-out in 1.5 s, the lock for 2.5 s
    ASSERT_TRUE(level->touchLock);
    float zoomed = level->bodyLayer->getScaleX();
    ASSERT_NE(zoomed, 1);

    engine::Director::getInstance()->queueBackKey();
    stepFrames(2);
    EXPECT_EQ(count("sound stopall"), 1);
    EXPECT_FALSE(level->isKeypadEnabled());
    EXPECT_FALSE(level->isTouchEnabled());
    stepSeconds(1.4);
    EXPECT_TRUE(level->touchLock) << "the lock's re-arm never fires";
    EXPECT_EQ(level->bodyLayer->getScaleX(), zoomed) << "the zoom-out never fires";
    stepSeconds(0.5);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
}

}  // namespace
