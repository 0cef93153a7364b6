#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ld {

// How a scene's navigation mesh is baked, placed once in the scene: the size of the walker it is
// for, what it can climb, and how finely the floors are sampled. The mesh covers the colliders of
// objects marked static (not triggers, not bodies) on `layers`.
class NavMeshSettings : public Component {
public:
    float agent_radius = 0.5f;
    float agent_height = 2.0f;
    float agent_max_climb = 0.4f;
    float agent_max_slope = 45.0f;  // degrees
    float cell_size = 0.15f;        // metres across a sample
    float cell_height = 0.1f;       // metres up a sample
    float min_region_area = 1.0f;   // square metres: smaller islands are dropped
    LayerMask layers = LayerMask::everything();

    void awake() override;
};

}  // namespace ld
