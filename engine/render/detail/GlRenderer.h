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
    /// Samples of the renderer's own multisampled target; 0 draws straight to the window.
    int msaaSamples = 0;
    int shadowMapSize = 2048;
    /// The shadow map is redrawn at most every n-th frame, and only when it would change.
    int shadowInterval = 1;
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

    /// Redraws the shadow map when the light's box or a caster moved since it was drawn, at most
    /// every frame.shadowInterval frames; the meshes then use the box the map was drawn with.
    void UpdateShadowMap(const FrameInput& frame, const Matrix4x4& lightViewProj);
    void DrawShadowMap(const FrameInput& frame, const Matrix4x4& lightViewProj);
    void ResizeShadowMap(int size);
    /// Binds the multisampled target of the frame's size (made or remade as needed).
    void BindMultisampleTarget(const FrameInput& frame);
    void ResolveMultisampleTarget(const FrameInput& frame);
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
    int _shadowSize = 0;
    // What the shadow map holds: the light box it was drawn with and a digest of the light box and
    // the casters' poses then; frames since it was drawn.
    Matrix4x4 _shadowViewProj;
    std::uint64_t _shadowDigest = 0;
    bool _shadowValid = false;
    int _framesSinceShadow = 0;
    unsigned _msaaFbo = 0;
    unsigned _msaaColor = 0;
    unsigned _msaaDepth = 0;
    int _msaaWidth = 0;
    int _msaaHeight = 0;
    int _msaaSamples = 0;
    unsigned _whiteTexture = 0;
    unsigned _dotTexture = 0;
    std::vector<GpuMesh> _meshes;
    std::unordered_map<const Texture*, CachedTexture> _textures;
};

}  // namespace engine::detail
