// Menu items: pictures, fingers and switches while a tap is under way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::stepFrames;

namespace {

// Drives menus with simulated fingers and checks which items fire, then checks how a button holds
// its pictures. Items built by the fixture append their name to one shared list when they fire.
// Touches are only queued at first, so a test must step a frame before it reads that list or
// relies on a press having arrived.
class MenuTest : public EngineTest {
  protected:
    MenuItem* item(const std::string& name, Vec2 pos) {
        MenuItem* i = MenuItem::create([this, name](Ref*) { fired.push_back(name); });
        i->setContentSize({100, 100});
        i->setPosition(pos);
        return i;
    }
    // Touches count y from the top of the 1024-high screen and nodes from the bottom, so node
    // point (200, 200) is queued as (200, 824).
    void down(int id, Vec2 p) { Director::getInstance()->queueTouchBegan(id, {p.x, 1024 - p.y}); }
    void up(int id, Vec2 p) { Director::getInstance()->queueTouchEnded(id, {p.x, 1024 - p.y}); }
    std::vector<std::string> fired;
};

TEST_F(MenuTest, ASecondFingerDoesNotSpoilTheFirstFingersTap) {
    scene->addChild(Menu::create({item("a", {200, 200}), item("b", {500, 200})}));
    down(1, {200, 200});
    stepFrames(1);
    down(2, {500, 200});
    stepFrames(1);
    // Both lifts land in one frame, the later finger's first, so b would fire here if a second
    // press were tracked.
    up(2, {500, 200});
    up(1, {200, 200});
    stepFrames(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"a"}));
}

TEST_F(MenuTest, AMenuSwitchedOffDuringThePressDoesNotFire) {
    Menu* menu = Menu::create({item("a", {200, 200})});
    scene->addChild(menu);
    down(1, {200, 200});
    stepFrames(1);
    menu->setEnabled(false);
    up(1, {200, 200});
    stepFrames(1);
    EXPECT_TRUE(fired.empty());
}

TEST_F(MenuTest, AnItemWithoutACallbackStillTakesTheTap) {
    struct Swallow : Layer {
        void ccTouchesBegan(const TouchSet&) override { ++touches; }
        int touches = 0;
    };
    auto* layer = new Swallow();
    layer->init();
    layer->autorelease();
    scene->addChild(layer);
    layer->setTouchEnabled(true);
    MenuItem* silent = MenuItem::create();
    silent->setContentSize({768, 1024});
    silent->setPosition(384, 512);
    // At z 5 the menu lies above the layer, and its item covers the whole screen, so the layer
    // counts a touch only if the item lets it through.
    scene->addChild(Menu::create({silent}), 5);
    down(1, {100, 100});
    up(1, {100, 100});
    stepFrames(2);
    EXPECT_EQ(layer->touches, 0);
}

TEST_F(MenuTest, AnItemUnderAnAncestorAtScaleZeroCannotBeHit) {
    Node* holder = Node::create();
    // Scale zero squeezes the item onto the very point touched, so only a refusal of the collapsed
    // transform keeps it from firing.
    holder->setScale(0);
    holder->addChild(Menu::create({item("a", {0, 0})}));
    scene->addChild(holder);
    down(1, {0, 0});
    up(1, {0, 0});
    stepFrames(2);
    EXPECT_TRUE(fired.empty());
}

TEST_F(MenuTest, OnePictureForBothStatesSurvivesASwapOfEither) {
    long before = Ref::liveObjects();
    {
        RefPtr<Texture> picture(Texture::create(40, 20));
        Sprite* shared = Sprite::createWithTexture(picture.get());
        RefPtr<MenuItemSprite> button(MenuItemSprite::create(shared, shared));
        button->setNormalImage(Sprite::createWithTexture(picture.get()));
        button->selected();  // shows the old picture, still held as the pressed one
        EXPECT_TRUE(shared->isVisible());
        EXPECT_EQ(button->getSelectedImage(), shared);
        button->setSelectedImage(Sprite::createWithTexture(picture.get()));
        EXPECT_EQ(button->getContentSize(), Size(40, 20));
        ReleasePool::instance().drain();
    }
    // The pool may still hold references, so it is emptied before the count is compared.
    ReleasePool::instance().drain();
    EXPECT_EQ(Ref::liveObjects(), before);
}

}  // namespace
