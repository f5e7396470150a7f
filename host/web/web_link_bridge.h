#pragma once
// The page's side of a network war (host/web/site/friend.js): where the server is, the
// room of the page's address, the seats the browser keeps, and what the page shows of a
// seat taken or refused. The messages themselves never pass through the page.
extern "C" {
// The server's WebSocket URL as the page reads it from its address, "" for none.
void web_link_server(char* url, int capacity);
// The room code of the page's address as typed, "" for none.
void web_link_room(char* room, int capacity);
// The seat this browser keeps in `room` and no other window of it plays now, with its
// token; 0 for none.
int web_link_kept(const char* room, char* token, int capacity);
// A seat was taken: the page keeps its token and, for a new room, offers its link.
void web_link_seated(const char* room, int seat, const char* token);
// The connection closed before the server seated this browser: it is tried again.
void web_link_unanswered(const char* server);
// The server refused the seat for good, saying `message`; the seat `forget` kept in `room`
// (0 for none) is forgotten, since the server does not take it up.
void web_link_refused(const char* room, const char* message, int forget);
// What the server told of the other player, for the page's status line: `presence`
// ("absent", "here", "away", "lost") and what their game says they do (`doing`: "menu",
// "planning", "sent", "answering", "answered"); "" leaves either as it was.
void web_link_opponent(const char* presence, const char* doing);
// Ends the game's current wait, so that the host takes what arrived.
void web_wake();
}
