/*
 * Calls a method on a component by name through the type registry. The method is looked up
 * beforehand only to learn which kind of argument it takes; InvokeMethod then does the call, and
 * its false return is logged.
 */
#include "engine/ui/UiCall.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

void UiCall::Invoke() const {
    Component* target = _target.Get();
    if (target == nullptr) {
        Log::Error("UI call '" + _method + "' has no target (unset or destroyed)");
        return;
    }
    const TypeRegistry& types = Engine::Current().Types();
    const TypeInfo* info = types.Find(std::type_index(typeid(*target)));
    const MethodInfo* method = info != nullptr ? info->FindMethod(_method) : nullptr;
    MethodArgument argument;
    argument.kind = method != nullptr ? method->argument : MethodArgument::Kind::None;
    argument.intValue = _intArgument;
    // A float argument of 0 counts as unset, so content giving only an intArgument of 2 passes 2.0
    // to a float method.
    argument.floatValue = argument.kind == MethodArgument::Kind::Float && _floatArgument == 0
                              ? static_cast<float>(_intArgument)
                              : _floatArgument;
    argument.stringValue = _stringArgument;
    if (!types.InvokeMethod(*target, _method, argument)) {
        Log::Error("UI call: " + target->Describe() + " has no method '" + _method + "' callable by name");
    }
}

}  // namespace engine
