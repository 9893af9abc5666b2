#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/SceneManager.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine::testing {

/// A fresh headless engine per test with one empty, active scene. Log lines are captured (and
/// kept off the console) so tests can look at them.
class EngineFixture : public ::testing::Test {
protected:
    explicit EngineFixture(EngineConfig config = {}) : _engine(std::make_unique<Engine>(std::move(config))) {
        Log::SetConsole(false);
        _scene = &_engine->Scenes().CreateScene("Test");
    }
    ~EngineFixture() override {
        _engine.reset();
        Log::SetConsole(true);
    }

    Engine& GetEngine() { return *_engine; }
    Scene& GetScene() { return *_scene; }
    GameObject& CreateObject(const std::string& name, GameObject* parent = nullptr) {
        return _scene->CreateObject(name, parent);
    }
    void StepFrames(int frames) { _engine->StepFrames(frames); }
    void StepSeconds(double seconds) { _engine->StepSeconds(seconds); }
    const LogCapture& Logged() const { return _log; }

private:
    LogCapture _log;
    std::unique_ptr<Engine> _engine;
    Scene* _scene = nullptr;
};

}  // namespace engine::testing
