#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace somnia {

class StoreError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

// The game's small lasting state: integer and float values by case-sensitive key, kept in a
// SQLite file. Reads are served from memory; writes stay pending until save() commits them all
// in one transaction. A key holds one value of one kind: reading it as the other kind reads as
// absent, and writing the other kind replaces it. Keys are never deleted.
// Not thread-safe: use one store from one thread.
class SettingsStore {
 public:
  using Value = std::variant<int, float>;
  struct Entry {
    std::string key;
    Value value;
  };

  // Opens the file, or makes a new store if it is absent or empty (creating missing folders).
  // Throws StoreError, naming the file, if it is not a settings store, if it cannot be written, or if a journal
  // beside it belongs to another database; such files are left as they were, byte for byte.
  static std::unique_ptr<SettingsStore> open(const std::filesystem::path& file);
  // Same behaviour with nothing kept after the store is destroyed.
  static std::unique_ptr<SettingsStore> openInMemory();
  // $XDG_DATA_HOME/somnia/settings.db, else ~/.local/share/somnia/settings.db.
  // Throws StoreError when neither variable nor the user database gives a home folder.
  static std::filesystem::path defaultPath();

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int getInt(std::string_view key) const;                   // absent or a float: 0
  float getFloat(std::string_view key, float fallback) const;  // absent or an integer: fallback
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  // Commits every pending write in one transaction. On failure throws StoreError and the writes
  // stay pending, to be retried by the next save. Unsaved writes are lost when the store closes.
  void save();

  std::vector<Entry> entries() const;  // saved and pending, sorted by key (byte order)
  const std::filesystem::path& file() const { return file_; }  // empty for an in-memory store

 private:
  struct CloseDatabase {
    void operator()(sqlite3* db) const;
  };
  struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Database = std::unique_ptr<sqlite3, CloseDatabase>;
  using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

  struct Slot {
    Value value;
    bool pending = false;  // differs from the committed value
  };
  using Values = std::map<std::string, Slot, std::less<>>;

  SettingsStore(std::filesystem::path file, Database db);
  static void checkJournalsOnACopy(const std::filesystem::path& file);
  void checkWritable();
  void load();
  void set(std::string_view key, Value value);
  Statement prepare(const char* sql) const;
  [[noreturn]] void fail(std::string_view what) const;

  std::filesystem::path file_;
  Database db_;
  Statement begin_;
  Statement upsert_;
  Statement commit_;
  Statement rollback_;
  Values values_;
  std::vector<Values::iterator> pending_;  // each pending slot once, in write order
};

}  // namespace somnia
