/*
 * Registers the bake settings of a scene under field names with help texts. Waking the component
 * brings up the Navigation service, which looks for it at scene load and copies its values into
 * the bake.
 */
#include "platform/nav/NavMeshSettings.h"

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/nav/Navigation.h"

namespace ld {

// The service must be there when the scene has loaded, to bake.
void NavMeshSettings::awake() {
    world().service<Navigation>();
}

// A new setting that changes the mesh must also be copied in Navigation::bake and mixed into
// bake_key, or meshes cached under its old value would be reused.
LD_COMPONENT(NavMeshSettings, c) {
    c.help("How the scene's navigation mesh is baked from its static colliders; one per scene");
    c.field("agentRadius", &NavMeshSettings::agent_radius, "How far walkers keep from walls, in metres");
    c.field("agentHeight", &NavMeshSettings::agent_height, "Headroom a walker needs, in metres");
    c.field("agentMaxClimb", &NavMeshSettings::agent_max_climb, "Tallest step a walker climbs, in metres");
    c.field("agentMaxSlope", &NavMeshSettings::agent_max_slope, "Steepest slope a walker climbs, in degrees");
    c.field("cellSize", &NavMeshSettings::cell_size, "Sampling across, in metres (smaller: finer, slower)");
    c.field("cellHeight", &NavMeshSettings::cell_height, "Sampling up, in metres");
    c.field("minRegionArea", &NavMeshSettings::min_region_area,
            "Walkable islands smaller than this (m²) are dropped");
    c.field("layers", &NavMeshSettings::layers, "Layers whose static colliders are walked on or around");
}

}  // namespace ld
