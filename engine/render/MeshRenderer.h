#pragma once

#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

/// The built-in meshes, each about one metre across, centred on the object (the plane is 10 m
/// square, facing up; the quad is 1 m, facing -Z towards a default camera).
enum class PrimitiveMesh { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

/// Draws one primitive mesh with a material at its object's transform.
class MeshRenderer : public Component {
public:
    PrimitiveMesh Mesh() const { return _mesh; }
    void SetMesh(PrimitiveMesh mesh) { _mesh = mesh; }
    /// The material shared with every renderer naming the same asset; null draws plain white.
    const std::shared_ptr<Material>& SharedMaterial() const { return _material; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    /// This renderer's own material: a copy of the shared one made on first access, so changes
    /// (colour, texture offset) stay on this renderer.
    Material& GetMaterial();
    /// What is drawn: the own copy once made, else the shared material (may be null).
    const Material* DrawnMaterial() const { return _instance ? _instance.get() : _material.get(); }
    bool CastShadows() const { return _castShadows; }
    /// A per-renderer factor on the material's colour (white keeps it), so placeholder
    /// geometry can be coloured without a material asset per colour.
    Color Tint() const { return _color; }
    void SetTint(Color tint) { _color = tint; }
    /// Drawn flat in this colour (blended by its alpha) where other geometry hides the renderer,
    /// so a character stays findable behind others; clear (alpha 0) draws nothing. Renderers
    /// that share a see-through colour do not show through each other.
    Color SeeThrough() const { return _seeThrough; }
    void SetSeeThrough(Color color) { _seeThrough = color; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<MeshRenderer>& type);

private:
    PrimitiveMesh _mesh = PrimitiveMesh::Cube;
    std::shared_ptr<Material> _material;
    bool _castShadows = true;
    Color _color = Color::White();
    Color _seeThrough = Color::Clear();
    std::shared_ptr<Material> _instance;
};

}  // namespace engine
