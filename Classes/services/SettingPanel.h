// The setting panel every surgery scene puts over itself: a toggle in the top-left corner that
// slides out home, music, voice and share, and at the level's end opens with a pulsing home.
//
// Rules kept here:
// - Taps do nothing while `isStory` or `isSettingWorking` is set or the menu is disabled; home
//   and share also nothing while `isPanelBusy` is set (cleared 2.5 s after a share, never after
//   home, since the scene is left).
// - The toggle answers 3 s after setSettingPanel and 2 s after an opening; a closing leaves the
//   menu enabled, so the toggle answers at once and the buttons slide out again from where
//   they are.
// - Home stops the parent layer's update and timers (not its actions) and its back key; the
//   level map follows 1.25 s later from the panel's own timer, under the 1.5 s round fade.
// - Share draws the parent at scale 1 and (0, 0), the panel hidden, into a 768 x 1024 picture
//   saved as "Image_Save.png", hands it to the host's share sheet, all in the tapping frame,
//   and locks the panel and every scene's back key (`isSettingWorking`) for 2.5 s.
// - HideSettingPanel and ShowSettingPanel change only the menu's visibility.
#pragma once

#include <string>
#include <vector>

#include "core/GameGlobals.h"
#include "engine/Action.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Types.h"
#include "services/TouchStoringLayer.h"

class SettingPanel : public TouchStoringLayer {
  public:
    // The menu tag of button i (1 toggle, 2 home, 3 music, 4 voice, 5 share) is kTagBase + i.
    static constexpr int kTagBase = 999;
    static constexpr int kToggleTag = 1000;
    static constexpr int kHomeTag = 1001;
    static constexpr int kMusicTag = 1002;
    static constexpr int kVoiceTag = 1003;
    static constexpr int kShareTag = 1004;

    // Null when the build step fails.
    static SettingPanel* create();
    ~SettingPanel() override;
    bool init() override;

    // Builds the buttons; every scene calls it once, with (false, false, 1): no previous or
    // next button, the top-left corner. Other corners and the two extra buttons are not made.
    void setSettingPanel(bool hasPrevious, bool hasNext, int position);
    void HideSettingPanel();
    void ShowSettingPanel();
    // The level's end, after the scene set `isLevelComplete`: slides out, pulses home.
    void OpenSettingPanel();
    void ActionOnSettingPanel(engine::Ref* sender);
    void EnabledPanel(float dt = 0);
    void DisabledPanel();
    void gotoLevelScreen(float dt = 0);
    void setIsShare(float dt = 0);

    std::string getDescription() const override { return "SettingPanel"; }

    bool isPanelBusy = false;
    int panelPosition = 0;
    int panelInsetX = 0;
    bool hasNextButton = false;
    int isPanelOpen = 0;
    engine::MenuItemImage* toggleButton = nullptr;
    engine::MenuItemImage* homeButton = nullptr;
    engine::MenuItemImage* musicButton = nullptr;
    engine::MenuItemImage* voiceButton = nullptr;
    engine::MenuItemImage* shareButton = nullptr;
    engine::MenuItemImage* previousButton = nullptr;  // not made in the corner the scenes use
    engine::MenuItemImage* nextButton = nullptr;      // not made in the corner the scenes use
    engine::Menu* panelMenu = nullptr;
    bool isLevelComplete = false;

  protected:
    SettingPanel() = default;

  private:
    // (horizontal design factor, 0.8 x the mean factor): the phone layout of the buttons.
    engine::Vec2 buttonScale() const;
    // Home, music, voice and share, in their sliding order.
    std::vector<engine::MenuItemImage*> slidingButtons() const;
    // Down to 0.9 of the button scale and back, each way in `seconds`.
    engine::ActionInterval* pulse(double seconds) const;
    void slideOut();
    void slideIn();
    void restartEnabling(double seconds);
    void tapToggle();
    void tapHome();
    void tapMusic();
    void tapVoice();
    void tapShare();
    void captureParentForSharing();
};
