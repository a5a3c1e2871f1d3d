/*
 * Passes tracking ids and screen names to static Java methods through one shared helper.
 */
#include "core/GoogleAnalytics.h"

#include "engine/HostBridge.h"
#include "engine/Log.h"

namespace {
constexpr const char* kTag = "GoogleAnalyticsJni";

void callAnalytics(const char* method, const std::string& argument) {
    // The signature is fixed at one String in and nothing back, so only methods of that shape can
    // be called this way.
    bool made = engine::host().callStaticVoidMethod(
        {GoogleAnalytics::kAnalyticsClass, method, "(Ljava/lang/String;)V", {argument}});
    // A failed call is only logged; callers get no sign of it.
    if (!made)
        engine::androidLog(engine::kLogDebug, kTag, "Failed to find static method of %s", method);
}
}  // namespace

void GoogleAnalytics::setTrackerWithTrackingId(const std::string& trackingId) {
    callAnalytics("setTrackerWithTrackingId", trackingId);
}

void GoogleAnalytics::sendScreen(const std::string& screenName) {
    engine::androidLog(engine::kLogDebug, kTag, "called");
    callAnalytics("sendScreen", screenName);
}
