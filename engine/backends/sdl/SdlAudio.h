// The desktop's sound: music and effects played with SDL2_mixer behind the engine's audio
// backend interface. Effects get a mixer channel each, for as long as the engine keeps their id.
//
// Rules:
// - Files are found through FileUtils; a decoded effect is kept by file name for the run.
// - `soundLength` decodes the file and answers from the decoded sound, so the engine ends an
//   effect when it really ends; unknown (-1) when the file cannot be decoded.
// - A missing or undecodable file is logged once, naming it, and then plays as silence.
// - With no audio device the backend is silent: every call does nothing, lengths are unknown.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/Audio.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace engine {

class SdlAudio : public AudioBackend {
  public:
    // Opens the default audio device (logged and silent when there is none).
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool isSilent() const { return !open_; }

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

  private:
    struct Effect {
        int channel;
        std::string file;
    };
    // The decoded sound, loaded on first use; nullptr (logged once) when it cannot be.
    Mix_Chunk* chunk(const std::string& file);
    // A channel no live effect holds, growing the mixer when all are taken; -1 when full.
    int freeChannel();
    bool fileInUse(const std::string& file) const;
    void freeMusic();
    std::string findFile(const std::string& file, const char* what);

    bool open_ = false;
    int frequency_ = 0;
    int channels_ = 0;
    int bytesPerSample_ = 0;
    int mixerChannels_ = 0;
    int effectsVolume_;
    _Mix_Music* music_ = nullptr;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, double> lengths_;
    std::map<unsigned, Effect> effects_;
    std::set<std::string> reported_;  // files already logged as missing or undecodable
    bool reportedFull_ = false;
};

}  // namespace engine
