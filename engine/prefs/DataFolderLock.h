#pragma once

#include <memory>
#include <string>

namespace engine {

/// Holds a data folder for this process, so that one game at a time saves there: two games on one
/// folder would each write what they read when they started and undo each other's progress.
/// Desktop: an exclusive lock (flock) on "knockabout.lock" in the folder, held while the object
/// lives; the kernel lets it go when the process ends, however it ends. Web: nothing to hold here;
/// the page's store takes the browser's lock for its tab (see PrefsStore::HeldElsewhere).
class DataFolderLock {
public:
    enum class Outcome {
        Held,    ///< this process holds the folder
        Taken,   ///< another process holds it
        NoLock,  ///< no lock file can be made there (a read-only folder: nothing is saved anyway)
    };

    /// Tries to take `folder`; `why` says what stood in the way when it is not `Held`.
    static std::unique_ptr<DataFolderLock> Take(const std::string& folder, Outcome& outcome,
                                                std::string& why);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : _fd(fd) {}
    [[maybe_unused]] int _fd;  // -1 on the web
};

}  // namespace engine
