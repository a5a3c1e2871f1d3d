// The headless audio backend: plays nothing, remembers every call so tests can read them
// ("playEffect 3 tap.mp3 loop", "stopMusic", "effectsVolume 0.5"; the newest few thousand), and can
// be told sound lengths to stand in for a backend that decodes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "recording/KeepNewest.h"

namespace engine {

class RecordingAudio : public AudioBackend {
  public:
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;

    void playEffect(unsigned id, const std::string& file, bool loop) override;
    void stopEffect(unsigned id) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void effectEnded(unsigned id) override;
    void setEffectsVolume(float volume) override;

    double soundLength(const std::string& file) override;
    void setSoundLength(const std::string& file, double seconds) { lengths_[file] = seconds; }

    const std::vector<std::string>& calls() const { return calls_; }

  private:
    void record(std::string call) { keepNewest(calls_, std::move(call)); }

    std::vector<std::string> calls_;
    std::map<std::string, double> lengths_;
};

}  // namespace engine
