// The level map: the island with its ten level icons, swaying trees, drifting clouds, water and
// the ambulance waiting at the level played last; pan and pinch-zoom through EXZoomController1,
// home and the back key to the main menu, and the language popup.
//
// Rules kept here:
// - Touch (layer and controller) and the back key come on 3 s after the build. A tap answers
//   only while both the home and the language button are at opacity 255: home is spent for
//   good once tapped, language for 2.2 s.
// - Taps are tested in the layer's own space, so they hit the same icon at any pan and zoom;
//   the first of home, language and the icons in level order 1 to 10 takes the tap.
// - A level tap switches the layer's input off and hands the level to setLevel, where the
//   ambulance's drive starts; the controller still pans and zooms.
// - The back key closes an open popup (with clean-up, so nothing it had pending runs);
//   otherwise it leaves for the main menu under the 1.5 s round fade.
// - The drive: 1.5 s after the tap the siren starts and the ambulance drives, 0.5 s a leg,
//   waypoint by waypoint to the tapped level, its picture turning where the road turns; on
//   arrival `whichLevel` becomes that level, and 0.5 s later the siren stops and the level's
//   story comes in under the 2.5 s round fade: 2.0 + 0.5 s a leg after the tap.
// - Exactly three clouds drift at any time from 0.9 s on; each one that ends is removed and
//   makes the next.
#pragma once

#include <array>
#include <string>

#include "core/GameGlobals.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "services/ScenePictures.h"

namespace engine {
class Scene;
}
class EXZoomController1;

class Level_Screen : public engine::Layer {
  public:
    static constexpr int kLevelCount = 10;
    static constexpr int kWaypointCount = 13;
    static constexpr int kLanguagePopupTag = 121212;
    static constexpr int kLanguagePopupZ = 1000000;
    static constexpr int kCloudTag = 5050;

    // A new scene holding one new, built Level_Screen.
    static engine::Scene* scene();
    // Null when the build step fails.
    static Level_Screen* create();
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // The waypoint the ambulance stops at for a level; -1 outside 1-10.
    static int waypointOfLevel(int level);
    // The ambulance's picture while it stands at a level's waypoint, facing its direction.
    static std::string standingPicture(int level, bool goingUp);
    // Where a waypoint's marker sits, in design units.
    static engine::Vec2 waypointPosition(int waypoint);
    // The bottom centre of a level's icon, in design units.
    static engine::Vec2 iconPosition(int level);

    void setAddMore(float dt);
    void Set_Keypad_On(float dt);
    void ZoomOut();
    void TouchOn();
    // One cloud; the cloud whose drift has ended calls it and is removed.
    void CloudCreate(engine::Node* sender);
    // The level tap ends here, with `chosenLevel` set: the ambulance's drive starts.
    void setLevel();
    // One step of the drive, the ambulance having reached `waypoint` (the node is not used).
    void AmbulanceMove(engine::Node* node, int waypoint);
    // The picture for the leg that has just ended at `reachedWaypoint`, handed over when the
    // leg starts, so the order of two actions ending in one frame does not matter.
    void ChangeAmbulanceRotation(int reachedWaypoint);
    void AmbulanceSoundOn();
    void AmbulanceSoundOff();
    // The hand-over to the story of `whichLevel`, under the 2.5 s round fade.
    void ReplaceScene();
    // The picture a leg ending at `waypoint` turns the ambulance to; "" where it stays.
    static std::string turningPicture(int waypoint, bool goingUp);

    void ccTouchesBegan(const engine::TouchSet& touches) override;
    void ccTouchesMoved(const engine::TouchSet& touches) override;
    void ccTouchesEnded(const engine::TouchSet& touches) override;
    void keyBackClicked() override;
    std::string getDescription() const override { return "Level_Screen"; }

    EXZoomController1* zoomController = nullptr;
    engine::Vec2 touchPoint;
    engine::Sprite* homeButton = nullptr;
    engine::Sprite* languageButton = nullptr;
    engine::Sprite* background = nullptr;
    std::array<engine::Sprite*, kLevelCount> levelIcons{};
    std::array<engine::Sprite*, kWaypointCount> waypoints{};
    engine::Sprite* ambulance = nullptr;
    int currentWaypoint = 0;
    int targetWaypoint = 0;
    int chosenLevel = 0;
    unsigned int sirenId = 0;
    // The main menu's (the map's way back) and the language popup's.
    ScenePictures::Named picturesAhead;
    ScenePictures::Named storyPictures;  // named for the story of the level tapped

  protected:
    Level_Screen() = default;

  private:
    engine::Sprite* addPicture(const std::string& file, engine::Vec2 at, float scaleX, float scaleY,
                               int z = 0);
    void addButtons();
    void addWater();
    void addTrees();
    void addBuildings();
    void addRoad();
    void addZoomController();
    void placeAmbulance();
    // The ambulance's five-step bounce after `delay` seconds.
    void bounceAmbulance(double delay);

    void goHome();
    void openLanguagePopup();
    void chooseLevel(int level);
    void leaveForMainMenu();
};
