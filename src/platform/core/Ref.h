#pragma once
// Weak references to scene objects and components: a reference to something destroyed reads as
// none, wherever it is kept (a field, a list, a pending call).
#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace ld {

struct Liveness {
    bool alive = true;
};

// Base of everything a Ref can name. Destruction flips the shared flag before the memory goes.
class Lifetime {
public:
    Lifetime() : life_(std::make_shared<Liveness>()) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    virtual ~Lifetime() { life_->alive = false; }

    bool alive() const noexcept { return life_->alive; }
    const std::shared_ptr<Liveness>& liveness() const noexcept { return life_; }

protected:
    void mark_destroyed() noexcept { life_->alive = false; }

private:
    std::shared_ptr<Liveness> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? p->liveness() : nullptr) {}
    Ref(T& p) : Ref(&p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const noexcept { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const noexcept {
        T* p = get();
        assert(p && "dereferencing a reference to nothing");
        return p;
    }
    T& operator*() const noexcept { return *operator->(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    void reset() noexcept {
        ptr_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) noexcept { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.get() == nullptr; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<Liveness> life_;
};

// Ref to a component found by dynamic type; none when the object carries no such component.
template <class T, class U>
Ref<T> ref_cast(const Ref<U>& r) {
    return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace ld
