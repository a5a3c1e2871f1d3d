// The frame's shortcuts (pre-turned copies of turned pictures, nothing drawn under an opaque
// full-screen picture, one frame target drawn over again) must never show a stale picture:
// every change shows in the next frame, and a frame looks as it does drawn the long way.
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "cairo/CairoRenderer.h"
#include "cairo/DrawList.h"
#include "engine/Layer.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;
using testing_support::compareFrames;
using testing_support::EngineTest;
using testing_support::stepFrames;

namespace {

// A turned picture's copy is turned by up to an eighth of a degree less or more and placed up
// to a thirty-second of a pixel off: only pixels along its edges may differ, and not by much.
// Its outline here is about 360 pixels long.
constexpr int kLevels = 8;
constexpr size_t kEdgePixels = 400;
constexpr int kLargestOnAnEdge = 48;

Texture* filled(int w, int h, Color4B color, Color4B stripe) {
    Texture* t = Texture::create(w, h);
    CairoRenderer r(t);
    r.fillRect(Rect(0, 0, w, h), r.baseTransform(), color);
    r.fillRect(Rect(0, 0, w / 3.0f, h), r.baseTransform(), stripe);
    return t;
}

class FrameShortcutsTest : public EngineTest {
  public:
    void SetUp() override {
        EngineTest::SetUp();
        background =
            Sprite::createWithTexture(filled(768, 1024, {40, 90, 120, 255}, {60, 60, 60, 255}));
        background->setAnchorPoint({0, 0});
        scene->addChild(background);
        under = Sprite::createWithTexture(filled(100, 100, {255, 0, 0, 255}, {0, 0, 0, 255}));
        under->setPosition(100, 100);
        scene->addChild(under, -1);  // hidden under the background
        turned =
            Sprite::createWithTexture(filled(120, 60, {250, 200, 40, 255}, {20, 160, 60, 255}));
        turned->setPosition(400.3f, 500.6f);
        turned->setRotation(17.2f);
        scene->addChild(turned, 1);
        other = filled(120, 60, {90, 20, 200, 255}, {240, 240, 240, 255});
    }
    void TearDown() override {
        CairoRenderer::setShortcuts(true);
        EngineTest::TearDown();
    }
    // The frame as the director draws it, and the same state drawn without shortcuts.
    void drawBothWays(RefPtr<Texture>& quick, RefPtr<Texture>& slow) {
        stepFrames(1);  // so that the last frame's picture is drawn over, as in play
        CairoRenderer::setShortcuts(true);
        quick = Director::getInstance()->renderFrame();
        RefPtr<Texture> copy(Texture::create(768, 1024));
        {
            CairoRenderer r(copy.get());
            r.drawTexture(quick.get(), Rect(0, 0, 768, 1024), r.baseTransform(),
                          {255, 255, 255, 255}, {kBlendOne, kBlendZero});
        }
        quick = copy;
        CairoRenderer::setShortcuts(false);
        stepFrames(1);
        slow = Director::getInstance()->renderFrame();
        CairoRenderer::setShortcuts(true);
    }
    Sprite* background = nullptr;
    Sprite* under = nullptr;
    Sprite* turned = nullptr;
    RefPtr<Texture> other;
};

TEST_F(FrameShortcutsTest, EveryChangeShowsInTheNextFrameAsDrawnTheLongWay) {
    struct Case {
        const char* what;
        std::function<void(FrameShortcutsTest&)> change;
    };
    const Case kCases[] = {
        {"picture swap", [](FrameShortcutsTest& t) { t.turned->setTexture(t.other.get()); }},
        {"opacity", [](FrameShortcutsTest& t) { t.turned->setOpacity(120); }},
        {"colour",
         [](FrameShortcutsTest& t) {
             t.turned->setColor({255, 120, 120});
         }},
        {"move", [](FrameShortcutsTest& t) { t.turned->setPosition(410.8f, 480.1f); }},
        {"turn", [](FrameShortcutsTest& t) { t.turned->setRotation(40); }},
        {"scale", [](FrameShortcutsTest& t) { t.turned->setScale(1.3f); }},
        {"drawn into",
         [](FrameShortcutsTest& t) {
             CairoRenderer r(t.turned->getTexture());
             r.fillRect(Rect(60, 0, 60, 60), r.baseTransform(), {0, 0, 255, 255});
         }},
        {"background hidden", [](FrameShortcutsTest& t) { t.background->setVisible(false); }},
        {"background faded", [](FrameShortcutsTest& t) { t.background->setOpacity(200); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SetUp();
        RefPtr<Texture> before, slowBefore;
        for (int i = 0; i < 3; ++i) drawBothWays(before, slowBefore);  // copies are warm
        const auto warm = compareFrames(*before, *slowBefore, kLevels);
        EXPECT_LT(warm.over, kEdgePixels);
        EXPECT_LE(warm.largest, kLargestOnAnEdge);
        c.change(*this);
        RefPtr<Texture> after, slowAfter;
        drawBothWays(after, slowAfter);
        EXPECT_GT(compareFrames(*before, *after, 8).over, 50u) << "the change shows";
        const auto d = compareFrames(*after, *slowAfter, kLevels);
        EXPECT_LT(d.over, kEdgePixels);
        EXPECT_LE(d.largest, kLargestOnAnEdge);
        TearDown();
    }
    SetUp();
}

TEST_F(FrameShortcutsTest, WhatAnOpaqueFullScreenPictureCoversIsNotDrawnYetTheFrameIsTheSame) {
    turned->setRotation(0);  // nothing turned: the frames must agree to the pixel
    RefPtr<Texture> quick, slow;
    drawBothWays(quick, slow);
    EXPECT_EQ(compareFrames(*quick, *slow, 0).largest, 0);
    {
        RefPtr<Texture> target(Texture::create(768, 1024));
        CairoRenderer renderer(target.get());
        DrawList draws(renderer);
        scene->visit(draws, draws.baseTransform());
        EXPECT_EQ(draws.size(), 3u);
        EXPECT_EQ(draws.firstShown(), 1u) << "the square under the background is skipped";
        EXPECT_TRUE(draws.coversWholeFrame());
    }
    background->setOpacity(254);  // no longer opaque: what lies under it shows again
    under->setOpacity(255);
    drawBothWays(quick, slow);
    EXPECT_EQ(compareFrames(*quick, *slow, 0).largest, 0);
}

TEST_F(FrameShortcutsTest, TheFrameIsDrawnOverAgainAndNothingOfTheLastOneShowsThrough) {
    Director* director = Director::getInstance();
    Texture* first = director->renderFrame();
    stepFrames(1);  // the frame's release pool lets go of it
    EXPECT_EQ(director->renderFrame(), first) << "nobody held the last frame: it is drawn over";
    RefPtr<Texture> held(first);
    stepFrames(1);
    EXPECT_NE(director->renderFrame(), held.get()) << "a held frame is never drawn over";
    held = RefPtr<Texture>();
    stepFrames(1);
    // No opaque cover, a translucent box first: the last frame's pixels must not show through.
    background->setVisible(false);
    scene->addChild(LayerColor::create({0, 0, 0, 100}), -5);
    RefPtr<Texture> quick, slow;
    drawBothWays(quick, slow);  // drawn over the last frame, which showed the background
    EXPECT_LT(compareFrames(*quick, *slow, kLevels).over, kEdgePixels);
    EXPECT_LE(compareFrames(*quick, *slow, kLevels).largest, kLargestOnAnEdge);
}

}  // namespace
