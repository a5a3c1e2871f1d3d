#include "sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/Texture.h"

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
    // On X11 the window's surface comes straight from the window system (shared memory), not
    // through a GL texture, which costs about 90 ms to set up under a virtual display. Drivers
    // without a framebuffer of their own (Wayland, KMSDRM) keep SDL's texture framebuffer.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string(driver) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Size size = fitToDisplay(frame, 0);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, static_cast<int>(size.width),
                                          static_cast<int>(size.height), SDL_WINDOW_RESIZABLE);
    if (!window) {
        errorLog("cannot open the window: %s", SDL_GetError());
        return nullptr;
    }
    // The frame is drawn on the CPU already: it goes straight into the window's own surface,
    // without a GL renderer (which a virtual display would emulate in software, slowly).
    if (!SDL_GetWindowSurface(window)) {
        errorLog("cannot draw into the window: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(window));
}

SdlWindow::SdlWindow(SDL_Window* window) : window_(window) {}

SdlWindow::~SdlWindow() {
    if (scaled_) SDL_FreeSurface(scaled_);
    SDL_DestroyWindow(window_);
}

void SdlWindow::present(const Texture& frame) {
    // The window's surface is made again after a resize; asking each frame keeps it current.
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (!window) return;
    const Texture::PixelView view = frame.pixelView();
    const int width = view.width;
    const int height = view.height;
    SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0, 0, 0));
    if (view.data && width > 0 && height > 0) {
        // A native-endian 32-bit word per pixel is what ARGB8888 means. SDL only reads from
        // the frame: it is the source of the blits below.
        SDL_Surface* pixels =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(view.data), width, height,
                                               32, view.stride, SDL_PIXELFORMAT_ARGB8888);
        if (pixels) {
            // The frame's alpha is not the window's: what the scene leaves uncovered shows black.
            SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
            if (width == window->w && height == window->h) {
                SDL_BlitSurface(pixels, nullptr, window, nullptr);
            } else if (ensureScaled(window->w, window->h)) {
                // Smooth stretching: the window is rarely exactly 768 x 1024.
                SDL_SoftStretchLinear(pixels, nullptr, scaled_, nullptr);
                SDL_BlitSurface(scaled_, nullptr, window, nullptr);
            }
            SDL_FreeSurface(pixels);
        }
    }
    SDL_UpdateWindowSurface(window_);
}

bool SdlWindow::ensureScaled(int width, int height) {
    if (scaled_ && scaled_->w == width && scaled_->h == height) return true;
    if (scaled_) SDL_FreeSurface(scaled_);
    scaled_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (scaled_) SDL_SetSurfaceBlendMode(scaled_, SDL_BLENDMODE_NONE);
    return scaled_ != nullptr;
}

Size SdlWindow::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace engine
