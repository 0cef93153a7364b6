/*
 * Turns an asset name into a path by trying each extension under the content folder, then under
 * the asset folder, and returning the first regular file.
 */
#include "platform/core/Assets.h"

#include <filesystem>

namespace ld {

Assets::Assets(std::string content_dir, std::string asset_dir)
    : content_dir_(std::move(content_dir)), asset_dir_(std::move(asset_dir)) {}

std::optional<std::string> Assets::resolve(std::string_view name,
                                           std::initializer_list<std::string_view> extensions) const {
    namespace fs = std::filesystem;
    // Names are relative: nothing outside the two folders can be named.
    const fs::path rel = fs::path(std::string(name)).lexically_normal();
    // Normalising has folded any inner "..", so "a/../b" passes as "b", while "a/../../b" becomes
    // "../b" and is refused by its first element.
    if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return std::nullopt;
    for (const std::string* root : {&content_dir_, &asset_dir_}) {
        if (root->empty()) continue;
        for (std::string_view ext : extensions) {
            fs::path p = fs::path(*root) / rel;
            if (!ext.empty()) p += std::string(ext);
            std::error_code ec;
            if (fs::is_regular_file(p, ec)) return p.string();
        }
    }
    return std::nullopt;
}

}  // namespace ld
