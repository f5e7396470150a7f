#pragma once
// An error that ends the game, told where the player looks: on standard error, and in a
// message box as well when standard error may go unseen (process_start.h).
#include <string>

// Writes the line ("skarnfeld: ...") and, where needed, shows it without the program's
// name in a message box, returning once the player has closed it.
void reportEndingError(const std::string& line);
