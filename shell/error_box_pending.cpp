#include "shell/recovery.h"

// Until the recovery box exists, an error ends the program with its message.
void runtimeErrorBox(int number) { throw RuntimeError(number); }
