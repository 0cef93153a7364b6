#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Assets.h"

namespace ld {

// Lines of text by key, from one file a translator or a designer edits alone: content/NAME.json,
// {"lines": {"sfx/door": "a door", ...}} with one line per key. A line that is not text is
// reported, naming the file and the key, and left out; the others stay.
class TextTable : public AssetBase {
public:
    static constexpr const char* kAssetKind = "text table";
    static std::shared_ptr<TextTable> load_asset(Assets& assets, std::string_view name, std::string& error);
    // From text (tests, tools); `file` names it in messages.
    static std::shared_ptr<TextTable> from_json(std::string_view text, const std::string& file, std::string& error);

    // The line under `key`, or none.
    const std::string* find(std::string_view key) const;
    size_t size() const noexcept { return lines_.size(); }
    const std::string& file() const noexcept { return file_; }

private:
    std::map<std::string, std::string, std::less<>> lines_;
    std::string file_;
};

}  // namespace ld
