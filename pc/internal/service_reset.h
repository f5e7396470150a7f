#pragma once
// Putting the device services back as they are at start-up (resetPcState calls it).
// Each service defines its own reset in its source.
namespace pc {

void resetServiceState();

void resetErrorHandling();  // errors.cpp
void resetFiles();          // files.cpp
void resetSound();          // sound.cpp
void resetRandom();         // random.cpp
void resetInputPolls();     // internal/host_pump.cpp
void resetMouseDriver();    // mouse.cpp
void resetLink();           // link.cpp

}  // namespace pc
