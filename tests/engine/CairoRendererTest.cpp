// Drawing through the cairo renderer: where a sprite's pixels land and how it looks.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "CairoTexture.h"
#include "TestSupport.h"
#include "cairo/CairoRenderer.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
// What an untouched pixel of a new texture is expected to read as.
constexpr Color4B kClear{0, 0, 0, 0};

// Makes a picture of one colour by filling a new texture through the renderer under test. The
// renderer is a local, so it is gone before the caller uses the picture.
Texture* solid(int w, int h, Color4B color) {
    Texture* t = Texture::create(w, h);
    CairoRenderer r(t);
    r.fillRect(Rect(0, 0, w, h), r.baseTransform(), color);
    return t;
}

// Left half red, right half blue: shows which way a picture faces.
Texture* halves(int w, int h) {
    Texture* t = solid(w, h, kRed);
    CairoRenderer r(t);
    // Painted over the right half of the red. With w = 40, blue covers x from 20 to 40.
    r.fillRect(Rect(w / 2.0f, 0, w / 2.0f, h), r.baseTransform(), kBlue);
    return t;
}

// Compares channel by channel, alpha included, and a difference equal to the tolerance still
// passes. The slack is for rounding: a blue of 128 at alpha 51 is 25.6 once multiplied by alpha,
// and a stored 26 turns back into 130.
bool near(Color4B a, Color4B b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string show(Color4B c) {
    // The longest text, "(255,255,255,255)", takes 17 characters and the terminator, so it fits.
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", c.r, c.g, c.b, c.a);
    return text;
}

struct Probe {
    int x, y;  // target pixels, from the bottom left
    Color4B expected;
};

// Checks every probe even after one fails, so a single run shows the whole pattern of wrong
// pixels.
void expectPixels(const Texture* target, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes) {
        Color4B got = target->getPixel(p.x, p.y);
        EXPECT_TRUE(near(got, p.expected)) << "at (" << p.x << "," << p.y << ") got " << show(got)
                                           << " wanted " << show(p.expected);
    }
}

// Draws a node without a scene on a new texture. No design size is given, so one unit is one pixel
// and probes can use the node's own coordinates.
Texture* drawAlone(Node* node, int w = 100, int h = 100) {
    Texture* target = Texture::create(w, h);
    CairoRenderer r(target);
    node->visit(r, r.baseTransform());
    return target;
}

TEST_F(EngineTest, SpritePixelsLandWhereTheSpriteIs) {
    struct Case {
        const char* what;
        // A function rather than a finished sprite, so each sprite and its picture are made only
        // when its row runs.
        std::function<Sprite*()> make;
        std::initializer_list<Probe> probes;
    };
    const Case kCases[] = {
        {"centred on its position, y up",
         [] {
             Sprite* s = Sprite::createWithTexture(solid(10, 10, kRed));
             // The square covers x 15 to 25 and y 65 to 75. The probe at (20, 30) is where it
             // would land if y ran downwards, since 100 - 70 = 30.
             s->setPosition(20, 70);
             return s;
         },
         {{16, 66, kRed}, {24, 74, kRed}, {20, 30, kClear}, {20, 60, kClear}, {30, 70, kClear}}},
        {"positive rotation turns clockwise",
         [] {
             Sprite* s = Sprite::createWithTexture(solid(40, 4, kRed));
             s->setAnchorPoint({0, 0.5f});
             s->setPosition(50, 50);
             // The bar is held by its left end at (50, 50) and swings down to y = 10. Red at (50,
             // 70) would mean it turned the other way, and red at (70, 50) that it did not turn.
             s->setRotation(90);
             return s;
         },
         {{50, 30, kRed}, {50, 14, kRed}, {50, 70, kClear}, {70, 50, kClear}}},
        {"scale stretches about the anchor",
         [] {
             Sprite* s = Sprite::createWithTexture(solid(10, 10, kRed));
             s->setPosition(50, 50);
             // The width grows from 10 to 30 around x = 50, covering 35 to 65, while y stays
             // within 45 to 55.
             s->setScale(3, 1);
             return s;
         },
         {{36, 50, kRed}, {64, 50, kRed}, {30, 50, kClear}, {50, 58, kClear}}},
        {"opacity 128 halves alpha",
         [] {
             Sprite* s = Sprite::createWithTexture(solid(20, 20, kRed));
             s->setPosition(50, 50);
             // Only alpha drops. The red reads back as a full 255, so getPixel() gives colour that
             // is not multiplied by alpha.
             s->setOpacity(128);
             return s;
         },
         {{50, 50, {255, 0, 0, 128}}}},
        {"colour multiplies a white picture",
         [] {
             Sprite* s = Sprite::createWithTexture(solid(20, 20, {255, 255, 255, 255}));
             s->setPosition(50, 50);
             s->setColor({80, 80, 80});
             return s;
         },
         {{50, 50, {80, 80, 80, 255}}}},
        {"tint and opacity on a coloured picture",
         [] {
             Sprite* s = Sprite::createWithTexture(solid(20, 20, {200, 100, 255, 255}));
             s->setPosition(50, 50);
             s->setColor({0, 255, 128});
             // Each channel is picture times tint over 255: 200 * 0 gives 0, 100 * 255 gives 100,
             // 255 * 128 gives 128. Opacity 51 then sets alpha alone.
             s->setOpacity(51);
             return s;
         },
         {{50, 50, {0, 100, 128, 51}}}},
        {"flip x mirrors inside the same box",
         [] {
             Sprite* s = Sprite::createWithTexture(halves(40, 10));
             s->setPosition(50, 50);
             // The box stays at x 30 to 70 and only the halves change places. The probe at x = 75
             // catches a picture mirrored about its right edge instead of its middle.
             s->setFlipX(true);
             return s;
         },
         {{35, 50, kBlue}, {65, 50, kRed}, {75, 50, kClear}}},
        {"flip y keeps the box",
         [] {
             Sprite* s = Sprite::createWithTexture(halves(40, 10));
             s->setPosition(50, 50);
             // Left and right must stay as they were, and y = 57 lies just above the box, which
             // spans 45 to 55.
             s->setFlipY(true);
             return s;
         },
         {{35, 50, kRed}, {65, 50, kBlue}, {50, 57, kClear}}},
        {"a sprite without a picture draws nothing",
         [] {
             Sprite* s = Sprite::create();
             s->setPosition(50, 50);
             return s;
         },
         {{50, 50, kClear}}},
    };
    for (const Case& c : kCases) {
        // Adds the row's name to failures reported inside expectPixels(), which does not know the
        // row.
        SCOPED_TRACE(c.what);
        expectPixels(drawAlone(c.make()), c.probes);
    }
}

TEST_F(EngineTest, ChildrenDrawInTheirParentsSpace) {
    Node* parent = Node::create();
    parent->setPosition(60, 10);
    parent->setScale(2);
    Sprite* child = Sprite::createWithTexture(solid(4, 4, kRed));
    child->setPosition(5, 20);  // parent space: lands at (70, 50)
    parent->addChild(child);
    // The position works out as 60 + 2 * 5 = 70 and 10 + 2 * 20 = 50. The child's size doubles
    // too, covering x 66 to 74; unscaled it would start at 68 and leave (66, 50) clear.
    expectPixels(drawAlone(parent), {{70, 50, kRed}, {66, 50, kRed}, {5, 20, kClear}});
}

TEST_F(EngineTest, BlendFunctionsPickTheirCompositing) {
    struct Case {
        const char* what;
        BlendFunc blend;
        Color4B expected;  // a blue square over opaque red; the erase at opacity 128
    };
    // The erase row keeps the target times one minus source alpha: 255 * (1 - 128/255) = 127, with
    // the red itself unchanged. The additive row sums the channels, so red and blue give (255, 0,
    // 255).
    const Case kCases[] = {
        {"normal covers", kBlendNormal, {0, 0, 255, 255}},
        {"additive adds", kBlendAdditive, {255, 0, 255, 255}},
        {"erase takes alpha away", {kBlendZero, kBlendOneMinusSrcAlpha}, {255, 0, 0, 127}},
        {"zero / one leaves the target", {kBlendZero, kBlendOne}, {255, 0, 0, 255}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Texture* target = solid(20, 20, kRed);
        Sprite* s = Sprite::createWithTexture(solid(10, 10, {0, 0, 255, 255}));
        // The blue square covers 5 to 15 both ways, so the pixel at (1, 1) shows that the blend
        // leaves the target outside the sprite alone.
        s->setPosition(10, 10);
        s->setBlendFunc(c.blend);
        s->setOpacity(c.blend == kBlendNormal || c.blend == kBlendAdditive ? 255 : 128);
        {
            CairoRenderer r(target);
            s->visit(r, r.baseTransform());
        }
        expectPixels(target, {{10, 10, c.expected}, {1, 1, kRed}});
    }
}

TEST_F(EngineTest, ClipLimitsDrawingUntilPopped) {
    Texture* target = Texture::create(40, 40);
    CairoRenderer r(target);
    r.pushClip(Rect(0, 0, 20, 40), r.baseTransform());
    // Asks for the full width, but only x below 20 may get through the clip.
    r.fillRect(Rect(0, 0, 40, 40), r.baseTransform(), kRed);
    r.popClip();
    // Lies wholly outside the old clip, so its blue appears only if popClip() really lifted it.
    r.fillRect(Rect(30, 30, 10, 10), r.baseTransform(), kBlue);
    r.popClip();  // an extra pop is harmless
    expectPixels(target, {{10, 10, kRed}, {25, 10, kClear}, {35, 35, kBlue}});
}

TEST_F(EngineTest, DegenerateTransformsDrawNothingAndDoNotBreakLaterDraws) {
    Texture* target = Texture::create(20, 20);
    CairoRenderer r(target);
    Sprite* flat = Sprite::createWithTexture(solid(10, 10, kRed));
    flat->setPosition(10, 10);
    // A zero scale gives a matrix with no inverse. Cairo puts a context that is handed one into a
    // lasting error state, after which it ignores all drawing, so both sprites must go through the
    // same renderer for this test to mean anything.
    flat->setScale(0);
    flat->visit(r, r.baseTransform());
    Sprite* normal = Sprite::createWithTexture(solid(4, 4, kBlue));
    normal->setPosition(10, 10);
    normal->visit(r, r.baseTransform());
    // The blue square covers 8 to 12. The pixel at (6, 6) lies outside it but inside the red
    // sprite's unscaled box, so it must stay clear.
    expectPixels(target, {{10, 10, kBlue}, {6, 6, kClear}});
}

TEST_F(EngineTest, DesignSizeIsStretchedOverTheTarget) {
    Texture* target = Texture::create(50, 100);
    // The 100 by 200 design is drawn on 50 by 100 pixels, half size each way, so the 50 by 50 fill
    // ends at pixel 25: 24 is inside and 30 is out.
    CairoRenderer r(target, Size{100, 200});
    r.fillRect(Rect(0, 0, 50, 50), r.baseTransform(), kRed);  // the lower-left quarter of design
    expectPixels(target, {{10, 10, kRed}, {24, 24, kRed}, {30, 10, kClear}, {10, 30, kClear}});
}

TEST_F(EngineTest, TheRunningSceneIsWhatAFrameShows) {
    Sprite* s = Sprite::createWithTexture(solid(10, 10, kRed));
    s->setPosition(384, 1000);
    // Added before the sprite, so it is drawn beneath it.
    scene->addChild(LayerColor::create({0, 0, 255, 255}));
    scene->addChild(s);
    Texture* frame = Director::getInstance()->renderFrame();
    // An assert, because the lines below use the pointer.
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getPixelsWide(), 768);
    EXPECT_EQ(frame->getPixelsHigh(), 1024);
    // The two probes mirror each other in height, as 1024 - 1000 = 24, so a frame drawn upside
    // down fails both.
    expectPixels(frame, {{384, 1000, kRed}, {384, 24, kBlue}});
}

// Pre-turned copies of turned pictures are a cache: all of them together stay within a few
// full-screen pictures, however many large pictures are drawn turned, so that they fit the
// game's memory beside the scenes' own pictures.
TEST_F(EngineTest, PreTurnedCopiesStayWithinTheirCap) {
    RefPtr<Texture> target(Texture::create(64, 64));
    CairoRenderer r(target.get());
    // The byte count may already include copies left by earlier drawing, so only the growth from
    // here is judged.
    const size_t before = turnedCopyBytes();
    // Holding references keeps all twelve pictures alive to the end, so the total cannot stay low
    // merely because pictures were freed.
    std::vector<RefPtr<Texture>> pictures;
    // At four bytes a pixel one picture takes 4 MiB and twelve take 48, so full-size copies of
    // them all would go far past the 16 MiB allowed below.
    for (int i = 0; i < 12; ++i) {
        pictures.emplace_back(solid(1024, 1024, kRed));
        // Turned by 30 degrees; the second draw of one way makes its copy.
        const AffineTransform turned{0.866, 0.5, -0.5, 0.866, 10.25, 10.5};
        for (int pass = 0; pass < 2; ++pass)
            r.drawTexture(pictures.back().get(), Rect(0, 0, 1024, 1024), r.baseTransform() * turned,
                          {255, 255, 255, 255}, kBlendNormal);
    }
    // Without this check the cap would also hold if no copy were ever made.
    EXPECT_GT(turnedCopyBytes(), before) << "copies are made";
    EXPECT_LE(turnedCopyBytes() - before, size_t{16} << 20);
}

}  // namespace
