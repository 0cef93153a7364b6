#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/core/Log.h"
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

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A process killed at each point of a write: what was stored before survives, the file that
// remains is always readable, and the previous good copy is beside it at every moment.
TEST(Store, SurvivesAKillAtAnyPointOfAWrite) {
    for (auto stage : {Store::WriteStage::HalfWritten, Store::WriteStage::Synced, Store::WriteStage::BackupStaged,
                       Store::WriteStage::BackupLinked, Store::WriteStage::Replaced}) {
        TempDir dir;
        Store(dir.path()).set_int("key", 4);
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
        const std::string file = dir.path() + "/store.json";
        Store::Values backup;
        std::string why;
        EXPECT_TRUE(Store::parse(read_text(file + ".bak"), backup, why)) << static_cast<int>(stage) << ": " << why;
        EXPECT_GE(backup["key"], 4);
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

// A store file whose check is right but whose value does not fit 32 bits is refused like any
// other damage, not read wrapped round; too deep a file is damaged too, never a crash.
TEST(Store, ValuesBeyond32BitsAndDeepNestingAreDamage) {
    // The check of {"gold":4294967298}, as the store computes it.
    uint32_t h = 2166136261u;
    for (const char c : std::string("{\"gold\":4294967298}")) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    char check[16];
    std::snprintf(check, sizeof check, "%08x", h);
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string texts[] = {
        std::string("{\"version\": 1, \"values\": {\"gold\": 4294967298}, \"check\": \"") + check + "\"}",
        "{\"version\": 1, \"values\": {\"gold\": " + deep + "}, \"check\": \"0\"}",
    };
    for (const std::string& text : texts) {
        TempDir dir;
        Store(dir.path()).set_int("gold", 3);
        Store(dir.path()).set_int("gold", 7);
        std::ofstream(dir.path() + "/store.json", std::ios::trunc) << text;
        Store s(dir.path());
        EXPECT_EQ(s.get_int("gold"), 3) << text.substr(0, 80);
        EXPECT_TRUE(std::filesystem::exists(dir.path() + "/store.json.damaged"));
    }
    Store::Values values;
    std::string why;
    EXPECT_FALSE(Store::parse(texts[0], values, why));
    EXPECT_EQ(why, "value of \"gold\" does not fit in 32 bits");
}

TEST(Store, AStoreFileThatIsALinkToItselfIsSetAsideAndWritable) {
    TempDir dir;
    const std::string file = dir.path() + "/store.json";
    std::filesystem::create_symlink("store.json", file);
    Store s(dir.path());
    EXPECT_EQ(s.get_int("key"), 0);
    s.set_int("key", 8);
    EXPECT_TRUE(s.last_write_ok());
    EXPECT_EQ(Store(dir.path()).get_int("key"), 8);
    EXPECT_TRUE(std::filesystem::is_symlink(file + ".damaged"));
}

// Makes a folder read-only, for root too; undone with the object.
class ReadOnly {
public:
    explicit ReadOnly(std::string dir) : dir_(std::move(dir)) {
        if (geteuid() != 0) {
            ok_ = ::chmod(dir_.c_str(), 0555) == 0;
        } else {
            const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            ok_ = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                  (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
            if (fd >= 0) ::close(fd);
        }
        ok_ = ok_ && ::access((dir_ + "/.").c_str(), W_OK) != 0;
    }
    ~ReadOnly() {
        if (geteuid() != 0) {
            ::chmod(dir_.c_str(), 0755);
            return;
        }
        const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) ::close(fd);
    }
    bool ok() const { return ok_; }

private:
    std::string dir_;
    bool ok_ = false;
};

// In a folder the game may not change, the damaged file stays where it is and the log says so;
// once the folder can be written again, the damaged file never becomes the last good copy.
TEST(Store, ADamagedFileThatCannotBeMovedStaysAndIsNeverTheLastGoodCopy) {
    TempDir dir;
    Store(dir.path()).set_int("key", 1);
    Store(dir.path()).set_int("key", 2);  // the last good copy holds 1
    const std::string file = dir.path() + "/store.json";
    std::ofstream(file, std::ios::trunc) << "garbage";
    std::vector<std::string> lines;
    const int listener = log::add_listener([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
    std::optional<Store> s;
    {
        ReadOnly lock(dir.path());
        if (!lock.ok()) {
            log::remove_listener(listener);
            GTEST_SKIP() << "this file system cannot make a folder read-only";
        }
        s.emplace(dir.path());
        EXPECT_EQ(s->get_int("key"), 1);
        s->set_int("key", 3);
        EXPECT_FALSE(s->last_write_ok());
    }
    s->set_int("key", 4);
    EXPECT_TRUE(s->last_write_ok());
    log::remove_listener(listener);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("cannot be kept aside"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("kept aside as"), std::string::npos) << lines[0];
    Store::Values backup;
    std::string why;
    EXPECT_TRUE(Store::parse(read_text(file + ".bak"), backup, why)) << why;
    EXPECT_EQ(backup["key"], 1);
    EXPECT_EQ(Store(dir.path()).get_int("key"), 4);
}

}  // namespace
}  // namespace ld::test
