/*
 * Asks for each service once, because a service is built when first requested.
 */
#include "engine/platform/Platform.h"

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/SocialSdk.h"

namespace engine {

void InstallPlatform(Engine& engine) {
    engine.GetService<ApplicationService>();
    engine.GetService<SocialSdk>();
}

}  // namespace engine
