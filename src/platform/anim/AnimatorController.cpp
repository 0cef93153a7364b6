/*
 * Turns JSON text, an already parsed value or a named .json file into a controller whose
 * conditions and transitions refer to parameters and states by index. The three ways in meet in
 * from_json, which runs one reader over the document and hands out a controller only if that
 * reader noted no problem. Names are resolved while reading, so parameters and states have to be
 * in place before the transitions that mention them. The reader carries on after a mistake, so
 * that one load reports as many of them as it can, joined into a single error.
 */
#include "platform/anim/AnimatorController.h"

#include <nlohmann/json.hpp>

#include "platform/io/JsonValues.h"

namespace ld {

using Json = nlohmann::ordered_json;

namespace {

using json_values::describe;
using json_values::read_float;
using json_values::read_int;
using json_values::text_or;

// Used for names inside messages; quotes already in the text are not escaped.
std::string in_quotes(const std::string& s) {
    return "\"" + s + "\"";
}

// Notes a problem for each field of `j` that is not in `keys`, so a misspelt field is reported
// instead of being silently ignored. "note" is accepted everywhere as room for an author's remark.
// `j` must be an object, which the callers check first, because it.key() throws on other values
// such as arrays.
bool only_keys(const Json& j, std::initializer_list<const char*> keys, const std::string& at,
               const char* what, std::vector<std::string>& problems) {
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = it.key() == "note";
        for (const char* k : keys) known |= it.key() == k;
        if (!known) {
            problems.push_back(at + "." + it.key() + ": " + what + " have no such field");
            ok = false;
        }
    }
    return ok;
}

// Fills `c` from one document. The members are references to the caller's objects, so a reader
// must not outlive the call that made it. `c` may be left half filled after a problem; from_json
// then throws it away.
struct ControllerReader {
    Assets& assets;
    std::string where;
    // Shared with the caller, which takes an empty list to mean success. Whatever makes the reader
    // skip an entry has to leave a message here, or the entry would vanish unnoticed.
    std::vector<std::string>& problems;
    AnimatorController& c;

    void problem(const std::string& at, const std::string& what) {
        problems.push_back(at + ": " + what);
    }
    // Notes the problem; false, for `ok = fail(...)`.
    bool fail(const std::string& at, const std::string& what) {
        problem(at, what);
        return false;
    }

    // Appends the parameters in file order, and the position each gets in c.parameters is the
    // index that conditions store.
    void read_parameters(const Json& list) {
        if (!list.is_array())
            return problem("parameters", "expected a list of {\"name\", \"type\"}");
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& p = list[i];
            const std::string at = "parameters[" + std::to_string(i) + "]";
            // The order of these tests matters: operator[] on a const value needs the key to
            // exist, and get<std::string> throws on anything but a string.
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string() ||
                p["name"].get<std::string>().empty()) {
                problem(at,
                        "expected {\"name\": \"open\", \"type\": \"bool\"}, found " + describe(p));
                continue;
            }
            only_keys(p, {"name", "type", "default"}, at, "parameters", problems);
            AnimatorParameter param;
            param.name = p["name"].get<std::string>();
            // A parameter without a type is a bool. Any other text than the four known types, the
            // "?" fallback included, ends in the error branch, which can use *type_value because a
            // missing type never gets that far.
            const Json* type_value = json_values::find(p, "type");
            const std::string type = type_value ? text_or(p, "type", "?") : "bool";
            if (type == "bool")
                param.type = AnimatorParameter::Type::Bool;
            else if (type == "trigger")
                param.type = AnimatorParameter::Type::Trigger;
            else if (type == "float")
                param.type = AnimatorParameter::Type::Float;
            else if (type == "int")
                param.type = AnimatorParameter::Type::Int;
            else {
                problem(at + ".type",
                        "expected \"bool\", \"trigger\", \"float\" or \"int\", found " +
                            describe(*type_value));
                continue;
            }
            // Defaults are kept as a double whatever the type: true becomes 1.0, false 0.0. The
            // value has to match the declared type, so 2.0 is refused for an int because it is not
            // written as a whole number. A trigger matches none of the cases, so giving it a
            // default is a problem.
            if (auto d = p.find("default"); d != p.end()) {
                float f = 0.0f;
                int i = 0;
                if (param.type == AnimatorParameter::Type::Bool && d->is_boolean())
                    param.default_value = d->get<bool>() ? 1.0 : 0.0;
                else if (param.type == AnimatorParameter::Type::Float && read_float(*d, f))
                    param.default_value = f;
                else if (param.type == AnimatorParameter::Type::Int && d->is_number_integer() &&
                         read_int(*d, i))
                    param.default_value = i;
                else
                    problem(at + ".default", "does not fit a " + type + ": " + describe(*d));
            }
            // find_parameter returns the first match, so a second parameter of the same name could
            // never be reached by name.
            if (c.find_parameter(param.name) >= 0) {
                problem(at, "a second parameter named " + in_quotes(param.name));
                continue;
            }
            c.parameters.push_back(std::move(param));
        }
    }

    // Appends the states in file order; transitions refer to them by that index. Nothing may
    // reorder or remove states afterwards, or those indices would point at the wrong state.
    void read_states(const Json& list) {
        if (!list.is_array() || list.empty()) return problem("states", "expected a list of states");
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& s = list[i];
            std::string at = "states[" + std::to_string(i) + "]";
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string() ||
                s["name"].get<std::string>().empty()) {
                problem(at, "expected {\"name\": \"open\", \"clip\": ...}, found " + describe(s));
                continue;
            }
            AnimatorState state;
            state.name = s["name"].get<std::string>();
            // From here on messages carry the name as well as the position, as in: states[2]
            // "open".speed.
            at += " " + in_quotes(state.name);
            only_keys(s, {"name", "clip", "speed"}, at, "states", problems);
            // A clip is either the name of an asset, loaded through `assets`, or an object that
            // describes the clip in place. Null counts the same as leaving the field out.
            if (auto clip = s.find("clip"); clip != s.end()) {
                std::string err;
                if (clip->is_string()) {
                    state.clip = assets.load<AnimationClip>(clip->get<std::string>(), &err);
                    if (!state.clip) problem(at + ".clip", err);
                } else if (clip->is_object()) {
                    state.clip = AnimationClip::from_json(*clip, at + ".clip", err);
                    // Pushed without a prefix, unlike the loaded clip above, because from_json was
                    // already given the place of the clip for its messages.
                    if (!state.clip) problems.push_back(err);
                } else if (!clip->is_null()) {
                    problem(at + ".clip",
                            "expected the name of a clip or a clip, found " + describe(*clip));
                }
            }
            if (auto sp = s.find("speed"); sp != s.end()) {
                // Speed 0 is allowed and negative speeds are refused. On a bad value the state
                // keeps its default of 1, which matters only for reading on, since the problem
                // already dooms the controller.
                float speed = 0.0f;
                if (read_float(*sp, speed) && speed >= 0.0f)
                    state.speed = speed;
                else
                    problem(at + ".speed", "expected a speed of 0 or more, found " + describe(*sp));
            }
            if (c.find_state(state.name) >= 0) {
                problem(at, "a second state named " + in_quotes(state.name));
                continue;
            }
            c.states.push_back(std::move(state));
        }
    }

    // Fills `cond` and returns true, or notes a problem and returns false, in which case `cond`
    // may be partly written and must not be used. Which fields are allowed depends on the
    // parameter's type, so the parameter is looked up first.
    bool read_condition(const Json& j, AnimatorCondition& cond, const std::string& at) {
        if (!j.is_object() || !j.contains("parameter") || !j["parameter"].is_string()) {
            problem(at, "expected {\"parameter\": \"open\", \"is\": true}, found " + describe(j));
            return false;
        }
        // Only reports unknown fields; the result is not needed because the noted problem is
        // enough to refuse the controller.
        only_keys(j, {"parameter", "is", "greater", "less", "equals", "notEquals"}, at,
                  "conditions", problems);
        const std::string name = j["parameter"].get<std::string>();
        // This works only once the parameters have been read. The index found here is what the
        // condition keeps in place of the name.
        cond.parameter = c.find_parameter(name);
        if (cond.parameter < 0) {
            problem(at + ".parameter", "no parameter " + in_quotes(name));
            return false;
        }
        const auto type = c.parameters[static_cast<size_t>(cond.parameter)].type;
        using Mode = AnimatorCondition::Mode;
        using Type = AnimatorParameter::Type;
        // A trigger can only be tested for being set, so there is nothing to choose besides the
        // parameter.
        if (type == Type::Trigger) {
            if (j.size() > 1)
                problem(at, "a trigger condition is just {\"parameter\": " + in_quotes(name) + "}");
            cond.mode = Mode::IsTrue;
            return j.size() == 1;
        }
        // {"parameter": "open"} alone means the same as "is": true; only "is": false gives
        // IsFalse.
        if (type == Type::Bool) {
            const auto is = j.find("is");
            if (j.size() > 2 || (is != j.end() && !is->is_boolean()) ||
                (is == j.end() && j.size() > 1)) {
                problem(at, "a bool condition is {\"parameter\": " + in_quotes(name) +
                                ", \"is\": true or false}");
                return false;
            }
            cond.mode = (is == j.end() || is->get<bool>()) ? Mode::IsTrue : Mode::IsFalse;
            return true;
        }
        const std::pair<const char*, Mode> modes[] = {{"greater", Mode::Greater},
                                                      {"less", Mode::Less},
                                                      {"equals", Mode::Equals},
                                                      {"notEquals", Mode::NotEquals}};
        // Counts the comparisons present, because a condition holds one mode and one threshold.
        // With "greater": 2 and "less": 5 together it reaches 2 and the condition is refused; such
        // a range takes two conditions on the same parameter, as all conditions of a transition
        // must hold.
        int found = 0;
        for (const auto& [key, mode] : modes)
            if (auto v = j.find(key); v != j.end()) {
                ++found;
                // Equality is kept for ints, since a float that changes in small steps may never
                // hit a given value exactly.
                if (type == Type::Float && (mode == Mode::Equals || mode == Mode::NotEquals)) {
                    problem(at + "." + key,
                            "a float parameter compares with \"greater\" or \"less\"");
                    return false;
                }
                if (!v->is_number() || (type == Type::Int && !v->is_number_integer())) {
                    problem(at + "." + key, std::string("expected a") +
                                                (type == Type::Int ? " whole" : "") +
                                                " number, found " + describe(*v));
                    return false;
                }
                cond.mode = mode;
                // The threshold is a double for both types, which holds every 32-bit int exactly,
                // so Equals and NotEquals on ints lose nothing.
                cond.threshold = v->get<double>();
            }
        if (found != 1) {
            problem(
                at,
                "a number condition has one of \"greater\", \"less\", \"equals\", \"notEquals\"");
            return false;
        }
        return true;
    }

    // Checks every part of a transition before filing it, collecting the outcome in `ok`, so that
    // one entry can report several mistakes. Only a transition without any is added to the
    // controller and to the list of the state it leaves.
    void read_transitions(const Json& list) {
        if (!list.is_array()) return problem("transitions", "expected a list of transitions");
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& j = list[i];
            const std::string at = "transitions[" + std::to_string(i) + "]";
            if (!j.is_object() || !j.contains("from") || !j["from"].is_string() ||
                !j.contains("to") || !j["to"].is_string()) {
                problem(
                    at,
                    "expected {\"from\": \"state\" or \"any\", \"to\": \"state\", ...}, found " +
                        describe(j));
                continue;
            }
            only_keys(j, {"from", "to", "conditions", "exitTime", "duration", "toSelf"}, at,
                      "transitions", problems);
            AnimatorTransition t;
            bool ok = true;
            const std::string from = j["from"].get<std::string>(), to = j["to"].get<std::string>();
            // "any" is not looked up as a state; t.from then keeps its default, kAnyState.
            if (from != "any") {
                t.from = c.find_state(from);
                // A failed lookup gives -1, the same value as kAnyState. Clearing `ok` is what
                // stops a misspelt state from being filed as a transition from any state.
                if (t.from < 0) ok = fail(at + ".from", "no state " + in_quotes(from));
            }
            t.to = c.find_state(to);
            if (t.to < 0) ok = fail(at + ".to", "no state " + in_quotes(to));
            if (auto conds = j.find("conditions"); conds != j.end()) {
                if (!conds->is_array()) {
                    ok = false;
                    problem(at + ".conditions", "expected a list of conditions");
                } else {
                    for (size_t k = 0; k < conds->size(); ++k) {
                        AnimatorCondition cond;
                        if (read_condition((*conds)[k], cond,
                                           at + ".conditions[" + std::to_string(k) + "]"))
                            t.conditions.push_back(cond);
                        else
                            ok = false;
                    }
                }
            }
            if (auto e = j.find("exitTime"); e != j.end()) {
                // This is in lengths of the clip, not seconds: 0.5 is halfway through, and 2 is
                // after two rounds. Leaving the field out differs from 0 only in that the optional
                // stays empty, which the check for a missing trigger of the transition below
                // relies on.
                float exit = 0.0f;
                if (read_float(*e, exit) && exit >= 0.0f)
                    t.exit_time = exit;
                else
                    ok = fail(at + ".exitTime",
                              "expected a normalised time of 0 or more, found " + describe(*e));
            }
            if (auto d = j.find("duration"); d != j.end()) {
                float duration = 0.0f;
                if (read_float(*d, duration) && duration >= 0.0f)
                    t.duration = duration;
                else
                    ok = fail(at + ".duration", "expected seconds, found " + describe(*d));
            }
            // From a named state the target is already explicit, so the field is taken only
            // together with "any", and there even "toSelf": false is accepted.
            if (auto s = j.find("toSelf"); s != j.end()) {
                if (s->is_boolean() && from == "any")
                    t.to_self = s->get<bool>();
                else
                    ok = fail(at + ".toSelf",
                              "only a transition from \"any\" takes toSelf true or false");
            }
            // With neither there would be nothing for the transition to wait for. The test is
            // skipped after other mistakes, because a refused condition leaves the list empty and
            // would bring a misleading second message.
            if (ok && t.conditions.empty() && !t.exit_time) {
                ok = false;
                problem(at, "a transition needs conditions, an exit time or both");
            }
            if (!ok) continue;
            // Taken before the push_back below, so it is the position the transition is about to
            // get. Indices are appended as the file is read, which keeps both kinds of list in
            // file order.
            const int index = static_cast<int>(c.transitions.size());
            if (t.from == AnimatorTransition::kAnyState)
                c.any_state_transitions.push_back(index);
            else
                c.states[static_cast<size_t>(t.from)].transitions.push_back(index);
            c.transitions.push_back(std::move(t));
        }
    }

    // Fetches the sections by name in a fixed order, so their order in the file does not matter:
    // parameters and states first, then the default state and the transitions that look them up.
    void read(const Json& j) {
        if (!j.is_object())
            return problem("controller", "expected {\"parameters\", \"states\", \"transitions\"}");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k != "parameters" && k != "states" && k != "transitions" && k != "defaultState" &&
                k != "note")
                problem(k, "controllers have no such field");
        }
        if (auto p = j.find("parameters"); p != j.end()) read_parameters(*p);
        if (auto s = j.find("states"); s != j.end())
            read_states(*s);
        else
            problem("states", "a controller needs at least one state");
        if (auto d = j.find("defaultState"); d != j.end()) {
            // Without this field the controller starts in state 0, the first one in the file. A
            // value that is not a string is treated like an unknown name.
            c.default_state = d->is_string() ? c.find_state(d->get<std::string>()) : -1;
            if (c.default_state < 0) {
                problem("defaultState", "no state " + describe(*d));
                c.default_state = 0;
            }
        }
        if (auto t = j.find("transitions"); t != j.end()) read_transitions(*t);
    }
};

// Puts "; " between the parts and nothing before the first, so two problems read as: a; b.
std::string join(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) s += (s.empty() ? "" : "; ") + p;
    return s;
}

}  // namespace

// Searches from the front and compares exactly, case included. The result is -1 when nothing
// matches, so callers must test it before using it as an index.
int AnimatorController::find_parameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Works like find_parameter. Names are unique in a controller that loaded, so the first match is
// the only one.
int AnimatorController::find_state(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// `error` is written only on failure, and then holds `where` followed by every problem noted. On
// failure the controller is dropped with the pointer, so callers never see a partly read one.
std::shared_ptr<AnimatorController> AnimatorController::from_json(Assets& assets, const Json& json,
                                                                  const std::string& where,
                                                                  std::string& error) {
    auto c = std::make_shared<AnimatorController>();
    std::vector<std::string> problems;
    ControllerReader reader{assets, where, problems, *c};
    reader.read(json);
    if (!problems.empty()) {
        error = where + ": " + join(problems);
        return nullptr;
    }
    return c;
}

// For text already in memory. A syntax error stops here with its own message, since there is no
// document to look for further problems in.
std::shared_ptr<AnimatorController> AnimatorController::parse(Assets& assets, std::string_view text,
                                                              const std::string& where,
                                                              std::string& error) {
    Json j;
    std::string err;
    if (!parse_json_text(text, j, err)) {
        error = where + ": " + err;
        return nullptr;
    }
    return from_json(assets, j, where, error);
}

// Resolves the name to a path, which then serves as `where`, so that messages point at the actual
// file and not at the name asked for.
std::shared_ptr<AnimatorController> AnimatorController::load_asset(Assets& assets,
                                                                   std::string_view name,
                                                                   std::string& error) {
    const auto path = assets.resolve(name, {".json"});
    if (!path) {
        error = "no animator controller \"" + std::string(name) + "\" (looked for " +
                std::string(name) + ".json)";
        return nullptr;
    }
    Json j;
    if (!read_json_file(*path, j, error)) return nullptr;
    return from_json(assets, j, *path, error);
}

}  // namespace ld
