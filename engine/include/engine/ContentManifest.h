// The content manifest: one line per content file, `name<TAB>kind<TAB>size<TAB>look`.
//
// Rules:
// - '#' comment lines and blank lines are skipped; the look may be empty or left out.
// - Kinds: picture (size "WxH"), prompt, sound and music (size in seconds, "1.5s", from 0 to an
//   hour), particle, skeleton, atlas, font, dict, other (size kept as text; read as WxH too
//   when it is).
// - A malformed line (too few fields, unknown kind, bad size, a length that is not finite,
//   negative or over an hour) or a repeated name is logged with its line number and skipped;
//   the rest of the manifest still counts.
// - A manifest is read like every content file: a regular file only, never waiting on a FIFO,
//   never throwing. One that cannot be read gives nullopt, quietly: the caller says what it
//   meant it for. `problem` then says why ("is not a regular file", "cannot be opened: ...",
//   "cannot be read: ..."), or is empty when there is no such file.
// - A comment line "# ---- TITLE" opens a section: every entry below it, up to the next, is in
//   section TITLE (the screens that load it: "Level 1: caesarean delivery").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class ContentManifest {
  public:
    enum class Kind { Picture, Prompt, Sound, Music, Particle, Skeleton, Atlas, Font, Dict, Other };

    struct Entry {
        std::string name;
        Kind kind = Kind::Other;
        std::string size;  // as written
        std::string look;
        int width = 0;  // pictures, and any other kind whose size is WxH (skeletons, atlases)
        int height = 0;
        double seconds = -1;  // prompts, sounds and music
        int line = 0;
        std::string section;  // the title of the section it is listed in; empty before any
    };
    static constexpr const char* kSectionMark = "# ---- ";

    static std::optional<ContentManifest> load(const std::string& path,
                                               std::string* problem = nullptr);
    // The same from text; `nameForErrors` names it in the log.
    static ContentManifest parse(const std::string& text, const std::string& nameForErrors);

    const Entry* find(const std::string& name) const;
    // Seconds of a prompt, sound or music file; -1 when unknown.
    double soundLength(const std::string& name) const;
    const std::vector<Entry>& entries() const { return entries_; }
    // The pictures of every section whose title starts with `titleStart`, in listed order.
    std::vector<std::string> picturesInSection(const std::string& titleStart) const;

    // The manifest of the content the game runs on, set by the launch path; null when none.
    static void setShared(std::shared_ptr<const ContentManifest> manifest);
    static const ContentManifest* shared();

  private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> byName_;
};

}  // namespace engine
