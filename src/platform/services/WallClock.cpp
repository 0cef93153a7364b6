/*
 * Gives the reward services their time, either from the device or from a clock set by hand that
 * runs on the world's real time. now() and utc_offset() choose between the two, and the local day,
 * the waits and the text are all built on them. The date helpers turn calendar dates into day
 * counts and back without the C library, which parse() also uses to reject dates that do not
 * exist.
 */
#include "platform/services/WallClock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/core/World.h"

namespace ld {

namespace {

// Rounds down where C++ division rounds towards zero: -1 over 86400 gives -1, so a second before
// 1970 falls in day -1 and not day 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
int64_t days_from_civil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day last: 2024-02-29 belongs to year 2023
    // here, as day 365 counted from 0.
    y -= m <= 2;
    const int64_t era = floor_div(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 moves the origin from 0000-03-01 to 1970-01-01.
    // For 2024-02-29 this is 5 * 146097 + 8765 - 719468 = 19782.
    return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    const int64_t era = floor_div(z, 146097);
    const int64_t doe = z - era * 146097;
    // The corrections take out leap days before dividing. For 2024-02-29 doe is 8765, and (8765 -
    // 6) / 365 gives year 23; a plain 8765 / 365 would give 24.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

bool digits(std::string_view s, size_t at, size_t n, int& out) {
    if (at + n > s.size()) return false;
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

int64_t WallClock::now() const {
    if (!set_) return static_cast<int64_t>(std::time(nullptr));
    const double run = world().time().real_time() - base_real_ + moved_;
    // Floor, not truncation, so a clock moved back by half a second reads one second less. The
    // 1e-9 keeps a sum just under a whole second from losing it.
    return base_utc_ + static_cast<int64_t>(std::floor(run + 1e-9));
}

int WallClock::utc_offset() const {
    if (set_) return offset_;
    const std::time_t t = static_cast<std::time_t>(now());
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff);
}

// The offset is added before dividing, so 23:30 UTC at one hour east already counts as the next
// day.
int64_t WallClock::local_day() const { return floor_div(now() + utc_offset(), 86400); }

// Zero or negative once that day has begun. At 22:00 local time the next day is 7200 seconds away.
int64_t WallClock::seconds_until_day(int64_t day) const { return day * 86400 - (now() + utc_offset()); }

void WallClock::set(int64_t utc, int offset) {
    set_ = true;
    base_utc_ = utc;
    base_real_ = world().time().real_time();
    moved_ = 0.0;
    offset_ = offset;
    // Traced last, because the trace reads the local time from the fields just set.
    trace("set");
}

void WallClock::advance(double seconds) {
    // A device clock is first pinned at its present reading and offset, since moved_ counts only
    // for a set clock.
    if (!set_) set(now(), utc_offset());
    moved_ += seconds;
    trace("advanced");
}

std::optional<WallClock::Reading> WallClock::parse(std::string_view s) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    // The length test comes before the direct reads of s[4] to s[16], which it keeps inside the
    // text.
    if (!digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
        !digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != ' ') || !digits(s, 11, 2, h) || s[13] != ':' ||
        !digits(s, 14, 2, mi) || s[16] != ':' || !digits(s, 17, 2, se))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || se > 59) return std::nullopt;
    // The day must exist in that month: it survives the trip to a day count and back.
    int64_t cy = 0;
    int cm = 0, cd = 0;
    // A day too many rolls over: 2023-02-30 comes back as 2023-03-02 and is refused.
    const int64_t days = days_from_civil(y, mo, d);
    civil_from_days(days, cy, cm, cd);
    if (cy != y || cm != mo || cd != d) return std::nullopt;
    int offset = 0;
    std::string_view zone = s.substr(19);
    if (zone == "Z") zone = {};
    if (!zone.empty()) {
        int zh = 0, zm = 0;
        // The minutes start at 4 in "+02:00" but at 3 in "-0530".
        const bool colon = zone.size() == 6 && zone[3] == ':';
        if ((zone[0] != '+' && zone[0] != '-') || (zone.size() != 5 && !colon) || !digits(zone, 1, 2, zh) ||
            !digits(zone, colon ? 4 : 3, 2, zm) || zh > 14 || zm > 59)
            return std::nullopt;
        // The sign covers hours and minutes alike: "-0530" gives -(18000 + 1800) = -19800.
        offset = (zh * 3600 + zm * 60) * (zone[0] == '-' ? -1 : 1);
    }
    const int64_t local = days * 86400 + h * 3600 + mi * 60 + se;
    return Reading{local - offset, offset};
}

std::optional<double> WallClock::parse_duration(std::string_view s) {
    if (s.empty()) return std::nullopt;
    double unit = 1.0;
    switch (s.back()) {
        case 's': unit = 1.0; break;
        case 'm': unit = 60.0; break;
        case 'h': unit = 3600.0; break;
        case 'd': unit = 86400.0; break;
        default: unit = 0.0; break;
    }
    // A unit of 0 marks a last character that is no unit letter; it stays in the text, and the
    // number counts as seconds.
    if (unit != 0.0) s.remove_suffix(1);
    else unit = 1.0;
    const std::string text(s);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so "5x" fails, as does a lone "m"; the finite test refuses
    // "inf" and "nan", which strtod accepts.
    if (text.empty() || !end || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v * unit;
}

std::string WallClock::countdown(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char buf[32];
    if (seconds < 3600)
        std::snprintf(buf, sizeof buf, "%d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    else
        std::snprintf(buf, sizeof buf, "%lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return buf;
}

std::string WallClock::local_text() const {
    const int offset = utc_offset();
    const int64_t local = now() + offset;
    const int64_t day = floor_div(local, 86400);
    // Stays within 0 to 86399 even before 1970, because the day was rounded down.
    const int64_t sec = local - day * 86400;
    int64_t y = 0;
    int m = 0, d = 0;
    civil_from_days(day, y, m, d);
    // The sign is printed apart from the hours: for -1800 the hours are 0 and could not carry it,
    // yet the text must read "-00:30".
    const int a = offset < 0 ? -offset : offset;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", static_cast<long long>(y), m, d,
                  static_cast<int>(sec / 3600), static_cast<int>(sec / 60 % 60), static_cast<int>(sec % 60),
                  offset < 0 ? '-' : '+', a / 3600, a / 60 % 60);
    return buf;
}

void WallClock::trace(const char* event) const {
    Trace& t = world().trace();
    if (t.on()) t.emit("clock", {{"event", event}, {"local", local_text()}, {"day", local_day()}});
}

}  // namespace ld
