#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

/// Identifies a handler added as a callable, for `Event::Remove(HandlerId)`.
using HandlerId = std::uint64_t;

/// A multicast event, raised synchronously; handlers run in subscription order. A handler added
/// twice runs twice; removing one that is not subscribed does nothing; a raise walks a snapshot of
/// the handlers, so handlers may subscribe or unsubscribe while it runs (changes apply to the next
/// raise). An exception from a handler ends the raise and reaches the raiser.
template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    /// Adds a callable; the returned id removes it again.
    HandlerId Add(Callback callback) { return Insert(std::move(callback), nullptr, {}); }

    /// Adds `object->method`; `Remove(object, method)` removes the latest such subscription.
    template <class T>
    void Add(T* object, void (T::*method)(Args...)) {
        Insert([object, method](Args... args) { (object->*method)(args...); }, object, MethodKey(method));
    }
    template <class T>
    void Add(const T* object, void (T::*method)(Args...) const) {
        Insert([object, method](Args... args) { (object->*method)(args...); }, object, MethodKey(method));
    }

    template <class T>
    void Remove(T* object, void (T::*method)(Args...)) {
        EraseLast([&](const Entry& e) { return e.object == object && e.method == MethodKey(method); });
    }
    template <class T>
    void Remove(const T* object, void (T::*method)(Args...) const) {
        EraseLast([&](const Entry& e) { return e.object == object && e.method == MethodKey(method); });
    }
    void Remove(HandlerId id) {
        EraseLast([&](const Entry& e) { return e.id == id; });
    }
    void Clear() { _entries.reset(); }

    /// Raises the event; a raise with no subscriber does nothing.
    void operator()(Args... args) const { Raise(args...); }
    void Raise(Args... args) const {
        std::shared_ptr<const std::vector<Entry>> snapshot = _entries;
        if (!snapshot) {
            return;
        }
        for (const Entry& entry : *snapshot) {
            entry.callback(args...);
        }
    }

    std::size_t Count() const { return _entries ? _entries->size() : 0; }
    bool Empty() const { return Count() == 0; }

private:
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;
    struct Entry {
        HandlerId id;
        Callback callback;
        const void* object;
        Key method;
    };

    template <class M>
    static Key MethodKey(M method) {
        static_assert(sizeof(M) <= sizeof(Key), "member function pointer larger than expected");
        Key key{};
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }

    HandlerId Insert(Callback callback, const void* object, Key method) {
        auto next = _entries ? std::make_shared<std::vector<Entry>>(*_entries)
                             : std::make_shared<std::vector<Entry>>();
        HandlerId id = ++_lastId;
        next->push_back({id, std::move(callback), object, method});
        _entries = std::move(next);
        return id;
    }

    template <class Pred>
    void EraseLast(Pred matches) {
        if (!_entries) {
            return;
        }
        for (auto it = _entries->rbegin(); it != _entries->rend(); ++it) {
            if (matches(*it)) {
                auto next = std::make_shared<std::vector<Entry>>(*_entries);
                next->erase(next->begin() + (std::distance(it, _entries->rend()) - 1));
                _entries = std::move(next);
                return;
            }
        }
    }

    std::shared_ptr<const std::vector<Entry>> _entries;
    HandlerId _lastId = 0;
};

}  // namespace engine
