#pragma once

#include <string>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

/// A method of a scene component bound in content to a UI control, called by name:
/// {"target": {"ref": "gate", "component": "StartGame"}, "method": "LoadLevel", "intArgument": 2}.
struct UiCall {
    Ref<Component> _target;
    std::string _method;
    /// Passed to methods taking an int (or a float); ignored otherwise.
    int _intArgument = 0;
    float _floatArgument = 0;
    std::string _stringArgument;

    /// Calls the method; a missing target or an unknown method is logged, not thrown.
    void Invoke() const;

    static void Reflect(TypeBuilder<UiCall>& type) {
        type.Field("target", &UiCall::_target)
            .Field("method", &UiCall::_method)
            .Field("intArgument", &UiCall::_intArgument)
            .Field("floatArgument", &UiCall::_floatArgument)
            .Field("stringArgument", &UiCall::_stringArgument);
    }
};

}  // namespace engine
