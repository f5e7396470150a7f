// The window's time of day is the desktop's local time, in every time zone: east and west
// of UTC, by whole and by part hours, and across the date line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "pc/host.h"
#include "pc/state.h"
#include "tests/host/sdl/sdl_fixture.h"

namespace {

class SdlTimeOfDay : public SdlHostTest {
 protected:
  void TearDown() override {
    if (previousZone)
      setenv("TZ", previousZone->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    SdlHostTest::TearDown();
  }
  std::optional<std::string> previousZone =
      std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST_F(SdlTimeOfDay, IsTheLocalTimeInEveryZone) {
  // POSIX's zones without a database: the offset is west of UTC, as in "EST5".
  for (const char* zone : {"UTC0", "EST5", "AAA-12:45", "BBB+11:30", "CCC-14"}) {
    setenv("TZ", zone, 1);
    tzset();
    // A new host, since a host reads the zone's offset at most once a second.
    closeHost();
    pc::resetPcState();
    host = std::make_unique<SdlHost>();
    pc::installHost(host.get());
    time_t now = std::time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    double expected = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    double apart =
        std::fmod(host->secondsSinceMidnight() - expected + 86400.0 + 43200.0, 86400.0) - 43200.0;
    EXPECT_LT(std::abs(apart), 2.0) << zone;
  }
}

}  // namespace
