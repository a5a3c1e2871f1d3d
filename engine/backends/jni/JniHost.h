// The host bridge of a JVM build: every call finds its static Java method afresh through JNI
// and is skipped when the class, the method or that signature is missing.
//
// Rules:
// - Classes are found with FindClass on threads the JVM already knows (a native method called
//   from Java). On a thread the bridge had to attach, FindClass would see only the system
//   classes, so lookups there go through the class loader of the app's anchor class, kept
//   from the moment the bridge was made (at library load).
// - Arguments are strings only: the signature must take exactly as many `Ljava/lang/String;`
//   as the call has arguments, and return `V` (void calls) or an object (object calls);
//   anything else is logged and skipped, never passed to the JVM.
// - A Java exception from a failed lookup is cleared; one thrown by the method itself is
//   logged and cleared. Every local reference made here is deleted before the call returns.
// - Threads attached here are detached when they end.
// - A call made is traced as the recording host traces it ("host showMore",
//   "analytics wardlark_MainScreen"), so a JVM run reads like a headless one.
#pragma once

#include <jni.h>

#include <string>

#include "engine/HostBridge.h"

namespace engine {

class JniHost : public HostBridge {
  public:
    // Call while the library loads: `anchorClass` ("com/brivano/wardlark/WardlarkRenderer") is
    // found with the loading class's loader, which then serves the attached threads.
    JniHost(JavaVM* vm, const char* anchorClass);
    bool callStaticVoidMethod(const HostCall& call) override;
    bool callStaticObjectMethod(const HostCall& call) override;

  private:
    enum class Returns { Void, Object };
    bool make(const HostCall& call, Returns returns);
    JNIEnv* currentEnv(bool& attachedHere);
    jclass findClass(JNIEnv* env, const std::string& classPath, bool attachedHere);

    JavaVM* vm_;
    // A global reference kept for the VM's life: the bridge goes away at process exit, when
    // the VM may no longer take JNI calls.
    jobject loader_ = nullptr;
    jmethodID loadClass_ = nullptr;
};

// Java strings from and to UTF-8. JNI's own *StringUTF* functions speak modified UTF-8, which
// differs for NUL and for characters beyond U+FFFF; these go through UTF-16. Bytes that are
// not UTF-8 become U+FFFD. `newJavaString` answers nullptr (exception cleared) when the JVM
// is out of memory.
jstring newJavaString(JNIEnv* env, const std::string& utf8);
std::string utf8FromJava(JNIEnv* env, jstring text);

}  // namespace engine
