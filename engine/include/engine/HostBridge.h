// The bridge to the Java host: static methods looked up by class, name and signature.
//
// Rules:
// - A method is looked up again at every call; nothing is cached.
// - When the lookup fails the call is skipped and the bridge answers false; the caller goes
//   on as if the call had been made.
// - Results of calls are dropped: the game never waits for the host.
// The default host is the absent one, which the desktop keeps; the headless driver and the tests
// put a recording host, a JVM build the JNI one. Called on the frame thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct HostCall {
    std::string classPath;  // "com/brivano/wardlark/wardlark"
    std::string method;
    std::string signature;  // JNI form, "(Ljava/lang/String;)V"
    std::vector<std::string> args;
};

class HostBridge {
  public:
    virtual ~HostBridge() = default;
    // A static void method; its string arguments go as Java strings.
    virtual bool callStaticVoidMethod(const HostCall& call) = 0;
    // A static method returning an object (an instance getter); the object is dropped.
    virtual bool callStaticObjectMethod(const HostCall& call) = 0;
};

// A host with no Java part: every lookup fails, so every call is skipped.
class AbsentHost : public HostBridge {
  public:
    bool callStaticVoidMethod(const HostCall& call) override;
    bool callStaticObjectMethod(const HostCall& call) override;
};

// The trace line of a call the host heard: "host METHOD [ARGS]", or "analytics NAME" for the
// analytics screen report. Every host backend traces the same way.
std::string traceLineOf(const HostCall& call);

HostBridge& host();
// Null goes back to the absent host.
void setHost(std::unique_ptr<HostBridge> bridge);

}  // namespace engine
