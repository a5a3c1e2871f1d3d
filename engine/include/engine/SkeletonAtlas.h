// The texture atlas of a skeleton: its page picture and named regions of it.
//
// The atlas file: the first non-empty line names the page picture (a content name, else a file
// beside the atlas; loaded through the texture cache); then "key: value" lines ("size: 512,512"); a
// line without a colon starts a region of that name whose indented lines give "xy: X,Y" (from the
// page's top left) and "size: W,H". One page per atlas.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Texture.h"

namespace engine {

class SkeletonAtlas : public Ref {
  public:
    struct Region {
        std::string name;
        Rect bounds;  // page pixels, origin top left
    };

    // nullptr, with the log line "Error reading atlas file.", when the atlas cannot be read.
    static SkeletonAtlas* createFromFile(const std::string& file);

    const std::string& getFileName() const { return file_; }
    const std::string& getPageFile() const { return pageFile_; }
    // Never nullptr: a missing page shows the texture cache's placeholder.
    Texture* getPageTexture() const { return page_.get(); }
    // A "key: value" line of the page; "" when absent.
    std::string getValue(const std::string& key) const;
    const Region* findRegion(const std::string& name) const;

  private:
    SkeletonAtlas() = default;
    bool parse(const std::string& text, std::string* problem);

    std::string file_;
    std::string pageFile_;
    RefPtr<Texture> page_;
    std::map<std::string, std::string> values_;
    std::vector<Region> regions_;
};

}  // namespace engine
