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
        if (decodingInFrames_ && texture->pixels().pendingPixels() > 0) queued_.push_back(texture);
    }
    return named;
}

namespace {
constexpr size_t kPixelsThatTellTheRate = 200000;
}  // namespace

bool TextureCache::decodeAheadWithin(double budget, double room) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto left = [&] {
        return budget - std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    auto cost = [&](const RefPtr<Texture>& t) {
        return static_cast<double>(t->pixels().pendingPixels()) * nanosecondsPerPixel_ / 1e6;
    };
    std::erase_if(queued_, [](const RefPtr<Texture>& t) { return t->getReferenceCount() <= 2; });
    bool decodedAny = false;
    while (!queued_.empty()) {
        // The first that fits; a picture larger than the budget goes alone.
        auto next = std::find_if(queued_.begin(), queued_.end(),
                                 [&](const RefPtr<Texture>& t) { return cost(t) <= left(); });
        if (next == queued_.end()) {
            if (decodedAny) break;
            next = std::min_element(queued_.begin(), queued_.end(),
                                    [&](const RefPtr<Texture>& a, const RefPtr<Texture>& b) {
                                        return cost(a) < cost(b);
                                    });
            if (cost(*next) > room) break;
        }
        Texture::Pixels& px = (*next)->pixels();
        const size_t pixels = px.pendingPixels();
        const auto before = Clock::now();
        if (px.decodeAhead() && pixels > 0) {
            const double took =
                std::chrono::duration<double, std::milli>(Clock::now() - before).count();
            // Small pictures cost mostly their setup: only large ones tell the rate.
            if (pixels >= kPixelsThatTellTheRate)
                nanosecondsPerPixel_ =
                    std::clamp(took * 1e6 / static_cast<double>(pixels), 4.0, 40.0);
            decodedAny = true;
        }
        queued_.erase(next);
    }
    return !queued_.empty();
}

}  // namespace engine
