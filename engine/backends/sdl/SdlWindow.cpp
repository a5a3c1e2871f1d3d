#include "sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "CairoTexture.h"
#include "engine/Log.h"

namespace engine {

namespace {
constexpr float kScreenFraction = 0.9f;

// The frame's aspect kept, as large as the given share of the display allows.
Size fitToDisplay(Size frame, int displayIndex) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(displayIndex, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return frame;
    float scale = std::min(usable.w * kScreenFraction / frame.width,
                           usable.h * kScreenFraction / frame.height);
    return {std::floor(frame.width * scale), std::floor(frame.height * scale)};
}
}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::create(const std::string& title, Size frame) {
    Size size = fitToDisplay(frame, 0);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, static_cast<int>(size.width),
                                          static_cast<int>(size.height), SDL_WINDOW_RESIZABLE);
    if (!window) {
        errorLog("cannot open the window: %s", SDL_GetError());
        return nullptr;
    }
    // Smooth stretching: the window is rarely exactly 768 x 1024.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        errorLog("cannot draw into the window: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, renderer));
}

SdlWindow::SdlWindow(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer) {}

SdlWindow::~SdlWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

bool SdlWindow::ensureTexture(int width, int height) {
    if (texture_ && width == textureWidth_ && height == textureHeight_) return true;
    if (texture_) SDL_DestroyTexture(texture_);
    // Cairo's ARGB32 is a native-endian 32-bit word per pixel, which is what ARGB8888 means.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    if (!texture_) {
        errorLog("cannot make a %d x %d window texture: %s", width, height, SDL_GetError());
        textureWidth_ = textureHeight_ = 0;
        return false;
    }
    // The frame's alpha is not the window's: what the scene leaves uncovered shows black.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    textureWidth_ = width;
    textureHeight_ = height;
    return true;
}

void SdlWindow::present(const Texture& frame) {
    cairo_surface_t* surface = cairoSurface(frame);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (width > 0 && height > 0 && ensureTexture(width, height)) {
        cairo_surface_flush(surface);
        SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(surface),
                          cairo_image_surface_get_stride(surface));
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer_);
}

Size SdlWindow::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace engine
