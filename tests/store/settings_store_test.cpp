/*
 * Checks SettingsStore through its public calls, then inspects the files it leaves with plain
 * SQLite and byte reads. One group of tests runs the same expectations on an in-memory store and
 * on a file store, most of them both before and after a save. A second group needs real files:
 * pending writes, a save blocked by a lock, the marks in a new database, and files that must be
 * refused untouched. The last test sets environment variables to check the default path. Tests
 * with files work in temporary folders, so they share nothing on disk.
 */
#include "platform/store/settings_store.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace somnia {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Value = SettingsStore::Value;

// A missing file and an empty one both read as "", so a caller that must tell them apart also
// compares folder listings.
std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Replaces the whole content; an empty string leaves an empty file. The temporary stream closes at
// the end of the statement, so the bytes are written out before the caller opens the file.
void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Directory iteration has no fixed order, so the names are sorted to make two listings comparable
// with ==.
std::vector<std::string> listFolder(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs SQL on a file directly, the way another program (or a person with the sqlite3 tool) would.
void runSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // Creates the file when it is absent, which lets the cases below build databases from nothing.
  sqlite3_open(file.c_str(), &db);
  char* message = nullptr;
  const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // Copied before sqlite3_free releases the message; the connection is closed before the throw, so
  // a failure leaves no handle or lock behind.
  const std::string text = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  if (result != SQLITE_OK) throw std::runtime_error("test SQL failed: " + text);
}

// Returns the first column of the first row as text, or "" when the query gives no row. The
// read-only open cannot create a missing database.
std::string queryText(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  std::string result;
  // The text belongs to the statement, so it is copied into result before sqlite3_finalize.
  if (sqlite3_step(statement) == SQLITE_ROW) result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return result;
}

// Values of different kinds never match, so int 0 differs from 0.0f. Floats are compared as raw
// bits because == would accept 0.0f where -0.0f was written.
bool sameBits(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (std::holds_alternative<int>(a)) return std::get<int>(a) == std::get<int>(b);
  return std::bit_cast<std::uint32_t>(std::get<float>(a)) == std::bit_cast<std::uint32_t>(std::get<float>(b));
}

// For failure messages only: std::to_string prints six decimals, so a tiny float such as
// denorm_min shows as 0.000000.
std::string show(const Value& value) {
  return std::holds_alternative<int>(value) ? "int " + std::to_string(std::get<int>(value))
                                            : "float " + std::to_string(std::get<float>(value));
}

// --- Behaviour shared by file and in-memory stores -------------------------------------------

enum class Where { Memory, File };
// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter of a
// failed test.
void PrintTo(Where w, std::ostream* os) { *os << (w == Where::Memory ? "Memory" : "File"); }

class SettingsStoreBehaviour : public ::testing::TestWithParam<Where> {
 protected:
  void SetUp() override { store_ = open(); }

  // A file store gets the same path on each call, so a second call sees what was saved. In memory
  // there is no path to share, which is why saveAndReopen keeps the existing object in that case.
  std::unique_ptr<SettingsStore> open() {
    return GetParam() == Where::Memory ? SettingsStore::openInMemory() : SettingsStore::open(dir_ / "settings.db");
  }

  // Saves; a file store is then closed and read back from disk.
  SettingsStore& saveAndReopen() {
    store_->save();
    if (GetParam() == Where::File) {
      // Destroyed first, so that the old store is closed before the new one opens. References from
      // an earlier call dangle after this.
      store_.reset();
      store_ = open();
    }
    return *store_;
  }

  // Runs the checks on the store as written, then after saving (and, for a file, reading it back).
  void checkNowAndAfterSave(const std::function<void(const SettingsStore&)>& check) {
    {
      // The enclosing braces end this trace before the second check, so a failure names only the
      // phase it happened in.
      SCOPED_TRACE("before saving");
      check(*store_);
    }
    SCOPED_TRACE("after saving");
    check(saveAndReopen());
  }

  // Declared before store_, so it is destroyed after it: the store closes its file before the
  // folder is removed.
  somnia::testing::TempFolder dir_;
  std::unique_ptr<SettingsStore> store_;
};

INSTANTIATE_TEST_SUITE_P(Both, SettingsStoreBehaviour, ::testing::Values(Where::Memory, Where::File),
                         [](const auto& info) { return info.param == Where::Memory ? "Memory" : "File"; });

TEST_P(SettingsStoreBehaviour, AbsentKeysReadAsDefaults) {
  checkNowAndAfterSave([&](const SettingsStore& store) {
    EXPECT_EQ(store.getInt("tutorial.done"), 0);
    EXPECT_EQ(store.getFloat("volume", 0.75f), 0.75f);
    // Reading an absent key must not create an entry for it, even though a fallback was returned.
    EXPECT_TRUE(store.entries().empty());
  });
}

TEST_P(SettingsStoreBehaviour, ValuesKeepTheirExactBits) {
  // Limits and values that a conversion through text or another type could alter. The literal
  // 16777217 is 2^24 + 1, which a float cannot hold; it is already rounded to 16777216 here, and
  // that is what must come back.
  const std::vector<Value> cases = {
      0, 1, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
      0.0f, -0.0f, 0.1f, -3.25f, 16777217.0f,
      std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
      std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
  };
  auto key = [](std::size_t i) { return "value." + std::to_string(i); };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (const int* number = std::get_if<int>(&cases[i])) {
      store_->setInt(key(i), *number);
    } else {
      store_->setFloat(key(i), std::get<float>(cases[i]));
    }
  }
  // Kept out of the table because only being NaN is required after a save, not a particular bit
  // pattern.
  store_->setFloat("not.a.number", std::numeric_limits<float>::quiet_NaN());

  checkNowAndAfterSave([&](const SettingsStore& store) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      // The fallback 12345 equals none of the float cases, so a lost float cannot pass by chance.
      const Value read = std::holds_alternative<int>(cases[i]) ? Value(store.getInt(key(i)))
                                                               : Value(store.getFloat(key(i), 12345.0f));
      EXPECT_TRUE(sameBits(read, cases[i])) << key(i) << ": wrote " << show(cases[i]) << ", read " << show(read);
    }
    EXPECT_TRUE(std::isnan(store.getFloat("not.a.number", 0.0f)));
  });
}

// A read of the wrong kind gives the fallback (9 for the float, 0 for the int) with no conversion,
// and must leave the stored value readable as its own kind.
TEST_P(SettingsStoreBehaviour, ReadingTheOtherKindReadsAsAbsent) {
  store_->setInt("deaths", 5);
  store_->setFloat("volume", 0.5f);
  checkNowAndAfterSave([&](const SettingsStore& store) {
    EXPECT_EQ(store.getFloat("deaths", 9.0f), 9.0f);
    EXPECT_EQ(store.getInt("volume"), 0);
    EXPECT_EQ(store.getInt("deaths"), 5);
    EXPECT_EQ(store.getFloat("volume", 9.0f), 0.5f);
  });
}

TEST_P(SettingsStoreBehaviour, WritingTheOtherKindReplacesTheValue) {
  store_->setInt("chapter.time", 3);
  // The int is already saved when the float arrives, so this checks replacing a saved value and
  // not just a pending one.
  saveAndReopen().setFloat("chapter.time", 1.5f);
  checkNowAndAfterSave([&](const SettingsStore& store) {
    EXPECT_EQ(store.getInt("chapter.time"), 0);
    EXPECT_EQ(store.getFloat("chapter.time", 0.0f), 1.5f);
    // One key holds one value: the old int must not remain beside the new float.
    ASSERT_EQ(store.entries().size(), 1u);
  });
  store_->setInt("chapter.time", 7);
  EXPECT_EQ(saveAndReopen().getInt("chapter.time"), 7);
  EXPECT_EQ(store_->getFloat("chapter.time", -1.0f), -1.0f);
}

TEST_P(SettingsStoreBehaviour, KeysAreExactByteStrings) {
  // Covers case, surrounding spaces, the empty key, non-ASCII text and an embedded zero byte. The
  // explicit length 3 keeps the bytes after the zero; if a key were cut there, it would collide
  // with the plain "a" at the end.
  const std::vector<std::string> keys = {"volume", "Volume", "VOLUME", "", " volume", "volume ",
                                         "громкость", std::string("a\0b", 3), "a"};
  // Values start at 1 because 0 is also what an absent key reads as.
  for (std::size_t i = 0; i < keys.size(); ++i) store_->setInt(keys[i], static_cast<int>(i) + 1);
  checkNowAndAfterSave([&](const SettingsStore& store) {
    EXPECT_EQ(store.entries().size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(store.getInt(keys[i]), static_cast<int>(i) + 1) << "key \"" << keys[i] << "\"";
    }
  });
}

// "b" is saved first and "a" and "c" stay pending around it, so neither write order nor listing
// saved entries first would give a, b, c.
TEST_P(SettingsStoreBehaviour, EntriesListSavedAndPendingSortedByKey) {
  store_->setInt("b", 1);
  saveAndReopen();
  store_->setFloat("a", 2.5f);
  store_->setInt("c", 3);
  const std::vector<SettingsStore::Entry> entries = store_->entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "a");
  EXPECT_EQ(entries[0].value, Value(2.5f));
  EXPECT_EQ(entries[1].key, "b");
  EXPECT_EQ(entries[1].value, Value(1));
  EXPECT_EQ(entries[2].key, "c");
  EXPECT_EQ(entries[2].value, Value(3));
}

TEST_P(SettingsStoreBehaviour, TheLastWriteBeforeASaveWins) {
  store_->setInt("lives", 1);
  store_->setFloat("lives", 2.0f);
  store_->setInt("lives", 3);
  EXPECT_EQ(saveAndReopen().getInt("lives"), 3);
  // Back to the saved value after a different one: the save must still write it.
  store_->setInt("lives", 4);
  // The pending value goes 3, 4, 3, so it ends equal to the one on disk.
  store_->setInt("lives", 3);
  store_->setInt("lives", 3);
  EXPECT_EQ(saveAndReopen().getInt("lives"), 3);
  store_->save();  // nothing pending
  EXPECT_EQ(saveAndReopen().entries().size(), 1u);
}

// --- Files ---------------------------------------------------------------------------------

class SettingsStoreFile : public ::testing::Test {
 protected:
  // Must stay above file_, whose initializer uses it.
  somnia::testing::TempFolder dir_;
  fs::path file_ = dir_ / "settings.db";
};

TEST_F(SettingsStoreFile, WritesArePendingUntilSaved) {
  auto store = SettingsStore::open(file_);
  store->setInt("tutorial.done", 1);
  store->save();
  // From here on the writes are only pending: this store reads 2, but closing it without a save
  // drops both, and the reopened file still gives 1 and no chapter.time.
  store->setInt("tutorial.done", 2);
  store->setFloat("chapter.time", 10.0f);
  EXPECT_EQ(store->getInt("tutorial.done"), 2);
  store.reset();

  store = SettingsStore::open(file_);
  EXPECT_EQ(store->getInt("tutorial.done"), 1);
  EXPECT_EQ(store->getFloat("chapter.time", -1.0f), -1.0f);
}

TEST_F(SettingsStoreFile, AFailedSaveKeepsItsWritesPending) {
  auto store = SettingsStore::open(file_);
  store->setInt("lives", 3);

  // A second connection takes the write lock, so the save has to fail with a StoreError that names
  // the file.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);  // holds the write lock
  try {
    store->save();
    ADD_FAILURE() << "save succeeded while another connection held the lock";
  } catch (const StoreError& error) {
    EXPECT_THAT(error.what(), HasSubstr(file_.string()));
  }
  EXPECT_EQ(store->getInt("lives"), 3);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // The lock is gone and nothing is set again, so the 3 that reaches the disk can only come from
  // the writes kept after the failure.
  store->save();
  store.reset();
  EXPECT_EQ(SettingsStore::open(file_)->getInt("lives"), 3);
}

TEST_F(SettingsStoreFile, ANewStoreIsMarkedAsOurs) {
  // Neither parent folder exists yet, so open has to create them.
  const fs::path nested = dir_ / "somnia" / "deeper" / "settings.db";
  {
    auto store = SettingsStore::open(nested);
    EXPECT_EQ(store->file(), nested);
    store->setInt("tutorial.done", 1);
    store->save();
  }
  // The block above has closed the store, and SQLite removes the write-ahead side files when the
  // last connection closes. Listed before the queries below, since opening a write-ahead database
  // can create those files again.
  EXPECT_EQ(listFolder(nested.parent_path()), std::vector<std::string>{"settings.db"});
  EXPECT_EQ(queryText(nested, "PRAGMA application_id"), std::to_string(0x536F6D6E));
  EXPECT_EQ(queryText(nested, "PRAGMA user_version"), "1");
  EXPECT_EQ(queryText(nested, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(queryText(nested, "SELECT kind || ' ' || value FROM settings WHERE key = 'tutorial.done'"), "int 1");
}

TEST_F(SettingsStoreFile, AnEmptyFileIsANewStore) {
  writeBytes(file_, "");
  // The temporary store dies at the end of this statement with its write unsaved, so the next open
  // must find no entries.
  SettingsStore::open(file_)->setInt("a", 1);
  auto store = SettingsStore::open(file_);
  EXPECT_TRUE(store->entries().empty());
  store->setInt("a", 2);
  store->save();
  EXPECT_EQ(SettingsStore::open(file_)->getInt("a"), 2);
}

TEST_F(SettingsStoreFile, AFolderIsNotAStore) {
  try {
    SettingsStore::open(dir_.path());
    FAIL() << "opened a folder";
  } catch (const StoreError& error) {
    EXPECT_THAT(error.what(), HasSubstr(dir_.path().string()));
  }
}

// One refused file: make builds it at the given path, and message is a fragment the error must
// contain.
struct NotAStoreCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* message;
};

// Each case builds a file, records its bytes and the folder's names, and expects open to throw.
// Both records must still match afterwards, so a refusal may not convert the file or leave side
// files.
TEST_F(SettingsStoreFile, FilesThatAreNotStoresAreRefusedAndLeftAlone) {
  const std::string ourId = "PRAGMA application_id = " + std::to_string(0x536F6D6E) + ";";
  const std::string ourTable = "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value);";
  auto sql = [](std::string statements) { return [=](const fs::path& file) { runSql(file, statements); }; };
  // Starts from a real store holding volume = 0.5, closed before the SQL runs, so the added
  // statement is the only thing wrong with it.
  auto storeThenSql = [](std::string statements) {
    return [=](const fs::path& file) {
      auto store = SettingsStore::open(file);
      store->setFloat("volume", 0.5f);
      store->save();
      store.reset();
      runSql(file, statements);
    };
  };
  // The cases go from files that are not databases, through wrong marks and versions, to bad rows.
  // A database without a set user_version reports 0, hence "no format version". 4294967296 is
  // 2^32, which would become 0 if cut to 32 bits, so it must be rejected and not truncated.
  const std::vector<NotAStoreCase> cases = {
      {"garbage", [](const fs::path& file) { writeBytes(file, std::string(4096, '\xAB')); }, "not a SQLite database"},
      {"a short text", [](const fs::path& file) { writeBytes(file, "volume=0.5\n"); }, "not a SQLite database"},
      {"the SQLite mark then garbage",
       [](const fs::path& file) { writeBytes(file, std::string("SQLite format 3\0", 16) + std::string(200, '\xAB')); },
       "another program"},
      {"another program's database", sql("CREATE TABLE scores (name TEXT, points INT); INSERT INTO scores VALUES ('x', 1);"),
       "another program"},
      {"another program's write-ahead database", sql("PRAGMA journal_mode = WAL; CREATE TABLE scores (name TEXT);"),
       "another program"},
      {"another program's table called settings", sql(ourTable), "another program"},
      {"our mark without a format", sql(ourId + ourTable), "no format version"},
      {"a newer format", sql(ourId + "PRAGMA user_version = 2;" + ourTable), "newer version"},
      {"our mark without the table", sql(ourId + "PRAGMA user_version = 1; CREATE TABLE other (x);"),
       "no such table: settings"},
      {"an integer of the wrong type", storeThenSql("INSERT INTO settings VALUES ('deaths', 'int', 'many');"),
       "bad value for the key \"deaths\""},
      {"an integer beyond 32 bits", storeThenSql("INSERT INTO settings VALUES ('deaths', 'int', 4294967296);"),
       "bad value for the key \"deaths\""},
      {"an unknown kind", storeThenSql("PRAGMA ignore_check_constraints = ON; UPDATE settings SET kind = 'text';"), "bad value for the key \"volume\""},
      {"an empty file with a journal beside it",
       [](const fs::path& file) {
         writeBytes(file, "");
         // Appends to the name without a separator, giving settings.db-wal. An empty file alone is
         // a new store, but with this beside it the open must refuse.
         writeBytes(fs::path(file) += "-wal", std::string(64, 'w'));
       },
       "journal"},
  };
  for (const NotAStoreCase& test : cases) {
    SCOPED_TRACE(test.name);
    somnia::testing::TempFolder dir;
    const fs::path file = dir / "settings.db";
    test.make(file);
    const std::string bytes = readBytes(file);
    const std::vector<std::string> names = listFolder(dir.path());
    try {
      SettingsStore::open(file);
      // Does not return, unlike FAIL(), so the comparisons after the catch still run.
      ADD_FAILURE() << "opened as a store";
    } catch (const StoreError& error) {
      EXPECT_THAT(error.what(), HasSubstr(file.string()));
      EXPECT_THAT(error.what(), HasSubstr(test.message));
    }
    // Compared inside EXPECT_TRUE so that a failure does not print the binary contents.
    EXPECT_TRUE(readBytes(file) == bytes) << "the file was changed";
    EXPECT_EQ(listFolder(dir.path()), names) << "files were added or removed beside it";
  }
}

// --- Default location ----------------------------------------------------------------------

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied at once, because the pointer from getenv may not survive the setenv below.
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // An empty old_ means the variable did not exist, so it is removed again; one that was set to ""
  // is restored as "".
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  // Not copied, so the name must outlive the object; the callers pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SettingsStoreDefaultPath, FollowsTheDataFolderRules) {
  struct Case {
    const char* dataHome;
    const char* home;
    fs::path expected;  // empty: the user database's home folder
  };
  // An unset, empty or relative XDG_DATA_HOME falls back to .local/share under HOME; only an
  // absolute one is used directly.
  const Case cases[] = {
      {"/data", "/home/ann", "/data/somnia/settings.db"},
      {nullptr, "/home/ann", "/home/ann/.local/share/somnia/settings.db"},
      {"", "/home/ann", "/home/ann/.local/share/somnia/settings.db"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/somnia/settings.db"},
      {nullptr, nullptr, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (test.dataHome ? test.dataHome : "(unset)") +
                 " HOME=" + (test.home ? test.home : "(unset)"));
    // Both objects last for one pass of the loop, so each case starts from the original
    // environment.
    ScopedEnv dataHome("XDG_DATA_HOME", test.dataHome);
    ScopedEnv home("HOME", test.home);
    const fs::path path = SettingsStore::defaultPath();
    if (!test.expected.empty()) {
      EXPECT_EQ(path, test.expected);
    } else {
      // This home folder depends on the machine running the test, so only the shape of the path is
      // checked.
      EXPECT_TRUE(path.is_absolute()) << path;
      EXPECT_THAT(path.string(), ::testing::EndsWith("/.local/share/somnia/settings.db"));
    }
  }
}

}  // namespace
}  // namespace somnia
