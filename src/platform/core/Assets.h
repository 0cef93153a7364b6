#pragma once
// Assets by name: "sfx/door", "textures/wood_planks", "meshes/bat". A name is looked up first in
// the authored content folder and then in the folder of generated assets, so an artist's file
// replaces a generated one by carrying its name. Loaded assets are shared and cached.
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace ld {

class AssetBase {
public:
    virtual ~AssetBase() = default;
    const std::string& name() const noexcept { return name_; }

private:
    friend class Assets;
    std::string name_;
};

// An asset field: `Asset<AudioClip> door;`. An asset class A derives from AssetBase and offers
//     static constexpr const char* kAssetKind = "audio clip";
//     static std::shared_ptr<A> load_asset(Assets&, std::string_view name, std::string& error);
template <class A>
using Asset = std::shared_ptr<const A>;

class Assets {
public:
    Assets(std::string content_dir, std::string asset_dir);

    const std::string& content_dir() const noexcept { return content_dir_; }
    const std::string& asset_dir() const noexcept { return asset_dir_; }

    // The file for `name` with the first of `extensions` that exists ("" means as given).
    std::optional<std::string> resolve(std::string_view name, std::initializer_list<std::string_view> extensions) const;

    template <class A>
    Asset<A> load(std::string_view name, std::string* error = nullptr);
    // Keep an asset made in code under a name, as if it had been loaded.
    template <class A>
    void put(std::string_view name, std::shared_ptr<A> asset);
    void clear() { cache_.clear(); }

private:
    struct Entry {
        std::shared_ptr<const AssetBase> asset;
        std::string error;
    };
    std::string content_dir_;
    std::string asset_dir_;
    std::map<std::pair<std::type_index, std::string>, Entry, std::less<>> cache_;
};

template <class A>
Asset<A> Assets::load(std::string_view name, std::string* error) {
    auto key = std::make_pair(std::type_index(typeid(A)), std::string(name));
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        Entry e;
        std::shared_ptr<A> a = A::load_asset(*this, name, e.error);
        if (a) {
            static_cast<AssetBase&>(*a).name_ = std::string(name);
            e.asset = std::move(a);
        } else if (e.error.empty()) {
            e.error = std::string("no ") + A::kAssetKind + " named \"" + std::string(name) + "\"";
        }
        it = cache_.emplace(std::move(key), std::move(e)).first;
    }
    if (!it->second.asset && error) *error = it->second.error;
    return std::static_pointer_cast<const A>(it->second.asset);
}

template <class A>
void Assets::put(std::string_view name, std::shared_ptr<A> asset) {
    static_cast<AssetBase&>(*asset).name_ = std::string(name);
    cache_[std::make_pair(std::type_index(typeid(A)), std::string(name))] = Entry{std::move(asset), {}};
}

}  // namespace ld
