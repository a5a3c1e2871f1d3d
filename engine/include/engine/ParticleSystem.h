// A particle emitter read from a property list (the usual particle-designer keys): sparkles,
// liquid streams, bubbles, celebration bursts.
//
// Rules kept here (tested in tests/engine/ParticleSystemTest.cpp):
// - A new system emits at once; `resetSystem` clears every particle and emits again from time
//   0, `stopSystem` stops emitting and lets the live particles die out.
// - A system of finite duration stops emitting after that many seconds; one of duration -1
//   emits for ever. A finished system (not emitting, no particle left) stays a child of its
//   parent, unless `setAutoRemoveOnFinish(true)`: it then removes itself (with clean-up) in the
//   frame it finishes. A finished system leaves the per-frame updates, so it costs nothing but
//   its visit; `resetSystem` brings it back.
// - The simulation runs only while the system is part of the running scene, in its update.
// - Never more than `getTotalParticles()` particles at once (the file's maxParticles).
// - Randomness comes from the engine's own stream (`engineRandom`), so a seed replays a run and
//   particles never shift the game's draws.
// - A particle is born at the emitter's origin (plus the file's source variance) and sets off
//   along the emitter's angle, pulled by its gravity, both in the emitter's own space: an
//   emitter turned with a pouring bottle throws along the bottle's turn.
// - Positions: Free (the default) keeps each particle in the world from its birth: a later move,
//   turn or scale of the emitter or an ancestor leaves it, its path and its size alone, so the
//   last drops of a pour fall on while the bottle turns back. Relative keeps it in the parent's
//   space in the same way (it follows the parent, not the emitter). Grouped carries every
//   particle, live ones included, with the emitter's current place, turn and scale.
// - The file's sourcePositionx/y is the system's starting position; callers usually place it
//   themselves afterwards.
// - Absent keys read as 0, except duration (-1, endless), finishParticleSize (-1, the start
//   size), emissionRate (maxParticles / particleLifespan) and the blend (kBlendNormal).
// - A missing or corrupt file is logged once (naming it) and gives an empty system that never
//   emits and draws a small placeholder box. A missing texture file is logged once and the
//   particles are drawn as soft round dots.
//
// Note: `isActive()` here means "emitting" and hides Node::isActive (running and not paused).
#pragma once

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace engine {

class PlistValue;

class ParticleSystem : public Node {
  public:
    enum class PositionType { Free, Relative, Grouped };
    enum class EmitterMode { Gravity = 0, Radius = 1 };
    static constexpr float kDurationInfinity = -1;
    static constexpr float kStartSizeEqualToEndSize = -1;
    static constexpr float kStartRadiusEqualToEndRadius = -1;

    static ParticleSystem* create(const std::string& plistFile);
    bool initWithFile(const std::string& plistFile);
    ~ParticleSystem() override;

    // --- running
    void resetSystem();
    void stopSystem();
    bool isActive() const { return active_; }
    // Not emitting and no particle left.
    bool isFinished() const { return !active_ && particles_.empty(); }
    unsigned getParticleCount() const { return static_cast<unsigned>(particles_.size()); }
    void setDuration(double seconds) { duration_ = static_cast<float>(seconds); }
    double getDuration() const { return duration_; }
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }
    // False for a system whose file could not be read.
    bool isLoaded() const { return loaded_; }
    const std::string& getFileName() const { return file_; }

    // --- emission
    // Live particles beyond a smaller limit are dropped at once.
    void setTotalParticles(unsigned count);
    unsigned getTotalParticles() const { return totalParticles_; }
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }
    float getEmissionRate() const { return emissionRate_; }
    void setEmitterMode(EmitterMode mode) { mode_ = mode; }
    EmitterMode getEmitterMode() const { return mode_; }
    void setLife(float seconds) { life_ = seconds; }
    float getLife() const { return life_; }
    void setLifeVar(float seconds) { lifeVar_ = seconds; }
    void setAngle(float degrees) { angle_ = degrees; }
    float getAngle() const { return angle_; }
    void setAngleVar(float degrees) { angleVar_ = degrees; }
    void setSpeed(float speed) { speed_ = speed; }
    float getSpeed() const { return speed_; }
    void setSpeedVar(float speed) { speedVar_ = speed; }
    void setGravity(const Vec2& g) { gravity_ = g; }
    const Vec2& getGravity() const { return gravity_; }
    // Particles are born at the emitter's origin plus up to +-var on each axis.
    void setPosVar(const Vec2& var) { posVar_ = var; }
    const Vec2& getPosVar() const { return posVar_; }

    // --- look
    void setStartColor(const Color4F& c) { startColor_ = c; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    const Color4F& getStartColorVar() const { return startColorVar_; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    const Color4F& getEndColorVar() const { return endColorVar_; }
    void setStartSize(float size) { startSize_ = size; }
    float getStartSize() const { return startSize_; }
    void setStartSizeVar(float size) { startSizeVar_ = size; }
    // kStartSizeEqualToEndSize keeps every particle at its start size.
    void setEndSize(float size) { endSize_ = size; }
    float getEndSize() const { return endSize_; }
    void setEndSizeVar(float size) { endSizeVar_ = size; }
    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }
    // nullptr goes back to the soft dot.
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }

    // --- what a particle is now (tests, tools)
    struct Particle {
        Vec2 pos;  // the emitter's space as it stood at birth, from its origin
        // Free and Relative: from that space to the world or the parent, as at birth.
        AffineTransform birth;
        Vec2 dir;  // gravity mode: velocity
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius mode
        Color4F color, deltaColor{0, 0, 0, 0};
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
    };
    const std::vector<Particle>& particles() const { return particles_; }

    // --- node
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& toTarget) override;
    std::string getDescription() const override { return "ParticleSystem"; }

  protected:
    ParticleSystem();

  private:
    void readSettings(const PlistValue& dict);
    void loadTexture(const std::string& name);
    void useBrokenLook();
    void emit(float dt);
    void addParticle(const AffineTransform& emitterToAnchorSpace);
    void advance(Particle& p, float dt) const;
    AffineTransform anchorSpaceTransform() const;
    void wake();
    void finish();
    Texture* dot();

    std::string file_;
    bool loaded_ = false;
    bool active_ = true;
    bool autoRemove_ = false;
    PositionType positionType_ = PositionType::Free;
    EmitterMode mode_ = EmitterMode::Gravity;
    float duration_ = kDurationInfinity;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    unsigned totalParticles_ = 0;
    float emissionRate_ = 0;

    float life_ = 0, lifeVar_ = 0;
    float angle_ = 0, angleVar_ = 0;
    float speed_ = 0, speedVar_ = 0;
    Vec2 gravity_;
    Vec2 posVar_;
    float radialAccel_ = 0, radialAccelVar_ = 0;
    float tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    bool rotationIsDir_ = false;
    float startRadius_ = 0, startRadiusVar_ = 0;
    float endRadius_ = 0, endRadiusVar_ = 0;
    float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0};
    Color4F endColor_, endColorVar_{0, 0, 0, 0};
    float startSize_ = 0, startSizeVar_ = 0;
    float endSize_ = kStartSizeEqualToEndSize, endSizeVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0;
    float endSpin_ = 0, endSpinVar_ = 0;
    BlendFunc blend_ = kBlendNormal;

    RefPtr<Texture> texture_;      // nullptr: the soft dot
    RefPtr<Texture> dot_;          // made on first use, one per system
    RefPtr<Texture> placeholder_;  // shown by a system whose file could not be read
    std::vector<Particle> particles_;
};

// The name other engines give the quad-drawing emitter; here there is only one kind.
using ParticleSystemQuad = ParticleSystem;

}  // namespace engine
