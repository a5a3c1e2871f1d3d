/*
 * Passes calls to the host platform through one replaceable bridge owned by this code. Until
 * setHost installs another, an AbsentHost answers false to both kinds of call.
 */
#include "engine/HostBridge.h"

namespace engine {

namespace {
std::unique_ptr<HostBridge>& current() {
    static std::unique_ptr<HostBridge> bridge = std::make_unique<AbsentHost>();
    return bridge;
}
}  // namespace

bool AbsentHost::callStaticVoidMethod(const HostCall& call) {
    (void)call;
    return false;
}

bool AbsentHost::callStaticObjectMethod(const HostCall& call) {
    (void)call;
    return false;
}

// A sendScreen call with "Shop" first gives "analytics Shop" and drops further arguments; other
// calls list them all.
std::string traceLineOf(const HostCall& call) {
    if (call.method == "sendScreen")
        return "analytics " + (call.args.empty() ? std::string() : call.args.front());
    std::string line = "host " + call.method;
    for (const auto& arg : call.args) line += " " + arg;
    return line;
}

HostBridge& host() {
    return *current();
}

// Null brings AbsentHost back, so host() can dereference without a check. The old bridge is
// destroyed here, which ends the life of references taken from host() earlier.
void setHost(std::unique_ptr<HostBridge> bridge) {
    current() = bridge ? std::move(bridge) : std::make_unique<AbsentHost>();
}

}  // namespace engine
