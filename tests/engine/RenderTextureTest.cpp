// Render textures: drawing nodes in, erasing with a blend function, showing and saving.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "cairo/CairoRenderer.h"
#include "engine/FileUtils.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr Color4B kRed{255, 0, 0, 255};

// Filled edge to edge with one colour, so a pixel read later depends only on placement and
// blending.
Texture* solid(int w, int h, Color4B color) {
    Texture* t = Texture::create(w, h);
    CairoRenderer r(t);
    r.fillRect(Rect(0, 0, w, h), r.baseTransform(), color);
    return t;
}

class RenderTextureTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the folder and the writable path
        // exist only while the engine's own test state does.
        EngineTest::SetUp();
        char pattern[] = "/tmp/wardlark-canvas-XXXXXX";
        dir = mkdtemp(pattern);
        // Sends saved pictures to a private folder, where the save test can read them back and
        // TearDown can delete them.
        FileUtils::instance().setWritablePath(dir);
    }
    void TearDown() override {
        FileUtils::instance().reset();
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    std::string dir;
};

TEST_F(RenderTextureTest, NodesDrawInAtTheirOwnPositionWhateverTheirParents) {
    RenderTexture* canvas = RenderTexture::create(100, 50);
    Node* parent = Node::create();
    // With the parent applied, the sprite would land near (560, 590), far outside the 100 x 50
    // canvas. Drawn by its own position it covers x 15 to 25 and y 25 to 35.
    parent->setPosition(500, 500);
    parent->setScale(3);
    Sprite* s = Sprite::createWithTexture(solid(10, 10, kRed));
    s->setPosition(20, 30);
    parent->addChild(s);
    canvas->begin();
    canvas->drawNode(s);
    canvas->end();
    Texture* t = canvas->getTexture();
    EXPECT_EQ(t->getPixel(20, 30), kRed);
    EXPECT_EQ(t->getPixel(16, 26), kRed);
    EXPECT_EQ(t->getPixel(20, 20).a, 0);
    // A picture stored upside down would show the sprite at height 50 - 30 = 20 instead.
    EXPECT_EQ(t->getPixel(20, 50 - 30).a, 0);
}

TEST_F(RenderTextureTest, AnErasingBrushClearsUnderItsOpaquePixels) {
    RenderTexture* canvas = RenderTexture::create(100, 100);
    Sprite* hair = Sprite::createWithTexture(solid(100, 100, kRed));
    hair->setPosition(50, 50);
    Sprite* brush = Sprite::createWithTexture(solid(10, 10, {0, 0, 0, 255}));
    // The result is brush * 0 + canvas * (1 - brush alpha): an opaque brush pixel leaves 0 in
    // colour and alpha, while a clear one would leave the canvas as it was.
    brush->setBlendFunc({kBlendZero, kBlendOneMinusSrcAlpha});
    canvas->beginWithClear(0, 0, 0, 0);
    canvas->drawNode(hair);
    // Many dabs in one begin/end, as a finger drags.
    for (int x = 10; x <= 50; x += 2) {
        brush->setPosition(x, 20);
        canvas->drawNode(brush);
    }
    canvas->end();
    Texture* t = canvas->getTexture();
    // The dabs join into a strip from x 5 to 55 and y 15 to 25. The first three pixels lie inside
    // it; the last two, to its right and above it, must keep the red.
    EXPECT_EQ(t->getPixel(10, 20).a, 0);
    EXPECT_EQ(t->getPixel(30, 20).a, 0);
    EXPECT_EQ(t->getPixel(50, 20).a, 0);
    EXPECT_EQ(t->getPixel(70, 20), kRed);
    EXPECT_EQ(t->getPixel(30, 40), kRed);
}

TEST_F(RenderTextureTest, ClearSetsEveryPixelInsideOrOutsideBeginEnd) {
    RenderTexture* canvas = RenderTexture::create(8, 8);
    canvas->clear(0, 0, 1, 1);
    EXPECT_EQ(canvas->getTexture()->getPixel(3, 3), (Color4B{0, 0, 255, 255}));
    canvas->beginWithClear(1, 0, 0, 0.5f);
    canvas->end();
    Color4B p = canvas->getTexture()->getPixel(7, 7);
    // The colour is read back without its alpha multiplied in: a premultiplied red would be about
    // 128 here.
    EXPECT_EQ(p.r, 255);
    EXPECT_NEAR(p.a, 128, 1);
    EXPECT_FALSE(canvas->isDrawing());
    // Had it been drawn, the opaque red would raise the alpha from about 128 to 255.
    canvas->drawNode(Sprite::createWithTexture(solid(8, 8, kRed)));  // outside begin/end: ignored
    EXPECT_NEAR(canvas->getTexture()->getPixel(4, 4).a, 128, 1);
}

TEST_F(RenderTextureTest, InTheTreeItShowsItsPictureCentredOnItsPosition) {
    RenderTexture* canvas = RenderTexture::create(40, 20);
    canvas->clear(1, 0, 0, 1);
    EXPECT_EQ(canvas->getContentSize(), Size(40, 20));
    EXPECT_EQ(canvas->getSprite()->getTexture(), canvas->getTexture());
    canvas->setPosition(50, 50);
    Texture* target = Texture::create(100, 100);
    {
        CairoRenderer r(target);
        canvas->visit(r, r.baseTransform());
    }
    // Centred on (50, 50), a 40 x 20 canvas covers x 30 to 70 and y 40 to 60. The first two pixels
    // lie just inside opposite corners, the other two just outside the top and left edges.
    EXPECT_EQ(target->getPixel(32, 42), kRed);
    EXPECT_EQ(target->getPixel(68, 58), kRed);
    EXPECT_EQ(target->getPixel(50, 62).a, 0);
    EXPECT_EQ(target->getPixel(28, 50).a, 0);
}

TEST_F(RenderTextureTest, ATintedCanvasShowsItsLatestPixels) {
    RenderTexture* canvas = RenderTexture::create(10, 10);
    canvas->getSprite()->setColor({128, 128, 128});
    canvas->setPosition(5, 5);
    // Draws onto a new target each time, so the pixel read comes from this visit and not from an
    // earlier one.
    auto shownAtCentre = [&] {
        RefPtr<Texture> target(Texture::create(10, 10));
        CairoRenderer r(target.get());
        canvas->visit(r, r.baseTransform());
        return target->getPixel(5, 5);
    };
    canvas->clear(1, 1, 1, 1);
    EXPECT_NEAR(shownAtCentre().g, 128, 1);
    canvas->clear(0, 0, 1, 1);  // the tinted copy made for the white canvas is stale now
    Color4B p = shownAtCentre();
    // Green is what tells the two apart: a stale tinted copy of the white canvas would give 128
    // here, but its blue would be 128 as well.
    EXPECT_EQ(p.g, 0);
    EXPECT_NEAR(p.b, 128, 1);
}

TEST_F(RenderTextureTest, SavesAPngIntoTheWritableFolder) {
    RenderTexture* canvas = RenderTexture::create(16, 8);
    canvas->beginWithClear(0, 1, 0, 1);
    canvas->end();
    // The name is relative to the writable path, so the file is read back from dir below.
    ASSERT_TRUE(canvas->saveToFile("Image_Save.png"));
    RefPtr<Texture> back(Texture::createFromPNG(dir + "/Image_Save.png"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getContentSize(), Size(16, 8));
    EXPECT_EQ(back->getPixel(5, 5), (Color4B{0, 255, 0, 255}));
    EXPECT_EQ(testing_support::traceLinesWith("saved Image_Save.png").size(), 1u);
}

TEST_F(RenderTextureTest, AFailedSaveIsLoggedAndReported) {
    RenderTexture* canvas = RenderTexture::create(4, 4);
    // The folder does not exist, and saving must not report success: it returns false, logs one
    // line with the file's name and writes no "saved" line.
    EXPECT_FALSE(canvas->saveToFile("missing-folder/Image_Save.png"));
    EXPECT_EQ(testing_support::traceLinesWith("missing-folder/Image_Save.png").size(), 1u);
    EXPECT_TRUE(testing_support::traceLinesWith("saved ").empty());
}

TEST_F(RenderTextureTest, ACanvasDrawnIntoItselfIsSkipped) {
    RenderTexture* canvas = RenderTexture::create(10, 10);
    canvas->clear(1, 0, 0, 1);
    canvas->setPosition(5, 5);
    canvas->begin();
    // Here the canvas is both source and target, so drawing it would read pixels while they are
    // being written. The call must leave the red untouched.
    canvas->draw(canvas);
    canvas->end();
    EXPECT_EQ(canvas->getTexture()->getPixel(5, 5), kRed);
}

}  // namespace
