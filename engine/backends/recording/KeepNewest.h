// The recording backends remember calls for tests, but a headless run may last for ever: they
// keep only the newest calls, dropping the oldest half when the log fills.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

constexpr size_t kRecordedCallsKept = 4096;

template <class T>
void keepNewest(std::vector<T>& log, T entry) {
    if (log.size() >= kRecordedCallsKept)
        log.erase(log.begin(), log.begin() + static_cast<long>(kRecordedCallsKept / 2));
    log.push_back(std::move(entry));
}

}  // namespace engine
