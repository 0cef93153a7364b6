/*
 * Feeds the scene and template loader broken data and checks that each mistake becomes a message
 * naming the file, the object and the field, while everything that can be built still is. Bad
 * values and templates that contain themselves cost only the part they stand in; text the parser
 * refuses fails the whole load. Each test builds its world in a Harness, puts templates in before
 * the scene that uses them, and then reads the collected issues. Repeats matter as well: further
 * copies of a faulty template must add no new message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "TestComponents.h"
#include "platform/core/World.h"
#include "platform/io/JsonValues.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

// Writes all the openings and then all the closings, so "[" and "]" with a depth of 2 give "[[]]".
std::string nested(const char* open, const char* close, int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// Values that do not fit where they go, or have the wrong type, in the places of a file that
// merging and matching read as well as the builder: each is one message, and the rest loads.
TEST(BadFiles, ValuesOfTheWrongTypeOrOutOfRangeAreReportedNeverThrown) {
    struct Case {
        // The text of one object, pasted into the scene's list in front of "After".
        const char* objects;
        // The name the issue must carry; empty where the object's own name can't be read as text.
        const char* object;
        const char* field;
        // A piece of the expected message, so a case does not fix its full wording.
        const char* says;
    };
    // The large numbers are valid JSON but don't fit their fields: 1e300 and 1e39 are beyond a
    // float's roughly 3.4e38, and 4294967298 is 2^32 + 2, which would turn into a harmless-looking
    // 2 if cut to 32 bits. The cases that use "box" take the path where an object's own keys are
    // merged into a template's.
    const Case cases[] = {
        {R"({"name": "A", "position": [1e300, 0, 0]})", "A", "position", "expected [x, y, z]"},
        {R"({"name": "A", "scale": -1e39})", "A", "scale", "expected [x, y, z] or a number"},
        {R"({"name": "A", "rotation": [0, 0, 0, 0]})", "A", "rotation", "expected Euler angles"},
        {R"({"name": "A", "layer": 1e20})", "A", "layer", "no layer"},
        {R"({"name": "A", "components": [{"type": "Recorder", "count": 4294967298}]})", "A", "Recorder.count",
         "expected a whole number"},
        {R"({"name": "A", "components": [{"type": "Recorder", "count": 1.5}]})", "A", "Recorder.count",
         "expected a whole number"},
        {R"({"name": "A", "components": [{"type": "Recorder", "weight": 1e39}]})", "A", "Recorder.weight",
         "expected a number"},
        {R"({"name": "A", "template": "box", "components": [{"type": "Recorder", "remove": "yes"}]})", "A",
         "Recorder.remove", "expected true or false"},
        {R"({"name": "A", "components": [{"type": "Recorder", "remove": true}]})", "A", "Recorder.remove",
         "no Recorder here to remove"},
        {R"({"name": "A", "template": "box", "components": [{"type": 1}]})", "A", "components",
         "each component is"},
        {R"({"name": "A", "template": "box", "children": [{"name": 5}]})", "A", "name", "expected text"},
        {R"({"name": 5, "template": "nosuch"})", "", "template", "no template \"nosuch\""},
    };
    for (const Case& c : cases) {
        Harness h;
        // Added for each case, though only some name it; it gives them a component and a child to
        // override.
        h.add_template("box", R"({"name": "Box", "components": [{"type": "Recorder", "count": 2}],
                                  "children": [{"name": "Lid"}]})");
        const std::string text = std::string(R"({"objects": [)") + c.objects + R"(, {"name": "After"}]})";
        h.load_scene_text(text, "fixture.json");
        // An object written after the bad one must still be there, which shows that loading went
        // on past the mistake.
        EXPECT_NE(h.find("After"), nullptr) << c.objects;
        // Exactly one: a value read both while merging and while building must not be reported
        // twice. The check is fatal because the next line takes the first issue.
        ASSERT_EQ(h.issues().size(), 1u) << c.objects;
        const LoadIssue& i = h.issues().front();
        EXPECT_EQ(i.file, "fixture.json") << c.objects;
        EXPECT_EQ(i.object, c.object) << c.objects;
        EXPECT_EQ(i.field, c.field) << c.objects;
        EXPECT_NE(i.message.find(c.says), std::string::npos) << i.to_string();
    }
}

TEST(BadFiles, ANumberBeyondADoubleOrNestingTooDeepIsReportedWithTheFile) {
    // 60000 levels is far beyond the limit of 100, and deep enough that a reader calling itself
    // once per level could run out of stack.
    const std::string deep = nested("[", "]", 60000);
    struct Case {
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"{\"objects\": [\n {\"name\": \"A\", \"position\": [1e400, 0, 0]}]}", "line 2, column "},
        {"{\"objects\": [{\"name\": \"A\", \"position\": " + deep + "}]}", "nested deeper than 100 levels"},
        {"{\"objects\": [{\"name\": \"A\", \"note\": " + deep + "}]}", "nested deeper than 100 levels"},
    };
    for (const Case& c : cases) {
        Harness h;
        // Unlike a bad value, which costs one field, text that can't be parsed makes the load
        // return false.
        EXPECT_FALSE(h.load_scene_text(c.text, "deep.json"));
        ASSERT_EQ(h.issues().size(), 1u);
        EXPECT_EQ(h.issues()[0].file, "deep.json");
        EXPECT_NE(h.issues()[0].message.find(c.says), std::string::npos) << h.issues()[0].message;
    }
    nlohmann::ordered_json doc;
    std::string error;
    // The limit itself is still allowed: lists nested exactly kMaxJsonDepth deep are read.
    EXPECT_TRUE(parse_json_text(nested("[", "]", kMaxJsonDepth), doc, error)) << error;
    EXPECT_FALSE(parse_json_text(nested("{\"a\":", "}", kMaxJsonDepth + 1), doc, error));
}

// A template that holds a copy of itself, directly or through another, would be copied without
// end: the copy that closes the loop is left out, named once, and everything else is built.
TEST(BadFiles, ATemplateThatContainsACopyOfItselfIsLeftOutOnce) {
    Harness h;
    h.add_template("mirror", R"({"name": "Mirror", "children": [{"name": "Glass"}, {"name": "Again", "template": "mirror"}]})");
    // The loop takes two files to close: "Table" is a ping, its child P is a pong, and P's child Q
    // would be a ping again, so Q is where the building stops.
    h.add_template("ping", R"({"name": "Ping", "children": [{"name": "P", "template": "pong"}]})");
    h.add_template("pong", R"({"name": "Pong", "children": [{"name": "Q", "template": "ping"}]})");
    // Leaving a copy out does not count as a failed load.
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [{"name": "M", "template": "mirror"},
        {"name": "Table", "template": "ping"}, {"name": "After"}]})", "room.json"));
    ASSERT_NE(h.find("M/Glass"), nullptr);
    EXPECT_EQ(h.find("M/Again"), nullptr);
    ASSERT_NE(h.find("Table/P"), nullptr);
    EXPECT_EQ(h.find("Table/P/Q"), nullptr);
    EXPECT_NE(h.find("After"), nullptr);
    // One issue for each loop, though the scene goes on to build other objects after the first.
    ASSERT_EQ(h.issues().size(), 2u);
    for (const LoadIssue& i : h.issues()) {
        EXPECT_EQ(i.field, "template");
        EXPECT_NE(i.message.find("contains a copy of itself"), std::string::npos) << i.to_string();
    }
    // Blame goes to the file that holds the closing child. For the second loop that is pong.json,
    // where Q is written, and not ping.json, which the scene names.
    EXPECT_EQ(h.issues()[0].file, "mirror.json");
    // The object named is the one the missing copy would have hung under, by its name in the
    // scene.
    EXPECT_EQ(h.issues()[0].object, "M");
    EXPECT_EQ(h.issues()[1].file, "pong.json");
    // Copies made while playing stop at the same place.
    Object* copy = h.world().instantiate(*h.world().assets().load<Template>("mirror"));
    ASSERT_NE(copy, nullptr);
    // Only "Glass" is left; "Again" is missing from this copy too.
    EXPECT_EQ(copy->children().size(), 1u);
    // The loop was reported when the scene loaded, so copying it again adds nothing.
    EXPECT_EQ(h.issues().size(), 2u);
}

// A template's mistake shows in every copy but is logged once, and each mistake is blamed on the
// file that wrote it, also where a copy overrides other keys of the same object.
TEST(BadFiles, ATemplatesMistakeIsLoggedOnceAndBlamedOnTheTemplate) {
    Harness h;
    // Holds four mistakes: an unknown field, a tag that isn't text, a misspelt component field,
    // and a child's position with two numbers instead of three.
    h.add_template("lamp", R"({"name": "Lamp", "colour": "red", "tag": 7,
        "components": [{"type": "Recorder", "lable": "x", "count": 1}],
        "children": [{"name": "Bulb", "position": [1, 2]}]})");
    ASSERT_TRUE(h.load_scene_text(R"({"objects": [
        {"name": "A", "template": "lamp", "active": true, "children": [{"name": "Bulb", "active": true}],
         "components": [{"type": "Recorder", "count": 2}]},
        {"name": "B", "template": "lamp", "components": [{"type": "Recorder", "weight": "heavy"}]},
        {"name": "C", "template": "lamp", "components": [{"type": "Recorder", "weight": "heavy"}]}]})",
                                  "hall.json"));
    // Whole lines are compared, so file, object, field, wording and order all have to match.
    std::vector<std::string> lines;
    for (const LoadIssue& i : h.issues()) lines.push_back(i.to_string());
    // The lamp's four mistakes come up with A, the first copy made, and carry its name; B and C
    // repeat none of them. The two "heavy" lines both stay, because they are separate mistakes
    // written at two places in hall.json.
    const std::vector<std::string> expected = {
        "lamp.json: object \"A\": field \"colour\": objects have no such field",
        "lamp.json: object \"A\": field \"tag\": expected text, found 7",
        "lamp.json: object \"A/Bulb\": field \"position\": expected [x, y, z], found [1,2]",
        "lamp.json: object \"A\": field \"Recorder.lable\": Recorder has no such field",
        "hall.json: object \"B\": field \"Recorder.weight\": expected a number (of at most about 3.4e38), found \"heavy\"",
        "hall.json: object \"C\": field \"Recorder.weight\": expected a number (of at most about 3.4e38), found \"heavy\"",
    };
    EXPECT_EQ(lines, expected);
    // Each issue is logged once, so the log has as many events as the list has lines.
    EXPECT_EQ(h.events("log").size(), expected.size());
    // The scene's 2 replaces the template's 1 even though the same component also has a field that
    // was refused.
    EXPECT_EQ(h.get<Recorder>("A")->count, 2);
    // Another copy made while playing finds nothing new to say.
    h.world().instantiate(*h.world().assets().load<Template>("lamp"));
    EXPECT_EQ(h.issues().size(), expected.size());
}

}  // namespace
}  // namespace ld::test
