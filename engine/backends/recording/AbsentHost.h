// The desktop's host: there is no Java part, so every lookup fails and every call is skipped.
#pragma once

#include "engine/HostBridge.h"

namespace engine {

class AbsentHost : public HostBridge {
  public:
    bool callStaticVoidMethod(const HostCall& call) override;
    bool callStaticObjectMethod(const HostCall& call) override;
};

}  // namespace engine
