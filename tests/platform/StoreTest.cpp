#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/io/Store.h"
#include "support/Harness.h"

namespace ld::test {
namespace {

TEST(Store, MissingKeysReadZeroAndValuesPersist) {
    TempDir dir;
    {
        Store s(dir.path());
        EXPECT_EQ(s.get_int("key"), 0);
        EXPECT_FALSE(s.has_key("key"));
        s.set_int("key", 2);
        s.set_int("card3", -7);
        s.set_int("gameStart", 2147483647);
        EXPECT_TRUE(s.last_write_ok());
    }
    Store again(dir.path());
    EXPECT_EQ(again.get_int("key"), 2);
    EXPECT_EQ(again.get_int("card3"), -7);
    EXPECT_EQ(again.get_int("gameStart"), 2147483647);
    EXPECT_EQ(again.get_int("card4"), 0);
    again.delete_key("key");
    EXPECT_EQ(Store(dir.path()).get_int("key"), 0);
}

// A process killed at each point of a write: what was stored before survives, and the file
// that remains is always readable.
TEST(Store, SurvivesAKillAtAnyPointOfAWrite) {
    for (auto stage : {Store::WriteStage::HalfWritten, Store::WriteStage::Synced, Store::WriteStage::BackupLinked,
                       Store::WriteStage::Replaced}) {
        TempDir dir;
        Store(dir.path()).set_int("key", 5);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Store::set_fault_hook([stage](Store::WriteStage s) {
                if (s == stage) _exit(0);
            });
            Store s(dir.path());
            s.set_int("key", 6);
            _exit(1);  // the hook did not fire
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        const int32_t v = Store(dir.path()).get_int("key");
        if (stage == Store::WriteStage::Replaced)
            EXPECT_EQ(v, 6);
        else
            EXPECT_EQ(v, 5) << static_cast<int>(stage);
    }
}

TEST(Store, ADamagedFileIsKeptAsideAndTheLastGoodCopyUsed) {
    TempDir dir;
    {
        Store s(dir.path());
        s.set_int("key", 1);
        s.set_int("key", 2);  // the good copy beside the file now holds key 1
    }
    const std::string file = (std::filesystem::path(dir.path()) / "store.json").string();
    for (const char* damage : {"{\"version\":1,\"values\":{\"key\":", "garbage", ""}) {
        std::ofstream(file, std::ios::trunc) << damage;
        Store s(dir.path());
        EXPECT_EQ(s.get_int("key"), 1) << damage;
        s.set_int("key", 2);
    }
    EXPECT_TRUE(std::filesystem::exists(file + ".damaged"));
    EXPECT_TRUE(std::filesystem::exists(file + ".damaged-2"));
    // A file whose contents do not match its check is damaged too.
    Store(dir.path()).set_int("key", 3);
    {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const auto p = text.find("\"key\": 3");
        ASSERT_NE(p, std::string::npos);
        text.replace(p, 8, "\"key\": 9");
        std::ofstream(file, std::ios::trunc) << text;
    }
    EXPECT_EQ(Store(dir.path()).get_int("key"), 2);
}

}  // namespace
}  // namespace ld::test
