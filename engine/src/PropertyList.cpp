/*
 * Reads XML property lists into PlistValue trees and writes such trees back as XML. Text goes
 * through pugixml into a node tree, which Reader walks recursively; the first failure ends the
 * walk, is logged with the file's name and yields no value. PlistValue holds one typed value, and
 * its as... getters convert between scalars or fall back to a default or an empty container.
 * sharedPropertyList adds a mutex-guarded cache on top, keyed by file name and checked against the
 * file's text.
 */
#include "engine/PropertyList.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <pugixml.hpp>
#include <sstream>
#include <unordered_map>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Deeper nesting than any real file has; a hostile file must not exhaust the stack.
constexpr int kMaxDepth = 256;

// Text of nothing but blanks gives an empty string, which both number parsers refuse.
std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Whole-text numbers only: "12" and "-1.5" are numbers, "12px" is not.
std::optional<int64_t> parseInteger(const std::string& text) {
    // from_chars accepts a minus but no leading plus, so a plus is taken off first. A number too
    // large for int64_t sets ec and is refused here, which lets callers try parseReal next.
    std::string t = trimmed(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

std::optional<double> parseReal(const std::string& text) {
    std::string t = trimmed(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    double value = 0;
    // from_chars ignores the locale, so the decimal point is a dot everywhere. It also accepts
    // "inf" and "nan", which is why clampToInt64 has to deal with both.
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

int64_t clampToInt64(double value, int64_t def) {
    if (std::isnan(value)) return def;
    // 2^63 is exact in double; anything at or past it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<int64_t>::max();
    // -2^63 itself fits in int64_t, hence the strict comparison here against the >= above.
    if (value < -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// Joins the node's direct text and CDATA pieces, since one string may be split over several of
// them; nested elements add nothing.
std::string textOf(pugi::xml_node node) {
    std::string text;
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    return text;
}

// Data is kept as its undecoded text, without the line breaks and indentation that files wrap it
// in.
std::string withoutSpace(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return out;
}

// Reads one value element; on failure fills `error` and returns nullopt.
class Reader {
  public:
    std::optional<PlistValue> value(pugi::xml_node node, int depth);
    std::string error;

  private:
    std::optional<PlistValue> fail(const std::string& message) {
        // The first message is kept, as it comes from the spot where reading went wrong.
        if (error.empty()) error = message;
        return std::nullopt;
    }
    std::optional<PlistValue> array(pugi::xml_node node, int depth);
    std::optional<PlistValue> dict(pugi::xml_node node, int depth);
};

std::optional<PlistValue> Reader::value(pugi::xml_node node, int depth) {
    // The root is at depth 0 and each array or dict adds one, so depth 256 is still read and 257
    // is refused. The check comes before any recursion.
    if (depth > kMaxDepth) return fail("nested too deeply");
    std::string name = node.name();
    if (name == "dict") return dict(node, depth);
    if (name == "array") return array(node, depth);
    // Dates and data become plain strings, so writePropertyList writes them back as <string>.
    if (name == "string" || name == "date") return PlistValue::string(textOf(node));
    if (name == "data") return PlistValue::string(withoutSpace(textOf(node)));
    if (name == "true") return PlistValue::boolean(true);
    if (name == "false") return PlistValue::boolean(false);
    if (name == "integer") {
        std::string text = textOf(node);
        // An <integer> that does not fit or has a fraction is still read, as a real: "12" gives
        // the integer 12, "1.5" the real 1.5, and "12px" fails the whole list.
        if (auto i = parseInteger(text)) return PlistValue::integer(*i);
        if (auto r = parseReal(text)) return PlistValue::real(*r);
        return fail("bad <integer> '" + text + "'");
    }
    if (name == "real") {
        std::string text = textOf(node);
        if (auto r = parseReal(text)) return PlistValue::real(*r);
        return fail("bad <real> '" + text + "'");
    }
    return fail("unknown element <" + name + ">");
}

std::optional<PlistValue> Reader::array(pugi::xml_node node, int depth) {
    PlistValue out = PlistValue::array();
    for (pugi::xml_node child : node.children()) {
        // Text between the items is skipped; only elements are values.
        if (child.type() != pugi::node_element) continue;
        auto item = value(child, depth + 1);
        // One bad item refuses the whole array, and through the callers the whole list. The
        // message is already in `error`.
        if (!item) return std::nullopt;
        out.mutableArray().push_back(std::move(*item));
    }
    return out;
}

std::optional<PlistValue> Reader::dict(pugi::xml_node node, int depth) {
    PlistValue out = PlistValue::dict();
    pugi::xml_node child = node.first_child();
    // Steps over anything that is no element, starting with the given node itself; gives a null
    // node at the end.
    auto nextElement = [](pugi::xml_node n) {
        while (n && n.type() != pugi::node_element) n = n.next_sibling();
        return n;
    };
    // Each round uses up two elements: the body moves `child` from the key to its value, and the
    // loop step goes on from that value to the next key.
    for (child = nextElement(child); child; child = nextElement(child.next_sibling())) {
        if (std::string(child.name()) != "key")
            return fail(std::string("<") + child.name() + "> where a <key> belongs");
        std::string key = textOf(child);
        child = nextElement(child.next_sibling());
        if (!child) return fail("key '" + key + "' has no value");
        auto entry = value(child, depth + 1);
        if (!entry) return std::nullopt;
        // A key that comes twice keeps its last value.
        out.mutableDict()[key] = std::move(*entry);
    }
    return out;
}

// Appends one element for the value to `parent`, recursing into containers. Null has no element of
// its own: asDict gives an empty dict for it, so it is written as <dict> and reads back as a dict.
void writeValue(pugi::xml_node parent, const PlistValue& value) {
    using Type = PlistValue::Type;
    switch (value.type()) {
        case Type::Null:
        case Type::Dict: {
            pugi::xml_node dict = parent.append_child("dict");
            for (const auto& [key, entry] : value.asDict()) {
                dict.append_child("key").text().set(key.c_str());
                writeValue(dict, entry);
            }
            break;
        }
        case Type::Array: {
            pugi::xml_node array = parent.append_child("array");
            for (const auto& item : value.asArray()) writeValue(array, item);
            break;
        }
        case Type::Bool:
            parent.append_child(value.asBool() ? "true" : "false");
            break;
        case Type::Integer:
            parent.append_child("integer").text().set(std::to_string(value.asInt()).c_str());
            break;
        case Type::Real: {
            char text[64];
            // to_chars gives the shortest text that reads back as the same double, whatever the
            // locale, but adds no terminator; one byte is held back for it. A whole number such as
            // 2.0 is written "2" and stays a real because of its element name.
            auto result = std::to_chars(text, text + sizeof text - 1, value.asReal());
            *result.ptr = '\0';
            parent.append_child("real").text().set(text);
            break;
        }
        case Type::String:
            parent.append_child("string").text().set(value.asString().c_str());
            break;
    }
}

}  // namespace

// --- values

PlistValue PlistValue::boolean(bool value) {
    PlistValue v;
    v.type_ = Type::Bool;
    v.bool_ = value;
    return v;
}

PlistValue PlistValue::integer(int64_t value) {
    PlistValue v;
    v.type_ = Type::Integer;
    v.int_ = value;
    return v;
}

PlistValue PlistValue::real(double value) {
    PlistValue v;
    v.type_ = Type::Real;
    v.real_ = value;
    return v;
}

PlistValue PlistValue::string(std::string value) {
    PlistValue v;
    v.type_ = Type::String;
    v.string_ = std::move(value);
    return v;
}

PlistValue PlistValue::array(Array items) {
    PlistValue v;
    v.type_ = Type::Array;
    v.array_ = std::move(items);
    return v;
}

PlistValue PlistValue::dict(Dict entries) {
    PlistValue v;
    v.type_ = Type::Dict;
    v.dict_ = std::move(entries);
    return v;
}

// A string is tried as one of the listed words, then as a number: "YES" is true, "0" is false, "2"
// is true, and "maybe" gives the default. Null, arrays and dicts give the default too.
bool PlistValue::asBool(bool def) const {
    switch (type_) {
        case Type::Bool:
            return bool_;
        case Type::Integer:
            return int_ != 0;
        case Type::Real:
            return real_ != 0;
        case Type::String:
            if (string_ == "true" || string_ == "YES" || string_ == "yes") return true;
            if (string_ == "false" || string_ == "NO" || string_ == "no") return false;
            if (auto r = parseReal(string_)) return *r != 0;
            return def;
        default:
            return def;
    }
}

int64_t PlistValue::asInt(int64_t def) const {
    switch (type_) {
        case Type::Bool:
            return bool_ ? 1 : 0;
        case Type::Integer:
            return int_;
        case Type::Real:
            return clampToInt64(real_, def);
        case Type::String:
            // The integer parse goes first because a double cannot hold every integer beyond 2^53.
            // The second try serves text such as "12.7", which gives 12, and clamps what is too
            // large.
            if (auto i = parseInteger(string_)) return *i;
            if (auto r = parseReal(string_)) return clampToInt64(*r, def);
            return def;
        default:
            return def;
    }
}

double PlistValue::asReal(double def) const {
    switch (type_) {
        case Type::Bool:
            return bool_ ? 1 : 0;
        case Type::Integer:
            return static_cast<double>(int_);
        case Type::Real:
            return real_;
        case Type::String:
            return parseReal(string_).value_or(def);
        default:
            return def;
    }
}

const std::string& PlistValue::asString() const {
    // The getters return references, so a value of another type needs an empty object that
    // outlives the call. Numbers are not turned into text here.
    static const std::string kEmpty;
    return type_ == Type::String ? string_ : kEmpty;
}

const PlistValue::Array& PlistValue::asArray() const {
    static const Array kEmpty;
    return type_ == Type::Array ? array_ : kEmpty;
}

const PlistValue::Dict& PlistValue::asDict() const {
    static const Dict kEmpty;
    return type_ == Type::Dict ? dict_ : kEmpty;
}

// Null both for a missing key and for a value that is no dict. The pointer leads into this value's
// own dict, so it must not outlive the entry.
const PlistValue* PlistValue::find(const std::string& key) const {
    if (type_ != Type::Dict) return nullptr;
    auto it = dict_.find(key);
    return it == dict_.end() ? nullptr : &it->second;
}

PlistValue::Array& PlistValue::mutableArray() {
    // Only a Null value turns into an array. On a value of any other type the type stays, and
    // asArray goes on giving an empty array, so call this on Null or array values; mutableDict
    // works alike.
    if (type_ == Type::Null) type_ = Type::Array;
    return array_;
}

PlistValue::Dict& PlistValue::mutableDict() {
    if (type_ == Type::Null) type_ = Type::Dict;
    return dict_;
}

bool PlistValue::operator==(const PlistValue& other) const {
    // Types are compared before contents, so the integer 1 and the real 1.0 differ.
    if (type_ != other.type_) return false;
    switch (type_) {
        case Type::Null:
            return true;
        case Type::Bool:
            return bool_ == other.bool_;
        case Type::Integer:
            return int_ == other.int_;
        case Type::Real:
            return real_ == other.real_;
        case Type::String:
            return string_ == other.string_;
        case Type::Array:
            return array_ == other.array_;
        case Type::Dict:
            return dict_ == other.dict_;
    }
    return false;
}

// --- reading and writing

std::optional<PlistValue> parsePropertyList(const std::string& xml,
                                            const std::string& nameForErrors) {
    // By default pugixml drops text that is only white space; parse_ws_pcdata_single keeps it
    // where it is an element's sole child, so a <string> holding one blank keeps it.
    pugi::xml_document doc;
    pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!parsed) {
        errorLog("corrupt property list %s: %s at byte %lld", nameForErrors.c_str(),
                 parsed.description(), static_cast<long long>(parsed.offset));
        return std::nullopt;
    }
    pugi::xml_node root = doc.document_element();
    // The <plist> wrapper is optional: its first element is the value, and without a wrapper the
    // document's own root is. An empty <plist> leaves a null node, refused below.
    if (std::string(root.name()) == "plist")
        root = root.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
    if (!root) {
        errorLog("corrupt property list %s: it holds no value", nameForErrors.c_str());
        return std::nullopt;
    }
    Reader reader;
    auto value = reader.value(root, 0);
    if (!value)
        errorLog("corrupt property list %s: %s", nameForErrors.c_str(), reader.error.c_str());
    return value;
}

namespace {

// The file's text, or null (logged) when there is no such file.
std::optional<std::string> readPropertyListText(const std::string& fileName) {
    auto& files = FileUtils::instance();
    if (!files.isFileExist(fileName)) {
        errorLog("property list not found: %s", fileName.c_str());
        return std::nullopt;
    }
    return files.getStringFromFile(fileName);
}

}  // namespace

std::optional<PlistValue> loadPropertyList(const std::string& fileName) {
    std::optional<std::string> text = readPropertyListText(fileName);
    if (!text) return std::nullopt;
    return parsePropertyList(*text, fileName);
}

// The file is read on every call, and only the parsing is saved. Comparing the whole text notices
// a changed file, and callers holding the older list keep it, as the values are shared and const.
std::shared_ptr<const PlistValue> sharedPropertyList(const std::string& fileName) {
    std::optional<std::string> text = readPropertyListText(fileName);
    if (!text) return nullptr;
    struct Parsed {
        std::string text;
        std::shared_ptr<const PlistValue> value;
    };
    static std::mutex mutex;
    static std::unordered_map<std::string, Parsed> parsed;
    // Held during parsing as well, so threads asking for the same new file parse it once.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = parsed.find(fileName);
    if (it != parsed.end() && it->second.text == *text) return it->second.value;
    std::optional<PlistValue> list = parsePropertyList(*text, fileName);
    if (!list) {
        // The cached list belongs to text the file no longer has, so it goes.
        if (it != parsed.end()) parsed.erase(it);
        return nullptr;
    }
    auto value = std::make_shared<const PlistValue>(std::move(*list));
    // The text is moved only now, after parsing has used it.
    parsed[fileName] = {std::move(*text), value};
    return value;
}

std::string writePropertyList(const PlistValue& value) {
    pugi::xml_document doc;
    // As the document has its own declaration, pugixml does not add its default one when saving.
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    doc.append_child(pugi::node_doctype)
        .set_value(
            "plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    writeValue(plist, value);
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace engine
