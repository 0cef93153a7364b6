#pragma once
#include <vector>

#include "platform/core/Service.h"

namespace ld {

class MeshRenderer;
class Light;
class RenderSettings;
class FogZone;

// What there is to draw: the enabled renderers, lights, settings and fog zones on objects active in
// the scene. Each adds itself when enabled and leaves when disabled, so the renderer never scans
// the world; it exists in headless runs too, where it is only a few lists.
class RenderScene : public Service {
public:
    using Service::Service;

    const std::vector<MeshRenderer*>& renderers() const noexcept { return renderers_; }
    const std::vector<Light*>& lights() const noexcept { return lights_; }
    const std::vector<FogZone*>& fog_zones() const noexcept { return fog_zones_; }
    // The scene's settings: the first enabled one (a second one is reported once and ignored).
    RenderSettings* settings() const noexcept {
        return settings_.empty() ? nullptr : settings_.front();
    }

    void add(MeshRenderer& r);
    void remove(MeshRenderer& r);
    void add(Light& l);
    void remove(Light& l);
    void add(RenderSettings& s);
    void remove(RenderSettings& s);
    void add(FogZone& z);
    void remove(FogZone& z);

private:
    std::vector<MeshRenderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<RenderSettings*> settings_;
    std::vector<FogZone*> fog_zones_;
};

}  // namespace ld
