// Read-only looks into the running game for the JVM host test, and a way to drive the host
// bridge directly. Nothing of the game calls these.
//
// Java side (com.brivano.wardlark.test.Probe, all static):
//   native String nativeTrace()               the trace so far, one event a line
//   native float nativeSettingFloat(String key)  a stored setting (bools read 0 or 1)
//   native boolean nativeHostCall(String classPath, String method, String signature,
//                                 String argOrNull, boolean onNativeThread)
//     one call through the engine's host bridge, from this thread or from a new native thread
//     (which the bridge must attach); answers what the bridge answered.
#include <jni.h>

#include <string>
#include <thread>

#include "Glue.h"
#include "engine/HostBridge.h"
#include "engine/Settings.h"
#include "engine/Trace.h"
#include "jni/JniHost.h"

namespace {

bool callHost(const engine::HostCall& call) {
    const std::string& sig = call.signature;
    bool returnsVoid = !sig.empty() && sig.back() == 'V';
    return returnsVoid ? engine::host().callStaticVoidMethod(call)
                       : engine::host().callStaticObjectMethod(call);
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_brivano_wardlark_test_Probe_nativeTrace(JNIEnv* env,
                                                                           jclass /*probe*/) {
    return glue::guarded("nativeTrace", jstring{nullptr}, [env] {
        std::string all;
        for (const auto& line : engine::Trace::instance().lines()) all += line + "\n";
        return engine::newJavaString(env, all);
    });
}

JNIEXPORT jfloat JNICALL Java_com_brivano_wardlark_test_Probe_nativeSettingFloat(JNIEnv* env,
                                                                                 jclass /*probe*/,
                                                                                 jstring key) {
    return glue::guarded("nativeSettingFloat", jfloat{0}, [&] {
        return engine::Settings::instance().getFloatForKey(engine::utf8FromJava(env, key));
    });
}

JNIEXPORT jboolean JNICALL Java_com_brivano_wardlark_test_Probe_nativeHostCall(
    JNIEnv* env, jclass /*probe*/, jstring classPath, jstring method, jstring signature,
    jstring arg, jboolean onNativeThread) {
    return glue::guarded("nativeHostCall", jboolean{JNI_FALSE}, [&] {
        engine::HostCall call{engine::utf8FromJava(env, classPath),
                              engine::utf8FromJava(env, method),
                              engine::utf8FromJava(env, signature),
                              {}};
        if (arg) call.args.push_back(engine::utf8FromJava(env, arg));
        bool made = false;
        if (onNativeThread) {
            std::thread([&] {
                made = glue::guarded("nativeHostCall", false, [&] { return callHost(call); });
            }).join();
        } else {
            made = callHost(call);
        }
        return made ? jboolean{JNI_TRUE} : jboolean{JNI_FALSE};
    });
}

}  // extern "C"
