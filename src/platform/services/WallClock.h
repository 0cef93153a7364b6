#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Service.h"

namespace ld {

// The wall clock and calendar the reward services go by: the device's own time, or one set by a
// test or a script, which from then on runs with the world's real clock (so a headless run stays
// deterministic) and can be moved on at will. Setting or moving it is traced as "clock".
class WallClock : public Service {
public:
    using Service::Service;

    // Seconds since 1970-01-01 00:00 UTC.
    int64_t now() const;
    // The offset of local time from UTC at now(), in seconds east.
    int utc_offset() const;
    // The local calendar day: whole days since 1970-01-01 in local time.
    int64_t local_day() const;
    // Seconds from now to the start of local day `day`.
    int64_t seconds_until_day(int64_t day) const;

    // From now on the clock reads `utc`, in a time zone `offset` seconds east of UTC.
    void set(int64_t utc, int offset = 0);
    // Moves the clock on (or back, with a negative number) by `seconds`.
    void advance(double seconds);
    bool is_set() const noexcept { return set_; }
    // Back to the device's clock.
    void use_device_clock() noexcept { set_ = false; }

    // "2024-05-01T23:59:30", optionally with a zone "Z", "+02:00" or "-0530", as UTC seconds and
    // the zone's offset (0 when none is given); none when it is not such a date and time.
    struct Reading {
        int64_t utc = 0;
        int offset = 0;
    };
    static std::optional<Reading> parse(std::string_view text);
    // A length of time: "90", "90s", "30m", "2h", "1d", "-1d"; none when it is not one.
    static std::optional<double> parse_duration(std::string_view text);
    // A wait as a countdown shows it: "4:05" under an hour, "1:04:05" from one.
    static std::string countdown(int64_t seconds);
    // "2024-05-01T23:59:30+02:00" for the clock's local time now.
    std::string local_text() const;

private:
    void trace(const char* event) const;
    bool set_ = false;
    int64_t base_utc_ = 0;
    double base_real_ = 0.0;  // the world's real clock when it was set
    double moved_ = 0.0;      // seconds it was moved since
    int offset_ = 0;
};

}  // namespace ld
