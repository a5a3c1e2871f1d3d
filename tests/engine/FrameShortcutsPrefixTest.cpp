// A frame whose opening draws are the last frame's (a zoomed body layer holding still) copies
// their result from kept pixels: every frame must be the same to the byte as drawn the long way,
// and every change to those draws must show in the very next frame.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "CairoTexture.h"
#include "TestSupport.h"
#include "cairo/CairoRenderer.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::stepFrames;

namespace {

// Stripes 7 wide start 23 apart, with a translucent line across them a third of the way along, so
// a picture copied to the wrong place or at the wrong size differs in many pixels.
Texture* striped(int w, int h, Color4B color, Color4B stripe) {
    Texture* t = Texture::create(w, h);
    CairoRenderer r(t);
    r.fillRect(Rect(0, 0, w, h), r.baseTransform(), color);
    for (int x = 0; x < w; x += 23) r.fillRect(Rect(x, 0, 7, h), r.baseTransform(), stripe);
    r.fillRect(Rect(0, h / 3.0f, w, 5), r.baseTransform(), {250, 250, 250, 200});
    return t;
}

class FrameShortcutsPrefixTest : public EngineTest {
  public:
    // The body is added before the tool, so the background and the organ are the frame's opening
    // draws and the moving tool comes after them. A tool drawn first would change the opening
    // draws in every frame.
    void SetUp() override {
        EngineTest::SetUp();
        body = Layer::create();
        // The fractional scale and place put picture edges between pixels, so the blended edge
        // pixels have to match as well.
        body->setScale(1.18f);
        body->setPosition(-66.17f, -88.3f);
        scene->addChild(body);
        background =
            Sprite::createWithTexture(striped(768, 1024, {77, 104, 123, 255}, {60, 80, 100, 255}));
        background->setAnchorPoint({0, 0});
        body->addChild(background);
        organ =
            Sprite::createWithTexture(striped(380, 460, {190, 78, 76, 230}, {120, 30, 30, 255}));
        organ->setPosition(384.4f, 500.7f);
        body->addChild(organ);
        tool =
            Sprite::createWithTexture(striped(120, 230, {200, 200, 210, 255}, {40, 40, 40, 255}));
        tool->setPosition(300, 400);
        scene->addChild(tool);
        // This picture is in no scene until the swap case, so the RefPtr has to keep it alive
        // through the frames before.
        other = striped(380, 460, {20, 160, 60, 255}, {240, 240, 240, 255});
    }
    void TearDown() override {
        CairoRenderer::setShortcuts(true);
        EngineTest::TearDown();
    }
    // The frame as the director draws it, and the same state drawn without shortcuts; the tool
    // moves every frame, as a dragged instrument does.
    void drawBothWays(RefPtr<Texture>& quick, RefPtr<Texture>& slow) {
        // Moved before either render, so that both show the same state. SetUp does not reset
        // toolX: ten cases of seven frames take it from 300 to 527.5.
        toolX += 3.25f;
        tool->setPosition(toolX, 400);
        CairoRenderer::setShortcuts(true);
        stepFrames(1);
        quick = Director::getInstance()->renderFrame();
        // The copy keeps these pixels whatever is rendered next, and letting go of the director's
        // own picture leaves it free to be drawn over.
        quick = testing_support::copyOf(*quick);
        CairoRenderer::setShortcuts(false);
        slow = Director::getInstance()->renderFrame();
        CairoRenderer::setShortcuts(true);
    }
    Layer* body = nullptr;
    Sprite* background = nullptr;
    Sprite* organ = nullptr;
    Sprite* tool = nullptr;
    RefPtr<Texture> other;
    float toolX = 300;
};

}  // namespace

TEST_F(FrameShortcutsPrefixTest, EveryFrameIsTheSameAsDrawnTheLongWayAndEveryChangeShows) {
    struct Case {
        const char* what;
        std::function<void(FrameShortcutsPrefixTest&)> change;
    };
    const Case kCases[] = {
        {"nothing but the tool moves", [](FrameShortcutsPrefixTest&) {}},
        {"zoom", [](FrameShortcutsPrefixTest& t) { t.body->setScale(1.2f); }},
        {"layer moved", [](FrameShortcutsPrefixTest& t) { t.body->setPosition(-60, -80); }},
        {"picture swap", [](FrameShortcutsPrefixTest& t) { t.organ->setTexture(t.other.get()); }},
        {"drawn into",
         [](FrameShortcutsPrefixTest& t) {
             // The sprite, its place and its texture object stay the same and only the pixels
             // inside change, so comparing texture pointers alone would miss this.
             CairoRenderer r(t.organ->getTexture());
             r.fillRect(Rect(0, 0, 200, 200), r.baseTransform(), {0, 0, 255, 255});
         }},
        {"faded", [](FrameShortcutsPrefixTest& t) { t.organ->setOpacity(120); }},
        {"tinted",
         [](FrameShortcutsPrefixTest& t) {
             t.organ->setColor({255, 120, 120});
         }},
        {"hidden", [](FrameShortcutsPrefixTest& t) { t.organ->setVisible(false); }},
        {"background hidden: no cover, a clear start",
         [](FrameShortcutsPrefixTest& t) { t.background->setVisible(false); }},
        {"background gone, another picture in its place",
         [](FrameShortcutsPrefixTest& t) {
             t.background->removeFromParent();
             Sprite* again = Sprite::createWithTexture(
                 striped(768, 1024, {140, 60, 123, 255}, {60, 80, 100, 255}));
             again->setAnchorPoint({0, 0});
             // Order -1 puts the new background beneath the organ, where the old one was. With the
             // default order it would come after the organ and cover it.
             t.body->addChild(again, -1);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A fresh scene, so that one case's change does not reach the next.
        SetUp();
        RefPtr<Texture> before, slowBefore;
        for (int i = 0; i < 4; ++i) {  // the opening draws are kept, then copied
            drawBothWays(before, slowBefore);
            EXPECT_TRUE(testing_support::sameBytes(*before, *slowBefore)) << "frame " << i;
        }
        c.change(*this);
        // The first frame would show stale kept pixels, the later ones a wrong result kept after
        // the change.
        for (int i = 0; i < 3; ++i) {
            RefPtr<Texture> after, slowAfter;
            drawBothWays(after, slowAfter);
            EXPECT_TRUE(testing_support::sameBytes(*after, *slowAfter))
                << "frame " << i << " after the change";
            // The tool has moved since `before` was drawn, so this holds in the first case too.
            EXPECT_FALSE(testing_support::sameBytes(*before, *after)) << "the change shows";
        }
        TearDown();
    }
    // gtest calls TearDown once more after the body, and the loop has already torn down its last
    // scene.
    SetUp();
}
