// Pictures by file name, loaded once and shared by every sprite that shows them.
// Rules kept here:
// - `addImage` never returns nullptr: a missing or corrupt picture (a 0 x 0 one too) is logged
//   once, naming the file, and answered with a visible 64 x 64 placeholder that is cached under
//   its name.
// - Dropping textures from the cache never takes them from sprites that show them: sprites
//   retain their textures. The next `addImage` of a dropped name loads the file again (its
//   header at once, its pixels when first drawn).
// - After every scene change the pictures no node holds any more are dropped.
#pragma once

#include <set>
#include <string>
#include <unordered_map>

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

    static constexpr int kPlaceholderSide = 64;

  private:
    TextureCache() = default;
    Texture* load(const std::string& file);
    void reportOnce(const std::string& file, const char* problem);

    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    std::set<std::string> reported_;  // files already logged as bad
};

}  // namespace engine
