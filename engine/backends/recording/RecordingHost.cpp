#include "recording/RecordingHost.h"

#include "engine/Trace.h"

namespace engine {

namespace {
std::string traceLine(const HostCall& call) {
    if (call.method == "sendScreen")
        return "analytics " + (call.args.empty() ? std::string() : call.args.front());
    std::string line = "host " + call.method;
    for (const auto& arg : call.args) line += " " + arg;
    return line;
}
}  // namespace

bool RecordingHost::make(const HostCall& call) {
    if (missing_.count(call.method)) return false;
    calls_.push_back(call);
    Trace::instance().emit(traceLine(call));
    return true;
}

bool RecordingHost::callStaticVoidMethod(const HostCall& call) {
    return make(call);
}

bool RecordingHost::callStaticObjectMethod(const HostCall& call) {
    return make(call);
}

}  // namespace engine
