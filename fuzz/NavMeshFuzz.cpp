// Baked navigation meshes: the file reader (header, checksum) and Detour's reading of the tile
// it passes. Inputs are whole files; the replay seeds are files baked from the shipped levels.

#include <string>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteInput("fuzz.navmesh.bin", data, size);
    engine::NavMeshFileContents contents;
    if (!engine::ReadNavMeshFile(path, contents).empty() || !contents.settings.Validate().empty()) {
        return 0;
    }
    std::string error;
    (void)engine::NavMesh::Create(std::move(contents.data), contents.settings, error);
    return 0;
}
