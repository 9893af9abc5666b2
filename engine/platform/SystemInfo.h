#pragma once

#include <string>

#include "engine/core/Engine.h"

namespace engine {

/// The device's unique identifier on one engine: a random UUID created once and kept in the file
/// "device-id" of the data folder; without a data folder a random one per engine.
class DeviceIdService : public Service {
public:
    explicit DeviceIdService(Engine& engine);
    const std::string& DeviceId() const { return _id; }

    /// A new random (version 4) UUID in lower-case hex, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
    static std::string NewUuid();
    static bool IsUuid(const std::string& text);

private:
    std::string _id;
};

/// Facts about the device, on the current engine.
class SystemInfo {
public:
    /// The same string on every run with the same data folder.
    static const std::string& DeviceUniqueIdentifier();
};

}  // namespace engine
