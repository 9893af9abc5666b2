/*
 * Holds the window, the GL renderer and lists of the enabled render components, and turns them
 * into one drawn frame. Components enter and leave the lists through Add and Remove; InstallRender
 * ties the service to the engine, so that input pumping, particle simulation, camera following and
 * drawing run at their own points of the frame. Render then gathers the lists, the overlay and the
 * drawn quality into one FrameInput for the renderer. The screen size is shared by all of this and
 * comes from the window when there is one, else from SetScreenSize.
 */
#include "engine/render/RenderService.h"

#include <stb_image_write.h>

#include <algorithm>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/PointerList.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/AutoQuality.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/detail/GameWindow.h"
#include "engine/render/detail/GlRenderer.h"

namespace engine {

namespace {

// Runs `body`; a failure is logged and the caller goes on.
template <class F>
void Guarded(const char* what, F&& body) {
    // Catches what derives from std::exception; anything else thrown still reaches the caller.
    try {
        body();
    } catch (const std::exception& e) {
        Log::Error(std::string(what) + " failed: " + e.what());
    }
}

}  // namespace

RenderService::RenderService(Engine& engine) : _engine(&engine) {}

RenderService::~RenderService() {
    _renderer.reset();  // GL objects go while the context still exists
    _window.reset();
}

void RenderService::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        // Thrown before either field changes, so the old size stays in force. When both values are
        // bad, as in 0 by 0, the width is the one named.
        throw ArgumentOutOfRangeError(width <= 0 ? "width" : "height");
    }
    _width = width;
    _height = height;
}

bool RenderService::OpenWindow(const WindowSettings& settings, std::string& error) {
    auto window = detail::GameWindow::Open(settings, error);
    if (!window) {
        return false;
    }
    // The window stays in a local until the renderer exists: if the renderer's constructor throws,
    // the new window closes on return and the service's members are left as they were.
    try {
        _renderer = std::make_unique<detail::GlRenderer>();
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    _window = std::move(window);
    _width = _window->Width();
    _height = _window->Height();
    return true;
}

void RenderService::SetQuality(GraphicsQuality quality) {
    _quality = quality;
    if (_autoQuality) {
        // Restarts the ladder at its top, so a step reached under the old setting is forgotten and
        // has to be found again from new frame times.
        _autoQuality->SetCeiling(quality);
    }
}

void RenderService::EnableAutoQuality() {
    // A second call changes nothing, so the step reached so far is kept. The new AutoQuality
    // starts with a ladder of its own, hence the SetCeiling with the current setting.
    if (!_autoQuality) {
        _autoQuality = std::make_unique<AutoQuality>();
        _autoQuality->SetCeiling(_quality);
    }
}

void RenderService::ReportFrameTime(double seconds) {
    if (_autoQuality && _autoQuality->ReportFrame(seconds)) {
        const GraphicsQuality q = _autoQuality->Current();
        // Steps count from 0, the best: with shadows the ladder has six steps, so the log runs
        // from "step 0 of 6" down to "step 5 of 6".
        Log::Info("drawn quality step " + std::to_string(_autoQuality->Step()) + " of " +
                  std::to_string(_autoQuality->StepCount()) + ": scale " + std::to_string(q.renderScale) +
                  ", " + std::to_string(q.msaaSamples) + "x multisampling, shadows " +
                  (q.shadows ? std::to_string(q.shadowMapSize) : std::string("off")));
    }
}

GraphicsQuality RenderService::DrawnQuality() const {
    // The stepped-down quality is handed out here and not written to _quality, which keeps the
    // chosen setting as the ceiling.
    return _autoQuality ? _autoQuality->Current() : _quality;
}

void RenderService::RequestScreenshot(std::string path) {
    _screenshotPath = std::move(path);
}

void RenderService::AddOverlay(int order, std::function<void(DrawList2D&)> pass) {
    _overlays.emplace_back(order, std::move(pass));
    // The stable sort keeps passes of equal order in the sequence they were added: orders 10, 0,
    // 10 run as 0, first 10, second 10. Later passes draw on top.
    std::stable_sort(_overlays.begin(), _overlays.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void RenderService::Add(Camera& camera) {
    AddOnce(_cameras, camera);
}
void RenderService::Remove(Camera& camera) {
    // Erasing a pointer that is not listed does nothing, so a Remove without a matching Add has no
    // effect; the same holds for the other overloads.
    std::erase(_cameras, &camera);
}
void RenderService::Add(Light& light) {
    AddOnce(_lights, light);
}
void RenderService::Remove(Light& light) {
    std::erase(_lights, &light);
}
void RenderService::Add(MeshRenderer& renderer) {
    AddOnce(_renderers, renderer);
}
void RenderService::Remove(MeshRenderer& renderer) {
    std::erase(_renderers, &renderer);
}
void RenderService::Add(ParticleSystem& particles) {
    AddOnce(_particles, particles);
}
void RenderService::Remove(ParticleSystem& particles) {
    std::erase(_particles, &particles);
}
void RenderService::Add(FollowCamera& follow) {
    AddOnce(_follows, follow);
}
void RenderService::Remove(FollowCamera& follow) {
    std::erase(_follows, &follow);
}
void RenderService::Add(RenderSettings& settings) {
    AddOnce(_settings, settings);
}
void RenderService::Remove(RenderSettings& settings) {
    std::erase(_settings, &settings);
}

void RenderService::PumpWindowEvents() {
    if (!_window) {
        return;
    }
    detail::GameWindow::Callbacks callbacks{[this] { _engine->RequestQuit(); },
                                            [this](bool paused) { WindowPaused(paused); },
                                            [this](bool focused) { WindowFocused(focused); }};
    _window->Pump(_engine->GetService<InputSystem>(), callbacks);
    // Keeps the size positive, as SetScreenSize demands, even if the window reports 0; anything
    // dividing by the height relies on that.
    _width = std::max(1, _window->Width());
    _height = std::max(1, _window->Height());
}

void RenderService::SimulateParticles(float deltaTime) {
    _particlePass.assign(_particles.begin(), _particles.end());  // a system may stop or go away
    for (ParticleSystem* system : _particlePass) {
        system->Simulate(deltaTime);
    }
}

void RenderService::TrackFollowCameras(float deltaTime) {
    // Loops over a copy, so a change to _follows during Track cannot invalidate the iteration. The
    // copy is a member so that its storage is reused from frame to frame.
    _followPass.assign(_follows.begin(), _follows.end());
    for (FollowCamera* follow : _followPass) {
        follow->Track(deltaTime);
    }
}

void RenderService::BuildOverlay() {
    _overlay.Clear();
    for (auto& [order, pass] : _overlays) {
        pass(_overlay);
    }
}

void RenderService::Render() {
    if (!_window) {
        return;
    }
    // Runs even when drawing is off, so the overlay passes still see every frame that has a
    // window. A requested screenshot or see-through count stays pending until a frame is really
    // drawn.
    BuildOverlay();
    if (!_drawing) {
        return;
    }
    const GraphicsQuality quality = DrawnQuality();
    _window->SetRenderScale(quality.renderScale);
    detail::FrameInput frame;
    frame.width = _width;
    frame.height = _height;
    frame.camera = Camera::Main();
    // List order decides here: the light added first wins, and the next one takes over when it is
    // removed.
    frame.light = _lights.empty() ? nullptr : _lights.front();
    frame.shadows = quality.shadows;
    frame.particleStride = quality.particleStride;
    frame.msaaSamples = quality.msaaSamples;
    frame.shadowMapSize = quality.shadowMapSize;
    frame.shadowInterval = quality.shadowInterval;
    frame.settings = Settings() != nullptr ? Settings()->Get() : RenderSettings::Values{};
    // The lists and the overlay are passed by pointer, not copied, so they must not change while
    // RenderFrame runs.
    frame.renderers = &_renderers;
    frame.particles = &_particles;
    frame.overlay = &_overlay;
    _renderer->RenderFrame(frame);
    // Reads the pixels before Present, because the back buffer's content is not dependable after a
    // swap.
    if (!_screenshotPath.empty()) {
        SaveScreenshot();
    }
    // Clears the request as it is read, so one request costs one count.
    if (std::exchange(_countSeeThrough, false)) {
        _seeThroughPixels = _renderer->CountSeeThroughPixels(_width, _height);
    }
    _window->Present();
}

void RenderService::SaveScreenshot() {
    std::vector<std::uint8_t> pixels = _renderer->ReadPixels(_width, _height);
    // Four bytes a pixel with alpha last: the loop touches bytes 3, 7, 11 and so on.
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 255;  // the back buffer's alpha is not meaningful
    }
    // Emptied before ScreenshotSaved runs, so a handler that requests another screenshot has its
    // path kept for the next drawn frame.
    const std::string path = std::exchange(_screenshotPath, {});
    // The last argument is the row length in bytes: 1280 pixels make 5120.
    const bool ok = stbi_write_png(path.c_str(), _width, _height, 4, pixels.data(), _width * 4) != 0;
    if (ok) {
        Log::Notice("screenshot saved to " + path);
    } else {
        Log::Error("cannot write screenshot " + path);
    }
    ScreenshotSaved(path, ok);
}

int Screen::Width() {
    return Engine::Current().GetService<RenderService>().ScreenWidth();
}

int Screen::Height() {
    return Engine::Current().GetService<RenderService>().ScreenHeight();
}

bool DisplayAvailable() {
    return detail::GameWindow::DisplayAvailable();
}

void InstallRender(Engine& engine) {
    TypeRegistry& types = engine.Types();
    types.RegisterEnum<PrimitiveMesh>("engine.PrimitiveMesh", {{"Cube", PrimitiveMesh::Cube},
                                                               {"Sphere", PrimitiveMesh::Sphere},
                                                               {"Capsule", PrimitiveMesh::Capsule},
                                                               {"Cylinder", PrimitiveMesh::Cylinder},
                                                               {"Plane", PrimitiveMesh::Plane},
                                                               {"Quad", PrimitiveMesh::Quad}});
    types.Register<Material>("engine.Material");
    types.Register<MeshRenderer>("engine.MeshRenderer");
    types.Register<Light>("engine.Light");
    types.Register<RenderSettings>("engine.RenderSettings");
    types.Register<Camera>("engine.Camera");
    types.Register<FollowCamera>("engine.FollowCamera");
    types.Register<ParticleSystem>("engine.ParticleSystem");
    engine.Assets().RegisterLoader(".png",
                                   [](AssetDatabase&, const std::string& path, const std::string& bytes) {
                                       std::string error;
                                       std::shared_ptr<Texture> texture = Texture::Decode(bytes, error);
                                       if (!texture) {
                                           // A failed decode becomes an exception carrying the
                                           // asset's path, which the decoder's own message is not
                                           // given.
                                           throw ContentError(path + ": " + error);
                                       }
                                       return std::static_pointer_cast<Asset>(texture);
                                   });
    RenderService& render = engine.GetService<RenderService>();
    // Minimise/restore and focus reach the components as OnApplicationPause / OnApplicationFocus.
    if (engine.Config().followWindowState) {
        render.WindowPaused.Add(
            [&engine](bool paused) { engine.GetService<ApplicationService>().SetPaused(paused); });
        render.WindowFocused.Add(
            [&engine](bool focused) { engine.GetService<ApplicationService>().SetFocused(focused); });
    }
    // The handlers below and this pump keep a reference to the service, so it must outlive them.
    engine.GetService<InputSystem>().SetPump(
        [&render] { Guarded("window events", [&] { render.PumpWindowEvents(); }); });
    // The engine contains failures of phase handlers; the pump above is guarded itself so that a
    // failing window still lets the injected input through.
    engine.OnPhase(FramePhase::Animate,
                   [&render, &engine] { render.SimulateParticles(engine.GetTime().deltaTime); });
    engine.OnPhase(FramePhase::AfterLateUpdate,
                   [&render, &engine] { render.TrackFollowCameras(engine.GetTime().deltaTime); });
    engine.OnPhase(FramePhase::Render, [&render] { render.Render(); });
}

}  // namespace engine
