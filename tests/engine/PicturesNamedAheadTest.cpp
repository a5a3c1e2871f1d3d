// Pictures named ahead of the scene that shows them: decoded on the frame thread within the
// room a frame leaves, kept pictures surviving scene changes, and nothing a player could see
// or a trace could show changing (no frame, no log line).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "CairoTexture.h"
#include "TestSupport.h"
#include "cairo/CairoRenderer.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Checks that pictures named early are decoded piece by piece within a frame's budget, and that
// they look and report the same as pictures decoded on demand. Each test writes real PNG files to
// a temporary folder, names them to the texture cache, and calls the cache's decoding step by hand
// in place of the frame loop. That step returns true while work remains. The handles returned by
// naming keep the pictures queued, so a test must hold them for as long as it wants decoding to go
// on. The cache is shared by the whole process, so setup and teardown both empty it.
class PicturesNamedAheadTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/wardlark-ahead-XXXXXX";
        dir = mkdtemp(pattern);
        // With the folder as the only content root, a bare name such as a.png resolves to the file
        // written below.
        FileUtils::instance().setContentRoots({dir});
        TextureCache::instance().removeAllTextures();
        for (const char* name : {"a.png", "b.png", "c.png"}) picture(name);
    }
    void TearDown() override {
        // The switch lives in the shared cache and would carry over into the next test if left on.
        TextureCache::instance().setDecodingInFrames(false);
        TextureCache::instance().removeAllTextures();
        FileUtils::instance().reset();
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    void picture(const std::string& name) {
        RefPtr<Texture> t(Texture::create(40, 30));
        {
            // The renderer has a block of its own so that it is gone before the texture is saved.
            CairoRenderer r(t.get());
            r.fillRect(Rect(0, 0, 25, 30), r.baseTransform(), {200, 60, 20, 255});
            // The translucent bar overlaps the opaque one only from x 10 to 25, so the picture
            // holds opaque, blended, translucent and empty pixels.
            r.fillRect(Rect(10, 5, 30, 10), r.baseTransform(), {20, 60, 200, 120});
        }
        ASSERT_TRUE(t->saveToPNG(dir + "/" + name));
    }
    // Large enough that no frame's budget decodes it at once: stripes of colour and alpha.
    void bigPicture(const std::string& name) {
        RefPtr<Texture> t(Texture::create(kBigWide, kBigHigh));
        {
            CairoRenderer r(t.get());
            // Stripes 5 high every 7 rows leave two empty rows between them. The casts wrap past
            // 255, so neighbouring stripes differ and a misplaced band of rows would show.
            for (int y = 0; y < kBigHigh; y += 7)
                r.fillRect(Rect(static_cast<float>(y % 300), static_cast<float>(y), 500, 5),
                           r.baseTransform(),
                           {static_cast<uint8_t>(y), static_cast<uint8_t>(y * 3),
                            static_cast<uint8_t>(255 - y / 4), static_cast<uint8_t>(40 + y % 216)});
        }
        ASSERT_TRUE(t->saveToPNG(dir + "/" + name));
    }
    static constexpr int kBigWide = 800, kBigHigh = 900;
    static bool decoded(const char* name) {
        Texture* t = TextureCache::instance().textureForKey(name);
        // A picture missing from the cache counts as not decoded. The pixels are only asked about
        // their state, since reading them would finish the decoding.
        return t && t->pixels().isDecoded();
    }
    std::string dir;
};

TEST_F(PicturesNamedAheadTest, NothingIsLoadedWhenNobodyDecodesAhead) {
    EXPECT_TRUE(TextureCache::instance().decodeAhead({"a.png", "b.png"}).empty());
    EXPECT_EQ(TextureCache::instance().size(), 0u);
}

TEST_F(PicturesNamedAheadTest, NamedPicturesDecodeInTheRoomFramesLeaveAndShowTheSame) {
    TextureCache& cache = TextureCache::instance();
    cache.setDecodingInFrames(true);
    // The handles must outlive the decoding call below, or the pictures would count as unwanted.
    auto named = cache.decodeAhead({"a.png", "b.png", "missing.png"});
    EXPECT_EQ(named.size(), 2u) << "a missing picture is skipped";
    EXPECT_EQ(testing_support::traceLinesWith("missing.png").size(), 0u) << "and not reported";
    EXPECT_EQ(cache.queuedForDecoding(), 2u);
    EXPECT_FALSE(decoded("a.png"));
    EXPECT_FALSE(cache.decodeAheadWithin(8));
    EXPECT_TRUE(decoded("a.png"));
    EXPECT_TRUE(decoded("b.png"));

    // Drawn from pixels decoded ahead or decoded when first drawn: the same frame.
    Sprite* ahead = Sprite::create("a.png");
    ahead->setPosition(100, 100);
    scene->addChild(ahead);
    RefPtr<Texture> quick(Texture::create(768, 1024));
    {
        CairoRenderer r(quick.get());
        scene->visit(r, r.baseTransform());
    }
    // This texture is made straight from the file and bypasses the cache, so its pixels are
    // decoded only by the visit that follows.
    ahead->setTexture(Texture::createFromPNGLazily(dir + "/a.png"));
    RefPtr<Texture> slow(Texture::create(768, 1024));
    {
        CairoRenderer r(slow.get());
        scene->visit(r, r.baseTransform());
    }
    EXPECT_EQ(testing_support::compareFrames(*quick, *slow, 0).largest, 0);
    EXPECT_EQ(testing_support::traceLinesWith("missing.png").size(), 0u);
    EXPECT_EQ(Sprite::create("missing.png")->getTexture()->getPixelsWide(),
              TextureCache::kPlaceholderSide)
        << "reported when asked for, as before";
    EXPECT_EQ(testing_support::traceLinesWith("missing.png").size(), 1u);
}

TEST_F(PicturesNamedAheadTest, AFullFrameLeavesNoRoomAndPicturesNobodyHoldsAreNotDecoded) {
    TextureCache& cache = TextureCache::instance();
    cache.setDecodingInFrames(true);
    {
        auto named = cache.decodeAhead({"a.png", "b.png"});
        // A budget of zero decodes nothing but must keep the queue, hence true.
        EXPECT_TRUE(cache.decodeAheadWithin(0)) << "no room: still queued";
        EXPECT_FALSE(decoded("a.png"));
    }
    // Dropping the handles is not enough while the pool still refers to the textures.
    ReleasePool::instance().drain();  // as every frame does
    EXPECT_FALSE(cache.decodeAheadWithin(8)) << "the namer let go: nothing left to do";
    EXPECT_FALSE(decoded("a.png"));
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(PicturesNamedAheadTest, APictureTwoScreensNameIsQueuedOnceAndGoesWhenBothLetGo) {
    TextureCache& cache = TextureCache::instance();
    cache.setDecodingInFrames(true);
    {
        auto story = cache.decodeAhead({"a.png", "b.png"});
        auto level = cache.decodeAhead({"b.png"});
        // Three names were given, but b.png shares one entry, so two are queued.
        EXPECT_EQ(cache.queuedForDecoding(), 2u);
    }
    ReleasePool::instance().drain();
    EXPECT_FALSE(cache.decodeAheadWithin(8)) << "both namers let go: nothing left to do";
    EXPECT_FALSE(decoded("b.png"));
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(PicturesNamedAheadTest, ALargePictureIsSpreadOverFramesAndReadsAsOneDecodedWhole) {
    bigPicture("big.png");
    TextureCache& cache = TextureCache::instance();
    cache.setDecodingInFrames(true);
    auto named = cache.decodeAhead({"big.png", "a.png"});
    int frames = 0;
    // The condition does the decoding, one call a pass, and the body runs only while work remains.
    // As a.png waits behind the large picture, it must still be undecoded each time.
    for (; cache.decodeAheadWithin(0.01); ++frames)
        EXPECT_FALSE(decoded("a.png")) << "first named, first decoded";
    EXPECT_GT(frames, 10) << "a band of rows a frame";
    EXPECT_TRUE(decoded("big.png"));
    EXPECT_TRUE(decoded("a.png"));
    // A separate copy decoded in one go serves as the reference. The handles follow the order of
    // the names, so the first is big.png.
    RefPtr<Texture> whole(Texture::createFromPNG(dir + "/big.png"));
    EXPECT_TRUE(testing_support::sameBytes(*named[0], *whole));
}

TEST_F(PicturesNamedAheadTest, APictureDrawnBeforeItsLastBandIsFinishedAtOnce) {
    bigPicture("big.png");
    TextureCache& cache = TextureCache::instance();
    cache.setDecodingInFrames(true);
    auto named = cache.decodeAhead({"big.png"});
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(cache.decodeAheadWithin(0.01));
    EXPECT_FALSE(decoded("big.png")) << "begun, not done";
    Sprite* shown = Sprite::create("big.png");
    // The sprite must get the half-decoded texture itself, not a second load of the file.
    EXPECT_EQ(shown->getTexture(), named[0].get());
    RefPtr<Texture> whole(Texture::createFromPNG(dir + "/big.png"));
    // Comparing bytes reads the pixels, which forces the remaining rows to be decoded on the spot.
    EXPECT_TRUE(testing_support::sameBytes(*shown->getTexture(), *whole));
    EXPECT_FALSE(cache.decodeAheadWithin(8)) << "nothing left for the frames to do";
}

TEST_F(PicturesNamedAheadTest, APictureCutShortDecodedAheadShowsThePlaceholderOnceWhenDrawn) {
    bigPicture("cut.png");
    // Half the file keeps the header, so the size is still known, while the pixel data breaks off
    // early.
    fs::resize_file(dir + "/cut.png", fs::file_size(dir + "/cut.png") / 2);
    TextureCache& cache = TextureCache::instance();
    cache.setDecodingInFrames(true);
    auto named = cache.decodeAhead({"cut.png"});
    // This loop ends only if a picture that fails to decode leaves the queue.
    while (cache.decodeAheadWithin(0.05)) {
    }
    EXPECT_FALSE(decoded("cut.png"));
    EXPECT_EQ(testing_support::traceLinesWith("cut.png").size(), 0u) << "quiet until asked for";
    Texture* shown = Sprite::create("cut.png")->getTexture();
    EXPECT_EQ(shown->getContentSize(), Size(kBigWide, kBigHigh)) << "the header's until drawn";
    // The first pixel read swaps in the placeholder, so the size checks before and after it depend
    // on this order.
    EXPECT_GT(shown->getPixel(32, 32).a, 0) << "the placeholder must be visible";
    EXPECT_EQ(shown->getContentSize(),
              Size(TextureCache::kPlaceholderSide, TextureCache::kPlaceholderSide));
    EXPECT_EQ(testing_support::traceLinesWith("cut.png\" is not a readable PNG").size(), 1u);
}

TEST_F(PicturesNamedAheadTest, KeptPicturesSurviveSceneChangesOthersGo) {
    TextureCache& cache = TextureCache::instance();
    cache.keep("a.png");
    cache.addImage("a.png");
    cache.addImage("b.png");
    // Nothing but the cache holds either picture, so the change of scene drops b.png, and only the
    // earlier call to keep spares a.png.
    Director::getInstance()->replaceScene(Scene::create());
    testing_support::stepFrames(2);
    EXPECT_NE(cache.textureForKey("a.png"), nullptr);
    EXPECT_EQ(cache.textureForKey("b.png"), nullptr);
}

}  // namespace
