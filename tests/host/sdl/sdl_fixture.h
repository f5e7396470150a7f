#pragma once
// The SDL host on SDL's stand-in drivers (no display; sound into a raw file), in a
// fresh working directory of its own.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/sdl/sdl_host.h"
#include "pc/host.h"
#include "pc/state.h"

class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("skarnfeld-sdl-" + std::to_string(getpid()) + "-" + test->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    previousDir = fs::current_path();
    fs::current_path(dir);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audioFile().c_str(), 1);
    pc::resetPcState();
    host = std::make_unique<SdlHost>();
    pc::installHost(host.get());
  }

  void TearDown() override {
    closeHost();
    std::filesystem::current_path(previousDir);
    std::filesystem::remove_all(dir);
  }

  void closeHost() {
    host.reset();
    pc::installHost(nullptr);
  }

  // A fresh PC shown by a new host through the presenter named ("surface", "renderer").
  void openHostWith(const char* presenter) {
    closeHost();
    pc::resetPcState();
    setenv("SKARNFELD_PRESENTER", presenter, 1);
    host = std::make_unique<SdlHost>();
    pc::installHost(host.get());
    unsetenv("SKARNFELD_PRESENTER");
  }

  // Queues an event as the desktop would and lets the host take it.
  void send(SDL_Event event) {
    event.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    host->service(host->monotonicSeconds(), false);
  }

  void sendKey(SDL_Keycode key, uint16_t modifiers = 0, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = host->window().windowId();
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = modifiers;
    send(event);
  }

  std::string audioFile() const { return (dir / "audio.raw").string(); }

  std::filesystem::path dir, previousDir;
  std::unique_ptr<SdlHost> host;
};
