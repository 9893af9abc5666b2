#pragma once

#include <string>
#include <vector>

namespace engine {
class Engine;
}

/// Validates every content file the engine knows how to read (project settings, scenes, prefabs,
/// assets) under the engine's content folder. Returns one message per broken file, in path order.
std::vector<std::string> CheckContent(engine::Engine& engine, int& filesChecked);
