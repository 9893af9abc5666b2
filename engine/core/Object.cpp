/*
 * Gives each object its life token and an atomically counted id.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::uint64_t> nextInstanceId{1};
}

Object::Object() : _instanceId(nextInstanceId++), _lifeToken(std::make_shared<char>(0)) {}

}  // namespace engine
