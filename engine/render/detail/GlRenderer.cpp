/*
 * Draws one frame with OpenGL from a `FrameInput`: sky, meshes with one shadow-casting light,
 * particles, the silhouettes of hidden see-through renderers, then the 2D overlay. `RenderFrame`
 * runs the passes in that order, and the order matters, since the silhouettes need the depth and
 * stencil the meshes leave behind. The passes share GL state (depth mask, scissor, active texture
 * unit), so each puts back what a later pass or the next frame's clear relies on. The shadow map
 * and the uploaded textures live on between frames: the first is redrawn when a digest of its
 * inputs changes, the second are dropped once their source is gone. All of it needs the GL context
 * to be current.
 */
#include "engine/render/detail/GlRenderer.h"

// The GL header and the GLSL version line of the target (desktop GL 3.3 core or WebGL 2), from CMake.
#include <algorithm>
#include <cmath>

#include "GlTarget.h"
#include "engine/core/Errors.h"
#include "engine/core/Transform.h"
#include "engine/render/detail/Primitives.h"

namespace engine::detail {

namespace {

// FNV-1a over raw bytes: a digest of what the shadow map is drawn from.
std::uint64_t Digest(std::uint64_t digest, const void* bytes, std::size_t size) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        // The xor comes before the multiply, so the result depends on the order of the bytes as
        // well as their values. The product wraps at 64 bits, which is well defined for unsigned
        // numbers.
        digest = (digest ^ at[i]) * 1099511628211ull;
    }
    return digest;
}

// The model matrix gives a world position used three ways: for fog distance, for the shadow lookup
// through the light's matrix, and for the screen. The normal has its own matrix because uneven
// scaling would tilt it.
const char* MeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uTilingOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = uNormal * aNormal;
    vUv = aUv * uTilingOffset.xy + uTilingOffset.zw;
    vLight = uLightViewProj * world;
    gl_Position = uViewProj * world;
})";

// `Visibility` averages nine depth comparisons around the texel, so 3 lit samples of 9 give 1/3
// and shadow edges turn soft. Points outside the light's box count as lit. The bias keeps a
// surface from shadowing itself: 0.0008 when it faces the light, rising to 0.004 at a grazing
// angle. Shadow dims only the direct light, never the ambient part. Fog is linear: with a range of
// 40 to 140, a point 90 away is half fog colour. The 0.001 floor avoids dividing by zero when both
// ends are equal.
const char* MeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform sampler2D uShadowMap;
uniform int uLit;
uniform int uShadows;
uniform float uShadowStrength;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
float Visibility(float ndl) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.z > 1.0 || p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0) return 1.0;
    float bias = max(0.004 * (1.0 - ndl), 0.0008);
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            lit += p.z - bias > texture(uShadowMap, p.xy + vec2(x, y) * texel).r ? 0.0 : 1.0;
    return lit / 9.0;
}
void main() {
    vec4 base = uColor * texture(uTexture, vUv);
    vec3 color = base.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        float ndl = max(dot(n, -uLightDir), 0.0);
        float shadow = uShadows == 1 ? 1.0 - uShadowStrength * (1.0 - Visibility(ndl)) : 1.0;
        color = base.rgb * (uAmbient + uLightColor * ndl * shadow);
    }
    if (uFog == 1) {
        float f = clamp((distance(vWorld, uEye) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(color, base.a);
})";

// Reads only the position, so it can draw from the same vertex arrays as the mesh program.
const char* DepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); })";

// Empty because the shadow target has no colour; the depth is written without it.
const char* DepthFragment = R"(
void main() {})";

// Builds one triangle from the vertex number alone: (-1, -1), (3, -1) and (-1, 3). It covers the
// whole screen with no diagonal seam and needs no vertex buffer.
const char* SkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.9999, 1.0);
})";

// Unprojects the pixel on the near and the far plane; the line between the two is the view
// direction. Its upward part picks the colour: the power 0.6 moves away from the horizon quickly,
// so 0.1 already gives about 0.25 of the top colour. Directions below the horizon clamp to the
// horizon colour.
const char* SkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    vec4 a = uInverseViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float t = pow(clamp(dir.y, 0.0, 1.0), 0.6);
    fragColor = vec4(mix(uHorizon, uTop, t), 1.0);
})";

// Shared by particles, the overlay and the see-through count; only `uMatrix` decides whether
// positions are world units, pixels or a unit square.
const char* ColorVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPos, 1.0);
})";

const char* ColorFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); })";

// Shaders keep to what GLSL 3.30 core and GLSL ES 3.00 both accept; only the version line differs.
// ES wants explicit float precision in fragment shaders, and the shadow map's depth needs high.
constexpr const char* ShaderPrologue =
    KNOCKABOUT_GLSL_VERSION "\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;";

// Passes the prologue as the first of two strings because the version line must come before any
// other code. Throws with the driver's log when the source is rejected, after deleting the shader.
unsigned Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    const char* parts[2] = {ShaderPrologue, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw InvalidOperationError(std::string("shader does not compile: ") + log);
    }
    return shader;
}

unsigned Link(const char* vertex, const char* fragment) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader that is still attached is only marked for deletion, so the program keeps working
    // and frees both when it is deleted itself.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        throw InvalidOperationError(std::string("shader program does not link: ") + log);
    }
    return program;
}

// Gives -1 for a name the linked program does not use, and GL silently ignores writes to -1. A
// misspelt uniform therefore shows up as a wrong picture, not as an error.
GLint Uniform(unsigned program, const char* name) {
    return glGetUniformLocation(program, name);
}

// GL_FALSE means no transposing, so the sixteen floats must lie column by column. Like the other
// setters here it writes to the program in use, so `glUseProgram(program)` has to come first.
void SetMatrix(unsigned program, const char* name, const Matrix4x4& m) {
    glUniformMatrix4fv(Uniform(program, name), 1, GL_FALSE, m.m.data());
}

void SetVec3(unsigned program, const char* name, float x, float y, float z) {
    glUniform3f(Uniform(program, name), x, y, z);
}

void SetColor3(unsigned program, const char* name, Color c) {
    SetVec3(program, name, c.r, c.g, c.b);
}

// Leaves the new texture bound to the active unit. Wrapping is not set here, because the same
// image may tile on a mesh and be clamped in the overlay; callers use `SetWrap` for that.
unsigned MakeTexture(int width, int height, const std::uint8_t* rgba) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

// Changes the texture bound to the active unit, and the setting stays with that texture. It
// therefore has to follow the bind and be repeated before a draw that wants the other mode.
void SetWrap(GLint wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// A soft round spot for particles.
std::vector<std::uint8_t> DotPixels(int size) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4, 255);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Samples at the pixel's centre and maps it to -1..1, so the spot is symmetric for
            // even sizes too.
            const float dx = (x + 0.5f) / size * 2 - 1;
            const float dy = (y + 0.5f) / size * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Opaque out to two thirds of the radius, then a linear fade to nothing at the rim: at
            // d = 0.9 the alpha is 0.3, stored as 76. The corners lie beyond 1 and stay clear.
            const float a = d >= 1 ? 0.0f : std::min(1.0f, (1 - d) * 3.0f);
            pixels[(static_cast<std::size_t>(y) * size + x) * 4 + 3] = static_cast<std::uint8_t>(a * 255);
        }
    }
    return pixels;
}

// Nine floats per vertex: position, texture coordinate, colour. The stream vertex array set up in
// the constructor and the division by 9 in `DrawColorVertices` depend on this layout.
void PushVertex(std::vector<float>& out, Vector3 p, float u, float v, Color c) {
    out.insert(out.end(), {p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a});
}

// Two triangles from four corners given counter-clockwise from the bottom left.
void PushQuad(std::vector<float>& out, const Vector3 (&p)[4], Vector2 uvMin, Vector2 uvMax, Color c) {
    const Vector2 uv[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
    // Corners 0-1-2 and 0-2-3 share the diagonal and keep the same winding. One quad thus adds 6
    // vertices, or 54 floats.
    for (int i : {0, 1, 2, 0, 2, 3}) {
        // Texture rows are stored from the top, so v = 1 is the first row.
        PushVertex(out, p[i], uv[i].x, 1 - uv[i].y, c);
    }
}

// Rotation times inverse scale, which keeps normals perpendicular under uneven scaling: a scale of
// (2, 1, 1) halves their x part instead of doubling it. The length is wrong afterwards, but the
// fragment shader normalises. An axis flattened to zero gets 0 instead of infinity.
std::array<float, 9> NormalMatrix(const Transform& t) {
    const Vector3 s = t.LossyScale();
    const auto inverse = [](float v) { return std::abs(v) > 1e-8f ? 1 / v : 0.0f; };
    const Matrix4x4 m = Matrix4x4::TRS({}, t.Rotation(), {inverse(s.x), inverse(s.y), inverse(s.z)});
    // Packed column by column, as the untransposed upload in `DrawMeshes` expects.
    return {m.At(0, 0), m.At(1, 0), m.At(2, 0), m.At(0, 1), m.At(1, 1),
            m.At(2, 1), m.At(0, 2), m.At(1, 2), m.At(2, 2)};
}

// The shadow digest and each pass that draws renderers take their matrix from here. Sharing it
// lets `DrawSeeThrough` compare against the depths written by `DrawMeshes`, and lets the digest
// notice the moves that would change the shadow map.
Matrix4x4 ModelMatrix(const Transform& t) {
    return Matrix4x4::TRS(t.Position(), t.Rotation(), t.LossyScale());
}

}  // namespace

GlRenderer::GlRenderer() {
    _meshProgram = Link(MeshVertex, MeshFragment);
    _depthProgram = Link(DepthVertex, DepthFragment);
    _skyProgram = Link(SkyVertex, SkyFragment);
    _colorProgram = Link(ColorVertex, ColorFragment);
    // The core profile refuses to draw without a vertex array, even when the shader reads no
    // attributes, as for the sky.
    glGenVertexArrays(1, &_emptyVao);
    // Draws index `_meshes` with the enum value of a renderer's mesh, so this list must follow the
    // order of `PrimitiveMesh`, without gaps.
    for (PrimitiveMesh kind : {PrimitiveMesh::Cube, PrimitiveMesh::Sphere, PrimitiveMesh::Capsule,
                               PrimitiveMesh::Cylinder, PrimitiveMesh::Plane, PrimitiveMesh::Quad}) {
        const MeshData data = BuildPrimitive(kind);
        GpuMesh mesh;
        glGenVertexArrays(1, &mesh.vao);
        glGenBuffers(1, &mesh.vbo);
        glGenBuffers(1, &mesh.ebo);
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)),
                     data.vertices.data(), GL_STATIC_DRAW);
        // The vertex array records this index buffer binding, so it must be made while the array
        // is bound; later draws bind only the array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        // 8 floats, 32 bytes: position at 0, normal at 12, texture coordinate at 24.
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
        mesh.indexCount = static_cast<int>(data.indices.size());
        _meshes.push_back(mesh);
    }
    glGenVertexArrays(1, &_streamVao);
    glGenBuffers(1, &_streamVbo);
    glBindVertexArray(_streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, _streamVbo);
    // 9 floats, 36 bytes, in the order of `PushVertex`: position at 0, texture coordinate at 12,
    // colour at 20. The attributes remember `_streamVbo` itself, so later draws may refill it
    // without describing the layout again.
    const GLsizei stride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);

    // Stands in wherever there is no texture: multiplying by white leaves the colour unchanged, so
    // the shaders need no untextured variant.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    _whiteTexture = MakeTexture(1, 1, white);
    const std::vector<std::uint8_t> dot = DotPixels(64);
    _dotTexture = MakeTexture(64, 64, dot.data());

    glGenTextures(1, &_shadowTexture);
    glGenFramebuffers(1, &_shadowFbo);
    ResizeShadowMap(2048);
}

// New storage has undefined contents, so the map is marked invalid and the next `UpdateShadowMap`
// draws it whatever the interval. Leaves the window's framebuffer bound; a caller drawing
// elsewhere must bind its target again.
void GlRenderer::ResizeShadowMap(int size) {
    _shadowSize = size;
    _shadowValid = false;
    glBindTexture(GL_TEXTURE_2D, _shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    // No blending between texels: averaged depths would belong to no real surface. The shader
    // averages the comparison results instead. A filter without mipmaps is also needed because
    // only level 0 exists.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    SetWrap(GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTexture, 0);
    // With no colour attachment, drawing and reading of colour must be switched off for the
    // framebuffer to count as complete.
    const GLenum noColour = GL_NONE;
    glDrawBuffers(1, &noColour);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Creates the target on first use and gives it new storage only when the size or the sample count
// changes. Ends with the target bound.
void GlRenderer::BindMultisampleTarget(const FrameInput& frame) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // Asking for more than the driver's limit is a GL error: 8 asked with a limit of 4 gives 4.
    // The clamped number is the one remembered, so an excessive setting does not reallocate each
    // frame.
    const int samples = std::min(frame.msaaSamples, static_cast<int>(most));
    if (_msaaFbo == 0) {
        glGenFramebuffers(1, &_msaaFbo);
        glGenRenderbuffers(1, &_msaaColor);
        glGenRenderbuffers(1, &_msaaDepth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _msaaFbo);
    if (frame.width != _msaaWidth || frame.height != _msaaHeight || samples != _msaaSamples) {
        _msaaWidth = frame.width;
        _msaaHeight = frame.height;
        _msaaSamples = samples;
        // A multisampled blit needs the window's own colour format: with or without alpha.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // A failed query leaves this 8 in place, which selects the format with alpha. The loop
        // below then empties the error queue, so a later check does not find this expected error.
        GLint alphaBits = 8;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                              &alphaBits);
        while (glGetError() != GL_NO_ERROR) {
        }  // a desktop context names its back buffer otherwise; it has alpha then
        glBindFramebuffer(GL_FRAMEBUFFER, _msaaFbo);
        glBindRenderbuffer(GL_RENDERBUFFER, _msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, alphaBits > 0 ? GL_RGBA8 : GL_RGB8,
                                         frame.width, frame.height);
        glBindRenderbuffer(GL_RENDERBUFFER, _msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, frame.width,
                                         frame.height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _msaaDepth);
    }
}

// Averages the samples into the window. Both rectangles must have the same size, since a
// multisampled blit cannot scale. Leaves the window bound, which is what `ReadPixels` reads.
void GlRenderer::ResolveMultisampleTarget(const FrameInput& frame) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, frame.width, frame.height, 0, 0, frame.width, frame.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The context must still be current. `RenderService` declares its window before its renderer, and
// members are destroyed in reverse order, so the renderer goes first.
GlRenderer::~GlRenderer() {
    for (const auto& [key, cached] : _textures) {
        glDeleteTextures(1, &cached.name);
    }
    for (GpuMesh& mesh : _meshes) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteBuffers(1, &mesh.ebo);
    }
    const GLuint textures[3] = {_whiteTexture, _dotTexture, _shadowTexture};
    glDeleteTextures(3, textures);
    glDeleteFramebuffers(1, &_shadowFbo);
    if (_msaaFbo != 0) {
        glDeleteFramebuffers(1, &_msaaFbo);
        const GLuint buffers[2] = {_msaaColor, _msaaDepth};
        glDeleteRenderbuffers(2, buffers);
    }
    glDeleteBuffers(1, &_streamVbo);
    glDeleteVertexArrays(1, &_streamVao);
    glDeleteVertexArrays(1, &_emptyVao);
    for (unsigned program : {_meshProgram, _depthProgram, _skyProgram, _colorProgram}) {
        glDeleteProgram(program);
    }
}

// Without a camera only the background colour and the overlay are drawn. The resolve comes last so
// that the overlay is in the multisampled target when it is copied to the window.
void GlRenderer::RenderFrame(const FrameInput& frame) {
    PurgeTextures();
    const bool multisampled = frame.msaaSamples > 0;
    if (multisampled) {
        BindMultisampleTarget(frame);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, frame.width, frame.height);
    const RenderSettings::Values& s = frame.settings;
    glClearColor(s.skyHorizon.r, s.skyHorizon.g, s.skyHorizon.b, 1);
    glClearStencil(0);
    // Clearing obeys the stencil mask, and likewise the depth mask and the scissor test. That is
    // why the passes switch depth writes back on and `DrawOverlay` ends with scissoring off.
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (frame.camera != nullptr) {
        const Matrix4x4 viewProj = frame.camera->ProjectionMatrix() * frame.camera->ViewMatrix();
        Matrix4x4 lightViewProj;
        if (frame.light != nullptr) {
            // A light box around the part of the world in front of the camera.
            const Transform& cam = frame.camera->GetTransform();
            // The box is 70 units wide and high, centred 15 units ahead of the camera. Its eye
            // sits 60 units back against the light, so with planes at 0.5 and 140 it reaches 59.5
            // units towards the light and 80 beyond the centre. At 2048 texels one texel covers
            // about 0.034 units.
            const Vector3 centre = cam.Position() + cam.Forward() * 15.0f;
            const Quaternion lightRotation = frame.light->GetTransform().Rotation();
            const Vector3 eye = centre - (lightRotation * Vector3::Forward()) * 60.0f;
            lightViewProj =
                Matrix4x4::Orthographic(-35, 35, -35, 35, 0.5f, 140) * Matrix4x4::View(eye, lightRotation);
            if (frame.shadows && frame.light->Shadows()) {
                UpdateShadowMap(frame, lightViewProj);
                // Redrawing or resizing the shadow map leaves the window bound, so the frame's own
                // target is bound again. The viewport is reset below for the same reason.
                glBindFramebuffer(GL_FRAMEBUFFER, multisampled ? _msaaFbo : 0);
            }
        }
        glViewport(0, 0, frame.width, frame.height);
        DrawSky(frame, viewProj);
        // The map may be some frames old, so it is looked up with the matrix it was drawn with.
        // The current matrix would shift the shadows whenever the camera had moved since.
        DrawMeshes(frame, viewProj, _shadowValid ? _shadowViewProj : lightViewProj);
        DrawParticles(frame, viewProj);
        // Particles write no depth, so they do not count as something that hides a renderer;
        // silhouettes are blended over them.
        DrawSeeThrough(frame, viewProj);
    }
    DrawOverlay(frame);
    if (multisampled) {
        ResolveMultisampleTarget(frame);
    }
}

// Redraws the map only if the light's matrix or a caster's transform or mesh differs from the last
// drawing. The light box follows the camera, so a camera move counts as a change too.
void GlRenderer::UpdateShadowMap(const FrameInput& frame, const Matrix4x4& lightViewProj) {
    const int size = std::max(64, frame.shadowMapSize);
    if (size != _shadowSize) {
        ResizeShadowMap(size);
    }
    std::uint64_t digest = Digest(14695981039346656037ull, lightViewProj.m.data(), sizeof(float) * 16);
    for (const MeshRenderer* r : *frame.renderers) {
        if (r->CastShadows()) {
            const Matrix4x4 model = ModelMatrix(r->GetTransform());
            const int mesh = static_cast<int>(r->Mesh());
            digest = Digest(digest, model.m.data(), sizeof(float) * 16);
            digest = Digest(digest, &mesh, sizeof mesh);
        }
    }
    ++_framesSinceShadow;
    const bool changed = !_shadowValid || digest != _shadowDigest;
    // With an interval of 3, a change in the frame after a redraw waits while the counter is 1 and
    // 2 and is drawn at 3. It is not lost meanwhile, because `_shadowDigest` keeps describing the
    // old map. An invalid map is drawn at once.
    if (!changed || (_shadowValid && _framesSinceShadow < std::max(1, frame.shadowInterval))) {
        return;
    }
    DrawShadowMap(frame, lightViewProj);
    _shadowViewProj = lightViewProj;
    _shadowDigest = digest;
    _shadowValid = true;
    _framesSinceShadow = 0;
}

// Draws each caster's depth as seen from the light. The clear works only with depth writes on,
// which the other passes restore before they end.
void GlRenderer::DrawShadowMap(const FrameInput& frame, const Matrix4x4& lightViewProj) {
    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glViewport(0, 0, _shadowSize, _shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(_depthProgram);
    SetMatrix(_depthProgram, "uLightViewProj", lightViewProj);
    for (const MeshRenderer* r : *frame.renderers) {
        if (!r->CastShadows()) {
            continue;
        }
        const GpuMesh& mesh = _meshes[static_cast<std::size_t>(r->Mesh())];
        SetMatrix(_depthProgram, "uModel", ModelMatrix(r->GetTransform()));
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::DrawSky(const FrameInput& frame, const Matrix4x4& viewProj) {
    // The sky neither tests nor writes depth, so the meshes drawn next cover it at any distance.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(_skyProgram);
    SetMatrix(_skyProgram, "uInverseViewProj", viewProj.Inverse());
    SetColor3(_skyProgram, "uTop", frame.settings.skyTop);
    SetColor3(_skyProgram, "uHorizon", frame.settings.skyHorizon);
    glBindVertexArray(_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

// Frame-wide uniforms are set once, then each renderer sets its own colour, texture and matrices
// and draws its shared primitive.
void GlRenderer::DrawMeshes(const FrameInput& frame, const Matrix4x4& viewProj,
                            const Matrix4x4& lightViewProj) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const unsigned p = _meshProgram;
    glUseProgram(p);
    SetMatrix(p, "uViewProj", viewProj);
    SetMatrix(p, "uLightViewProj", lightViewProj);
    const RenderSettings::Values& s = frame.settings;
    SetColor3(p, "uAmbient", s.ambient);
    const Vector3 eye = frame.camera->GetTransform().Position();
    SetVec3(p, "uEye", eye.x, eye.y, eye.z);
    glUniform1i(Uniform(p, "uFog"), s.fog ? 1 : 0);
    SetColor3(p, "uFogColor", s.fogColor);
    glUniform2f(Uniform(p, "uFogRange"), s.fogStart, s.fogEnd);
    const Light* light = frame.light;
    // The direction is the way the light travels; the shader negates it. Without a light the
    // colour is black, so lit materials show ambient light only and the direction has no effect.
    const Vector3 dir = light != nullptr ? light->GetTransform().Forward() : Vector3::Down();
    SetVec3(p, "uLightDir", dir.x, dir.y, dir.z);
    const Color lightColor = light != nullptr ? light->GetColor() * light->Intensity() : Color::Black();
    SetColor3(p, "uLightColor", lightColor);
    glUniform1i(Uniform(p, "uShadows"), light != nullptr && frame.shadows && light->Shadows() ? 1 : 0);
    glUniform1f(Uniform(p, "uShadowStrength"), light != nullptr ? light->ShadowStrength() : 0.0f);
    glUniform1i(Uniform(p, "uTexture"), 0);
    glUniform1i(Uniform(p, "uShadowMap"), 1);
    // The shadow map stays on unit 1. Going back to unit 0 is essential, because `TextureName` and
    // `SetWrap` act on the active unit and would otherwise replace or alter the shadow map.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _shadowTexture);
    glActiveTexture(GL_TEXTURE0);
    // The stencil marks where a see-through renderer is the nearest surface (1) and where
    // anything else is (0), for DrawSeeThrough.
    glEnable(GL_STENCIL_TEST);
    // The mark is written only where the depth test passes, so the nearest surface decides
    // whatever the order. A wall in front of a see-through character leaves 0, whether it is drawn
    // before or after.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    for (const MeshRenderer* r : *frame.renderers) {
        glStencilFunc(GL_ALWAYS, r->SeeThrough().a > 0 ? 1 : 0, 0xFF);
        // One default material serves all renderers that have none, and lives until the program
        // ends.
        static const Material plain;
        const Material& m = r->DrawnMaterial() != nullptr ? *r->DrawnMaterial() : plain;
        const Color c = m.GetColor() * r->Tint();
        glUniform4f(Uniform(p, "uColor"), c.r, c.g, c.b, c.a);
        glUniform1i(Uniform(p, "uLit"), m.Lit() ? 1 : 0);
        glUniform4f(Uniform(p, "uTilingOffset"), m.TextureScale().x, m.TextureScale().y, m.TextureOffset().x,
                    m.TextureOffset().y);
        // `TextureName` may upload and bind while it runs, but it finishes before this bind, so
        // the right texture is current for `SetWrap`.
        glBindTexture(GL_TEXTURE_2D, m.MainTexture() ? TextureName(m.MainTexture()) : _whiteTexture);
        SetWrap(GL_REPEAT);
        SetMatrix(p, "uModel", ModelMatrix(r->GetTransform()));
        const auto normal = NormalMatrix(r->GetTransform());
        glUniformMatrix3fv(Uniform(p, "uNormal"), 1, GL_FALSE, normal.data());
        const GpuMesh& mesh = _meshes[static_cast<std::size_t>(r->Mesh())];
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glDisable(GL_STENCIL_TEST);
}

// Must follow `DrawMeshes`: besides depth and stencil it reuses that pass's program, including the
// texture unit set there.
void GlRenderer::DrawSeeThrough(const FrameInput& frame, const Matrix4x4& viewProj) {
    // Only the hidden fragments (behind the depth already drawn), only where no see-through
    // renderer shows itself, and each pixel once (the stencil goes from 0 to 1 when drawn).
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    // The count goes up where a fragment is drawn, so a second one fails the test for 0. Without
    // this, two overlapping parts at alpha 0.5 would add up to 0.75 and show darker patches.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const unsigned p = _meshProgram;
    glUseProgram(p);
    SetMatrix(p, "uViewProj", viewProj);
    // Light, fog and tiling are switched off and the texture is white, so the silhouette has
    // exactly the see-through colour.
    glUniform1i(Uniform(p, "uLit"), 0);
    glUniform1i(Uniform(p, "uFog"), 0);
    glUniform4f(Uniform(p, "uTilingOffset"), 1, 1, 0, 0);
    glBindTexture(GL_TEXTURE_2D, _whiteTexture);
    for (const MeshRenderer* r : *frame.renderers) {
        const Color c = r->SeeThrough();
        if (c.a <= 0) {
            continue;
        }
        glUniform4f(Uniform(p, "uColor"), c.r, c.g, c.b, c.a);
        SetMatrix(p, "uModel", ModelMatrix(r->GetTransform()));
        const GpuMesh& mesh = _meshes[static_cast<std::size_t>(r->Mesh())];
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glDisable(GL_STENCIL_TEST);
    // The next shadow pass does not set a depth function of its own, and the next clear needs
    // depth writes, so both are put back.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
}

// Overwrites the colours but keeps the stencil, so it must run after `RenderFrame` and before the
// buffers are swapped. A screenshot of the same frame has to be read first.
long GlRenderer::CountSeeThroughPixels(int width, int height) {
    // The stencil turned into white on black: 1 wherever a see-through renderer showed.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glUseProgram(_colorProgram);
    // Maps the unit square to the whole viewport, so the quad below covers each pixel once.
    SetMatrix(_colorProgram, "uMatrix", Matrix4x4::Orthographic(0, 1, 0, 1, -1, 1));
    std::vector<float> quad;
    const Vector3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    PushQuad(quad, corners, {0, 0}, {1, 1}, Color::White());
    DrawColorVertices(quad, _whiteTexture);
    glDisable(GL_STENCIL_TEST);
    const std::vector<std::uint8_t> pixels = ReadPixels(width, height);
    long count = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // One channel is enough: pixels are either white (255) or black (0), four bytes each.
        count += pixels[i] > 127 ? 1 : 0;
    }
    return count;
}

// Turns each drawn particle into a square facing the camera, built from the camera's right and up
// axes, and sends the squares of all systems in one draw.
void GlRenderer::DrawParticles(const FrameInput& frame, const Matrix4x4& viewProj) {
    const Transform& cam = frame.camera->GetTransform();
    const Vector3 right = cam.Right();
    const Vector3 up = cam.Up();
    std::vector<float> vertices;
    // A stride of 3 over 10 particles draws numbers 0, 3, 6 and 9. The lower bound of 1 matters,
    // as 0 would never advance the loop.
    const std::size_t stride = static_cast<std::size_t>(std::max(1, frame.particleStride));
    for (const ParticleSystem* system : *frame.particles) {
        const std::vector<Particle>& particles = system->Particles();
        for (std::size_t i = 0; i < particles.size(); i += stride) {
            const Particle& particle = particles[i];
            const Vector3 r = right * (particle.size * 0.5f);
            const Vector3 u = up * (particle.size * 0.5f);
            const Vector3 corners[4] = {particle.position - r - u, particle.position + r - u,
                                        particle.position + r + u, particle.position - r + u};
            PushQuad(vertices, corners, {0, 0}, {1, 1}, particle.color);
        }
    }
    if (vertices.empty()) {
        return;
    }
    glEnable(GL_DEPTH_TEST);
    // Meshes still hide particles, but particles do not hide each other, so the clear corners of
    // one square cannot cut holes into the next.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(_colorProgram);
    SetMatrix(_colorProgram, "uMatrix", viewProj);
    glUniform1i(Uniform(_colorProgram, "uTexture"), 0);
    glBindTexture(GL_TEXTURE_2D, _dotTexture);
    SetWrap(GL_CLAMP_TO_EDGE);
    DrawColorVertices(vertices, _dotTexture);
    glDepthMask(GL_TRUE);
}

// Works in pixels with the origin at the bottom left, drawing in list order so that later quads
// cover earlier ones.
void GlRenderer::DrawOverlay(const FrameInput& frame) {
    if (frame.overlay == nullptr || frame.overlay->Quads().empty()) {
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(_colorProgram);
    SetMatrix(_colorProgram, "uMatrix",
              Matrix4x4::Orthographic(0, static_cast<float>(frame.width), 0, static_cast<float>(frame.height),
                                      -1, 1));
    glUniform1i(Uniform(_colorProgram, "uTexture"), 0);
    const auto& quads = frame.overlay->Quads();
    std::vector<float> batch;
    // Consecutive quads with the same texture and clip go out in one draw.
    for (std::size_t i = 0; i < quads.size();) {
        const Quad2D& first = quads[i];
        batch.clear();
        // Starts at `first` itself, which matches, so a batch holds at least one quad and `i`
        // moves on each round.
        std::size_t j = i;
        for (; j < quads.size() && quads[j].texture == first.texture &&
               quads[j].clip.has_value() == first.clip.has_value() &&
               (!first.clip ||
                (quads[j].clip->x == first.clip->x && quads[j].clip->y == first.clip->y &&
                 quads[j].clip->width == first.clip->width && quads[j].clip->height == first.clip->height));
             ++j) {
            const PixelRect& r = quads[j].rect;
            const Vector3 corners[4] = {{r.x, r.y, 0},
                                        {r.x + r.width, r.y, 0},
                                        {r.x + r.width, r.y + r.height, 0},
                                        {r.x, r.y + r.height, 0}};
            PushQuad(batch, corners, quads[j].uvMin, quads[j].uvMax, quads[j].color);
        }
        if (first.clip) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(first.clip->x), static_cast<GLint>(first.clip->y),
                      static_cast<GLsizei>(std::ceil(first.clip->width)),
                      static_cast<GLsizei>(std::ceil(first.clip->height)));
        } else {
            // An earlier batch may have left scissoring on, so a batch without a clip has to turn
            // it off.
            glDisable(GL_SCISSOR_TEST);
        }
        const unsigned texture = first.texture ? TextureName(first.texture) : _whiteTexture;
        glBindTexture(GL_TEXTURE_2D, texture);
        SetWrap(GL_CLAMP_TO_EDGE);
        DrawColorVertices(batch, texture);
        i = j;
    }
    glDisable(GL_SCISSOR_TEST);
}

// The caller chooses the program, matrix and blending. The vertices replace the buffer's whole
// contents, so the data need not outlive the call, and the driver can give fresh storage while
// earlier draws still read the old.
void GlRenderer::DrawColorVertices(const std::vector<float>& vertices, unsigned texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(_streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, _streamVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 9));
}

// Uploads on first use and caches by the texture's address. The cache only watches the texture and
// does not keep it alive.
unsigned GlRenderer::TextureName(const std::shared_ptr<const Texture>& texture) {
    auto it = _textures.find(texture.get());
    if (it != _textures.end() && !it->second.source.expired()) {
        return it->second.name;
    }
    // The address is known but its texture is gone, so a new texture has been allocated in the
    // same place. Without this check it would be drawn with the old one's picture.
    if (it != _textures.end()) {
        glDeleteTextures(1, &it->second.name);
        _textures.erase(it);
    }
    const unsigned name = MakeTexture(texture->Width(), texture->Height(), texture->Pixels().data());
    _textures[texture.get()] = {texture, name};
    return name;
}

// Forgets GPU copies of textures nobody holds any more.
void GlRenderer::PurgeTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.name);
            // Erasing invalidates the iterator, so the loop goes on from the one `erase` returns.
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Reads the window's back buffer, so the window's framebuffer must be bound and the frame not yet
// swapped; after a swap the contents are undefined.
std::vector<std::uint8_t> GlRenderer::ReadPixels(int width, int height) const {
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // GL returns the bottom row first, images here start at the top. With a height of 3, row 0
        // is copied from row 2, row 1 from row 1 and row 2 from row 0.
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)), row,
                    topDown.begin() + static_cast<std::ptrdiff_t>(row * y));
    }
    return topDown;
}

}  // namespace engine::detail
