/*
 * Checks how settings are kept in the store, read back and passed on to the platform. A value set
 * through Settings is brought into range, written under its key, recorded as an event and handed
 * to the screen, audio or input service. Restarts are played by ending one harness and starting
 * another on the same folder, which is why the first stands in a block of its own. The damage
 * tests write bad data before the harness starts, so that the game meets it while loading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "flow/Settings.h"
#include "platform/audio/Audio.h"
#include "platform/input/DeviceInput.h"
#include "platform/io/Store.h"
#include "platform/render/Screen.h"
#include "support/Harness.h"
#include "support/Warnings.h"

namespace ld::test {
namespace {

using Id = Settings::Id;

struct Choice {
    Id id;
    float value;  // not the default
};
// A row holding a default value would store nothing and record no event, which would break the
// event count in the restart test.
const Choice kChoices[] = {
    {Id::Brightness, 1.8f}, {Id::LookSpeed, 1.35f}, {Id::FieldOfView, 75.0f}, {Id::HeadBob, 0.0f},
    {Id::Volume, 0.4f},     {Id::Captions, 1.0f},   {Id::LeftHanded, 1.0f},   {Id::Difficulty, 2.0f},
    {Id::JumpScares, 0.0f}, {Id::PadDeadZone, 0.3f},
};

// What the platform does with the settings that are its own.
void expect_applied(World& w, float gamma, float volume, float dead_zone, bool swapped) {
    // These are read from the services themselves, so a setting that is kept but never passed on
    // fails here.
    EXPECT_FLOAT_EQ(w.service<Screen>().gamma(), gamma);
    EXPECT_FLOAT_EQ(w.service<Audio>().master_volume, volume);
    EXPECT_FLOAT_EQ(w.service<DeviceInput>().settings.pad_dead_zone, dead_zone);
    EXPECT_EQ(w.service<DeviceInput>().settings.swap_sticks, swapped);
}

TEST(StoredSettings, UntouchedSettingsAreTheGameAsItIsAndWriteNothing) {
    TempDir dir;
    Harness h(HarnessOptions{1, dir.path()});
    Settings& s = h.world().service<Settings>();
    // The cast relies on the ids running from 0 to kCount - 1 without gaps.
    for (int i = 0; i < Settings::kCount; ++i) {
        const Id id = static_cast<Id>(i);
        EXPECT_EQ(s.get(id), Settings::spec(id).fallback) << Settings::spec(id).name;
        s.set(id, Settings::spec(id).fallback);  // choosing the default again stores nothing
    }
    EXPECT_EQ(s.difficulty(), Difficulty::Normal);
    EXPECT_EQ(s.scare_volume(), 1.0f);
    expect_applied(h.world(), 1.0f, 1.0f, 0.15f, false);
    EXPECT_TRUE(h.world().store().keys("settings.").empty());
    EXPECT_TRUE(h.events("setting").empty());
}

TEST(StoredSettings, EverySettingAndTheButtonLayoutSurviveARestart) {
    TempDir dir;
    {
        Harness h(HarnessOptions{1, dir.path()});
        Settings& s = h.world().service<Settings>();
        for (const Choice& c : kChoices) s.set(c.id, c.value);
        s.set_placements({{"Jump", {Vec2(0.25f, 0.5f), 96.0f}}});
        // One event for each choice and one for the whole set of placements: 10 + 1 = 11.
        EXPECT_EQ(h.events("setting").size(), std::size(kChoices) + 1);
        expect_applied(h.world(), 1.8f, 0.4f, 0.3f, true);
    }
    Harness h(HarnessOptions{1, dir.path()});
    Settings& s = h.world().service<Settings>();
    for (const Choice& c : kChoices) EXPECT_FLOAT_EQ(s.get(c.id), c.value) << Settings::spec(c.id).name;
    expect_applied(h.world(), 1.8f, 0.4f, 0.3f, true);
    ASSERT_TRUE(s.placement("Jump"));
    EXPECT_EQ(*s.placement("Jump"), (Settings::Placement{Vec2(0.25f, 0.5f), 96.0f}));
    EXPECT_FALSE(s.placement("Crouch"));
    s.reset_layout();
    EXPECT_FALSE(s.placement("Jump"));
    EXPECT_TRUE(h.world().store().keys("layout.").empty());
}

TEST(StoredSettings, ValuesOutOfRangeAreSettledWhenSet) {
    Harness h;
    Settings& s = h.world().service<Settings>();
    // A number set out of range goes to the nearest limit, here 90. A stored one is treated
    // differently: the damage test expects 500 to give the default 60.
    s.set(Id::FieldOfView, 200.0f);
    EXPECT_EQ(s.field_of_view(), 90.0f);
    s.set(Id::Brightness, -3.0f);
    EXPECT_EQ(s.brightness(), 0.5f);
    // Rounded when set and not only when stored, so the running game and a restarted one use the
    // same value: 1.23456 becomes 1.23 at once.
    s.set(Id::LookSpeed, 1.23456f);
    EXPECT_FLOAT_EQ(s.look_speed(), 1.23f) << "kept to the hundredth it is stored at";
    // NaN is neither below nor above a limit, so clamping cannot settle it; the default 1.0 is
    // used instead.
    s.set(Id::Volume, std::nanf(""));
    EXPECT_EQ(s.volume(), 1.0f);
    s.set(Id::Captions, 7.0f);
    EXPECT_TRUE(s.captions());
}

// A store whose settings were damaged (by hand, or by an older or newer game) loses none of the
// game's own keys: each damaged setting falls back to its default and says where it was.
TEST(StoredSettings, DamagedSettingsFallBackToTheirDefaultsAndNothingElseIsLost) {
    TempDir dir;
    {
        // The store is filled directly, since Settings would bring these values into range before
        // writing them.
        Store store(dir.path());
        store.set_int("key", 7);
        store.set_int("card3", 1);
        store.set_int("settings.fieldOfView", 500);
        store.set_int("settings.brightness", -20);
        store.set_int("settings.captions", 3);
        store.set_int("settings.difficulty", 9);
        store.set_int("settings.volume", 40);  // good: 0.4
        // Only x is out of range, but a placement is taken whole or not at all, so the good y and
        // size are dropped with it. The warning names x alone.
        store.set_int("layout.Jump.x", 20000);
        store.set_int("layout.Jump.y", 100);
        store.set_int("layout.Jump.size", 64);
        store.set_int("layout.Crouch.x", 100);  // half a placement
    }
    // Set up before the harness, so that warnings given while the game starts are counted too.
    Warnings warnings;
    Harness h(HarnessOptions{1, dir.path()});
    Settings& s = h.world().service<Settings>();
    EXPECT_EQ(s.field_of_view(), 60.0f);
    EXPECT_EQ(s.brightness(), 1.0f);
    EXPECT_FALSE(s.captions());
    EXPECT_EQ(s.difficulty(), Difficulty::Normal);
    EXPECT_FLOAT_EQ(s.volume(), 0.4f);
    EXPECT_FALSE(s.placement("Jump"));
    EXPECT_FALSE(s.placement("Crouch"));
    const std::string file = h.world().store().file();
    // Here the file, the key and the bad value are all matched; the checks below look for the key
    // alone. A count of 1 also shows that reading a setting again does not repeat its warning.
    EXPECT_EQ(warnings.count(file + ": key \"settings.fieldOfView\": 500"), 1);
    EXPECT_EQ(warnings.count("\"settings.brightness\""), 1);
    EXPECT_EQ(warnings.count("\"settings.captions\""), 1);
    EXPECT_EQ(warnings.count("\"settings.difficulty\""), 1);
    EXPECT_EQ(warnings.count("\"layout.Jump.x\""), 1);
    EXPECT_EQ(warnings.count("\"layout.Crouch.x\""), 1);
    EXPECT_EQ(h.world().store().get_int("key"), 7);
    EXPECT_EQ(h.world().store().get_int("card3"), 1);
    EXPECT_EQ(h.world().store().get_int("settings.fieldOfView"), 500) << "kept as it was until changed";
    s.set(Id::FieldOfView, 70.0f);
    // The field of view is stored in whole degrees, whereas volume is stored in hundredths, where
    // 40 means 0.4.
    EXPECT_EQ(h.world().store().get_int("settings.fieldOfView"), 70);
}

// A store file damaged as a whole (cut short by a crash) is set aside and the last good copy
// used: the settings come back with the rest of it.
TEST(StoredSettings, ADamagedStoreFileGivesTheSettingsOfItsLastGoodCopy) {
    TempDir dir;
    {
        Harness h(HarnessOptions{1, dir.path()});
        h.world().store().set_int("key", 3);
        h.world().service<Settings>().set(Id::FieldOfView, 80.0f);
        // This has to be the last write. The good copy is one write behind, so it holds the key
        // and the 80 degrees but not this change.
        h.world().service<Settings>().set(Id::LeftHanded, 1.0f);
    }
    const std::string file = (std::filesystem::path(dir.path()) / "store.json").string();
    // The text stops inside a key, so it cannot be parsed as JSON. The unnamed stream closes at
    // the end of the statement, which puts the text in the file before the harness opens it.
    std::ofstream(file, std::ios::trunc) << "{\"version\":1,\"values\":{\"settings.field";
    Warnings warnings;
    Harness h(HarnessOptions{1, dir.path()});
    Settings& s = h.world().service<Settings>();
    EXPECT_EQ(s.field_of_view(), 80.0f);
    EXPECT_FALSE(s.left_handed()) << "the copy from before the last write";
    EXPECT_EQ(h.world().store().get_int("key"), 3);
    EXPECT_GE(warnings.count("kept aside"), 1);
}

}  // namespace
}  // namespace ld::test
