// Spoken prompts, sound effects and music loops as MP3 files of the manifest's length.
// Prompts are spoken by espeak-ng and fitted to the length (padded with silence, or spoken
// faster when too long); effects and music are synthesized here; lame encodes every one.
// Rules: external programs are started with an argument vector, never a shell, so names and
// sentences are data; the output is written under a temporary name and renamed into place.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ManifestFile.h"

namespace content {

constexpr int kSampleRate = 22050;

// The English lines of each story ("Story_3" -> its lines in order), for the narrations.
using StoryLines = std::map<std::string, std::vector<std::string>>;

// One sound of kind prompt, sound or music; `workDir` holds temporary files.
bool writeSound(const Entry& entry, const std::string& outDir, const std::string& workDir,
                const StoryLines& stories);

// Synthesized samples (-1..1) of an effect or music recipe such as "beep 880" or
// "arpeggio 262 major 120", exactly `seconds` long; an unknown recipe gives a plain beep and
// sets `known` to false.
std::vector<float> synthesize(const std::string& recipe, double seconds, uint32_t seed,
                              bool& known);

// Mono 16-bit PCM WAV bytes of the samples.
std::vector<uint8_t> encodeWav(const std::vector<float>& samples, int sampleRate);
// The samples of a mono or stereo 16-bit PCM WAV (stereo is mixed down); empty on bad input.
std::vector<float> decodeWav(const std::vector<uint8_t>& bytes, int& sampleRate);

// Runs a program found on PATH with these arguments and waits for it; true on exit status 0.
bool runProgram(const std::vector<std::string>& argv);

}  // namespace content
