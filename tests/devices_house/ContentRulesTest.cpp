/*
 * Runs the content rules over small scenes written as text and checks the problems they report. A
 * table of broken scenes must each give an issue that names the right object and the right rule,
 * and one scene that keeps its promises must give none apart from a single rule that is let
 * through. Both tests load their scene through the same helper, which puts a player with a look
 * component on the layers Default and Item in front of the objects under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/ContentRules.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// The problems the content rules find in a scene of the player's look component and `objects`.
std::vector<LoadIssue> problems_in(const std::string& objects) {
    Harness h;
    // The objects are spliced in as raw text behind the player's entry and its comma, so the
    // argument has to hold at least one JSON object, with commas between several. This function
    // returns a value, which rules out ASSERT; after a failed load the rules still run.
    EXPECT_TRUE(h.load_scene_text(R"({"objects": [
        {"name": "Player", "components": [{"type": "PlayerRay", "myLayer": ["Default", "Item"]}]},
        )" + objects + "]}",
                                  "rules.json"));
    std::vector<LoadIssue> out;
    check_content_rules(h.world(), "rules.json", false, out);
    return out;
}

// The object's name must match in full, but the rule is sought only at the end of the message, in
// square brackets. The wording before it can change without touching these tests.
bool named(const std::vector<LoadIssue>& issues, const std::string& object, const std::string& rule) {
    for (const LoadIssue& i : issues)
        if (i.object == object && i.message.ends_with("[" + rule + "]")) return true;
    return false;
}

// Each broken object is caught by its own rule, which names the object and itself.
TEST(ContentRules, EachBrokenPromiseIsItsOwnNamedError) {
    // A row may need several objects to break one rule, but only the one in `object` has to be
    // blamed. The fan's row brings three nails where the rule's name asks for four. Loose and
    // Hidden break the same rule in two ways: the first has no collider, the second has one but
    // sits on a layer outside the player's two.
    const struct {
        const char* rule;
        const char* object;
        const char* json;
    } cases[] = {
        {"prompt_tags_carry_their_component", "Note", R"({"name": "Note", "tag": "BigCross"})"},
        {"prompt_tags_carry_their_component", "Safe", R"({"name": "Safe", "tag": "case"})"},
        {"prompt_tags_carry_their_component", "Stand", R"({"name": "Stand", "tag": "watermelonmanager"})"},
        {"prompt_tags_carry_their_component", "Slide", R"({"name": "Slide", "tag": "drawer"})"},
        {"prompt_tags_carry_their_component", "Gate", R"({"name": "Gate", "tag": "gardenDoor"})"},
        {"prompt_tags_carry_their_component", "Snare", R"({"name": "Snare", "tag": "trap"})"},
        {"prompt_tags_carry_an_animator", "Cupboard", R"({"name": "Cupboard", "tag": "cabinet"})"},
        {"prompt_tags_carry_an_animator", "Leaf", R"({"name": "Leaf", "tag": "Door"})"},
        {"items_are_named_in_the_item_table", "Hamer",
         R"({"name": "Hamer", "components": [{"type": "BoxCollider"}, {"type": "Obj", "objName": "hamer"}]})"},
        {"take_targets_are_on_the_look_layers", "Loose",
         R"({"name": "Loose", "components": [{"type": "Obj", "objName": "map"}]})"},
        {"take_targets_are_on_the_look_layers", "Hidden",
         R"({"name": "Hidden", "layer": "Ignore Raycast", "components": [{"type": "BoxCollider"}, {"type": "Drawer"}]})"},
        {"device_references_are_set", "Lock",
         R"({"name": "Lock", "components": [{"type": "Open942Lock", "btn942Key": "Lock"}]})"},
        {"guillotine_blade_falls_in_state_start", "Blade",
         R"({"name": "Blade", "components": [{"type": "Animator", "controller": "animations/door"},
             {"type": "Guillotine", "holderBtn": "Blade"}]})"},
        {"the_cut_reveals_the_hidden_blue_key", "Key",
         R"({"name": "Key", "components": [{"type": "BoxCollider"}, {"type": "Obj", "objName": "942key"}]},
            {"name": "Place", "components": [{"type": "GuillotineWaterMelonManager", "bluekey": "Key"}]})"},
        {"the_fan_is_held_by_four_nails", "Fan",
         R"({"name": "Nail1", "tag": "nail"}, {"name": "Nail2", "tag": "nail"}, {"name": "Nail3", "tag": "nail"},
            {"name": "Fan", "components": [{"type": "NailManager", "fan": "Fan", "screwBtn": "Fan"}]})"},
        {"the_swing_opens_and_closes_the_bat", "Bat",
         R"({"name": "Bat", "components": [{"type": "Animator", "controller": "animations/door"},
             {"type": "BoxCollider"}, {"type": "BaseballBatController"}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Looks for the expected issue among all that were found, so a scene may break further
        // rules without failing its row.
        EXPECT_TRUE(named(problems_in(c.json), c.object, c.rule)) << c.rule;
    }
}

TEST(ContentRules, KeptPromisesPass) {
    // Note, Cupboard and Lock return from the broken rows with what they lacked: colliders, an
    // Obj, an animator, a door to open. References go by object name, and Lock may name StudyDoor
    // before it appears in the list.
    const std::vector<LoadIssue> issues = problems_in(
        R"({"name": "Note", "tag": "BigCross", "layer": "Item",
            "components": [{"type": "BoxCollider"}, {"type": "Obj", "objName": "paper"}]},
           {"name": "Cupboard", "tag": "cabinet", "components": [
            {"type": "BoxCollider"}, {"type": "Animator", "controller": "animations/door"}, {"type": "CabinetDoor"}]},
           {"name": "Lock", "tag": "942lock", "components": [{"type": "BoxCollider"},
            {"type": "Open942Lock", "door": "StudyDoor", "btn942Key": "Lock"}]},
           {"name": "StudyDoor", "tag": "Door", "components": [{"type": "BoxCollider"},
            {"type": "Animator", "controller": "animations/door"},
            {"type": "Door", "player": "Player", "handle1": "Lock", "handle2": "Lock"}]})");
    // Any other issue becomes a failure of its own, so one run lists them all.
    for (const LoadIssue& i : issues)
        if (i.message.find("player_items_are_complete") == std::string::npos)
            ADD_FAILURE() << i.to_string();
}

}  // namespace
}  // namespace ld::test
