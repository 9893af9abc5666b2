#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

/// A weak reference to an engine object (or to an interface or part of one). Reads as missing when
/// unset or once its target was deleted; it never dangles. Copyable; comparing compares targets.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// Refers to `target`, which must be an engine object (or null).
    template <class U>
    requires std::is_base_of_v<Object, U> && std::is_convertible_v<U*, T*> Ref(U* target)
        : Ref(target, target) {}
    /// Refers to `target`, a part or interface of `owner`; valid while `owner` lives.
    Ref(T* target, const Object* owner) : _target(target), _owner(owner) {
        if (owner != nullptr && target != nullptr) {
            _token = owner->LifeToken();
        } else {
            _target = nullptr;
            _owner = nullptr;
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get(), other.Owner()) {}

    /// The target, or null when unset or deleted.
    T* Get() const { return _token.expired() ? nullptr : _target; }
    /// The object whose life the reference follows, or null when missing.
    const Object* Owner() const { return _token.expired() ? nullptr : _owner; }
    bool IsMissing() const { return Get() == nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T* _target = nullptr;
    const Object* _owner = nullptr;
    std::weak_ptr<const void> _token;
};

/// A reference to `target`, an interface implemented by an engine object, following that object's
/// life; missing for null or for an implementer that is no engine object.
template <class T>
requires std::is_polymorphic_v<T> Ref<T> RefToInterface(T* target) {
    return Ref<T>(target, dynamic_cast<const Object*>(target));
}

}  // namespace engine
