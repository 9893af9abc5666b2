#pragma once

#include <string>
#include <vector>

namespace engine {
class Engine;
}

/// Validates every content file the engine knows how to read (project settings, scenes, prefabs,
/// assets, clips, controllers, images, fonts, baked navigation meshes) under the engine's content
/// folder. Returns one message per broken file, in path order; `warnings` gets what works but
/// loses something (no Settings asset: no session pings).
std::vector<std::string> CheckContent(engine::Engine& engine, int& filesChecked,
                                      std::vector<std::string>& warnings);
