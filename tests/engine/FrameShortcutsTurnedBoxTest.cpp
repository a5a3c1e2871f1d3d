// A turned picture with a clear border (a swaying tree, a title) is resampled over its visible
// box only: the frame looks as it does with the whole picture resampled, to within
// kTurnedBoxLevels on any channel (the game's own screens come out identical: see
// FrameShortcutsScriptsTest).
#include <gtest/gtest.h>

#include <cmath>

#include "CairoTexture.h"
#include "TestSupport.h"
#include "cairo/CairoRenderer.h"
#include "engine/Texture.h"

using namespace engine;
using testing_support::compareFrames;
using testing_support::EngineTest;

namespace {

// A tree: a soft crown and a hard trunk inside a wide clear border, as loaded.
Texture* tree(int w, int h, bool whiteOnly) {
    // The picture is drawn in fractions of its size, so any w and h keep a clear margin. For the
    // 80 by 120 tree the crown is a circle about (40, 42) with radius 24, spanning x 16 to 64, and
    // the trunk spans x 36 to 44 and y 72 to 108.
    Texture* t = Texture::create(w, h);
    cairo_surface_t* s = cairoSurface(*t);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, whiteOnly ? 1 : 0.2, whiteOnly ? 1 : 0.7, whiteOnly ? 1 : 0.3, 0.9);
    cairo_arc(cr, w * 0.5, h * 0.35, w * 0.3, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, whiteOnly ? 1 : 0.5, whiteOnly ? 1 : 0.3, whiteOnly ? 1 : 0.1, 1);
    cairo_rectangle(cr, w * 0.45, h * 0.6, w * 0.1, h * 0.3);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    cairo_surface_mark_dirty(s);
    return t;
}

// Each call builds a fresh canvas, so the two passes being compared start from the same pixels and
// the last check has an unpainted one to compare with.
Texture* meadow() {
    Texture* t = Texture::create(300, 220);
    CairoRenderer r(t);
    r.fillRect(Rect(0, 0, 300, 220), r.baseTransform(), {90, 160, 70, 255});
    r.fillRect(Rect(0, 0, 300, 50), r.baseTransform(), {0, 0, 0, 0});
    return t;
}

class TurnedBoxTest : public EngineTest {
  protected:
    // The switch is static and would outlast the test, so it is put back on here even if the body
    // ends early.
    void TearDown() override {
        CairoRenderer::setShortcuts(true);
        EngineTest::TearDown();
    }
};

TEST_F(TurnedBoxTest, ATurnedPictureDrawnFromItsVisibleBoxLooksAsDrawnWhole) {
    RefPtr<Texture> green(tree(80, 120, false));
    RefPtr<Texture> white(tree(60, 90, true));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Without a real border around the picture the comparison would prove nothing. The crown's
    // left edge is at 80 * 0.5 - 80 * 0.3 = 16, which leaves room above the limit of 10.
    ASSERT_TRUE(visibleBox(*green, x0, y0, x1, y1));
    ASSERT_GT(x0, 10);
    struct Case {
        const char* what;
        Texture* picture;
        Color4B color;
        BlendFunc blend;
    };
    const Case kCases[] = {
        {"over", green.get(), {255, 255, 255, 255}, kBlendNormal},
        {"faded", green.get(), {255, 255, 255, 150}, kBlendNormal},
        {"tinted", green.get(), {255, 200, 120, 255}, kBlendNormal},
        {"additive", green.get(), {255, 255, 255, 255}, kBlendAdditive},
        {"white only, tinted (a mask)", white.get(), {250, 120, 40, 200}, kBlendNormal},
    };
    // Angles of a sway, scales (mirrored too) and places, whole and fractional.
    const double kAngles[] = {0.3, -4.7, 10, 15, 37.5, 90, 181};
    const double kScales[][2] = {{1, 1}, {1.1, 1.1}, {0.63, 0.7}, {-1, 1}, {2.4, 2.4}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Paints all 35 pairs of angle and scale on one canvas, under whichever shortcut setting
        // is in force when it is called.
        auto draw = [&] {
            RefPtr<Texture> canvas(meadow());
            CairoRenderer r(canvas.get());
            // The step of 47.37 gives each picture another fractional place, and fmod wraps it
            // back onto the canvas: the eighth x is 341.89, which lands at 41.89 across and 30.6 +
            // 1.89 = 32.49 up or down.
            double x = 10.3;
            for (double angle : kAngles) {
                for (const auto& scale : kScales) {
                    // The last factor below shifts by 40, half the width of the green tree.
                    const double rad = angle * M_PI / 180, cs = std::cos(rad), sn = std::sin(rad);
                    const AffineTransform at =
                        r.baseTransform() *
                        AffineTransform{cs * scale[0],     -sn * scale[0],
                                        sn * scale[1],     cs * scale[1],
                                        std::fmod(x, 300), 30.6 + std::fmod(x, 170)} *
                        AffineTransform{1, 0, 0, 1, -40, 0};
                    r.drawTexture(
                        c.picture,
                        Rect(0, 0, c.picture->getPixelsWide(), c.picture->getPixelsHigh()), at,
                        c.color, c.blend);
                    x += 47.37;
                }
            }
            return canvas;
        };
        CairoRenderer::setShortcuts(true);
        RefPtr<Texture> quick = draw();
        CairoRenderer::setShortcuts(false);
        RefPtr<Texture> slow = draw();
        CairoRenderer::setShortcuts(true);
        const auto d = compareFrames(*quick, *slow, CairoRenderer::kTurnedBoxLevels);
        EXPECT_LE(d.largest, CairoRenderer::kTurnedBoxLevels);
        EXPECT_EQ(d.over, 0u);
        // Two blank canvases would also agree, so the result must differ from a bare meadow by
        // more than 8 levels in over 5000 places.
        EXPECT_GT(compareFrames(*quick, *meadow(), 8).over, 5000u) << "the trees show";
    }
}

}  // namespace
