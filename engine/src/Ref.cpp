/*
 * Counts live objects and handles their end: release deletes an object at zero, while autorelease
 * queues it for the pool's next drain.
 */
#include "engine/Ref.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<long> gLive{0};
}

Ref::Counter::Counter() {
    ++gLive;
}
Ref::Counter::~Counter() {
    --gLive;
}

long Ref::liveObjects() {
    return gLive.load();
}

void Ref::release() {
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    ReleasePool::instance().add(this);
    return this;
}

ReleasePool& ReleasePool::instance() {
    static ReleasePool pool;
    return pool;
}

void ReleasePool::drain() {
    // Releasing may free objects whose destructors autorelease again; drain until empty.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        // Objects added during the releases land in the emptied list, so this loop's batch stays
        // unchanged.
        batch.swap(objects_);
        for (Ref* object : batch) object->release();
    }
}

}  // namespace engine
