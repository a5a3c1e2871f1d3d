// The story popup: what its build shows and tells the host, the font and scale of its lines by
// language, its timeline for every level, its three endings, and the scene entry through each
// level's scene builder, including two endings in one frame and levels not built yet.
#include <gtest/gtest.h>

#include <cmath>

#include "GameTestSupport.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "shell/Level_Screen.h"
#include "shell/StoryView.h"

using namespace game_testing;

namespace {

// Drives the story popup frame by frame and checks its nodes, the trace and the globals whichLevel
// and isStory. start() chooses the level, runs the scene and keeps the popup alive, so it can
// still be read once a level has replaced it. Tests that enter a level register FixtureLevel's
// scene as its builder and read its counters afterwards. Events become visible on whole frames, so
// expected times are compared with a margin of about one kFrame.
constexpr double kFrame = 1.0 / 60;

// A level scene to enter: it counts how many were built, entered and destroyed, and what
// `isStory` read when one was built.
class FixtureLevel : public engine::Layer {
  public:
    static engine::Scene* scene() {
        engine::Scene* s = BannerSqueeze::createScene();
        auto* layer = new FixtureLevel();
        layer->init();
        // Gives up the reference from new; the scene's own, taken by addChild, then keeps the
        // layer alive, so the layer is destroyed together with its scene.
        layer->autorelease();
        s->addChild(layer);
        ++built;
        // Copies the flag during the build, which lets a test prove that the story had cleared it
        // before it called the builder.
        storyAtBuild = isStory;
        return s;
    }
    ~FixtureLevel() override { ++destroyed; }
    void onEnter() override {
        Layer::onEnter();
        ++entered;
    }
    std::string getDescription() const override { return "FixtureLevel"; }
    // Static, so the counts outlive the layers they describe; SetUp must zero them because they
    // would carry over from one test to the next.
    static inline int built = 0, entered = 0, destroyed = 0;
    // Means that no level was built, as distinct from the real values 0 and 1.
    static inline int storyAtBuild = -1;
};

class StoryViewTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        FixtureLevel::built = FixtureLevel::entered = FixtureLevel::destroyed = 0;
        FixtureLevel::storyAtBuild = -1;
        // Whatever levels the game has by now, each test says which one it enters.
        for (int level = 1; level <= StoryView::kLevelCount; ++level)
            StoryView::setLevelSceneBuilder(level, nullptr);
    }
    // Lets go of the popup and restores the level builders before the base tears down, so neither
    // the kept layer nor a pointer to FixtureLevel reaches the next test.
    void TearDown() override {
        kept = engine::RefPtr<StoryView>();
        StoryView::resetLevelSceneBuilders();
        GameTest::TearDown();
    }
    // The story of `level` runs from time 0.
    void start(int level) {
        // Must come before the scene is built, since the popup takes its level from this global.
        whichLevel = level;
        runScene(StoryView::scene());
        story = storyOf(running());
        ASSERT_NE(story, nullptr);
        kept = story;  // still there to look at once a level has replaced it
    }
    static StoryView* storyOf(engine::Scene* s) {
        for (engine::Node* child : s->getChildren())
            if (auto* v = dynamic_cast<StoryView*>(child)) return v;
        return nullptr;
    }
    double now() const { return engine::Director::getInstance()->getTime(); }
    // Steps until `happened` holds; the time it first held, or -1 after `limit` seconds.
    template <class F>
    double timeWhen(F happened, double limit = 12) {
        // The condition is tested before a frame is stepped, so one that already holds returns the
        // present time. The limit is compared with the director's clock and not with the time
        // since the call.
        while (now() < limit) {
            if (happened()) return now();
            stepFrames(1);
        }
        return -1;
    }
    // Counts up to the first null entry, which ends the array of lines.
    int lineCount() const {
        int n = 0;
        while (story->storyLines[n]) ++n;
        return n;
    }
    void tapClose() {
        engine::Node* b = story->storyCloseButton;
        // The button's position is relative to its menu, so it is turned into a world point first;
        // tapAt then converts that to the view's coordinates.
        tapAt(b->getParent()->convertToWorldSpace(b->getPosition()));
    }
    // Takes two frames, one for the touch down and one for the release; tests that time something
    // after a tap must count them.
    void tapAt(engine::Vec2 p) {
        auto* d = engine::Director::getInstance();
        d->queueTouchBegan(1, d->convertToUI(p));
        stepFrames(1);
        d->queueTouchEnded(1, d->convertToUI(p));
        stepFrames(1);
    }
    // A plain pointer without ownership; after a scene change it stays valid only through the
    // reference in kept.
    StoryView* story = nullptr;
    engine::RefPtr<StoryView> kept;
};

TEST_F(StoryViewTest, TheBuildShowsNothingYetAndTellsTheHostAndAnalytics) {
    struct Case {
        int level;
        int lines;
    };
    for (const Case& c : {Case{1, 4}, Case{2, 3}, Case{8, 4}, Case{9, 3}}) {
        SCOPED_TRACE(c.level);
        // Gives each case a new fixture with its clock at 0. The framework's own SetUp and
        // TearDown still surround the loop, so the calls here come in this order.
        TearDown();
        SetUp();
        start(c.level);
        EXPECT_TRUE(traceHasInOrder({"host mainScreenFalse", "analytics wardlark_SplashScreen"}));
        EXPECT_EQ(story->storyLevel, c.level);
        EXPECT_FALSE(story->isTouchEnabled());
        EXPECT_FALSE(story->isKeypadEnabled());
        auto* picture = dynamic_cast<engine::Sprite*>(story->storyPicture->getNormalImage());
        EXPECT_EQ(picture->getTexture()->getName(), "imgStory_" + std::to_string(c.level) + ".png");
        EXPECT_FLOAT_EQ(story->storyPicture->getScaleX(), 0);
        EXPECT_EQ(story->pictureMenu->getPosition(), engine::Vec2(384, 512));
        EXPECT_FLOAT_EQ(story->storyCloseButton->getScaleX(), 0);
        EXPECT_EQ(story->closeMenu->getPosition(), engine::Vec2(688, 944));
        ASSERT_EQ(lineCount(), c.lines);
        std::vector<engine::Node*> order = {story->pictureMenu, story->closeMenu};
        for (int i = 0; i < c.lines; ++i) {
            engine::Node* line = story->storyLines[i];
            // The lines wait transparent at height 90; the opening later moves them to 60, from
            // where they rise.
            EXPECT_EQ(line->getPosition(), engine::Vec2(384, 90));
            EXPECT_EQ(line->getOpacity(), 0);
            order.push_back(line);
        }
        // Compares the full drawing order: the picture, the close button over it, then the lines
        // in reading order on top.
        EXPECT_EQ(story->sortedChildren(), order);
    }
}

TEST_F(StoryViewTest, TheLinesFontAndScaleFollowTheLanguage) {
    struct Case {
        const char* name;
        const char* device;
        int stored;  // -1: no stored choice
        // One entry for each of level 2's three lines: true for a bitmap font label, false for a
        // system font.
        std::vector<bool> bitmap;
        float scale;
    };
    const Case kCases[] = {
        {"English", "en", -1, {true, true, true}, 0.6f},
        {"Arabic", "en", 2, {false, false, false}, 0.6f},
        {"Chinese", "en", 54, {false, false, false}, 0.6f},
        {"Russian", "en", 41, {false, false, false}, 0.5f},
        // Launch narrows the device's Italian to 13; the first lookup sets it back.
        {"unsupported Italian", "it", -1, {true, false, false}, 0.6f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The stored choice has to be in place before the launch, which settles the language.
        if (c.stored >= 0) {
            settings().setBoolForKey("IsLocalAppLanguage", true);
            settings().setIntegerForKey("MyMultiLanguageID", c.stored);
        }
        launchGame(c.device);
        whichLevel = 2;
        // The launch already has a scene running, so the story replaces it, and the change takes
        // effect in the next frame.
        BannerSqueeze::replaceScene(StoryView::scene());
        stepFrames(1);
        story = storyOf(running());
        ASSERT_NE(story, nullptr);
        // Stops here if the count differs, because the loop below indexes both the lines and the
        // three expected kinds.
        ASSERT_EQ(lineCount(), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            engine::Node* line = story->storyLines[i];
            auto* ttf = dynamic_cast<engine::LabelTTF*>(line);
            auto* bitmap = dynamic_cast<engine::LabelBMFont*>(line);
            if (c.bitmap[i]) {
                ASSERT_NE(bitmap, nullptr);
                EXPECT_EQ(bitmap->getFntFile(), "font.fnt");
                EXPECT_FALSE(bitmap->getString().empty());
                EXPECT_EQ(line->getColor(), (engine::Color3B{255, 255, 255}));
            } else {
                ASSERT_NE(ttf, nullptr);
                EXPECT_EQ(ttf->getFontName(), "Arial");
                EXPECT_FLOAT_EQ(ttf->getFontSize(), 50);
                EXPECT_FALSE(ttf->getString().empty());
                EXPECT_EQ(line->getColor(), (engine::Color3B{0, 65, 85}));
            }
            EXPECT_FLOAT_EQ(line->getScaleX(), c.scale);
            EXPECT_FLOAT_EQ(line->getScaleY(), c.scale);
        }
    }
}

TEST_F(StoryViewTest, ItClosesByItselfWhenItsLinesHaveRun) {
    // Seconds from the scene's start, with level 1 at index 0.
    const double kAutoClose[] = {7.37, 5.96, 7.34, 6.55, 6.56, 6.77, 7.50, 9.56, 5.45, 7.92};
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        TearDown();
        SetUp();
        start(level);
        double closed = timeWhen([] { return !traceStarting("log ABC : REplace").empty(); });
        // A close due at 7.37 s falls between frames 442 and 443 and is seen at about 7.383 s,
        // 0.013 s late and within the one frame allowed. The small extra absorbs rounding.
        EXPECT_NEAR(closed, kAutoClose[level - 1], kFrame + 1e-6);
        EXPECT_EQ(isStory, 0);
    }
}

TEST_F(StoryViewTest, OpensAtHalfASecondThenNarratesAndRaisesEachLineInTurn) {
    struct Case {
        int level;
        std::vector<double> lineShows;  // from the scene's start
    };
    // The lines follow each other at a fixed distance: 1.6425 s in level 1 and 1.55 s in level 9.
    const Case kCases[] = {
        {1, {1.1, 2.7425, 4.385, 6.0275}},
        {9, {1.1, 2.65, 4.2}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.level);
        TearDown();
        SetUp();
        start(c.level);
        // The checks must follow the order of the timeline, since timeWhen only moves the clock
        // forward: the opening at 0.5 s, then the narration at 1.0 s.
        EXPECT_NEAR(timeWhen([] { return isStory == 1; }), 0.5, kFrame);
        std::string narration = "sound play sndStory_" + std::to_string(c.level) + ".mp3";
        EXPECT_NEAR(timeWhen([&] { return !traceStarting(narration).empty(); }), 1.0, kFrame);
        EXPECT_FLOAT_EQ(story->storyPicture->getScaleX(), 1);
        EXPECT_FLOAT_EQ(story->storyCloseButton->getScaleX(), 1);
        EXPECT_FLOAT_EQ(story->storyCloseButton->getScaleY(), 0.8f);
        // At 1.0 s the first line is already at its starting height, a tenth of a second before it
        // shows.
        EXPECT_FLOAT_EQ(story->storyLines[0]->getPositionY(), 60);
        // Each line once: when it first shows, and its height when it last shows.
        size_t lines = c.lineShows.size();
        std::vector<double> shown(lines, -1);
        std::vector<float> lastY(lines, 0);
        // Samples each frame until the automatic close clears the flag.
        while (isStory == 1) {
            stepFrames(1);
            for (size_t i = 0; i < lines; ++i) {
                engine::Node* line = story->storyLines[i];
                // Both tests are needed: a line that is waiting has opacity 0, while the close
                // hides lines by making them invisible.
                if (line->getOpacity() == 0 || !line->isVisible()) continue;
                if (shown[i] < 0) shown[i] = now();
                // Overwritten in each frame the line shows, so what remains is its height at the
                // last sight of it.
                lastY[i] = line->getPositionY();
            }
        }
        for (size_t i = 0; i < lines; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(shown[i], c.lineShows[i], kFrame + 1e-6);
            // The automatic close hides the last line before it is all the way up.
            if (i + 1 == lines) continue;
            EXPECT_NEAR(lastY[i], 120, 1.5) << "rises from 60 to 120 while it shows";
        }
    }
}

TEST_F(StoryViewTest, TheCloseButtonAnswersOnceAndEntersTheLevelAfterItsPulse) {
    StoryView::setLevelSceneBuilder(3, &FixtureLevel::scene);
    start(3);
    stepSeconds(1.5);  // the narration still plays (unknown lengths last 1 s here)
    engine::Trace::instance().clear();
    tapClose();
    // The opacity set by the first tap marks the button as used, and the second tap below must
    // find it so.
    EXPECT_EQ(story->storyCloseButton->getOpacity(), StoryView::kCloseTapped);
    stepFrames(3);
    tapClose();  // during the 0.2 s pulse
    // The trace was cleared before the first tap, so a single click sound means that the second
    // tap was ignored.
    EXPECT_EQ(traceStarting("sound play Other button.mp3").size(), 1u);
    EXPECT_EQ(isStory, 1);
    double tapped = now();
    double closed = timeWhen([] { return isStory == 0; });
    // Five frames have passed since the first tapClose returned: three stepped directly and two in
    // the second tap. Of the 0.2 s pulse about 0.117 s are left, and a second tap that restarted
    // it would make this longer.
    EXPECT_NEAR(closed - tapped, 0.2 - 5 * kFrame, kFrame + 1e-6);
    EXPECT_TRUE(traceHasInOrder({"sound stop", "log ABC : REplace"}));
    for (int i = 0; story->storyLines[i]; ++i) EXPECT_FALSE(story->storyLines[i]->isVisible());
    // The story flag was already 0 when the level was built.
    EXPECT_EQ(FixtureLevel::storyAtBuild, 0);
    stepFrames(1);
    EXPECT_EQ(running()->getDescription(), "FixtureLevel");
    EXPECT_FALSE(running()->isTransition());
}

TEST_F(StoryViewTest, TheBackKeyAnswersFromThreeSecondsAndEntersAtOnce) {
    StoryView::setLevelSceneBuilder(5, &FixtureLevel::scene);
    start(5);
    stepSeconds(2.9);
    engine::Director::getInstance()->queueBackKey();
    // The key is handled at about 2.917 s, still too early, so the story goes on and no level is
    // built.
    stepFrames(1);
    EXPECT_EQ(isStory, 1);
    EXPECT_EQ(FixtureLevel::built, 0);
    // Brings the clock to about 3.067 s, just past the limit.
    stepSeconds(0.15);
    engine::Trace::instance().clear();
    engine::Director::getInstance()->queueBackKey();
    stepFrames(1);
    EXPECT_EQ(isStory, 0);
    // Built in the same frame as the key, without the wait that the close button's pulse causes.
    EXPECT_EQ(FixtureLevel::built, 1);
    EXPECT_TRUE(traceHasInOrder({"sound stopall", "log ABC : REplace"}));
    EXPECT_TRUE(traceStarting("sound play Other button.mp3").empty()) << "no pulse, no click";
    // Input is off at once, so no further key or touch reaches the popup before the level takes
    // over in the next frame.
    EXPECT_FALSE(story->isTouchEnabled());
    EXPECT_FALSE(story->isKeypadEnabled());
    stepFrames(1);
    EXPECT_EQ(running()->getDescription(), "FixtureLevel");
}

TEST_F(StoryViewTest, TwoEndingsInOneFrameEnterOnlyTheLaterScene) {
    StoryView::setLevelSceneBuilder(4, &FixtureLevel::scene);
    start(4);
    stepSeconds(3.1);
    long before = engine::Ref::liveObjects();
    // Calls both endings directly, with no frame between them, so the second meets the first one's
    // scene still waiting to be entered.
    story->keyBackClicked();
    story->closeStoryPopup();  // the automatic close, in the same frame
    // Each ending builds a scene of its own; the later one takes the place of the earlier.
    EXPECT_EQ(FixtureLevel::built, 2);
    stepFrames(2);
    EXPECT_EQ(running()->getDescription(), "FixtureLevel");
    EXPECT_EQ(FixtureLevel::entered, 1);
    EXPECT_EQ(FixtureLevel::destroyed, 1) << "the earlier scene is released unentered";
    // Releases the running level too, which brings the number destroyed up to the number built.
    engine::Director::reset();
    EXPECT_EQ(FixtureLevel::destroyed, 2);
    // The baseline was taken before the endings, so a higher count would mean that one of them
    // left objects behind.
    EXPECT_LE(engine::Ref::liveObjects(), before);
}

TEST_F(StoryViewTest, ALevelWithoutASceneStartsNothing) {
    // Every other level has its scene: only the level's own builder, or its range, counts.
    for (int level : {0, 2, 11}) {
        SCOPED_TRACE(level);
        TearDown();
        SetUp();
        for (int other = 1; other <= StoryView::kLevelCount; ++other)
            if (other != level) StoryView::setLevelSceneBuilder(other, &FixtureLevel::scene);
        start(1);
        // Changed only after level 1's story is built, and level 1 does have a builder. That
        // nothing is entered shows that the ending goes by the current value of this global and
        // not by the level the popup was built for.
        whichLevel = level;
        stepSeconds(3.1);
        story->keyBackClicked();
        EXPECT_TRUE(traceHasInOrder({"log ABC : REplace", "log Level " + std::to_string(level)}));
        // Leaves time for a scene change to show itself, if one had been started.
        stepSeconds(1);
        EXPECT_EQ(FixtureLevel::built, 0);
        // The popup's scene keeps running, but its picture and close button have shrunk to
        // nothing.
        EXPECT_EQ(running()->getDescription(), "StoryView");
        EXPECT_FLOAT_EQ(story->storyPicture->getScaleX(), 0);
        EXPECT_FLOAT_EQ(story->storyCloseButton->getScaleX(), 0);
    }
}

TEST_F(StoryViewTest, TouchesAreOnlyStored) {
    start(1);
    stepSeconds(2.1);
    tapAt({100, 200});
    // The point went through the view's coordinates and back, and must arrive unchanged.
    EXPECT_EQ(story->touchPoint, engine::Vec2(100, 200));
    EXPECT_FALSE(traceStarting("log ccp(100.00*POSX,200.00*POSY)").empty());
    // A touch away from the button does not end the story.
    EXPECT_EQ(isStory, 1);
}

}  // namespace
