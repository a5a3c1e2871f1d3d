// The event trace of a run: one line per thing the player would notice, each prefixed by the
// simulated time ("0.500 sound play tap.mp3 id 3"). The headless driver prints it; tests read
// it. Services write into it; nothing in the engine reads it back.
//
// Only the newest `keptLines` lines are remembered (10 000 by default), so a game that runs for
// days keeps a flat memory; the sink sees every line. Tests keep them all.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Trace {
  public:
    static Trace& instance();
    // Appends "T.TTT text" with the director's current time.
    void emit(const std::string& text);
    static constexpr size_t kDefaultKeptLines = 10000;
    // How many of the newest lines `lines` remembers; SIZE_MAX keeps all, 0 none.
    void setKeptLines(size_t count);
    // Lines so far (tests); cleared by `clear`.
    std::vector<std::string> lines() const;
    void clear();
    // Every line is also passed to the sink (the driver prints them as they come).
    void setSink(std::function<void(const std::string&)> sink);
    void setClock(std::function<double()> clock);
    bool contains(const std::string& fragment) const;

  private:
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
    size_t kept_ = kDefaultKeptLines;
    std::function<void(const std::string&)> sink_;
    std::function<double()> clock_;
};

}  // namespace engine
