// The frame's shortcuts (pre-turned copies of turned pictures, nothing drawn under an opaque
// full-screen picture, one frame target drawn over again) must never show a stale picture:
// every change shows in the next frame, and a frame looks as it does drawn the long way.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CairoTexture.h"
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
        quick = testing_support::copyOf(*quick);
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

Texture* oneColour(Color4B pixel) {
    Texture* t = Texture::create(10, 10);
    CairoRenderer r(t);
    r.clear({pixel.r / 255.0f, pixel.g / 255.0f, pixel.b / 255.0f, pixel.a / 255.0f});
    return t;
}

// A canvas with something on it to erase or draw over, stamped with `stamp` as the hair
// trimmer stamps its brush: scaled, at fractional places.
RefPtr<Texture> stamped(Texture* stamp, const Rect& part, Color4B color, BlendFunc blend) {
    RefPtr<Texture> canvas(filled(300, 200, {30, 120, 200, 255}, {200, 40, 40, 160}));
    CairoRenderer r(canvas.get());
    const float scales[][2] = {{15, 15}, {1, 1}, {2.37f, 0.61f}, {-3, 2}, {0.3f, 0.3f}};
    float x = 3.3f;
    for (const auto& scale : scales) {
        const AffineTransform place =
            r.baseTransform() * AffineTransform{scale[0], 0, 0, scale[1], x, 40.7f};
        r.drawTexture(stamp, part, place, color, blend);
        x += 57.45f;
    }
    return canvas;
}

// Pictures made here are autoreleased: the fixture's director drains them.
class OneColourPictureTest : public EngineTest {};

TEST_F(OneColourPictureTest, DrawsAsABoxWithTheSamePixelsAsResamplingIt) {
    struct Case {
        const char* what;
        Color4B pixel;
        Color4B color;
        BlendFunc blend;
        Rect part;
    };
    const Rect whole(0, 0, 10, 10);
    const Case kCases[] = {
        {"erase, opaque white (the hair brush)",
         {255, 255, 255, 255},
         {255, 255, 255, 255},
         {kBlendZero, kBlendOneMinusSrcAlpha},
         whole},
        {"over, translucent colour",
         {200, 100, 50, 128},
         {255, 255, 255, 255},
         kBlendNormal,
         whole},
        {"over, faded", {20, 200, 90, 255}, {255, 255, 255, 120}, kBlendNormal, whole},
        {"additive", {90, 60, 30, 200}, {255, 255, 255, 255}, kBlendAdditive, whole},
        {"copy (unbounded)",
         {10, 20, 250, 77},
         {255, 255, 255, 255},
         {kBlendOne, kBlendZero},
         whole},
        {"a part", {255, 255, 0, 255}, {255, 255, 255, 255}, kBlendNormal, Rect(2, 3, 5, 4)},
        {"copy of clear", {0, 0, 0, 0}, {255, 255, 255, 255}, {kBlendOne, kBlendZero}, whole},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        RefPtr<Texture> stamp(oneColour(c.pixel));
        uint32_t argb = 0;
        ASSERT_TRUE(isOneColour(*stamp, argb));
        CairoRenderer::setShortcuts(true);
        RefPtr<Texture> quick = stamped(stamp.get(), c.part, c.color, c.blend);
        CairoRenderer::setShortcuts(false);
        RefPtr<Texture> slow = stamped(stamp.get(), c.part, c.color, c.blend);
        CairoRenderer::setShortcuts(true);
        EXPECT_TRUE(testing_support::sameBytes(*quick, *slow));
        EXPECT_GT(
            compareFrames(*quick, *filled(300, 200, {30, 120, 200, 255}, {200, 40, 40, 160}), 0)
                .over,
            0u)
            << "the stamps show";
    }
}

TEST_F(OneColourPictureTest, APictureDrawnIntoIsCheckedAgain) {
    RefPtr<Texture> stamp(oneColour({255, 255, 255, 255}));
    uint32_t argb = 0;
    EXPECT_TRUE(isOneColour(*stamp, argb));
    EXPECT_EQ(argb, 0xFFFFFFFFu);
    {
        CairoRenderer r(stamp.get());
        r.fillRect(Rect(0, 0, 3, 10), r.baseTransform(), {0, 0, 0, 255});
    }
    EXPECT_FALSE(isOneColour(*stamp, argb));
    RefPtr<Texture> quick =
        stamped(stamp.get(), Rect(0, 0, 10, 10), {255, 255, 255, 255}, kBlendNormal);
    CairoRenderer::setShortcuts(false);
    RefPtr<Texture> slow =
        stamped(stamp.get(), Rect(0, 0, 10, 10), {255, 255, 255, 255}, kBlendNormal);
    CairoRenderer::setShortcuts(true);
    EXPECT_TRUE(testing_support::sameBytes(*quick, *slow));
}

// A picture with a wide clear border, as most props and overlays have: drawn upright and
// unscaled, only its visible box is drawn, with the same pixels as drawing it whole (scaled, it
// is drawn whole).
Texture* framedPicture(int w, int h) {
    Texture* t = Texture::create(w, h);
    cairo_surface_t* s = cairoSurface(*t);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0.9, 0.4, 0.1, 0.8);
    cairo_arc(cr, w * 0.45, h * 0.55, w * 0.2, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.1, 0.3, 0.9, 1);
    cairo_rectangle(cr, w * 0.3, h * 0.3, w * 0.25, 3);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    cairo_surface_mark_dirty(s);
    return t;  // as loaded: never drawn into through the engine
}

class VisibleBoxTest : public EngineTest {};

TEST_F(VisibleBoxTest, AnUprightPictureIsDrawnOverItsVisibleBoxWithTheSamePixels) {
    RefPtr<Texture> picture(framedPicture(90, 70));
    RefPtr<Texture> clear(Texture::create(40, 40));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(visibleBox(*picture, x0, y0, x1, y1));
    EXPECT_GT(x0, 10);
    EXPECT_LT(x1, 80);
    struct Case {
        const char* what;
        Color4B color;
        BlendFunc blend;
        Rect part;
    };
    const Case kCases[] = {
        {"over", {255, 255, 255, 255}, kBlendNormal, Rect(0, 0, 90, 70)},
        {"faded", {255, 255, 255, 140}, kBlendNormal, Rect(0, 0, 90, 70)},
        {"tinted", {120, 255, 60, 255}, kBlendNormal, Rect(0, 0, 90, 70)},
        {"additive", {255, 255, 255, 255}, kBlendAdditive, Rect(0, 0, 90, 70)},
        {"erase", {255, 255, 255, 255}, {kBlendZero, kBlendOneMinusSrcAlpha}, Rect(0, 0, 90, 70)},
        {"a part", {255, 255, 255, 255}, kBlendNormal, Rect(20, 10, 50, 40)},
        {"a part of the border", {255, 255, 255, 255}, kBlendNormal, Rect(0, 0, 12, 70)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CairoRenderer::setShortcuts(true);
        RefPtr<Texture> quick = stamped(picture.get(), c.part, c.color, c.blend);
        CairoRenderer::setShortcuts(false);
        RefPtr<Texture> slow = stamped(picture.get(), c.part, c.color, c.blend);
        CairoRenderer::setShortcuts(true);
        EXPECT_TRUE(testing_support::sameBytes(*quick, *slow));
    }
    // Drawn into, a picture is drawn whole again: its box would have to be searched anew.
    {
        CairoRenderer r(picture.get());
        r.fillRect(Rect(0, 0, 5, 5), r.baseTransform(), {0, 255, 0, 255});
    }
    EXPECT_FALSE(visibleBox(*picture, x0, y0, x1, y1));
    RefPtr<Texture> quick =
        stamped(picture.get(), Rect(0, 0, 90, 70), {255, 255, 255, 255}, kBlendNormal);
    CairoRenderer::setShortcuts(false);
    RefPtr<Texture> slow =
        stamped(picture.get(), Rect(0, 0, 90, 70), {255, 255, 255, 255}, kBlendNormal);
    CairoRenderer::setShortcuts(true);
    EXPECT_TRUE(testing_support::sameBytes(*quick, *slow));
    // A clear picture draws nothing at all, as it always looked.
    EXPECT_TRUE(testing_support::sameBytes(
        *stamped(clear.get(), Rect(0, 0, 40, 40), {255, 255, 255, 255}, kBlendNormal),
        *filled(300, 200, {30, 120, 200, 255}, {200, 40, 40, 160})));
}

// An opaque picture with a small clear disc and an antialiased rim, as the round fade's mask.
Texture* maskWithAHole(int w, int h, double radius) {
    Texture* t = Texture::create(w, h);
    cairo_surface_t* s = cairoSurface(*t);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_arc(cr, w / 2.0, h / 2.0, radius, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    cairo_surface_mark_dirty(s);
    return t;  // as loaded
}

class FramedPictureTest : public EngineTest {};

TEST_F(FramedPictureTest, FindsTheFramesColourTheOddBoxAndTheClearSquareInIt) {
    RefPtr<Texture> mask(maskWithAHole(200, 260, 20));
    FramedBox frame;
    ASSERT_TRUE(framedBox(*mask, frame));
    EXPECT_EQ(frame.argb, 0xFF000000u);
    EXPECT_EQ(frame.x0, 80);
    EXPECT_EQ(frame.x1, 120);
    EXPECT_EQ(frame.y0, 110);
    EXPECT_EQ(frame.y1, 150);
    // The disc's inscribed square is about 28 pixels wide.
    EXPECT_GE(frame.clearX1 - frame.clearX0, 24);
    EXPECT_LE(frame.clearX1 - frame.clearX0, 30);
    EXPECT_EQ(frame.clearX1 - frame.clearX0, frame.clearY1 - frame.clearY0);
    // A picture that is mostly not its corner's colour, or whose corner is see-through, is not.
    RefPtr<Texture> wide(maskWithAHole(100, 100, 45));
    EXPECT_FALSE(framedBox(*wide, frame));
    RefPtr<Texture> clear(framedPicture(90, 70));
    EXPECT_FALSE(framedBox(*clear, frame));
    // Drawn into, it is searched no more.
    {
        CairoRenderer r(mask.get());
        r.fillRect(Rect(0, 0, 5, 5), r.baseTransform(), {0, 255, 0, 255});
    }
    EXPECT_FALSE(framedBox(*mask, frame));
}

// The frame's colour is filled as a box and the clear square is skipped; only the ring is
// resampled, its samples started from its own edges: at most 2 levels differ on any pixel.
TEST_F(FramedPictureTest, IsDrawnInPartsWithinTwoLevelsOfDrawingItWhole) {
    constexpr int kLargest = 2;
    RefPtr<Texture> mask(maskWithAHole(80, 106, 4));
    const float kScales[][2] = {{1, 1}, {17, 17}, {5.37f, 5.37f}, {1.9f, -2.3f}, {0.6f, 0.6f}};
    const float kPlaces[][2] = {{150.3f, 100.6f}, {140, 95}, {20.7f, 180.2f}};
    int compared = 0;
    for (const auto& scale : kScales) {
        for (const auto& place : kPlaces) {
            SCOPED_TRACE(testing::Message() << "scale " << scale[0] << " at " << place[0]);
            auto draw = [&] {
                RefPtr<Texture> canvas(filled(300, 200, {30, 120, 200, 255}, {200, 40, 40, 160}));
                CairoRenderer r(canvas.get());
                const AffineTransform at =
                    r.baseTransform() *
                    AffineTransform{scale[0], 0, 0, scale[1], place[0], place[1]} *
                    AffineTransform{1, 0, 0, 1, -40, -53};
                r.drawTexture(mask.get(), Rect(0, 0, 80, 106), at, {255, 255, 255, 255},
                              kBlendNormal);
                return canvas;
            };
            CairoRenderer::setShortcuts(true);
            RefPtr<Texture> quick = draw();
            CairoRenderer::setShortcuts(false);
            RefPtr<Texture> slow = draw();
            CairoRenderer::setShortcuts(true);
            EXPECT_LE(compareFrames(*quick, *slow, kLargest).largest, kLargest);
            ++compared;
        }
    }
    EXPECT_EQ(compared, 15);
    // The shortcut was taken: the picture is one.
    FramedBox frame;
    EXPECT_TRUE(framedBox(*mask, frame));
}

}  // namespace
