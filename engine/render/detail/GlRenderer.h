#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"

namespace engine::detail {

/// Everything one frame draws.
struct FrameInput {
    int width = 0;
    int height = 0;
    const Camera* camera = nullptr;
    const Light* light = nullptr;
    /// Shadows where the light casts them (graphics quality).
    bool shadows = true;
    /// Every n-th particle is drawn (graphics quality); 1 draws all.
    int particleStride = 1;
    RenderSettings::Values settings;
    const std::vector<MeshRenderer*>* renderers = nullptr;
    const std::vector<ParticleSystem*>* particles = nullptr;
    const DrawList2D* overlay = nullptr;
};

/// The OpenGL 3.3 core forward renderer: shadow map, sky, lit and unlit meshes with fog,
/// particles, then the screen-space overlay. Needs a current GL context for its whole life.
class GlRenderer {
public:
    /// Throws InvalidOperationError when a shader does not build.
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void RenderFrame(const FrameInput& frame);
    /// The pixels of the frame just rendered where a renderer with a see-through colour shows,
    /// itself or through what hides it. Draws over the back buffer: call after reading it.
    long CountSeeThroughPixels(int width, int height);
    /// The back buffer as RGBA rows from the top.
    std::vector<std::uint8_t> ReadPixels(int width, int height) const;

private:
    struct GpuMesh {
        unsigned vao = 0;
        unsigned vbo = 0;
        unsigned ebo = 0;
        int indexCount = 0;
    };
    struct CachedTexture {
        std::weak_ptr<const Texture> source;
        unsigned name = 0;
    };

    void DrawShadowMap(const FrameInput& frame, const Matrix4x4& lightViewProj);
    void DrawSky(const FrameInput& frame, const Matrix4x4& viewProj);
    void DrawMeshes(const FrameInput& frame, const Matrix4x4& viewProj, const Matrix4x4& lightViewProj);
    void DrawParticles(const FrameInput& frame, const Matrix4x4& viewProj);
    void DrawSeeThrough(const FrameInput& frame, const Matrix4x4& viewProj);
    void DrawOverlay(const FrameInput& frame);
    void DrawColorVertices(const std::vector<float>& vertices, unsigned texture);
    unsigned TextureName(const std::shared_ptr<const Texture>& texture);
    void PurgeTextures();

    unsigned _meshProgram = 0;
    unsigned _depthProgram = 0;
    unsigned _skyProgram = 0;
    unsigned _colorProgram = 0;
    unsigned _emptyVao = 0;
    unsigned _streamVao = 0;
    unsigned _streamVbo = 0;
    unsigned _shadowFbo = 0;
    unsigned _shadowTexture = 0;
    unsigned _whiteTexture = 0;
    unsigned _dotTexture = 0;
    std::vector<GpuMesh> _meshes;
    std::unordered_map<const Texture*, CachedTexture> _textures;
};

}  // namespace engine::detail
