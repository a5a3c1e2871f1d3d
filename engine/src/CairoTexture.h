// Engine-internal view of a texture: its cairo image surface, and what the renderer learns
// about it to tint cheaply: tinted copies (a tinted sprite costs one plain paint per frame) and
// whether the picture is white only (then any tint is a solid colour through it as a mask).
// Whoever draws into `surface` directly calls `markTextureChanged` afterwards.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Texture.h"

namespace engine {

struct Texture::Pixels {
    explicit Pixels(cairo_surface_t* s) : surface(s) {}
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    ~Pixels();

    struct Tinted {
        Color3B color;
        uint64_t version = 0;
        cairo_surface_t* surface = nullptr;
    };

    cairo_surface_t* surface;    // always CAIRO_FORMAT_ARGB32, owned
    uint64_t version = 0;        // counts changes, so tinted copies know when they are stale
    std::vector<Tinted> tinted;  // most recently used first
    uint64_t whiteCheckedAt = UINT64_MAX;  // the version `whiteOnly` was found for
    bool whiteOnly = false;
};

// Takes ownership of an ARGB32 surface; returns an autoreleased texture.
Texture* adoptPixels(std::unique_ptr<Texture::Pixels> pixels, const std::string& name);
inline Texture* adoptSurface(cairo_surface_t* surface, const std::string& name) {
    return adoptPixels(std::make_unique<Texture::Pixels>(surface), name);
}

inline cairo_surface_t* cairoSurface(const Texture& texture) {
    return texture.pixels().surface;
}
void markTextureChanged(Texture& texture);
// The picture with its colour channels multiplied by `tint` (alpha unchanged).
cairo_surface_t* tintedSurface(const Texture& texture, Color3B tint);
// True when every pixel is white at some alpha (particle dots, glows, text): the picture then
// only says where to paint, and a tint is just the paint's colour.
bool isWhiteOnly(const Texture& texture);

// Call before the first text is drawn: the font caches are handed back at exit.
void releaseFontCachesAtExit();

}  // namespace engine
