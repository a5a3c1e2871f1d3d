// The content manifest as the generator reads it: one entry per file, TAB-separated
// `name kind size look`; '#' lines and blank lines are skipped, malformed lines are reported
// with their line number and skipped, so one bad line never stops the rest.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace content {

struct Entry {
    std::string name;
    std::string kind;
    std::string size;
    std::string look;
    int line = 0;
};

struct PixelSize {
    int width = 0;
    int height = 0;
};

// Every entry of the manifest at `path`, in file order; an unreadable file gives none.
std::vector<Entry> readManifest(const std::string& path);
std::vector<Entry> parseManifest(const std::string& text, const std::string& nameForErrors);

// "WxH" with both sides at least 1.
std::optional<PixelSize> parsePixelSize(const std::string& size);
// "2.4s" (or "8s"): a positive length in seconds.
std::optional<double> parseSeconds(const std::string& size);

// The look split at blanks outside double quotes; `key=value` words are found by lookValue /
// lookValues, and a quoted value (text="Music off") comes back without its quotes.
std::vector<std::string> lookWords(const std::string& look);
bool hasWord(const std::string& look, const std::string& word);
std::optional<std::string> lookValue(const std::string& look, const std::string& key);
std::vector<std::string> lookValues(const std::string& look, const std::string& key);

const Entry* findEntry(const std::vector<Entry>& entries, const std::string& name);

// Errors about outside input: printed once to stderr with the file named, and counted so the
// run can end with a failing status.
void reportError(const std::string& file, const std::string& message);
int errorCount();

}  // namespace content
