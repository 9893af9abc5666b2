/*
 * Sends each static preference call to the store of the engine current at that moment; that store
 * is a file or memory, depending on the engine's data folder.
 */
#include "engine/prefs/Prefs.h"

#include <filesystem>

namespace engine {

PrefsService::PrefsService(Engine& engine) {
    const std::string& dataDir = engine.Config().dataDir;
    // Kept because OpenFile can also fall back to memory: an empty store path means saving failed
    // only if a folder was given.
    _wantsFile = !dataDir.empty();
    _store = dataDir.empty()
                 ? PrefsStore::OpenMemory()
                 : PrefsStore::OpenFile((std::filesystem::path(dataDir) / "prefs.sqlite3").string());
    // The callback holds a bare `this`, so the service must outlive the engine's phase calls.
    engine.OnPhase(FramePhase::PlatformEvents, [this] { _store->Poll(); });
}

namespace {
PrefsStore& Store() {
    return Engine::Current().GetService<PrefsService>().Store();
}
}  // namespace

int Prefs::GetInt(std::string_view key, int defaultValue) {
    return Store().GetInt(key, defaultValue);
}
void Prefs::SetInt(std::string_view key, int value) {
    Store().SetInt(key, value);
}
bool Prefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}
void Prefs::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
}
void Prefs::DeleteAll() {
    Store().DeleteAll();
}
bool Prefs::Saving() {
    return Store().Saving();
}
void Prefs::Checkpoint() {
    Store().Checkpoint();
}
bool Prefs::HeldElsewhere() {
    return Store().HeldElsewhere();
}
bool Prefs::CannotSave() {
    return Engine::Current().GetService<PrefsService>().CannotSave();
}

// Looked up once, so the commit reaches the store that began the transaction even if another
// engine becomes current meanwhile.
PrefsTransaction::PrefsTransaction() : _store(Store()) {
    _store.BeginTransaction();
}
PrefsTransaction::~PrefsTransaction() {
    _store.CommitTransaction();
}

void Prefs::DeleteKeysStartingWith(std::string_view prefix) {
    Store().DeleteKeysStartingWith(prefix);
}

}  // namespace engine
