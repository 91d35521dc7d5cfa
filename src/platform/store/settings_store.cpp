#include "platform/store/settings_store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

namespace somnia {

namespace fs = std::filesystem;

namespace {

// Marks our files in the SQLite header ("Somn"), so another program's database is never mistaken for one.
constexpr std::uint32_t kApplicationId = 0x536F6D6E;
constexpr int kFormat = 1;  // user_version of the layout below
// Long enough to ride out another connection's commit, short enough not to stall a frame for long.
constexpr int kBusyTimeoutMs = 50;

constexpr const char* kCreateSchema =
    "BEGIN;"
    "PRAGMA application_id = 1399811438;"
    "PRAGMA user_version = 1;"
    "CREATE TABLE settings ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  kind TEXT NOT NULL CHECK (kind IN ('int', 'float')),"
    "  value"  // INTEGER for 'int', REAL for 'float' (NULL: not a number, which SQLite cannot hold)
    ") WITHOUT ROWID;"
    "COMMIT;";
static_assert(kApplicationId == 1399811438);

std::string describe(const fs::path& file) {
  return file.empty() ? std::string("in-memory settings store") : "settings file \"" + file.string() + "\"";
}

[[noreturn]] void throwError(const fs::path& file, std::string_view what) {
  throw StoreError(describe(file) + " " + std::string(what));
}

// Checks the raw header before SQLite sees the file: SQLite may write to a database just by
// opening it (journal recovery), and another program's file must stay untouched.
void checkHeader(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throwError(file, "cannot be read");
  std::array<unsigned char, 100> header{};
  in.read(reinterpret_cast<char*>(header.data()), header.size());
  if (in.gcount() != static_cast<std::streamsize>(header.size()) ||
      std::memcmp(header.data(), "SQLite format 3", 16) != 0) {
    throwError(file, "is not a settings store (not a SQLite database)");
  }
  const std::uint32_t id = std::uint32_t{header[68]} << 24 | std::uint32_t{header[69]} << 16 |
                           std::uint32_t{header[70]} << 8 | std::uint32_t{header[71]};
  if (id != kApplicationId) throwError(file, "is not a settings store (a SQLite database of another program)");
}

// A leftover journal beside an empty file would be replayed by SQLite into the new store.
void refuseLeftoverJournals(const fs::path& file) {
  for (const char* suffix : {"-wal", "-journal"}) {
    fs::path journal = file;
    journal += suffix;
    std::error_code error;
    const auto size = fs::file_size(journal, error);
    if (!error && size > 0) {
      throwError(file, "is empty but the journal \"" + journal.string() +
                           "\" lies beside it; move the journal away to start a new store");
    }
  }
}

void removeDatabaseFiles(const fs::path& file) {
  std::error_code ignored;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    fs::path part = file;
    part += suffix;
    fs::remove(part, ignored);
  }
}

sqlite3* openConnection(const fs::path& file, const char* name, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(name, &db, flags, nullptr) != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    throwError(file, "cannot be opened: " + message);
  }
  return db;
}

void execute(sqlite3* db, const fs::path& file, const char* sql, std::string_view what) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    throwError(file, std::string(what) + ": " + text);
  }
}

// Builds a complete store beside the target and renames it into place, so a non-empty file at
// the target always carries our header, even if the game dies while creating it.
void createStore(const fs::path& file) {
  fs::path temp = file;
  temp += ".new-" + std::to_string(::getpid());
  removeDatabaseFiles(temp);
  try {
    sqlite3* db = openConnection(file, temp.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try {
      execute(db, file, kCreateSchema, "cannot be created");
      execute(db, file, "PRAGMA journal_mode = WAL", "cannot be created");
    } catch (...) {
      sqlite3_close_v2(db);
      throw;
    }
    if (sqlite3_close(db) != SQLITE_OK) throwError(file, "cannot be created: closing failed");
    std::error_code error;
    fs::rename(temp, file, error);
    if (error) throwError(file, "cannot be created: " + error.message());
  } catch (...) {
    removeDatabaseFiles(temp);
    throw;
  }
}

bool sameValue(const SettingsStore::Value& a, const SettingsStore::Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* x = std::get_if<float>(&a)) {
    return std::bit_cast<std::uint32_t>(*x) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return std::get<int>(a) == std::get<int>(b);
}

int step(sqlite3_stmt* statement) {
  int result = sqlite3_step(statement);
  sqlite3_reset(statement);
  return result;
}

}  // namespace

void SettingsStore::CloseDatabase::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SettingsStore::FinalizeStatement::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& file) {
  if (file.empty()) throw StoreError("settings file path is empty");
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (fs::status_known(status) && fs::exists(status) && !fs::is_regular_file(status)) {
    throwError(file, "is not a regular file");
  }
  if (error && status.type() != fs::file_type::not_found) throwError(file, "cannot be read: " + error.message());
  bool fresh = true;
  if (fs::exists(status)) {
    const auto size = fs::file_size(file, error);
    if (error) throwError(file, "cannot be read: " + error.message());
    fresh = size == 0;
  }
  if (fresh) {
    refuseLeftoverJournals(file);
    if (file.has_parent_path()) {
      fs::create_directories(file.parent_path(), error);
      if (error) throwError(file, "cannot be created: folder: " + error.message());
    }
    createStore(file);
  } else {
    checkHeader(file);
  }
  Database db(openConnection(file, file.c_str(), SQLITE_OPEN_READWRITE));
  return std::unique_ptr<SettingsStore>(new SettingsStore(file, std::move(db)));
}

std::unique_ptr<SettingsStore> SettingsStore::openInMemory() {
  Database db(openConnection({}, ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
  execute(db.get(), {}, kCreateSchema, "cannot be created");
  return std::unique_ptr<SettingsStore>(new SettingsStore({}, std::move(db)));
}

fs::path SettingsStore::defaultPath() {
  fs::path base;
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && fs::path(data).is_absolute()) {  // the XDG rules say to ignore relative values
    base = data;
  } else {
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable && *variable) {
      home = variable;
    } else {
      passwd entry{};
      passwd* found = nullptr;
      std::array<char, 4096> buffer{};
      if (getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        home = found->pw_dir;
      }
    }
    if (home.empty()) throw StoreError("no home folder for the settings file: set HOME or XDG_DATA_HOME");
    base = fs::path(home) / ".local" / "share";
  }
  return base / "somnia" / "settings.db";
}

SettingsStore::SettingsStore(fs::path file, Database db) : file_(std::move(file)), db_(std::move(db)) {
  sqlite3* connection = db_.get();
  sqlite3_extended_result_codes(connection, 1);
  sqlite3_busy_timeout(connection, kBusyTimeoutMs);

  auto readPragma = [&](const char* sql) {
    Statement statement = prepare(sql);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) fail("cannot be read");
    return sqlite3_column_int64(statement.get(), 0);
  };
  // Everything is checked and read before anything is written: a file we refuse stays as it was.
  if (readPragma("PRAGMA application_id") != static_cast<std::int32_t>(kApplicationId)) {
    throwError(file_, "is not a settings store (a SQLite database of another program)");
  }
  const auto format = readPragma("PRAGMA user_version");
  if (format > kFormat) {
    throwError(file_, "was written by a newer version of the game (format " + std::to_string(format) +
                          ", this one reads format " + std::to_string(kFormat) + ")");
  }
  if (format < kFormat) throwError(file_, "is not a settings store (no format version)");
  load();

  if (!file_.empty()) {
    Statement journal = prepare("PRAGMA journal_mode = WAL");
    if (sqlite3_step(journal.get()) != SQLITE_ROW) fail("cannot be opened");
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(journal.get(), 0));
    if (!mode || std::string_view(mode) != "wal") {
      throwError(file_, "cannot be opened: its folder does not support SQLite's write-ahead log");
    }
  }
  execute(connection, file_, "PRAGMA synchronous = NORMAL", "cannot be opened");

  begin_ = prepare("BEGIN IMMEDIATE");
  upsert_ = prepare(
      "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
  commit_ = prepare("COMMIT");
  rollback_ = prepare("ROLLBACK");
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::load() {
  Statement select = prepare("SELECT key, kind, value FROM settings");
  int result;
  while ((result = sqlite3_step(select.get())) == SQLITE_ROW) {
    sqlite3_stmt* row = select.get();
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
    const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    const std::string_view kind = kindText ? kindText : "";
    const int type = sqlite3_column_type(row, 2);
    Value value;
    bool good = true;
    if (kind == "int") {
      const sqlite3_int64 number = sqlite3_column_int64(row, 2);
      good = type == SQLITE_INTEGER && number >= std::numeric_limits<int>::min() &&
             number <= std::numeric_limits<int>::max();
      value = static_cast<int>(number);
    } else if (kind == "float") {
      const double number = sqlite3_column_double(row, 2);
      good = type == SQLITE_NULL || ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) &&
                                     !(std::isfinite(number) && std::abs(number) > std::numeric_limits<float>::max()));
      value = type == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(number);
    } else {
      good = false;
    }
    if (!good) throwError(file_, "holds a bad value for the key \"" + key + "\"");
    values_.emplace(std::move(key), Slot{value});
  }
  if (result != SQLITE_DONE) fail("cannot be read");
}

int SettingsStore::getInt(std::string_view key) const {
  auto found = values_.find(key);
  if (found == values_.end()) return 0;
  const int* value = std::get_if<int>(&found->second.value);
  return value ? *value : 0;
}

float SettingsStore::getFloat(std::string_view key, float fallback) const {
  auto found = values_.find(key);
  if (found == values_.end()) return fallback;
  const float* value = std::get_if<float>(&found->second.value);
  return value ? *value : fallback;
}

void SettingsStore::setInt(std::string_view key, int value) { set(key, value); }
void SettingsStore::setFloat(std::string_view key, float value) { set(key, value); }

void SettingsStore::set(std::string_view key, Value value) {
  auto slot = values_.find(key);
  if (slot == values_.end()) {
    slot = values_.emplace(std::string(key), Slot{value}).first;
  } else {
    if (!slot->second.pending && sameValue(slot->second.value, value)) return;  // already committed
    slot->second.value = value;
  }
  if (!slot->second.pending) {
    pending_.push_back(slot);
    slot->second.pending = true;
  }
}

void SettingsStore::save() {
  if (pending_.empty()) return;
  sqlite3* connection = db_.get();
  auto abandon = [&](std::string_view what) {
    const std::string message = sqlite3_errmsg(connection);
    if (!sqlite3_get_autocommit(connection)) step(rollback_.get());
    throwError(file_, std::string(what) + ": " + message);
  };
  if (step(begin_.get()) != SQLITE_DONE) abandon("cannot be saved");
  sqlite3_stmt* upsert = upsert_.get();
  for (const Values::iterator& slot : pending_) {
    const std::string& key = slot->first;
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int* integer = std::get_if<int>(&slot->second.value)) {
      sqlite3_bind_text(upsert, 2, "int", 3, SQLITE_STATIC);
      sqlite3_bind_int(upsert, 3, *integer);
    } else {
      const float number = std::get<float>(slot->second.value);
      sqlite3_bind_text(upsert, 2, "float", 5, SQLITE_STATIC);
      if (std::isnan(number)) {
        sqlite3_bind_null(upsert, 3);
      } else {
        sqlite3_bind_double(upsert, 3, number);
      }
    }
    if (step(upsert) != SQLITE_DONE) abandon("cannot be saved");
  }
  if (step(commit_.get()) != SQLITE_DONE) abandon("cannot be saved");
  for (const Values::iterator& slot : pending_) slot->second.pending = false;
  pending_.clear();
}

std::vector<SettingsStore::Entry> SettingsStore::entries() const {
  std::vector<Entry> result;
  result.reserve(values_.size());
  for (const auto& [key, slot] : values_) result.push_back({key, slot.value});
  return result;
}

SettingsStore::Statement SettingsStore::prepare(const char* sql) const {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    fail("is not a settings store or cannot be read");
  }
  return Statement(statement);
}

void SettingsStore::fail(std::string_view what) const {
  throwError(file_, std::string(what) + ": " + sqlite3_errmsg(db_.get()));
}

}  // namespace somnia
