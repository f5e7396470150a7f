// Any bytes as a sequence of steps of three connections in a real hall on an SQLite
// store: each line is one step, its first byte picking the connection and what it does,
// the rest a text frame it sends. "@R" in a frame stands for the room last seated in, "@1"
// and "@2" for that room's seat tokens. After every step: each message sent is one the
// protocol reads, a refused message changed no room, no seat is held twice and none is
// resumed without its token; at the end the hall's rooms are the stored ones, as the store
// reads them back.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/codec.h"
#include "server/city_files.h"
#include "server/hall.h"
#include "server/sqlite_store.h"

namespace {

// Standard error as it was, for the sanitizers' reports and our own; the hall's log
// lines go to /dev/null while an input runs.
int reports = STDERR_FILENO;

[[noreturn]] void fail(const std::string& why) {
  const std::string line = "fuzz_hall: " + why + "\n";
  if (write(reports, line.data(), line.size()) < 0) std::abort();
  std::abort();
}

class MutedLog {
 public:
  MutedLog() {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(null);
  }
  ~MutedLog() { dup2(reports, STDERR_FILENO); }
};

// The SQLite store, whose next write fails when asked to, counting the writes that took.
class FlakyStore : public RoomStore {
 public:
  explicit FlakyStore(SqliteStore& inner) : inner_(inner) {}
  std::vector<StoredRoom> loadRooms() override { return inner_.loadRooms(); }
  void saveRoom(const Room& room, std::chrono::system_clock::time_point changed) override {
    if (failNext) {
      failNext = false;
      throw std::runtime_error("cannot save room " + room.code + ": planted failure");
    }
    inner_.saveRoom(room, changed);
    ++saves;
  }
  void removeRoom(const std::string& code) override { inner_.removeRoom(code); }

  bool failNext = false;
  size_t saves = 0;

 private:
  SqliteStore& inner_;
};

// The hall with saves that may wait: while `deferring`, a save is answered only when the
// input says so, as a shared store answers later; the frames for its room are held meanwhile.
class DeferringHall : public Hall {
 public:
  using Hall::Hall;
  void save(const Room& room, WallClock::time_point changed, Saved done) override {
    if (!deferring) return Hall::save(room, changed, std::move(done));
    waiting.push_back({room, changed, std::move(done)});
  }
  // Writes the saves that wait, in order, and tells the hall; frames held meanwhile may
  // start saves of their own, which wait again while deferring.
  void answerSaves() {
    std::deque<Waiting> now = std::move(waiting);
    waiting.clear();
    for (Waiting& save : now) Hall::save(save.room, save.changed, std::move(save.done));
  }

  bool saving() const { return !waiting.empty(); }

  bool deferring = false;

 private:
  struct Waiting {
    Room room;
    WallClock::time_point changed;
    Saved done;
  };
  std::deque<Waiting> waiting;
};

struct FakeClient : Client {
  void send(const std::string& text) override {
    const protocol::Decoded<protocol::ServerMessage> decoded = protocol::decodeServerMessage(text);
    if (!decoded.message) fail("the hall sent a message the protocol refuses: " + text);
    received.push_back(*decoded.message);
  }
  void close() override { closed = true; }
  std::vector<protocol::ServerMessage> received;
  bool closed = false;
  size_t learnt = 0;  // of the messages received, those whose seats are known
};

// A folder of its own under the temporary directory, removed at exit after the store.
struct Folder {
  Folder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "skarnfeld-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("cannot make a temporary folder");
    path = pattern;
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

struct Kept {
  Folder folder;
  SqliteStore store{folder.path / "rooms.db"};
};

SqliteStore& sqliteStore() {
  static Kept kept = [] {
    loadCityFiles(SKARNFELD_SOURCE_DIR "/data");
    return Kept{};
  }();
  return kept.store;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

struct Run {
  explicit Run(RoomStore& store) : hall(store, options()) {
    for (size_t k = 0; k < clients.size(); ++k) connect(k);
  }
  static HallOptions options() {
    HallOptions options;
    options.grace = std::chrono::seconds(0);  // so that ending an away player's war is reachable
    options.maxRooms = 4;
    options.creationsPerMinute = 3;
    options.failedJoins = 3;
    return options;
  }
  void connect(size_t k) {
    clients[k] = std::make_unique<FakeClient>();
    clients[k]->address = k == 2 ? "127.0.0.2" : "127.0.0.1";
  }
  // The connection closes: the hall hears of it and a new one takes its place.
  void reconnect(size_t k) {
    hall.leave(*clients[k]);
    connect(k);
  }
  std::string withPlaceholders(std::string text) const {
    replaceAll(text, "@R", lastRoom);
    const auto found = tokens.find(lastRoom);
    replaceAll(text, "@1", found != tokens.end() ? found->second[0] : "");
    replaceAll(text, "@2", found != tokens.end() ? found->second[1] : "");
    return text;
  }
  void learnSeats(FakeClient& client, size_t from) {
    client.learnt = client.received.size();
    for (size_t m = from; m < client.received.size(); ++m) {
      if (const auto* seated = std::get_if<protocol::Seated>(&client.received[m])) {
        tokens[seated->room][seated->seat - 1] = seated->token;
        lastRoom = seated->room;
      }
    }
  }

  // A seat is taken up again only with the token it was given.
  void checkResumes(const FakeClient& client, size_t from, const std::string& text) const {
    for (size_t m = from; m < client.received.size(); ++m) {
      const auto* resumed = std::get_if<protocol::Resumed>(&client.received[m]);
      if (!resumed) continue;
      const auto sent = protocol::decodeClientMessage(text);
      const auto* resume = sent.message ? std::get_if<protocol::Resume>(&*sent.message) : nullptr;
      const auto found = tokens.find(resumed->room);
      if (!resume || resume->room != resumed->room || resume->seat != resumed->seat ||
          found == tokens.end() || resume->token != found->second[resumed->seat - 1]) {
        fail("a seat was resumed without its token: " + text);
      }
    }
  }

  DeferringHall hall;
  std::array<std::unique_ptr<FakeClient>, 3> clients;
  std::map<std::string, std::array<std::string, 2>> tokens;
  std::string lastRoom;
};

void checkSeats(const Run& run) {
  std::set<std::pair<std::string, int>> held;
  std::map<std::string, int> perRoom;
  for (const auto& client : run.clients) {
    if (client->seat == 0) continue;
    if (client->seat < 1 || client->seat > 2) fail("a connection holds seat 0 or past 2");
    if (!run.hall.holds(client->room)) fail("a connection holds a seat of a room not held");
    if (!held.insert({client->room, client->seat}).second) fail("two connections hold one seat");
    if (++perRoom[client->room] > 2) fail("a room seats more than two connections");
  }
}

// After a step: the seats the connections learnt, the closed ones replaced, the seats held.
void after(Run& run) {
  for (const auto& client : run.clients) run.learnSeats(*client, client->learnt);
  for (size_t c = 0; c < run.clients.size(); ++c) {
    if (run.clients[c]->closed) run.reconnect(c);
  }
  checkSeats(run);
}

// One line of the input: its first byte picks the connection and the step, the rest is
// the frame.
void step(Run& run, FlakyStore& store, uint8_t control, std::string_view frame) {
  const size_t k = control % 3;
  const int what = (control / 3) % 8;
  if (what == 3) return run.reconnect(k);
  if (what == 4) return run.hall.tick();
  if (what == 6 || what == 7) {
    // 6: saves wait from now on; 7: the saves that wait are answered, the first failing
    // for the third connection's byte, and saves are answered at once again.
    run.hall.deferring = what == 6;
    if (what == 7) {
      store.failNext = k == 2;
      run.hall.answerSaves();
      store.failNext = false;
      after(run);
    }
    return;
  }
  store.failNext = what == 5;
  FakeClient& client = *run.clients[k];
  const size_t before = client.received.size();
  const size_t saves = store.saves;
  const size_t rooms = run.hall.roomCount();
  const std::string text = run.withPlaceholders(std::string(frame));
  run.hall.receive(client, text);
  store.failNext = false;
  run.checkResumes(client, before, text);
  bool refused = client.received.size() > before;
  for (size_t m = before; m < client.received.size(); ++m) {
    refused = refused && std::holds_alternative<protocol::Error>(client.received[m]);
  }
  if (refused && (store.saves != saves || run.hall.roomCount() != rooms)) {
    fail("a refused message changed a room: " + std::string(frame));
  }
  after(run);
}

// The rooms as the store reads them back are the hall's, each seat resuming where the
// stored room stands; then the store is emptied for the next input.
void checkStored(Run& run, FlakyStore& store) {
  run.hall.deferring = false;
  while (run.hall.saving()) {
    run.hall.answerSaves();
    after(run);
  }
  const std::vector<StoredRoom> loaded = store.loadRooms();
  std::vector<std::string> codes = run.hall.roomCodes();
  if (loaded.size() != codes.size()) fail("the store and the hall hold different rooms");
  for (const StoredRoom& stored : loaded) {
    if (!run.hall.holds(stored.room.code)) fail("a stored room is not in the hall");
    for (int seat = 1; seat <= 2; ++seat) {
      if (!stored.room.seatTaken(seat)) continue;
      FakeClient probe;
      run.hall.receive(probe, protocol::encode(protocol::ClientMessage{protocol::Resume{
                                  stored.room.code, seat, stored.room.tokens[seat - 1]}}));
      if (probe.received.empty() ||
          !(probe.received.front() == protocol::ServerMessage{stored.room.resumedFor(seat)})) {
        fail("a seat resumes otherwise than its stored room stands: " + stored.room.code);
      }
      run.hall.leave(probe);
    }
  }
  for (const std::string& code : codes) store.removeRoom(code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool reportsKept = [] {
    reports = dup(STDERR_FILENO);
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(reports)));
    return true;
  }();
  (void)reportsKept;
  FlakyStore store(sqliteStore());
  const MutedLog muted;
  {
    Run run(store);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0, steps = 0; start < input.size() && steps < 64; ++steps) {
      size_t end = input.find('\n', start);
      if (end == std::string_view::npos) end = input.size();
      if (end > start) {
        step(run, store, static_cast<uint8_t>(input[start]),
             input.substr(start + 1, end - start - 1));
      }
      start = end + 1;
    }
    checkStored(run, store);
  }
  return 0;
}
