#pragma once

namespace engine {

class Engine;

/// Sets up the platform services on `engine`: pause and focus delivery, and the social-network
/// SDK's frame hook.
void InstallPlatform(Engine& engine);

}  // namespace engine
