#pragma once
// How the window words what the other player does, after "The friend is here": the page's
// own words (host/web/site/friend.js), kept there so that its download does not grow.
#include "protocol/messages.h"

// ", at the menu", " and planning", " and has sent the plan", ...; a game of the other
// player's own counts as the menu.
const char* doingWords(protocol::Doing doing);
