// An upright unscaled picture with a large clear middle (a full-screen frame overlay, such as the
// red warning frame) is drawn without its middle: the frame must be the same to the pixel, faded
// or not, at whole and fractional places, tinted or not, blended over or added.
#include <gtest/gtest.h>

#include <string>

#include "CairoTexture.h"
#include "TestSupport.h"
#include "cairo/CairoRenderer.h"
#include "engine/Texture.h"

using namespace engine;
using testing_support::compareFrames;

namespace {

// A soft-edged frame with a rounded clear middle and a few marks inside its border, as loaded
// from a file.
Texture* frameOverlay(int w, int h) {
    Texture* t = Texture::create(w, h);
    cairo_t* cr = cairo_create(cairoSurface(*t));
    cairo_set_source_rgba(cr, 0.9, 0.3, 0.3, 0.8);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    const double r = 30, x0 = 40, y0 = 50, x1 = w - 45, y1 = h - 60;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
    cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_rectangle(cr, w / 2.0 - 40, h - 30, 80, 12);
    cairo_fill(cr);
    cairo_destroy(cr);
    markTextureChanged(*t);
    const std::string path = ::testing::TempDir() + "/wardlark-frame-overlay.png";
    EXPECT_TRUE(t->saveToPNG(path));
    return Texture::createFromPNG(path);
}

Texture* scenery() {
    Texture* t = Texture::create(320, 400);
    CairoRenderer r(t);
    r.fillRect(Rect(0, 0, 320, 400), r.baseTransform(), {40, 90, 120, 255});
    r.fillRect(Rect(0, 0, 110, 400), r.baseTransform(), {200, 180, 20, 255});
    r.fillRect(Rect(60, 100, 200, 50), r.baseTransform(), {20, 200, 90, 140});
    return t;
}

// Pictures made here are autoreleased: the fixture's director drains them.
class FrameShortcutsHoleTest : public testing_support::EngineTest {};

}  // namespace

TEST_F(FrameShortcutsHoleTest, AnOverlaysClearMiddleIsLeftOutAndTheFrameIsTheSame) {
    struct Case {
        const char* what;
        double x, y;
        Color4B color;
        BlendFunc blend;
    };
    const Case kCases[] = {
        {"in place", 0, 0, {255, 255, 255, 255}, kBlendNormal},
        {"faded", 0, 0, {255, 255, 255, 186}, kBlendNormal},
        {"faded, at a fractional place", 3.3, -7.6, {255, 255, 255, 77}, kBlendNormal},
        {"tinted and faded", -12, 5, {120, 255, 40, 200}, kBlendNormal},
        {"added", 1.5, 2.25, {255, 255, 255, 150}, kBlendAdditive},
        {"mostly off the frame", 250, 300, {255, 255, 255, 255}, kBlendNormal},
    };
    RefPtr<Texture> overlay(frameOverlay(320, 400));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(clearHole(*overlay, x0, y0, x1, y1));
    EXPECT_GT((x1 - x0) * (y1 - y0), 320 * 400 * 2 / 5) << "the clear middle is found";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        RefPtr<Texture> quick(scenery()), slow(scenery());
        for (int pass = 0; pass < 2; ++pass) {
            CairoRenderer::setShortcuts(pass == 0);
            CairoRenderer r(pass == 0 ? quick.get() : slow.get());
            r.drawTexture(overlay.get(), Rect(0, 0, 320, 400),
                          r.baseTransform() * AffineTransform{1, 0, 0, 1, c.x, c.y}, c.color,
                          c.blend);
        }
        CairoRenderer::setShortcuts(true);
        EXPECT_EQ(compareFrames(*quick, *slow, 0).largest, 0);
        EXPECT_GT(compareFrames(*quick, *scenery(), 0).over, 1000u) << "the overlay shows";
    }
}

TEST_F(FrameShortcutsHoleTest, APictureWithoutALargeClearMiddleHasNoHole) {
    RefPtr<Texture> solid(scenery());
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    RefPtr<Texture> loaded(Texture::create(64, 64));  // all clear: the whole picture
    ASSERT_TRUE(clearHole(*loaded, x0, y0, x1, y1));
    EXPECT_EQ((x1 - x0) * (y1 - y0), 64 * 64);
    EXPECT_FALSE(clearHole(*solid, x0, y0, x1, y1)) << "drawn into: not searched";
}
