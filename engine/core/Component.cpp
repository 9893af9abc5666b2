/*
 * Gives components their names, enabled state and routines, and passes the free functions on to
 * the engine or to Lifecycle. Stopping routines does nothing when no engine is current, whereas
 * Destroy and Deactivate go through Engine::Current, which throws then. Those two just queue a
 * request, which the engine carries out at the end of a frame.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/detail/Lifecycle.h"

namespace engine {

namespace {
// __cxa_demangle allocates its result with malloc, hence std::free as the deleter. A name it
// cannot decode is returned as it was.
std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}
}  // namespace

// Keeps the scheduler from holding routines of a component that is gone.
Component::~Component() {
    // Only components of scene objects can have routines; templates are built on other threads.
    if (Engine* engine = _gameObject != nullptr && _gameObject->GetScene() != nullptr
                             ? Engine::CurrentOrNull()
                             : nullptr) {
        engine->Routines().StopAll(*this);
    }
}

// Needs an attached component, as Name does; Describe also works on a detached one.
Transform& Component::GetTransform() const {
    return _gameObject->GetTransform();
}

const std::string& Component::Name() const {
    return _gameObject->Name();
}

std::string Component::TypeName() const {
    return _typeName != nullptr ? *_typeName : Demangle(typeid(*this).name());
}

std::string Component::Describe() const {
    return (_gameObject != nullptr ? _gameObject->Path() : std::string("<detached>")) + "/" + TypeName();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    // Runs after the flag is stored, so that the refresh sees the new state.
    detail::Lifecycle::RefreshComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // The null test must come first, as the others dereference the object. The component's own
    // enabled flag is not tested, so a disabled component can start routines too.
    if (_gameObject == nullptr || !detail::Lifecycle::Runs(*_gameObject) ||
        !_gameObject->ActiveInHierarchy()) {
        Log::Error("cannot start a routine on " + Describe() +
                   ": its object is not active in a running scene");
        return {};
    }
    return _gameObject->GetScene()->GetEngine().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (Engine* engine = Engine::CurrentOrNull()) {
        engine->Routines().Stop(handle);
    }
}

void Component::StopAllRoutines() {
    if (Engine* engine = Engine::CurrentOrNull()) {
        engine->Routines().StopAll(*this);
    }
}

void Component::OnCollisionEnter(const Collision&) {}
void Component::OnTriggerEnter(Collider&) {}
void Component::OnApplicationPause(bool) {}
void Component::OnApplicationFocus(bool) {}

// Without a delay the components are marked as pending at once, but the object itself lives on
// until the end-of-frame pass.
void Destroy(GameObject& object, float delaySeconds) {
    Engine::Current().ScheduleDestroy(object, delaySeconds);
}
void Destroy(Component& component, float delaySeconds) {
    Engine::Current().ScheduleDestroy(component, delaySeconds);
}

void Deactivate(GameObject& object, float delaySeconds) {
    Engine::Current().ScheduleDeactivate(object, delaySeconds);
}
// Takes effect at once, unlike the scheduled calls above, and does not look up the engine here.
void ResetStarts(GameObject& object) {
    detail::Lifecycle::ResetStarts(object);
}

void LogHookException(Component& component, const char* hookName, std::exception_ptr error) {
    detail::Lifecycle::LogException(component, hookName, std::move(error));
}

}  // namespace engine
