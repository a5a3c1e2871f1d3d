#include "recording/RecordingHost.h"

#include "engine/Trace.h"

namespace engine {

bool RecordingHost::make(const HostCall& call) {
    if (missing_.count(call.method)) return false;
    calls_.push_back(call);
    Trace::instance().emit(traceLineOf(call));
    return true;
}

bool RecordingHost::callStaticVoidMethod(const HostCall& call) {
    return make(call);
}

bool RecordingHost::callStaticObjectMethod(const HostCall& call) {
    return make(call);
}

}  // namespace engine
