/*
 * Turns one manifest entry into the XML property list of a particle emitter and saves it under the
 * entry's name. The look picks a row of preset numbers and a tint, while the size decides how long
 * the emitter runs and so its emission rate. These values are collected key by key in a small
 * dictionary writer, which wraps them in the plist header and footer at the end. A size or style
 * that is not understood yields empty text, and then no file is opened.
 */
#include "Particles.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "Palette.h"

namespace content {

namespace {

struct Style {
    const char* name;
    int maxParticles;
    double life, lifeVariance;
    double angle, angleVariance;
    double speed, speedVariance;
    double gravityX, gravityY;
    double sourceVarianceX, sourceVarianceY;
    double startSize, startSizeVariance, finishSize;
    double startAlpha, finishAlpha;
    bool additive;  // glowing sparks add light; liquids and confetti cover
};

// Rows are filled by position, so a field added to or moved in Style must change in each row too.
const Style kStyles[] = {
    // name     max  life  var   angle var   speed var  gravity      source var   size var end alpha
    // add
    {"notes", 12, 1.6, 0.4, 90, 20, 40, 15, 0, 10, 6, 4, 18, 6, 8, 1, 0, false},
    {"ripples", 20, 1.5, 0.5, 90, 180, 8, 4, 0, 0, 40, 20, 10, 4, 30, 0.6, 0, true},
    {"ring", 60, 0.6, 0.2, 90, 180, 160, 30, 0, 0, 0, 0, 20, 6, 4, 1, 0, true},
    {"sparkle", 40, 0.5, 0.2, 90, 180, 120, 40, 0, -100, 4, 4, 16, 6, 2, 1, 0, true},
    {"confetti", 150, 1.8, 0.6, 90, 60, 380, 120, 0, -300, 20, 20, 18, 8, 10, 1, 0.6, false},
    {"dust", 30, 4.0, 1.5, 90, 180, 12, 6, 0, 0, 384, 512, 8, 4, 4, 0.35, 0, true},
    // A pour: the game turns the emitter a quarter to the left with its bottle (or by itself),
    // so its own up runs out of the mouth and its own left is the world's down.
    {"stream", 100, 0.67, 0.07, 90, 5, 100, 15, -900, 0, 2, 3, 5, 2, 14, 1, 0.3, false},
    {"spurt", 40, 0.5, 0.15, 90, 35, 180, 50, 0, -600, 3, 3, 14, 5, 6, 1, 0.4, false},
    {"bits", 12, 0.6, 0.2, 270, 60, 60, 30, 0, -300, 20, 20, 8, 3, 6, 1, 0.5, false},
    {"mist", 60, 0.8, 0.3, 150, 15, 150, 40, 0, 0, 4, 4, 20, 8, 50, 0.6, 0, true},
    {"sparks", 50, 0.4, 0.15, 90, 180, 220, 80, 0, -500, 2, 2, 8, 3, 2, 1, 0, true},
    {"bubbles", 25, 2.5, 0.8, 90, 15, 50, 20, 0, 0, 150, 100, 16, 8, 20, 0.6, 0, false},
    {"trail", 60, 0.5, 0.1, 0, 180, 10, 5, 0, 0, 2, 2, 18, 4, 4, 1, 0, true},
};

// The words are the outer loop, so the first style word in the look wins whatever the table order:
// "dust ring" gives dust. The pointer refers to the static table and needs no freeing.
const Style* findStyle(const std::string& look) {
    for (const auto& word : lookWords(look)) {
        for (const auto& s : kStyles) {
            if (word == s.name) return &s;
        }
    }
    return nullptr;
}

// -1 for "endless", N for "burst Ns"; nothing for anything else.
bool parseDuration(const std::string& size, double& duration) {
    if (size == "endless") {
        duration = -1;
        return true;
    }
    double seconds = 0;
    char unit = 0, extra = 0;
    // Exactly two conversions means a number and one character: "burst 2s" passes, "burst 2"
    // converts one, and "burst 2sec" also fills extra and converts three. On failure the caller's
    // duration stays untouched.
    if (std::sscanf(size.c_str(), "burst %lf%c%c", &seconds, &unit, &extra) == 2 && unit == 's' &&
        seconds > 0) {
        duration = seconds;
        return true;
    }
    return false;
}

class PlistDict {
  public:
    void real(const std::string& key, double v) {
        char text[64];
        // %g keeps six significant digits and drops trailing zeros, so 100 / 0.67 is written as
        // 149.254 and 4.0 as 4.
        std::snprintf(text, sizeof text, "%g", v);
        entry(key, "<real>" + std::string(text) + "</real>");
    }
    void integer(const std::string& key, long v) {
        entry(key, "<integer>" + std::to_string(v) + "</integer>");
    }
    void string(const std::string& key, const std::string& v) {
        entry(key, "<string>" + v + "</string>");
    }
    std::string document() const {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n<dict>\n" +
               body_.str() + "</dict>\n</plist>\n";
    }

  private:
    void entry(const std::string& key, const std::string& value) {
        body_ << "\t<key>" << key << "</key>\n\t" << value << "\n";
    }
    std::ostringstream body_;
};

// One variance serves red, green and blue; alpha gets none, so all particles of a system fade
// alike.
void colourKeys(PlistDict& d, const std::string& prefix, Colour c, double variance) {
    d.real(prefix + "Red", c.r);
    d.real(prefix + "Green", c.g);
    d.real(prefix + "Blue", c.b);
    d.real(prefix + "Alpha", c.a);
    d.real(prefix + "VarianceRed", variance);
    d.real(prefix + "VarianceGreen", variance);
    d.real(prefix + "VarianceBlue", variance);
    d.real(prefix + "VarianceAlpha", 0);
}

}  // namespace

std::string particlePlist(const Entry& entry) {
    double duration = 0;
    const Style* style = findStyle(entry.look);
    // The size is checked before the style, so an entry with both wrong reports only its size.
    if (!parseDuration(entry.size, duration)) {
        reportError(entry.name, "manifest line " + std::to_string(entry.line) +
                                    ": particle size must be 'endless' or 'burst Ns', got '" +
                                    entry.size + "'");
        return {};
    }
    if (!style) {
        reportError(entry.name, "manifest line " + std::to_string(entry.line) +
                                    ": no particle style in look '" + entry.look + "'");
        return {};
    }
    bool rainbow = hasWord(entry.look, "rainbow");
    // Rainbow ignores any colour name: mid grey 0.6 with the variance of 0.4 below lets each
    // channel range from 0.2 to 1.
    Colour colour = rainbow ? Colour{0.6, 0.6, 0.6, 1} : lookColour(entry.look).value_or(Colour{});
    // A default Colour is black, so a look that names no colour is set to white here.
    if (!rainbow && !lookColour(entry.look)) colour = {1, 1, 1, 1};
    // The tint stays the same over a particle's life and only alpha moves, replacing the palette's
    // own: ring goes from 1 to 0, confetti from 1 to 0.6.
    Colour start{colour.r, colour.g, colour.b, style->startAlpha};
    Colour finish{colour.r, colour.g, colour.b, style->finishAlpha};
    // An endless duration is -1 and takes the second branch: dust emits 30 / 4 = 7.5 a second,
    // while spurt in "burst 2s" emits 40 / 2 = 20.
    double rate = duration > 0 ? style->maxParticles / duration : style->maxParticles / style->life;

    PlistDict d;
    d.real("duration", duration);
    d.integer("maxParticles", style->maxParticles);
    d.real("emissionRate", rate);
    d.real("particleLifespan", style->life);
    d.real("particleLifespanVariance", style->lifeVariance);
    d.real("angle", style->angle);
    d.real("angleVariance", style->angleVariance);
    d.real("speed", style->speed);
    d.real("speedVariance", style->speedVariance);
    d.real("gravityx", style->gravityX);
    d.real("gravityy", style->gravityY);
    d.real("sourcePositionx", 0);
    d.real("sourcePositiony", 0);
    d.real("sourcePositionVariancex", style->sourceVarianceX);
    d.real("sourcePositionVariancey", style->sourceVarianceY);
    d.integer("emitterType", 0);
    d.real("startParticleSize", style->startSize);
    d.real("startParticleSizeVariance", style->startSizeVariance);
    d.real("finishParticleSize", style->finishSize);
    d.real("finishParticleSizeVariance", 0);
    colourKeys(d, "startColor", start, rainbow ? 0.4 : 0.05);
    colourKeys(d, "finishColor", finish, rainbow ? 0.4 : 0);
    d.real("rotationStart", 0);
    d.real("rotationEnd", 0);
    d.integer("blendFuncSource", 770);
    d.integer("blendFuncDestination", style->additive ? 1 : 771);
    d.string("textureFileName", lookValue(entry.look, "texture").value_or("ParticleDot.png"));
    return d.document();
}

bool writeParticle(const Entry& entry, const std::string& outDir) {
    std::string text = particlePlist(entry);
    // The text is built before the file is opened, so a bad entry leaves an earlier output file as
    // it was.
    if (text.empty()) return false;
    std::string path = outDir + "/" + entry.name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // A failed open is caught here too, since writing to an unopened stream puts it in a failed
    // state.
    if (!out) {
        reportError(entry.name, "cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace content
