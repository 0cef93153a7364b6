/*
 * Keeps the scene's draw lists as plain pointers it does not own, so whatever adds itself must
 * also remove itself before it dies. Renderers leave by swapping with the last entry, which
 * changes their order, while the other lists are searched and erased in place and keep the order
 * of adding. Adding twice or removing something absent leaves the lists as they were.
 */
#include "platform/render/RenderScene.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

namespace ld {

namespace {
template <class T>
void add_once(std::vector<T*>& v, T* x) {
    if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}
template <class T>
void erase_one(std::vector<T*>& v, T* x) {
    if (auto it = std::find(v.begin(), v.end(), x); it != v.end()) v.erase(it);
}
}  // namespace

// Renderers are many and come and go with whole scenes: each knows its slot, so leaving is O(1).
void RenderScene::add(MeshRenderer& r) {
    if (r.slot_ >= 0) return;
    r.slot_ = static_cast<int>(renderers_.size());
    renderers_.push_back(&r);
}

void RenderScene::remove(MeshRenderer& r) {
    if (r.slot_ < 0) return;
    const size_t i = static_cast<size_t>(r.slot_);
    // Removing slot 1 of four moves the renderer from slot 3 into it. When `r` is itself the last
    // it lands on its own slot, so its slot is cleared only afterwards.
    renderers_[i] = renderers_.back();
    renderers_[i]->slot_ = static_cast<int>(i);
    renderers_.pop_back();
    r.slot_ = -1;
}

void RenderScene::add(Light& l) {
    add_once(lights_, &l);
}
void RenderScene::remove(Light& l) {
    erase_one(lights_, &l);
}
void RenderScene::add(FogZone& z) {
    add_once(fog_zones_, &z);
}
void RenderScene::remove(FogZone& z) {
    erase_one(fog_zones_, &z);
}

void RenderScene::add(RenderSettings& s) {
    add_once(settings_, &s);
    if (settings_.size() > 1)
        log_warn_once("RenderSettings:" + s.object().path(), "render settings: \"",
                      s.object().path(),
                      "\" is a second RenderSettings in the scene and is ignored while \"",
                      settings_.front()->object().path(), "\" is enabled");
}
void RenderScene::remove(RenderSettings& s) {
    erase_one(settings_, &s);
}

}  // namespace ld
