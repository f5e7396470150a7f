/*
 * Keeps rooms as rows of one SQLite file that one server at a time may use. Opening locks the
 * file, checks it whole and prepares the statements that later calls reuse; a failure gives back
 * what was taken and throws. Loading rebuilds rooms from rows through roomOf, and saving goes the
 * other way through recordOf. Columns are matched by position, so the schema, the insert, the
 * reads and the binds must keep one order. The prepared statements are shared state, reset before
 * each use, so two calls must not overlap.
 */
#include "server/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "server/log.h"
#include "server/room_record.h"

namespace {

// An existing table is left as it is, so a column added here does not reach a file made earlier.
constexpr const char* schema =
    "CREATE TABLE IF NOT EXISTS rooms ("
    " code TEXT PRIMARY KEY, token1 TEXT NOT NULL, token2 TEXT NOT NULL,"
    " war INTEGER NOT NULL, round INTEGER NOT NULL, phase TEXT NOT NULL,"
    " plan1 TEXT NOT NULL, plan2 TEXT NOT NULL, answer1 TEXT NOT NULL, answer2 TEXT NOT NULL,"
    " reveal1 TEXT NOT NULL, reveal2 TEXT NOT NULL, decision TEXT NOT NULL,"
    " changed INTEGER NOT NULL)";

// One value for each column, in the schema's order. The code is the primary key, so saving a room
// again replaces its row instead of adding a second.
constexpr const char* saveSql =
    "INSERT OR REPLACE INTO rooms VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// SQLite gives a null pointer for a NULL column, from which a std::string cannot be built, so it
// becomes an empty string. The result is a copy because SQLite's buffer does not outlast the next
// step of the statement.
std::string text(sqlite3_stmt* statement, int column) {
  const unsigned char* value = sqlite3_column_text(statement, column);
  return value ? reinterpret_cast<const char*>(value) : "";
}

// SQLite's quick check of every page and row: empty when the file is whole, else its
// first findings on one line.
std::string damageOf(sqlite3* database) {
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(database, "PRAGMA quick_check(5)", -1, &check, nullptr) != SQLITE_OK) {
    return sqlite3_errmsg(database);
  }
  std::string found;
  int result = SQLITE_ROW;
  while ((result = sqlite3_step(check)) == SQLITE_ROW) {
    const std::string line = text(check, 0);
    if (line == "ok") continue;
    found += (found.empty() ? "" : "; ") + line;
  }
  // The check itself can fail midway, and that must not pass for a whole file, so the error joins
  // the findings.
  if (result != SQLITE_DONE)
    found += (found.empty() ? "" : "; ") + std::string(sqlite3_errmsg(database));
  sqlite3_finalize(check);
  for (char& c : found) {
    if (c == '\n') c = ' ';
  }
  return found;
}

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& file) : file_(file) {
  std::error_code ignored;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
  // One server a file: two would each run the rooms' wars from their own memory. The lock
  // (flock, which SQLite's own fcntl locks do not touch) goes with the descriptor, held
  // until the database is closed, and so with the process however it ends.
  lock_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock_ < 0) {
    throw std::runtime_error("cannot open the room store " + file.string() + ": " +
                             std::strerror(errno));
  }
  if (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    close(lock_);
    throw std::runtime_error("the room store " + file.string() +
                             (why == EWOULDBLOCK
                                  ? " is in use by another skarnfeld-server; stop it, "
                                    "or give this one a --store of its own"
                                  : std::string(" cannot be locked: ") + std::strerror(why)));
  }
  if (sqlite3_open(file.c_str(), &database_) != SQLITE_OK) {
    const std::string why = database_ ? sqlite3_errmsg(database_) : "out of memory";
    sqlite3_close(database_);
    close(lock_);
    throw std::runtime_error("cannot open the room store " + file.string() + ": " + why);
  }
  try {
    sqlite3_busy_timeout(database_, 2000);
    execute("PRAGMA journal_mode=WAL");
    execute("PRAGMA synchronous=NORMAL");
    execute(schema);
    // A damaged file would load only some of its rooms: better not to start at all.
    if (const std::string damage = damageOf(database_); !damage.empty()) {
      throw std::runtime_error("the file is damaged (" + damage +
                               "); restore it from a copy, or move it away to start with no rooms");
    }
    if (sqlite3_prepare_v2(database_, saveSql, -1, &save_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(database_, "DELETE FROM rooms WHERE code = ?", -1, &remove_, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(database_, "SELECT count(*) FROM (SELECT 1 FROM rooms LIMIT 1)", -1,
                           &ping_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(database_));
    }
  } catch (const std::runtime_error& failure) {
    // The destructor does not run when the constructor throws, so everything is given back here.
    // ping_ is prepared last and is still null on the failing paths; finalizing a null save_ or
    // remove_ does nothing.
    sqlite3_finalize(save_);
    sqlite3_finalize(remove_);
    sqlite3_close(database_);
    close(lock_);
    throw std::runtime_error("cannot use the room store " + file.string() + ": " + failure.what());
  }
}

SqliteStore::~SqliteStore() {
  // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
  // ones.
  sqlite3_finalize(save_);
  sqlite3_finalize(remove_);
  sqlite3_finalize(ping_);
  sqlite3_close(database_);
  close(lock_);  // after SQLite's own descriptors: closing one drops the process's fcntl locks
}

void SqliteStore::execute(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(database_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string why = message ? message : sqlite3_errmsg(database_);
    sqlite3_free(message);
    throw std::runtime_error(why);
  }
}

// A row that roomOf refuses is logged and skipped but stays in the file. A read that breaks off
// throws, so the caller does not take part of the rooms for all of them.
std::vector<StoredRoom> SqliteStore::loadRooms() {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database_, "SELECT * FROM rooms", -1, &statement, nullptr) != SQLITE_OK) {
    throw std::runtime_error(std::string("cannot read the room store: ") +
                             sqlite3_errmsg(database_));
  }
  std::vector<StoredRoom> rooms;
  int result = SQLITE_ROW;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    RoomRecord record;
    record.code = text(statement, 0);
    record.tokens = {text(statement, 1), text(statement, 2)};
    record.war = sqlite3_column_int(statement, 3);
    record.round = sqlite3_column_int(statement, 4);
    record.phase = text(statement, 5);
    record.plans = {text(statement, 6), text(statement, 7)};
    record.answers = {text(statement, 8), text(statement, 9)};
    record.reveals = {text(statement, 10), text(statement, 11)};
    record.decision = text(statement, 12);
    std::string fault;
    if (std::optional<Room> room = roomOf(record, fault)) {
      const std::chrono::seconds changed(sqlite3_column_int64(statement, 13));
      rooms.push_back({std::move(*room), std::chrono::system_clock::time_point(changed)});
    } else {
      logLine(LogLevel::warning, "room " + record.code + " left out of the store: " + fault);
    }
  }
  if (result != SQLITE_DONE) {
    const std::string why = sqlite3_errmsg(database_);
    sqlite3_finalize(statement);
    throw std::runtime_error("cannot read the room store " + file_.string() + " whole: " + why);
  }
  sqlite3_finalize(statement);
  return rooms;
}

void SqliteStore::saveRoom(const Room& room, std::chrono::system_clock::time_point changed) {
  const RoomRecord record = recordOf(room);
  const std::string* texts[] = {&record.code, &record.tokens[0], &record.tokens[1]};
  // A statement that has been stepped refuses new bindings until it is reset. Resetting at the
  // start also covers an earlier call that threw.
  sqlite3_reset(save_);
  int column = 1;
  for (const std::string* value : texts) {
    sqlite3_bind_text(save_, column++, value->c_str(), -1, SQLITE_TRANSIENT);
  }
  sqlite3_bind_int(save_, column++, record.war);
  sqlite3_bind_int(save_, column++, record.round);
  const std::string* rest[] = {&record.phase,      &record.plans[0],   &record.plans[1],
                               &record.answers[0], &record.answers[1], &record.reveals[0],
                               &record.reveals[1], &record.decision};
  for (const std::string* value : rest) {
    sqlite3_bind_text(save_, column++, value->c_str(), -1, SQLITE_TRANSIENT);
  }
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(changed.time_since_epoch()).count();
  // The parameter is 14 by now: 3 texts, 2 integers and 8 texts took 1 to 13.
  sqlite3_bind_int64(save_, column, seconds);
  if (sqlite3_step(save_) != SQLITE_DONE) {
    throw std::runtime_error(std::string("cannot save room ") + room.code + ": " +
                             sqlite3_errmsg(database_));
  }
}

void SqliteStore::removeRoom(const std::string& code) {
  sqlite3_reset(remove_);
  sqlite3_bind_text(remove_, 1, code.c_str(), -1, SQLITE_TRANSIENT);
  // Deleting a code that has no row also ends in SQLITE_DONE, so removing an absent room is not an
  // error.
  if (sqlite3_step(remove_) != SQLITE_DONE) {
    throw std::runtime_error("cannot remove room " + code + ": " + sqlite3_errmsg(database_));
  }
}

void SqliteStore::ping() {
  sqlite3_reset(ping_);
  // The count gives one row even from an empty table, so anything but SQLITE_ROW is a failure. The
  // inner LIMIT 1 keeps the read small however many rooms there are.
  const int result = sqlite3_step(ping_);
  // Ends the read at once; left open, it would hold an old snapshot and keep checkpoints from
  // resetting the log.
  sqlite3_reset(ping_);
  if (result != SQLITE_ROW) {
    throw std::runtime_error("cannot read the room store " + file_.string() + ": " +
                             sqlite3_errmsg(database_));
  }
}
