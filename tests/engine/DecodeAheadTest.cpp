// Decoding ahead: with it on (as on the desktop), the texture cache's pictures are decoded on
// worker threads while the frame thread goes on. Whoever gets to a picture first decodes it, so
// every picture must read and draw exactly as one decoded when first drawn, a picture dropped
// while a worker is on it must be let go cleanly, and a bad file must still show the
// placeholder. tools/test.sh also runs these under ThreadSanitizer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "cairo/CairoRenderer.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "engine/Trace.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Enough pictures, large enough, that the workers are still decoding when the frame thread
// first needs some of them.
constexpr int kPictures = 24;
constexpr int kSide = 192;

class DecodeAheadTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        char pattern[] = "/tmp/wardlark-decode-ahead-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        FileUtils::instance().setContentRoots({dir});
        TextureCache::instance().removeAllTextures();
        for (int i = 0; i < kPictures; ++i) writePicture(i);
    }
    void TearDown() override {
        Texture::setDecodeAhead(false);
        TextureCache::instance().removeAllTextures();
        ReleasePool::instance().drain();
        FileUtils::instance().reset();
        fs::remove_all(dir);
        EngineTest::TearDown();
    }

    static std::string nameOf(int i) { return "picture-" + std::to_string(i) + ".png"; }

    // Each picture its own colours and a band at its own height, half transparent.
    void writePicture(int i) {
        RefPtr<Texture> t(Texture::create(kSide, kSide));
        CairoRenderer r(t.get());
        const auto shade = static_cast<uint8_t>(i * 255 / kPictures);
        r.fillRect(Rect(0, 0, kSide, kSide), r.baseTransform(),
                   {shade, 80, static_cast<uint8_t>(255 - shade), 255});
        r.fillRect(Rect(0, static_cast<float>(i * kSide / kPictures), kSide, 12), r.baseTransform(),
                   {255, 255, 255, 128});
        ASSERT_TRUE(t->saveToPNG(dir + "/" + nameOf(i)));
    }

    // Every picture's bytes, loaded through the cache; the cache is emptied again afterwards.
    std::vector<std::vector<unsigned char>> loadAll() {
        std::vector<RefPtr<Texture>> loaded;
        for (int i = 0; i < kPictures; ++i)
            loaded.emplace_back(TextureCache::instance().addImage(nameOf(i)));
        std::vector<std::vector<unsigned char>> bytes;
        for (const auto& t : loaded) bytes.push_back(testing_support::storedBytes(*t));
        forgetAll();
        return bytes;
    }

    // A frame of every picture as sprites, drawn at once after they were made; its bytes.
    std::vector<unsigned char> frameOfAll() {
        Node* layer = Node::create();
        for (int i = 0; i < kPictures; ++i) {
            Sprite* s = Sprite::create(nameOf(i));
            s->setPosition(static_cast<float>(60 + (i % 6) * 120),
                           static_cast<float>(100 + (i / 6) * 200));
            layer->addChild(s);
        }
        scene->addChild(layer);
        testing_support::stepFrames(1);
        std::vector<unsigned char> frame =
            testing_support::storedBytes(*Director::getInstance()->renderFrame());
        scene->removeChild(layer);
        forgetAll();
        return frame;
    }

    void forgetAll() {
        TextureCache::instance().removeAllTextures();
        ReleasePool::instance().drain();
    }

    std::string dir;
};

TEST_F(DecodeAheadTest, PicturesDecodedAheadReadAsPicturesDecodedWhenDrawn) {
    const auto whenDrawn = loadAll();
    Texture::setDecodeAhead(true);
    // Several rounds, so the frame thread meets pictures not begun, half done and done.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const auto ahead = loadAll();
        ASSERT_EQ(ahead.size(), whenDrawn.size());
        for (int i = 0; i < kPictures; ++i) EXPECT_TRUE(ahead[i] == whenDrawn[i]) << nameOf(i);
    }
}

TEST_F(DecodeAheadTest, AFrameDrawnWhileWorkersDecodeLooksAsOneDrawnWithout) {
    const auto without = frameOfAll();
    ASSERT_NE(std::count(without.begin(), without.end(), 0), std::ssize(without)) << "drawn";
    Texture::setDecodeAhead(true);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(frameOfAll() == without);
    }
}

// A scene that goes before its pictures were drawn leaves workers decoding pictures nobody
// holds any more: each is let go whether a worker has it, is on it, or never began it.
TEST_F(DecodeAheadTest, PicturesDroppedBeforeTheyAreDrawnAreLetGo) {
    Texture::setDecodeAhead(true);
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < kPictures; ++i) {
            Texture* t = TextureCache::instance().addImage(nameOf(i));
            EXPECT_EQ(t->getContentSize(), Size(kSide, kSide)) << "the header's size at once";
        }
        forgetAll();
    }
    const auto whenNeeded = loadAll();
    EXPECT_EQ(whenNeeded.size(), static_cast<size_t>(kPictures));
}

TEST_F(DecodeAheadTest, APictureCutShortShowsThePlaceholder) {
    const std::string name = "cut-" + fs::path(dir).filename().string() + ".png";
    fs::copy_file(dir + "/" + nameOf(0), dir + "/" + name);
    fs::resize_file(dir + "/" + name, 80);
    Texture::setDecodeAhead(true);
    Texture* cut = TextureCache::instance().addImage(name);
    EXPECT_EQ(cut->getContentSize(), Size(kSide, kSide)) << "the header's size until drawn";
    EXPECT_GT(cut->getPixel(32, 32).a, 0) << "the placeholder must be visible";
    EXPECT_EQ(cut->getContentSize(), Size(64, 64));
    EXPECT_TRUE(Trace::instance().contains(name + "\" is not a readable PNG"));
}

}  // namespace
