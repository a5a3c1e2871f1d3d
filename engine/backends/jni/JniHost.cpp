/*
 * Turns a host call into a static Java call. The request passes through one function, which checks
 * the signature text, gets the thread's JNIEnv, looks up the class and method, converts the
 * arguments to Java strings and makes the call. Whether this bridge attached the thread is passed
 * from the environment lookup to the class lookup, where it chooses between FindClass and the
 * class loader saved by the constructor. The result tells the caller whether the method was
 * invoked, not whether it succeeded.
 */
#include "jni/JniHost.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/Log.h"
#include "engine/Trace.h"

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kStringType = "Ljava/lang/String;";

// Deletes a local reference when it goes out of scope: on an attached native thread nothing
// else ever would.
class LocalRef {
  public:
    LocalRef(JNIEnv* env, jobject ref) : env_(env), ref_(ref) {}
    ~LocalRef() {
        if (ref_) env_->DeleteLocalRef(ref_);
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    // Lets a vector hold these: the source is emptied, so its destructor does not delete the
    // reference a second time.
    LocalRef(LocalRef&& other) noexcept : env_(other.env_), ref_(other.ref_) {
        other.ref_ = nullptr;
    }
    jobject get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

  private:
    JNIEnv* env_;
    jobject ref_;
};

// Detaches, when its thread ends, a thread this bridge attached.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
// One per thread; vm stays null on threads Java already knew, so their end detaches nothing.
thread_local AttachedThread attachedThread;

// Answers whether an exception was pending. Most JNI functions must not be called while one is, so
// each step that can throw is followed by this check.
bool clearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// Whether the signature takes exactly `arguments` strings and returns what the call expects.
bool signatureFits(std::string_view signature, size_t arguments, bool returnsVoid) {
    size_t close = signature.find(')');
    if (signature.empty() || signature[0] != '(' || close == std::string_view::npos) return false;
    std::string_view params = signature.substr(1, close - 1);
    size_t count = 0;
    // Strips one string type per round, so "(Ljava/lang/String;)V" gives a count of 1 and the
    // result "V". Any other parameter type, or a cut-off one, fails the comparison at once.
    for (; !params.empty(); params.remove_prefix(kStringType.size()), ++count)
        if (params.substr(0, kStringType.size()) != kStringType) return false;
    std::string_view result = signature.substr(close + 1);
    bool object = result.size() > 2 && result.front() == 'L' && result.back() == ';';
    bool array = result.size() > 1 && result.front() == '[';
    return count == arguments && (returnsVoid ? result == "V" : object || array);
}

std::string describe(const HostCall& call) {
    return call.classPath + "." + call.method + call.signature;
}

// One code point from UTF-8 at `at`, which moves past it; a malformed byte gives U+FFFD.
char32_t decodeUtf8(const std::string& s, size_t& at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    // The lead byte's high bits give the number of continuation bytes; 0 here means a stray
    // continuation byte or an impossible lead.
    int extra = (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : 0;
    if (extra == 0 || at + extra >= s.size()) {
        ++at;
        return kReplacement;
    }
    // Keeps only the lead's payload bits: five, four or three for 1, 2 or 3 extra bytes. For C3 A9
    // the lead leaves 3, and (3 << 6) | 0x29 is U+00E9.
    char32_t cp = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            // Steps over the lead alone, so the byte that broke the sequence is decoded afresh and
            // a valid character there is not lost.
            ++at;
            return kReplacement;
        }
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    // The lowest code point each length may encode, indexed by the extra bytes. It rejects
    // overlong forms: C0 80 decodes to 0, which is below 0x80.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    bool valid = cp >= kSmallest[extra] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    at += valid ? extra + 1 : 1;
    return valid ? cp : kReplacement;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

jstring newJavaString(JNIEnv* env, const std::string& utf8) {
    std::vector<jchar> units;
    // Enough for any input, since no UTF-8 sequence yields more UTF-16 units than it has bytes.
    units.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        char32_t cp = decodeUtf8(utf8, at);
        if (cp >= 0x10000) {
            // Beyond U+FFFF a surrogate pair is needed: U+1F600 leaves 0xF600, which splits into
            // D83D and DE00.
            cp -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(cp));
        }
    }
    jstring text = env->NewString(units.data(), static_cast<jsize>(units.size()));
    if (clearException(env)) return nullptr;
    return text;
}

std::string utf8FromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    jsize length = env->GetStringLength(text);
    std::vector<jchar> units(static_cast<size_t>(length));
    // Copies the units into our own buffer, so there is nothing to release afterwards.
    env->GetStringRegion(text, 0, length, units.data());
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t unit = units[i];
        bool high = unit >= 0xD800 && unit <= 0xDBFF;
        bool lowNext = i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
        if (high && lowNext) {
            // Joins a surrogate pair and steps past its low half; a surrogate without its partner
            // takes the other branch and becomes U+FFFD.
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00));
        } else {
            appendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
        }
    }
    return out;
}

// Each early return leaves loader_ null, and findClass then falls back to FindClass on every
// thread.
JniHost::JniHost(JavaVM* vm, const char* anchorClass) : vm_(vm) {
    JNIEnv* env = nullptr;
    if (vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) {
        errorLog("JVM host: made off a JVM thread; attached threads use FindClass");
        return;
    }
    LocalRef anchor(env, env->FindClass(anchorClass));
    if (clearException(env) || !anchor) {
        errorLog("JVM host: anchor class %s not found; attached threads use FindClass",
                 anchorClass);
        return;
    }
    LocalRef classClass(env, env->FindClass("java/lang/Class"));
    LocalRef loaderClass(env, env->FindClass("java/lang/ClassLoader"));
    if (clearException(env)) return;
    jmethodID getLoader = env->GetMethodID(static_cast<jclass>(classClass.get()), "getClassLoader",
                                           "()Ljava/lang/ClassLoader;");
    loadClass_ = env->GetMethodID(static_cast<jclass>(loaderClass.get()), "loadClass",
                                  "(Ljava/lang/String;)Ljava/lang/Class;");
    if (clearException(env)) return;
    LocalRef loader(env, env->CallObjectMethod(anchor.get(), getLoader));
    if (clearException(env) || !loader) return;  // a bootstrap class: FindClass sees it anyway
    // A local reference would be valid only on this thread and until control returns to Java. Set
    // last, so a non-null loader_ implies that loadClass_ was found too.
    loader_ = env->NewGlobalRef(loader.get());
}

bool JniHost::callStaticVoidMethod(const HostCall& call) {
    return make(call, Returns::Void);
}

bool JniHost::callStaticObjectMethod(const HostCall& call) {
    return make(call, Returns::Object);
}

JNIEnv* JniHost::currentEnv(bool& attachedHere) {
    JNIEnv* env = nullptr;
    jint got = vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (got == JNI_OK) {
        // A thread attached by an earlier call also arrives here, so the thread-local record, not
        // GetEnv, tells it from Java's own threads.
        attachedHere = attachedThread.vm != nullptr;
        return env;
    }
    if (got != JNI_EDETACHED) return nullptr;
#if defined(__ANDROID__)
    // Android's jni.h declares this parameter as JNIEnv**, the JDK's as void**.
    if (vm_->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
#else
    if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
#endif
    attachedThread.vm = vm_;
    attachedHere = true;
    return env;
}

jclass JniHost::findClass(JNIEnv* env, const std::string& classPath, bool attachedHere) {
    jobject found = nullptr;
    if (attachedHere && loader_) {
        std::string binaryName = classPath;
        // loadClass wants dots where FindClass wants slashes: java/lang/Class becomes
        // java.lang.Class.
        std::replace(binaryName.begin(), binaryName.end(), '/', '.');
        LocalRef name(env, newJavaString(env, binaryName));
        if (!name) return nullptr;
        found = env->CallObjectMethod(loader_, loadClass_, name.get());
    } else {
        found = env->FindClass(classPath.c_str());
    }
    if (clearException(env)) {
        if (found) env->DeleteLocalRef(found);
        return nullptr;
    }
    // The caller owns this local reference; make wraps it in a LocalRef.
    return static_cast<jclass>(found);
}

bool JniHost::make(const HostCall& call, Returns returns) {
    // Checked before the environment is fetched, so a call that does not fit never attaches a
    // thread.
    if (!signatureFits(call.signature, call.args.size(), returns == Returns::Void)) {
        errorLog("JVM host: %s does not take %zu string argument(s) this way; skipped",
                 describe(call).c_str(), call.args.size());
        return false;
    }
    bool attachedHere = false;
    JNIEnv* env = currentEnv(attachedHere);
    if (!env) {
        errorLog("JVM host: this thread cannot reach the JVM; %s skipped", describe(call).c_str());
        return false;
    }
    LocalRef owner(env, findClass(env, call.classPath, attachedHere));
    if (!owner) return false;
    auto cls = static_cast<jclass>(owner.get());
    jmethodID method = env->GetStaticMethodID(cls, call.method.c_str(), call.signature.c_str());
    if (clearException(env) || !method) return false;

    // Owns the argument strings until the call is over; the jvalue array only borrows their
    // references.
    std::vector<LocalRef> strings;
    std::vector<jvalue> values;
    strings.reserve(call.args.size());
    for (const auto& arg : call.args) {
        strings.emplace_back(env, newJavaString(env, arg));
        if (!strings.back()) return false;
        jvalue value{};
        value.l = strings.back().get();
        values.push_back(value);
    }
    if (returns == Returns::Void) {
        // The A variants take the arguments as an array, as their number is known only at run
        // time.
        env->CallStaticVoidMethodA(cls, method, values.data());
    } else {
        // The returned object is not used; wrapping it deletes its reference straight away, which
        // JNI permits even with an exception pending.
        LocalRef dropped(env, env->CallStaticObjectMethodA(cls, method, values.data()));
    }
    // A method that threw was still invoked, so the call is traced and answers true like any
    // other.
    if (clearException(env)) errorLog("JVM host: %s threw; ignored", describe(call).c_str());
    Trace::instance().emit(traceLineOf(call));
    return true;
}

}  // namespace engine
