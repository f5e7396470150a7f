#pragma once
// Every room of the server and the connections seated in them: seating by create, join
// and resume, the war's messages handed to the room, presence and the grace period.
// Single-threaded: everything runs on the server's one io_context thread.
#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "protocol/messages.h"
#include "server/creation_limit.h"
#include "server/failed_join_limit.h"
#include "server/room.h"
#include "server/room_store.h"

// A connection as the hall sees it.
class Client {
 public:
  virtual ~Client() = default;
  virtual void send(const std::string& text) = 0;
  // Closes the connection once what was sent has gone out.
  virtual void close() = 0;
  // The seat's room and number while the connection holds one; set by the hall. A
  // watcher has the room it watches with seat 0.
  std::string room;
  int seat = 0;
  bool watching() const { return seat == 0 && !room.empty(); }
  // Where the connection comes from, for the limits of one address; empty for none.
  std::string address;
};

struct HallOptions {
  std::chrono::seconds grace{300};
  size_t maxRooms = 100000;
  // Rooms an address may create in any minute; 0 for no limit.
  size_t creationsPerMinute = 30;
  // Joins and resumes that fail an address may make in any 10 minutes before it is shut
  // out for a while; 0 for no limit.
  size_t failedJoins = 10;
  // With no one in it, a room whose second seat was never taken is given up this long
  // after it was made, any other room this long after its last stored change.
  std::chrono::seconds unjoinedLifetime{3600};
  std::chrono::seconds roomLifetime{std::chrono::hours(24 * 7)};
  // Watchers of one room, and rooms watched from one address, at most; 0 for no limit.
  size_t watchersPerRoom = 100;
  size_t watchesPerAddress = 8;
};

class Hall {
 public:
  using Clock = std::chrono::steady_clock;
  using WallClock = std::chrono::system_clock;  // the stored times, which outlive a run
  Hall(RoomStore& store, HallOptions options);
  virtual ~Hall() = default;

  // The stored rooms, each seat that was taken away from now on, each kept as long as its
  // stored change time allows.
  void loadRooms();
  // A stored room, its seats taken away from now on; nothing when the code is held here.
  void adopt(StoredRoom stored);
  // One text frame from the connection.
  virtual void receive(Client& client, std::string_view text);
  // The connection has closed.
  virtual void leave(Client& client);
  // Grace periods that have run out, and rooms long left (on the first call, then every
  // tenth of the shorter lifetime, at most every 10 minutes); called every second.
  void tick();

  size_t roomCount() const { return places_.size(); }
  size_t watcherCount() const { return watchers_; }
  // The rooms held by the phase of their war ("planning", "answering", "over"), those
  // whose second seat no one has taken yet as "unjoined".
  std::map<std::string, size_t> roomsByPhase() const;
  bool holds(const std::string& code) const { return places_.count(code) != 0; }
  std::vector<std::string> roomCodes() const;

 protected:
  // Whether the connection may create a room now; else it is told why not.
  bool mayCreate(Client& client);
  // A new room under the code, with the connection in its first seat.
  void open(Client& client, const std::string& code);
  // Lets go of a room that another server holds now, without removing it from the store:
  // its connections are told and closed, and connect again.
  void giveUp(const std::string& code, const std::string& why);
  // Stores the room as changed at `changed`, then tells `done` whether it was stored; the
  // answer may come later, on the same thread. The store's own call answers at once.
  using Saved = std::function<void(bool)>;
  virtual void save(const Room& room, WallClock::time_point changed, Saved done);
  // After a save whose outcome is unknown: stores the room again as it is here, or removes
  // it from the store when it is no longer held here.
  void storeAgain(const std::string& code);

 private:
  struct Place {
    Room room;
    std::array<Client*, 2> clients{};
    std::array<Clock::time_point, 2> awaySince{};
    std::array<bool, 2> graceToldOver{};
    WallClock::time_point changed;  // of the last stored change
    // While a change is being stored, the frames for the room wait, in order, so that each
    // step works on the room as stored.
    bool saving = false;
    std::deque<std::pair<Client*, std::string>> held{};
    // What each seat's game last said it does, forgotten when its connection goes; when it
    // was last passed on to the other seat, and whether a change waits to be passed on.
    std::array<std::optional<protocol::Doing>, 2> doing{};
    std::array<Clock::time_point, 2> doingToldAt{};
    std::array<bool, 2> doingDue{};
    std::vector<Client*> watchers{};
  };

  void create(Client& client);
  void join(Client& client, const protocol::Join& join);
  void resume(Client& client, const protocol::Resume& resume);
  // Whether the connection's address is shut out for its failed joins; if so it is told
  // so and closed.
  bool shutOut(Client& client);
  // The refusal of a join or resume that failed, counted against the address.
  void failedJoin(Client& client, protocol::ErrorCode code, const std::string& message);
  // The room of the connection's seat; else it is told to take a seat first.
  Place* placeOf(Client& client);
  // A step of the war in the connection's room; `what` names it should it not be saved.
  void play(Client& client, const std::string& what,
            const std::function<RoomStep(Room&, int)>& step);
  void endWar(Client& client);
  // The seat's game says what it does: passed on to the other seat at most once a second,
  // the latest change of a busier seat a tick later.
  void activity(Client& client, protocol::Doing doing);
  void tellActivity(Place& place, int seat);
  // Tells the seat what the other seat's game last said it does, if anything.
  void tellOpponentActivity(Place& place, int seat);
  void watch(Client& client, const protocol::Watch& watch);
  void stopWatching(Client& client);
  // The room's watchers are told why and closed: the room is given up.
  void dismissWatchers(Place& place, const std::string& why);
  void seat(Client& client, Place& place, int seat);
  // The step's messages once the room it made is stored; else the seat is told that
  // `what` could not be saved, and the room stays as it was.
  void settle(Place& place, int seat, Room next, RoomStep step, const std::string& what);
  void deliver(Place& place, const RoomStep& step, Clock::time_point received);
  // The room the frame is for, when that room is being stored now; nothing otherwise.
  Place* savingFor(Client& client, const protocol::ClientMessage& message);
  // Stores `next` as the place's room: on success it replaces the room and `then` runs,
  // on failure `failed` runs and the room stays; then the frames held meanwhile are
  // handled. Each gets the connection being seated by the change while it is still there.
  using Then = std::function<void(Place&, Client*)>;
  void commit(Place& place, Room next, Client* seating, Then then, Then failed);
  void giveUpLeftRooms();
  protocol::Presence presenceFor(const Place& place, int seat) const;
  void tellPresence(Place& place, int seat);

  RoomStore& store_;
  HallOptions options_;
  std::unordered_map<std::string, Place> places_;
  std::unordered_map<std::string, size_t> watchesFrom_;  // rooms watched, by address
  size_t watchers_ = 0;
  std::unordered_set<std::string> away_;      // rooms with a seat whose grace has not run out
  std::unordered_set<std::string> doingDue_;  // rooms with an activity to pass on at a tick
  // Connections whose seat or frames wait for a room's save, with the room's code.
  std::unordered_map<Client*, std::string> waiting_;
  CreationLimit creations_;
  FailedJoinLimit failedJoins_;
  Clock::duration sweepEvery_;
  Clock::time_point lastSweep_;
  Clock::time_point received_;  // of the message being handled
};

// The error message as a text frame.
std::string errorText(protocol::ErrorCode code, const std::string& message);
