/*
 * Makes animation available to an engine: it registers the animator component and its update mode
 * enum for scene files, adds parsers for clip and controller assets by file suffix, and installs
 * the system service.
 */
#include "engine/anim/AnimModule.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/detail/AnimatorSystem.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"

namespace engine {

void InstallAnimation(Engine& engine) {
    auto& system = engine.GetService<detail::AnimatorSystem>();
    // The registered animator type marks an earlier call; types and loaders are then not
    // registered again, but the system's Install still runs.
    if (engine.Types().Find("engine.Animator") != nullptr) {
        system.Install();
        return;
    }
    TypeRegistry& types = engine.Types();
    types.RegisterEnum<AnimatorUpdateMode>("engine.AnimatorUpdateMode",
                                           {{"Normal", AnimatorUpdateMode::Normal},
                                            {"AnimatePhysics", AnimatorUpdateMode::AnimatePhysics},
                                            {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
    types.Register<Animator>("engine.Animator");
    engine.Assets().RegisterLoader(".clip.json",
                                   [](AssetDatabase&, const std::string& path, const std::string& bytes) {
                                       return AnimationClip::Parse(path, bytes);
                                   });
    // Controller parsing also receives the asset database, while a clip is parsed from its path
    // and bytes alone.
    engine.Assets().RegisterLoader(
        ".controller.json", [](AssetDatabase& assets, const std::string& path, const std::string& bytes) {
            return AnimatorController::Parse(assets, path, bytes);
        });
    system.Install();
}

}  // namespace engine
