/*
 * Creates a fresh SQLite database with a single table and writes one row to it per call, each
 * write in its own transaction. A TempDir supplies the folder and must outlive the RawCommitter
 * whose file lies in it, because its destructor deletes the folder and its content. The upsert is
 * prepared once and reused, so a commit only binds, steps and resets it.
 */
#pragma once
// The baseline of the settings store's saves: one value written and committed straight through SQLite, in
// the store's table, statement and journal settings. And a folder of its own for each bench case.
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace somnia::bench {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "somnia-bench-XXXXXX").string();
    // Replaces the six X's in place, so the string holds the real path afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temp folder");
    path_ = pattern;
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  // A copy would delete the same folder while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

class RawCommitter {
 public:
  explicit RawCommitter(const std::filesystem::path& file) {
    check(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    // The CREATE fails if the table exists, so the file must be new.
    check(sqlite3_exec(db_,
                       "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                       "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value) WITHOUT ROWID;",
                       nullptr, nullptr, nullptr),
          SQLITE_OK);
    check(sqlite3_prepare_v3(db_,
                             "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) "
                             "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                             -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr),
          SQLITE_OK);
  }
  ~RawCommitter() {
    // The statement goes first: SQLite refuses to close a connection that still has one.
    sqlite3_finalize(upsert_);
    sqlite3_close(db_);
  }
  RawCommitter(const RawCommitter&) = delete;
  RawCommitter& operator=(const RawCommitter&) = delete;

  // One statement, committed on its own.
  void commit(const char* key, float value) {
    // SQLITE_STATIC makes no copy, so the key must stay valid until the step is done.
    sqlite3_bind_text(upsert_, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 2, "float", -1, SQLITE_STATIC);
    sqlite3_bind_double(upsert_, 3, value);
    // With no BEGIN open, finishing this step also commits.
    check(sqlite3_step(upsert_), SQLITE_DONE);
    // Needed before the next call can bind again.
    sqlite3_reset(upsert_);
  }

 private:
  void check(int result, int expected) const {
    if (result != expected) throw std::runtime_error(db_ ? sqlite3_errmsg(db_) : "out of memory");
  }
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

}  // namespace somnia::bench
