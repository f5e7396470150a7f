#include "host/web/web_link_bridge.h"

#include <emscripten.h>

// Each function hands over to the page's object Module.web.link (host/web/site/friend.js),
// which is there once the page has read its address.

EM_JS(void, web_link_server, (char* url, int capacity),
      { stringToUTF8(Module.web.link ? Module.web.link.server : "", url, capacity); });

EM_JS(void, web_link_room, (char* room, int capacity),
      { stringToUTF8(Module.web.link ? Module.web.link.room : "", room, capacity); });

EM_JS(int, web_link_kept, (const char* room, char* token, int capacity), {
  var kept = Module.web.link ? Module.web.link.kept(UTF8ToString(room)) : null;
  if (!kept) return 0;
  stringToUTF8(kept.token, token, capacity);
  return kept.seat;
});

EM_JS(void, web_link_seated, (const char* room, int seat, const char* token),
      { Module.web.link.seated(UTF8ToString(room), seat, UTF8ToString(token)); });

EM_JS(void, web_link_unanswered, (const char* server),
      { Module.web.link.unanswered(UTF8ToString(server)); });

EM_JS(void, web_link_refused, (const char* room, const char* message, int forget),
      { Module.web.link.refused(UTF8ToString(room), UTF8ToString(message), forget); });

EM_JS(void, web_link_opponent, (const char* presence, const char* doing),
      { Module.web.link.opponent(UTF8ToString(presence), UTF8ToString(doing)); });

// The engine calls this from inside the socket's event: the wait ends once it has returned.
EM_JS(void, web_wake, (), { queueMicrotask(function() { Module.web.wake(); }); });
