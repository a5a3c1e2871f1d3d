// Particle systems: bursts and endless emitters, stop and reset, limits, colours from code,
// position types, bad files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "TestSupport.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/PropertyList.h"
#include "engine/Random.h"
#include "engine/Texture.h"

using namespace engine;
using testing_support::stepFrames;
using testing_support::stepSeconds;
using testing_support::traceLinesWith;

namespace {

namespace fs = std::filesystem;

// 100 particles a second for 0.25 s, each living 0.5 s: a short burst.
PlistValue::Dict burstKeys() {
    return {
        {"duration", PlistValue::real(0.25)},
        {"maxParticles", PlistValue::integer(50)},
        {"emissionRate", PlistValue::real(100)},
        {"particleLifespan", PlistValue::real(0.5)},
        {"angle", PlistValue::real(90)},
        {"angleVariance", PlistValue::real(30)},
        {"speed", PlistValue::real(100)},
        {"startParticleSize", PlistValue::real(12)},
        {"finishParticleSize", PlistValue::real(4)},
        {"startColorRed", PlistValue::real(1)},
        {"startColorGreen", PlistValue::real(1)},
        {"startColorBlue", PlistValue::real(1)},
        {"startColorAlpha", PlistValue::real(1)},
        {"finishColorAlpha", PlistValue::real(0)},
        {"blendFuncSource", PlistValue::integer(770)},
        {"blendFuncDestination", PlistValue::integer(1)},
    };
}

class ParticleSystemTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(files.ok());
        dir = files.path();
    }

    std::string writeFile(const std::string& name, const std::string& text) {
        return files.write(name, text);
    }
    std::string writePlist(const std::string& name, const PlistValue::Dict& keys) {
        return writeFile(name, writePropertyList(PlistValue::dict(keys)));
    }
    ParticleSystem* addSystem(PlistValue::Dict keys, Node* parent = nullptr) {
        ParticleSystem* p = ParticleSystem::create(writePlist("fx.plist", keys));
        (parent ? parent : scene)->addChild(p);
        return p;
    }
    size_t timers() { return Director::getInstance()->getScheduler()->timerCount(); }

    testing_support::TempDir files{"particles"};
    fs::path dir;
};

TEST_F(ParticleSystemTest, ReadsTheFileKeys) {
    PlistValue::Dict keys = burstKeys();
    keys.erase("emissionRate");
    keys.erase("finishParticleSize");
    keys["sourcePositionx"] = PlistValue::real(30);
    keys["sourcePositiony"] = PlistValue::real(40);
    ParticleSystem* p = ParticleSystem::create(writePlist("keys.plist", keys));

    EXPECT_TRUE(p->isLoaded());
    EXPECT_DOUBLE_EQ(p->getDuration(), 0.25);
    EXPECT_EQ(p->getTotalParticles(), 50u);
    EXPECT_FLOAT_EQ(p->getEmissionRate(), 100);  // maxParticles / particleLifespan
    EXPECT_FLOAT_EQ(p->getEndSize(), ParticleSystem::kStartSizeEqualToEndSize);
    EXPECT_EQ(p->getBlendFunc(), kBlendAdditive);
    EXPECT_EQ(p->getPosition(), Vec2(30, 40));
    EXPECT_EQ(p->getPositionType(), ParticleSystem::PositionType::Free);
}

// Bursts create the same files again and again, and what they read is kept: a file changed
// since is read anew, and a bad one is reported at every creation.
TEST_F(ParticleSystemTest, ARecreatedSystemReadsItsFileAsItIsNow) {
    PlistValue::Dict keys = burstKeys();
    const std::string path = writePlist("again.plist", keys);
    EXPECT_EQ(ParticleSystem::create(path)->getTotalParticles(), 50u);
    EXPECT_EQ(ParticleSystem::create(path)->getTotalParticles(), 50u);
    keys["maxParticles"] = PlistValue::integer(7);
    writePlist("again.plist", keys);
    EXPECT_EQ(ParticleSystem::create(path)->getTotalParticles(), 7u);

    Trace::instance().clear();
    writeFile("again.plist", "<plist><dict><key>duration</key>");
    EXPECT_FALSE(ParticleSystem::create(path)->isLoaded());
    EXPECT_FALSE(ParticleSystem::create(path)->isLoaded());
    EXPECT_EQ(traceLinesWith("again.plist").size(), 2u);
    writePlist("again.plist", keys);
    EXPECT_EQ(ParticleSystem::create(path)->getTotalParticles(), 7u);
}

TEST_F(ParticleSystemTest, BurstEmitsThenFinishesAndStaysAChildAtNoCost) {
    const size_t before = timers();
    ParticleSystem* p = addSystem(burstKeys());
    p->resetSystem();
    stepSeconds(0.1);
    EXPECT_TRUE(p->isActive());
    EXPECT_GT(p->getParticleCount(), 0u);

    stepSeconds(0.2);
    EXPECT_FALSE(p->isActive());
    EXPECT_GT(p->getParticleCount(), 0u);  // the last ones are still flying

    stepSeconds(0.6);
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_TRUE(p->isFinished());
    EXPECT_EQ(p->getParent(), scene);
    EXPECT_EQ(timers(), before);  // no update left for a finished system
}

TEST_F(ParticleSystemTest, AutoRemovedBurstsLeaveInTheFrameTheyFinish) {
    const long live = Ref::liveObjects();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < 4; ++i) addSystem(burstKeys(), layer)->setAutoRemoveOnFinish(true);
    ParticleSystem* kept = addSystem(burstKeys(), layer);
    for (int frame = 0; frame < 60; ++frame) {
        stepFrames(1);
        Director::getInstance()->renderFrame();  // the parent visits its children every frame
    }
    ASSERT_EQ(layer->getChildrenCount(), 1u);
    EXPECT_EQ(layer->getChildren()[0], kept);

    layer->removeFromParent();
    stepFrames(1);
    Director::getInstance()->renderFrame();
    EXPECT_EQ(Ref::liveObjects(), live + 1);  // the frame picture the director keeps
}

TEST_F(ParticleSystemTest, EndlessSystemKeepsEmitting) {
    PlistValue::Dict keys = burstKeys();
    keys["duration"] = PlistValue::real(-1);
    ParticleSystem* p = addSystem(keys);
    stepSeconds(5);
    EXPECT_TRUE(p->isActive());
    EXPECT_GE(p->getParticleCount(), 45u);  // 100 a second for 0.5 s each
}

TEST_F(ParticleSystemTest, ResetRestartsAFinishedBurst) {
    ParticleSystem* p = addSystem(burstKeys());
    stepSeconds(1);
    ASSERT_TRUE(p->isFinished());

    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    stepSeconds(0.1);
    EXPECT_GT(p->getParticleCount(), 0u);
    stepSeconds(1);
    EXPECT_TRUE(p->isFinished());
}

TEST_F(ParticleSystemTest, ResetClearsLiveParticles) {
    PlistValue::Dict keys = burstKeys();
    keys["duration"] = PlistValue::real(-1);
    ParticleSystem* p = addSystem(keys);
    stepSeconds(0.3);
    p->resetSystem();
    EXPECT_EQ(p->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, StopLetsLiveParticlesDieOut) {
    PlistValue::Dict keys = burstKeys();
    keys["duration"] = PlistValue::real(-1);
    ParticleSystem* p = addSystem(keys);
    stepSeconds(0.3);
    p->stopSystem();
    const unsigned atStop = p->getParticleCount();
    ASSERT_GT(atStop, 0u);
    stepFrames(1);
    EXPECT_FALSE(p->isActive());
    EXPECT_LE(p->getParticleCount(), atStop);
    stepSeconds(0.6);
    EXPECT_EQ(p->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, NeverMoreThanMaxParticles) {
    PlistValue::Dict keys = burstKeys();
    keys["duration"] = PlistValue::real(-1);
    keys["maxParticles"] = PlistValue::integer(10);
    keys["emissionRate"] = PlistValue::real(1000);
    keys["particleLifespan"] = PlistValue::real(5);
    ParticleSystem* p = addSystem(keys);
    stepSeconds(1);
    EXPECT_EQ(p->getParticleCount(), 10u);

    p->setTotalParticles(4);
    EXPECT_EQ(p->getParticleCount(), 4u);
    stepSeconds(0.5);
    EXPECT_EQ(p->getParticleCount(), 4u);
}

TEST_F(ParticleSystemTest, RunsOnlyInTheRunningScene) {
    ParticleSystem* p = ParticleSystem::create(writePlist("idle.plist", burstKeys()));
    p->retain();
    stepSeconds(0.2);
    EXPECT_EQ(p->getParticleCount(), 0u);
    scene->addChild(p);
    p->release();
    stepSeconds(0.2);
    EXPECT_GT(p->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, StartAndEndColoursFromCode) {
    PlistValue::Dict keys = burstKeys();
    keys["duration"] = PlistValue::real(-1);
    ParticleSystem* p = addSystem(keys);
    const Color4F red{1, 0, 0, 1}, clearBlue{0, 0, 1, 0};
    p->setStartColor(red);
    p->setEndColor(clearBlue);
    p->resetSystem();
    stepSeconds(0.3);
    ASSERT_GT(p->getParticleCount(), 0u);
    for (const auto& particle : p->particles()) {
        // Each particle is on its way from the start colour to the end one over its life.
        const Color4F& c = particle.color;
        const Color4F& d = particle.deltaColor;
        const float left = particle.timeToLive;
        EXPECT_NEAR(c.r + d.r * left, clearBlue.r, 1e-3);
        EXPECT_NEAR(c.b + d.b * left, clearBlue.b, 1e-3);
        EXPECT_NEAR(c.a + d.a * left, clearBlue.a, 1e-3);
        EXPECT_NEAR(c.r + c.b, 1.0f, 1e-3);
        EXPECT_EQ(c.g, 0.0f);
    }
}

TEST_F(ParticleSystemTest, AGivenSeedReplaysTheParticlesAndLeavesTheGameDrawsAlone) {
    auto run = [&] {
        seedPlatformRandom(7);
        ParticleSystem* p = addSystem(burstKeys());
        stepSeconds(0.2);
        std::vector<Vec2> where;
        for (const auto& particle : p->particles()) where.push_back(particle.pos);
        p->removeFromParent();
        return where;
    };
    const std::vector<Vec2> first = run();
    const uint32_t gameDraw = platformRandom();
    EXPECT_EQ(run(), first);
    seedPlatformRandom(7);
    EXPECT_EQ(platformRandom(), gameDraw);
}

// A still, long-lived spark at the emitter, and where it is drawn after something moved.
TEST_F(ParticleSystemTest, PositionTypeDecidesWhoCarriesLiveParticles) {
    struct Case {
        ParticleSystem::PositionType type;
        bool moveParent;  // else the emitter moves
        float expectedX;
    };
    using Type = ParticleSystem::PositionType;
    const Case kCases[] = {
        {Type::Free, false, 100}, {Type::Relative, false, 100}, {Type::Grouped, false, 300},
        {Type::Free, true, 100},  {Type::Relative, true, 300},  {Type::Grouped, true, 300},
    };
    PlistValue::Dict keys = burstKeys();
    keys["duration"] = PlistValue::real(0.05);
    keys["speed"] = PlistValue::real(0);
    keys["particleLifespan"] = PlistValue::real(10);
    keys["startParticleSize"] = PlistValue::real(24);
    keys["finishParticleSize"] = PlistValue::real(-1);
    keys["finishColorAlpha"] = PlistValue::real(1);
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 2 + c.moveParent);
        Node* holder = Node::create();
        scene->addChild(holder);
        ParticleSystem* p = addSystem(keys, holder);
        p->setPositionType(c.type);
        p->setPosition(100, 100);
        stepSeconds(0.1);
        ASSERT_GT(p->getParticleCount(), 0u);
        if (c.moveParent)
            holder->setPosition(200, 0);
        else
            p->setPosition(300, 100);

        Texture* frame = Director::getInstance()->renderFrame();
        const float otherX = c.expectedX == 100 ? 300 : 100;
        EXPECT_GT(frame->getPixel(static_cast<int>(c.expectedX), 100).a, 100);
        EXPECT_EQ(frame->getPixel(static_cast<int>(otherX), 100).a, 0);
        holder->removeFromParent();
    }
}

// What the drawn particles cover in a frame: how much (the sum of alpha, in whole pixels) and
// where (the alpha-weighted centre).
struct Drawn {
    double area = 0;
    Vec2 centre{-1, -1};
};
Drawn drawnParticles() {
    const Texture& frame = *Director::getInstance()->renderFrame();
    double sum = 0, x = 0, y = 0;
    for (int j = 0; j < frame.getPixelsHigh(); ++j)
        for (int i = 0; i < frame.getPixelsWide(); ++i) {
            const double a = frame.getPixel(i, j).a;
            sum += a;
            x += a * (i + 0.5);  // the pixel's centre
            y += a * (j + 0.5);
        }
    if (sum == 0) return {};
    return {sum / 255, {static_cast<float>(x / sum), static_cast<float>(y / sum)}};
}

// A pouring bottle turns its emitter a quarter to the left, lifts it, and turns it back: one
// particle is born at the emitter's place in the world and sets off along the emitter's angle
// and gravity as the bottle's turn sets them (the emitter's own up is then the world's left,
// its own left the world's down); once born it lives in the world, so the bottle turning back,
// moving on and growing leave its path and its size alone.
TEST_F(ParticleSystemTest, AnEmitterUnderATurnedMovedParentEmitsFromItsPlaceAlongItsTurn) {
    struct Case {
        const char* what;
        float speed;  // along the emitter's own up (angle 90)
        Vec2 gravity;
        Vec2 after1s, after2s;  // world, from the birth place
    };
    // Gravity: half of g t squared, t counting the birth frame, stepped frame by frame.
    const Case kCases[] = {
        {"still", 0, {0, 0}, {0, 0}, {0, 0}},
        {"thrown along its own up: to the world's left", 60, {0, 0}, {-61, 0}, {-121, 0}},
        {"thrown to its own down: to the world's right", -60, {0, 0}, {61, 0}, {121, 0}},
        {"pulled to its own left: down in the world", 0, {-120, 0}, {0, -63}, {0, -246}},
    };
    PlistValue::Dict keys = burstKeys();
    keys["duration"] = PlistValue::real(-1);
    keys["maxParticles"] = PlistValue::integer(1);
    keys["emissionRate"] = PlistValue::real(1000);
    keys["particleLifespan"] = PlistValue::real(10);
    keys["angleVariance"] = PlistValue::real(0);
    keys["startParticleSize"] = PlistValue::real(8);
    keys["finishParticleSize"] = PlistValue::real(-1);
    keys["finishColorAlpha"] = PlistValue::real(1);
    keys["blendFuncDestination"] = PlistValue::integer(771);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        keys["speed"] = PlistValue::real(c.speed);
        keys["gravityx"] = PlistValue::real(c.gravity.x);
        keys["gravityy"] = PlistValue::real(c.gravity.y);
        Node* bottle = Node::create();
        bottle->setPosition(400, 500);
        bottle->setRotation(-90);
        scene->addChild(bottle);
        ParticleSystem* p = addSystem(keys, bottle);
        p->setPosition(20, 100);  // in the bottle: 100 up it, 20 to its right
        p->resetSystem();
        const Vec2 birth = bottle->convertToWorldSpace({20, 100});
        ASSERT_NEAR(birth.x, 300, 0.01);
        ASSERT_NEAR(birth.y, 520, 0.01);

        stepFrames(1);
        ASSERT_EQ(p->getParticleCount(), 1u);
        p->stopSystem();  // one particle only
        const Drawn born = drawnParticles();
        EXPECT_NEAR(born.centre.x, birth.x - c.speed / 60, 1);  // one frame on
        EXPECT_NEAR(born.centre.y, birth.y, 1);

        stepSeconds(1);
        const Drawn later = drawnParticles();
        EXPECT_NEAR(later.centre.x, birth.x + c.after1s.x, 1.5f);
        EXPECT_NEAR(later.centre.y, birth.y + c.after1s.y, 1.5f);

        // The bottle turns back upright, lifts by 80 and doubles in size.
        bottle->setRotation(0);
        bottle->setPosition(400, 580);
        bottle->setScale(2);
        stepSeconds(1);
        const Drawn last = drawnParticles();
        EXPECT_NEAR(last.centre.x, birth.x + c.after2s.x, 2);
        EXPECT_NEAR(last.centre.y, birth.y + c.after2s.y, 2);
        EXPECT_NEAR(last.area, born.area, born.area * 0.1) << "its size is its own";
        bottle->removeFromParent();
    }
}

TEST_F(ParticleSystemTest, MissingTextureDrawsSoftDots) {
    PlistValue::Dict keys = burstKeys();
    keys["textureFileName"] = PlistValue::string("no-such-spark-picture.png");
    keys["duration"] = PlistValue::real(-1);
    keys["blendFuncDestination"] = PlistValue::integer(771);
    keys["finishColorAlpha"] = PlistValue::real(1);
    keys["startParticleSize"] = PlistValue::real(40);
    keys["speed"] = PlistValue::real(0);
    ParticleSystem* p = addSystem(keys);
    p->setPosition(200, 200);
    EXPECT_EQ(traceLinesWith("no-such-spark-picture.png").size(), 1u);
    stepSeconds(0.2);

    Texture* frame = Director::getInstance()->renderFrame();
    const Color4B centre = frame->getPixel(200, 200);
    EXPECT_GT(centre.a, 240);
    EXPECT_GT(centre.r, 240);
    EXPECT_GT(centre.b, 240);
    EXPECT_LT(frame->getPixel(218, 200).a, centre.a);  // soft towards the rim
}

// Numbers no float can hold are replaced by the key's default, and each is logged naming the
// file and the key, like every other value a file gets replaced.
TEST_F(ParticleSystemTest, NumbersThatAreNotFiniteAreLoggedAndReadAsTheirDefault) {
    PlistValue::Dict keys = burstKeys();
    keys["speed"] = PlistValue::real(NAN);
    keys["angle"] = PlistValue::real(INFINITY);
    keys["gravityx"] = PlistValue::real(-1e300);
    keys["startColorRed"] = PlistValue::string("inf");
    keys["finishParticleSize"] = PlistValue::real(1e300);
    keys["maxParticles"] = PlistValue::real(NAN);
    ParticleSystem* p = ParticleSystem::create(writePlist("numbers.plist", keys));
    EXPECT_TRUE(p->isLoaded());
    EXPECT_FLOAT_EQ(p->getSpeed(), 0);
    EXPECT_FLOAT_EQ(p->getAngle(), 0);
    EXPECT_FLOAT_EQ(p->getGravity().x, 0);
    EXPECT_FLOAT_EQ(p->getStartColor().r, 0);
    EXPECT_FLOAT_EQ(p->getEndSize(), ParticleSystem::kStartSizeEqualToEndSize);
    EXPECT_EQ(p->getTotalParticles(), 0u);
    for (const char* key :
         {"speed", "angle", "gravityx", "startColorRed", "finishParticleSize", "maxParticles"})
        EXPECT_EQ(traceLinesWith(std::string("numbers.plist: ") + key + " ").size(), 1u) << key;
    EXPECT_EQ(traceLinesWith("is not a finite number").size(), 6u);
    EXPECT_EQ(traceLinesWith("numbers.plist").size(), 6u) << "nothing else is wrong with it";
}

TEST_F(ParticleSystemTest, BadFileGivesAnEmptyPlaceholderSystem) {
    struct Case {
        const char* name;
        std::optional<std::string> contents;  // nullopt: no such file
    };
    const Case kCases[] = {
        {"missing.plist", std::nullopt},
        {"broken.plist", std::string("<plist><dict><key>duration</key>")},
        {"array.plist", writePropertyList(PlistValue::array({PlistValue::integer(1)}))},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Trace::instance().clear();
        std::string path = (dir / c.name).string();
        if (c.contents) writeFile(c.name, *c.contents);
        ParticleSystem* p = ParticleSystem::create(path);
        p->setPosition(50, 50);
        scene->addChild(p);
        EXPECT_EQ(traceLinesWith(c.name).size(), 1u);
        EXPECT_FALSE(p->isLoaded());
        p->resetSystem();
        stepSeconds(0.5);
        EXPECT_FALSE(p->isActive());
        EXPECT_EQ(p->getParticleCount(), 0u);
        Texture* frame = Director::getInstance()->renderFrame();
        EXPECT_GT(frame->getPixel(50, 50).a, 0);  // the placeholder box shows where it is
        p->removeFromParent();
    }
}

}  // namespace
