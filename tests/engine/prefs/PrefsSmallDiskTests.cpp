// A real file system of 256 KB (tmpfs, mounted in a private mount namespace of a child process, so
// no root is needed where user namespaces are allowed): the write-ahead log is emptied between
// races and when a write finds the disk full, so a long session saves to the end; a disk that
// really is full keeps the writes in memory and saves them once space is freed.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr int Skipped = 77;

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

// In the child: a private mount namespace (a user namespace first when not root) with a 256 KB
// tmpfs at `where`; false with `why` when the system allows none.
bool MountSmallDisk(const std::string& where, std::string& why) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        why = std::string("unshare: ") + std::strerror(errno);
        return false;
    }
    if (uid != 0 && !(WriteFile("/proc/self/setgroups", "deny") &&
                      WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
                      WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))) {
        why = "cannot map the user into the namespace";
        return false;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("knockabout-test", where.c_str(), "tmpfs", 0, "size=256k") != 0) {
        why = std::string("mount: ") + std::strerror(errno);
        return false;
    }
    return true;
}

/// Runs `scenario` in a child process on a fresh 256 KB file system at `disk`; its failures come
/// back as text. Skips the calling test where no such file system can be made.
void OnSmallDisk(const std::function<std::string(const std::string& disk)>& scenario) {
    TempDir dir;
    const std::string disk = (dir.Path() / "disk").string();
    const std::string report = dir.File("report");
    fs::create_directories(disk);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string why;
        if (!MountSmallDisk(disk, why)) {
            WriteFile(report, why);
            _exit(Skipped);
        }
        const std::string failure = scenario(disk);
        WriteFile(report, failure);
        _exit(failure.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string said = testing::ReadBytes(report);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died: " << status;
    if (WEXITSTATUS(status) == Skipped) {
        GTEST_SKIP() << "no small file system here (" << said << ")";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
}

std::uintmax_t SizeOf(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

// Each write is its own commit, as the game's are: about sixty of them would fill a log left to
// grow on this disk. With a checkpoint after each race the log is empty between races; without,
// the store's own limit keeps it small.
TEST(PrefsSmallDisk, ALongSessionSavesToTheEndAndTheLogIsEmptiedBetweenRaces) {
    for (const bool raceCheckpoints : {true, false}) {
        SCOPED_TRACE(raceCheckpoints ? "a checkpoint after each race" : "no checkpoint after races");
        OnSmallDisk([raceCheckpoints](const std::string& disk) -> std::string {
            const std::string path = disk + "/prefs.sqlite3";
            auto store = PrefsStore::OpenFile(path);
            for (int race = 1; race <= 40; ++race) {
                for (int write = 0; write < 20; ++write) {
                    store->SetInt("PlayerCoins", race * 100 + write);
                    if (!store->Flush()) {
                        return "race " + std::to_string(race) + ": a write failed on a disk with room";
                    }
                }
                if (raceCheckpoints) {
                    store->Checkpoint();
                    if (!store->Flush() || SizeOf(path + "-wal") != 0) {
                        return "race " + std::to_string(race) + ": the log holds " +
                               std::to_string(SizeOf(path + "-wal")) + " bytes after the checkpoint";
                    }
                }
            }
            store.reset();
            const int stored = PrefsStore::OpenFile(path)->GetInt("PlayerCoins");
            return stored == 4019 ? std::string() : "stored " + std::to_string(stored);
        });
    }
}

TEST(PrefsSmallDisk, WritesOnAFullDiskAreKeptAndSavedOnceSpaceIsFreed) {
    OnSmallDisk([](const std::string& disk) -> std::string {
        const std::string path = disk + "/prefs.sqlite3";
        auto store = PrefsStore::OpenFile(path);
        store->SetInt("PlayerCoins", 1);
        if (!store->Flush()) {
            return "the first write failed";
        }
        {
            std::ofstream ballast(disk + "/ballast", std::ios::binary);
            const std::string block(4096, 'x');
            while (ballast.write(block.data(), block.size())) {
            }
        }
        LogCapture quiet;
        int written = 0;
        for (; written < 200 && store->Flush(); ++written) {
            store->SetInt("key" + std::to_string(written) + std::string(300, 'k'), written);
        }
        if (store->Flush() || store->Saving()) {
            return "the disk never filled";
        }
        if (store->GetInt("key0" + std::string(300, 'k'), -1) != 0) {
            return "a value was lost in memory";
        }
        fs::remove(disk + "/ballast");
        store->SetInt("PlayerCoins", 2);
        if (!store->Flush()) {
            return "the kept writes failed after space was freed";
        }
        store.reset();
        auto reopened = PrefsStore::OpenFile(path);
        for (int i = 0; i < written; ++i) {
            if (reopened->GetInt("key" + std::to_string(i) + std::string(300, 'k'), -1) != i) {
                return "key " + std::to_string(i) + " was not saved";
            }
        }
        return reopened->GetInt("PlayerCoins") == 2 ? std::string() : "PlayerCoins was not saved";
    });
}

}  // namespace
}  // namespace engine
