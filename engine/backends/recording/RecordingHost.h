// The host of tests and headless runs: every method exists unless it was declared missing,
// and every call made is kept and traced ("host showMore", "host call_multilang 13"; the
// analytics "sendScreen" as "analytics NAME"). A call to a missing method is skipped and
// leaves no trace, as with a real host that lacks it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/HostBridge.h"

namespace engine {

class RecordingHost : public HostBridge {
  public:
    bool callStaticVoidMethod(const HostCall& call) override;
    bool callStaticObjectMethod(const HostCall& call) override;

    // From now on lookups of this method name fail, whatever the class or signature.
    void setMissing(const std::string& method) { missing_.insert(method); }
    const std::vector<HostCall>& calls() const { return calls_; }

  private:
    bool make(const HostCall& call);

    std::set<std::string> missing_;
    std::vector<HostCall> calls_;
};

}  // namespace engine
