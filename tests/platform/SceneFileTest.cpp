/*
 * Feeds scene, template and script text to the loaders, good and bad, and checks both what gets
 * built and how mistakes are reported. Scene and template tests load the text into a Harness
 * world, then compare its list of load issues and the objects found by path. Script tests call the
 * parser directly, and the last one also steps a ScriptRunner to see on which frame each button
 * changes. File and object names appear in the expected messages, so the wording of errors is part
 * of what is fixed here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestComponents.h"
#include "app/ScriptRunner.h"
#include "platform/core/Layers.h"
#include "platform/core/World.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// Every kind of mistake in a file is reported with the file, the object and the field, and the
// rest of the file still loads.
TEST(SceneFiles, EachErrorNamesFileObjectAndField) {
    struct Case {
        const char* objects;
        const char* object;
        const char* field;
        const char* says;
    };
    // An empty "says" marks the row that must load without an issue: its peer names its own
    // object, which does have a Recorder. Wall has none, hence "has no". List positions count from
    // 0, so the bad second entry is list[1]. When the template itself is missing, the issue
    // carries no object name.
    const Case cases[] = {
        {R"({"name": "Door", "components": [{"type": "Dor"}]})", "Door", "type", "no component type \"Dor\""},
        {R"({"name": "Door", "components": [{"type": "Recorder", "lable": "x"}]})", "Door", "Recorder.lable", "no such field"},
        {R"({"name": "Door", "components": [{"type": "Recorder", "label": 3}]})", "Door", "Recorder.label", "expected text"},
        {R"({"name": "Door", "components": [{"type": "Recorder", "other": "Nowhere/Else"}]})", "Door", "Recorder.other", "no object at \"Nowhere/Else\""},
        {R"({"name": "Door", "components": [{"type": "Recorder", "peer": "Door"}, {"type": "Recorder"}]})", "", "", ""},
        {R"({"name": "Door", "components": [{"type": "Recorder", "peer": "Wall"}]}, {"name": "Wall"})", "Door", "Recorder.peer", "has no"},
        {R"({"name": "Door", "components": [{"type": "Recorder", "list": ["Door", 4]}]})", "Door", "Recorder.list[1]", "expected the path"},
        {R"({"name": "Door", "layer": "Nope"})", "Door", "layer", "no layer"},
        {R"({"name": "Door", "position": [1, 2]})", "Door", "position", "expected [x, y, z]"},
        {R"({"name": "Door", "colour": "red"})", "Door", "colour", "objects have no such field"},
        {R"({"name": "Door", "template": "no_such_template"})", "", "template", "no template \"no_such_template\""},
    };
    for (const Case& c : cases) {
        Harness h;
        // The extra object follows the faulty one in the same array, so finding it proves that
        // loading went on past the mistake.
        const std::string text = std::string(R"({"objects": [)") + c.objects + R"(, {"name": "After"}]})";
        h.load_scene_text(text, "fixture.json");
        EXPECT_NE(h.find("After"), nullptr) << "the rest of the file loads: " << c.objects;
        if (!*c.says) {
            // The text after << is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(h.issues().empty()) << h.issues().front().to_string();
            continue;
        }
        // Exactly one issue: a mistake must not bring further reports in its train, such as one
        // for a field left unset.
        ASSERT_EQ(h.issues().size(), 1u) << c.objects;
        const LoadIssue& i = h.issues().front();
        EXPECT_EQ(i.file, "fixture.json");
        EXPECT_EQ(i.object, c.object);
        EXPECT_EQ(i.field, c.field);
        EXPECT_NE(i.message.find(c.says), std::string::npos) << i.to_string();
    }
}

TEST(SceneFiles, AMalformedFileIsReportedWithItsLine) {
    Harness h;
    // The comma after "A" makes the whole text invalid JSON, so the load itself returns false. The
    // comma stands on the second line, which the message must name.
    EXPECT_FALSE(h.load_scene_text("{\"objects\": [\n  {\"name\": \"A\",}\n]}", "broken.json"));
    ASSERT_EQ(h.issues().size(), 1u);
    EXPECT_EQ(h.issues()[0].file, "broken.json");
    EXPECT_NE(h.issues()[0].message.find("line 2"), std::string::npos) << h.issues()[0].message;
}

TEST(SceneFiles, TemplatesInheritOverrideAndNest) {
    Harness h;
    // "Handle" is a path relative to the object that holds the component, so every copy of the
    // template can find its own handle.
    h.add_template("base_door", R"({"name": "Door", "tag": "Door", "layer": "Interactable",
        "components": [{"type": "Recorder", "label": "base", "other": "Handle"}],
        "children": [{"name": "Handle", "position": [0.4, 1, 0]}, {"name": "Hinge"}]})");
    // Children are matched by name and components by type. Handle is changed, Hinge is inherited
    // and Plate is added, which makes the three children counted below; the Recorder gets a new
    // label but keeps "other".
    h.add_template("metal_door", R"({"parent": "base_door", "components": [{"type": "Recorder", "label": "metal"}],
        "children": [{"name": "Handle", "position": [0.5, 1, 0]}, {"name": "Plate"}]})");
    h.add_template("double_door", R"({"name": "Double", "children": [
        {"name": "Left", "template": "metal_door"}, {"name": "Right", "template": "metal_door", "active": false}]})");
    // "Hinge" is looked up from Front, while the leading slash in "/Back/Left" starts at the top
    // of the scene. Back is listed after Front, so paths can only be resolved once all the objects
    // exist.
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
        {"name": "Front", "template": "metal_door", "position": [3, 0, 0],
         "components": [{"type": "Recorder", "list": ["Hinge", "/Back/Left"]}]},
        {"name": "Back", "template": "double_door",
         "children": [{"name": "Left", "components": [{"type": "Recorder", "label": "left"}]}]}]})"));
    EXPECT_TRUE(h.issues().empty()) << h.issues().front().to_string();
    Object* front = h.find("Front");
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->tag(), "Door");
    EXPECT_EQ(front->layer(), *layers::find("Interactable"));
    auto* r = front->get_component<Recorder>();
    EXPECT_EQ(r->label, "metal");
    EXPECT_EQ(r->other.get(), front->find_child("Handle"));  // inherited value, resolved in the copy
    EXPECT_EQ(r->list[0].get(), front->find_child("Hinge"));
    EXPECT_EQ(r->list[1].get(), h.find("Back/Left"));
    // position() includes the parent: 3 from Front plus 0.5 from metal_door gives 3.5. The base
    // template's 0.4 would have given 3.4.
    EXPECT_NEAR(front->find_child("Handle")->position().x, 3.5f, 1e-6f);
    EXPECT_NE(front->find_child("Plate"), nullptr);
    EXPECT_EQ(front->children().size(), 3u);
    EXPECT_EQ(h.get<Recorder>("Back/Left")->label, "left");
    // The scene's own label did not disturb the inherited reference, and it leads to the handle of
    // this copy, not to Front's.
    EXPECT_EQ(h.get<Recorder>("Back/Left")->other.get(), h.find("Back/Left/Handle"));
    EXPECT_FALSE(h.find("Back/Right")->active_self());
}

TEST(SceneFiles, ATemplateThatInheritsFromItselfIsAnError) {
    TempDir content;
    std::filesystem::create_directories(content.path() + "/templates");
    // Each template names the other as its parent. The loader has to notice the circle and stop,
    // with a single issue for the object that asked for it.
    std::ofstream(content.path() + "/templates/loop_a.json") << R"({"parent": "loop_b"})";
    std::ofstream(content.path() + "/templates/loop_b.json") << R"({"parent": "loop_a"})";
    HarnessOptions options;
    options.content_dir = content.path();
    Harness h(options);
    h.load_scene_text(R"({"objects": [{"name": "Door", "template": "loop_a"}]})");
    ASSERT_EQ(h.issues().size(), 1u);
    EXPECT_EQ(h.issues()[0].field, "template");
    EXPECT_NE(h.issues()[0].message.find("inherits from itself"), std::string::npos) << h.issues()[0].to_string();
}

TEST(Scripts, AnUnknownCommandFailsWithItsLine) {
    Script s;
    std::string error;
    EXPECT_TRUE(parse_script("# a comment\nwait 1\npress take\n\nkey LeftShift down\n", "ok.txt", s, error)) << error;
    // Five lines but three commands: the comment and the blank line produce none.
    EXPECT_EQ(s.commands.size(), 3u);
    struct Case {
        const char* text;
        const char* says;
    };
    for (const Case c : {Case{"wait 1\njump\n", "line 2: unknown command \"jump\""},
                         Case{"wait soon\n", "line 1: \"wait\" needs a number"},
                         Case{"frames 2\nframes 2.5\n", "line 2"},
                         Case{"key Space sideways\n", "line 1"},
                         Case{"press take now\n", "line 1: unexpected \"now\""},
                         // Numbers that are not finite or would not fit a count of frames.
                         Case{"wait 1e300\n", "line 1: \"wait\" needs a number of seconds from 0 to 86400"},
                         Case{"wait nan\n", "line 1: \"wait\""},
                         Case{"wait inf\n", "line 1: \"wait\""},
                         Case{"frames 1e300\n", "line 1: \"frames\" needs a whole number"},
                         Case{"axis Vertical 1e39\n", "line 1: \"axis\" needs a name and a value"},
                         Case{"teleport 0 nan 0\n", "line 1: \"teleport\" needs X Y Z"},
                         Case{"clock advance 1e300\n", "line 1: \"clock advance\": \"1e300\" is not a length"}}) {
        EXPECT_FALSE(parse_script(c.text, "bad.txt", s, error)) << c.text;
        // The file name is joined directly to the expected text, so the line number must follow it
        // at once and not just occur somewhere in the message.
        EXPECT_NE(error.find(std::string("bad.txt: ") + c.says), std::string::npos) << error;
    }
    // A NUL byte in the file is spelled out, so that the message prints whole.
    const char with_nul[] = "wait 1\nju\0mp now\n";
    // The length is passed because a string made from the bare array would end at the NUL inside
    // it. sizeof also counts the terminator, hence the minus one.
    EXPECT_FALSE(parse_script(std::string(with_nul, sizeof with_nul - 1), "nul.txt", s, error));
    EXPECT_EQ(error, "nul.txt: line 2: unknown command \"ju\\x00mp\"");
}

TEST(Scripts, RunPressesButtonsForOneFrameAndWaitsInGameTime) {
    Harness h;
    Script s;
    std::string error;
    ASSERT_TRUE(parse_script("wait 0.5\npress take\nframes 2\nhold trap\nwait 0.1\nrelease trap\nframes 1\n", "s.txt", s, error));
    ScriptRunner runner(h.world(), s, 0.05);
    std::vector<std::string> seen;
    // The limit of 40 frames keeps a script that never ends from hanging the test; normally step()
    // returns false first.
    for (int i = 0; i < 40 && runner.step(); ++i) {
        const VirtualInput& in = h.world().input().controls();
        if (in.button_down("take")) seen.push_back("take@" + std::to_string(h.world().time().frame()));
        if (in.button_down("trap")) seen.push_back("trap@" + std::to_string(h.world().time().frame()));
        if (in.button_up("trap")) seen.push_back("trap-up@" + std::to_string(h.world().time().frame()));
    }
    // At 0.05 s a frame, waiting 0.5 s takes frames 1 to 10, so "take" goes down on 11. Two frames
    // later "trap" goes down on 13, the wait of 0.1 s covers 13 and 14, and the release shows on
    // 15. Each name appears once: button_down reports the moment of pressing, not the holding.
    EXPECT_EQ(seen, (std::vector<std::string>{"take@11", "trap@13", "trap-up@15"}));
    // Shows that the loop ended because the script was done and not because it ran into the frame
    // limit.
    EXPECT_TRUE(runner.finished());
}

}  // namespace
}  // namespace ld::test
