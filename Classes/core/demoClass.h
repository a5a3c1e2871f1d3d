// The game's bridge to the Java host: each call is one static Java method, looked up afresh
// by class path, name and signature; a method the host lacks is skipped and the game goes on.
// It also squeezes the running scene for the host's banner (ScaleMyView_Global).
//
// Rules kept here:
// - Calls are made on the frame thread; no result is used and nothing is waited for.
// - The squeeze pins the running scene at its top edge while "Ad_Gravity_Bottom" is true
//   (else its bottom edge), eases its vertical scale to k = P / 100 + 0.01 in 0.5 s and
//   stores k in "Scale_Ratio"; a scene already at exactly k is left alone and nothing is
//   stored. P is ScalePixels; the division is in float, the sum in double, k a float.
#pragma once

#include <string>

#include "core/GameGlobals.h"

class demoClass {
  public:
    // Java classes the bridge reaches.
    static constexpr const char* kHostActivityClass = "com/brivano/wardlark/wardlark";
    static constexpr const char* kAndroidJNIClass = "com/brivano/wardlark/AndroidJNI";
    static constexpr const char* kEngineActivityClass = "com/brivano/engine/EngineActivity";
    // The host activity's methods answer with its instance.
    static constexpr const char* kInstanceSignature = "()Lcom/brivano/wardlark/wardlark;";

    static void VESKPromotion_ShowMoreButton();
    static void VESKPromotion_HideMoreButton();
    static void VESKPromotion_ShowHomeScreenPopup(bool shown);
    // Tells the host the language identifier, as "%d" text.
    static void My_LanguageCodeIs(int languageId);
    static void ShowFullScreenAd();
    // The share sheet for the picture the setting panel saved.
    static void Open_Share_Sheet();
    static void ScaleMyView_Global();

    // A host activity method of the instance signature ("getInstance", "showMore", ...);
    // the returned instance is dropped. False when the host lacks it.
    static bool callHostActivity(const std::string& method);
};
