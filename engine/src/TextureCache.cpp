#include "engine/TextureCache.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "CairoTexture.h"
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
    queued_.clear();
}

void TextureCache::removeUnusedTextures() {
    // What only the cache and the queue hold was named for a scene that never came.
    std::erase_if(queued_, [](const RefPtr<Texture>& t) { return t->getReferenceCount() <= 2; });
    std::erase_if(textures_, [this](const auto& entry) {
        return entry.second && entry.second->getReferenceCount() == 1 && !isKept(entry.first);
    });
}

void TextureCache::keep(const std::string& file) {
    kept_.insert(file);
}

std::vector<RefPtr<Texture>> TextureCache::decodeAhead(const std::vector<std::string>& files) {
    std::vector<RefPtr<Texture>> named;
    if (!decodingInFrames_ && !Texture::decodesAhead()) return named;
    for (const std::string& file : files) {
        Texture* texture = textureForKey(file);
        if (!texture) {
            // Quietly: a bad picture is reported when the game asks for it, as it always was.
            const std::string path = FileUtils::instance().fullPathForFilename(file);
            if (path.empty()) continue;
            texture = Texture::createFromPNGLazily(path);
            if (!texture) continue;
            texture->setName(file);
            textures_[file] = texture;
        }
        named.emplace_back(texture);
        // Once in the queue, however many screens name it: the queue lets a picture go when
        // only it and the cache hold it.
        const bool queued =
            std::any_of(queued_.begin(), queued_.end(),
                        [&](const RefPtr<Texture>& t) { return t.get() == texture; });
        if (decodingInFrames_ && !queued && texture->pixels().pendingPixels() > 0)
            queued_.push_back(texture);
    }
    return named;
}

bool TextureCache::decodeAheadWithin(double budget) {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double, std::milli>(std::max(0.0, budget)));
    std::erase_if(queued_, [](const RefPtr<Texture>& t) { return t->getReferenceCount() <= 2; });
    // First named, first decoded: a large picture goes on over as many frames as it takes.
    while (!queued_.empty() && Clock::now() < deadline)
        if (queued_.front()->pixels().decodeAheadUntil(deadline)) queued_.pop_front();
    return !queued_.empty();
}

}  // namespace engine
