#pragma once
// The engine's one link to a server. The engine that plays a friend has the browser's
// WebSocket link (web_link.cpp); the engine of a page without a server has none
// (no_link.cpp), so that its download carries neither the link nor the war's messages.
#include "host/common/link_channel.h"

LinkChannel& engineLink();
