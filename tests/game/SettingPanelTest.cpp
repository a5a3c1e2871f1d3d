// The setting panel over a stand-in surgery scene: its corner layout, the gates on its taps,
// the slide out and back, the audio switches, the share and its lock, the way home, and the
// level's end with its pulsing home button.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameTestSupport.h"
#include "SurgeryFixtureScene.h"
#include "engine/Texture.h"
#include "shell/StoryView.h"

using namespace game_testing;

namespace {

const engine::Vec2 kCorner{50, 969};
// Indexed from 0 for tags 1001 to 1004, while the j of the formula starts at 1: index 0 is 50 + 88
// = 138 and index 3 is 50 + 352 = 402.
const float kRestX[] = {138, 226, 314, 402};  // 50 + 1.1 x 80 x j

// Drives the panel as a player does, by taps at the buttons' present places, and judges it by the
// trace, the buttons' state and the counters of the scene below. A test calls start() before any
// other helper, since they all reach the buttons through `panel`.
class SettingPanelTest : public GameTest {
  protected:
    // The stand-in scene runs; its panel was set up in its build.
    void start() {
        runScene(SurgeryFixture::scene());
        layer = SurgeryFixture::running();
        ASSERT_NE(layer, nullptr);
        panel = layer->panel;
    }
    // Null when the menu has no child of this tag or the child is of another kind.
    engine::MenuItemImage* button(int tag) const {
        return dynamic_cast<engine::MenuItemImage*>(panel->panelMenu->getChildByTag(tag));
    }
    // Converted at the moment of the call, so a tap still hits its button after a slide or after
    // the scene has been scaled and moved.
    engine::Vec2 worldOf(int tag) const {
        engine::Node* b = button(tag);
        return b->getParent()->convertToWorldSpace(b->getPosition());
    }
    void tap(int tag) { tapAt(worldOf(tag)); }
    // Looks through the whole trace since it was last cleared, so it cannot tell a second tap on
    // the same button from the first; tests that need this count lines or look at the panel's
    // state.
    bool answered(int tag) const {
        return !traceStarting("log TAG NO : " + std::to_string(tag)).empty();
    }
    // Past the first 3 s, then open and wait until every button answers.
    void openAndSettle() {
        // Both waits run a tenth of a second past the panel's delays: 3 s before the toggle
        // answers, and 2 s from opening before the buttons do.
        stepSeconds(3.1);
        tap(SettingPanel::kToggleTag);
        stepSeconds(2.1);
    }
    // A node that is no sprite, or has no texture, gives an empty name, so a lost picture shows up
    // as a failed comparison instead of a crash.
    static std::string pictureOf(engine::Node* image) {
        auto* sprite = dynamic_cast<engine::Sprite*>(image);
        return sprite && sprite->getTexture() ? sprite->getTexture()->getName() : "";
    }

    SurgeryFixture* layer = nullptr;
    SettingPanel* panel = nullptr;
};

TEST_F(SettingPanelTest, BuildsFiveButtonsUnderTheToggleInTheTopLeftCorner) {
    // Set before the scene is built, so that the 0 expected further down shows that starting it
    // clears a lock left over from earlier.
    isSettingWorking = 1;
    start();
    struct Case {
        int tag;
        const char* picture;
        float scaleX, scaleY;
    };
    // Only the toggle has a size at first; the other four wait at scale 0 in the same spot.
    const Case kCases[] = {
        {1000, "Setting_1_1.png", 1, 0.8f}, {1001, "Setting_2_1.png", 0, 0},
        {1002, "Setting_3_1.png", 0, 0},    {1003, "Setting_4_1.png", 0, 0},
        {1004, "Setting_5_1.png", 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tag);
        auto* b = button(c.tag);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getPosition(), kCorner);
        EXPECT_FLOAT_EQ(b->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(b->getScaleY(), c.scaleY);
        EXPECT_EQ(pictureOf(b->getNormalImage()), c.picture);
        EXPECT_EQ(pictureOf(b->getSelectedImage()), c.picture);
    }
    // The toggle must come last, which draws it over the four buttons that slide out from beneath
    // it.
    std::vector<int> drawOrder;
    for (engine::Node* child : panel->panelMenu->sortedChildren())
        drawOrder.push_back(child->getTag());
    EXPECT_EQ(drawOrder, (std::vector<int>{1001, 1002, 1003, 1004, 1000}));
    EXPECT_EQ(isSettingWorking, 0);
    EXPECT_EQ(panel->isPanelOpen, 0);
    EXPECT_FALSE(panel->panelMenu->isEnabled());
    EXPECT_EQ(panel->previousButton, nullptr);
    EXPECT_EQ(panel->nextButton, nullptr);
}

TEST_F(SettingPanelTest, TheToggleAnswersFromThreeSeconds) {
    struct Case {
        double wait;
        bool opens;
    };
    for (const Case& c : {Case{2.9, false}, Case{3.05, true}}) {
        SCOPED_TRACE(c.wait);
        // GoogleTest has already run SetUp once for the body, so each case first undoes that and
        // sets up afresh; the last case is left to the framework's own TearDown. Without this the
        // second wait would not count from a new scene.
        TearDown();
        SetUp();
        start();
        stepSeconds(c.wait);
        tap(SettingPanel::kToggleTag);
        EXPECT_EQ(answered(1000), c.opens);
        EXPECT_EQ(panel->isPanelOpen, c.opens ? 1 : 0);
    }
}

TEST_F(SettingPanelTest, OpeningSlidesTheButtonsOutAndEnablesThemTwoSecondsLater) {
    start();
    stepSeconds(3.1);
    tap(SettingPanel::kToggleTag);
    EXPECT_TRUE(traceHasInOrder({"log TAG NO : 1000", "sound play Other button.mp3"}));
    // The slide is over after 1 s, although the buttons are enabled only at 2 s, so the places can
    // be checked before any button answers.
    stepSeconds(1.0);
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        auto* b = button(1001 + j);
        EXPECT_NEAR(b->getPositionX(), kRestX[j], 1e-3);
        EXPECT_FLOAT_EQ(b->getPositionY(), 969);
        EXPECT_FLOAT_EQ(b->getScaleX(), 1);
        EXPECT_FLOAT_EQ(b->getScaleY(), 0.8f);
    }
    // Still opening: neither the music button nor the toggle answers.
    stepSeconds(0.85);
    tap(SettingPanel::kMusicTag);
    tap(SettingPanel::kToggleTag);
    EXPECT_FALSE(answered(1002));
    // The opening tap has already logged 1000, so answered() could not show that the second tap
    // was ignored. A toggle that had answered would have set this to 0.
    EXPECT_EQ(panel->isPanelOpen, 1);
    stepSeconds(0.1);
    tap(SettingPanel::kMusicTag);
    EXPECT_TRUE(answered(1002));
}

TEST_F(SettingPanelTest, ClosingAndOpeningAgainSlidesOutFromWhereTheButtonsAre) {
    start();
    openAndSettle();
    tap(SettingPanel::kToggleTag);
    EXPECT_EQ(panel->isPanelOpen, 0);
    tap(SettingPanel::kHomeTag);  // disabled at once, though still in its place
    EXPECT_FALSE(answered(1001));
    stepSeconds(0.5);
    tap(SettingPanel::kToggleTag);  // the toggle answers at once
    EXPECT_EQ(panel->isPanelOpen, 1);
    float homeX = button(1001)->getPositionX();
    // The corner is at 50 and the place of rest at 138. Bounds 5 inside each show that the button
    // was caught on its way back and did not jump to either end when the panel opened again.
    EXPECT_GT(homeX, 55);
    EXPECT_LT(homeX, 133);
    stepSeconds(1.0);
    EXPECT_NEAR(button(1001)->getPositionX(), 138, 1e-3);

    // With the 1.0 s above this makes 2.1 s since the panel was opened again, past the 2 s during
    // which the toggle is ignored.
    stepSeconds(1.1);
    tap(SettingPanel::kToggleTag);
    stepSeconds(1.1);
    for (int tag = 1001; tag <= 1004; ++tag) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(button(tag)->getPosition(), kCorner);
        EXPECT_FLOAT_EQ(button(tag)->getScaleX(), 0);
        EXPECT_FALSE(button(tag)->isEnabled());
    }
}

TEST_F(SettingPanelTest, MusicAndVoiceSwitchTheirVolumeAndPicture) {
    struct Case {
        const char* name;
        int tag;
        int* audioSwitch;
        int before;
        const char* pictureBefore;
        const char* pictureAfter;
        std::vector<std::string> heard;  // in this order
        // Whether the tap gives the click sound; of the four cases only switching the voice off is
        // without it.
        bool clicks;
    };
    const Case kCases[] = {
        {"music off",
         1002,
         &musicBG,
         1,
         "Setting_3_1.png",
         "Setting_3_2.png",
         {"volume music 0", "sound play Other button.mp3"},
         true},
        {"music on",
         1002,
         &musicBG,
         0,
         "Setting_3_2.png",
         "Setting_3_1.png",
         {"sound play Other button.mp3", "volume music 1"},
         true},
        {"voice off",
         1003,
         &musicVocal,
         1,
         "Setting_4_1.png",
         "Setting_4_2.png",
         {"volume effects 0"},
         false},
        {"voice on",
         1003,
         &musicVocal,
         0,
         "Setting_4_2.png",
         "Setting_4_1.png",
         {"volume effects 1", "sound play Other button.mp3"},
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        // The switch is set before start() because the picture shown at first follows from its
        // value when the panel is built.
        SetUp();
        *c.audioSwitch = c.before;
        start();
        // The selected picture stays the "on" one in both states; only the normal picture follows
        // the switch.
        std::string ownPicture = c.tag == 1002 ? "Setting_3_1.png" : "Setting_4_1.png";
        EXPECT_EQ(pictureOf(button(c.tag)->getNormalImage()), c.pictureBefore);
        openAndSettle();
        // Drops the click of the toggle that opened the panel, which would otherwise be counted
        // with this button's own.
        engine::Trace::instance().clear();
        tap(c.tag);
        EXPECT_EQ(*c.audioSwitch, 1 - c.before);
        EXPECT_EQ(pictureOf(button(c.tag)->getNormalImage()), c.pictureAfter);
        EXPECT_EQ(pictureOf(button(c.tag)->getSelectedImage()), ownPicture);
        EXPECT_TRUE(traceHasInOrder(c.heard));
        EXPECT_EQ(traceStarting("sound play Other button.mp3").size(), c.clicks ? 1u : 0u);
    }
}

TEST_F(SettingPanelTest, TapsAreIgnoredWhileAStoryShowsOrAShareRuns) {
    struct Case {
        unsigned char story, share;
    };
    for (const Case& c : {Case{1, 0}, Case{0, 1}}) {
        // Cast to int because an unsigned char would be printed as a character.
        SCOPED_TRACE(testing::Message() << "story " << int(c.story) << " share " << int(c.share));
        TearDown();
        SetUp();
        start();
        stepSeconds(3.1);
        // Set only after the wait, for two reasons: starting the scene resets isSettingWorking,
        // and past 3 s the toggle would answer, so the flag alone can be what stops the tap.
        isStory = c.story;
        isSettingWorking = c.share;
        tap(SettingPanel::kToggleTag);
        EXPECT_FALSE(answered(1000));
        EXPECT_EQ(panel->isPanelOpen, 0);
        EXPECT_EQ(layer->touches, 0) << "the menu still takes the tap";
    }
}

TEST_F(SettingPanelTest, ShareSavesTheSceneWithoutThePanelAndLocksForTwoAndAHalfSeconds) {
    start();
    openAndSettle();
    // Unequal scales and an offset, so that the checks after the tap show each value put back and
    // not merely reset to a default.
    layer->setScale(0.5f, 0.7f);
    layer->setPosition(10, 20);
    engine::Trace::instance().clear();
    tap(SettingPanel::kShareTag);
    EXPECT_TRUE(traceHasInOrder({"log TAG NO : 1004", "sound play Other button.mp3",
                                 "saved Image_Save.png", "log ABC : Share",
                                 "host SaveImageAndroidJNI Image_Save.png", "log ABC : Share1"}));
    EXPECT_FLOAT_EQ(layer->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(layer->getScaleY(), 0.7f);
    EXPECT_EQ(layer->getPosition(), engine::Vec2(10, 20));
    EXPECT_TRUE(panel->isVisible());

    // Drawn at scale 1 from (0, 0), so the background fills the frame; no button shows.
    engine::RefPtr<engine::Texture> shot(
        engine::Texture::createFromPNG(dataDir + "/Image_Save.png"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->getPixelsWide(), 768);
    EXPECT_EQ(shot->getPixelsHigh(), 1024);
    // The toggle's place, the first button's place when open, and a point near the far edge. At
    // the layer's scale of 0.5 a 768-wide background would span only 384, too little to cover both
    // x 50 and x 760.
    for (engine::Vec2 p : {kCorner, engine::Vec2{138, 969}, engine::Vec2{760, 1020}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(shot->getPixel(int(p.x), int(p.y)), SurgeryFixture::kBackground);
    }

    EXPECT_EQ(isSettingWorking, 1);
    stepSeconds(1.0);
    tap(SettingPanel::kShareTag);
    tap(SettingPanel::kHomeTag);
    pressBack();
    // Counts the saves because the first share has already logged its tag: one line means that the
    // second tap saved nothing.
    EXPECT_EQ(traceStarting("saved").size(), 1u);
    EXPECT_FALSE(answered(1001));
    EXPECT_EQ(layer->backs, 0);
    stepSeconds(1.45);
    EXPECT_EQ(isSettingWorking, 0);
    EXPECT_FALSE(panel->isPanelBusy);
    pressBack();
    EXPECT_EQ(layer->backs, 1);
}

TEST_F(SettingPanelTest, HomeStopsTheSceneAndTheLevelMapFollowsOnce) {
    start();
    openAndSettle();
    engine::Trace::instance().clear();
    tap(SettingPanel::kHomeTag);
    EXPECT_TRUE(traceHasInOrder(
        {"log TAG NO : 1001", "sound stopall", "sound stopall", "sound play Other button.mp3"}));
    // Taken right after the tap: the scene's updates and ticks must stand still from here on,
    // while its actions must go on counting.
    int updates = layer->updates, ticks = layer->ticks, actionSteps = layer->actionSteps;
    stepSeconds(0.5);
    EXPECT_EQ(layer->updates, updates);
    EXPECT_EQ(layer->ticks, ticks);
    EXPECT_GT(layer->actionSteps, actionSteps) << "its actions run on";

    tap(SettingPanel::kHomeTag);
    pressBack();
    EXPECT_EQ(layer->backs, 0);
    // Still one tag line, so the second tap on home went unanswered; the single transition counted
    // at the end confirms that it started no second change of scene.
    EXPECT_EQ(traceStarting("log TAG NO").size(), 1u);
    EXPECT_EQ(running()->getDescription(), "SurgeryFixture");

    stepSeconds(0.75);  // 1.25 s after the tap
    EXPECT_EQ(running()->getDescription(), "RoundFadeTransition");
    stepSeconds(1.6);
    EXPECT_EQ(running()->getDescription(), "Level_Screen");
    EXPECT_EQ(traceStarting("scene RoundFadeTransition").size(), 1u);
}

TEST_F(SettingPanelTest, OpenSettingPanelDoesNothingUntilTheLevelIsComplete) {
    start();
    stepSeconds(3.1);
    panel->OpenSettingPanel();
    // Longer than the 1 s slide, so a button still in the corner at scale 0 means that no slide
    // began.
    stepSeconds(1.1);
    EXPECT_EQ(panel->isPanelOpen, 0);
    EXPECT_FLOAT_EQ(button(1001)->getScaleX(), 0);
    EXPECT_EQ(button(1001)->getPosition(), kCorner);
}

TEST_F(SettingPanelTest, AtTheLevelsEndHomePulsesUntilTheToggleClosesThePanel) {
    start();
    stepSeconds(3.1);
    engine::Trace::instance().clear();
    panel->isLevelComplete = true;
    panel->OpenSettingPanel();
    EXPECT_EQ(panel->isPanelOpen, 1);
    // The panel was opened by a call and not by a tap, so there is no click.
    EXPECT_TRUE(traceStarting("sound play").empty());
    stepSeconds(1.0);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(button(1001 + j)->getPositionX(), kRestX[j], 1e-3);
    stepSeconds(1.8);
    EXPECT_EQ(button(1001)->numberOfRunningActions(), 1u);
    // Starting from the opposite ends lets the first sample set both. Each of the 36 frames, 0.6 s
    // at 60 a second, is sampled, and the tolerance of 0.01 allows for a turning point that falls
    // between two frames.
    float low = 1, high = 0;
    for (int f = 0; f < 36; ++f) {
        stepFrames(1);
        low = std::min(low, button(1001)->getScaleX());
        high = std::max(high, button(1001)->getScaleX());
    }
    EXPECT_NEAR(low, 0.9f, 0.01f);
    EXPECT_NEAR(high, 1.0f, 0.01f);

    tap(SettingPanel::kToggleTag);
    stepSeconds(1.1);
    // Closing must also end the pulse, or it would go on changing the scale of a button that has
    // to stay at 0.
    EXPECT_EQ(button(1001)->numberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(button(1001)->getScaleX(), 0);
    tap(SettingPanel::kToggleTag);
    stepSeconds(2.1);
    EXPECT_EQ(button(1001)->numberOfRunningActions(), 0u) << "opened again without the pulse";
    EXPECT_NEAR(button(1001)->getPositionX(), 138, 1e-3);
    EXPECT_FLOAT_EQ(button(1001)->getScaleX(), 1);
}

TEST_F(SettingPanelTest, HiddenThePanelLetsTapsThroughToTheScene) {
    start();
    stepSeconds(3.1);
    panel->HideSettingPanel();
    tap(SettingPanel::kToggleTag);
    EXPECT_FALSE(answered(1000));
    EXPECT_EQ(layer->touches, 1);
    panel->ShowSettingPanel();
    tap(SettingPanel::kToggleTag);
    EXPECT_TRUE(answered(1000));
    // The count has not moved since the hidden case: once shown again, the panel keeps the tap
    // from the scene.
    EXPECT_EQ(layer->touches, 1);
}

}  // namespace
