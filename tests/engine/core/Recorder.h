#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine::testing {

class Recorder;

/// A headless engine whose frame is exactly one fixed step long, so each frame runs every hook once.
inline EngineConfig OneStepPerFrame() {
    EngineConfig config;
    config.frameTime = 0.02;
    return config;
}

/// The shared log of a test: every recorded hook appends "Label.Hook". An action registered for an
/// entry runs right after that entry is recorded, so a test can make a hook throw or reenter.
struct Journal {
    std::vector<std::string> lines;
    std::map<std::string, std::function<void(Recorder&)>> actions;

    void On(const std::string& entry, std::function<void(Recorder&)> action) {
        actions[entry] = std::move(action);
    }
    /// The lines so far; the journal starts empty again.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

/// A fixture base that keeps the journal alive until after the engine (listed before the engine
/// fixture among the bases), since components still record while the engine shuts down.
struct WithJournal {
    Journal _journal;
};

/// A component that records each of its lifecycle hooks in a journal under its label.
class Recorder : public Component {
public:
    Recorder(Journal& journal, std::string label) : _journal(journal), _label(std::move(label)) {}

    const std::string& Label() const { return _label; }
    Journal& GetJournal() const { return _journal; }
    /// Appends "Label.what" and runs the action registered for it, if any.
    void Record(const std::string& what) {
        const std::string entry = _label + "." + what;
        _journal.lines.push_back(entry);
        const auto it = _journal.actions.find(entry);
        if (it != _journal.actions.end()) {
            const auto action = it->second;  // the action may replace itself
            action(*this);
        }
    }

    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }

private:
    Journal& _journal;
    std::string _label;
};

}  // namespace engine::testing
