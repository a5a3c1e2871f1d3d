#include "engine/Random.h"

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

namespace engine {

namespace {

// Keeps the engine's stream apart from the game's even when both start from one seed.
constexpr uint32_t kEngineStreamSalt = 0x9E3779B9u;

// Draws come from the frame thread, thousands a second for particles, and almost never meet
// one from another thread: a spin on a flag guards them for a fraction of a mutex's cost.
class SpinLock {
  public:
    void lock() {
        while (busy_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    void unlock() { busy_.clear(std::memory_order_release); }

  private:
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
};

struct Streams {
    SpinLock mutex;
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
    std::lock_guard<SpinLock> lock(s.mutex);
    return static_cast<uint32_t>(s.platform());
}

void seedPlatformRandom(uint32_t seed) {
    auto& s = streams();
    std::lock_guard<SpinLock> lock(s.mutex);
    s.platform.seed(seed);
    s.engine.seed(seed ^ kEngineStreamSalt);
}

uint32_t engineRandom() {
    auto& s = streams();
    std::lock_guard<SpinLock> lock(s.mutex);
    return static_cast<uint32_t>(s.engine());
}

}  // namespace engine
