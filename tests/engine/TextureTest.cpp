// Pictures: PNG load and save, pixels, and the texture cache's placeholders for bad files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "cairo/CairoRenderer.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "engine/Trace.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Content and writable folders of its own, so files made here never meet the game's.
class TextureTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        char pattern[] = "/tmp/wardlark-texture-XXXXXX";
        dir = mkdtemp(pattern);
        FileUtils::instance().setContentRoots({dir});
        TextureCache::instance().removeAllTextures();
    }
    void TearDown() override {
        TextureCache::instance().removeAllTextures();
        FileUtils::instance().reset();
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    size_t logLinesNaming(const std::string& file) {
        return testing_support::traceLinesWith("\"" + file + "\"").size();
    }
    std::string dir;
};

Texture* paintedTexture() {
    Texture* t = Texture::create(6, 4);
    CairoRenderer r(t);
    r.fillRect(Rect(0, 0, 3, 4), r.baseTransform(), {255, 0, 0, 255});
    r.fillRect(Rect(3, 0, 3, 2), r.baseTransform(), {0, 255, 0, 128});
    return t;
}

TEST_F(TextureTest, PngRoundTripKeepsSizeAndPixels) {
    Texture* original = paintedTexture();
    ASSERT_TRUE(original->saveToPNG(dir + "/round.png"));
    Texture* loaded = Texture::createFromPNG(dir + "/round.png");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getPixelsWide(), 6);
    EXPECT_EQ(loaded->getPixelsHigh(), 4);
    EXPECT_EQ(loaded->getContentSize(), Size(6, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            Color4B a = original->getPixel(x, y), b = loaded->getPixel(x, y);
            EXPECT_EQ(a.a, b.a) << x << "," << y;
            EXPECT_NEAR(a.g, b.g, 2) << x << "," << y;
        }
    // Bottom-left origin: the green half-strip is the lower right.
    EXPECT_EQ(loaded->getPixel(4, 0).a, 128);
    EXPECT_EQ(loaded->getPixel(4, 3).a, 0);
}

TEST_F(TextureTest, PixelsOutsideThePictureAreTransparent) {
    Texture* t = paintedTexture();
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {6, 0}, {0, 4}})
        EXPECT_EQ(t->getPixel(x, y), (Color4B{0, 0, 0, 0}));
}

// What a window shows: rows from the top, premultiplied words; the same pixels getPixel reads.
TEST_F(TextureTest, ThePixelViewHoldsThePictureTopRowFirst) {
    Texture* t = paintedTexture();
    const Texture::PixelView view = t->pixelView();
    ASSERT_NE(view.data, nullptr);
    EXPECT_EQ(view.width, 6);
    EXPECT_EQ(view.height, 4);
    ASSERT_GE(view.stride, 6 * 4);
    auto word = [&](int x, int row) {
        return reinterpret_cast<const uint32_t*>(view.data + row * view.stride)[x];
    };
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(word(x, row) >> 24, t->getPixel(x, 3 - row).a) << x << "," << row;
    EXPECT_EQ(word(0, 0), 0xffff0000u);       // opaque red, top left
    EXPECT_EQ(word(5, 0), 0u);                // nothing painted at the top right
    EXPECT_EQ(word(5, 3) & 0x00ff00ffu, 0u);  // the half-green strip, bottom right
    EXPECT_NEAR(static_cast<int>((word(5, 3) >> 8) & 0xff), 128, 1);
}

TEST_F(TextureTest, UnreadableFilesGiveNoTexture) {
    writeFile("garbage.png", "not a png at all");
    writeFile("truncated.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    EXPECT_EQ(Texture::createFromPNG(dir + "/absent.png"), nullptr);
    EXPECT_EQ(Texture::createFromPNG(dir + "/garbage.png"), nullptr);
    EXPECT_EQ(Texture::createFromPNG(dir + "/truncated.png"), nullptr);
    EXPECT_FALSE(paintedTexture()->saveToPNG(dir + "/no/such/folder/x.png"));
}

TEST_F(TextureTest, CacheLoadsByNameOnceAndSharesIt) {
    ASSERT_TRUE(paintedTexture()->saveToPNG(dir + "/shared.png"));
    Texture* first = TextureCache::instance().addImage("shared.png");
    EXPECT_EQ(TextureCache::instance().addImage("shared.png"), first);
    EXPECT_EQ(TextureCache::instance().textureForKey("shared.png"), first);
    EXPECT_EQ(first->getName(), "shared.png");
    EXPECT_EQ(first->getContentSize(), Size(6, 4));
    EXPECT_EQ(logLinesNaming("shared.png"), 0u);
}

TEST_F(TextureTest, BadPicturesShowAPlaceholderAndAreLoggedOnce) {
    // Names of this run only: a file is reported once per process.
    const std::string tag = fs::path(dir).filename().string();
    const std::string missing = "missing-" + tag + ".png", corrupt = "corrupt-" + tag + ".png";
    writeFile(corrupt, "garbage");
    for (const std::string& file : {missing, corrupt}) {
        SCOPED_TRACE(file);
        testing::internal::CaptureStderr();
        Texture* t = TextureCache::instance().addImage(file);
        // A player running the desktop game sees it on the terminal, not only in the trace.
        EXPECT_NE(testing::internal::GetCapturedStderr().find("error: TextureCache: picture \"" +
                                                              file + "\""),
                  std::string::npos);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getContentSize(), Size(64, 64));
        EXPECT_GT(t->getPixel(32, 32).a, 0) << "the placeholder must be visible";
        EXPECT_EQ(TextureCache::instance().addImage(file), t);
        Sprite::create(file);
        // Dropped from the cache and asked for again: still one line for the file.
        TextureCache::instance().removeAllTextures();
        EXPECT_NE(TextureCache::instance().addImage(file), nullptr);
        EXPECT_EQ(logLinesNaming(file), 1u);
    }
}

// A small file may claim an enormous picture: it is refused from its header, before a byte of
// pixels is decoded.
TEST_F(TextureTest, HugePicturesAreRefusedBeforeDecoding) {
    const std::string name = "huge-" + fs::path(dir).filename().string() + ".png";
    // The signature and an IHDR chunk for 16384 x 16384, 8-bit RGBA; no pixels follow.
    const std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x40\0\0\0\x40\0\x08\x06\0\0\0",
                             29);
    writeFile(name, header);
    int w = 0, h = 0;
    ASSERT_TRUE(Texture::readPNGSize(dir + "/" + name, w, h));
    EXPECT_EQ(w, 16384);
    EXPECT_EQ(h, 16384);
    EXPECT_EQ(Texture::createFromPNG(dir + "/" + name), nullptr);
    Texture* shown = TextureCache::instance().addImage(name);
    EXPECT_EQ(shown->getContentSize(), Size(64, 64)) << "the placeholder";
    EXPECT_TRUE(Trace::instance().contains("\"" + name + "\" is too large (16384 x 16384"));
}

// A picture 0 wide or high would never be drawn, so it would be missing without a word: it is
// unreadable like a broken one.
TEST_F(TextureTest, PicturesWithoutPixelsAreUnreadable) {
    const std::string tag = fs::path(dir).filename().string();
    auto bigEndian = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    for (auto [w, h] : {std::pair{0u, 0u}, {16u, 0u}, {0u, 16u}}) {
        const std::string size = std::to_string(w) + " x " + std::to_string(h);
        const std::string name =
            "empty-" + std::to_string(w) + "x" + std::to_string(h) + "-" + tag + ".png";
        SCOPED_TRACE(name);
        // The signature and an IHDR chunk for w x h, 8-bit RGBA; no pixels follow.
        writeFile(name, std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + bigEndian(w) +
                            bigEndian(h) + std::string("\x08\x06\0\0\0", 5));
        EXPECT_EQ(Texture::createFromPNG(dir + "/" + name), nullptr);
        EXPECT_EQ(Texture::createFromPNGLazily(dir + "/" + name), nullptr);
        Texture* shown = TextureCache::instance().addImage(name);
        EXPECT_EQ(shown->getContentSize(), Size(64, 64)) << "the placeholder";
        EXPECT_TRUE(Trace::instance().contains("\"" + name + "\" has no pixels (" + size + ")"));
    }
}

// The cache reads only a picture's header when it loads it; a file cut short after its header
// shows the loud placeholder when first drawn, and says so naming the file.
TEST_F(TextureTest, APictureCutShortShowsThePlaceholderWhenFirstDrawn) {
    const std::string name = "cut-" + fs::path(dir).filename().string() + ".png";
    RefPtr<Texture> whole(Texture::create(300, 200));
    ASSERT_TRUE(whole->saveToPNG(dir + "/" + name));
    fs::resize_file(dir + "/" + name, 60);  // the header and a little more
    Texture* cut = TextureCache::instance().addImage(name);
    EXPECT_EQ(cut->getContentSize(), Size(300, 200)) << "the header's size until it is drawn";
    EXPECT_GT(cut->getPixel(32, 32).a, 0) << "the placeholder must be visible";
    EXPECT_EQ(cut->getContentSize(), Size(64, 64));
    EXPECT_TRUE(Trace::instance().contains(name + "\" is not a readable PNG"));
}

TEST_F(TextureTest, DroppingTheCacheLeavesSpritesTheirPictures) {
    ASSERT_TRUE(paintedTexture()->saveToPNG(dir + "/kept.png"));
    RefPtr<Sprite> sprite(Sprite::create("kept.png"));
    Texture* before = sprite->getTexture();
    TextureCache::instance().removeAllTextures();
    EXPECT_EQ(TextureCache::instance().textureForKey("kept.png"), nullptr);
    ReleasePool::instance().drain();
    ASSERT_EQ(sprite->getTexture(), before);
    EXPECT_EQ(before->getPixel(0, 0), (Color4B{255, 0, 0, 255}));
    // A fresh load is a new texture of the same picture.
    EXPECT_NE(TextureCache::instance().addImage("kept.png"), nullptr);
}

TEST_F(TextureTest, RemovingOneKeyLeavesTheOthers) {
    ASSERT_TRUE(paintedTexture()->saveToPNG(dir + "/a.png"));
    ASSERT_TRUE(paintedTexture()->saveToPNG(dir + "/b.png"));
    TextureCache::instance().addImage("a.png");
    Texture* b = TextureCache::instance().addImage("b.png");
    TextureCache::instance().removeTextureForKey("a.png");
    EXPECT_EQ(TextureCache::instance().textureForKey("a.png"), nullptr);
    EXPECT_EQ(TextureCache::instance().textureForKey("b.png"), b);
}

TEST_F(TextureTest, NonsenseSizesMakeEmptyPicturesNotCrashes) {
    for (auto [w, h] : {std::pair{0, 0}, {-5, 10}, {1 << 30, 1 << 30}}) {
        Texture* t = Texture::create(w, h);
        ASSERT_NE(t, nullptr);
        EXPECT_GE(t->getPixelsWide(), 0);
        EXPECT_EQ(t->getPixel(0, 0).a, 0);
        Sprite* s = Sprite::createWithTexture(t);
        Texture* target = Texture::create(4, 4);
        CairoRenderer r(target);
        s->visit(r, r.baseTransform());
    }
}

}  // namespace

// A long game visits every level: after a scene change the cache lets go of the pictures that
// only it still holds, and keeps those the running scene shows.
TEST(TextureCacheAcrossScenes, PicturesOfAGoneSceneLeaveTheCache) {
    Director::reset();
    const std::string left = "left-behind-" + std::to_string(::getpid()) + ".png";
    const std::string shown = "still-shown-" + std::to_string(::getpid()) + ".png";
    Scene* first = Scene::create();
    first->addChild(Sprite::create(left));
    Director::getInstance()->runWithScene(first);
    testing_support::stepFrames(1);
    ASSERT_NE(TextureCache::instance().textureForKey(left), nullptr);
    Scene* second = Scene::create();
    second->addChild(Sprite::create(shown));
    Director::getInstance()->replaceScene(second);
    testing_support::stepFrames(2);
    EXPECT_EQ(TextureCache::instance().textureForKey(left), nullptr);
    EXPECT_NE(TextureCache::instance().textureForKey(shown), nullptr);
    Director::reset();
}
