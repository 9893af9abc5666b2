#pragma once

#include <cstdint>
#include <memory>

namespace engine {

/// Base of everything that lives in a scene and can be destroyed: game objects and components.
/// Carries a process-unique id and the life token that weak references (`Ref<T>`) watch.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    /// Unique for the life of the process; never reused.
    std::uint64_t InstanceId() const { return _instanceId; }
    /// Expires when this object is deleted; `Ref<T>` reads missing from then on.
    std::weak_ptr<const void> LifeToken() const { return _lifeToken; }

protected:
    Object();

private:
    std::uint64_t _instanceId;
    std::shared_ptr<const void> _lifeToken;
};

}  // namespace engine
