#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Writes `bytes` to `path` through a temporary file beside it ("PATH.tmp"), synced to disk and
/// renamed into place, so a crash or kill at any moment leaves either the old file or the whole new
/// one. `mode`: the permissions of a newly made file. Returns an error text ("cannot write
/// PATH.tmp", "cannot replace PATH: why"), empty on success; the temporary file never stays.
std::string ReplaceFile(const std::string& path, std::string_view bytes, unsigned mode = 0644);

}  // namespace engine
