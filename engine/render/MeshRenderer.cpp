/*
 * Manages a renderer's shared and own material, and lists the renderer with the RenderService
 * while it is enabled.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderService.h"

namespace engine {

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    _material = std::move(material);
    // Drops the own copy, which DrawnMaterial would otherwise still prefer over the new shared
    // material.
    _instance.reset();
}

Material& MeshRenderer::GetMaterial() {
    if (!_instance) {
        // Later edits to the shared material do not reach this copy; without a shared one it
        // starts from a default Material.
        _instance = _material ? std::make_shared<Material>(*_material) : std::make_shared<Material>();
    }
    return *_instance;
}

void MeshRenderer::OnEnable() {
    Engine::Current().GetService<RenderService>().Add(*this);
}

void MeshRenderer::OnDisable() {
    Engine::Current().GetService<RenderService>().Remove(*this);
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& type) {
    type.Field("_mesh", &MeshRenderer::_mesh)
        .Field("_material", &MeshRenderer::_material)
        .Field("_castShadows", &MeshRenderer::_castShadows)
        .Field("_color", &MeshRenderer::_color)
        .Field("_seeThrough", &MeshRenderer::_seeThrough);
}

}  // namespace engine
