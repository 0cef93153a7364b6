#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ld {

class Trace;

// The persistent store: 32-bit integers under text keys; a key never written reads 0. Every write
// goes to disk before set_int returns, atomically: a crash or a kill at any moment leaves either
// the old file or the new one, and the previous good copy beside it. A damaged file is reported
// once, kept aside for a person to look at, and the last good copy is used instead.
//
// Changes that belong together (a reward claimed and the keys it grants) go inside a Transaction:
// they are written in one atomic write when the outermost one ends, so a kill leaves all of them
// or none.
class Store {
public:
    // `dir` empty: values live in memory only.
    explicit Store(std::string dir);
    ~Store();

    int32_t get_int(std::string_view key) const;
    void set_int(std::string_view key, int32_t value);
    // Adds `delta` to the stored value (0 when missing), staying inside the 32-bit range instead
    // of wrapping round; returns the new value.
    int32_t add_int(std::string_view key, int32_t delta);
    bool has_key(std::string_view key) const;
    // The keys that start with `prefix`, in order.
    std::vector<std::string> keys(std::string_view prefix) const;
    void delete_key(std::string_view key);
    void delete_all();

    const std::string& file() const noexcept { return file_; }
    bool on_disk() const noexcept { return !file_.empty(); }
    // False when the last write did not reach the disk (it was logged).
    bool last_write_ok() const noexcept { return last_write_ok_; }

    // Each change is traced as "store" {key, value, ok} (a deletion without a value), once it has
    // been written; changes written together also carry {batch: the number of keys}.
    void set_trace(Trace* trace) noexcept { trace_ = trace; }

    // Holds every write until the outermost transaction ends, then writes once.
    class Transaction {
    public:
        explicit Transaction(Store& store) : store_(store) { ++store_.open_; }
        ~Transaction() { store_.end_transaction(); }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        Store& store_;
    };
    bool in_transaction() const noexcept { return open_ > 0; }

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
    void changed(std::string_view key, bool deleted);
    void end_transaction();

    std::string dir_;
    std::string file_;
    std::string backup_;
    Values values_;
    bool last_write_ok_ = true;
    // The damaged file could not be kept aside: it must never become the last good copy.
    bool damaged_in_place_ = false;
    Trace* trace_ = nullptr;
    int open_ = 0;                       // transactions open
    std::vector<std::string> pending_;   // keys changed inside them, in order, once each
    void trace_change(std::string_view key, const int32_t* value, size_t batch) const;
};

}  // namespace ld
