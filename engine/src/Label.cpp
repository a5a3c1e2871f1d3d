/*
 * Renders text with Pango and Cairo into a texture that the label then shows as its picture. The
 * setters store a value and run layOut, which measures the text and redraws it from the stored
 * fields into a new texture. Changing several properties in a row therefore costs a full render
 * each time, while create fills in the fields first and lays out once.
 */
#include "engine/Label.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstdlib>

#include "CairoTexture.h"

namespace engine {

namespace {

// "fonts/Marker Felt.ttf" names a family by its file; fontconfig knows it by "Marker Felt".
std::string familyFor(const std::string& fontName) {
    std::string name = fontName;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        std::string ext = name.substr(dot);
        // Other endings stay, since a family name may itself hold a dot.
        if (ext == ".ttf" || ext == ".otf" || ext == ".TTF" || ext == ".OTF") name.erase(dot);
    }
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    return name.empty() ? "Sans" : name;
}

PangoAlignment pangoAlignment(TextHAlignment a) {
    switch (a) {
        case TextHAlignment::Left:
            return PANGO_ALIGN_LEFT;
        case TextHAlignment::Right:
            return PANGO_ALIGN_RIGHT;
        case TextHAlignment::Center:
            break;
    }
    return PANGO_ALIGN_CENTER;
}

// Unhinted outlines and metrics: a label is the same size on every machine.
void useStableFontOptions(PangoLayout* layout) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // The layout caches what it computed from its context, so it must be told that the options
    // changed.
    pango_layout_context_changed(layout);
}

// Fontconfig picks a font for each run of text by its language, and Han characters belong to
// Chinese, Japanese and Korean alike: without a language a Chinese line mixes fonts of two of
// them. Kana mark Japanese, Hangul Korean, Han alone Chinese; any other text keeps the default.
const char* cjkLanguageOf(const std::string& text) {
    bool han = false;
    // Kana or Hangul settle the answer at once, but Han is just noted and the scan goes on. A
    // Japanese line often starts with Han characters and shows its first kana later; returning at
    // the first Han would call it Chinese.
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        if (c >= 0x3040 && c <= 0x30FF) return "ja";
        if ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF)) return "ko";
        if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF)) han = true;
    }
    return han ? "zh-cn" : nullptr;
}

// Holds references to the text and font name, so it must not outlive the call it is built for.
struct LayoutRequest {
    const std::string& text;
    const std::string& fontName;
    float fontSize;
    Size dimensions;
    TextHAlignment hAlignment;
};

void configure(PangoLayout* layout, const LayoutRequest& r) {
    useStableFontOptions(layout);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, familyFor(r.fontName).c_str());
    // Absolute sizes are in Pango units, PANGO_SCALE (1024) to a pixel: size 20 becomes 20480.
    // Sizes below 1, and NaN, are raised to one pixel.
    pango_font_description_set_absolute_size(font, std::fmax(1.0, r.fontSize) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_alignment(layout, pangoAlignment(r.hAlignment));
    // Without a positive width the text is not wrapped and breaks only at its own line breaks.
    if (r.dimensions.width > 0) {
        pango_layout_set_width(layout, static_cast<int>(r.dimensions.width * PANGO_SCALE));
        // Breaks between words where possible, and inside a word that is too long for the line by
        // itself.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    if (const char* language = cjkLanguageOf(r.text)) {
        pango_context_set_language(pango_layout_get_context(layout),
                                   pango_language_from_string(language));
        pango_layout_context_changed(layout);
    }
    pango_layout_set_text(layout, r.text.c_str(), -1);
}

// Pango keeps its font map for the life of the process; handing it back at exit keeps leak
// checkers quieter. Fontconfig's own caches stay (FcFini asserts when any font is still
// referenced); tests/lsan.supp names them.
void releaseFontCaches() {
    pango_cairo_font_map_set_default(nullptr);
}

}  // namespace

void releaseFontCachesAtExit() {
    // The static's initializer runs once per process, so the handler is registered once however
    // many labels are laid out.
    static const bool registered = std::atexit(releaseFontCaches) == 0;
    (void)registered;
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size{}, TextHAlignment::Center, TextVAlignment::Top);
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment,
                           TextVAlignment vAlignment) {
    auto* label = new LabelTTF();
    label->autorelease();
    label->init();
    label->text_ = text;
    label->fontName_ = fontName;
    label->fontSize_ = fontSize;
    label->dimensions_ = dimensions;
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->layOut();
    return label;
}

// Skips the render when the text is unchanged, which makes it cheap to call every frame with the
// same value.
void LabelTTF::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layOut();
}

void LabelTTF::setFontName(const std::string& fontName) {
    fontName_ = fontName;
    layOut();
}

void LabelTTF::setFontSize(float fontSize) {
    fontSize_ = fontSize;
    layOut();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    dimensions_ = dimensions;
    layOut();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment alignment) {
    hAlignment_ = alignment;
    layOut();
}

void LabelTTF::setVerticalAlignment(TextVAlignment alignment) {
    vAlignment_ = alignment;
    layOut();
}

void LabelTTF::setFontFillColor(const Color3B& color) {
    fill_ = color;
    layOut();
}

void LabelTTF::layOut() {
    // No texture is made for empty text, but a label with fixed dimensions keeps its box; an unset
    // or negative side counts as 0.
    if (text_.empty()) {
        texture_ = nullptr;
        setContentSize(
            Size{std::fmax(0.0f, dimensions_.width), std::fmax(0.0f, dimensions_.height)});
        return;
    }
    releaseFontCachesAtExit();
    // The texture's size is known only after the text is measured, and measuring needs a Cairo
    // context, so a 1x1 surface serves for that.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* measure = cairo_create(scratch);
    PangoLayout* layout = pango_cairo_create_layout(measure);
    configure(layout, {text_, fontName_, fontSize_, dimensions_, hAlignment_});
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);

    const bool fixedWidth = dimensions_.width > 0;
    // A fixed side is rounded up, so a width of 100.5 gives a 101 pixel texture; a free side takes
    // the measured text size.
    const int textW = fixedWidth ? static_cast<int>(std::ceil(dimensions_.width)) : logical.width;
    const int textH =
        dimensions_.height > 0 ? static_cast<int>(std::ceil(dimensions_.height)) : logical.height;
    // Subtracting logical.y puts the top of the text at 0. With a box 40 high, text 24 high and
    // logical.y 0, Top gives y = 0, Center 8 and Bottom 16. Text taller than its box gets a
    // negative offset for Center and Bottom and is cropped at the top.
    double y = -logical.y;
    if (vAlignment_ == TextVAlignment::Center) y += (textH - logical.height) / 2.0;
    if (vAlignment_ == TextVAlignment::Bottom) y += textH - logical.height;

    Texture* texture = Texture::create(textW, textH);
    cairo_t* cr = cairo_create(cairoSurface(*texture));
    // The layout was made for the measuring context and has to be matched to the one it is now
    // drawn on.
    pango_cairo_update_layout(cr, layout);
    // With a fixed width Pango aligns the lines inside that width, so drawing starts at 0.
    // Otherwise the texture is as wide as the text, and its left edge is moved to 0.
    cairo_move_to(cr, fixedWidth ? 0 : -logical.x, y);
    cairo_set_source_rgb(cr, fill_.r / 255.0, fill_.g / 255.0, fill_.b / 255.0);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    markTextureChanged(*texture);
    texture->setName(text_);

    g_object_unref(layout);
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);
    setTexture(texture);
}

}  // namespace engine
