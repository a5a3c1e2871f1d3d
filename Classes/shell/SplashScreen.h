// The first scene of every run: the full-screen splash picture for half a second, then a
// plain replace by a new main menu. It puts the host into its starting state (no more
// button, not on the main screen) and takes no touch and no back key.
#pragma once

#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "services/ScenePictures.h"

namespace engine {
class Scene;
}

class SplashScreen : public engine::Layer {
  public:
    // A new scene holding one new, built SplashScreen.
    static engine::Scene* scene();
    // Null when the build step fails.
    static SplashScreen* create();
    bool init() override;
    // Names the main menu's pictures, to decode while the splash shows.
    void onEnter() override;

    // Scheduled once, 0.5 s after the splash starts running.
    void RunMyScene(float dt);

    std::string getDescription() const override { return "SplashScreen"; }

  protected:
    SplashScreen() = default;

  private:
    ScenePictures::Named picturesAhead;  // named for the next screen
    engine::Sprite* splashPicture = nullptr;
};
