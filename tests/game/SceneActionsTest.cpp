// The game's own actions: when SoundAction's sound is cut (and when it is not), when
// ImageChange's picture shows (and when it is lost), ZorderChange at once and in no time.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "actions/ImageChange.h"
#include "actions/SoundAction.h"
#include "actions/ZorderChange.h"
#include "engine/Actions.h"
#include "engine/Sprite.h"

using namespace game_testing;

namespace {

class SceneActionsTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        scene = runScene(BannerSqueeze::createScene());
        // The lengths are chosen around the durations used below: 3 s outlasts the cuts at 0.5 and
        // 2 s, while 0.2 s is over before the cut at 0.5 s. For other names -1 is returned.
        engine::AudioEngine::instance().setSoundLengthLookup([](const std::string& name) {
            if (name == "long.mp3") return 3.0;
            if (name == "short.mp3") return 0.2;
            return -1.0;
        });
        sprite = engine::Sprite::create("MS_play.png");
        scene->addChild(sprite);
        // Whatever the scene's setting-up wrote is dropped, so the tests read the events of their
        // own actions.
        engine::Trace::instance().clear();
    }
    double now() const { return engine::Director::getInstance()->getTime(); }
    // Trace lines of the sound engine, as "T play" / "T stop" with T in frames from `start`.
    std::vector<std::string> soundEvents(double start) const {
        std::vector<std::string> out;
        for (const auto& line : engine::Trace::instance().lines()) {
            // A line begins with its time, and stod stops reading at the space after it.
            double t = std::stod(line);
            std::string body = line.substr(line.find(' ') + 1);
            // Searching backwards from position 0 can match only at the start, so this is a test
            // for a prefix. Lines of another kind give an empty string and are left out.
            std::string kind = body.rfind("sound play", 0) == 0   ? "play"
                               : body.rfind("sound stop", 0) == 0 ? "stop"
                                                                  : "";
            if (!kind.empty())
                out.push_back(std::to_string(std::lround((t - start) * 60)) + " " + kind);
        }
        return out;
    }
    engine::Scene* scene = nullptr;
    engine::Sprite* sprite = nullptr;
};

TEST_F(SceneActionsTest, WhenTheSoundIsCut) {
    using engine::FiniteTimeAction;
    struct Case {
        const char* name;
        // A function is stored instead of an action, so each action is made when its case runs and
        // does not have to outlive the frames of the cases before it.
        std::function<engine::Action*()> make;
        double seconds;
        std::vector<std::string> events;
    };
    // In a sequence the sound starts one frame late, yet is still cut at 30, as the sequence keeps
    // to its own time. The counted repeat cuts each sound before the next begins, while the
    // endless one never cuts, so its sounds overlap. The short sound has ended by itself at 0.2 s,
    // so there is nothing left to stop.
    const Case kCases[] = {
        {"alone", [] { return SoundAction::create("long.mp3", 0.5f); }, 1, {"0 play", "30 stop"}},
        {"in a sequence",
         [] {
             return engine::Sequence::create(
                 {SoundAction::create("long.mp3", 0.5f), engine::DelayTime::create(1)});
         },
         2,
         {"1 play", "30 stop"}},
        {"in a spawn with a longer move",
         [] {
             return engine::Spawn::create(
                 {SoundAction::create("long.mp3", 0.5f), engine::MoveTo::create(2, {10, 10})});
         },
         3,
         {"0 play", "30 stop"}},
        {"counted repeat",
         [] { return engine::Repeat::create(SoundAction::create("long.mp3", 0.5f), 3); },
         2,
         {"0 play", "30 stop", "30 play", "60 stop", "60 play", "90 stop"}},
        {"repeat for ever",
         [] { return engine::RepeatForever::create(SoundAction::create("long.mp3", 0.5f)); },
         1.2,
         {"0 play", "30 play", "60 play"}},
        {"shorter sound", [] { return SoundAction::create("short.mp3", 0.5f); }, 1, {"0 play"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        engine::Trace::instance().clear();
        double start = now();
        sprite->runAction(c.make());
        stepSeconds(c.seconds);
        EXPECT_EQ(soundEvents(start), c.events);
        sprite->stopAllActions();
        // Stopping the actions does not cut their sounds, so these are stopped separately. The
        // stop lines this writes are cleared at the start of the next case.
        engine::AudioEngine::instance().stopAllEffects();
    }
}

TEST_F(SceneActionsTest, ASequenceWaitsForTheSoundAction) {
    double calledAt = -1;
    double start = now();
    sprite->runAction(
        engine::Sequence::create({SoundAction::create("long.mp3", 0.5f),
                                  engine::CallFunc::create([&] { calledAt = now(); })}));
    stepSeconds(1);
    // The sequence moves on exactly 0.5 s after it was run, although the sound itself began a
    // frame late.
    EXPECT_NEAR(calledAt - start, 0.5, 1e-9);
    EXPECT_EQ(soundEvents(start), (std::vector<std::string>{"1 play", "30 stop"}));
}

TEST_F(SceneActionsTest, RemovingActionsDoesNotCutTheSound) {
    struct Case {
        const char* name;
        std::function<void(engine::Action*)> remove;
    };
    const Case kCases[] = {
        {"all actions", [this](engine::Action*) { sprite->stopAllActions(); }},
        {"that action", [this](engine::Action* a) { sprite->stopAction(a); }},
        {"node leaves", [this](engine::Action*) { sprite->removeFromParent(); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        double start = now();
        // The reference keeps the action alive after its removal, so that its sound can still be
        // asked for at the end.
        engine::RefPtr<SoundAction> sound(SoundAction::create("long.mp3", 2));
        engine::Action* running = sprite->runAction(engine::Sequence::create({sound.get()}));
        stepSeconds(0.5);
        c.remove(running);
        // Together with the first 0.5 s this passes both the cut due at 2 s and the end of the 3 s
        // sound. The sound is therefore over at the last check without a stop having been traced.
        stepSeconds(3);
        EXPECT_EQ(soundEvents(start), std::vector<std::string>{"1 play"});
        EXPECT_FALSE(engine::AudioEngine::instance().isEffectPlaying(sound->getID()));
    }
}

TEST_F(SceneActionsTest, SoundActionCopiesKeepFileAndDuration) {
    auto* sound = SoundAction::create("long.mp3", 2.7f);
    // The ID is 0 until the action has started a sound. Copies begin at 0 again, so a copy cannot
    // cut the sound of its original.
    EXPECT_EQ(sound->getID(), 0u);
    sprite->runAction(sound);
    EXPECT_NE(sound->getID(), 0u);
    for (SoundAction* copy : {sound->clone(), sound->reverse()}) {
        EXPECT_EQ(copy->getFileName(), "long.mp3");
        // Widened to double, 2.7f is about 2.70000005, which this comparison would refuse. The
        // action must therefore keep the decimal value it was given and not the plain float.
        EXPECT_DOUBLE_EQ(copy->getDuration(), 2.7);
        EXPECT_EQ(copy->getID(), 0u);
    }
}

TEST_F(SceneActionsTest, ImageChangeShowsThePictureAfterItsDuration) {
    // A sequence starts its first member one frame in; the picture shows d after that start,
    // while the sequence moves on at d.
    struct Case {
        float seconds;
        int movesOnAt;  // frames after the sequence was run
        int shownAt;
    };
    // At 60 frames a second, 0.2 s is 12 frames: the sequence moves on at 12, and the picture
    // shows at 13 because its own time began one frame in. With no duration the numbers are 1 and
    // 2.
    for (Case c : {Case{0, 1, 2}, Case{0.2f, 12, 13}, Case{1, 60, 61}}) {
        SCOPED_TRACE(c.seconds);
        TearDown();
        SetUp();
        int calledAtFrame = -1;
        // The callback reads this variable by reference, so the loop below has to count with it
        // and not with a counter of its own.
        int frame = 0;
        sprite->runAction(
            engine::Sequence::create({ImageChange::create("MS_radio.png", c.seconds),
                                      engine::CallFunc::create([&] { calledAtFrame = frame; })}));
        for (frame = 1; frame < c.shownAt; ++frame) {
            stepFrames(1);
            ASSERT_EQ(sprite->getTexture()->getName(), "MS_play.png") << frame;
        }
        // The loop stopped one frame short, so this is frame shownAt, the first in which the new
        // picture may be seen.
        stepFrames(1);
        EXPECT_EQ(sprite->getTexture()->getName(), "MS_radio.png");
        EXPECT_EQ(calledAtFrame, c.movesOnAt);
        stepSeconds(1);
        EXPECT_EQ(sprite->getTexture()->getName(), "MS_radio.png");  // kept, not restored
    }
}

TEST_F(SceneActionsTest, ImageChangeSurvivesItsSequenceButNotTheSpritesActions) {
    struct Case {
        const char* name;
        bool stopSprite;
        const char* shown;
    };
    for (Case c : {Case{"sequence stopped", false, "MS_radio.png"},
                   Case{"sprite's actions stopped", true, "MS_play.png"}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        engine::Action* seq = sprite->runAction(
            engine::Sequence::create({ImageChange::create("MS_radio.png", 0.5f)}));
        // At 0.2 s the change due after 0.5 s is still waiting. It waits on the sprite and not in
        // the sequence, so stopping the sequence leaves it and stopping all the sprite's actions
        // loses it.
        stepSeconds(0.2);
        if (c.stopSprite)
            sprite->stopAllActions();
        else
            sprite->stopAction(seq);
        stepSeconds(0.5);
        EXPECT_EQ(sprite->getTexture()->getName(), c.shown);
    }
}

TEST_F(SceneActionsTest, ImageChangeCopies) {
    auto* change = ImageChange::create("MS_radio.png", 0.2f);
    ImageChange* copy = change->clone();
    EXPECT_EQ(copy->getFileName(), "MS_radio.png");
    EXPECT_DOUBLE_EQ(copy->getDuration(), 0.2);
    EXPECT_DOUBLE_EQ(ImageChange::create("MS_radio.png")->getDuration(), 0);
}

TEST_F(SceneActionsTest, ZorderChangePutsItsTargetAboveAtOnce) {
    auto* low = engine::Sprite::create();
    auto* high = engine::Sprite::create();
    scene->addChild(low, 0);
    // The rival at 500 lies above the sprite's 1, so the sprite can come last only if the action
    // really changed its order.
    scene->addChild(high, 500);
    sprite->setZOrder(1);
    sprite->runAction(ZorderChange::create(10000));
    // No frame is stepped between running the action and this check; the change happens within
    // runAction.
    EXPECT_EQ(sprite->getZOrder(), 10000);
    EXPECT_EQ(scene->sortedChildren().back(), sprite);
}

TEST_F(SceneActionsTest, ZorderChangeTakesNoTimeInASequence) {
    int zSeen = -1;
    int frame = 0;
    int calledAtFrame = -1;
    sprite->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.5), ZorderChange::create(3), engine::CallFunc::create([&] {
             zSeen = sprite->getZOrder();
             calledAtFrame = frame;
         })}));
    // The delay of 0.5 s ends at frame 30, and the callback must run in that same frame. The loop
    // goes one further, so a callback that came a frame late would be recorded as 31.
    for (frame = 1; frame <= 31; ++frame) stepFrames(1);
    EXPECT_EQ(calledAtFrame, 30);
    EXPECT_EQ(zSeen, 3);
}

TEST_F(SceneActionsTest, ZorderChangeReportsItsZ) {
    unsigned z = 10;
    auto* change = ZorderChange::create(z);
    // Despite its name, getFileName returns the z order here, as an unsigned number.
    EXPECT_EQ(change->getFileName(), 10u);
    EXPECT_DOUBLE_EQ(change->getDuration(), 0);
    EXPECT_EQ(change->clone()->getFileName(), 10u);
}

}  // namespace
