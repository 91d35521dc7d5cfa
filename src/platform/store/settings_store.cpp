/*
 * Keeps the settings in a SQLite file with a full copy in values_, so gets and sets touch only
 * memory until save() writes the pending slots in one transaction. open() resolves a link, then
 * either builds a new store beside the target and renames it into place, or checks an existing
 * file's header, rights and journals before SQLite may open the real file. The constructor then
 * checks the format, loads the rows and prepares the statements that save() reuses. pending_ holds
 * iterators into values_, which stay valid because no key is erased.
 */
#include "platform/store/settings_store.h"

#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

namespace somnia {

namespace fs = std::filesystem;

namespace {

// Marks our files in the SQLite header ("Somn"), so another program's database is never mistaken for one.
constexpr std::uint32_t kApplicationId = 0x536F6D6E;
// kCreateSchema writes this number as a literal and only the application id has an assertion, so a
// new layout must change both places.
constexpr int kFormat = 1;  // user_version of the layout below
// Long enough to ride out another connection's commit, short enough not to stall a frame for long.
constexpr int kBusyTimeoutMs = 50;

// One transaction, so the marks and the table appear together or not at all. The value column has
// no declared type, so SQLite stores a bound integer or real as it comes, without converting it.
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
  // The 16 bytes compared include the zero byte that ends the literal, as the SQLite header has
  // one there too. A file shorter than the 100-byte header fails on the count first.
  if (in.gcount() != static_cast<std::streamsize>(header.size()) ||
      std::memcmp(header.data(), "SQLite format 3", 16) != 0) {
    throwError(file, "is not a settings store (not a SQLite database)");
  }
  // The application id is stored big-endian at offset 68, so the bytes are joined highest first
  // and the result does not depend on the machine's byte order. It is read from the main file
  // alone, which works for our stores because createStore commits the schema before it turns the
  // write-ahead log on.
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

// A start killed while creating its store leaves "NAME.new-PID" (and its journals); those of processes that are
// gone are removed. A live process may be creating its own store right now and keeps its file.
void removeAbandonedNewStores(const fs::path& file) {
  std::error_code error;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string prefix = file.filename().string() + ".new-";
  for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    std::string_view pid(name);
    pid.remove_prefix(prefix.size());
    // Strips a journal suffix, so "settings.db.new-4242-wal" leaves "4242". The check below
    // requires digits to the very end, so a name ending in "4242-old" is left alone.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
      if (pid.ends_with(suffix)) pid.remove_suffix(std::strlen(suffix));
    long number = 0;
    auto [end, ec] = std::from_chars(pid.data(), pid.data() + pid.size(), number);
    if (ec != std::errc() || end != pid.data() + pid.size() || number <= 0) continue;
    // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH means it is
    // gone: a process of another user gives EPERM and its file stays.
    if (number == ::getpid() || ::kill(static_cast<pid_t>(number), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

// A store that cannot be written would lose every save of the session: refuse it at the start instead.
[[noreturn]] void refuseToSave(const fs::path& file, const std::string& detail) {
  throwError(file, "cannot be written (" + detail + "): the game could not save; make the file and its folder "
                   "writable, or choose another settings file");
}

void refuseUnwritable(const fs::path& file) {
  if (::access(file.c_str(), W_OK) != 0) refuseToSave(file, std::string("the file is read-only: ") + std::strerror(errno));
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // SQLite keeps its write-ahead log and shared memory beside the file.
  if (::access(folder.c_str(), W_OK) != 0) refuseToSave(file, std::string("its folder is read-only: ") + std::strerror(errno));
}

// A private folder for trying a store and its journals, removed with everything in it.
class ScratchFolder {
 public:
  explicit ScratchFolder(const fs::path& forFile) {
    // mkdtemp replaces the six X in place, so the pattern must be a writable string, and it
    // creates the folder open to this user alone. If it fails, the constructor throws and there is
    // no folder to remove.
    std::string pattern = (fs::temp_directory_path() / "somnia-store-check-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throwError(forFile, "cannot be checked: no temporary folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<fs::path> journalsBeside(const fs::path& file) {
  std::vector<fs::path> found;
  for (const char* suffix : {"-wal", "-journal"}) {
    fs::path journal = file;
    journal += suffix;
    std::error_code error;
    const auto size = fs::file_size(journal, error);
    if (!error && size > 0) found.push_back(journal);
  }
  return found;
}

// The caller owns the returned connection. name is what SQLite opens and file is what messages
// name, so createStore can open its temporary file and still report the real one.
sqlite3* openConnection(const fs::path& file, const char* name, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(name, &db, flags, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails: the message is read from it,
    // then it must be closed. Without memory it is null, which sqlite3_close_v2 ignores.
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
  // The process id keeps two games starting at once from sharing a temporary file, and lets
  // removeAbandonedNewStores tell whose it was. Being in the same folder, the file can be renamed
  // without crossing file systems.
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
    // sqlite3_close, unlike sqlite3_close_v2, reports a connection that is still in use. Closing
    // the last connection also moves the log's content into the database and deletes the log, so
    // the single file renamed below is complete.
    if (sqlite3_close(db) != SQLITE_OK) throwError(file, "cannot be created: closing failed");
    std::error_code error;
    fs::rename(temp, file, error);
    if (error) throwError(file, "cannot be created: " + error.message());
  } catch (...) {
    removeDatabaseFiles(temp);
    throw;
  }
}

// Floats are compared by their bits: 0.0 and -0.0 count as different and get saved, while a NaN
// equals the same NaN and is not written again on every set. The index test comes first because
// std::get throws on the wrong kind.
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

void SettingsStore::checkJournalsOnACopy(const fs::path& file) {
  // SQLite replays a journal into the database as it opens it, and a journal does not say which database it
  // belongs to: one copied from another program would overwrite the store, and closing would make that lasting.
  // So a journal is first tried on a private copy; the real files are opened only when the copy is a good store.
  const std::vector<fs::path> journals = journalsBeside(file);
  if (journals.empty()) return;
  ScratchFolder scratch(file);
  const fs::path copy = scratch.path() / "settings.db";
  // Gives an empty string when the copy opens as a good store, else the reason. It starts from a
  // new copy each time, because opening may have replayed the journal into the last one.
  auto tryCopy = [&](bool withJournals) -> std::string {
    removeDatabaseFiles(copy);
    std::error_code error;
    fs::copy_file(file, copy, error);
    if (withJournals)
      for (const fs::path& journal : journals) {
        fs::path target = copy;
        target += journal.string().substr(file.string().size());
        if (!error) fs::copy_file(journal, target, error);
      }
    if (error) throwError(file, "cannot be checked: copying it failed: " + error.message());
    try {
      Database db(openConnection(copy, copy.c_str(), SQLITE_OPEN_READWRITE));
      SettingsStore check(copy, std::move(db));
      return {};
    } catch (const StoreError& e) {
      std::string what = e.what();
      const std::string named = describe(copy) + " ";
      if (what.starts_with(named)) what.erase(0, named.size());
      return what;
    }
  };
  const std::string withJournals = tryCopy(true);
  if (withJournals.empty()) return;
  std::string list;
  for (const fs::path& journal : journals) list += (list.empty() ? "\"" : ", \"") + journal.string() + "\"";
  // Tried again without the journals to see which is at fault: a store that is bad alone is
  // reported for its own reason, otherwise the journal is blamed.
  const std::string alone = tryCopy(false);
  if (!alone.empty()) throwError(file, alone);
  throwError(file, "is a settings store, but the journal " + list + " beside it belongs to another database (with it, the "
                   "file " + withJournals + "); the store is intact: move the journal away to open it");
}

std::unique_ptr<SettingsStore> SettingsStore::open(const fs::path& given) {
  if (given.empty()) throw StoreError("settings file path is empty");
  std::error_code error;
  // Through a symbolic link the store is the link's target, and the link stays; a link to nothing is refused
  // rather than replaced by a file.
  fs::path file = given;
  if (fs::is_symlink(fs::symlink_status(given, error))) {
    const fs::path target = fs::weakly_canonical(given, error);
    if (error || !fs::exists(target, error)) {
      throwError(given, "is a symbolic link to \"" + fs::read_symlink(given, error).string() +
                            "\", which does not exist; create that file or remove the link");
    }
    file = target;
  }
  const fs::file_status status = fs::status(file, error);
  if (fs::status_known(status) && fs::exists(status) && !fs::is_regular_file(status)) {
    throwError(file, "is not a regular file");
  }
  // An absent file can set the error too, so not_found passes and leads to a new store.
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
    removeAbandonedNewStores(file);
    createStore(file);
  } else {
    // The order matters: the header and the rights are tested without SQLite, the journals on a
    // copy, and only then is the real file opened.
    checkHeader(file);
    refuseUnwritable(file);
    checkJournalsOnACopy(file);
    removeAbandonedNewStores(file);
  }
  Database db(openConnection(file, file.c_str(), SQLITE_OPEN_READWRITE));
  // The store keeps the path as given, so file() names the link and not its target. The
  // constructor is private, which rules out std::make_unique.
  auto store = std::unique_ptr<SettingsStore>(new SettingsStore(given, std::move(db)));
  store->checkWritable();
  return store;
}

void SettingsStore::checkWritable() {
  if (sqlite3_db_readonly(db_.get(), "main") == 1) refuseToSave(file_, "SQLite opened it read-only");
  // BEGIN IMMEDIATE takes the write lock without changing anything, so a store that could not save
  // is found now; the rollback lets the lock go. A lock that another connection holds beyond the
  // busy timeout also ends up here.
  if (step(begin_.get()) != SQLITE_DONE) refuseToSave(file_, sqlite3_errmsg(db_.get()));
  step(rollback_.get());
}

std::unique_ptr<SettingsStore> SettingsStore::openInMemory() {
  // An empty path marks the store as in-memory: messages say so, and the constructor skips the
  // write-ahead log, which a memory database does not support.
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
      // Reached only when HOME is unset or empty. The strings found lie in buffer, so the folder
      // is copied out while buffer lives; a failed lookup leaves home empty and is thrown below.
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
  // In write-ahead mode NORMAL leaves out the sync at each commit: a power cut may lose the latest
  // saves but does not corrupt the database.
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
    // The length comes from SQLite, so a key with a zero byte inside survives. It is asked for
    // after the text, which fixes the encoding it counts in.
    std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
    const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    const std::string_view kind = kindText ? kindText : "";
    // Read before the number, since SQLite leaves the type undefined once a value has been
    // converted.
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
      // NULL stands for NaN, as written by save(). Infinity passes, but a finite 1e39 is beyond
      // float and is refused.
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
    // A pending slot skips this test because the committed value is no longer known: with 3
    // committed, setting 4 and then 3 still writes 3 at the next save.
    if (!slot->second.pending && sameValue(slot->second.value, value)) return;  // already committed
    slot->second.value = value;
  }
  // The flag keeps a slot from entering pending_ twice, so ten sets of one key make one row write
  // with the last value.
  if (!slot->second.pending) {
    pending_.push_back(slot);
    slot->second.pending = true;
  }
}

void SettingsStore::save() {
  if (pending_.empty()) return;
  sqlite3* connection = db_.get();
  // Copies the message first, since the rollback would replace it. Autocommit is on when the BEGIN
  // failed or SQLite has already rolled back by itself; a ROLLBACK would then be an error.
  // pending_ stays as it is, so the next save() tries everything again.
  auto abandon = [&](std::string_view what) {
    const std::string message = sqlite3_errmsg(connection);
    if (!sqlite3_get_autocommit(connection)) step(rollback_.get());
    throwError(file_, std::string(what) + ": " + message);
  };
  if (step(begin_.get()) != SQLITE_DONE) abandon("cannot be saved");
  sqlite3_stmt* upsert = upsert_.get();
  for (const Values::iterator& slot : pending_) {
    const std::string& key = slot->first;
    // SQLITE_STATIC makes no copy: the key belongs to the map and outlives the step.
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int* integer = std::get_if<int>(&slot->second.value)) {
      sqlite3_bind_text(upsert, 2, "int", 3, SQLITE_STATIC);
      sqlite3_bind_int(upsert, 3, *integer);
    } else {
      const float number = std::get<float>(slot->second.value);
      sqlite3_bind_text(upsert, 2, "float", 5, SQLITE_STATIC);
      // SQLite has no NaN, so it is stored as NULL and load() turns it back.
      if (std::isnan(number)) {
        sqlite3_bind_null(upsert, 3);
      } else {
        sqlite3_bind_double(upsert, 3, number);
      }
    }
    if (step(upsert) != SQLITE_DONE) abandon("cannot be saved");
  }
  if (step(commit_.get()) != SQLITE_DONE) abandon("cannot be saved");
  // Only after the commit succeeded; until then the slots must stay marked for a retry.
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
  // A missing settings table shows up here, hence the message. The persistent flag tells SQLite
  // that the statement may be kept for long.
  if (sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    fail("is not a settings store or cannot be read");
  }
  return Statement(statement);
}

void SettingsStore::fail(std::string_view what) const {
  throwError(file_, std::string(what) + ": " + sqlite3_errmsg(db_.get()));
}

}  // namespace somnia
