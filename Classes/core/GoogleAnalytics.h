// The analytics wrapper: hands the tracking identifier and screen names to the host's
// analytics class, and holds the name each screen sends once when it is built.
//
// Rules kept here:
// - sendScreen writes "called" to the Android log (debug, tag "GoogleAnalyticsJni") on every
//   call; a call the host lacks is skipped with "Failed to find static method of <method>"
//   under the same tag.
#pragma once

#include <string>

class GoogleAnalytics {
  public:
    static constexpr const char* kAnalyticsClass = "com/brivano/engine/EngineAnalytics";

    static void setTrackerWithTrackingId(const std::string& trackingId);
    static void sendScreen(const std::string& screenName);
};

// The screen names, one per screen; the story popup sends the splash's.
namespace ScreenName {
constexpr const char* SplashScreen = "wardlark_SplashScreen";
constexpr const char* MainScreen = "wardlark_MainScreen";
constexpr const char* LevelScreen = "wardlark_LevelScreen";
constexpr const char* Level1 = "wardlark_BabyBOrnView_phase1";
constexpr const char* Level2 = "wardlark_Phase2";
constexpr const char* Level3 = "wardlark_Phase3_headSurgery";
constexpr const char* Level4 = "wardlark_Phase4_ElbowSurgery";
constexpr const char* Level5 = "wardlark_Phase4_HeartSurgery";
constexpr const char* Level5TubeJoining = "wardlark_Phase5_Subview";
constexpr const char* Level6 = "wardlark_Phase6_Woodinjueryview";
constexpr const char* Level7 = "wardlark_Phase7_shoulderview";
constexpr const char* Level8 = "wardlark_Phase8_LungSurgery";
constexpr const char* Level9 = "wardlark_Phase9_HeadSurgery2";
constexpr const char* Level10 = "wardlark_InsideHeartSurgeryVieew";
}  // namespace ScreenName
