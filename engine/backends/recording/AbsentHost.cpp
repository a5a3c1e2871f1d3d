/*
 * Refuses both kinds of host call with false, writing no log or trace line.
 */
#include "recording/AbsentHost.h"

namespace engine {

bool AbsentHost::callStaticVoidMethod(const HostCall& call) {
    (void)call;
    return false;
}

bool AbsentHost::callStaticObjectMethod(const HostCall& call) {
    (void)call;
    return false;
}

}  // namespace engine
