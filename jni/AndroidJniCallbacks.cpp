// The natives of the host's com.brivano.wardlark.AndroidJNI class, as the host calls them:
//   static native void ScaleMyView(String n)     the banner report
//   static native void isAdColonyAdAvailable()   a video ad can be shown
//   static native void AdColonyVideoShown()      a video ad was shown
//   static native void saveShareCallback()       the share sheet is done
// Each goes to the game's call-back of the same name, as the headless driver's `host` does.
// They may come on any of the host's threads; the game's call-backs hand their work to the
// frame thread, so nothing here touches the game directly.
#include <jni.h>

#include <string>

#include "Glue.h"
#include "LaunchPath.h"
#include "engine/Log.h"
#include "jni/JniHost.h"

namespace {

void callGame(const char* name, const std::string& arg = "") {
    glue::guarded(name, [&] {
        const auto& callbacks = launch::hostCallbacks();
        auto it = callbacks.find(name);
        if (it == callbacks.end()) {
            engine::errorLog("%s: the game has no such host call-back", name);
            return;
        }
        it->second(arg);
    });
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_brivano_wardlark_AndroidJNI_ScaleMyView(JNIEnv* env,
                                                                        jclass /*bridge*/,
                                                                        jstring n) {
    glue::guarded("ScaleMyView", [&] { callGame("ScaleMyView", engine::utf8FromJava(env, n)); });
}

JNIEXPORT void JNICALL
Java_com_brivano_wardlark_AndroidJNI_isAdColonyAdAvailable(JNIEnv* /*env*/, jclass /*bridge*/) {
    callGame("isAdColonyAdAvailable");
}

JNIEXPORT void JNICALL Java_com_brivano_wardlark_AndroidJNI_AdColonyVideoShown(JNIEnv* /*env*/,
                                                                               jclass /*bridge*/) {
    callGame("AdColonyVideoShown");
}

JNIEXPORT void JNICALL Java_com_brivano_wardlark_AndroidJNI_saveShareCallback(JNIEnv* /*env*/,
                                                                              jclass /*bridge*/) {
    callGame("saveShareCallback");
}

}  // extern "C"
