#include "engine/Random.h"

#include <mutex>
#include <random>

namespace engine {

namespace {

// Keeps the engine's stream apart from the game's even when both start from one seed.
constexpr uint32_t kEngineStreamSalt = 0x9E3779B9u;

struct Streams {
    std::mutex mutex;
    std::mt19937 platform{1u};
    std::mt19937 engine{1u ^ kEngineStreamSalt};
};

Streams& streams() {
    static Streams s;
    return s;
}

}  // namespace

uint32_t platformRandom() {
    auto& s = streams();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<uint32_t>(s.platform());
}

void seedPlatformRandom(uint32_t seed) {
    auto& s = streams();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.platform.seed(seed);
    s.engine.seed(seed ^ kEngineStreamSalt);
}

uint32_t engineRandom() {
    auto& s = streams();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<uint32_t>(s.engine());
}

}  // namespace engine
