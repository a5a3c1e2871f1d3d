/*
 * Runs a particle emitter described by a property list. initWithFile reads the settings, or falls
 * back to an empty system with a placeholder picture if the list cannot be used. While scheduled,
 * update first emits new particles, then ages and moves the living ones, and finally retires the
 * system once it is finished. Each particle remembers the emitter's transform at its birth, and
 * draw uses that to leave free and relative particles behind when the emitter moves. The system
 * starts emitting again through resetSystem, and stopSystem ends emission but lets living
 * particles run out.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <set>

#include "CairoTexture.h"
#include "PathNames.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"
#include "engine/Random.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

constexpr int kDotSide = 32;
constexpr int kPlaceholderSide = 32;

// Uniform in [-1, 1), from the engine's cosmetic stream.
float randomMinus1To1() {
    return static_cast<float>(engineRandom() / 4294967296.0 * 2.0 - 1.0);
}

float degreesToRadians(float degrees) {
    return degrees * static_cast<float>(std::numbers::pi) / 180.0f;
}

float radiansToDegrees(float radians) {
    return radians * 180.0f / static_cast<float>(std::numbers::pi);
}

bool firstReportOf(const std::string& key);

// A particle file's keys, as its numbers are read.
struct Keys {
    // Both members are references, so a Keys must not outlive the dictionary and the file name it
    // was built from.
    const PlistValue& dict;
    const std::string& file;
};

// The key's number; one that is no finite float (nan, inf, 1e300) is logged once, naming the
// file and the key, and reads as `def`.
double readNumber(const Keys& keys, const char* key, double def) {
    const PlistValue* v = keys.dict.find(key);
    if (!v) return def;
    const double value = v->asReal(def);
    // The bound is float's range, not double's, because readReal narrows the result and a larger
    // value would not fit.
    if (std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max()) return value;
    if (firstReportOf(keys.file + "|" + key))
        errorLog("particle file %s: %s %g is not a finite number; using %g", keys.file.c_str(), key,
                 value, def);
    return def;
}

float readReal(const Keys& keys, const char* key, float def) {
    return static_cast<float>(readNumber(keys, key, def));
}

int readInt(const Keys& keys, const char* key, int def) {
    constexpr double kLow = std::numeric_limits<int>::min(),
                     kHigh = std::numeric_limits<int>::max();
    // Clamping happens while the value is still a double, as converting an out-of-range double to
    // int is undefined. So 3e9 reads as 2147483647, and -2.7 reads as -2.
    return static_cast<int>(std::clamp(std::trunc(readNumber(keys, key, def)), kLow, kHigh));
}

Color4F readColor(const Keys& keys, const std::string& prefix, float def) {
    return {readReal(keys, (prefix + "Red").c_str(), def),
            readReal(keys, (prefix + "Green").c_str(), def),
            readReal(keys, (prefix + "Blue").c_str(), def),
            readReal(keys, (prefix + "Alpha").c_str(), def)};
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

Color4F randomColor(const Color4F& base, const Color4F& var) {
    // Each channel varies on its own: a base of 0.5 with a variance of 0.2 falls between 0.3 and
    // 0.7.
    return {
        clamp01(base.r + var.r * randomMinus1To1()), clamp01(base.g + var.g * randomMinus1To1()),
        clamp01(base.b + var.b * randomMinus1To1()), clamp01(base.a + var.a * randomMinus1To1())};
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f));
}

// Every distinct tint makes the renderer copy the picture; particles born close together share
// a tint in steps of 8, which keeps their copies cached and looks the same at particle size.
uint8_t toTintByte(float v) {
    // Adding 4 before the integer division rounds to the nearest multiple of 8: 100 becomes 104. A
    // full 255 would round up to 256 and wrap to 0 as a byte, hence the min.
    return static_cast<uint8_t>(std::min(255, (toByte(v) + 4) / 8 * 8));
}

// Repeated bursts of one file must not flood the log with the same missing texture.
bool firstReportOf(const std::string& key) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(mutex);
    // insert reports true only for a key not yet in the set. Keys are never removed, so each is
    // reported once per process.
    return reported.insert(key).second;
}

// A white disc fading to transparent at its rim, tinted per particle when drawn.
Texture* makeSoftDot() {
    Texture* dot = Texture::create(kDotSide, kDotSide);
    cairo_surface_t* surface = cairoSurface(*dot);
    cairo_t* cr = cairo_create(surface);
    const double r = kDotSide / 2.0;
    cairo_pattern_t* glow = cairo_pattern_create_radial(r, r, 0, r, r, r);
    cairo_pattern_add_color_stop_rgba(glow, 0.0, 1, 1, 1, 1);
    // The radius is 16 pixels, so the alpha falls from 1 at the centre to 0.6 at 8 pixels and to 0
    // at the rim.
    cairo_pattern_add_color_stop_rgba(glow, 0.5, 1, 1, 1, 0.6);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, 1, 1, 1, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, r, r, r, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_destroy(cr);
    // Flushing makes cairo finish its pending drawing, so the pixels are complete before the
    // texture is marked as changed.
    cairo_surface_flush(surface);
    markTextureChanged(*dot);
    return dot;
}

}  // namespace

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    // The result is not checked: a file that fails to load still yields a usable system, which
    // shows the placeholder.
    system->initWithFile(plistFile);
    system->autorelease();
    return system;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    // Stored first, because the broken look and the messages logged while reading settings both
    // use it.
    file_ = plistFile;
    std::shared_ptr<const PlistValue> list = sharedPropertyList(plistFile);
    if (!list) {
        useBrokenLook();
        return false;
    }
    if (list->type() != PlistValue::Type::Dict) {
        errorLog("particle file %s holds no dictionary; showing an empty system",
                 plistFile.c_str());
        useBrokenLook();
        return false;
    }
    readSettings(*list);
    loaded_ = true;
    return true;
}

void ParticleSystem::readSettings(const PlistValue& dict) {
    const Keys d{dict, file_};
    // Without a duration the system emits until stopSystem is called.
    duration_ = readReal(d, "duration", kDurationInfinity);
    // A corrupt file must not ask for billions of particles.
    constexpr int kMostParticles = 10000;
    int wanted = readInt(d, "maxParticles", 0);
    if (wanted > kMostParticles)
        errorLog("particle file %s asks for %d particles; using %d", file_.c_str(), wanted,
                 kMostParticles);
    totalParticles_ = static_cast<unsigned>(std::clamp(wanted, 0, kMostParticles));
    life_ = readReal(d, "particleLifespan", 0);
    lifeVar_ = readReal(d, "particleLifespanVariance", 0);
    // The default rate keeps the pool about full: 100 particles living 2 seconds give 50 births a
    // second. Without a positive lifespan the count itself serves as the rate, which avoids
    // dividing by zero.
    const float derivedRate =
        life_ > 0 ? totalParticles_ / life_ : static_cast<float>(totalParticles_);
    emissionRate_ = readReal(d, "emissionRate", derivedRate);
    // A negative rate is replaced by the derived one, but an explicit 0 is kept and emits nothing.
    if (!std::isfinite(emissionRate_) || emissionRate_ < 0) emissionRate_ = derivedRate;
    angle_ = readReal(d, "angle", 0);
    angleVar_ = readReal(d, "angleVariance", 0);
    speed_ = readReal(d, "speed", 0);
    speedVar_ = readReal(d, "speedVariance", 0);
    gravity_ = {readReal(d, "gravityx", 0), readReal(d, "gravityy", 0)};
    posVar_ = {readReal(d, "sourcePositionVariancex", 0),
               readReal(d, "sourcePositionVariancey", 0)};
    setPosition(readReal(d, "sourcePositionx", 0), readReal(d, "sourcePositiony", 0));
    radialAccel_ = readReal(d, "radialAcceleration", 0);
    radialAccelVar_ = readReal(d, "radialAccelVariance", 0);
    tangentialAccel_ = readReal(d, "tangentialAcceleration", 0);
    tangentialAccelVar_ = readReal(d, "tangentialAccelVariance", 0);
    rotationIsDir_ = readInt(d, "rotationIsDir", 0) != 0;
    mode_ = readInt(d, "emitterType", 0) == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
    // In radius mode particles start at the file's maxRadius and move towards its minRadius.
    startRadius_ = readReal(d, "maxRadius", 0);
    startRadiusVar_ = readReal(d, "maxRadiusVariance", 0);
    endRadius_ = readReal(d, "minRadius", 0);
    endRadiusVar_ = readReal(d, "minRadiusVariance", 0);
    rotatePerSecond_ = readReal(d, "rotatePerSecond", 0);
    rotatePerSecondVar_ = readReal(d, "rotatePerSecondVariance", 0);
    startColor_ = readColor(d, "startColor", 0);
    startColorVar_ = readColor(d, "startColorVariance", 0);
    endColor_ = readColor(d, "finishColor", 0);
    endColorVar_ = readColor(d, "finishColorVariance", 0);
    startSize_ = readReal(d, "startParticleSize", 0);
    startSizeVar_ = readReal(d, "startParticleSizeVariance", 0);
    // A missing finish size means the particle keeps its birth size, and the finish variance is
    // then not used.
    endSize_ = readReal(d, "finishParticleSize", kStartSizeEqualToEndSize);
    endSizeVar_ = readReal(d, "finishParticleSizeVariance", 0);
    startSpin_ = readReal(d, "rotationStart", 0);
    startSpinVar_ = readReal(d, "rotationStartVariance", 0);
    endSpin_ = readReal(d, "rotationEnd", 0);
    endSpinVar_ = readReal(d, "rotationEndVariance", 0);
    blend_ = {readInt(d, "blendFuncSource", kBlendNormal.src),
              readInt(d, "blendFuncDestination", kBlendNormal.dst)};
    switch (readInt(d, "positionType", 0)) {
        case 1:
            positionType_ = PositionType::Relative;
            break;
        case 2:
            positionType_ = PositionType::Grouped;
            break;
        default:
            positionType_ = PositionType::Free;
            break;
    }
    // Births up to this count need no reallocation.
    particles_.reserve(totalParticles_);
    const PlistValue* texture = dict.find("textureFileName");
    loadTexture(texture ? texture->asString() : std::string());
}

void ParticleSystem::loadTexture(const std::string& name) {
    if (name.empty()) return;  // the soft dot
    FileUtils& files = FileUtils::instance();
    // A content name keeps the texture cache's key; else, as the particle tools write them, the
    // texture may sit beside its file.
    std::string path = contentBeside(file_, name);
    // contentBeside returns the plain name when it finds nothing, so the result still has to be
    // checked.
    if (!files.isFileExist(path)) {
        if (firstReportOf(file_ + "|" + name))
            errorLog("particle texture %s of %s not found; drawing soft dots", name.c_str(),
                     file_.c_str());
        return;
    }
    texture_ = TextureCache::instance().addImage(path);
}

void ParticleSystem::useBrokenLook() {
    loaded_ = false;
    active_ = false;
    // With no particles allowed and no rate, even a resetSystem call cannot make the broken system
    // emit.
    totalParticles_ = 0;
    emissionRate_ = 0;
    duration_ = 0;  // a reset finishes at the next frame
    placeholder_ = Texture::createPlaceholder(kPlaceholderSide, kPlaceholderSide, baseName(file_));
}

void ParticleSystem::setTotalParticles(unsigned count) {
    totalParticles_ = count;
    // Shrinking drops living particles from the end of the list at once. The emission rate is left
    // as it was.
    if (particles_.size() > count) particles_.resize(count);
}

void ParticleSystem::setTexture(Texture* texture) {
    texture_ = texture;
}

Texture* ParticleSystem::dot() {
    // Built on first use and kept, so a system that always has its own texture never makes one.
    if (!dot_) dot_ = makeSoftDot();
    return dot_.get();
}

// --- running

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
    wake();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    // Living particles are not cleared; update goes on ageing them after emission has ended.
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleSystem::wake() {
    // A system that is not running is left unscheduled here, and onEnter schedules it later.
    if (isRunning()) scheduleUpdate();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Even a finished system takes one update, so an auto-remove it owes still happens.
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::update(float dt) {
    // Emission comes first, so a newborn is aged and moved by this frame's dt before it is drawn.
    if (active_) emit(dt);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            advance(p, dt);
            ++i;
        } else {
            // The last particle fills the gap, which avoids shifting the rest but changes their
            // order. i stays put so that the moved particle also gets its update this frame.
            p = particles_.back();
            particles_.pop_back();
        }
    }
    if (isFinished()) finish();
}

void ParticleSystem::finish() {
    unscheduleUpdate();
    // Last thing we do: removal may release this system.
    if (autoRemove_ && getParent()) removeFromParentAndCleanup(true);
}

void ParticleSystem::emit(float dt) {
    if (emissionRate_ > 0 && particles_.size() < totalParticles_) {
        const float interval = 1.0f / emissionRate_;
        // Time is only saved up while there is room, so a pool that stays full builds up no
        // backlog of births. The unused remainder carries over: at 50 per second the interval is
        // 0.02, and a dt of 0.05 gives two births and leaves 0.01.
        emitCounter_ += dt;
        if (particles_.size() < totalParticles_ && emitCounter_ > interval) {
            // Found only in frames that emit: the walk up to the world is most of a frame's cost.
            const AffineTransform toAnchorSpace = anchorSpaceTransform();
            do {
                addParticle(toAnchorSpace);
                emitCounter_ -= interval;
            } while (particles_.size() < totalParticles_ && emitCounter_ > interval);
        }
    }
    elapsed_ += dt;
    if (duration_ != kDurationInfinity && duration_ < elapsed_) stopSystem();
}

// Where a particle lives from its birth: the world for Free, the parent for Relative.
AffineTransform ParticleSystem::anchorSpaceTransform() const {
    switch (positionType_) {
        case PositionType::Free:
            return nodeToWorldTransform();
        case PositionType::Relative:
            return nodeToParentTransform();
        case PositionType::Grouped:
            // Grouped particles live in the node's own space and move with it, so they need no
            // transform.
            break;
    }
    return AffineTransform::identity();
}

void ParticleSystem::addParticle(const AffineTransform& emitterToAnchorSpace) {
    Particle p;
    p.timeToLive = std::max(0.0f, life_ + lifeVar_ * randomMinus1To1());
    // The rates of change below are per second, spread over the particle's life: alpha going from
    // 1 to 0 in 2 seconds changes by -0.5 a second. A life of 0 gets rates of 0 instead of a
    // division by zero, and the particle goes in the same update.
    const float invLife = p.timeToLive > 0 ? 1.0f / p.timeToLive : 0.0f;
    p.pos = {posVar_.x * randomMinus1To1(), posVar_.y * randomMinus1To1()};
    // A copy, so later movement of the emitter does not change where this particle was born.
    p.birth = emitterToAnchorSpace;

    p.color = randomColor(startColor_, startColorVar_);
    const Color4F end = randomColor(endColor_, endColorVar_);
    p.deltaColor = {(end.r - p.color.r) * invLife, (end.g - p.color.g) * invLife,
                    (end.b - p.color.b) * invLife, (end.a - p.color.a) * invLife};

    p.size = std::max(0.0f, startSize_ + startSizeVar_ * randomMinus1To1());
    if (endSize_ != kStartSizeEqualToEndSize) {
        const float endSize = std::max(0.0f, endSize_ + endSizeVar_ * randomMinus1To1());
        p.deltaSize = (endSize - p.size) * invLife;
    }
    p.rotation = startSpin_ + startSpinVar_ * randomMinus1To1();
    const float endSpin = endSpin_ + endSpinVar_ * randomMinus1To1();
    p.deltaRotation = (endSpin - p.rotation) * invLife;

    const float angle = degreesToRadians(angle_ + angleVar_ * randomMinus1To1());
    if (mode_ == EmitterMode::Gravity) {
        const float speed = speed_ + speedVar_ * randomMinus1To1();
        // dir is a velocity, not a unit vector; its length is the speed in units per second.
        p.dir = Vec2{std::cos(angle), std::sin(angle)} * speed;
        p.radialAccel = radialAccel_ + radialAccelVar_ * randomMinus1To1();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * randomMinus1To1();
        // Headings run counterclockwise and drawn rotation clockwise, hence the minus: a particle
        // flying straight up, at 90 degrees, gets rotation -90. This is set once at birth, and the
        // spin computed above still applies afterwards.
        if (rotationIsDir_) p.rotation = -radiansToDegrees(std::atan2(p.dir.y, p.dir.x));
    } else {
        p.radius = startRadius_ + startRadiusVar_ * randomMinus1To1();
        const float endRadius = endRadius_ == kStartRadiusEqualToEndRadius
                                    ? p.radius
                                    : endRadius_ + endRadiusVar_ * randomMinus1To1();
        p.deltaRadius = (endRadius - p.radius) * invLife;
        p.angle = angle;
        // Despite the name, the stored value is in radians per second, matching p.angle in
        // advance.
        p.degreesPerSecond =
            degreesToRadians(rotatePerSecond_ + rotatePerSecondVar_ * randomMinus1To1());
    }
    particles_.push_back(p);
}

void ParticleSystem::advance(Particle& p, float dt) const {
    if (mode_ == EmitterMode::Gravity) {
        Vec2 radial;
        // At the emitter's origin there is no outward direction, so radial and tangential pull
        // stay zero and the division by a zero length is avoided.
        if (p.pos.x != 0 || p.pos.y != 0) radial = p.pos / p.pos.length();
        Vec2 tangential{-radial.y, radial.x};
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
        // Velocity is updated before position, so the new speed already counts in this step. From
        // rest, gravity -100 with a dt of 0.1 gives a velocity of -10 and a move of -1.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        // The position is recomputed from angle and radius, so the random offset from birth has no
        // effect in this mode. Both signs are negative, so angle 0 lies at (-radius, 0).
        p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    // Only the size is clamped here; colours may drift outside 0 to 1 and are clamped when turned
    // into bytes.
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

// --- drawing

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& toTarget) {
    if (placeholder_) {
        const float half = kPlaceholderSide / 2.0f;
        // Moves the picture by half its side, 16 units, so that its centre sits on the node's
        // origin.
        const AffineTransform centred{1, 0, 0, 1, -half, -half};
        renderer.drawTexture(placeholder_.get(), Rect(0, 0, kPlaceholderSide, kPlaceholderSide),
                             toTarget * centred, {255, 255, 255, opacity_}, kBlendNormal);
    }
    if (particles_.empty()) return;
    Texture* texture = texture_ ? texture_.get() : dot();
    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    if (texW <= 0 || texH <= 0) return;
    const Rect source(0, 0, texW, texH);
    const bool grouped = positionType_ == PositionType::Grouped;
    // The inverse leads from the world or parent space back into the node as it stands now; it is
    // the same for all particles, so it is computed once per draw.
    const AffineTransform anchorToNode =
        grouped ? AffineTransform{} : anchorSpaceTransform().inverse();
    const float opacity = opacity_ / 255.0f;

    for (const Particle& p : particles_) {
        if (p.size <= 0) continue;
        // Positive rotation turns clockwise on screen, as nodes do.
        const double radians = degreesToRadians(p.rotation);
        const double cosR = std::cos(radians), sinR = std::sin(radians);
        AffineTransform quad;
        // The quad maps texture pixels to a square with side p.size, whatever the picture's
        // proportions: a 64 by 32 texture at size 16 is scaled by 0.25 across and 0.5 down.
        quad.a = cosR * p.size / texW;
        quad.b = -sinR * p.size / texW;
        quad.c = sinR * p.size / texH;
        quad.d = cosR * p.size / texH;
        // Shifts the quad so that the middle of the texture, about which it turns, lands on the
        // particle's position.
        quad.tx = p.pos.x - (quad.a * texW + quad.c * texH) / 2;
        quad.ty = p.pos.y - (quad.b * texW + quad.d * texH) / 2;
        // A free or relative particle is drawn as the emitter stood at its birth.
        if (!grouped) quad = anchorToNode * p.birth * quad;
        // Only the colour channels are coarsened; alpha keeps its full steps, so fading stays
        // smooth, and it includes the node's opacity.
        const Color4B color{toTintByte(p.color.r), toTintByte(p.color.g), toTintByte(p.color.b),
                            toByte(p.color.a * opacity)};
        renderer.drawTexture(texture, source, toTarget * quad, color, blend_);
    }
}

}  // namespace engine
