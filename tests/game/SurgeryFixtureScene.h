// A stand-in surgery scene for the tests of the services every surgery scene uses: a layer
// that keeps a setting panel and a hint layer over its content, as the levels do, counts its
// per-frame update, its timer and its actions, and leaves for the level map by its back key
// unless a share is running.
#pragma once

#include "core/BannerSqueeze.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "services/HintAnimation.h"
#include "services/SettingPanel.h"
#include "shell/Level_Screen.h"
#include "shell/RoundFadeTransition.h"

namespace game_testing {

class SurgeryFixture : public engine::Layer {
  public:
    static constexpr int kPanelZ = 100001;
    static constexpr int kHintZ = 100000;
    static constexpr engine::Color4B kBackground{20, 40, 200, 255};

    static SurgeryFixture* create() {
        auto* layer = new SurgeryFixture();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // A new scene holding one new fixture layer.
    static engine::Scene* scene() {
        engine::Scene* s = BannerSqueeze::createScene();
        s->addChild(create());
        return s;
    }
    // The fixture layer of the running scene, or null.
    static SurgeryFixture* running() {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        if (!s) return nullptr;
        for (engine::Node* child : s->getChildren())
            if (auto* layer = dynamic_cast<SurgeryFixture*>(child)) return layer;
        return nullptr;
    }

    bool init() override {
        Layer::init();
        addChild(engine::LayerColor::create(kBackground));
        panel = SettingPanel::create();
        addChild(panel, kPanelZ);
        panel->setSettingPanel(false, false, 1);
        hint = HintAnimation::create();
        addChild(hint, kHintZ);
        setTouchEnabled(true);
        setKeypadEnabled(true);
        scheduleUpdate();
        schedule(&SurgeryFixture::tick, 0.1);
        runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::DelayTime::create(0.1), engine::CallFunc::create([this] { ++actionSteps; }))));
        return true;
    }
    void update(float) override { ++updates; }
    void tick(float) { ++ticks; }
    void ccTouchesBegan(const engine::TouchSet&) override { ++touches; }
    // As a surgery scene's: ignored while a share runs, else back to the map.
    void keyBackClicked() override {
        if (isSettingWorking) return;
        ++backs;
        setTouchEnabled(false);
        setKeypadEnabled(false);
        BannerSqueeze::replaceScene(RoundFadeTransition::create(1.5f, Level_Screen::scene()));
    }
    std::string getDescription() const override { return "SurgeryFixture"; }

    SettingPanel* panel = nullptr;
    HintAnimation* hint = nullptr;
    int updates = 0;
    int ticks = 0;
    int actionSteps = 0;
    int touches = 0;
    int backs = 0;

  protected:
    SurgeryFixture() = default;
};

// A touch down and, one frame later, up at a design point.
inline void tapAt(engine::Vec2 p) {
    auto* d = engine::Director::getInstance();
    engine::Vec2 view = d->convertToUI(p);
    d->queueTouchBegan(1, view);
    d->step();
    d->queueTouchEnded(1, view);
    d->step();
}

inline void pressBack() {
    engine::Director::getInstance()->queueBackKey();
    engine::Director::getInstance()->step();
}

}  // namespace game_testing
