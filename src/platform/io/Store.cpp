/*
 * Keeps named 32-bit integers in memory and mirrors them to one JSON file, rewriting the whole
 * file after each change or once at the end of a transaction. Setters update the map and call
 * changed, which either writes and traces at once or queues the key until the outermost
 * transaction ends. A write goes to a temporary file first, then the current file becomes the
 * backup, then the new one takes its place. Loading accepts a file only if its stored check
 * matches its values, and otherwise falls back on the backup.
 */
#include "platform/io/Store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/host/Host.h"
#include "platform/io/JsonValues.h"

namespace ld {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {
// One hook shared by all stores in the process; an empty hook makes fault do nothing.
Store::FaultHook& fault_hook() {
    static Store::FaultHook hook;
    return hook;
}
void fault(Store::WriteStage stage) {
    if (fault_hook()) fault_hook()(stage);
}

// 32-bit FNV-1a. The cast to unsigned char matters where char is signed: byte 0xE9 would otherwise
// be widened to 0xFFFFFFE9 and change the hash. Any change here makes existing store files fail
// their check.
uint32_t fnv1a(std::string_view s) {
    uint32_t h = 2166136261u;
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

// Hashes the compact dump, so the indentation of the file on disk has no effect. Key order does
// count, and the ordered JSON type keeps it the same from writing to reading.
std::string check_of(const Json& values) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", fnv1a(values.dump()));
    return buf;
}

// write may accept fewer bytes than asked: if it takes 60 of 100, the loop goes on with the last
// 40. An interrupted call is simply repeated.
bool write_all(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Syncing the directory is what makes a rename inside it durable; syncing the file covers only its
// contents.
bool sync_dir(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
}  // namespace

void Store::set_fault_hook(FaultHook hook) { fault_hook() = std::move(hook); }

Store::Store(std::string dir) : dir_(std::move(dir)) {
    // Without a folder file_ stays empty, and write returns at once: the store lives in memory
    // only.
    if (dir_.empty()) return;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    file_ = (fs::path(dir_) / "store.json").string();
    backup_ = file_ + ".bak";
    load();
}

bool Store::parse(std::string_view text, Values& out, std::string& why) {
    Json doc;
    std::string error;
    if (!parse_json_text(text, doc, error, /*comments=*/false) || !doc.is_object() || !doc.contains("values") ||
        !doc["values"].is_object() || !doc.contains("check") || !doc["check"].is_string()) {
        why = "not a store file (truncated or damaged)";
        return false;
    }
    if (doc["check"].get<std::string>() != check_of(doc["values"])) {
        why = "its check does not match its contents (damaged)";
        return false;
    }
    // Collected in a local map, so a file rejected halfway leaves the caller's values untouched.
    Values values;
    for (auto it = doc["values"].begin(); it != doc["values"].end(); ++it) {
        if (!it->is_number_integer()) {
            why = "value of \"" + it.key() + "\" is not a whole number";
            return false;
        }
        // The parser stores non-negative numbers as unsigned and negative ones as signed, so each
        // kind needs only one limit checked: 2147483648 fails the first test, -2147483649 the
        // second.
        const bool fits = it->is_number_unsigned()
                              ? it->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                              : it->get<int64_t>() >= std::numeric_limits<int32_t>::min();
        if (!fits) {
            why = "value of \"" + it.key() + "\" does not fit in 32 bits";
            return false;
        }
        values.emplace(it.key(), static_cast<int32_t>(it->get<int64_t>()));
    }
    out = std::move(values);
    return true;
}

bool Store::read_file(const std::string& path, Values& out, std::string& why) const {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Tells an absent file from an unreadable one, because load moves only the latter aside.
        // symlink_status does not follow links, so a dangling link is not taken for missing.
        std::error_code ec;
        const bool missing = fs::symlink_status(path, ec).type() == fs::file_type::not_found;
        why = missing ? "missing" : "cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), out, why);
}

// Tries the main file, then the backup, then starts empty. When neither file exists, as for a new
// store, nothing is logged.
void Store::load() {
    std::string why;
    if (read_file(file_, values_, why)) return;
    const bool missing = why == "missing";
    if (!missing) {
        // Keep the damaged file for a person to look at; never overwrite an earlier one.
        std::error_code ec;
        std::string aside = file_ + ".damaged";
        for (int n = 2; fs::symlink_status(aside, ec).type() != fs::file_type::not_found && n < 1000; ++n)
            aside = file_ + ".damaged-" + std::to_string(n);
        if (::rename(file_.c_str(), aside.c_str()) == 0)
            log_warn("store ", file_, ": ", why, "; kept aside as ", aside, ", using the last good copy");
        else {
            // Makes the next write skip the backup step, which would otherwise replace the good
            // copy with this damaged file.
            damaged_in_place_ = true;
            log_warn("store ", file_, ": ", why, "; it cannot be kept aside (", std::strerror(errno),
                     ") and stays where it is; using the last good copy");
        }
    }
    std::string bwhy;
    if (read_file(backup_, values_, bwhy)) {
        if (missing) log_warn("store ", file_, " is missing; using the last good copy ", backup_);
        return;
    }
    values_.clear();
    if (!missing) log_warn("store ", backup_, ": ", bwhy, "; starting from an empty store");
}

int32_t Store::get_int(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

bool Store::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

std::vector<std::string> Store::keys(std::string_view prefix) const {
    std::vector<std::string> out;
    // Keys are sorted, so those sharing a prefix lie next to each other and the scan stops at the
    // first that differs.
    for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.starts_with(prefix); ++it)
        out.push_back(it->first);
    return out;
}

Store::~Store() {
    // A transaction cannot outlive its store; whatever is still pending is written now.
    if (open_ > 0) {
        // Drops any nesting, so that the single call below reaches zero and writes; from a depth
        // of 3 it would only get to 2.
        open_ = 1;
        end_transaction();
    }
}

// Setting the value a key already has costs no write and no trace. Setting 0 on an absent key does
// create it, though get_int reads 0 either way.
void Store::set_int(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    values_[std::string(key)] = value;
    changed(key, false);
}

// Adds in 64 bits and clamps, so the result sticks at the limits instead of wrapping: 2147483647
// plus 5 stays 2147483647. An absent key counts from 0.
int32_t Store::add_int(std::string_view key, int32_t delta) {
    const int64_t sum = static_cast<int64_t>(get_int(key)) + delta;
    const auto v = static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                            std::numeric_limits<int32_t>::max()));
    set_int(key, v);
    return v;
}

void Store::delete_key(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    changed(key, true);
}

void Store::delete_all() {
    values_.clear();
    // The "*" takes the place of a key name in the trace and in the pending list.
    changed("*", true);
}

void Store::changed(std::string_view key, bool deleted) {
    if (open_ > 0) {
        // Each key is queued once, however often it changes, in the order of first change.
        if (std::find(pending_.begin(), pending_.end(), key) == pending_.end()) pending_.emplace_back(key);
        return;
    }
    write();
    const int32_t v = get_int(key);
    trace_change(key, deleted ? nullptr : &v, 0);
}

void Store::end_transaction() {
    // Only the outermost end writes; inner ones just lower the depth.
    if (--open_ > 0) return;
    std::vector<std::string> keys = std::move(pending_);
    pending_.clear();
    if (keys.empty()) return;
    write();
    // Traces the final state, not each step: a key set and then deleted shows as deleted. Three
    // changed keys give one write and three records, each with a batch of 3.
    for (const std::string& k : keys) {
        const int32_t v = get_int(k);
        trace_change(k, has_key(k) ? &v : nullptr, keys.size());
    }
}

void Store::trace_change(std::string_view key, const int32_t* value, size_t batch) const {
    if (!trace_ || !trace_->on()) return;
    std::vector<TraceField> f{{"key", key}};
    if (value)
        f.push_back({"value", static_cast<int>(*value)});
    else
        f.push_back({"deleted", true});
    // Reports the outcome of the latest write, so callers must write before they trace.
    f.push_back({"ok", last_write_ok_});
    if (batch > 0) f.push_back({"batch", static_cast<int>(batch)});
    trace_->emit("store", std::move(f));
}

void Store::write() {
    if (file_.empty()) return;
    Json values = Json::object();
    for (const auto& [k, v] : values_) values[k] = v;
    Json doc = Json::object();
    doc["version"] = 1;
    doc["values"] = values;
    doc["check"] = check_of(values);
    const std::string data = doc.dump(1) + "\n";

    const std::string tmp = file_ + ".tmp";
    // values_ keeps the change after a failure, and since every write saves the whole map, the
    // next one that succeeds includes it.
    auto failed = [&](const char* what) {
        log_warn("store ", file_, ": ", what, ": ", std::strerror(errno), "; the change is kept in memory only");
        last_write_ok_ = false;
    };
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failed("cannot create the temporary file");
    const size_t half = data.size() / 2;
    bool ok = write_all(fd, data.data(), half);
    fault(WriteStage::HalfWritten);
    ok = ok && write_all(fd, data.data() + half, data.size() - half);
    // The data must be on disk before any rename, or a crash could leave the final name pointing
    // at incomplete contents.
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) return failed("cannot write the temporary file");
    fault(WriteStage::Synced);
    // The old file becomes the last good copy before the new one replaces it. The copy is made
    // beside it and renamed over the old copy, so that a good copy is there at every moment.
    std::error_code ec;
    if (!damaged_in_place_ && fs::is_regular_file(file_, ec)) {
        // A leftover from an interrupted write is removed first, because link fails when its
        // target exists.
        const std::string staged = backup_ + ".tmp";
        ::unlink(staged.c_str());
        // The link is a second name for the old contents, so they survive under it when the new
        // file is renamed over file_.
        bool staged_ok = ::link(file_.c_str(), staged.c_str()) == 0;
        if (!staged_ok) {
            // A file system without hard links gets a real copy.
            staged_ok = fs::copy_file(file_, staged, fs::copy_options::overwrite_existing, ec);
            // A fresh copy has to be synced before it may replace the old backup; a link needs no
            // such step.
            if (staged_ok) {
                const int bfd = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC);
                staged_ok = bfd >= 0 && ::fsync(bfd) == 0;
                if (bfd >= 0) ::close(bfd);
            }
        }
        fault(WriteStage::BackupStaged);
        // Failing to keep a backup is only logged, and the new data is still put in place.
        if (!staged_ok || ::rename(staged.c_str(), backup_.c_str()) != 0)
            log_warn("store ", file_, ": the last good copy cannot be kept beside it: ", std::strerror(errno));
    }
    fault(WriteStage::BackupLinked);
    // rename swaps the file in one step, so a reader finds either the old store or the new one,
    // never a mixture.
    if (::rename(tmp.c_str(), file_.c_str()) != 0) return failed("cannot replace the store file");
    fault(WriteStage::Replaced);
    // The damaged file has just been replaced, so later writes can back up the main file again.
    damaged_in_place_ = false;
    sync_dir(dir_);
    host::files_changed(dir_);
    last_write_ok_ = true;
}

}  // namespace ld
