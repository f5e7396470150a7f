#pragma once
// A free port of 127.0.0.1 for a server a test starts.

// Below the kernel's ephemeral range (32768 up), which the tests' own outgoing connections
// keep taking ports from, so that the port is still free when the server binds it.
unsigned short freePort();
