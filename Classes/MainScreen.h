// The main menu's layer. For now an empty screen that the splash hands over to; the menu
// itself (character, title, play, music, voice and language buttons) replaces it.
#pragma once

#include "engine/Layer.h"

namespace engine {
class Scene;
}

class MainScreen : public engine::Layer {
  public:
    // A new scene holding one new, built MainScreen.
    static engine::Scene* scene();
    // Null when the build step fails.
    static MainScreen* create();

    std::string getDescription() const override { return "MainScreen"; }

  protected:
    MainScreen() = default;
};
