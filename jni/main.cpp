// The library's entry points for a JVM host: the load hook, and the renderer's natives that set
// the game up, start it through the one launch path and drive its frames.
//
// Java side (com.brivano.wardlark.WardlarkRenderer, all static):
//   native void nativeConfigure(String dataDir, String deviceLanguage)  before the first init
//   native void nativeInit(int width, int height)  each time the drawing surface is created
//   native void nativeStep()                       one frame
// nativeInit and nativeStep run on the frame thread.
#include <jni.h>

#include <memory>
#include <string>

#include "Glue.h"
#include "LaunchPath.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "jni/JniHost.h"

namespace {

launch::Options& pendingOptions() {
    static launch::Options options;
    return options;
}

// Made while the library loads (its class loader serves the threads it attaches later) and
// handed to the game at launch.
std::unique_ptr<engine::JniHost>& loadedHost() {
    static std::unique_ptr<engine::JniHost> host;
    return host;
}

bool launched() {
    auto* director = engine::Director::peekInstance();
    return director && director->hasOpenGLView();
}

void firstInit(jint width, jint height) {
    launch::Options& options = pendingOptions();
    if (width > 0 && height > 0) {
        options.frameWidth = static_cast<float>(width);
        options.frameHeight = static_cast<float>(height);
    } else {
        engine::errorLog("nativeInit: surface %d x %d is empty; using %g x %g", width, height,
                         options.frameWidth, options.frameHeight);
    }
    // Lives until the process ends: the JVM's exit runs static destructors while its threads
    // may still be calling in, so the game is never torn down from here.
    auto* launcher = new launch::Launcher(options);
    if (!launcher->start()) engine::errorLog("nativeInit: the application did not launch");
}

// A new surface after the old one was lost. The cairo renderer keeps its drawing state in
// process memory, which a lost surface does not touch, so only the notification remains.
void surfaceRecreated() {
    engine::Director::getInstance()->postNotification("event_come_to_foreground");
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    return glue::guarded("JNI_OnLoad", jint{JNI_VERSION_1_4}, [vm] {
        loadedHost() = std::make_unique<engine::JniHost>(vm, glue::kRendererClass);
        // The host is the Java part; the library has no sound of its own.
        pendingOptions().host = [] { return std::move(loadedHost()); };
        pendingOptions().audio = [] { return std::make_unique<engine::SilentAudio>(); };
        return jint{JNI_VERSION_1_4};
    });
}

JNIEXPORT void JNICALL Java_com_brivano_wardlark_WardlarkRenderer_nativeConfigure(
    JNIEnv* env, jclass /*renderer*/, jstring dataDir, jstring deviceLanguage) {
    glue::guarded("nativeConfigure", [&] {
        if (launched()) {
            engine::errorLog("nativeConfigure: the game is already running; ignored");
            return;
        }
        if (dataDir) pendingOptions().dataDir = engine::utf8FromJava(env, dataDir);
        if (deviceLanguage) pendingOptions().language = engine::utf8FromJava(env, deviceLanguage);
    });
}

JNIEXPORT void JNICALL Java_com_brivano_wardlark_WardlarkRenderer_nativeInit(JNIEnv* /*env*/,
                                                                             jclass /*renderer*/,
                                                                             jint width,
                                                                             jint height) {
    glue::guarded("nativeInit", [&] {
        if (launched()) {
            surfaceRecreated();
        } else {
            firstInit(width, height);
        }
    });
}

JNIEXPORT void JNICALL Java_com_brivano_wardlark_WardlarkRenderer_nativeStep(JNIEnv* /*env*/,
                                                                             jclass /*renderer*/) {
    glue::guarded("nativeStep", [] {
        if (launched()) engine::Director::getInstance()->step();
    });
}

}  // extern "C"
