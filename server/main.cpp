// skarnfeld-server: the rooms of network wars on one io_context thread.
#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "server/city_files.h"
#include "server/hall.h"
#include "server/health.h"
#include "server/listener.h"
#include "server/log.h"
#include "server/metrics.h"
#include "server/redis_engine.h"
#include "server/redis_store.h"
#include "server/secrets.h"
#include "server/server_options.h"
#include "server/shared_hall.h"
#include "server/sqlite_store.h"
#include "server/table_scope.h"

namespace fs = std::filesystem;
namespace net = boost::asio;

namespace {

bool isWithin(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// The source tree's data for a server in its build tree, else the installed game's.
fs::path defaultDataFolder() {
  std::error_code error;
  const fs::path self = fs::canonical("/proc/self/exe", error);
  const fs::path build = fs::weakly_canonical(SKARNFELD_BUILD_DIR, error);
  if (!self.empty() && isWithin(self, build)) return SKARNFELD_SOURCE_DATA;
  return SKARNFELD_INSTALLED_DATA;
}

// Every connection takes a descriptor: allow as many as the system lets this process.
void raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// The name an instance sharing rooms goes by: the one given, else its listening address;
// with a port picked at start-up, which changes with every start, a random one.
std::string instanceName(const ServerOptions& options) {
  if (options.instance) return *options.instance;
  if (options.port == 0) return "auto-" + newSeatToken().substr(0, 12);
  return options.host + ":" + std::to_string(options.port);
}

int serve(const ServerOptions& options) {
  // This thread runs the event loop, so it alone sets the game tables to a room's war.
  const TableClaim claim;
  loadCityFiles(options.data ? *options.data : defaultDataFolder());
  // The store and the hall outlive the io_context, whose connections leave the hall as
  // it goes; the links to Redis go before it.
  std::unique_ptr<RoomStore> store;
  std::unique_ptr<Hall> hall;
  RedisStore* redisStore = nullptr;
  SharedHall* sharedHall = nullptr;
  HallOptions hallOptions;
  hallOptions.grace = options.grace;
  hallOptions.maxRooms = options.maxRooms;
  hallOptions.creationsPerMinute = options.creationsPerMinute;
  hallOptions.failedJoins = options.failedJoins;
  hallOptions.unjoinedLifetime = options.unjoinedExpiry;
  hallOptions.watchersPerRoom = options.watchersPerRoom;
  hallOptions.watchesPerAddress = options.watchesPerAddress;
  if (options.redisHost) {
    const std::string instance = instanceName(options);
    auto shared = std::make_unique<RedisStore>(instance);
    auto shares = std::make_unique<SharedHall>(*shared, hallOptions, instance);
    redisStore = shared.get();
    sharedHall = shares.get();
    store = std::move(shared);
    hall = std::move(shares);
  } else {
    auto sqlite =
        std::make_unique<SqliteStore>(options.store.empty() ? defaultStoreFile() : options.store);
    serverHealth().add("store", [file = sqlite.get()](const Health::Answer& answer) {
      file->ping();
      answer(std::nullopt);
    });
    store = std::move(sqlite);
    hall = std::make_unique<Hall>(*store, hallOptions);
  }
  hall->loadRooms();
  serverMetrics().rooms = [&hall] { return hall->roomsByPhase(); };
  serverMetrics().usesRedis = options.redisHost.has_value();
  raiseDescriptorLimit();

  AddressLimit limit(options.perAddress);
  net::io_context io(1);
  std::optional<RedisEngine> engine;
  if (sharedHall) {
    const net::ip::tcp::endpoint redis =
        *net::ip::tcp::resolver(io)
             .resolve(*options.redisHost, std::to_string(options.redisPort))
             .begin();
    engine.emplace(io, redis, *redisStore, *sharedHall);
  }
  const net::ip::tcp::endpoint endpoint(net::ip::make_address(options.host), options.port);
  std::optional<std::string> settings;
  if (options.publicUrl) settings = siteSettings(*options.publicUrl);
  Listener listener(io, endpoint, *hall, options.web, settings, limit);
  listener.start();

  net::steady_timer ticker(io);
  std::function<void()> tick = [&] {
    ticker.expires_after(std::chrono::seconds(1));
    ticker.async_wait([&](boost::system::error_code error) {
      if (error) return;
      hall->tick();
      serverMetrics().logWaiting();
      tick();
    });
  };
  tick();
  net::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](boost::system::error_code, int) { io.stop(); });

  const net::ip::tcp::endpoint bound = listener.endpoint();
  const std::string shown = bound.address().is_v6() ? "[" + bound.address().to_string() + "]"
                                                    : bound.address().to_string();
  std::cout << "skarnfeld-server listening on " << shown << ":" << bound.port() << " with "
            << hall->roomCount() << " rooms";
  if (sharedHall) {
    std::cout << ", shared through Redis at " << *options.redisHost << ":" << options.redisPort
              << " as " << sharedHall->instance();
  }
  std::cout << std::endl;
  // A handler that throws ends only its own work: the loop goes on with every other one.
  for (;;) {
    try {
      io.run();
      return 0;
    } catch (const std::exception& failure) {
      logLine(LogLevel::error, std::string("a handler failed: ") + failure.what());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ServerOptions options;
  try {
    options = parseServerOptions(argc, argv);
  } catch (const std::invalid_argument& failure) {
    std::cerr << "skarnfeld-server: " << failure.what() << "\n"
              << "Try 'skarnfeld-server --help'.\n";
    return 2;
  }
  if (options.help) {
    std::cout << serverUsage;
    return 0;
  }
  try {
    return serve(options);
  } catch (const std::exception& failure) {
    logLine(LogLevel::error, std::string("skarnfeld-server stopped: ") + failure.what());
    return 1;
  }
}
