/*
 * Works out the recording folders beside the data folder; StartVideo finishes without recording.
 */
#include "game/analytics/mallow/RecordManager.h"

#include <filesystem>

#include "engine/core/Engine.h"

namespace Mallow {

namespace {
std::string RecordsFolder(const char* leaf) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path data = fs::absolute(engine::Engine::Current().Config().dataDir, ec);
    // Normalising works on the text alone: data folder "/game/Data" and leaf "Video" give
    // "/game/Records/Video", and no folder is created.
    return (data / ".." / "Records" / leaf).lexically_normal().string();
}
}  // namespace

std::string RecordManager::VideoFolder() {
    return RecordsFolder("Video");
}

std::string RecordManager::ImageFolder() {
    return RecordsFolder("ScreenShots");
}

engine::Routine RecordManager::StartVideo(int, float) {
    co_return;
}

}  // namespace Mallow
