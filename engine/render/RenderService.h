#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/DrawList2D.h"

namespace engine {

class Camera;
class FollowCamera;
class Light;
class MeshRenderer;
class ParticleSystem;
class RenderSettings;
namespace detail {
class GameWindow;
class GlRenderer;
}  // namespace detail

/// How much the renderer draws: the player's graphics setting. It changes only what is drawn,
/// never the simulation.
struct GraphicsQuality {
    bool shadows = true;
    /// Every n-th particle of a system is drawn; 1 draws all. [Limit: >= 1]
    int particleStride = 1;
    /// The drawing buffer's share of the window's pixels (the browser's canvas scales it up).
    /// [Limit: 0 < scale <= 1]
    float renderScale = 1;
    /// Samples of the renderer's own multisampled target; 0 draws straight to the window.
    int msaaSamples = 0;
    /// Shadow map side in texels.
    int shadowMapSize = 2048;
    /// The shadow map is redrawn at most every n-th frame (and only when the light or a caster
    /// moved). [Limit: >= 1]
    int shadowInterval = 1;

    static GraphicsQuality High() { return {}; }
    static GraphicsQuality Low() { return {false, 2}; }
};

/// What the game window looks like when it opens.
struct WindowSettings {
    std::string title = "Knockabout";
    /// Pixels; portrait like a phone by default.
    int width = 540;
    int height = 960;
};

/// The render side of one engine: the screen size, the live cameras, lights, renderers and
/// particle systems, the optional window and the overlay passes that UI modules add. Without a
/// window nothing touches the GPU; layout, particles and cameras work the same.
class AutoQuality;

class RenderService : public Service {
public:
    explicit RenderService(Engine& engine);
    ~RenderService() override;

    /// Screen size in pixels: the window's drawable size, or 1080x1920 (headless) until set.
    int ScreenWidth() const { return _width; }
    int ScreenHeight() const { return _height; }
    /// Headless runs and tests pick their screen; a window overrides it with its own size.
    void SetScreenSize(int width, int height);

    /// Opens the game window with an OpenGL 3.3 core context; false (with `error`) when it cannot.
    bool OpenWindow(const WindowSettings& settings, std::string& error);
    bool HasWindow() const { return _window != nullptr; }
    /// Whether the coming frames reach the window (default yes). A loop that steps several frames
    /// before the screen shows one draws only the last; an undrawn frame still builds its overlay.
    void SetDrawing(bool drawing) { _drawing = drawing; }
    /// Saves the next rendered frame as a PNG at `path`; the result is logged and raised in
    /// `ScreenshotSaved`. Without a window nothing is rendered, so nothing is saved.
    void RequestScreenshot(std::string path);
    /// Raised with the path and whether the file was written.
    Event<const std::string&, bool> ScreenshotSaved;
    /// Counts, in the next rendered frame (after its screenshot, if one is asked for), the pixels
    /// where a renderer with a see-through colour shows, itself or through what hides it. The
    /// window then shows that frame as a white-on-black mask: for tests.
    void RequestSeeThroughCount() { _countSeeThrough = true; }
    /// The last count; -1 before the first.
    long SeeThroughPixels() const { return _seeThroughPixels; }

    /// Raised from the window: minimised (true) and restored (false).
    Event<bool> WindowPaused;
    /// Raised from the window: keyboard focus gained (true) or lost (false).
    Event<bool> WindowFocused;

    /// The player's graphics setting; with automatic quality, its ceiling.
    void SetQuality(GraphicsQuality quality);
    GraphicsQuality Quality() const { return _quality; }
    /// Lets the drawn quality follow the frame times reported (see AutoQuality); off by default.
    void EnableAutoQuality();
    /// The time between two shown frames, in seconds; used when automatic quality is on.
    void ReportFrameTime(double seconds);
    /// What the next frame draws: the setting, or the automatic quality's current step.
    GraphicsQuality DrawnQuality() const;

    /// Adds an overlay pass (UI) run each rendered frame after the 3D scene, in `order`.
    void AddOverlay(int order, std::function<void(DrawList2D&)> pass);

    void Add(Camera& camera);
    void Remove(Camera& camera);
    void Add(Light& light);
    void Remove(Light& light);
    void Add(MeshRenderer& renderer);
    void Remove(MeshRenderer& renderer);
    void Add(ParticleSystem& particles);
    void Remove(ParticleSystem& particles);
    void Add(FollowCamera& follow);
    void Remove(FollowCamera& follow);
    void Add(RenderSettings& settings);
    void Remove(RenderSettings& settings);

    const std::vector<Camera*>& Cameras() const { return _cameras; }
    const std::vector<Light*>& Lights() const { return _lights; }
    const std::vector<MeshRenderer*>& Renderers() const { return _renderers; }
    const std::vector<ParticleSystem*>& ParticleSystems() const { return _particles; }
    /// The sky, fog and ambient light in force: the settings enabled last (a level's own look over
    /// the shared scene's), null when none is enabled.
    const RenderSettings* Settings() const { return _settings.empty() ? nullptr : _settings.back(); }

    /// Frame phases (InstallRender hooks them).
    void PumpWindowEvents();
    void SimulateParticles(float deltaTime);
    void TrackFollowCameras(float deltaTime);
    void Render();

private:
    void BuildOverlay();
    void SaveScreenshot();

    Engine* _engine;
    int _width = 1080;
    int _height = 1920;
    std::unique_ptr<detail::GameWindow> _window;
    bool _drawing = true;
    std::unique_ptr<detail::GlRenderer> _renderer;
    std::string _screenshotPath;
    bool _countSeeThrough = false;
    long _seeThroughPixels = -1;
    std::vector<std::pair<int, std::function<void(DrawList2D&)>>> _overlays;
    DrawList2D _overlay;
    GraphicsQuality _quality;
    std::unique_ptr<AutoQuality> _autoQuality;
    std::vector<Camera*> _cameras;
    std::vector<Light*> _lights;
    std::vector<MeshRenderer*> _renderers;
    std::vector<ParticleSystem*> _particles;
    std::vector<FollowCamera*> _follows;
    // Copies walked by one pass (the lists may change meanwhile), kept so that a pass allocates
    // only when they grow.
    std::vector<ParticleSystem*> _particlePass;
    std::vector<FollowCamera*> _followPass;
    std::vector<RenderSettings*> _settings;
};

/// Facade over the current engine's screen size, for game code.
class Screen {
public:
    static int Width();
    static int Height();
};

/// Whether a display can show a window: DISPLAY (or WAYLAND_DISPLAY) is set and the video
/// system starts. Call before creating the engine to choose the window mode.
bool DisplayAvailable();

/// Registers the render types and hooks the frame phases. Call once per engine.
void InstallRender(Engine& engine);

}  // namespace engine
