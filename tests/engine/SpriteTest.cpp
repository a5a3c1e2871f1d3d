// Sprites: content size from the picture, picture swaps, and frame animations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "engine/Animation.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class SpriteTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // An array and not a pointer to a literal, because mkdtemp writes the name it chose over
        // the X's.
        char pattern[] = "/tmp/wardlark-sprite-XXXXXX";
        dir = mkdtemp(pattern);
        // Lets the tests name pictures without a path, and keeps them from finding files of the
        // same name elsewhere.
        FileUtils::instance().setContentRoots({dir});
        // Nothing is painted, since only the sizes count. The two differ in both width and height,
        // so a swap that missed one of them would show.
        Texture::create(40, 20)->saveToPNG(dir + "/wide.png");
        Texture::create(10, 30)->saveToPNG(dir + "/tall.png");
    }
    // Undoes SetUp in reverse, with the base class last. Emptying the cache keeps "wide.png" from
    // one test from answering for a file of the next.
    void TearDown() override {
        TextureCache::instance().removeAllTextures();
        FileUtils::instance().reset();
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    std::string dir;
};

TEST_F(SpriteTest, ContentSizeIsThePicturesAndTheAnchorTheCentre) {
    Sprite* s = Sprite::create("wide.png");
    EXPECT_EQ(s->getContentSize(), Size(40, 20));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->getDescription(), "Sprite");
    // The cache files a picture under the name it was asked for, not under its full path.
    EXPECT_EQ(s->getTexture(), TextureCache::instance().textureForKey("wide.png"));
    EXPECT_EQ(Sprite::create()->getContentSize(), Size(0, 0));
    // A missing file still gives a sprite, with the 64 x 64 placeholder as its picture; a sprite
    // made without any picture has size 0 x 0.
    EXPECT_EQ(Sprite::create("not-there.png")->getContentSize(), Size(64, 64));
}

TEST_F(SpriteTest, PictureSwapFollowsTheNewSizeAndKeepsTheRest) {
    struct Case {
        const char* what;
        void (*swap)(Sprite*);
        Size expected;
    };
    // The cast in the last row picks the overload that takes a texture, as a bare nullptr could
    // also be meant for the one that takes a name.
    const Case kCases[] = {
        {"by file", [](Sprite* s) { s->setTexture("tall.png"); }, {10, 30}},
        {"by texture",
         [](Sprite* s) { s->setTexture(TextureCache::instance().addImage("tall.png")); },
         {10, 30}},
        {"to a missing file", [](Sprite* s) { s->setTexture("gone.png"); }, {64, 64}},
        {"to nothing", [](Sprite* s) { s->setTexture(static_cast<Texture*>(nullptr)); }, {0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Sprite* s = Sprite::create("wide.png");
        // Every value here differs from the usual default, so a swap that reset one of them would
        // be caught.
        s->setPosition(100, 200);
        s->setAnchorPoint({0.5f, 0});
        s->setScale(2, 3);
        s->setRotation(30);
        s->setFlipX(true);
        s->setOpacity(100);
        s->setColor({1, 2, 3});
        c.swap(s);
        EXPECT_EQ(s->getContentSize(), c.expected);
        EXPECT_EQ(s->getPosition(), Vec2(100, 200));
        EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0));
        EXPECT_EQ(s->getScaleX(), 2);
        EXPECT_EQ(s->getScaleY(), 3);
        EXPECT_EQ(s->getRotation(), 30);
        EXPECT_TRUE(s->isFlipX());
        EXPECT_EQ(s->getOpacity(), 100);
        EXPECT_EQ(s->getColor(), (Color3B{1, 2, 3}));
    }
}

TEST_F(SpriteTest, BoundingBoxUsesThePictureSize) {
    Sprite* s = Sprite::create("wide.png");
    s->setPosition(100, 100);
    s->setScale(0.5f);
    // Half of 40 x 20 is 20 x 10, and the centre anchor puts the lower left corner at (100 - 10,
    // 100 - 5).
    EXPECT_EQ(s->getBoundingBox(), Rect(90, 95, 20, 10));
}

TEST_F(SpriteTest, AnimationFramesComeThroughTheCacheInOrder) {
    Animation* a =
        Animation::createWithFiles({"wide.png", "tall.png", "wide.png", "nope.png"}, 0.25);
    ASSERT_EQ(a->getFrames().size(), 4u);
    // Both frames name the same file, so they must share one object and not load it twice.
    EXPECT_EQ(a->getFrames()[0].get(), a->getFrames()[2].get());
    EXPECT_EQ(a->getFrames()[1]->getContentSize(), Size(10, 30));
    EXPECT_EQ(a->getFrames()[3]->getContentSize(), Size(64, 64));
    EXPECT_EQ(a->getLoops(), 1u);
    // Frames times delay times loops: 4 x 0.25 x 1 = 1 s, then 3 s with three loops. The fifth
    // frame makes it 3.75 s, so the length is not fixed when the animation is created.
    EXPECT_DOUBLE_EQ(a->getDuration(), 1.0);
    a->setLoops(3);
    EXPECT_DOUBLE_EQ(a->getDuration(), 3.0);
    a->addSpriteFrameWithFileName("tall.png");
    EXPECT_DOUBLE_EQ(a->getDuration(), 5 * 0.25 * 3);
    EXPECT_FALSE(a->getRestoreOriginalFrame());
}

}  // namespace
