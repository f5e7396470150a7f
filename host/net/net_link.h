#pragma once
// The desktop's link for a network war (host/sdl and host/headless): the session over
// the WebSocket client, the seats kept in the per-user folder, and "Room CODE" on
// standard output once the server has given a new room its code.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "host/common/error_lines.h"
#include "host/common/link_channel.h"
#include "host/common/link_presence.h"
#include "host/common/link_session.h"
#include "host/net/seat_store.h"
#include "host/net/server_address.h"
#include "host/net/web_socket_client.h"

// --server, --host, --join, --watch and --ca as the programs take them.
struct NetOptions {
  std::string server = defaultServerUrl;  // as given (server_address.h)
  bool host = false;                      // create a room and play NATO
  std::string join;   // the room's code or link as given: play the WTO, or take up a kept seat
  std::string ca;     // a PEM file of an authority trusted for wss:// besides the system's
  std::string watch;  // the room's code or link as given: watch its war, taking no seat
  bool linked() const { return host || !join.empty() || !watch.empty(); }
};

// Where the options lead: the server (a link's own, unless --server names one) and the
// room to join or watch, empty for --host.
struct NetTarget {
  ServerAddress server;
  std::string room;
};

// What is wrong with the options (empty when nothing is): two of --host, --join and
// --watch, a code or
// link that cannot be read, a server address that cannot be read, --server alone, a link
// and --server naming different servers, wss:// in a build without TLS, --ca without it.
std::string netOptionsFault(const NetOptions& options);
// The target of options without fault.
NetTarget netTarget(const NetOptions& options);

class NetLink : public LinkChannel {
 public:
  // Starts connecting at once; `program` names the messages on standard error; `wake`
  // as for WebSocketClient. The options must be without fault.
  NetLink(const NetOptions& options, SeatStore seats, std::string program,
          std::function<void()> wake = {});

  // Told every game message sent and received, every presence and every activity told
  // and heard, as a line ("sent JSON", "received JSON", "presence away 300", "doing sent",
  // "opponent planning"); the tokens are not in them.
  std::function<void(const std::string& line)> log;
  // Told the line the game ends with (a seat refused, a certificate refused), which goes
  // to standard error unless the host says it otherwise.
  std::function<void(const std::string& line)> ending = writeErrorLine;
  // The dead of NATO, the WTO and the neutral cities of the last reveal delivered.
  const std::optional<std::array<long long, 3>>& lastDeaths() const { return deaths; }
  // Told the room's code once the first seat is taken, with the link to hand the friend.
  std::function<void(const std::string& room, const std::string& link)> roomKnown;
  // Whether a seat refused once the room was known ends the game too; false: lostSeat()
  // says why and the game goes on without the link. A seat refused at the start always
  // ends it.
  bool refusalInWarEnds = true;

  void attach() override;
  void send(const std::string& json) override;
  void playing(bool inWar) override { session.playing(inWar); }
  std::optional<protocol::Doing> opponentDoing() const override { return session.opponentDoing(); }
  // Throws pc::ProgramEnd with seatRefusedExitCode once the seat is refused, or the
  // server's certificate.
  bool deliver() override;
  void await(double seconds) override;
  std::string trouble() const override;
  std::string lostSeat() const override;
  std::string notice() const override { return session.notice(); }

 private:
  NetLink(const NetTarget& target, const NetOptions& options, SeatStore seats, std::string program,
          std::function<void()> wake);
  LinkSession::Events sessionEvents();
  // The ticket of a seat kept for the room that no other game of this player plays, whose
  // lock it then holds; none for a new room or when every kept seat is played.
  std::optional<SeatTicket> takeUpKeptSeat(const std::string& room);
  // What this player does to the server when it changed; what the other does to the log.
  void tellDoings();

  ServerAddress address;
  std::string server, program;
  SeatStore seats;
  SeatLock lock;  // of the seat played, once known
  WebSocketClient client;
  LinkSession session;
  LinkPresenceMemory presence;
  // What the other player's game said its player does, as last logged.
  std::optional<protocol::Doing> opponentLogged;
  bool open = false;       // a connection to the server is open
  bool delivered = false;  // something reached the PC in this delivery
  bool roomShown = false;  // "Room CODE" printed
  std::string refusal;     // the server's reason, once refused
  std::string untrusted;   // why the server's certificate was refused
  std::optional<std::array<long long, 3>> deaths;
};
