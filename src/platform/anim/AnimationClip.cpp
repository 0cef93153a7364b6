/*
 * Reads animation clips from JSON and samples their tracks at a given time. load_asset and parse
 * each obtain the JSON and pass it to from_json, where a ClipReader builds the clip and collects
 * every problem it meets; a single problem is enough to refuse the clip. Reading sets up what
 * sampling relies on: at least one key in a track, strictly increasing times, and a value and a
 * tangent for each time. The sampling methods then find the two keys around the time and blend
 * them by the track's interpolation.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/io/JsonValues.h"

namespace ld {

using Json = nlohmann::ordered_json;

namespace {

// Eases a fraction from 0 to 1 with no slope at either end: 0.25 gives about 0.156, 0.5 stays 0.5.
float smoothstep(float s) {
    return s * s * (3.0f - 2.0f * s);
}

// Monotone cubic tangents: flat at the ends and at turning points, never overshooting a key.
float auto_tangent(float t0, float v0, float t1, float v1, float t2, float v2) {
    // The slopes on either side of the middle key. The divisions need three distinct times, which
    // read_track ensures by refusing keys that do not increase.
    const float d0 = (v1 - v0) / (t1 - t0);
    const float d1 = (v2 - v1) / (t2 - t1);
    // Slopes of opposite sign mean a peak or a dip, and a zero slope means a level stretch; a flat
    // tangent keeps the curve from passing the key's value.
    if (d0 * d1 <= 0.0f) return 0.0f;
    const float m = (v2 - v0) / (t2 - t0);
    // Three times the gentler slope is the most a tangent may have if the curve is to stay
    // monotone. For keys (0, 0), (1, 1) and (2, 11) the slopes are 1 and 10, the mean slope is
    // 5.5, and the limit cuts it to 3.
    const float limit = 3.0f * std::min(std::fabs(d0), std::fabs(d1));
    return std::copysign(std::min(std::fabs(m), limit), m);
}

// Works on each of the four components separately and needs all keys in place, since a tangent
// depends on both neighbours. The first and last keep the zero they are assigned here, so a track
// of one or two keys has only flat tangents.
void compute_tangents(AnimationTrack& track) {
    const size_t n = track.times.size();
    track.tangents.assign(n, Vec4(0.0f));
    for (size_t i = 1; i + 1 < n; ++i)
        for (int c = 0; c < 4; ++c)
            track.tangents[i][c] =
                auto_tangent(track.times[i - 1], track.values[i - 1][c], track.times[i],
                             track.values[i][c], track.times[i + 1], track.values[i + 1][c]);
}

// The key segment holding t: keys i and i + 1 and the fraction between them; clamped at the ends.
struct Segment {
    // When single is set, only key i counts and there may be no key i + 1 to read.
    size_t i = 0;
    float s = 0.0f;
    bool single = true;
};

Segment find_segment(const std::vector<float>& times, float t) {
    // An empty list also ends here with index 0, which the samplers would use to read values[0]; a
    // track must have a key before it is sampled.
    if (times.size() < 2 || t <= times.front()) return {0, 0.0f, true};
    if (t >= times.back()) return {times.size() - 1, 0.0f, true};
    // upper_bound finds the first key later than t, so the one before it starts the segment. With
    // times 0, 1 and 3, t = 2 gives i = 1 and s = 0.5, and t = 1 falls on the start of the segment
    // 1 to 3 with s = 0. The early returns above guarantee a key on both sides.
    const size_t i =
        static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    const float span = times[i + 1] - times[i];
    return {i, span > 0.0f ? (t - times[i]) / span : 1.0f, false};
}

using json_values::describe;
using json_values::read_float;
using json_values::read_floats;
using json_values::read_int;
using json_values::read_rotation;
using json_values::text_or;

std::string seconds(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g s", static_cast<double>(s));
    return buf;
}

// Reads one clip and notes problems with their place in the JSON, such as "tracks[0].keys[2]",
// instead of stopping at the first, so that an author sees them together. The list belongs to the
// caller, who decides from it whether the clip is usable.
struct ClipReader {
    std::vector<std::string>& problems;

    void problem(const std::string& at, const std::string& what) {
        problems.push_back(at + ": " + what);
    }
    // Notes the problem; false, for `ok = fail(...)`.
    bool fail(const std::string& at, const std::string& what) {
        problem(at, what);
        return false;
    }

    // Packs a key's value into a Vec4 in a layout set by the property: active and alpha are read
    // from x, position, scale and Euler degrees use x, y, z, and a quaternion fills all four. It
    // can also settle the track's rotation form, so the property must be known and the keys read
    // in order.
    bool read_key_value(const Json& v, AnimationTrack& track, Vec4& out, const std::string& at) {
        switch (track.property) {
            case AnimProperty::Active:
                if (v.is_boolean()) {
                    out = Vec4(v.get<bool>() ? 1.0f : 0.0f);
                    return true;
                }
                problem(at, "expected true or false, found " + describe(v));
                return false;
            case AnimProperty::Alpha: {
                float alpha = 0.0f;
                if (read_float(v, alpha)) {
                    // An opacity out of range is clamped, not refused: 1.5 becomes 1.
                    out = Vec4(std::clamp(alpha, 0.0f, 1.0f), 0.0f, 0.0f, 0.0f);
                    return true;
                }
                problem(at, "expected an opacity from 0 to 1, found " + describe(v));
                return false;
            }
            case AnimProperty::Position:
            case AnimProperty::Scale: {
                Vec3 p;
                float uniform = 0.0f;
                // A scale may be a single number for all three axes, so 2 becomes (2, 2, 2); a
                // position may not.
                if (track.property == AnimProperty::Scale && read_float(v, uniform)) {
                    out = Vec4(Vec3(uniform), 0.0f);
                    return true;
                }
                if (read_floats(v, &p.x, 3)) {
                    out = Vec4(p, 0.0f);
                    return true;
                }
                problem(at, "expected [x, y, z], found " + describe(v));
                return false;
            }
            case AnimProperty::Rotation: {
                float f[4];
                // The first accepted key decides between Euler degrees and quaternions, and later
                // keys must match, because sample_rotation reads the whole track in one form. A
                // refused key adds no time and so leaves the decision open.
                const bool first = track.times.empty();
                if (read_floats(v, f, 3) && (first || !track.quaternion)) {
                    out = Vec4(f[0], f[1], f[2], 0.0f);
                    return true;
                }
                Quat q;
                if (read_rotation(v, q) && v.size() == 4 && (first || track.quaternion)) {
                    track.quaternion = true;
                    // Keep each key on the near side of the last, so slerp takes the short way.
                    if (!track.values.empty()) {
                        const Vec4& p = track.values.back();
                        // q and -q are the same rotation, so the sign can be flipped freely. The
                        // Quat constructor takes w first, while the Vec4 keeps it last.
                        if (glm::dot(q, Quat(p.w, p.x, p.y, p.z)) < 0.0f) q = -q;
                    }
                    out = Vec4(q.x, q.y, q.z, q.w);
                    return true;
                }
                problem(at,
                        "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w] (the same "
                        "form for "
                        "every key), found " +
                            describe(v));
                return false;
            }
        }
        return false;
    }

    // Returns true only for a track read without a problem. A bad field or key clears ok and
    // reading goes on to find more; an unknown property or a missing key list returns at once,
    // since the keys cannot be read without them.
    bool read_track(const Json& j, AnimationTrack& track, const std::string& at) {
        if (!j.is_object()) {
            problem(at, "expected {\"path\", \"property\", \"keys\"}, found " + describe(j));
            return false;
        }
        bool ok = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            // A "note" is accepted and left unread.
            if (k != "path" && k != "property" && k != "interpolation" && k != "relative" &&
                k != "keys" && k != "note") {
                problem(at + "." + k, "tracks have no such field");
                ok = false;
            }
        }
        if (auto it = j.find("path"); it != j.end()) {
            if (it->is_string())
                track.path = it->get<std::string>();
            else
                ok = fail(at + ".path", "expected the path of a child, found " + describe(*it));
        }
        const std::string prop = text_or(j, "property");
        if (prop == "position")
            track.property = AnimProperty::Position;
        else if (prop == "rotation")
            track.property = AnimProperty::Rotation;
        else if (prop == "scale")
            track.property = AnimProperty::Scale;
        else if (prop == "active")
            track.property = AnimProperty::Active;
        else if (prop == "alpha")
            track.property = AnimProperty::Alpha;
        else {
            problem(at + ".property",
                    "expected \"position\", \"rotation\", \"scale\", \"active\" or \"alpha\", found " +
                        (j.contains("property") ? describe(j["property"]) : "nothing"));
            return false;
        }
        if (auto it = j.find("interpolation"); it != j.end()) {
            const std::string m = it->is_string() ? it->get<std::string>() : "";
            if (m == "linear")
                track.interpolation = Interpolation::Linear;
            else if (m == "smooth")
                track.interpolation = Interpolation::Smooth;
            else if (m == "step")
                track.interpolation = Interpolation::Step;
            else
                ok = fail(at + ".interpolation",
                          "expected \"linear\", \"smooth\" or \"step\", found " + describe(*it));
        }
        if (auto it = j.find("relative"); it != j.end()) {
            // Active and alpha tracks refuse this field even when it is false.
            if (it->is_boolean() && track.property != AnimProperty::Active &&
                track.property != AnimProperty::Alpha) {
                track.relative = it->get<bool>();
            } else {
                ok = false;
                problem(at + ".relative", "position, rotation and scale tracks take true or false");
            }
        }
        // An active track steps whatever its "interpolation" says, as there is nothing between on
        // and off; a misspelt mode has still been reported above.
        if (track.property == AnimProperty::Active) track.interpolation = Interpolation::Step;
        auto keys = j.find("keys");
        if (keys == j.end() || !keys->is_array() || keys->empty()) {
            problem(at + ".keys", "expected a list of [time, value] keys");
            return false;
        }
        for (size_t i = 0; i < keys->size(); ++i) {
            const Json& key = (*keys)[i];
            const std::string kat = at + ".keys[" + std::to_string(i) + "]";
            float t = 0.0f;
            if (!key.is_array() || key.size() != 2 || !read_float(key[0], t)) {
                problem(kat, "expected [time, value], found " + describe(key));
                ok = false;
                continue;
            }
            // Times are compared with the last accepted key, so after 0 and 2 both 1 and 1.5 are
            // refused. find_segment's binary search and the divisions in auto_tangent depend on
            // this order.
            if (t < 0.0f || (!track.times.empty() && t <= track.times.back())) {
                problem(kat, "key times start at 0 or later and increase");
                ok = false;
                continue;
            }
            Vec4 v;
            if (!read_key_value(key[1], track, v, kat)) {
                ok = false;
                continue;
            }
            track.times.push_back(t);
            track.values.push_back(v);
        }
        // Every key was refused and reported; the clip's length is later taken from times.back(),
        // which needs at least one.
        if (track.times.empty()) return false;
        compute_tangents(track);
        return ok;
    }

    bool read_event(const Json& j, AnimationEvent& e, const std::string& at) {
        const Json* time = json_values::find(j, "time");
        // The time and a method name that is not empty are both required; whether the time lies
        // inside the clip is checked in read(), once the length is known.
        if (!time || !read_float(*time, e.time) || text_or(j, "method").empty()) {
            problem(at, "expected {\"time\": seconds, \"method\": \"Name\"}, found " + describe(j));
            return false;
        }
        bool ok = true;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "time" && it.key() != "method" && it.key() != "arg" &&
                it.key() != "note")
                ok = fail(at + "." + it.key(), "events have no such field");
        e.method = text_or(j, "method");
        if (auto it = j.find("arg"); it != j.end()) {
            int i = 0;
            float f = 0.0f;
            // The way the number is written picks the argument's type: 2 is passed as an int, 2.0
            // as a float. An integer that read_int refuses is reported and not turned into a
            // float.
            if (it->is_number_integer() && read_int(*it, i))
                e.arg = i;
            else if (!it->is_number_integer() && read_float(*it, f))
                e.arg = f;
            else if (it->is_string())
                e.arg = it->get<std::string>();
            else
                ok = fail(at + ".arg", "expected a number or text, found " + describe(*it));
        }
        return ok;
    }

    // Returns a clip even when problems were noted, leaving out the tracks and events that failed;
    // null comes back only when the JSON is not an object. The caller must look at the problem
    // list, not just at the pointer.
    std::shared_ptr<AnimationClip> read(const Json& j) {
        if (!j.is_object()) {
            problems.push_back("a clip is {\"tracks\": [...], \"events\": [...]}; found " +
                               describe(j));
            return nullptr;
        }
        auto clip = std::make_shared<AnimationClip>();
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k != "length" && k != "loop" && k != "tracks" && k != "events" && k != "note")
                problem(k, "clips have no such field");
        }
        if (auto it = j.find("loop"); it != j.end()) {
            if (it->is_boolean())
                clip->loop = it->get<bool>();
            else
                problem("loop", "expected true or false, found " + describe(*it));
        }
        if (auto it = j.find("tracks"); it != j.end()) {
            if (!it->is_array())
                problem("tracks", "expected a list of tracks");
            else
                for (size_t i = 0; i < it->size(); ++i) {
                    AnimationTrack track;
                    if (read_track((*it)[i], track, "tracks[" + std::to_string(i) + "]"))
                        clip->tracks.push_back(std::move(track));
                }
        }
        if (auto it = j.find("events"); it != j.end()) {
            if (!it->is_array())
                problem("events", "expected a list of events");
            else
                for (size_t i = 0; i < it->size(); ++i) {
                    AnimationEvent e;
                    if (read_event((*it)[i], e, "events[" + std::to_string(i) + "]"))
                        clip->events.push_back(std::move(e));
                }
        }
        // Without a "length" the clip ends at its last key or event: a last key at 1.5 s and an
        // event at 2 s give 2 s. A given length replaces this and may cut keys off, but an event
        // past it is a problem.
        float end = 0.0f;
        for (const auto& t : clip->tracks) end = std::max(end, t.times.back());
        for (const auto& e : clip->events) end = std::max(end, e.time);
        clip->length = end;
        if (auto it = j.find("length"); it != j.end()) {
            float length = 0.0f;
            if (!read_float(*it, length) || length < 0.0f)
                problem("length", "expected seconds, found " + describe(*it));
            else
                clip->length = length;
        }
        // A loop shorter than this would fire its events millions of times a frame.
        if (clip->length > 0.0f && clip->length < AnimationClip::kMinLength)
            problem("length", "a clip lasts 0 s or at least " + seconds(AnimationClip::kMinLength) + ", not " +
                                  seconds(clip->length));
        // Runs before the sort, while the events still stand in the order they were read.
        for (size_t i = 0; i < clip->events.size(); ++i)
            if (clip->events[i].time < 0.0f || clip->events[i].time > clip->length)
                problem("events[" + std::to_string(i) + "].time",
                        "outside the clip (0 to " + seconds(clip->length) + ")");
        // A stable sort keeps events with the same time in the order they were written.
        std::stable_sort(
            clip->events.begin(), clip->events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        return clip;
    }
};

std::string join(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) s += (s.empty() ? "" : "; ") + p;
    return s;
}

}  // namespace

// Gives x, y and z at time t, holding the first value before the first key and the last value
// after the last one. A step track keeps key i's value until the time of the next key.
Vec3 AnimationTrack::sample_vector(float t) const {
    const Segment seg = find_segment(times, t);
    if (seg.single || interpolation == Interpolation::Step) return Vec3(values[seg.i]);
    const Vec4& a = values[seg.i];
    const Vec4& b = values[seg.i + 1];
    if (interpolation == Interpolation::Linear) return Vec3(a + (b - a) * seg.s);
    const float s = seg.s, s2 = s * s, s3 = s2 * s;
    // Tangents are slopes per second, while the curve runs over s from 0 to 1, so each is scaled
    // by the segment's duration.
    const float dt = times[seg.i + 1] - times[seg.i];
    // The cubic Hermite weights. At s = 0 only h00 is 1 and at s = 1 only h01 is, so the curve
    // meets both keys; halfway they are 0.5, 0.125, 0.5 and -0.125, so with flat tangents the
    // result is the mean of the two values.
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2,
                h11 = s3 - s2;
    return Vec3(a * h00 + tangents[seg.i] * (h10 * dt) + b * h01 +
                tangents[seg.i + 1] * (h11 * dt));
}

Quat AnimationTrack::sample_rotation(float t) const {
    // Euler tracks blend the three angles as plain numbers, so keys of 0 and 360 degrees make a
    // full turn, which two quaternion keys cannot express.
    if (!quaternion) return euler_degrees(sample_vector(t));
    const Segment seg = find_segment(times, t);
    const Vec4& a = values[seg.i];
    const Quat qa(a.w, a.x, a.y, a.z);
    if (seg.single || interpolation == Interpolation::Step) return qa;
    const Vec4& b = values[seg.i + 1];
    const Quat qb(b.w, b.x, b.y, b.z);
    // Quaternion tracks do not use the tangents: smooth eases each segment by itself, so the turn
    // comes to rest at every key.
    const float s = interpolation == Interpolation::Smooth ? smoothstep(seg.s) : seg.s;
    return glm::normalize(glm::slerp(qa, qb, s));
}

bool AnimationTrack::sample_active(float t) const {
    // Uses the key at or before t and never blends, so the state changes exactly at a key's time.
    return values[find_segment(times, t).i].x > 0.5f;
}

// Returns the clip only if the reader noted nothing; otherwise null, with all problems joined
// after the name in where. On success error is left untouched.
std::shared_ptr<AnimationClip> AnimationClip::from_json(const Json& json, const std::string& where,
                                                        std::string& error) {
    std::vector<std::string> problems;
    ClipReader reader{problems};
    auto clip = reader.read(json);
    if (!problems.empty()) {
        error = where + ": " + join(problems);
        return nullptr;
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::parse(std::string_view text, const std::string& where,
                                                    std::string& error) {
    Json j;
    std::string err;
    if (!parse_json_text(text, j, err)) {
        // Text that is not valid JSON ends here, before any check of the clip's own fields.
        error = where + ": " + err;
        return nullptr;
    }
    return from_json(j, where, error);
}

std::shared_ptr<AnimationClip> AnimationClip::load_asset(Assets& assets, std::string_view name,
                                                         std::string& error) {
    const auto path = assets.resolve(name, {".json"});
    if (!path) {
        error = "no animation clip \"" + std::string(name) + "\" (looked for " + std::string(name) +
                ".json)";
        return nullptr;
    }
    Json j;
    // A file that cannot be read gives null as well; error is passed along for read_json_file to
    // fill.
    if (!read_json_file(*path, j, error)) return nullptr;
    return from_json(j, *path, error);
}

}  // namespace ld
