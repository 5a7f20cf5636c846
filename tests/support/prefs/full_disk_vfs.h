#pragma once
// A disk that fills up on demand, for SQLite: while installed, it is the default VFS (so every
// database opened meanwhile uses it) and passes everything to the real one; once full, every
// write, truncation and shared-memory growth fails with SQLITE_FULL, as on a full file system.
namespace testkit {

class FullDiskVfs {
 public:
  FullDiskVfs();
  // Puts the real VFS back as the default.
  ~FullDiskVfs();
  FullDiskVfs(const FullDiskVfs&) = delete;
  FullDiskVfs& operator=(const FullDiskVfs&) = delete;

  void SetFull(bool full);
  bool full() const;
  // Writes refused since the disk became full.
  int refusedWrites() const;
};

}  // namespace testkit
