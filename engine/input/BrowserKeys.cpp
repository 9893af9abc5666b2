/*
 * Maps each key to its browser code with one switch, and maps codes back by searching that same
 * switch, so the two directions cannot disagree.
 */
#include "engine/input/BrowserKeys.h"

namespace engine {

std::string_view BrowserKeyCode(Key key) {
    // No default: a key added to Key without a name here does not compile.
    switch (key) {
        case Key::Space:
            return "Space";
        case Key::Escape:
            return "Escape";
        case Key::Return:
            return "Enter";
        case Key::Left:
            return "ArrowLeft";
        case Key::Right:
            return "ArrowRight";
        case Key::Up:
            return "ArrowUp";
        case Key::Down:
            return "ArrowDown";
        case Key::A:
            return "KeyA";
        case Key::D:
            return "KeyD";
        case Key::S:
            return "KeyS";
        case Key::W:
            return "KeyW";
        case Key::C:
            return "KeyC";
        case Key::LeftShift:
            return "ShiftLeft";
    }
    // Reached only by a value outside the enumerators.
    return {};
}

bool KeyFromBrowserCode(std::string_view code, Key& key) {
    // Relies on Key values running from 0 to KeyCount - 1 without gaps. When nothing matches,
    // `key` keeps the caller's value.
    for (int i = 0; i < KeyCount; ++i) {
        if (BrowserKeyCode(static_cast<Key>(i)) == code) {
            key = static_cast<Key>(i);
            return true;
        }
    }
    return false;
}

}  // namespace engine
