/*
 * Loads a whole file into a string after checking, in this order, that the path exists, is a
 * regular file and fits the size limit. Each failure returns false with one line of text that
 * starts with the shown name, not the path.
 */
#include "engine/core/FileRead.h"

#include <filesystem>
#include <fstream>

namespace engine {

namespace fs = std::filesystem;

bool ReadWholeFile(const std::string& path, const std::string& shownName, std::string& bytes,
                   std::string& error, std::uintmax_t maxBytes) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // The status call follows symbolic links, so a link to a regular file passes and a dangling
    // one counts as not found.
    if (ec || !fs::exists(status)) {
        error = shownName + ": file not found";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = shownName + ": " + (fs::is_directory(status) ? "is a folder" : "is not a regular file") +
                ", expected a file";
        return false;
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        error = shownName + ": cannot read its size (" + ec.message() + ")";
        return false;
    }
    // Tested before the buffer is sized, so an oversized file costs no memory; exactly maxBytes
    // still passes.
    if (size > maxBytes) {
        error = shownName + ": " + std::to_string(size) + " bytes, more than the limit of " +
                std::to_string(maxBytes) + " bytes for a content file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        error = shownName + ": cannot be opened";
        return false;
    }
    bytes.assign(static_cast<std::size_t>(size), '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(size));
    // A file that shrank while being read is damaged for our purposes; one that grew is cut at
    // the size seen, which stays within the limit.
    if (file.gcount() != static_cast<std::streamsize>(size)) {
        error = shownName + ": read failed (the file changed or the disk reported an error)";
        // Drops the partly filled buffer; the earlier failures return before bytes is touched.
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace engine
