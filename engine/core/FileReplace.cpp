/*
 * Replaces a file by filling a temporary sibling and renaming it over the target; a failure after
 * the open removes the temporary and comes back as text.
 */
#include "engine/core/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace engine {

namespace {

// A write may take fewer bytes than asked: if 4 of 10 are taken, the next pass offers the
// remaining 6.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::string ReplaceFile(const std::string& path, std::string_view bytes, unsigned mode) {
    const std::string temporary = path + ".tmp";
    std::error_code ec;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, static_cast<mode_t>(mode));
    if (fd < 0) {
        return "cannot write " + temporary;
    }
    // The sync must precede the rename, or the target's name could point to data not yet on disk.
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        std::filesystem::remove(temporary, ec);
        return "cannot write " + temporary;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // Copied first, because the remove below overwrites ec.
        const std::string why = ec.message();
        std::filesystem::remove(temporary, ec);
        return "cannot replace " + path + ": " + why;
    }
    return {};
}

}  // namespace engine
