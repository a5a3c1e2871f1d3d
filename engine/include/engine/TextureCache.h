// Pictures by file name, loaded once and shared by every sprite that shows them.
// Rules kept here:
// - `addImage` never returns nullptr: a missing or corrupt picture (a 0 x 0 one too) is logged
//   once, naming the file, and answered with a visible 64 x 64 placeholder that is cached under
//   its name.
// - Dropping textures from the cache never takes them from sprites that show them: sprites
//   retain their textures. The next `addImage` of a dropped name loads the file again (its
//   header at once, its pixels when first drawn).
// - After every scene change the pictures no node holds any more are dropped, except those
//   marked `keep` (what comes back often: the map, the fade's mask).
// - Decoding ahead never changes what a frame shows, nor what is logged: a picture named ahead
//   that is missing or unreadable is skipped quietly and reported when the game asks for it.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"
#include "engine/Texture.h"

namespace engine {

class TextureCache {
  public:
    static TextureCache& instance();

    Texture* addImage(const std::string& file);
    Texture* textureForKey(const std::string& file) const;
    void removeTextureForKey(const std::string& file);
    void removeAllTextures();
    // Drops every picture nothing but the cache holds; the director does so after a scene
    // change, so only the running scenes' pictures stay in memory.
    void removeUnusedTextures();
    size_t size() const { return textures_.size(); }

    // This picture stays in memory once loaded, through every scene change (until
    // removeAllTextures).
    void keep(const std::string& file);
    bool isKept(const std::string& file) const { return kept_.count(file) != 0; }
    // Names pictures a scene will soon show, to be decoded ahead: on worker threads while
    // Texture's decode-ahead is on, else on the frame thread while `setDecodingInFrames` is on
    // (by `decodeAheadWithin`); nothing is loaded when neither is. Returns the pictures, loaded
    // (their headers); whoever named them holds them until the scene that shows them is built,
    // and a picture nobody holds any more is not decoded.
    std::vector<RefPtr<Texture>> decodeAhead(const std::vector<std::string>& files);
    void setDecodingInFrames(bool on) { decodingInFrames_ = on; }
    bool isDecodingInFrames() const { return decodingInFrames_; }
    // Decodes queued pictures, first named first, a band of rows at a time, for `budget`
    // milliseconds: a picture larger than one frame's budget is spread over several frames.
    // True when some are still queued.
    bool decodeAheadWithin(double budget);
    size_t queuedForDecoding() const { return queued_.size(); }

    static constexpr int kPlaceholderSide = 64;

  private:
    TextureCache() = default;
    Texture* load(const std::string& file);
    void reportOnce(const std::string& file, const char* problem);

    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    std::set<std::string> reported_;  // files already logged as bad
    std::set<std::string> kept_;
    std::deque<RefPtr<Texture>> queued_;  // to decode ahead, first named first
    bool decodingInFrames_ = false;
};

}  // namespace engine
