// The web's data folder lock: the page has no folder of its own to hold; its store takes the
// browser's lock for the tab (web/PrefsStore.cpp).
#include "engine/prefs/DataFolderLock.h"

namespace engine {

std::unique_ptr<DataFolderLock> DataFolderLock::Take(const std::string&, Outcome& outcome, std::string& why) {
    outcome = Outcome::Held;
    why.clear();
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(-1));
}

DataFolderLock::~DataFolderLock() = default;

}  // namespace engine
