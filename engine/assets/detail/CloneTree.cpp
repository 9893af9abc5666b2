/*
 * Copies an object tree in two passes that share one CopyContext. The first builds objects,
 * transforms and components and maps each original to its copy; the second copies the reflected
 * fields, when every target inside the tree is already known to the map. An exception in either
 * pass destroys the partial copy through its owning pointer.
 */
#include "engine/assets/detail/CloneTree.h"

#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/GameObject.h"

namespace engine::detail {

namespace {
// Work noted by the first pass for the second. The pointers are not owning; both trees must
// outlive the list.
struct CopiedComponent {
    const TypeInfo* type;
    const Component* original;
    Component* copy;
};

// Adds an object's own components before it descends into its children, so `components` lists
// parents ahead of their descendants.
std::unique_ptr<GameObject> CopyStructure(const GameObject& original, const TypeRegistry& types,
                                          CopyContext& copies, std::vector<CopiedComponent>& components) {
    auto copy = GameObject::Create(original.Name());
    copies.Map(&original, copy.get());
    copy->SetActive(original.ActiveSelf());
    copy->SetLayer(original.Layer());
    const Transform& from = original.GetTransform();
    Transform& to = copy->GetTransform();
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    for (const auto& component : original.Components()) {
        const TypeInfo* type = types.Find(std::type_index(typeid(*component)));
        // Data assets are registered too but have no component factory, hence the second test.
        if (type == nullptr || !type->createComponent) {
            throw InvalidOperationError("cannot copy " + component->Describe() +
                                        ": its type is not registered");
        }
        // The component starts with its default field values; only its enabled state is set before
        // the second pass.
        Component& added = copy->AddComponent(type->createComponent(), InternTypeName(type->name));
        added.SetEnabled(component->Enabled());
        copies.Map(component.get(), &added);
        components.push_back({type, component.get(), &added});
    }
    for (const auto& child : original.Children()) {
        copy->AddChild(CopyStructure(*child, types, copies, components));
    }
    return copy;
}
}  // namespace

std::unique_ptr<GameObject> CloneTree(const GameObject& original, const TypeRegistry& types,
                                      CopyContext& copies) {
    std::vector<CopiedComponent> components;
    std::unique_ptr<GameObject> copy = CopyStructure(original, types, copies, components);
    // Fields after the whole structure exists, so references can be remapped into it.
    for (const CopiedComponent& c : components) {
        c.type->CopyFields(*c.copy, *c.original, copies);
    }
    return copy;
}

}  // namespace engine::detail
