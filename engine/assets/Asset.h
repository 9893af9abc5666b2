#pragma once

#include <string>

namespace engine {

/// Base of loaded assets (data assets, prefabs, clips, ...). Shared by everything that references
/// them; lives as long as the asset database or a holder keeps it.
class Asset {
public:
    virtual ~Asset() = default;
    /// Path relative to the content folder, normalised ("data/./a.asset.json" reads "data/a.asset.json").
    const std::string& Path() const { return _path; }
    void SetPath(std::string path) { _path = std::move(path); }

private:
    std::string _path;
};

}  // namespace engine
