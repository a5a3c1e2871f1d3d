#include "Pictures.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "Palette.h"
#include "Shapes.h"

namespace content {

namespace {

struct KindStyle {
    const char* kind;
    Colour colour;
    bool rounded;  // tools and buttons read better with soft corners; body art fills its box
};

const KindStyle kKinds[] = {
    {"background", {0.29, 0.42, 0.51, 1}, false},
    {"body", {0.91, 0.69, 0.56, 1}, false},
    {"organ", {0.75, 0.31, 0.30, 1}, false},
    {"wound", {0.61, 0.18, 0.19, 1}, false},
    {"blood", {0.69, 0.06, 0.12, 0.85}, false},
    {"liquid", {0.86, 0.16, 0.16, 0.8}, false},
    {"bone", {0.94, 0.90, 0.81, 1}, false},
    {"tool", {0.56, 0.66, 0.75, 1}, true},
    {"shadow", {0, 0, 0, 0.35}, false},
    {"button", {0.96, 0.65, 0.14, 1}, true},
    {"icon", {0.97, 0.83, 0.29, 1}, true},
    {"prop", {0.50, 0.69, 0.44, 1}, true},
    {"panel", {0.43, 0.35, 0.29, 1}, true},
    {"bar", {0.30, 0.69, 0.31, 1}, true},
    {"line", {0.35, 0.23, 0.10, 1}, false},
    {"mark", {0.13, 0.25, 0.75, 1}, true},
    {"hint", {1.00, 0.84, 0.31, 1}, true},
    {"text", {0.19, 0.38, 0.75, 1}, true},
    {"story", {1.00, 0.95, 0.84, 1}, true},
    {"overlay", {0, 0, 0, 0.5}, false},
    {"mask", {0, 0, 0, 1}, false},
    {"hidden", {1, 0, 1, 0.6}, false},
    {"dot", {1, 1, 1, 1}, false},
};

struct Box {
    double x, y, w, h;
};

struct Picture {
    const Entry& entry;
    int width;
    int height;
    std::string kind;
    Colour colour;
    bool rounded;
};

const KindStyle* findKind(const std::string& kind) {
    for (const auto& k : kKinds) {
        if (kind == k.kind) return &k;
    }
    return nullptr;
}

// The kind's colour, or the look's colour name with the kind's alpha, nudged a little by the
// file name so neighbouring pictures of one kind are told apart.
Colour pictureColour(const Entry& e, const KindStyle& style) {
    Colour c = style.colour;
    if (auto named = lookColour(e.look)) c = {named->r, named->g, named->b, c.a};
    if (style.colour.a < 1 || e.look.find("background") == 0) return c;
    double nudge = static_cast<int>(nameHash(e.name) % 21) / 100.0 - 0.10;
    return shade(c, nudge);
}

void setColour(cairo_t* cr, Colour c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void roundedRect(cairo_t* cr, Box b, double radius) {
    radius = std::min(radius, std::min(b.w, b.h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.x + b.w - radius, b.y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, b.x + b.w - radius, b.y + b.h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, b.x + radius, b.y + b.h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, b.x + radius, b.y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, Box b) {
    cairo_save(cr);
    cairo_translate(cr, b.x + b.w / 2, b.y + b.h / 2);
    cairo_scale(cr, std::max(b.w / 2, 0.5), std::max(b.h / 2, 0.5));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

Box inset(Box b, double fraction) {
    double dx = b.w * fraction, dy = b.h * fraction;
    return {b.x + dx, b.y + dy, b.w - 2 * dx, b.h - 2 * dy};
}

bool isRoundKind(const std::string& kind) {
    return kind == "body" || kind == "organ" || kind == "wound" || kind == "blood" ||
           kind == "liquid" || kind == "shadow" || kind == "prop";
}

// The outline of the picture's main shape, as a path on `cr`.
void shapePath(cairo_t* cr, const Picture& p, Box b) {
    bool disc = hasWord(p.entry.look, "disc");
    bool transparent = hasWord(p.entry.look, "transparent");
    if (disc || (transparent && isRoundKind(p.kind)) || p.kind == "shadow") {
        ellipse(cr, transparent ? inset(b, 0.03) : b);
    } else if (transparent) {
        roundedRect(cr, inset(b, 0.06), std::min(b.w, b.h) * 0.15);
    } else if (p.rounded) {
        roundedRect(cr, b, std::min(b.w, b.h) * 0.12);
    } else {
        cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    }
}

void fillWithRim(cairo_t* cr, const Picture& p, Box b) {
    bool outline = hasWord(p.entry.look, "outline");
    double rim = std::clamp(std::min(b.w, b.h) / 10.0, 1.0, 6.0);
    shapePath(cr, p, outline ? inset(b, rim / std::max(1.0, 2 * std::min(b.w, b.h))) : b);
    if (outline) {
        setColour(cr, p.colour);
        cairo_set_line_width(cr, rim);
        cairo_stroke(cr);
        return;
    }
    setColour(cr, p.colour);
    if (p.kind == "shadow" || p.colour.a < 1) {
        cairo_fill(cr);
        return;
    }
    cairo_fill_preserve(cr);
    setColour(cr, shade(p.colour, -0.45));
    cairo_set_line_width(cr, std::min(2.0, rim));
    cairo_stroke(cr);
}

void drawBackground(cairo_t* cr, const Picture& p) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, p.height);
    Colour top = shade(p.colour, 0.15), bottom = shade(p.colour, -0.2);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // A faint 64-unit grid makes positions readable in screenshots.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
    cairo_set_line_width(cr, 1);
    for (int x = 64; x < p.width; x += 64) {
        cairo_move_to(cr, x + 0.5, 0);
        cairo_line_to(cr, x + 0.5, p.height);
    }
    for (int y = 64; y < p.height; y += 64) {
        cairo_move_to(cr, 0, p.height - y + 0.5);
        cairo_line_to(cr, p.width, p.height - y + 0.5);
    }
    cairo_stroke(cr);
}

void drawEdges(cairo_t* cr, const Picture& p) {
    double band = std::min(p.width, p.height) * 0.08;
    Colour c = p.colour;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, p.width, p.height);
    roundedRect(cr, {band, band, p.width - 2 * band, p.height - 2 * band}, band);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.55);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void drawArrow(cairo_t* cr, const Picture& p, const std::string& direction) {
    // Drawn pointing right in a unit box, then turned to face its direction.
    cairo_save(cr);
    cairo_translate(cr, p.width / 2.0, p.height / 2.0);
    double w = p.width, h = p.height;
    if (direction == "arrow-up") {
        cairo_rotate(cr, -M_PI / 2);
        std::swap(w, h);
    } else if (direction == "arrow-down") {
        cairo_rotate(cr, M_PI / 2);
        std::swap(w, h);
    }
    double hw = w / 2, hh = h / 2;
    cairo_move_to(cr, -hw, -hh * 0.35);
    cairo_line_to(cr, hw * 0.2, -hh * 0.35);
    cairo_line_to(cr, hw * 0.2, -hh * 0.95);
    cairo_line_to(cr, hw, 0);
    cairo_line_to(cr, hw * 0.2, hh * 0.95);
    cairo_line_to(cr, hw * 0.2, hh * 0.35);
    cairo_line_to(cr, -hw, hh * 0.35);
    cairo_close_path(cr);
    setColour(cr, p.colour);
    cairo_fill_preserve(cr);
    setColour(cr, shade(p.colour, -0.5));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawDot(cairo_t* cr, const Picture& p) {
    double r = std::min(p.width, p.height) / 2.0;
    cairo_pattern_t* g = cairo_pattern_create_radial(p.width / 2.0, p.height / 2.0, 0,
                                                     p.width / 2.0, p.height / 2.0, r);
    cairo_pattern_add_color_stop_rgba(g, 0, p.colour.r, p.colour.g, p.colour.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.5, p.colour.r, p.colour.g, p.colour.b, 0.6);
    cairo_pattern_add_color_stop_rgba(g, 1, p.colour.r, p.colour.g, p.colour.b, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

void drawLine(cairo_t* cr, const Picture& p) {
    // A thick stroke across the long side: cut lines and wires revealed by bar timers.
    double thick = std::clamp(std::min(p.width, p.height) * 0.3, 4.0, 24.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, thick);
    if (p.width >= p.height) {
        cairo_move_to(cr, thick / 2, p.height / 2.0);
        cairo_curve_to(cr, p.width * 0.35, p.height * 0.2, p.width * 0.65, p.height * 0.8,
                       p.width - thick / 2, p.height / 2.0);
    } else {
        cairo_move_to(cr, p.width / 2.0, thick / 2);
        cairo_curve_to(cr, p.width * 0.2, p.height * 0.35, p.width * 0.8, p.height * 0.65,
                       p.width / 2.0, p.height - thick / 2);
    }
    setColour(cr, p.colour);
    cairo_stroke(cr);
}

struct Point {
    double x, y;
};

// wire=X0,Y0,X1,Y1,X2,Y2,X3,Y3: a wire along the curve through those points (picture units,
// y up as the game's), of which part=T0,T1 (0 to 1 along it) is drawn: the ends of the whole
// curve are the plugs a player grabs, the other ends are cut, their copper showing.
std::optional<std::array<Point, 4>> wireCurve(const Picture& p) {
    auto text = lookValue(p.entry.look, "wire");
    if (!text) return {};
    std::array<double, 8> v{};
    if (std::sscanf(text->c_str(), "%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf", &v[0], &v[1], &v[2], &v[3],
                    &v[4], &v[5], &v[6], &v[7]) != 8) {
        reportError(p.entry.name, "manifest line " + std::to_string(p.entry.line) +
                                      ": bad wire=" + *text + " (want eight numbers)");
        return {};
    }
    std::array<Point, 4> c;
    for (int i = 0; i < 4; ++i) c[i] = {v[2 * i], p.height - v[2 * i + 1]};
    return c;
}

Point onCurve(const std::array<Point, 4>& c, double t) {
    double u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x,
            a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
}

void drawWire(cairo_t* cr, const Picture& p, const std::array<Point, 4>& curve) {
    double from = 0, to = 1;
    if (auto part = lookValue(p.entry.look, "part"))
        std::sscanf(part->c_str(), "%lf,%lf", &from, &to);
    auto along = [&](double width, Colour c) {
        const int steps = 64;
        for (int i = 0; i <= steps; ++i) {
            Point q = onCurve(curve, from + (to - from) * i / steps);
            if (i == 0)
                cairo_move_to(cr, q.x, q.y);
            else
                cairo_line_to(cr, q.x, q.y);
        }
        setColour(cr, c);
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    };
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    along(18, {0.1, 0.1, 0.12, 0.9});
    along(13, p.colour);
    along(3, shade(p.colour, 0.5));
    for (double t : {from, to}) {
        Point q = onCurve(curve, t);
        bool plug = t <= 0 || t >= 1;
        double r = plug ? 17 : 7;
        cairo_arc(cr, q.x, q.y, r, 0, 2 * M_PI);
        setColour(cr, plug ? p.colour : Colour{0.85, 0.55, 0.25, 1});
        cairo_fill_preserve(cr);
        setColour(cr, {0.1, 0.1, 0.12, 0.9});
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        if (plug) {  // a white ring: the end to take hold of
            cairo_arc(cr, q.x, q.y, 9, 0, 2 * M_PI);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

void clearHoles(cairo_t* cr, const Picture& p) {
    for (const auto& hole : lookValues(p.entry.look, "hole")) {
        double x = 0, y = 0, r = 0;
        if (std::sscanf(hole.c_str(), "%lf,%lf,%lf", &x, &y, &r) != 3 || r <= 0) {
            reportError(p.entry.name, "manifest line " + std::to_string(p.entry.line) +
                                          ": bad hole=" + hole + " (want X,Y,R)");
            continue;
        }
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_arc(cr, x, p.height - y, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

// Where the label goes: over the drawn part, and apart from the labels of the full-screen
// pictures that are drawn over each other (backgrounds on top, edge overlays at the bottom).
Box labelBox(const Picture& p) {
    const std::string& look = p.entry.look;
    double w = p.width, h = p.height;
    if (p.kind == "background") return {0, 0, w, std::min(h, 48.0)};
    if (hasWord(look, "edges"))
        return {0, h - std::min(h * 0.08, 60.0), w, std::min(h * 0.08, 60.0)};
    if (hasWord(look, "band")) return {0, h * 0.78, w, h * 0.22};
    if (hasWord(look, "spot")) return {w * 0.3, h * 0.3, w * 0.4, h * 0.3};
    if (p.kind == "text") return {0, h * 0.62, w, h * 0.3};
    if (hasWord(look, "transparent") || hasWord(look, "disc")) return inset({0, 0, w, h}, 0.16);
    return inset({0, 0, w, h}, 0.04);
}

// The pictures whose file name has a place of its own at an edge or in a band: backgrounds at
// the top, edge overlays at the bottom, bands and spots over their drawn part, titles below the
// title. Every other picture's file name is the small line at its bottom edge.
bool hasOwnLabelBox(const Picture& p) {
    const std::string& look = p.entry.look;
    if (!lookValue(look, "text").value_or("").empty() || lookValue(look, "shape")) return false;
    return p.kind == "background" || p.kind == "text" || hasWord(look, "edges") ||
           hasWord(look, "band") || hasWord(look, "spot");
}

// Pictures that carry no file name at all: dots, masks and overlays lie over the scene, and a
// wire is its ink (its name line would float in the middle of the popup).
bool isPlain(const Picture& p) {
    return p.kind == "dot" || p.kind == "mask" || p.kind == "overlay" ||
           lookValue(p.entry.look, "wire").has_value();
}

// Buttons, icons, story cards and map props are their caption; a tool carries its name as a
// label over its outline, and body art a caption that leaves the art readable under it.
double largestCaption(const Picture& p, Box b) {
    if (p.kind == "button" || p.kind == "icon" || p.kind == "story" || p.kind == "prop") return b.h;
    if (p.kind == "tool") return std::min(b.h * 0.2, 34.0);
    return std::min(b.h * (lookValue(p.entry.look, "at") ? 0.8 : 0.25), 32.0);
}

void drawTitle(cairo_t* cr, const Picture& p) {
    drawFittedLabel(cr, "WARDLARK", p.width / 2.0, p.height * 0.38, p.width * 0.85, p.height * 0.5,
                    p.height * 0.4);
}

void drawMainShape(cairo_t* cr, const Picture& p) {
    const std::string& look = p.entry.look;
    Box all{0, 0, double(p.width), double(p.height)};
    if (p.kind == "background") return drawBackground(cr, p);
    if (p.kind == "mask" || hasWord(look, "dim") || hasWord(look, "haze")) {
        Colour c = p.colour;
        if (hasWord(look, "haze")) c.a = 0.2;
        if (hasWord(look, "dim")) c.a = 0.5;
        setColour(cr, c);
        cairo_paint(cr);
        return;
    }
    if (p.kind == "dot") return drawDot(cr, p);
    if (hasWord(look, "edges")) return drawEdges(cr, p);
    if (hasWord(look, "band")) {
        Picture band = p;
        band.rounded = false;
        return fillWithRim(cr, band, {0, p.height * 0.78, double(p.width), p.height * 0.22});
    }
    if (hasWord(look, "spot")) {
        Picture spot = p;
        spot.rounded = true;
        return fillWithRim(cr, spot,
                           {p.width * 0.3, p.height * 0.3, p.width * 0.4, p.height * 0.3});
    }
    for (const char* dir : {"arrow-up", "arrow-down", "arrow-right"}) {
        if (hasWord(look, dir)) return drawArrow(cr, p, dir);
    }
    if (p.kind == "line") {
        if (auto curve = wireCurve(p)) return drawWire(cr, p, *curve);
        return drawLine(cr, p);
    }
    if (p.kind == "hidden") {
        cairo_rectangle(cr, 1, 1, p.width - 2, p.height - 2);
        setColour(cr, p.colour);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        return;
    }
    fillWithRim(cr, p, all);
}

bool savePng(cairo_surface_t* surface, const std::string& path, const std::string& name) {
    std::string temporary = path + ".part";
    cairo_status_t status = cairo_surface_write_to_png(surface, temporary.c_str());
    if (status != CAIRO_STATUS_SUCCESS || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        reportError(name, std::string("cannot write the PNG: ") + cairo_status_to_string(status));
        return false;
    }
    return true;
}

// The words that mark a picture's state, and the line of text it carries.
struct Marks {
    std::string caption;
    std::string language;
    std::string shape;
    bool off = false;
    bool used = false;
};

Marks marksOf(const Entry& e) {
    return {lookValue(e.look, "text").value_or(""), lookValue(e.look, "lang").value_or(""),
            lookValue(e.look, "shape").value_or(""), hasWord(e.look, "off"),
            hasWord(e.look, "used")};
}

// at=X,Y: the caption's centre in percent of the picture (y down), so the captions of body art
// drawn over one another stand apart and clear of the holes cut in a skin.
std::optional<Box> placedCaptionBox(const Picture& p) {
    auto at = lookValue(p.entry.look, "at");
    if (!at) return {};
    double x = 50, y = 50;
    if (std::sscanf(at->c_str(), "%lf,%lf", &x, &y) != 2 || x < 0 || x > 100 || y < 0 || y > 100) {
        reportError(p.entry.name, "manifest line " + std::to_string(p.entry.line) +
                                      ": bad at=" + *at + " (want X,Y in percent)");
        return {};
    }
    double w = p.width, h = p.height;
    double cx = w * x / 100, cy = h * y / 100;
    double bw = std::min(w * 0.9, 2 * std::min(cx, w - cx));
    double bh = std::min(std::max(h * 0.2, 30.0), 2 * std::min(cy, h - cy));
    return Box{cx - bw / 2, cy - bh / 2, bw, bh};
}

// Where a caption goes: over the drawn part, above the people of a story scene.
Box captionBox(const Picture& p, const Marks& m) {
    double w = p.width, h = p.height;
    if (auto placed = placedCaptionBox(p)) return *placed;
    if (m.shape.rfind("scene", 0) == 0) return {w * 0.06, h * 0.05, w * 0.88, h * 0.3};
    if (hasWord(p.entry.look, "disc")) return inset({0, 0, w, h}, 0.15);
    return inset({0, 0, w, h}, 0.07);
}

ShapeStyle shapeStyle(const Picture& p, const Marks& m) {
    ShapeStyle style;
    style.colour = p.colour;
    style.used = m.used;
    const std::string& name = p.entry.name;
    style.faceLeft = name.find("left") != std::string::npos;
    style.frontView = name.find("front") != std::string::npos;
    style.sick = hasWord(p.entry.look, "sick");
    style.cracked = hasWord(p.entry.look, "cracked");
    if (auto tip = lookValue(p.entry.look, "tip")) {
        double x = 0, y = 0;
        if (std::sscanf(tip->c_str(), "%lf,%lf", &x, &y) == 2)
            style.tip = {x, y};
        else
            reportError(name, "manifest line " + std::to_string(p.entry.line) +
                                  ": bad tip=" + *tip + " (want X,Y)");
    }
    return style;
}

// The body art of a level (organs, bones, skin, wounds): its shape stands on a clear ground, so
// what lies under it still shows around it.
bool isBodyArt(const std::string& kind) {
    return kind == "organ" || kind == "bone" || kind == "body" || kind == "wound" ||
           kind == "blood" || kind == "liquid";
}

// A shape sits on its kind's ground: buttons and story cards keep their filled box, tools get
// a faint one (their box is what the player drags), props, body art and tools lying in the body
// ("transparent": spreaders, plates) stand on a clear ground.
void drawShapeOnGround(cairo_t* cr, const Picture& p, const Marks& m) {
    Box all{0, 0, double(p.width), double(p.height)};
    bool backed = hasWord(p.entry.look, "backed");
    bool transparentTool = p.kind == "tool" && hasWord(p.entry.look, "transparent");
    bool clearGround =
        !backed && (p.kind == "prop" || p.kind == "hint" || transparentTool || isBodyArt(p.kind));
    if (backed) {  // a close-up: the shape on the flesh around it, hiding the scene under it
        Picture flesh = p;
        flesh.colour = findKind("wound")->colour;
        fillWithRim(cr, flesh, all);
    } else if (p.kind == "tool" && !transparentTool) {
        roundedRect(cr, inset(all, 0.02), std::min(all.w, all.h) * 0.12);
        setColour(cr, {p.colour.r, p.colour.g, p.colour.b, 0.22});
        cairo_fill(cr);
    } else if (!clearGround) {
        fillWithRim(cr, p, all);
    }
    Box art = clearGround || p.kind == "tool" ? inset(all, 0.05) : inset(all, 0.12);
    cairo_save(cr);
    cairo_translate(cr, art.x, art.y);
    if (hasWord(p.entry.look, "mirror")) {  // the other one of a pair: the left lung
        cairo_translate(cr, art.w, 0);
        cairo_scale(cr, -1, 1);
    }
    if (hasWord(p.entry.look, "sideways")) {  // a standing tool laid on its side, tip left
        cairo_translate(cr, 0, art.h);
        cairo_rotate(cr, -M_PI / 2);
        std::swap(art.w, art.h);
    }
    if (!drawShape(cr, m.shape, art.w, art.h, shapeStyle(p, m))) {
        reportError(p.entry.name,
                    "manifest line " + std::to_string(p.entry.line) + ": unknown shape=" + m.shape);
    }
    cairo_restore(cr);
}

// "Off": every pixel turns a mid grey of its own brightness...
void greyOut(cairo_surface_t* surface, const Picture& p) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < p.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < p.width; ++x) {
            uint32_t v = row[x];
            uint32_t a = v >> 24, r = (v >> 16) & 255, g = (v >> 8) & 255, b = v & 255;
            uint32_t grey = (r * 30 + g * 59 + b * 11) / 100;
            grey = grey / 2 + a / 4;  // premultiplied: a mid grey, so white captions still read
            row[x] = a << 24 | grey << 16 | grey << 8 | grey;
        }
    }
    cairo_surface_mark_dirty(surface);
}

// ... and a red bar strikes it out, over its caption.
void strikeOut(cairo_t* cr, const Picture& p) {
    double w = p.width, h = p.height, m = std::min(w, h);
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, w * 0.15, h * 0.15);
    cairo_line_to(cr, w * 0.85, h * 0.85);
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.9);
    cairo_set_line_width(cr, m * 0.08 + 3);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0.9, 0.1, 0.1);
    cairo_set_line_width(cr, m * 0.08);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// "Used": a green tick in the top right corner, besides whatever the shape shows of it.
void drawUsedTick(cairo_t* cr, const Picture& p) {
    double r = std::clamp(std::min(p.width, p.height) * 0.14, 6.0, 22.0);
    double cx = p.width - r - 2, cy = r + 2;
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.18, 0.62, 0.25);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - r * 0.5, cy);
    cairo_line_to(cr, cx - r * 0.1, cy + r * 0.45);
    cairo_line_to(cr, cx + r * 0.55, cy - r * 0.45);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, std::max(1.5, r * 0.28));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The file name as a small line along the bottom edge, so shots still tell the files apart.
void drawNameLine(cairo_t* cr, const Picture& p) {
    double size = std::clamp(p.height * 0.07, 6.5, 13.0);
    if (p.width < 40 || p.height < 40) return;
    drawText(cr, p.entry.name, {p.width / 2.0, p.height - size * 0.9, p.width * 0.92, size * 1.6},
             size, {});
}

}  // namespace

void drawText(cairo_t* cr, const std::string& text, const TextBox& box, double largestPixels,
              const std::string& language) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    if (!language.empty()) {
        pango_context_set_language(pango_layout_get_context(layout),
                                   pango_language_from_string(language.c_str()));
        pango_layout_context_changed(layout);
    }
    pango_layout_set_text(layout, text.c_str(), -1);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_width(layout, int(box.maxWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    PangoFontDescription* font = pango_font_description_from_string("Sans Bold");
    for (double px = largestPixels; px >= 6; px *= 0.92) {
        pango_font_description_set_absolute_size(font, px * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        // A word longer than the line overflows it rather than breaking: shrink until none does.
        bool fits =
            ink.x >= 0 && ink.x + ink.width <= box.maxWidth && logical.height <= box.maxHeight;
        if (fits || px * 0.92 < 6) {
            cairo_save(cr);
            cairo_move_to(cr, box.cx - box.maxWidth / 2, box.cy - logical.height / 2.0);
            pango_cairo_layout_path(cr, layout);
            cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.85);
            cairo_set_line_width(cr, std::max(1.5, px / 7));
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
            cairo_restore(cr);
            break;
        }
    }
    pango_font_description_free(font);
    g_object_unref(layout);
}

void drawFittedLabel(cairo_t* cr, const std::string& text, double cx, double cy, double maxWidth,
                     double maxHeight, double largestPixels) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_text(layout, text.c_str(), -1);
    PangoFontDescription* font = pango_font_description_from_string("Sans Bold");
    int width = 0, height = 0;
    for (double px = largestPixels; px >= 6; px *= 0.9) {
        pango_font_description_set_absolute_size(font, px * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_get_pixel_size(layout, &width, &height);
        if (width <= maxWidth && height <= maxHeight) {
            cairo_save(cr);
            cairo_move_to(cr, cx - width / 2.0, cy - height / 2.0);
            pango_cairo_layout_path(cr, layout);
            cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.85);
            cairo_set_line_width(cr, std::max(1.5, px / 7));
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
            cairo_restore(cr);
            break;
        }
    }
    pango_font_description_free(font);
    g_object_unref(layout);
}

bool writePicture(const Entry& entry, const std::string& outDir) {
    auto size = parsePixelSize(entry.size);
    auto words = lookWords(entry.look);
    const KindStyle* style = words.empty() ? nullptr : findKind(words.front());
    if (!size) {
        reportError(entry.name, "manifest line " + std::to_string(entry.line) +
                                    ": picture size must be WxH, got '" + entry.size + "'");
        return false;
    }
    if (!style) {
        reportError(entry.name, "manifest line " + std::to_string(entry.line) +
                                    ": unknown picture kind in look '" + entry.look +
                                    "'; drawn as a tool");
        style = findKind("tool");
    }
    Picture p{entry,         size->width, size->height, style->kind, pictureColour(entry, *style),
              style->rounded};
    Marks marks = marksOf(entry);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
    cairo_t* cr = cairo_create(surface);
    bool clear = hasWord(entry.look, "clear");
    bool solid = hasWord(entry.look, "solid");
    if (solid) {
        setColour(cr, {p.colour.r, p.colour.g, p.colour.b, 1});
        cairo_paint(cr);
    } else if (!clear) {
        if (marks.shape.empty())
            drawMainShape(cr, p);
        else
            drawShapeOnGround(cr, p, marks);
        clearHoles(cr, p);
        if (p.kind == "text") drawTitle(cr, p);
        if (marks.off) greyOut(surface, p);
        // A picture the game always shows mirrored carries its text mirrored, so it reads.
        bool mirroredText = hasWord(entry.look, "mirrored");
        if (mirroredText) {
            cairo_save(cr);
            cairo_translate(cr, p.width, 0);
            cairo_scale(cr, -1, 1);
        }
        if (!marks.caption.empty()) {
            Box b = captionBox(p, marks);
            drawText(cr, marks.caption, {b.x + b.w / 2, b.y + b.h / 2, b.w, b.h},
                     largestCaption(p, b), marks.language);
        }
        if (mirroredText) cairo_restore(cr);
        if (marks.off) strikeOut(cr, p);
        if (marks.used) drawUsedTick(cr, p);
        if (mirroredText) {
            cairo_save(cr);
            cairo_translate(cr, p.width, 0);
            cairo_scale(cr, -1, 1);
        }
        if (hasOwnLabelBox(p)) {
            Box b = labelBox(p);
            double largest = p.width >= 700 ? 22 : std::clamp(std::min(b.w, b.h) * 0.3, 7.0, 18.0);
            drawFittedLabel(cr, entry.name, b.x + b.w / 2, b.y + b.h / 2, b.w, b.h, largest);
        } else if (!isPlain(p)) {
            drawNameLine(cr, p);
        }
        if (mirroredText) cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    bool ok = savePng(surface, outDir + "/" + entry.name, entry.name);
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace content
