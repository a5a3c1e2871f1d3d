// Intrusive reference counting. `create(...)` factories return objects held once by the
// frame's release pool (`autorelease`), which lets go of them after the frame; whoever keeps
// an object past the frame retains it. A parent owns its children; plain pointers do not own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref {
  public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++refCount_; }
    void release();
    Ref* autorelease();
    uint32_t getReferenceCount() const { return refCount_; }

    // Number of engine objects alive right now; tests use it to prove nothing leaks.
    static long liveObjects();

  private:
    uint32_t refCount_ = 1;
    struct Counter {
        Counter();
        ~Counter();
    } counter_;
};

// Drained once a frame by the director, after the scene replace.
class ReleasePool {
  public:
    static ReleasePool& instance();
    void add(Ref* object) { objects_.push_back(object); }
    void drain();
    size_t size() const { return objects_.size(); }

  private:
    std::vector<Ref*> objects_;
};

// Owning smart pointer for engine internals and tests.
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT: implicit on purpose, it retains
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    RefPtr& operator=(RefPtr o) {
        std::swap(p_, o.p_);
        return *this;
    }
    ~RefPtr() {
        if (p_) p_->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const T* o) const { return p_ == o; }

  private:
    T* p_ = nullptr;
};

// Allocates T, hands it to the release pool. Init-style factories use `makeAutoreleased`
// and release the object themselves when their initialiser fails.
template <class T, class... Args>
T* makeAutoreleased(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->autorelease();
    return object;
}

}  // namespace engine
