#pragma once
// The link a host hands its friend for a room: what `--join`, a link opened on the desktop
// and the page all take. skarnfeld://HOST[:PORT]/CODE for a ws:// server at /ws, which
// opens the desktop game, and skarnfeld://HOST[:PORT]/CODE?tls for a wss:// server at /ws;
// for a server elsewhere the page's own link, naming the server.
#include <string>

#include "host/net/server_address.h"

std::string roomLink(const ServerAddress& server, const std::string& room);
