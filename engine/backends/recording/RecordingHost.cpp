/*
 * Both kinds of call take one path: a method name declared missing fails before anything is kept
 * or traced; any other call is stored, traced and answered with true.
 */
#include "recording/RecordingHost.h"

#include "engine/Trace.h"
#include "recording/KeepNewest.h"

namespace engine {

bool RecordingHost::make(const HostCall& call) {
    if (missing_.count(call.method)) return false;
    keepNewest(calls_, call);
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
