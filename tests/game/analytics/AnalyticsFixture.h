/*
 * Gives analytics tests a headless engine whose content folder, clock and log they control. A test
 * that needs the settings asset calls WriteSettings before StartEngine, which builds the engine,
 * registers the component types and creates the boot scene; the test then adds components and
 * steps frames. GetScene and GetEngine are valid only after StartEngine and until `_engine` is
 * reset.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Platform.h"
#include "engine/platform/UtcClock.h"
#include "game/analytics/AnalyticsSdkSetup.h"
#include "game/analytics/AnalyticsSetup.h"
#include "game/analytics/SocialSdkSetup.h"
#include "game/analytics/mallow/MallowBehaviour.h"
#include "game/analytics/mallow/Settings.h"
#include "tests/support/TempDir.h"

namespace analytics_testing {

/// 2026-01-02 00:00:00 UTC, where the tests' UTC clock starts.
inline constexpr std::int64_t StartUnixTime = 1767312000;

/// A headless engine over a content folder that holds only the "Settings" asset, with the
/// analytics types registered, the UTC clock following the engine's real time from
/// `StartUnixTime`, and the log captured.
class AnalyticsFixture : public ::testing::Test {
protected:
    // The engine goes first, so that whatever it logs while shutting down still stays off the
    // console.
    ~AnalyticsFixture() override {
        _engine.reset();
        engine::Log::SetConsole(true);
    }

    void WriteSettings(const std::string& url, const std::string& appId = "knockabout-test") {
        std::filesystem::create_directories(_content.Path() / "Resources");
        // The temporary stream closes at the end of this statement, so the file is complete on
        // return. Both arguments go into the JSON unescaped and must hold no quotes or
        // backslashes.
        std::ofstream(_content.Path() / "Resources" / "Settings.asset.json")
            << R"({"type": "Mallow.Settings", "fields": {"SocialAppId": "social-1", "AppId": ")" << appId
            << R"(", "ApiKey": "do-not-log", "Url": ")" << url << R"("}})";
    }

    engine::Engine& StartEngine() {
        engine::Log::SetConsole(false);
        engine::EngineConfig config;
        config.contentDir = _content.Path().string();
        // Assignment builds the new engine before destroying an old one, so a test that starts
        // again calls `_engine.reset()` first.
        _engine = std::make_unique<engine::Engine>(config);
        engine::InstallNet(*_engine);
        engine::InstallPlatform(*_engine);
        auto& types = _engine->Types();
        // The name must match the "type" that WriteSettings puts in the asset.
        types.Register<Mallow::Settings>("Mallow.Settings");
        types.Register<Mallow::MallowBehaviour>("Mallow.MallowBehaviour");
        types.Register<SocialSdkSetup>("SocialSdkSetup");
        types.Register<AnalyticsSdkSetup>("AnalyticsSdkSetup");
        types.Register<AnalyticsSetup>("AnalyticsSetup");
        engine::UtcClock::SetSource(
            engine::UtcClock::FollowingRealTime(engine::UtcTime(std::chrono::seconds(StartUnixTime))));
        _scene = &_engine->Scenes().CreateScene("Boot");
        return *_engine;
    }

    engine::Scene& GetScene() { return *_scene; }
    engine::Engine& GetEngine() { return *_engine; }

    /// Steps frames until `done` holds; false after `cap` of wall-clock time.
    template <class Pred>
    bool StepUntil(Pred done, std::chrono::seconds cap = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + cap;
        // The condition is tested before the time limit, so one that already holds costs no frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            _engine->Step();
            // Gives work outside the frame loop, such as a loopback request, real time to finish.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Members are destroyed in reverse order, so the log capture and the content folder outlive
    // the engine.
    engine::LogCapture _log;
    engine::testing::TempDir _content;
    std::unique_ptr<engine::Engine> _engine;
    engine::Scene* _scene = nullptr;
};

}  // namespace analytics_testing
