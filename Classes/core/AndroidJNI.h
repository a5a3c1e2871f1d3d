// The native call-backs of the host's AndroidJNI class: the banner report, the two video-ad
// reports and the share-done report.
//
// Rules kept here:
// - Safe to call from any thread at any time after launch: each hands its work to the frame
//   thread, where it runs at the start of the next frame (the settings store is locked too).
// - The banner report reads its text like atoi (leading blanks, one sign, digits; no digits
//   give 0), stores the value plus 1 in ScalePixels and squeezes the running scene.
#pragma once

#include <string>

namespace AndroidJNI {

void ScaleMyView(const std::string& n);
void isAdColonyAdAvailable();
void AdColonyVideoShown();
void saveShareCallback();

// The banner report's number, as atoi reads it, without atoi's overflow.
int bannerReportValue(const std::string& n);

}  // namespace AndroidJNI
