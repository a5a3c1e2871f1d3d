#include "engine/HostBridge.h"

#include "recording/RecordingHost.h"

namespace engine {

namespace {
std::unique_ptr<HostBridge>& current() {
    static std::unique_ptr<HostBridge> bridge = std::make_unique<RecordingHost>();
    return bridge;
}
}  // namespace

HostBridge& host() {
    return *current();
}

void setHost(std::unique_ptr<HostBridge> bridge) {
    current() = bridge ? std::move(bridge) : std::make_unique<RecordingHost>();
}

}  // namespace engine
