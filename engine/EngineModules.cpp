#include "engine/EngineModules.h"

#include "engine/anim/AnimModule.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/nav/NavModule.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/puppet/PuppetModule.h"
#include "engine/render/RenderService.h"
#include "engine/ui/EventSystem.h"

namespace engine {

void InstallModules(Engine& engine) {
    // One line per module, in dependency order: physics before navigation and puppets, render
    // before UI. Each module's Install registers its types and hooks its frame phases.
    InstallPhysics(engine);
    InstallNavigation(engine);
    InstallAnimation(engine);
    InstallPuppet(engine);
    InstallNet(engine);
    InstallPlatform(engine);
    InstallInput(engine);
    InstallRender(engine);
    InstallUi(engine);
    InstallAudio(engine);
    (void)engine;
}

}  // namespace engine
