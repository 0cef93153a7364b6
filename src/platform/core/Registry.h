/*
 * Turns C++ member pointers into type-erased descriptions that generic code can use without
 * knowing the class. A registration macro runs a describe function at static initialisation; its
 * builder records, for each field, a key, a shared type description and a function that finds the
 * field inside an instance. To set a field, a caller gets its address from the instance and hands
 * it to the accessors of the field's type. Type descriptions are function-local statics, so they
 * exist whenever registration asks for them and pointers to them stay valid.
 */
#pragma once
// The component registry: every component class declares its scene-settable fields once, with
// the key a file uses, the default (the member's initialiser) and a line of help:
//
//     LD_COMPONENT(Door, c) {
//         c.field("locked", &Door::locked, "A locked door only rattles");
//         c.method("InteractDoor", &Door::InteractDoor);
//     }
//
// The scene loader, the content validator and the inspector all bind from that one list.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace ld {

class World;

// Tells which group of accessors in FieldType is filled in. The scalar kinds have none, so their
// reader has to cast the field's address to the matching C++ type itself.
enum class FieldKind {
    Bool, Int, Float, String, Vec2, Vec3, Vec4, Quat, Color, LayerMask, Enum, Curve,
    ObjectRef, ComponentRef, Asset, Struct, List
};

struct StructInfo;

// How a value of one C++ type is read from and written to a file.
struct FieldType {
    // Accessors that don't belong to this kind stay null, so check the kind before calling one.
    FieldKind kind = FieldKind::Bool;
    std::string name;  // for help and errors: "float", "Camera", "list of Object"
    // ComponentRef: the component of this type on an object, or none.
    Component* (*find_on)(Object&) = nullptr;
    // The class a ComponentRef accepts. All such fields share the name "component", so this is
    // what tells them apart.
    const std::type_info* component_type = nullptr;
    // ObjectRef / ComponentRef.
    void (*set_object)(void* field, Object*) = nullptr;
    // Gives null when the reference is empty or its object has been destroyed.
    Object* (*get_object)(const void* field) = nullptr;
    void (*set_component)(void* field, Component*) = nullptr;
    Component* (*get_component)(const void* field) = nullptr;
    // Asset: load by name through the world's assets.
    std::shared_ptr<const AssetBase> (*load)(Assets&, std::string_view name, std::string& error) = nullptr;
    // Each `field` pointer must be the address of the exact C++ type this description was made
    // for; nothing checks it at run time.
    void (*set_asset)(void* field, std::shared_ptr<const AssetBase>) = nullptr;
    const AssetBase* (*get_asset)(const void* field) = nullptr;
    // Enum: names of the values 0, 1, 2, ...
    std::vector<std::string> enum_names;
    void (*set_enum)(void* field, int) = nullptr;
    int (*get_enum)(const void* field) = nullptr;
    // Struct.
    const StructInfo* struct_info = nullptr;
    // List.
    const FieldType* element = nullptr;
    size_t (*list_size)(const void* field) = nullptr;
    void (*list_resize)(void* field, size_t n) = nullptr;
    // The pointer holds only until the next resize, and `i` must be below the list's size.
    void* (*list_at)(void* field, size_t i) = nullptr;
};

// One named field of a component or struct, tying its key to a shared type description and to its
// place in an instance.
struct FieldInfo {
    std::string key;
    std::string help;
    const FieldType* type = nullptr;
    // For a component's field, `instance` must be a Component* turned into void*; for a struct's
    // field, a pointer to the struct itself. Passing a pointer to the derived component class
    // instead can give a wrong address when Component is not its first base.
    std::function<void*(void* instance)> address;
};

struct StructInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    const FieldInfo* find(std::string_view key) const;
};

using MethodArg = std::variant<std::monostate, int, float, bool, std::string, Object*>;

// A method that can be called by name on a component, with at most one argument.
struct MethodInfo {
    // Same order as the alternatives of MethodArg, so a value equals the variant's index; keep the
    // two in step.
    enum class Arg { None, Int, Float, Bool, String, Object };
    std::string name;
    Arg arg = Arg::None;
    Component::Method plain = nullptr;  // for methods without an argument (scheduled calls)
    // The component must really be of the class that declares the method, since the call casts
    // down without a check.
    std::function<void(Component&, const MethodArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::string help;
    const std::type_info* cpp_type = nullptr;
    // Empty for abstract classes, which are registered and can be found but not created.
    std::function<std::unique_ptr<Component>()> create;
    uint8_t hooks = 0;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* find_field(std::string_view key) const;
    const MethodInfo* find_method(std::string_view name) const;
    const MethodInfo* find_method(Component::Method m) const;
};

// Owns every TypeInfo behind its own pointer, so the addresses that components and callers keep
// survive later registrations.
class Registry {
public:
    static Registry& instance();
    TypeInfo& add(std::string name, const std::type_info& cpp_type);
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(const std::type_info& cpp_type) const;
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }
    // The registered name of a C++ class, or its readable C++ name.
    static std::string name_of(const std::type_info& cpp_type);

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
};

// ---- Field types --------------------------------------------------------------------------

template <class E>
struct EnumNames;  // specialise with LD_ENUM_NAMES to use an enum as a field

// The second parameter lets the specialisations below select whole families of types, such as
// enums or component references, by a condition.
template <class M, class = void>
struct FieldTraits;  // no specialisation: the type cannot be a field

namespace detail {
template <class T>
const FieldType& scalar_type(FieldKind kind, const char* name) {
    // T serves only to give each C++ type its own static; kind and name count on the first call
    // alone.
    static const FieldType t{kind, name};
    return t;
}
}  // namespace detail

#define LD_SCALAR_FIELD(T, KIND, NAME)                                                   \
    template <>                                                                          \
    struct FieldTraits<T> {                                                              \
        static const FieldType& type() { return detail::scalar_type<T>(KIND, NAME); }    \
    };
LD_SCALAR_FIELD(bool, FieldKind::Bool, "bool")
LD_SCALAR_FIELD(int, FieldKind::Int, "int")
LD_SCALAR_FIELD(float, FieldKind::Float, "float")
LD_SCALAR_FIELD(std::string, FieldKind::String, "text")
LD_SCALAR_FIELD(Vec2, FieldKind::Vec2, "vector2")
LD_SCALAR_FIELD(Vec3, FieldKind::Vec3, "vector3")
LD_SCALAR_FIELD(Vec4, FieldKind::Vec4, "vector4")
LD_SCALAR_FIELD(Quat, FieldKind::Quat, "rotation")
LD_SCALAR_FIELD(Color, FieldKind::Color, "colour")
LD_SCALAR_FIELD(LayerMask, FieldKind::LayerMask, "layer mask")
LD_SCALAR_FIELD(Curve, FieldKind::Curve, "curve")
#undef LD_SCALAR_FIELD

template <>
struct FieldTraits<Ref<Object>> {
    static const FieldType& type() {
        static const FieldType t = [] {
            FieldType f{FieldKind::ObjectRef, "Object"};
            // A null object stores an empty reference.
            f.set_object = [](void* p, Object* o) { *static_cast<Ref<Object>*>(p) = Ref<Object>(o); };
            f.get_object = [](const void* p) { return static_cast<const Ref<Object>*>(p)->get(); };
            return f;
        }();
        return t;
    }
};

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static const FieldType& type() {
        static const FieldType t = [] {
            FieldType f{FieldKind::ComponentRef, "component"};
            f.component_type = &typeid(T);
            // Finds the first component that is a T or derived from it and is not awaiting
            // destruction.
            f.find_on = [](Object& o) -> Component* { return o.get_component<T>(); };
            // The checked cast leaves the reference empty when the component is of another class,
            // so the field can't hold a mistyped pointer.
            f.set_component = [](void* p, Component* c) {
                *static_cast<Ref<T>*>(p) = Ref<T>(dynamic_cast<T*>(c));
            };
            f.get_component = [](const void* p) -> Component* { return static_cast<const Ref<T>*>(p)->get(); };
            return f;
        }();
        return t;
    }
};

template <class A>
struct FieldTraits<std::shared_ptr<const A>, std::enable_if_t<std::is_base_of_v<AssetBase, A>>> {
    static const FieldType& type() {
        static const FieldType t = [] {
            FieldType f{FieldKind::Asset, A::kAssetKind};
            f.load = [](Assets& assets, std::string_view name, std::string& error) -> std::shared_ptr<const AssetBase> {
                return assets.load<A>(name, &error);
            };
            // Shares ownership with the given pointer, so the field keeps the asset alive. An
            // asset of another class leaves the field null.
            f.set_asset = [](void* p, std::shared_ptr<const AssetBase> a) {
                *static_cast<std::shared_ptr<const A>*>(p) = std::dynamic_pointer_cast<const A>(a);
            };
            f.get_asset = [](const void* p) -> const AssetBase* {
                return static_cast<const std::shared_ptr<const A>*>(p)->get();
            };
            return f;
        }();
        return t;
    }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const FieldType& type() {
        static const FieldType t = [] {
            FieldType f{FieldKind::Enum, EnumNames<E>::type_name};
            // Position in the list is the value, so the enum has to count up from 0 without gaps
            // for names and values to agree.
            f.enum_names = EnumNames<E>::names();
            // Stores the number as given; one that has a name lies between 0 and enum_names.size()
            // - 1.
            f.set_enum = [](void* p, int v) { *static_cast<E*>(p) = static_cast<E>(v); };
            f.get_enum = [](const void* p) { return static_cast<int>(*static_cast<const E*>(p)); };
            return f;
        }();
        return t;
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static const FieldType& type() {
        static const FieldType t = [] {
            // The name builds on the element's, so nested lists work too: "list of list of float".
            FieldType f{FieldKind::List, "list of " + FieldTraits<T>::type().name};
            f.element = &FieldTraits<T>::type();
            f.list_size = [](const void* p) { return static_cast<const std::vector<T>*>(p)->size(); };
            // Added elements are value-initialised, so structs start with their member defaults;
            // shrinking drops elements from the end.
            f.list_resize = [](void* p, size_t n) { static_cast<std::vector<T>*>(p)->resize(n); };
            // Takes the address of a real element, which std::vector<bool> does not have, so a
            // list of bool cannot be a field.
            f.list_at = [](void* p, size_t i) -> void* { return &(*static_cast<std::vector<T>*>(p))[i]; };
            return f;
        }();
        return t;
    }
};

template <class S>
class StructBuilder;

// A plain struct owned by a component, with fields of its own: give it
//     static void describe(StructBuilder<S>& s);
template <class S>
struct FieldTraits<S, std::void_t<decltype(&S::describe)>> {
    static const FieldType& type() {
        // describe runs once, on first use. A struct must not contain itself, not even through a
        // list, because its description would then be requested again while this static is still
        // being initialised.
        static const StructInfo info = [] {
            StructInfo i{S::kStructName, {}};
            StructBuilder<S> b(i);
            S::describe(b);
            return i;
        }();
        static const FieldType t = [] {
            FieldType f{FieldKind::Struct, S::kStructName};
            // Points at the static above, which lives as long as this description does.
            f.struct_info = &info;
            return f;
        }();
        return t;
    }
};

template <class S>
class StructBuilder {
public:
    explicit StructBuilder(StructInfo& info) : info_(info) {}
    template <class M, class B>
    StructBuilder& field(const char* key, M B::*member, const char* help) {
        // B is deduced apart from S because a pointer to an inherited member carries the base
        // class in its type.
        static_assert(std::is_base_of_v<B, S>);
        info_.fields.push_back(FieldInfo{key, help, &FieldTraits<M>::type(), [member](void* inst) -> void* {
                                             // `inst` must be the address of an S, as list_at or
                                             // the owner's address function returns it for a
                                             // struct.
                                             return &(static_cast<S*>(inst)->*member);
                                         }});
        return *this;
    }

private:
    StructInfo& info_;
};

// ---- Classes ------------------------------------------------------------------------------

template <class C>
class ClassBuilder {
public:
    // Writes straight into the registry's entry, so fields and methods keep the order in which
    // they are declared.
    explicit ClassBuilder(TypeInfo& info) : info_(info) {}

    ClassBuilder& help(const char* text) {
        info_.help = text;
        return *this;
    }

    template <class M, class B>
    ClassBuilder& field(const char* key, M B::*member, const char* help) {
        static_assert(std::is_base_of_v<B, C>, "the field belongs to another class");
        info_.fields.push_back(FieldInfo{key, help, &FieldTraits<M>::type(), [member](void* inst) -> void* {
                                             // Goes through Component first, then down to C, so
                                             // the offset is right even when Component is not C's
                                             // first base.
                                             return &(static_cast<C*>(static_cast<Component*>(inst))->*member);
                                         }});
        return *this;
    }

    template <class B>
    ClassBuilder& method(const char* name, void (B::*m)()) {
        static_assert(std::is_base_of_v<B, C>);
        // The pointer is also kept as a Component method, so find_method can lead from a method
        // pointer back to its name.
        MethodInfo mi{name, MethodInfo::Arg::None, static_cast<Component::Method>(m), nullptr};
        mi.call = [m](Component& c, const MethodArg&) { (static_cast<B&>(c).*m)(); };
        info_.methods.push_back(std::move(mi));
        return *this;
    }

    template <class B, class A>
    ClassBuilder& method(const char* name, void (B::*m)(A)) {
        static_assert(std::is_base_of_v<B, C>);
        using Plain = std::remove_cvref_t<A>;
        // Reference and const are stripped, so a method taking `const std::string&` counts as
        // String. With no plain pointer, it can be found by name only.
        MethodInfo mi{name, arg_kind<Plain>(), nullptr, nullptr};
        // No conversion takes place: an int 3 passed to a float method arrives as 0.0, and a
        // missing object as null. The method is called in either case, so build the variant with
        // the type that `arg` names.
        mi.call = [m](Component& c, const MethodArg& a) {
            if constexpr (std::is_same_v<Plain, Object*>) {
                (static_cast<B&>(c).*m)(std::holds_alternative<Object*>(a) ? std::get<Object*>(a) : nullptr);
            } else {
                (static_cast<B&>(c).*m)(std::holds_alternative<Plain>(a) ? std::get<Plain>(a) : Plain{});
            }
        };
        info_.methods.push_back(std::move(mi));
        return *this;
    }

private:
    template <class A>
    static constexpr MethodInfo::Arg arg_kind() {
        // The final branch depends on A, so its assertion fires only when a method with an
        // unsupported argument type is registered.
        if constexpr (std::is_same_v<A, int>) return MethodInfo::Arg::Int;
        else if constexpr (std::is_same_v<A, float>) return MethodInfo::Arg::Float;
        else if constexpr (std::is_same_v<A, bool>) return MethodInfo::Arg::Bool;
        else if constexpr (std::is_same_v<A, std::string>) return MethodInfo::Arg::String;
        else if constexpr (std::is_same_v<A, Object*>) return MethodInfo::Arg::Object;
        else static_assert(sizeof(A) == 0, "methods take no argument or one int, float, bool, text or Object*");
    }
    TypeInfo& info_;
};

template <class C>
const TypeInfo& register_component(const char* name, void (*describe)(ClassBuilder<C>&)) {
    // The entry is findable by name and type before its fields are described.
    TypeInfo& t = Registry::instance().add(name, typeid(C));
    if constexpr (!std::is_abstract_v<C>) t.create = [] { return std::make_unique<C>(); };
    // Hooks are worked out from the static class here, matching what the templated
    // Object::add_component passes for the same class.
    t.hooks = hooks_of<C>();
    ClassBuilder<C> b(t);
    describe(b);
    return t;
}

}  // namespace ld

// Declares the describe function, registers the class through a static reference, then ends in the
// function's head so that the braces after the macro become its body. T is pasted into identifiers
// and must be a plain name without "::". That name is also the registered one, so two classes of
// the same name in different namespaces would trip the duplicate check.
#define LD_COMPONENT(T, BUILDER)                                                           \
    static void ld_describe_##T(::ld::ClassBuilder<T>&);                                   \
    [[maybe_unused]] static const ::ld::TypeInfo& ld_type_##T =                            \
        ::ld::register_component<T>(#T, &ld_describe_##T);                                 \
    static void ld_describe_##T([[maybe_unused]] ::ld::ClassBuilder<T>& BUILDER)

// Names for an enum used as a field: LD_ENUM_NAMES(MorvekEnum, "Idle", "Follow", "Empty", "Fall")
#define LD_ENUM_NAMES(E, ...)                                                              \
    template <>                                                                            \
    struct ld::EnumNames<E> {                                                              \
        static constexpr const char* type_name = #E;                                       \
        static std::vector<std::string> names() { return {__VA_ARGS__}; }                  \
    }
