#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace engine {
namespace {

using testing::NamesStartingWith;
using testing::QuickCheck;
using testing::TempDir;

// Child side: counts up from the stored value and reports each value once it is flushed to disk.
[[noreturn]] void RunCounter(const std::string& path, int reportFd) {
    auto store = PrefsStore::OpenFile(path);
    if (store->Path().empty()) {
        _exit(3);
    }
    for (int value = store->GetInt("counter") + 1;; ++value) {
        store->SetInt("counter", value);
        if (!store->Flush()) {
            _exit(2);  // the write failed; reporting it would be a lie
        }
        if (write(reportFd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
            _exit(4);
        }
    }
}

// Reads whole ints from `fd` until `stopAfterFirst` is met or the pipe closes.
void ReadReports(int fd, std::string& pending, std::vector<int>& reports, bool stopAfterFirst) {
    char buffer[4096];
    while (!(stopAfterFirst && !reports.empty())) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        pending.append(buffer, static_cast<size_t>(got));
        while (pending.size() >= sizeof(int)) {
            int value = 0;
            std::memcpy(&value, pending.data(), sizeof value);
            reports.push_back(value);
            pending.erase(0, sizeof value);
        }
    }
}

TEST(PrefsDurability, EveryReturnedWriteSurvivesSigkill) {
    TempDir dir;
    std::string path = dir.File("prefs.db");
    // A fixed seed gives the same delays on every run, though the moment of the kill still depends
    // on scheduling.
    std::mt19937 rng(0x5eed);
    std::uniform_int_distribution<int> delayMs(3, 50);
    int committed = 0;  // lowest value the store may hold

    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunCounter(path, fds[1]);
        }
        // The parent must close its copy of the write end, or the final read would wait forever
        // instead of seeing the pipe close.
        close(fds[1]);

        // Most rounds kill mid-write; every fourth kills early, possibly while the child opens the file.
        std::string pending;
        std::vector<int> reports;
        bool early = round % 4 == 3;
        if (!early) {
            // Waits for one report, so the kill lands after at least one finished write.
            ReadReports(fds[0], pending, reports, true);
        }
        // Early delays use integer division: 3 to 50 ms becomes 0 to 5 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(early ? delayMs(rng) / 10 : delayMs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Values reported before the kill may still sit in the pipe; missing them would make
        // lastReported too low.
        ReadReports(fds[0], pending, reports, false);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child exited with " << status;
        if (!early) {
            ASSERT_FALSE(reports.empty());
        }
        for (size_t i = 0; i < reports.size(); ++i) {
            ASSERT_GE(reports[i], committed + static_cast<int>(i));  // continues from the last round
        }
        int lastReported = reports.empty() ? committed : reports.back();

        LogCapture log;
        auto store = PrefsStore::OpenFile(path);
        ASSERT_EQ(store->Path(), path);
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
        EXPECT_TRUE(NamesStartingWith(dir.Path(), "prefs.db.corrupt-").empty());
        int stored = store->GetInt("counter");
        EXPECT_GE(stored, lastReported);
        // The child may die after a write but before its report. If 57 was the last report, the
        // store may hold 58, but not 59, since 58 would have been reported first.
        EXPECT_LE(stored, lastReported + 1);
        // Closes the store before QuickCheck looks at the same file.
        store.reset();
        EXPECT_EQ(QuickCheck(path), "ok");
        committed = stored;
    }
    // The six rounds that wait for a report guarantee just 6 writes, so this also demands that
    // some rounds got further.
    EXPECT_GT(committed, 8);
}

}  // namespace
}  // namespace engine
