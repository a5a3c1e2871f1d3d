// The event trace of a run: one line per thing the player would notice, each prefixed by the
// simulated time ("0.500 sound play tap.mp3 id 3"). The headless driver prints it; tests read
// it. Services write into it; nothing in the engine reads it back.
#pragma once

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
    // Lines so far (tests); cleared by `clear`.
    std::vector<std::string> lines() const;
    void clear();
    // Every line is also passed to the sink (the driver prints them as they come).
    void setSink(std::function<void(const std::string&)> sink);
    void setClock(std::function<double()> clock);
    bool contains(const std::string& fragment) const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::function<void(const std::string&)> sink_;
    std::function<double()> clock_;
};

}  // namespace engine
