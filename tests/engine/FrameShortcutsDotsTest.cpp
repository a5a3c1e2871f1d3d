// Small upright white-only pictures (particle dots) are stamped straight into the frame's pixels
// instead of through cairo: every pixel must stay within two levels of cairo's drawing, across
// dot sizes, places, tints, opacities and blends, over opaque and clear frames; pictures the game
// draws into itself (render textures) get cairo's pixels exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "CairoTexture.h"
#include "TestSupport.h"
#include "cairo/CairoRenderer.h"
#include "engine/Texture.h"

using namespace engine;
using testing_support::compareFrames;

namespace {

constexpr int kLargestDifference = 2;

// A white disc fading to clear at its rim, as the particle dots are.
Texture* softDot(int side) {
    Texture* t = Texture::create(side, side);
    cairo_surface_t* s = cairoSurface(*t);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* glow =
        cairo_pattern_create_radial(side / 2.0, side / 2.0, 0, side / 2.0, side / 2.0, side / 2.0);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0.02);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    cairo_destroy(cr);
    markTextureChanged(*t);
    return t;
}

Texture* background(bool opaque) {
    Texture* t = Texture::create(256, 256);
    if (!opaque) return t;
    CairoRenderer r(t);
    r.fillRect(Rect(0, 0, 256, 256), r.baseTransform(), {40, 90, 120, 255});
    r.fillRect(Rect(0, 0, 90, 256), r.baseTransform(), {200, 180, 20, 255});
    return t;
}

struct Case {
    const char* what;
    double smallest, largest;  // scale of the 32-pixel dot
    bool tinted;
    bool additive;
    bool opaqueFrame;
};

// Draws the same dots with the stamp and through cairo, and compares the frames.
testing_support::FrameDifference drawBothWays(const Case& c, Texture* dot) {
    RefPtr<Texture> quick(background(c.opaqueFrame)), slow(background(c.opaqueFrame));
    for (int pass = 0; pass < 2; ++pass) {
        CairoRenderer::setShortcuts(pass == 0);
        CairoRenderer r(pass == 0 ? quick.get() : slow.get());
        r.setStampsDots(true);  // as the director's frames do
        std::mt19937 random(7);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int i = 0; i < 600; ++i) {
            const double scale = c.smallest + (c.largest - c.smallest) * unit(random);
            const double x = -10 + 270 * unit(random), y = -10 + 270 * unit(random);
            const AffineTransform at{scale, 0, 0, scale, x, y};
            const Color4B color =
                c.tinted ? Color4B{static_cast<uint8_t>(random() % 256),
                                   static_cast<uint8_t>(random() % 256),
                                   static_cast<uint8_t>(random() % 256),
                                   static_cast<uint8_t>(1 + random() % 255)}
                         : Color4B{255, 255, 255, static_cast<uint8_t>(1 + random() % 255)};
            const BlendFunc blend = c.additive ? BlendFunc{kBlendSrcAlpha, kBlendOne}
                                               : BlendFunc{kBlendSrcAlpha, kBlendOneMinusSrcAlpha};
            r.drawTexture(dot, Rect(0, 0, 32, 32), r.baseTransform() * at, color, blend);
        }
    }
    CairoRenderer::setShortcuts(true);
    return compareFrames(*quick, *slow, 0);
}

// Pictures made here are autoreleased: the fixture's director drains them.
class FrameShortcutsDotsTest : public testing_support::EngineTest {};

}  // namespace

TEST_F(FrameShortcutsDotsTest, PicturesOtherThanFramesGetCairosPixels) {
    RefPtr<Texture> dot(softDot(32));
    RefPtr<Texture> quick(background(true)), slow(background(true));
    for (int pass = 0; pass < 2; ++pass) {
        CairoRenderer::setShortcuts(pass == 0);
        CairoRenderer r(pass == 0 ? quick.get() : slow.get());  // not a frame: no stamping
        for (int i = 0; i < 40; ++i)
            r.drawTexture(dot.get(), Rect(0, 0, 32, 32),
                          r.baseTransform() * AffineTransform{0.3, 0, 0, 0.3, 5.3 * i, 3.7 * i},
                          {200, 120, 40, 150}, kBlendAdditive);
    }
    CairoRenderer::setShortcuts(true);
    EXPECT_TRUE(testing_support::sameBytes(*quick, *slow));
}

TEST_F(FrameShortcutsDotsTest, StampedDotsStayWithinTwoLevelsOfCairo) {
    const Case kCases[] = {
        {"tiny tinted dots blended over", 0.1, 0.3, true, false, true},
        {"tinted dots added", 0.1, 0.5, true, true, true},
        {"white dots added", 0.1, 0.5, false, true, true},
        {"white dots blended over", 0.2, 0.9, false, false, true},
        {"tinted dots over a clear frame", 0.1, 0.5, true, false, false},
        {"dots at their largest stamped size", 1.0, 1.99, true, false, true},
    };
    RefPtr<Texture> dot(softDot(32));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const auto d = drawBothWays(c, dot.get());
        EXPECT_LE(d.largest, kLargestDifference);
    }
}
