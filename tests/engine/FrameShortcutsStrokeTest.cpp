// The hair trimmer's erase stamps leave out the pixels the erase just before left clear: a
// canvas stroked with the brush must come out byte for byte as stroked the long way, whatever
// the stroke does between its stamps (pauses, frames, clears, other draws).
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "CairoTexture.h"
#include "TestSupport.h"
#include "cairo/CairoRenderer.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

constexpr int kWide = 420, kHigh = 360;

// Every pixel its own premultiplied colour and alpha (a third of them opaque), so that a pixel
// erased a level differently, or not at all, shows.
Texture* speckled(int w, int h) {
    Texture* t = Texture::create(w, h);
    cairo_surface_t* s = cairoSurface(*t);
    // Cairo asks for a flush before an image's pixels are touched directly.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    // The stride is in bytes and may exceed four times the width, so rows are found through the
    // byte pointer.
    const int stride = cairo_image_surface_get_stride(s);
    // The seed is fixed, so each call with the same size gives the same picture. The quick, slow
    // and untouched canvases can be compared only because they start out equal.
    uint32_t seed = 20261228;
    auto next = [&](uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        // The low eight bits are dropped because they repeat after short periods in a generator
        // that wraps at 32 bits. The result lies in 0 to below - 1.
        return (seed >> 8) % below;
    };
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            // Alpha is at least 1, so no pixel starts out clear. Each colour is drawn from 0 to a,
            // as premultiplied pixels require: an alpha of 100 allows colours of 0 to 100.
            const uint32_t a = next(3) == 0 ? 255 : 1 + next(255);
            row[x] = a << 24 | next(a + 1) << 16 | next(a + 1) << 8 | next(a + 1);
        }
    }
    markTextureChanged(*t);
    return t;
}

Texture* oneColour(Color4F colour) {
    Texture* t = Texture::create(10, 10);
    CairoRenderer r(t);
    r.clear(colour);
    return t;
}

// What a stroke does, one finger move (or something else) at a time.
struct Stroke {
    // Not owned: strokeCanvas holds the references while the stroke plays.
    RenderTexture* canvas = nullptr;
    Sprite* brush = nullptr;
    Sprite* other = nullptr;  // a translucent picture drawn over the canvas now and then
    // Where the finger was last; the next move starts here.
    Vec2 at;

    // As the trimmer does it: one stamp per unit from the finger back towards where it was.
    void move(Vec2 to, bool ownFrame = true) {
        // A move of (41.3, 29.77) is about 50.9 long and gives 50 stamps: the first at the finger,
        // the last about 96% of the way back, none at the old place itself. The place is updated
        // even when a move is too short to stamp, so short moves do not add up. With ownFrame
        // false the caller must have begun the canvas.
        const Vec2 from = at;
        at = to;
        const float d = to.distance(from);
        if (ownFrame) canvas->begin();
        if (d > 1) {
            const int n = static_cast<int>(d);
            for (int i = 0; i < n; ++i) {
                brush->setPosition(to + (from - to) * (i / d));
                canvas->drawNode(brush);
            }
        }
        if (ownFrame) canvas->end();
    }
    void moveBy(Vec2 step, int times) {
        for (int i = 0; i < times; ++i) move(at + step);
    }
    // Must be called between the canvas' begin and end.
    void drawOther(Vec2 where) {
        other->setPosition(where);
        canvas->drawNode(other);
    }
};

struct StrokeCase {
    const char* what;
    // The brush picture is 10 pixels wide, so a scale of 15 makes a box of 150 pixels and 0.12 one
    // of 1.2.
    float brushScale;
    Color4F brushColour;
    std::function<void(Stroke&)> play;
};

const Color4F kWhite{1, 1, 1, 1};

// The canvas after `c` played, with the frame's shortcuts on or off.
RefPtr<Texture> strokeCanvas(const StrokeCase& c, bool shortcuts) {
    CairoRenderer::setShortcuts(shortcuts);
    RefPtr<RenderTexture> canvas(RenderTexture::create(kWide, kHigh));
    RefPtr<Sprite> picture(Sprite::createWithTexture(speckled(kWide, kHigh)));
    picture->setPosition(kWide / 2.0f, kHigh / 2.0f);
    canvas->begin();
    canvas->drawNode(picture.get());
    canvas->end();
    RefPtr<Sprite> brush(Sprite::createWithTexture(oneColour(c.brushColour)));
    brush->setScale(c.brushScale);
    // What is there is multiplied by one minus the brush's alpha. Opaque white clears a fully
    // covered pixel at once, while a partly covered edge pixel keeps a share and loses more with
    // the next stamp over it.
    brush->setBlendFunc({kBlendZero, kBlendOneMinusSrcAlpha});
    RefPtr<Sprite> other(Sprite::createWithTexture(speckled(60, 50)));
    other->setOpacity(200);
    Stroke stroke{canvas.get(), brush.get(), other.get(), {80.37f, 90.71f}};
    c.play(stroke);
    RefPtr<Texture> copy(Texture::create(kWide, kHigh));
    {
        CairoRenderer r(copy.get());
        // One and zero replace the copy's pixels outright, so alpha and cleared pixels come across
        // as they are.
        r.drawTexture(canvas->getTexture(), Rect(0, 0, kWide, kHigh), r.baseTransform(),
                      {255, 255, 255, 255}, {kBlendOne, kBlendZero});
    }
    CairoRenderer::setShortcuts(true);
    return copy;
}

class ErasedStrokeTest : public EngineTest {
  protected:
    void TearDown() override {
        CairoRenderer::setShortcuts(true);
        EngineTest::TearDown();
    }
};

TEST_F(ErasedStrokeTest, AStrokeErasesTheSameBytesAsStampingEveryBoxWhole) {
    const StrokeCase kCases[] = {
        {"slow, to the right", 15, kWhite,
         [](Stroke& s) {
             // Steps of about 1.37 give one stamp each, which uncovers just a thin strip beyond
             // the box before it.
             s.moveBy({1.37f, 0.11f}, 60);
         }},
        {"fast diagonal", 15, kWhite,
         [](Stroke& s) {
             s.moveBy({41.3f, 29.77f}, 6);
         }},
        {"up, then back down", 15, kWhite,
         [](Stroke& s) {
             s.moveBy({0.2f, 23.9f}, 8);
             // The way back crosses pixels cleared several frames earlier, not just by the stamp
             // before.
             s.moveBy({-0.45f, -31.3f}, 5);
         }},
        {"to the left and down, steep", 15, kWhite,
         [](Stroke& s) {
             s.at = {390.6f, 330.2f};
             s.moveBy({-7.1f, -19.45f}, 12);
         }},
        {"with pauses", 15, kWhite,
         [](Stroke& s) {
             s.moveBy({12.4f, 3.3f}, 4);
             s.moveBy({0.3f, 0.2f}, 5);  // under a unit: no stamps
             s.move(s.at);               // the finger holds still
             s.moveBy({-9.9f, 14.2f}, 4);
         }},
        {"many moves in one frame", 15, kWhite,
         [](Stroke& s) {
             s.canvas->begin();
             for (int i = 0; i < 10; ++i) s.move(s.at + Vec2{8.3f, 6.1f}, false);
             s.canvas->end();
         }},
        {"a clear between frames", 15, kWhite,
         [](Stroke& s) {
             s.moveBy({17.2f, 8.8f}, 4);
             // Erased pixels are filled again here, so the next stamp has to erase its whole box.
             s.canvas->clear(0.2f, 0.5f, 0.7f, 0.9f);
             s.moveBy({-3.3f, 1.1f}, 6);
         }},
        {"a clear between stamps", 15, kWhite,
         [](Stroke& s) {
             s.canvas->begin();
             s.move(s.at + Vec2{19.6f, 4.2f}, false);
             s.canvas->clear(0.6f, 0.1f, 0.3f, 0.8f);
             s.move(s.at + Vec2{2.7f, 0.9f}, false);
             s.canvas->end();
         }},
        {"another draw between stamps", 15, kWhite,
         [](Stroke& s) {
             s.canvas->begin();
             s.move(s.at + Vec2{15.3f, 9.4f}, false);
             // The picture is 60 by 50 and lands in the middle of the box just cleared, so the
             // stamps after it must erase there again.
             s.drawOther(s.at);
             s.move(s.at + Vec2{1.6f, 1.2f}, false);
             s.canvas->end();
         }},
        {"another draw between frames", 15, kWhite,
         [](Stroke& s) {
             s.moveBy({15.3f, 9.4f}, 3);
             s.canvas->begin();
             s.drawOther(s.at);
             s.canvas->end();
             s.moveBy({1.6f, 1.2f}, 3);
         }},
        {"the picture drawn into outside the canvas", 15, kWhite,
         [](Stroke& s) {
             s.moveBy({15.3f, 9.4f}, 3);
             {
                 // This draw goes through a renderer of its own, not through the canvas' begin and
                 // end, and still has to be noticed.
                 CairoRenderer r(s.canvas->getTexture());
                 r.fillRect(Rect(0, 0, kWide, kHigh), r.baseTransform(), {90, 30, 160, 230});
             }
             s.moveBy({1.6f, 1.2f}, 3);
         }},
        {"over the canvas' edges", 15, kWhite,
         [](Stroke& s) {
             // The box reaches from -115.3 to 34.7 across, so most of it lies off the canvas.
             // Setting `at` jumps the finger without stamping.
             s.at = {-40.3f, 20.6f};
             s.moveBy({9.7f, -13.1f}, 5);
             s.at = {kWide + 30.2f, kHigh - 10.4f};
             s.moveBy({-6.2f, 11.9f}, 6);
         }},
        {"a brush of a fractional size", 17.63f, kWhite,
         [](Stroke& s) {
             // The box is 176.3 pixels wide, so its opposite edges fall at different fractions of
             // a pixel; at 150 they share one.
             s.moveBy({5.55f, 7.71f}, 12);
         }},
        {"a small brush", 1.9f, kWhite,
         [](Stroke& s) {
             s.moveBy({2.3f, 1.7f}, 20);
         }},
        {"a brush of a pixel and a bit (cairo draws its strips)", 0.12f, kWhite,
         [](Stroke& s) {
             // A box 1.2 pixels wide may cover no pixel column whole: from 0.3 to 1.5 it touches
             // two, both in part.
             s.moveBy({2.6f, 1.4f}, 30);
         }},
        {"a brush of two pixels and a bit", 0.23f, kWhite,
         [](Stroke& s) {
             s.moveBy({2.6f, 1.4f}, 30);
         }},
        {"a brush of three pixels and a bit", 0.31f, kWhite,
         [](Stroke& s) {
             s.moveBy({1.9f, -1.3f}, 30);
         }},
        {"a translucent brush",
         15,
         {1, 1, 1, 0.7f},
         [](Stroke& s) {
             // One stamp leaves about 0.3 of a pixel and two about 0.09, so a stamped pixel is not
             // clear yet and must be erased again.
             s.moveBy({6.1f, 3.2f}, 8);
         }},
    };
    // The same canvas with no stroke on it, to tell that each case erased something.
    const RefPtr<Texture> untouched = strokeCanvas({"nothing", 15, kWhite, [](Stroke&) {}}, false);
    for (const StrokeCase& c : kCases) {
        SCOPED_TRACE(c.what);
        RefPtr<Texture> quick = strokeCanvas(c, true);
        RefPtr<Texture> slow = strokeCanvas(c, false);
        EXPECT_TRUE(testing_support::sameBytes(*quick, *slow));
        EXPECT_FALSE(testing_support::sameBytes(*quick, *untouched)) << "the stroke shows";
    }
}

// Every edge and corner erased as cairo erases it, whatever the box's fractions: thousands of
// small boxes, each in a cell of its own, at pseudo-random sizes and places.
TEST_F(ErasedStrokeTest, BoxesOfAnyFractionsEraseTheSameBytes) {
    RefPtr<Texture> brush(oneColour(kWhite));
    // The seed is passed by value, so the quick and the slow run replay the same boxes.
    auto erased = [&](bool shortcuts, uint32_t seed) {
        CairoRenderer::setShortcuts(shortcuts);
        RefPtr<Texture> canvas(speckled(kWide, kHigh));
        CairoRenderer r(canvas.get());
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            // 24 bits fit a float exactly, which keeps the result below 1.
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        constexpr int kCell = 12;
        // 35 by 30 cells make 1050 boxes a run. No two overlap, so a differing pixel comes from a
        // single erase.
        for (int cy = 0; cy + kCell <= kHigh; cy += kCell)
            for (int cx = 0; cx + kCell <= kWide; cx += kCell) {
                const float sx = 0.12f + 0.85f * next(), sy = 0.12f + 0.85f * next();
                // Boxes are 1.2 to 9.7 pixels a side and the offset is limited to the room left: a
                // 5 pixel box starts 0 to 7 pixels into its cell.
                const float x = cx + next() * (kCell - 10 * sx),
                            y = cy + next() * (kCell - 10 * sy);
                r.drawTexture(brush.get(), Rect(0, 0, 10, 10),
                              r.baseTransform() * AffineTransform{sx, 0, 0, sy, x, y},
                              {255, 255, 255, 255}, {kBlendZero, kBlendOneMinusSrcAlpha});
            }
        CairoRenderer::setShortcuts(true);
        return canvas;
    };
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        RefPtr<Texture> quick = erased(true, seed);
        RefPtr<Texture> slow = erased(false, seed);
        EXPECT_TRUE(testing_support::sameBytes(*quick, *slow));
    }
}

// The pixels an erase left clear are known only until the next draw of any kind.
TEST_F(ErasedStrokeTest, WhatAnEraseLeftClearIsForgottenAtTheNextOtherDraw) {
    RefPtr<Texture> canvas(speckled(kWide, kHigh));
    RefPtr<Texture> brush(oneColour(kWhite));
    CairoRenderer r(canvas.get());
    // The box runs from 100.4 to 250.4 across, so the pixels covered whole are 101 to 249 and x1,
    // being exclusive, is 250. Down, 120.6 to 270.6 also holds 149 whole pixels, and only that
    // height is checked, not where it starts.
    const AffineTransform stamp = r.baseTransform() * AffineTransform{15, 0, 0, 15, 100.4f, 120.6f};
    r.drawTexture(brush.get(), Rect(0, 0, 10, 10), stamp, {255, 255, 255, 255},
                  {kBlendZero, kBlendOneMinusSrcAlpha});
    const CairoRenderer::PixelBox cleared = r.clearedBox();
    EXPECT_EQ(cleared.x0, 101);
    EXPECT_EQ(cleared.x1, 250);
    EXPECT_EQ(cleared.y1 - cleared.y0, 149);
    // One pixel in the corner, far from the cleared box: the record is dropped at any draw, not
    // just at one that overlaps it.
    r.fillRect(Rect(0, 0, 1, 1), r.baseTransform(), {255, 0, 0, 255});
    EXPECT_TRUE(r.clearedBox().empty());
}

}  // namespace
