// The main menu: the operating room with its animated character, the title of the current
// language dropping in and rocking, the play button to the level map and the music, voice and
// language buttons. Each arrival builds a new one; it leaves only through play.
//
// Rules kept here:
// - Touch and the back key come on 2 s after the build; play and the title answer from 3.19 s
//   (`titleBusy`), and a title tap makes both inert again for 2.19 s.
// - The first matching of play, language, music, voice and title takes a tap; nothing answers
//   while the language popup is open. Music and voice act once per 1.1 s (opacity 254 while
//   spent, 255 armed).
// - The character plays "Idle_EB" first; from then on, unless the popup is open, a random bit
//   picks "Idle_to_Face_Cut" (with its 4 s sound) or "Idle_EB"; "Idle" follows twice, then it
//   picks again.
// - The back key closes an open popup at once; otherwise it only asks the host for its instance.
#pragma once

#include <array>

#include "core/GameGlobals.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/Skeleton.h"
#include "engine/Sprite.h"
#include "services/ScenePictures.h"

namespace engine {
class Scene;
}
class ParticleSetup;
class LanguageSelection;

class MainScreen : public engine::Layer {
  public:
    static constexpr int kLanguagePopupTag = 525153;
    static constexpr int kLanguagePopupZ = 10000000;

    // A new scene holding one new, built MainScreen.
    static engine::Scene* scene();
    // Null when the build step fails.
    static MainScreen* create();
    bool init() override;
    // Names the map's pictures, to decode while the menu shows.
    void onEnter() override;

    void TouchOn(float dt);
    void EnabledKeyBack(float dt);
    void showCustomPopup(float dt);
    void EntrySound(float dt);
    void TitleEnable(float dt);
    void setMainanimation();
    void Effect();

    void ccTouchesBegan(const engine::TouchSet& touches) override;
    void ccTouchesMoved(const engine::TouchSet& touches) override;
    void ccTouchesEnded(const engine::TouchSet& touches) override;
    void keyBackClicked() override;
    std::string getDescription() const override { return "MainScreen"; }

    engine::SkeletonNode* menuCharacter = nullptr;
    unsigned char idleStarted = 0;
    engine::Sprite* background = nullptr;
    engine::Sprite* chair = nullptr;
    engine::Sprite* panel = nullptr;
    std::array<engine::Sprite*, 3> props{};
    engine::Vec2 touchPoint;
    engine::Sprite* playButton = nullptr;
    engine::Sprite* musicButton = nullptr;
    engine::Sprite* voiceButton = nullptr;
    engine::Sprite* languageButton = nullptr;
    engine::Sprite* titlePicture = nullptr;
    std::array<engine::ParticleSystem*, 3> musicNotes{};
    unsigned char titleBusy = 0;

  protected:
    MainScreen() = default;

  private:
    ScenePictures::Named picturesAhead;  // named for the next screen and the language popup
    engine::Sprite* addPicture(const std::string& file, engine::Vec2 at, float scaleX, float scaleY,
                               int z = 0);
    void addCharacter();
    void addTitle();
    void addMusicNotes();

    void play();
    void openLanguagePopup();
    void switchMusic();
    void switchVoice();
    void wobbleTitle();
    // The tap-once guard of music and voice: spent now, armed again 1.1 s later.
    static void spend(engine::Sprite* button);
    static void pulse(engine::Sprite* button);
    void showMusicNotes(bool shown);
};
