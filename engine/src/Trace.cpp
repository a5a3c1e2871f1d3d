/*
 * Keeps a bounded history of timestamped lines and passes each new one to an optional sink. One
 * mutex guards the clock, sink, limit and history, so threads can share the single instance.
 * Readers get a copy of the history or a substring search over it.
 */
#include "engine/Trace.h"

#include <cstdio>

namespace engine {

Trace& Trace::instance() {
    static Trace trace;
    return trace;
}

void Trace::emit(const std::string& text) {
    std::function<void(const std::string&)> sink;
    std::string line;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%.3f ", clock_ ? clock_() : 0.0);
        line = stamp + text;
        // A limit of 0 keeps nothing, yet the sink still gets the line.
        if (kept_ > 0) {
            if (lines_.size() >= kept_) lines_.pop_front();
            lines_.push_back(line);
        }
        sink = sink_;
    }
    // Called on a copy after the lock is released, so the sink may itself use Trace without
    // deadlocking; the clock runs under the lock and must not.
    if (sink) sink(line);
}

std::vector<std::string> Trace::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

void Trace::setKeptLines(size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    kept_ = count;
    while (lines_.size() > kept_) lines_.pop_front();
}

void Trace::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

void Trace::setSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = std::move(sink);
}

void Trace::setClock(std::function<double()> clock) {
    std::lock_guard<std::mutex> lock(mutex_);
    clock_ = std::move(clock);
}

bool Trace::contains(const std::string& fragment) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
