/*
 * Copies an object tree and puts the copy in a scene. The entry points clone with
 * detail::CloneTree, using a fresh CopyContext for each call, adjust the unattached copy if they
 * have to, and hand its ownership to Place, which picks the scene. Changes to the copy belong
 * before Place, since joining a scene may wake it.
 */
#include "engine/assets/Instantiate.h"

#include "engine/assets/Reflection.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/assets/detail/CloneTree.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// The parent decides the scene. Without a parent the active scene takes the copy; with no active
// scene either, this throws and the unique_ptr frees the copy.
GameObject& Place(std::unique_ptr<GameObject> copy, Transform* parent) {
    Engine& engine = Engine::Current();
    if (parent != nullptr) {
        Scene* scene = parent->GetGameObject().GetScene();
        if (scene == nullptr) {
            return parent->GetGameObject().AddChild(std::move(copy));
        }
        return scene->Adopt(std::move(copy), &parent->GetGameObject());
    }
    Scene* active = engine.Scenes().ActiveScene();
    if (active == nullptr) {
        throw InvalidOperationError("Instantiate without a parent needs an active scene");
    }
    return active->Adopt(std::move(copy));
}
}  // namespace

GameObject& Instantiate(const GameObject& original, Transform* parent) {
    CopyContext copies;
    return Place(detail::CloneTree(original, Engine::Current().Types(), copies), parent);
}

GameObject& InstantiateInactive(const GameObject& original, Transform* parent) {
    CopyContext copies;
    std::unique_ptr<GameObject> copy = detail::CloneTree(original, Engine::Current().Types(), copies);
    // Set before Place, so the copy is already inactive when the scene adopts it.
    copy->SetActive(false);
    return Place(std::move(copy), parent);
}

GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    CopyContext copies;
    std::unique_ptr<GameObject> copy = detail::CloneTree(original, Engine::Current().Types(), copies);
    // Posed before it wakes, so Awake already sees the final pose.
    GameObject* parentObject = parent != nullptr ? &parent->GetGameObject() : nullptr;
    if (parentObject != nullptr) {
        const Transform& p = parentObject->GetTransform();
        // The pose is given in world space but stored relative to the parent: under an unrotated,
        // unscaled parent at x = 10, world x = 12 becomes local x = 2.
        copy->GetTransform().SetLocalPosition(p.InverseTransformPoint(position));
        copy->GetTransform().SetLocalRotation(p.Rotation().Inverse() * rotation);
    } else {
        copy->GetTransform().SetLocalPosition(position);
        copy->GetTransform().SetLocalRotation(rotation);
    }
    return Place(std::move(copy), parent);
}

}  // namespace engine
