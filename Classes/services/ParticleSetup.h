// The celebration layer every screen keeps: after a delay, a small burst at a point (with the
// particle sound if asked) or, for a finished level, the level-complete burst at the centre.
//
// Rules kept here:
// - ResetParticle stores its three values and schedules ResetTimer once; a call while one is
//   pending overwrites the values but keeps the pending time, so one burst follows, at the
//   first call's time, with the last call's values.
// - Every burst is a new particle system, restarted, that stays a child after it finishes.
// - The level-complete burst always sounds; a small one only when asked.
#pragma once

#include "engine/Layer.h"
#include "engine/Types.h"
#include "services/TouchStoringLayer.h"

class ParticleSetup : public TouchStoringLayer {
  public:
    // Null when the build step fails.
    static ParticleSetup* create();
    bool init() override;

    void ResetParticle(bool done, engine::Vec2 position, float delay, bool sound);
    // The scheduled call-back that fires the burst.
    void ResetTimer(float dt);

    std::string getDescription() const override { return "ParticleSetup"; }

    bool burstSound = false;
    int burstDone = 0;        // 1: the next burst is the level-complete one
    engine::Vec2 burstPoint;  // where the next small burst goes, in the layer's space

  protected:
    ParticleSetup() = default;

  private:
};
