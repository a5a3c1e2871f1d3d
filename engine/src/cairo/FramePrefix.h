// The frame's opening draws that repeat the last frame's, kept as pixels. A zoomed body layer
// holding still resamples the same large pictures every frame (1-2 ms each); while the draws
// that begin a frame are the very draws that began the last one (same pictures, unchanged, same
// places, colours and blends, from the same start), their result is the same to the pixel, so
// it is copied from the kept pixels instead. Only draws whose result depends on nothing but the
// pixels under them count: boxes and upright pictures, outside any pushed clip (a turned picture
// may come from a pre-turned copy made on its second sight).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace engine {

class FramePrefix {
  public:
    // One draw as far as its pixels go.
    struct Key {
        bool fill = false;
        const void* texture = nullptr;
        uint64_t serial = 0, version = 0;
        Rect rect;
        AffineTransform toTarget;
        Color4B color;
        BlendFunc blend;
        bool operator==(const Key& o) const;
    };
    FramePrefix() = default;
    ~FramePrefix();
    FramePrefix(const FramePrefix&) = delete;
    FramePrefix& operator=(const FramePrefix&) = delete;

    // The draws a frame begins with (`keys`, each able to count), from `covered` (the first is a
    // copy over the whole frame) or else a clear frame, into `target`. Returns how many of them
    // the kept pixels stand for, having copied those pixels into `target` (0: none).
    size_t restore(const std::vector<Key>& keys, bool covered, cairo_surface_t* target);
    // How many of `keys` also began the last frame, and whether keeping their pixels is worth a
    // copy; call `keep` once that many are drawn.
    size_t worthKeeping(const std::vector<Key>& keys, bool covered, size_t restored) const;
    void keep(const std::vector<Key>& keys, size_t count, bool covered, cairo_surface_t* target);
    // Remembers the frame's draws, for the next frame to compare with.
    void remember(std::vector<Key> keys, bool covered);

  private:
    void release();

    std::vector<Key> last_;  // the last frame's opening draws
    bool lastCovered_ = false;
    std::vector<Key> kept_;  // the draws `pixels_` holds the result of
    bool keptCovered_ = false;
    cairo_surface_t* pixels_ = nullptr;
};

}  // namespace engine
