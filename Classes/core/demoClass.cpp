/*
 * Sends the game's requests to static Java methods and squeezes the running scene for the banner.
 * The requests differ in class, method and signature and end in one of two host calls, for void or
 * object results. The squeeze takes its size from ScalePixels, and the ratio it stores is what
 * later scenes start with.
 */
#include "core/demoClass.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/Log.h"
#include "engine/Settings.h"

namespace {
constexpr const char* kStringArgument = "(Ljava/lang/String;)V";
constexpr double kSqueezeSeconds = 0.5;

bool callVoid(const char* classPath, const char* method, const char* signature,
              std::vector<std::string> args = {}) {
    return engine::host().callStaticVoidMethod({classPath, method, signature, std::move(args)});
}

// The banner's factor for P: the same for every P of -1 or more, whichever edge is pinned.
float squeezeFactor(float P, bool pinnedAtTop) {
    // With P = 89 this gives 0.89 + 0.01 = 0.90.
    if (pinnedAtTop) return static_cast<float>(static_cast<double>(P / 100) + 0.01);
    // The mirrored form gives |-0.89 - 0.01| = 0.90 for the same P. The two part only below -1: P
    // = -11 gives -0.10 above and 0.10 here.
    return static_cast<float>(std::fabs(static_cast<double>(-P / 100) - 0.01));
}
}  // namespace

bool demoClass::callHostActivity(const std::string& method) {
    return engine::host().callStaticObjectMethod(
        {kHostActivityClass, method, kInstanceSignature, {}});
}

void demoClass::VESKPromotion_ShowMoreButton() {
    callHostActivity("showMore");
}

void demoClass::VESKPromotion_HideMoreButton() {
    callHostActivity("hideMore");
}

void demoClass::VESKPromotion_ShowHomeScreenPopup(bool shown) {
    callHostActivity(shown ? "mainScreenTrue" : "mainScreenFalse");
}

void demoClass::My_LanguageCodeIs(int languageId) {
    // Sixteen bytes hold the longest 32-bit value, "-2147483648", with its terminating zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", languageId);
    callVoid(kHostActivityClass, "call_multilang", kStringArgument, {text});
}

void demoClass::ShowFullScreenAd() {
    callVoid(kEngineActivityClass, "showInterstitialAd", "()V");
}

void demoClass::Open_Share_Sheet() {
    callVoid(kAndroidJNIClass, "SaveImageAndroidJNI", kStringArgument, {"Image_Save.png"});
}

void demoClass::ScaleMyView_Global() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;  // a report before the first scene has nothing to squeeze
    auto& settings = engine::Settings::instance();
    float P = ScalePixels;
    bool pinnedAtTop = settings.getBoolForKey("Ad_Gravity_Bottom");
    if (!pinnedAtTop) engine::debugLog("Scale :e %f", P);
    // Set again here so that the pivot follows the current setting even if it changed after the
    // scene was made.
    scene->setAnchorPoint({0.5f, pinnedAtTop ? 1.0f : 0.0f});
    float k = squeezeFactor(P, pinnedAtTop);
    engine::debugLog("Scale : %f", k);
    // An exact comparison is meant: while an earlier ease is still under way the scale differs
    // from k, so a repeated report starts another ease.
    if (scene->getScaleY() == k) return;

    scene->runAction(engine::ScaleTo::create(kSqueezeSeconds, 1.0f, k));
    // Stored as the ease begins, not when it ends, so a scene coming in during the half second
    // takes the final ratio at once.
    settings.setFloatForKey("Scale_Ratio", k);
    settings.flush();
    engine::debugLog("Scale : %f", settings.getFloatForKey("Scale_Ratio"));
}
