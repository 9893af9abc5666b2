// The preference store's reads of a file it finds on disk: opening (checks, setting a bad file
// aside), reading the game's keys and writing one.

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsole(false);
        return true;
    }();
    (void)quiet;
    std::error_code ec;
    std::filesystem::remove_all(fuzz::Scratch() / "prefs", ec);
    const std::string path = fuzz::WriteInput("prefs/prefs.sqlite3", data, size);
    auto store = engine::PrefsStore::OpenFile(path);
    for (const char* key : {"PlayerCoins", "level_index", "selected_skin"}) {
        (void)store->HasKey(key);
        (void)store->GetInt(key);
    }
    store->SetInt("PlayerCoins", 1);
    return 0;
}
