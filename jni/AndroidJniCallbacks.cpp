// The natives of the host's com.brivano.wardlark.AndroidJNI class, as the host calls them:
//   static native void ScaleMyView(String n)     the banner report
//   static native void isAdColonyAdAvailable()   a video ad can be shown
//   static native void AdColonyVideoShown()      a video ad was shown
//   static native void saveShareCallback()       the share sheet is done
// They may come on any of the host's threads; the game's call-backs hand their work to the
// frame thread, so nothing here touches the game directly.
#include <jni.h>

#include "Glue.h"
#include "core/AndroidJNI.h"
#include "jni/JniHost.h"

extern "C" {

JNIEXPORT void JNICALL Java_com_brivano_wardlark_AndroidJNI_ScaleMyView(JNIEnv* env,
                                                                        jclass /*bridge*/,
                                                                        jstring n) {
    glue::guarded("ScaleMyView", [&] { AndroidJNI::ScaleMyView(engine::utf8FromJava(env, n)); });
}

JNIEXPORT void JNICALL
Java_com_brivano_wardlark_AndroidJNI_isAdColonyAdAvailable(JNIEnv* /*env*/, jclass /*bridge*/) {
    glue::guarded("isAdColonyAdAvailable", [] { AndroidJNI::isAdColonyAdAvailable(); });
}

JNIEXPORT void JNICALL Java_com_brivano_wardlark_AndroidJNI_AdColonyVideoShown(JNIEnv* /*env*/,
                                                                               jclass /*bridge*/) {
    glue::guarded("AdColonyVideoShown", [] { AndroidJNI::AdColonyVideoShown(); });
}

JNIEXPORT void JNICALL Java_com_brivano_wardlark_AndroidJNI_saveShareCallback(JNIEnv* /*env*/,
                                                                              jclass /*bridge*/) {
    glue::guarded("saveShareCallback", [] { AndroidJNI::saveShareCallback(); });
}

}  // extern "C"
