// The platform's 32-bit random source, and a separate stream for the engine's own cosmetic
// randomness (particles), so that drawing particles never shifts the game's draws.
//
// Both are std::mt19937, which gives the same numbers on every platform: a seed replays a run.
// `seedPlatformRandom` restarts both streams (the engine's from a value derived from the seed);
// the default seed is 1. Safe from any thread.
#pragma once

#include <cstdint>

namespace engine {

uint32_t platformRandom();
void seedPlatformRandom(uint32_t seed);

uint32_t engineRandom();

}  // namespace engine
