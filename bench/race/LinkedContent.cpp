/*
 * Builds a temporary content folder out of symbolic links to the real one, so that a run can add
 * or hide files without copying everything. Folders start as single links, and OwnFolder turns one
 * into a real folder when its entries must change. The destructor removes the whole tree.
 */
#include "bench/race/LinkedContent.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace racebench {

namespace {

// The process id separates concurrent runs, the counter separates instances within one run.
std::filesystem::path FreshDir() {
    static std::atomic<int> made{0};
    return std::filesystem::temp_directory_path() /
           ("knockabout-racebench-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
}

}  // namespace

LinkedContent::LinkedContent() : _dir(FreshDir()) {
    // A real folder, made before the links, so files written to it stay in the scratch tree.
    std::filesystem::create_directories(_dir / "bench");
    for (const auto& entry : std::filesystem::directory_iterator(KNOCKABOUT_CONTENT_DIR)) {
        std::filesystem::create_symlink(entry.path(), _dir / entry.path().filename());
    }
}

LinkedContent::~LinkedContent() {
    std::error_code ignored;
    std::filesystem::remove_all(_dir, ignored);  // removes the links, never what they point to
}

void LinkedContent::Write(const std::string& path, const std::string& text) const {
    std::ofstream out(_dir / path, std::ios::binary);
    out << text;
    // A failed open also leaves the stream in a failed state, so one test covers both.
    if (!out) {
        throw std::runtime_error("cannot write " + (_dir / path).string());
    }
}

// Works from the top down: for "a/b" with "a" a link, "a" becomes a folder of links, which makes
// "a/b" a link that the next pass opens in turn. Parts that are already real are passed over, so
// repeated calls change nothing.
void LinkedContent::OwnFolder(const std::string& folder) const {
    std::filesystem::path at = _dir;
    for (const auto& part : std::filesystem::path(folder)) {
        at /= part;
        if (!std::filesystem::is_symlink(at)) {
            continue;
        }
        // Read before the link is removed, since its target is needed to fill the new folder.
        const std::filesystem::path target = std::filesystem::read_symlink(at);
        std::filesystem::remove(at);  // the link only
        std::filesystem::create_directory(at);
        for (const auto& entry : std::filesystem::directory_iterator(target)) {
            std::filesystem::create_symlink(entry.path(), at / entry.path().filename());
        }
    }
}

engine::EngineConfig LinkedContent::Config() const {
    engine::EngineConfig config;
    config.contentDir = _dir.string();
    return config;
}

}  // namespace racebench
