/*
 * Keeps the device id in the browser's storage, in an entry named after the data folder. Load,
 * Save and Describe all build the name with KeyFor, so they agree on the entry.
 */
#include "engine/core/detail/web/BrowserStorage.h"
#include "engine/platform/detail/DeviceIdStore.h"

namespace engine::detail {

namespace {
// The folder "data" gives the key "data/device-id".
std::string KeyFor(const std::string& dataDir) {
    return dataDir + "/device-id";
}
}  // namespace

std::optional<std::string> DeviceIdStore::Load(const std::string& dataDir) {
    return BrowserStorage::Get(KeyFor(dataDir));
}

bool DeviceIdStore::Save(const std::string& dataDir, const std::string& id) {
    return BrowserStorage::Set(KeyFor(dataDir), id);
}

std::string DeviceIdStore::Describe(const std::string& dataDir) {
    return "browser storage entry " + KeyFor(dataDir);
}

}  // namespace engine::detail
