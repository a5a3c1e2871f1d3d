// Pictures named ahead of the scene that shows them: decoded on the frame thread within the
// room a frame leaves, kept pictures surviving scene changes, and nothing a player could see
// or a trace could show changing (no frame, no log line).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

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

class PicturesNamedAheadTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        char pattern[] = "/tmp/wardlark-ahead-XXXXXX";
        dir = mkdtemp(pattern);
        FileUtils::instance().setContentRoots({dir});
        TextureCache::instance().removeAllTextures();
        for (const char* name : {"a.png", "b.png", "c.png"}) picture(name);
    }
    void TearDown() override {
        TextureCache::instance().setDecodingInFrames(false);
        TextureCache::instance().removeAllTextures();
        FileUtils::instance().reset();
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    void picture(const std::string& name) {
        RefPtr<Texture> t(Texture::create(40, 30));
        {
            CairoRenderer r(t.get());
            r.fillRect(Rect(0, 0, 25, 30), r.baseTransform(), {200, 60, 20, 255});
            r.fillRect(Rect(10, 5, 30, 10), r.baseTransform(), {20, 60, 200, 120});
        }
        ASSERT_TRUE(t->saveToPNG(dir + "/" + name));
    }
    static bool decoded(const char* name) {
        Texture* t = TextureCache::instance().textureForKey(name);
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
        EXPECT_TRUE(cache.decodeAheadWithin(0)) << "no room: still queued";
        EXPECT_FALSE(decoded("a.png"));
    }
    ReleasePool::instance().drain();  // as every frame does
    EXPECT_FALSE(cache.decodeAheadWithin(8)) << "the namer let go: nothing left to do";
    EXPECT_FALSE(decoded("a.png"));
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(PicturesNamedAheadTest, KeptPicturesSurviveSceneChangesOthersGo) {
    TextureCache& cache = TextureCache::instance();
    cache.keep("a.png");
    cache.addImage("a.png");
    cache.addImage("b.png");
    Director::getInstance()->replaceScene(Scene::create());
    testing_support::stepFrames(2);
    EXPECT_NE(cache.textureForKey("a.png"), nullptr);
    EXPECT_EQ(cache.textureForKey("b.png"), nullptr);
}

}  // namespace
