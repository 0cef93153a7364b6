/*
 * Stores the component descriptions and finds them by name, C++ type or method pointer. Lookups
 * are linear scans that return null when nothing matches.
 */
#include "platform/core/Registry.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdlib>

namespace ld {

const FieldInfo* StructInfo::find(std::string_view key) const {
    for (const auto& f : fields)
        if (f.key == key) return &f;
    return nullptr;
}

const FieldInfo* TypeInfo::find_field(std::string_view key) const {
    for (const auto& f : fields)
        if (f.key == key) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::find_method(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

const MethodInfo* TypeInfo::find_method(Component::Method p) const {
    // Methods with an argument have no plain pointer; the first test keeps a null `p` from
    // matching them.
    for (const auto& m : methods)
        if (m.plain && m.plain == p) return &m;
    return nullptr;
}

Registry& Registry::instance() {
    // Built on first use, so static initialisers in other source files can register in any order.
    static Registry r;
    return r;
}

TypeInfo& Registry::add(std::string name, const std::type_info& cpp_type) {
    assert(!find(name) && "a component class is registered twice");
    auto t = std::make_unique<TypeInfo>();
    t->name = std::move(name);
    t->cpp_type = &cpp_type;
    types_.push_back(std::move(t));
    // The reference stays valid as the list grows, since each entry has its own allocation.
    return *types_.back();
}

const TypeInfo* Registry::find(std::string_view name) const {
    for (const auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const TypeInfo* Registry::find(const std::type_info& cpp_type) const {
    for (const auto& t : types_)
        if (*t->cpp_type == cpp_type) return t.get();
    return nullptr;
}

std::string Registry::name_of(const std::type_info& cpp_type) {
    if (const TypeInfo* t = instance().find(cpp_type)) return t->name;
    int status = 0;
    // The returned buffer is allocated with malloc and must be freed here.
    char* readable = abi::__cxa_demangle(cpp_type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : cpp_type.name();
    std::free(readable);
    // Drops the namespace: "ld::Door" becomes "Door".
    if (auto p = name.rfind("::"); p != std::string::npos) name = name.substr(p + 2);
    return name;
}

}  // namespace ld
