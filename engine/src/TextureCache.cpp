#include "engine/TextureCache.h"

#include <string>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture.h"

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::addImage(const std::string& file) {
    if (Texture* cached = textureForKey(file)) return cached;
    Texture* texture = load(file);
    textures_[file] = texture;
    return texture;
}

Texture* TextureCache::load(const std::string& file) {
    std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) {
        reportOnce(file, "not found");
    } else if (Texture* texture = Texture::createFromPNGLazily(path)) {
        texture->setName(file);
        return texture;
    } else if (int w = 0, h = 0; Texture::readPNGSize(path, w, h)) {
        // Only the refusal reads the header a second time, to say why: no pixels, or too many.
        const std::string size = " (" + std::to_string(w) + " x " + std::to_string(h);
        const std::string why = w == 0 || h == 0
                                    ? "has no pixels" + size + ")"
                                    : "is too large" + size + "; at most " +
                                          std::to_string(Texture::kMaxSide) + " a side)";
        reportOnce(file, why.c_str());
    } else {
        reportOnce(file, "is not a readable PNG");
    }
    return Texture::createPlaceholder(kPlaceholderSide, kPlaceholderSide, file);
}

// The game asks for the same picture many times (every sprite, every swap): one line is enough.
void TextureCache::reportOnce(const std::string& file, const char* problem) {
    if (!reported_.insert(file).second) return;
    errorLog("TextureCache: picture \"%s\" %s; showing a placeholder", file.c_str(), problem);
}

Texture* TextureCache::textureForKey(const std::string& file) const {
    auto it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& file) {
    textures_.erase(file);
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

void TextureCache::removeUnusedTextures() {
    std::erase_if(textures_, [](const auto& entry) {
        return entry.second && entry.second->getReferenceCount() == 1;
    });
}

}  // namespace engine
