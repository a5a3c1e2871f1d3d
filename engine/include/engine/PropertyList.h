// Apple XML property lists (particle files, the localisation dictionary): a value tree, its
// reader and its writer.
//
// Rules:
// - <dict>, <array>, <string>, <integer>, <real>, <true/> and <false/> map to their types;
//   <date> and <data> are kept as their text (data without its white space). An <integer>
//   holding a fraction is kept as a real.
// - Accessors never fail: a value of another type gives the default; integers, reals and
//   bools convert into one another, and a string converts when all of it is a number.
// - A file that is missing, is not well-formed XML or holds any malformed element is logged
//   once, naming the file, and reads as nothing (nullopt).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class PlistValue {
  public:
    enum class Type { Null, Bool, Integer, Real, String, Array, Dict };
    using Array = std::vector<PlistValue>;
    using Dict = std::map<std::string, PlistValue>;

    PlistValue() = default;
    static PlistValue boolean(bool value);
    static PlistValue integer(int64_t value);
    static PlistValue real(double value);
    static PlistValue string(std::string value);
    static PlistValue array(Array items = {});
    static PlistValue dict(Dict entries = {});

    Type type() const { return type_; }
    bool asBool(bool def = false) const;
    int64_t asInt(int64_t def = 0) const;
    double asReal(double def = 0) const;
    // Empty for anything but a string.
    const std::string& asString() const;
    // Empty for anything but an array or a dict.
    const Array& asArray() const;
    const Dict& asDict() const;
    // The entry of a dict, null when absent or when this is no dict.
    const PlistValue* find(const std::string& key) const;

    // For building a list to write; they turn a null value into an empty array or dict.
    Array& mutableArray();
    Dict& mutableDict();

    bool operator==(const PlistValue& other) const;

  private:
    Type type_ = Type::Null;
    bool bool_ = false;
    int64_t int_ = 0;
    double real_ = 0;
    std::string string_;
    Array array_;
    Dict dict_;
};

std::optional<PlistValue> parsePropertyList(const std::string& xml,
                                            const std::string& nameForErrors);
// Reads a content file through FileUtils.
std::optional<PlistValue> loadPropertyList(const std::string& fileName);
// The same, shared: a file read again with the same text gives the parse kept from before (a
// file changed on disk is parsed anew; a missing or bad one is logged every time, and is null).
std::shared_ptr<const PlistValue> sharedPropertyList(const std::string& fileName);
// A complete XML property list with its header; a Null value is written as an empty dict.
std::string writePropertyList(const PlistValue& value);

}  // namespace engine
