// Preloaded into the game by the kill tests. Counts the syncs of the preference store's files
// (the database and its write-ahead log) and, right after the Nth one returns, kills the process
// with SIGKILL: a crash just after a durable write, at a write the test chooses.
//   KNOCKABOUT_KILL_AT_SYNC=N         the sync after which the process dies (1 is the first)
//   KNOCKABOUT_SYNC_COUNT_FILE=FILE   holds the count of syncs so far, rewritten after each
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int IsStoreFile(int fd) {
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) {
        return 0;
    }
    path[length] = '\0';
    return strstr(path, "prefs.sqlite3") != NULL;
}

static void AfterSync(int fd) {
    static atomic_int syncs;
    if (!IsStoreFile(fd)) {
        return;
    }
    const int count = atomic_fetch_add(&syncs, 1) + 1;
    const char* countFile = getenv("KNOCKABOUT_SYNC_COUNT_FILE");
    if (countFile != NULL) {
        FILE* out = fopen(countFile, "w");
        if (out != NULL) {
            fprintf(out, "%d\n", count);
            fclose(out);
        }
    }
    const char* killAt = getenv("KNOCKABOUT_KILL_AT_SYNC");
    if (killAt != NULL && atoi(killAt) == count) {
        raise(SIGKILL);
    }
}

typedef int (*SyncCall)(int);

static int Forward(const char* name, int fd) {
    const SyncCall real = (SyncCall)dlsym(RTLD_NEXT, name);
    const int result = real(fd);
    AfterSync(fd);
    return result;
}

int fdatasync(int fd) {
    return Forward("fdatasync", fd);
}

int fsync(int fd) {
    return Forward("fsync", fd);
}
