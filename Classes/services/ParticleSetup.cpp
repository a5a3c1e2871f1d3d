/*
 * Turns a burst request into a particle system once its delay is over. ResetParticle only stores
 * the request and starts the timer; ResetTimer reads the stored values when it fires and takes the
 * file, place, depth and sound from them.
 */
#include "services/ParticleSetup.h"

#include "core/GameApplication.h"
#include "engine/Audio.h"
#include "engine/ParticleSystem.h"

namespace {
constexpr int kSmallBurstZ = 10000;
constexpr int kCompleteBurstZ = 9990;

void playParticleSound() {
    engine::AudioEngine::instance().playEffect("particleSound.mp3");
}
}  // namespace

ParticleSetup* ParticleSetup::create() {
    auto* layer = new ParticleSetup();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ParticleSetup::init() {
    if (!Layer::init()) return false;
    setTouchEnabled(true);
    return true;
}

void ParticleSetup::ResetParticle(bool done, engine::Vec2 position, float delay, bool sound) {
    burstDone = done ? 1 : 0;
    burstPoint = position;
    burstSound = sound;
    scheduleOnce(&ParticleSetup::ResetTimer, secondsOf(delay));
}

void ParticleSetup::ResetTimer(float) {
    bool complete = burstDone != 0;
    auto* burst = engine::ParticleSystem::create(complete ? "PhaseCompleteParticle.plist"
                                                          : "eventPartical1.plist");
    burst->setScale(designScaleX(), designScaleY());
    // The stored point counts for a small burst only; a level-complete one ignores it.
    burst->setPosition(complete ? engine::Vec2(My_ScreenSize.width / 2, My_ScreenSize.height / 2)
                                : burstPoint);
    // The level-complete burst lies at 9990, under small bursts at 10000, so a small one still
    // playing stays in front.
    addChild(burst, complete ? kCompleteBurstZ : kSmallBurstZ);
    burst->resetSystem();
    if (complete || burstSound) playParticleSound();
}
