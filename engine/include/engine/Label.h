// Text nodes: `LabelTTF` lays text out with pango from a system font, `LabelBMFont` draws it
// from an AngelCode bitmap font (.fnt text format and its page pictures).
// Rules kept here:
// - The content size is the laid-out text's size (a TTF label given dimensions has exactly
//   those); changing the text lays it out again. Anchor (0.5, 0.5), like a sprite.
// - A TTF label draws its text white, so its node colour is the text colour; `setFontFillColor`
//   bakes a colour into the text instead. Fonts resolve through fontconfig ("Arial" is Liberation
//   Sans) and fall back per glyph, so Arabic (shaped right to left), Devanagari, Chinese,
//   Japanese, Korean and Cyrillic all show.
// - A bitmap-font label draws glyphs in the font's own colours (tinted by the node colour),
//   skips characters the font lacks, and on a missing or corrupt .fnt logs once, naming the
//   file, and shows a placeholder.
// - Opacity, colour, visibility and transforms work as for any node and do not cascade.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class LabelTTF : public Sprite {
  public:
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    // Text wrapped and aligned inside `dimensions`; a zero height grows to fit the lines.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment = TextVAlignment::Top);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float fontSize);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment alignment);
    void setVerticalAlignment(TextVAlignment alignment);
    void setFontFillColor(const Color3B& color);
    const Color3B& getFontFillColor() const { return fill_; }

    std::string getDescription() const override { return "LabelTTF"; }

  private:
    LabelTTF() = default;
    void layOut();

    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlignment_ = TextHAlignment::Center;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
    Color3B fill_;
};

class LabelBMFont : public Node {
  public:
    static LabelBMFont* create(const std::string& text, const std::string& fntFile);
    ~LabelBMFont() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& getFntFile() const { return fntFile_; }
    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }

    void draw(Renderer& renderer, const AffineTransform& toTarget) override;
    std::string getDescription() const override { return "LabelBMFont"; }

    struct Font;  // the parsed .fnt, private to the engine

  private:
    LabelBMFont();
    void layOut();

    struct Quad {
        Texture* page = nullptr;  // kept alive by the font
        Rect source;              // in page pixels, origin bottom left
        Vec2 at;                  // lower-left corner in node space
    };

    std::string text_;
    std::string fntFile_;
    std::unique_ptr<Font> font_;  // null when the .fnt could not be read
    RefPtr<Texture> placeholder_;
    std::vector<Quad> quads_;
    BlendFunc blend_ = kBlendNormal;
};

}  // namespace engine
