// The round-fade transition: the swap at half its time, the mask's life, touches and the back
// key blocked throughout, the incoming scene's timers running from the start, the colour that
// changes nothing, and the hand-over that restores both scenes.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "TestSupport.h"
#include "cairo/CairoRenderer.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "shell/RoundFadeTransition.h"

using namespace game_testing;
using engine::Color4B;

namespace {

// A layer that counts what reaches it.
class Counter : public engine::Layer {
  public:
    // The layer is handed to the autorelease pool, so it must be added to a parent before the pool
    // is emptied. Touches and keys are both switched on, since otherwise the counters would stay
    // at 0 whether or not the transition blocks anything.
    static Counter* create() {
        auto* c = new Counter();
        c->init();
        c->autorelease();
        c->setTouchEnabled(true);
        c->setKeypadEnabled(true);
        return c;
    }
    void ccTouchesBegan(const engine::TouchSet&) override { ++touches; }
    void keyBackClicked() override { ++backs; }
    // The time of the call is stored, not just the fact, so that a timer held back until the swap
    // can be told from one that ran at once.
    void tick(float) { tickedAt = engine::Director::getInstance()->getTime(); }
    // The hand-over test finds this name in the trace as "scene Counter".
    std::string getDescription() const override { return "Counter"; }
    int touches = 0;
    int backs = 0;
    double tickedAt = -1;
};

class RoundFadeTransitionTest : public GameTest {
  protected:
    // Some tests call TearDown and SetUp themselves to start a further case afresh, so whatever is
    // set here must bear being set again.
    void SetUp() override {
        GameTest::SetUp();
        outgoing = sceneWith(&outLayer);
        keepOutgoing = outgoing;  // tests look at it after it has gone
        runScene(outgoing);
    }
    engine::Scene* sceneWith(Counter** layer) {
        engine::Scene* s = BannerSqueeze::createScene();
        *layer = Counter::create();
        s->addChild(*layer);
        return s;
    }
    // Starts a fade to a new scene; returns once the transition runs.
    RoundFadeTransition* startFade(float seconds, engine::Color3B colour = {0, 0, 0}) {
        incoming = sceneWith(&inLayer);
        fade = RoundFadeTransition::create(seconds, incoming, colour);
        BannerSqueeze::replaceScene(fade);
        // The replacement takes effect with the next frame, so one is stepped here. The frame
        // counts in the tests begin after it.
        stepFrames(1);
        return fade;
    }
    void tapAndBack() {
        // The events are only queued here; they reach a layer, or are blocked, when the next frame
        // is stepped.
        auto* d = engine::Director::getInstance();
        d->queueTouchBegan(1, {300, 300});
        d->queueTouchEnded(1, {300, 300});
        d->queueBackKey();
    }
    // This reads the transition itself, so a test that asks after the hand-over must hold a
    // reference to it.
    engine::Node* mask() const { return fade->getChildByTag(RoundFadeTransition::kMaskTag); }

    engine::Scene* outgoing = nullptr;
    engine::RefPtr<engine::Scene> keepOutgoing;
    engine::Scene* incoming = nullptr;
    Counter* outLayer = nullptr;
    Counter* inLayer = nullptr;
    RoundFadeTransition* fade = nullptr;
};

TEST_F(RoundFadeTransitionTest, SwapsAtHalfItsTime) {
    struct Case {
        float seconds;
        int swapFrame;
    };
    // At 60 frames a second, half of 1.5 s is 0.75 s or 45 frames, and half of 2.5 s is 1.25 s or
    // 75 frames.
    for (Case c : {Case{1.5f, 45}, Case{2.5f, 75}}) {
        SCOPED_TRACE(c.seconds);
        TearDown();
        SetUp();
        startFade(c.seconds);
        for (int frame = 1; frame <= c.swapFrame + 2; ++frame) {
            stepFrames(1);
            bool swapped = frame >= c.swapFrame;
            ASSERT_EQ(incoming->isVisible(), swapped) << frame;
            ASSERT_EQ(outgoing->isVisible(), !swapped) << frame;
        }
        // The loop ended two frames after the swap, so another half takes the short case to frame
        // 92, past its hand-over at 91.
        stepSeconds(c.seconds / 2);
        EXPECT_EQ(running(), incoming);
        EXPECT_TRUE(incoming->isVisible());
    }
}

TEST_F(RoundFadeTransitionTest, TheMaskClosesOnTheCentreAndOpensAgain) {
    startFade(1.5f);
    // The hand-over drops both the transition and its mask. The references keep them alive for the
    // checks made after it.
    engine::RefPtr<RoundFadeTransition> keep(fade);
    engine::RefPtr<engine::Node> m(mask());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getZOrder(), 2);
    EXPECT_EQ(m->getPosition(), engine::Vec2(384, 512));
    EXPECT_FLOAT_EQ(m->getScale(), 17);
    stepSeconds(0.75);
    EXPECT_FLOAT_EQ(m->getScale(), 1);
    // This is frame 89 of 90, where the mask must be nearly open but not yet at its full 17.
    stepFrames(44);
    EXPECT_GT(m->getScale(), 16);
    EXPECT_EQ(mask(), m.get());
    stepFrames(1);
    EXPECT_FLOAT_EQ(m->getScale(), 17);
    // The hand-over comes one frame after the mask has opened, and takes the mask away.
    EXPECT_EQ(mask(), m.get());
    stepFrames(1);
    EXPECT_EQ(mask(), nullptr);
}

TEST_F(RoundFadeTransitionTest, LeavesNoMaskBehind) {
    startFade(1.5f);
    engine::RefPtr<RoundFadeTransition> keep(fade);
    stepSeconds(1.6);
    ASSERT_EQ(running(), incoming);
    EXPECT_EQ(fade->getChildByTag(RoundFadeTransition::kMaskTag), nullptr);
    EXPECT_EQ(incoming->getChildByTag(RoundFadeTransition::kMaskTag), nullptr);
    // The one child is the Counter layer, so nothing was added to the incoming scene under another
    // tag either.
    EXPECT_EQ(incoming->getChildrenCount(), 1u);
}

TEST_F(RoundFadeTransitionTest, BlocksTouchesAndTheBackKeyThroughout) {
    startFade(1.5f);
    // Eighteen rounds of five frames make 90 frames, the whole 1.5 s. Input is sent both before
    // and after the swap, when different scenes are showing.
    for (int frame = 0; frame < 90; frame += 5) {
        tapAndBack();
        stepFrames(5);
    }
    // The counters never go down, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(outLayer->touches + outLayer->backs + inLayer->touches + inLayer->backs, 0);
    stepSeconds(0.2);
    ASSERT_EQ(running(), incoming);
    // The same input now arrives, which shows that the zeros above came from the transition and
    // not from layers that could not hear.
    tapAndBack();
    stepFrames(1);
    EXPECT_EQ(inLayer->touches, 1);
    EXPECT_EQ(inLayer->backs, 1);
}

TEST_F(RoundFadeTransitionTest, TheIncomingSceneRunsFromTheStart) {
    startFade(2.5f);
    double startedAt = engine::Director::getInstance()->getTime();
    inLayer->scheduleOnce(&Counter::tick, 0.1);
    stepSeconds(0.2);
    EXPECT_NEAR(inLayer->tickedAt - startedAt, 0.1, 1e-6);
    // At 0.2 s the swap at 1.25 s is still far off, so the timer has fired in a scene that is not
    // shown yet.
    EXPECT_FALSE(incoming->isVisible());
}

TEST_F(RoundFadeTransitionTest, HandsOverWithBothScenesRestored) {
    startFade(1.5f);
    stepSeconds(1.6);
    ASSERT_EQ(running(), incoming);
    EXPECT_TRUE(incoming->isVisible());
    EXPECT_EQ(incoming->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(incoming->getScaleX(), 1.0f);
    EXPECT_EQ(incoming->getRotation(), 0.0f);
    // The fixture's own reference makes it possible to ask the outgoing scene after it has been
    // replaced.
    EXPECT_FALSE(outgoing->isRunning());
    EXPECT_TRUE(traceHasInOrder({"scene RoundFadeTransition", "scene Counter"}));
}

TEST_F(RoundFadeTransitionTest, KeepsItsColourWithAlphaZeroAndDrawsTheSame) {
    EXPECT_EQ(startFade(1.5f, {200, 40, 10})->getColour(), (engine::Color4B{200, 40, 10, 0}));
    // Both runs are drawn at the same 0.5 s, so the hole has the same size and the colour is the
    // one thing that differs.
    stepSeconds(0.5);
    engine::RefPtr<engine::Texture> red(engine::Director::getInstance()->renderFrame());

    TearDown();
    SetUp();
    EXPECT_EQ(startFade(1.5f)->getColour(), (engine::Color4B{0, 0, 0, 0}));
    stepSeconds(0.5);
    engine::RefPtr<engine::Texture> black(engine::Director::getInstance()->renderFrame());
    // Each sixteenth pixel is compared in both directions, 48 by 64 or 3072 points, which is
    // enough to notice a tinted surround.
    for (int y = 0; y < 1024; y += 16)
        for (int x = 0; x < 768; x += 16) ASSERT_EQ(red->getPixel(x, y), black->getPixel(x, y));
}

// Stripes, so that what shows through the hole is seen to be the scene's.
engine::Texture* striped(Color4B a, Color4B b) {
    engine::Texture* t = engine::Texture::create(768, 1024);
    engine::CairoRenderer r(t);
    r.fillRect(engine::Rect(0, 0, 768, 1024), r.baseTransform(), a);
    // A stripe 9 wide starts every 24 units, so 32 of them cross the width and even a small hole
    // shows some edges.
    for (int x = 0; x < 768; x += 24) r.fillRect(engine::Rect(x, 0, 9, 1024), r.baseTransform(), b);
    return t;
}

TEST_F(RoundFadeTransitionTest, DrawsTheScenesOnlyInsideTheHoleWithTheSameFrames) {
    auto* under =
        engine::Sprite::createWithTexture(striped({30, 90, 160, 255}, {240, 200, 40, 255}));
    under->setPosition(384, 512);
    under->setScale(1.13f);  // scaled: drawn inside a clip, its samples may round differently
    outLayer->addChild(under);
    startFade(1.5f);
    auto* over =
        engine::Sprite::createWithTexture(striped({160, 30, 60, 255}, {20, 220, 120, 255}));
    over->setAnchorPoint({0, 0});
    inLayer->addChild(over);
    auto* director = engine::Director::getInstance();
    int compared = 0;
    // Frames 4 to 88 are compared, 22 in all. At frame 92 the hand-over has happened and the loop
    // breaks off; the check at the end makes sure that it did not do so early.
    for (int frame = 0; frame < 90; frame += 4) {
        stepFrames(4);
        if (running() != fade) break;
        engine::RefPtr<engine::Texture> quick(engine::Texture::create(768, 1024));
        {
            // The frame is copied because the next renderFrame may draw into the same texture.
            // Blending with one and zero writes the pixels as they are, alpha included, and the
            // inner block ends the renderer before the copy is read.
            engine::CairoRenderer copy(quick.get());
            copy.drawTexture(director->renderFrame(), engine::Rect(0, 0, 768, 1024),
                             copy.baseTransform(), {255, 255, 255, 255},
                             {engine::kBlendOne, engine::kBlendZero});
        }
        // The shortcuts are a setting of the whole renderer class, so they are switched on again
        // right after the one slow drawing, before anything is compared.
        engine::CairoRenderer::setShortcuts(false);
        engine::Texture* slow = director->renderFrame();
        engine::CairoRenderer::setShortcuts(true);
        const auto d = testing_support::compareFrames(*quick, *slow, 2);
        EXPECT_EQ(d.over, 0u) << "frame " << frame;
        EXPECT_LE(d.largest, 2) << "frame " << frame;
        ++compared;
    }
    EXPECT_GT(compared, 15);
}

TEST_F(RoundFadeTransitionTest, NeedsAnIncomingScene) {
    EXPECT_EQ(RoundFadeTransition::create(1.5f, nullptr), nullptr);
}

}  // namespace
