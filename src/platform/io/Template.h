#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Assets.h"

namespace ld {

// An object hierarchy kept as data, copied into the world on demand (dropped items, the traps the
// hunter lays, every door of the house). Named by its file under content/templates without the
// extension: "door", "items/hammer". A template may name a "parent" template and override it.
class Template : public AssetBase {
public:
    static constexpr const char* kAssetKind = "template";
    static std::shared_ptr<Template> load_asset(Assets& assets, std::string_view name, std::string& error);
    // A template given as text (tests, tools); `file` names it in messages.
    static std::shared_ptr<Template> from_json(Assets& assets, std::string_view text, std::string file,
                                               std::string& error);
    ~Template() override;

    // The object description with every parent merged in; nested instances stay unexpanded.
    const nlohmann::ordered_json& description() const { return *description_; }
    const std::string& file() const { return file_; }

private:
    std::unique_ptr<nlohmann::ordered_json> description_;
    std::string file_;
};

}  // namespace ld
