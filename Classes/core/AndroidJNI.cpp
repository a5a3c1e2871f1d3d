/*
 * Turns calls from the Java host into work queued for the frame thread. The banner report parses
 * its text, sets ScalePixels and then squeezes the running scene; the ad reports show a message
 * and store a flag.
 */
#include "core/AndroidJNI.h"

#include <climits>
#include <cstdlib>

#include "core/demoClass.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/MessageBox.h"
#include "engine/Settings.h"

namespace {
void onFrameThread(std::function<void()> work) {
    engine::Director::getInstance()->runOnFrameThread(std::move(work));
}

void reportVideoAd(const char* message, bool available) {
    engine::messageBox(message, message);
    auto& settings = engine::Settings::instance();
    settings.setBoolForKey("isAdColonyAdAvailable", available);
    settings.flush();
}
}  // namespace

namespace AndroidJNI {

int bannerReportValue(const std::string& n) {
    long v = std::strtol(n.c_str(), nullptr, 10);
    // Where long is wider than int these limits do the work; where both are equally wide, strtol
    // has already stopped at the limit itself.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

void ScaleMyView(const std::string& n) {
    // The text is captured by value because the work can run after the caller's string is gone.
    onFrameThread([n] {
        int v = bannerReportValue(n);
        // The sum is exact in double and rounded to float once, as the int sum would be.
        ScalePixels = static_cast<float>(static_cast<double>(v) + 1);
        // Must follow the assignment, since the squeeze reads ScalePixels: "88" arrives there as
        // 89.
        demoClass::ScaleMyView_Global();
        engine::debugLog("%d View Scale", v);
    });
}

void isAdColonyAdAvailable() {
    onFrameThread([] { reportVideoAd("AdColony ad Available", true); });
}

void AdColonyVideoShown() {
    onFrameThread([] { reportVideoAd("AdColony Video Compelte", false); });
}

void saveShareCallback() {
    onFrameThread([] { engine::debugLog("Sharing Done"); });
}

}  // namespace AndroidJNI
