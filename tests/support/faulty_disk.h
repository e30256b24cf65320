// A disk that fails on command, for the SQLite data files of a test process: SQLite's
// own file layer ("unix") behind a shim that counts the writes and syncs passing
// through it and, when armed, ends the process with SIGKILL at the n-th one (the kill
// of a user at exactly that instant) or refuses every write from the n-th on, as a
// full disk does. Installed as SQLite's default file layer, so every store the
// program opens afterwards goes through it; the program itself is not changed.
//
// A count is of the operations since the last arming; a fork() carries the arming
// into the child, so a child killed at the n-th operation of its work leaves the
// parent's files as they were at that instant.
#pragma once

#include <signal.h>
#include <sqlite3.h>

#include <cstdint>

namespace kel::test_support::faulty_disk {

enum class Fault { None, KillAtOperation, KillAtSync, FullFromWrite };

namespace detail {

struct State {
  sqlite3_vfs* real = nullptr;
  Fault fault = Fault::None;
  int64_t at = 0;          // the operation the fault strikes at (from 1)
  int64_t operations = 0;  // writes and syncs since the arming
  int64_t syncs = 0;
};

inline State& state() {
  static State s;
  return s;
}

struct File {
  sqlite3_file base;
  sqlite3_file* real;  // SQLite's own file, in the bytes after this struct
};

inline sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// True when the write or sync about to pass is to fail as on a full disk; never
// returns when it is the one to be killed at.
inline bool strikes(bool is_sync) {
  State& s = state();
  ++s.operations;
  if (is_sync) ++s.syncs;
  switch (s.fault) {
    case Fault::KillAtOperation:
      if (s.operations == s.at) raise(SIGKILL);
      return false;
    case Fault::KillAtSync:
      if (is_sync && s.syncs == s.at) raise(SIGKILL);
      return false;
    case Fault::FullFromWrite:
      return !is_sync && s.operations >= s.at;
    case Fault::None:
      return false;
  }
  return false;
}

inline int x_close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
inline int x_read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
  return real(f)->pMethods->xRead(real(f), p, n, at);
}
inline int x_write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  if (strikes(false)) return SQLITE_FULL;
  return real(f)->pMethods->xWrite(real(f), p, n, at);
}
inline int x_truncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
// Counted but not passed on: what a killed process wrote stays in the system's
// cache, so a sync changes nothing a kill can show, and the tests run many times
// faster without them.
inline int x_sync(sqlite3_file*, int) {
  strikes(true);
  return SQLITE_OK;
}
inline int x_file_size(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
inline int x_lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
inline int x_unlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
inline int x_check_reserved(sqlite3_file* f, int* out) {
  return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
inline int x_file_control(sqlite3_file* f, int op, void* arg) {
  return real(f)->pMethods->xFileControl(real(f), op, arg);
}
inline int x_sector_size(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
inline int x_device(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
inline int x_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
inline int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
inline void x_shm_barrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
inline int x_shm_unmap(sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); }
inline int x_fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  return real(f)->pMethods->xFetch(real(f), at, n, out);
}
inline int x_unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); }

inline const sqlite3_io_methods kMethods = {
    3,          x_close,      x_read,      x_write,      x_truncate,    x_sync,      x_file_size,
    x_lock,     x_unlock,     x_check_reserved, x_file_control, x_sector_size, x_device, x_shm_map,
    x_shm_lock, x_shm_barrier, x_shm_unmap, x_fetch,     x_unfetch};

inline int x_open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags) {
  File* file = reinterpret_cast<File*>(f);
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  sqlite3_vfs* under = state().real;
  int rc = under->xOpen(under, name, file->real, flags, out_flags);
  // SQLite calls xClose only on a file whose methods are set.
  file->base.pMethods = rc == SQLITE_OK && file->real->pMethods ? &kMethods : nullptr;
  return rc;
}

}  // namespace detail

// Makes the shim SQLite's default file layer (once per process); no fault armed.
inline void install() {
  detail::State& s = detail::state();
  if (s.real) return;
  s.real = sqlite3_vfs_find("unix");
  static sqlite3_vfs shim = *s.real;
  shim.iVersion = s.real->iVersion < 3 ? s.real->iVersion : 3;
  shim.szOsFile = int(sizeof(detail::File)) + s.real->szOsFile;
  shim.zName = "faulty-disk";
  shim.pNext = nullptr;
  shim.xOpen = detail::x_open;
  sqlite3_vfs_register(&shim, 1);
}

// From now on: `fault` at the operation `at` (1 = the next write or sync), counting
// afresh. Fault::None only counts.
inline void arm(Fault fault, int64_t at = 0) {
  detail::State& s = detail::state();
  s.fault = fault;
  s.at = at;
  s.operations = 0;
  s.syncs = 0;
}

// Writes and syncs (or syncs alone) since the last arming.
inline int64_t operations() { return detail::state().operations; }
inline int64_t syncs() { return detail::state().syncs; }

}  // namespace kel::test_support::faulty_disk
