#pragma once

#include <string_view>

#include "engine/input/Input.h"

namespace engine {

/// The browser's name (KeyboardEvent.code) of the physical key behind each key the game reads,
/// e.g. "KeyC", "ShiftLeft". Every key has one: the web window reads all of them.
std::string_view BrowserKeyCode(Key key);
/// The key a browser code names; false for a key the game does not read (the browser keeps it).
bool KeyFromBrowserCode(std::string_view code, Key& key);

}  // namespace engine
