#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace engine::testing {

/// An SQLite file layer over the default one that fails on demand, the way a full disk or a
/// read-only folder does. Installed as the default layer, so the code under test opens its files
/// through it unchanged. Its settings and counts may be changed by the test while the store's
/// writer thread uses the layer.
class FaultyVfs {
public:
    /// Registers the layer as the default (once per process) and returns it healed.
    static FaultyVfs& Install() {
        // A function-local static, because SQLite keeps the pointer it is given at registration.
        // Healing on each call clears faults left by an earlier test, but the call counter runs
        // on.
        static FaultyVfs vfs;
        vfs.Heal();
        return vfs;
    }

    /// Counts the calls that take disk space or make data durable (writes, syncs, truncations,
    /// growing the shared memory); the `n`th one from now (1-based) and every later one fail with
    /// SQLITE_FULL.
    void FailFrom(int n) {
        _failAt = _calls + n;
        _failUntil = -1;
    }
    /// As FailFrom, but only the `n`th call fails: a passing fault.
    void FailOnly(int n) {
        FailFrom(n);
        _failUntil = _failAt.load();
    }
    /// Files open read-only and no file can be created, as when neither the file nor its folder
    /// may be written.
    void SetReadOnly(bool readOnly) { _readOnly = readOnly; }
    void Heal() {
        _failAt = -1;
        _failUntil = -1;
        _readOnly = false;
    }
    int Calls() const { return _calls; }

private:
    // What SQLite sees as its file handle. `base` must stay first, because SQLite passes a pointer
    // to it and Of casts that back to the whole struct.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    FaultyVfs() {
        // Has to be looked up before registering below; afterwards the default would be this layer
        // and each call would forward to itself.
        _real = sqlite3_vfs_find(nullptr);
        std::memcpy(&_vfs, _real, sizeof _vfs);
        _vfs.iVersion = 1;  // no mmap or other newer entry points to forward
        _vfs.zName = "faulty";
        // SQLite allocates this many bytes per file handle, so there must be room for the wrapper
        // and the real layer's file behind it.
        _vfs.szOsFile = static_cast<int>(sizeof(File)) + _real->szOsFile;
        _vfs.pAppData = this;
        _vfs.xOpen = &Open;
        _vfs.xAccess = &Access;
        _vfs.xDelete = [](sqlite3_vfs* vfs, const char* name, int syncDir) {
            // The real layer is handed its own sqlite3_vfs, not this one, since its functions may
            // rely on their own fields and app data.
            return Self(vfs)._readOnly ? SQLITE_IOERR_DELETE
                                       : Self(vfs)._real->xDelete(Self(vfs)._real, name, syncDir);
        };
        _vfs.xFullPathname = [](sqlite3_vfs* vfs, const char* name, int size, char* out) {
            return Self(vfs)._real->xFullPathname(Self(vfs)._real, name, size, out);
        };
        _vfs.xRandomness = [](sqlite3_vfs* vfs, int size, char* out) {
            return Self(vfs)._real->xRandomness(Self(vfs)._real, size, out);
        };
        _vfs.xSleep = [](sqlite3_vfs* vfs, int us) { return Self(vfs)._real->xSleep(Self(vfs)._real, us); };
        _vfs.xCurrentTime = [](sqlite3_vfs* vfs, double* now) {
            return Self(vfs)._real->xCurrentTime(Self(vfs)._real, now);
        };
        _vfs.xGetLastError = [](sqlite3_vfs* vfs, int size, char* out) {
            return Self(vfs)._real->xGetLastError(Self(vfs)._real, size, out);
        };
        _vfs.xDlOpen = nullptr;
        _vfs.xDlError = nullptr;
        _vfs.xDlSym = nullptr;
        _vfs.xDlClose = nullptr;
        // The 1 makes this the default, so connections that name no layer get it.
        sqlite3_vfs_register(&_vfs, 1);
    }

    static FaultyVfs& Self(sqlite3_vfs* vfs) { return *static_cast<FaultyVfs*>(vfs->pAppData); }
    static File& Of(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }
    // File methods receive only the file, not the layer, so Open leaves the instance here for
    // them. The constructor is private and Install makes a single instance, so it can't change
    // between files.
    static FaultyVfs*& Current() {
        static FaultyVfs* current = nullptr;
        return current;
    }

    // One more space-taking call: whether it fails.
    bool Fails() {
        const int call = ++_calls;
        const int from = _failAt;
        const int until = _failUntil;
        return from >= 0 && call >= from && (until < 0 || call <= until);
    }

    static int Access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
        const int rc = Self(vfs)._real->xAccess(Self(vfs)._real, name, flags, result);
        // Only the question whether the file is writable is answered with no; existence checks
        // still report the truth.
        if (rc == SQLITE_OK && flags == SQLITE_ACCESS_READWRITE && Self(vfs)._readOnly) {
            *result = 0;
        }
        return rc;
    }

    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        FaultyVfs& self = Self(vfs);
        File& wrapper = Of(file);
        // SQLite closes a handle whose method table is set even if opening failed, so an early
        // return must leave it null.
        wrapper.base.pMethods = nullptr;
        wrapper.real = reinterpret_cast<sqlite3_file*>(&wrapper + 1);
        if (self._readOnly && (flags & SQLITE_OPEN_READWRITE) != 0) {
            int exists = 0;
            // A null name asks for a temporary file, which would have to be created, so it fails
            // like a missing one.
            if (name == nullptr ||
                self._real->xAccess(self._real, name, SQLITE_ACCESS_EXISTS, &exists) != SQLITE_OK ||
                exists == 0) {
                return SQLITE_CANTOPEN;
            }
            // An existing file asked for with read-write and create is opened read-only instead.
            // Requests that were read-only from the start skip this block.
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_DELETEONCLOSE)) |
                    SQLITE_OPEN_READONLY;
        }
        const int rc = self._real->xOpen(self._real, name, wrapper.real, flags, outFlags);
        // Mirrors the real file's state whatever the result code, so that the real xClose runs
        // exactly when the real layer expects it.
        if (wrapper.real->pMethods != nullptr) {
            Current() = &self;
            wrapper.base.pMethods = &Methods();
        }
        return rc;
    }

    static const sqlite3_io_methods& Methods() {
        static const sqlite3_io_methods methods = [] {
            sqlite3_io_methods m{};
            // Version 2 includes the shared memory methods that WAL mode uses but not the
            // memory-mapped ones of version 3, so file data passes through xRead and xWrite.
            m.iVersion = 2;
            m.xClose = [](sqlite3_file* f) { return Of(f).real->pMethods->xClose(Of(f).real); };
            m.xRead = [](sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
                return Of(f).real->pMethods->xRead(Of(f).real, out, amount, offset);
            };
            m.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
                // A failing call never reaches the real file, so its contents stay as they were.
                return Current()->Fails() ? SQLITE_FULL
                                          : Of(f).real->pMethods->xWrite(Of(f).real, data, amount, offset);
            };
            m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return Current()->Fails() ? SQLITE_FULL : Of(f).real->pMethods->xTruncate(Of(f).real, size);
            };
            m.xSync = [](sqlite3_file* f, int flags) {
                // A failed sync reports its own I/O error code rather than a full disk.
                return Current()->Fails() ? SQLITE_IOERR_FSYNC
                                          : Of(f).real->pMethods->xSync(Of(f).real, flags);
            };
            m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return Of(f).real->pMethods->xFileSize(Of(f).real, size);
            };
            m.xLock = [](sqlite3_file* f, int level) {
                return Of(f).real->pMethods->xLock(Of(f).real, level);
            };
            m.xUnlock = [](sqlite3_file* f, int level) {
                return Of(f).real->pMethods->xUnlock(Of(f).real, level);
            };
            m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return Of(f).real->pMethods->xCheckReservedLock(Of(f).real, out);
            };
            m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return Of(f).real->pMethods->xFileControl(Of(f).real, op, arg);
            };
            m.xSectorSize = [](sqlite3_file* f) { return Of(f).real->pMethods->xSectorSize(Of(f).real); };
            m.xDeviceCharacteristics = [](sqlite3_file* f) {
                return Of(f).real->pMethods->xDeviceCharacteristics(Of(f).real);
            };
            m.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                // Read-only is tested first, so such a refusal is not counted. Mapping without
                // `extend` takes no space and isn't counted either.
                if (Current()->_readOnly || (extend != 0 && Current()->Fails())) {
                    return Current()->_readOnly ? SQLITE_CANTOPEN : SQLITE_IOERR_SHMSIZE;
                }
                return Of(f).real->pMethods->xShmMap(Of(f).real, page, size, extend, out);
            };
            m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return Of(f).real->pMethods->xShmLock(Of(f).real, offset, n, flags);
            };
            m.xShmBarrier = [](sqlite3_file* f) { Of(f).real->pMethods->xShmBarrier(Of(f).real); };
            m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
                return Of(f).real->pMethods->xShmUnmap(Of(f).real, deleteFlag);
            };
            return m;
        }();
        return methods;
    }

    sqlite3_vfs* _real = nullptr;
    sqlite3_vfs _vfs{};
    std::atomic<int> _calls = 0;
    std::atomic<int> _failAt = -1;
    std::atomic<int> _failUntil = -1;
    std::atomic<bool> _readOnly = false;
};

}  // namespace engine::testing
