#include "engine/input/detail/ControllerReader.h"

namespace engine::detail {

/// The browser build reads the keyboard only; no controller is polled.
struct ControllerReader::State {};

ControllerReader::ControllerReader() = default;
ControllerReader::~ControllerReader() = default;

void ControllerReader::Poll(InputSystem&) {}

}  // namespace engine::detail
