#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/frame/IToggleable.h"

namespace Rework::Testing {

/// Appends "<name>.Enable" / "<name>.Disable" to a shared log, then runs an optional extra action.
class RecordingToggleable final : public IToggleable {
public:
    RecordingToggleable(std::vector<std::string>& log, std::string name)
        : _log(log), _name(std::move(name)) {}

    void Enable() override { Record("Enable"); }
    void Disable() override { Record("Disable"); }

    /// Runs after each recorded call; lets a test make the unit throw or reenter its owner.
    std::function<void()> OnCall;

private:
    void Record(const char* operation) {
        _log.push_back(_name + "." + operation);
        if (OnCall) {
            OnCall();
        }
    }

    std::vector<std::string>& _log;
    std::string _name;
};

}  // namespace Rework::Testing
