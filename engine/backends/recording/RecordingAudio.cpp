/*
 * Turns each playback command into one line of text and passes it to record; no sound is produced
 * here. Effect lines carry the effect's id, so a later stop or pause can be matched to its start.
 * Sound lengths are answered from a table instead.
 */
#include "recording/RecordingAudio.h"

#include <cstdio>

namespace engine {

namespace {
std::string number(float value) {
    char text[32];
    // %g drops trailing zeros, so 0.5 reads "0.5" and 1 reads "1".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string looped(bool loop) {
    // The space belongs to the suffix, so a line without looping ends at the file name.
    return loop ? " loop" : "";
}
}  // namespace

void RecordingAudio::playMusic(const std::string& file, bool loop) {
    record("playMusic " + file + looped(loop));
}

void RecordingAudio::stopMusic() {
    record("stopMusic");
}

void RecordingAudio::pauseMusic() {
    record("pauseMusic");
}

void RecordingAudio::resumeMusic() {
    record("resumeMusic");
}

void RecordingAudio::setMusicVolume(float volume) {
    record("musicVolume " + number(volume));
}

void RecordingAudio::playEffect(unsigned id, const std::string& file, bool loop) {
    record("playEffect " + std::to_string(id) + " " + file + looped(loop));
}

void RecordingAudio::stopEffect(unsigned id) {
    record("stopEffect " + std::to_string(id));
}

void RecordingAudio::pauseEffect(unsigned id) {
    record("pauseEffect " + std::to_string(id));
}

void RecordingAudio::resumeEffect(unsigned id) {
    record("resumeEffect " + std::to_string(id));
}

void RecordingAudio::effectEnded(unsigned id) {
    record("effectEnded " + std::to_string(id));
}

void RecordingAudio::setEffectsVolume(float volume) {
    record("effectsVolume " + number(volume));
}

double RecordingAudio::soundLength(const std::string& file) {
    auto it = lengths_.find(file);
    // An unlisted file gives -1, which cannot be confused with a length of zero.
    return it == lengths_.end() ? -1 : it->second;
}

}  // namespace engine
