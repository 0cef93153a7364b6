#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace ld {

class Trace;

// The persistent store: 32-bit integers under text keys; a key never written reads 0. Every write
// goes to disk before set_int returns, atomically: a crash or a kill at any moment leaves either
// the old file or the new one, and the previous good copy beside it. A damaged file is reported
// once, kept aside for a person to look at, and the last good copy is used instead.
class Store {
public:
    // `dir` empty: values live in memory only.
    explicit Store(std::string dir);

    int32_t get_int(std::string_view key) const;
    void set_int(std::string_view key, int32_t value);
    bool has_key(std::string_view key) const;
    void delete_key(std::string_view key);
    void delete_all();

    const std::string& file() const noexcept { return file_; }
    bool on_disk() const noexcept { return !file_.empty(); }
    // False when the last write did not reach the disk (it was logged).
    bool last_write_ok() const noexcept { return last_write_ok_; }

    // Each change is traced as "store" {key, value, ok} (a deletion without a value).
    void set_trace(Trace* trace) noexcept { trace_ = trace; }

    using Values = std::map<std::string, int32_t, std::less<>>;
    // The values in the text of a store file; false, with the reason, when it is damaged.
    static bool parse(std::string_view text, Values& out, std::string& why);

    // Points in a write where a test can stop the process, as a crash would.
    enum class WriteStage { HalfWritten, Synced, BackupStaged, BackupLinked, Replaced };
    using FaultHook = std::function<void(WriteStage)>;
    static void set_fault_hook(FaultHook hook);

private:
    void load();
    bool read_file(const std::string& path, Values& out, std::string& why) const;
    void write();

    std::string dir_;
    std::string file_;
    std::string backup_;
    Values values_;
    bool last_write_ok_ = true;
    // The damaged file could not be kept aside: it must never become the last good copy.
    bool damaged_in_place_ = false;
    Trace* trace_ = nullptr;
    void trace_change(std::string_view key, const int32_t* value) const;
};

}  // namespace ld
