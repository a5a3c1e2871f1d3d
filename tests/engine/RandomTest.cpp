// The platform's random source replays from its seed, and the engine's own stream never
// consumes the game's draws.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/Random.h"

using namespace engine;

namespace {

std::vector<uint32_t> draws(int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(platformRandom());
    return out;
}

TEST(RandomTest, IsTheDocumentedMersenneTwisterOfItsSeed) {
    for (uint32_t seed : {1u, 42u, 0xFFFFFFFFu}) {
        seedPlatformRandom(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(platformRandom(), reference()) << seed;
    }
    seedPlatformRandom(1);
    EXPECT_EQ(platformRandom(), 1791095845u);  // the first draw of seed 1, on every platform
}

TEST(RandomTest, EngineDrawsLeaveTheGamesSequenceAlone) {
    seedPlatformRandom(7);
    std::vector<uint32_t> alone = draws(4);

    seedPlatformRandom(7);
    std::vector<uint32_t> interleaved;
    for (int i = 0; i < 4; ++i) {
        engineRandom();
        engineRandom();
        interleaved.push_back(platformRandom());
    }
    EXPECT_EQ(alone, interleaved);
}

TEST(RandomTest, ReseedingRestartsTheEngineStreamToo) {
    seedPlatformRandom(3);
    uint32_t first = engineRandom();
    engineRandom();
    seedPlatformRandom(3);
    EXPECT_EQ(engineRandom(), first);
    seedPlatformRandom(3);
    EXPECT_NE(engineRandom(), platformRandom());  // two streams, not one stream twice
}

}  // namespace
