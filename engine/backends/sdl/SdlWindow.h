// The desktop window: shows each frame the engine drew with cairo, stretched to the whole
// window (exact fit, like the design frame), so every window pixel maps onto the 768 x 1024 frame.
// The window opens at 3:4, as large as 90% of the display allows, and can be resized freely.
#pragma once

#include <memory>
#include <string>

#include "engine/Types.h"

struct SDL_Window;
struct SDL_Surface;

namespace engine {

class Texture;

class SdlWindow {
  public:
    // Needs SDL's video subsystem; nullptr (the reason logged) when no window can be made.
    static std::unique_ptr<SdlWindow> create(const std::string& title, Size frame);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Copies the frame's pixels into the window (stretched when the sizes differ) and shows
    // them.
    void present(const Texture& frame);
    // In the window coordinates mouse events use.
    Size windowSize() const;
    SDL_Window* window() const { return window_; }

  private:
    explicit SdlWindow(SDL_Window* window);
    bool ensureScaled(int width, int height);

    SDL_Window* window_;
    SDL_Surface* scaled_ = nullptr;  // the stretched frame, when the window is not its size
};

}  // namespace engine
