// The desktop's data folder lock: flock on a file of the folder. The lock belongs to the open file,
// so it lasts as long as this descriptor (not inherited by child processes: close-on-exec).
#include "engine/prefs/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

std::unique_ptr<DataFolderLock> DataFolderLock::Take(const std::string& folder, Outcome& outcome,
                                                     std::string& why) {
    const std::string path = (std::filesystem::path(folder) / "knockabout.lock").string();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        outcome = Outcome::NoLock;
        why = "cannot make " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        outcome = error == EWOULDBLOCK ? Outcome::Taken : Outcome::NoLock;
        why = error == EWOULDBLOCK ? "the game is already running with the data folder " + folder
                                   : "cannot lock " + path + ": " + std::strerror(error);
        return nullptr;
    }
    outcome = Outcome::Held;
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() {
    close(_fd);
}

}  // namespace engine
