/*
 * Turns the command line into one run of the game on the headless host and an exit code. The
 * arguments are checked first, then the war record or the script is read, the link opened when a
 * room is asked for, and the host built and given its script; a failure up to there returns 2. The
 * run follows in the game's folder, in one of three ways: a replay whose totals are compared with
 * its record's, a watched war, or a scripted game that may leave a record behind.
 */
#include "host/headless/headless_runner.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "host/headless/counted_faults.h"
#include "host/headless/headless_host.h"
#include "host/headless/headless_script.h"
#include "host/headless/run_headless.h"
#include "host/headless/war_record_file.h"
#include "host/net/net_link.h"
#include "pc/host.h"
#include "shell/program.h"

namespace {

const char usage[] =
    "usage: skarnfeld-headless --dir DIR --script FILE --out OUTDIR [--limit SECONDS] [--mouse] "
    "[--seed N]\n"
    "       [--fail-file K:ERROR] [--fail-printer K:ERROR] [--server URL] [--ca FILE]\n"
    "       [--host | --join ROOM | --watch ROOM] [--record FILE | --replay FILE]\n";

constexpr double replayKeyWait = 5.0;

// An empty text means the option was not given, so --dir "" is refused like a missing --dir. An
// option given twice keeps its last value.
struct Arguments {
  std::string dir, script, out, record, replay;
  double limit = 3600.0;
  bool mouse = false;
  std::optional<double> seed;
  std::optional<CountedFault> failFile, failPrinter;
  NetOptions net;
};

// The one error answered with the usage text as well as its message.
struct ArgumentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The whole text must be one finite number: from_chars stops at the first character it cannot use,
// so "5s" leaves last short of end and is refused. It reads "inf" and "nan" without error, which
// isfinite then turns away.
double numberArgument(const std::string& option, const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || last != end || !std::isfinite(value))
    throw ArgumentError(option + " needs a number, not '" + text + "'");
  return value;
}

// --fail-file and --fail-printer: the K-th file operation or printed line fails once.
bool readFaultOption(const std::string& option, const std::string& value, Arguments& result) {
  if (option != "--fail-file" && option != "--fail-printer") return false;
  try {
    (option == "--fail-file" ? result.failFile : result.failPrinter) = parseCountedFault(value);
  } catch (const std::invalid_argument& error) {
    throw ArgumentError(option + " " + error.what());
  }
  return true;
}

Arguments parseArguments(const std::vector<std::string>& arguments) {
  Arguments result;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "--mouse" || option == "--host") {
      (option == "--mouse" ? result.mouse : result.net.host) = true;
      continue;
    }
    // An unknown name is refused before its value is asked for, so a mistyped last argument is
    // called unknown and not short of a value.
    if (option != "--dir" && option != "--script" && option != "--out" && option != "--limit" &&
        option != "--seed" && option != "--fail-file" && option != "--fail-printer" &&
        option != "--server" && option != "--join" && option != "--watch" && option != "--ca" &&
        option != "--record" && option != "--replay")
      throw ArgumentError("unknown argument '" + option + "'");
    if (i + 1 >= arguments.size()) throw ArgumentError(option + " needs a value");
    // The next argument is the value whatever it looks like, and ++i keeps the loop from reading
    // it as an option.
    const std::string& value = arguments[++i];
    if (readFaultOption(option, value, result)) continue;
    if (option == "--dir") result.dir = value;
    if (option == "--script") result.script = value;
    if (option == "--out") result.out = value;
    if (option == "--server") result.net.server = value;
    if (option == "--join") result.net.join = value;
    if (option == "--watch") result.net.watch = value;
    if (option == "--ca") result.net.ca = value;
    if (option == "--record") result.record = value;
    if (option == "--replay") result.replay = value;
    if (option == "--seed") result.seed = numberArgument(option, value);
    if (option == "--limit") {
      result.limit = numberArgument(option, value);
      if (result.limit <= 0) throw ArgumentError("--limit needs a positive number of seconds");
    }
  }
  // Decided after the loop, since the options may come in any order.
  if (!result.replay.empty()) {
    // A replay asks nothing: no script, no link, no faults, nothing recorded again.
    if (!result.script.empty() || !result.record.empty() || result.mouse || result.seed ||
        result.failFile || result.failPrinter || result.net.linked())
      throw ArgumentError(
          "--replay takes the place of --script: with it only --dir, --out and "
          "--limit");
    if (result.dir.empty() || result.out.empty())
      throw ArgumentError("--dir and --out are required");
    return result;
  }
  if (result.dir.empty() || result.script.empty() || result.out.empty())
    throw ArgumentError("--dir, --script and --out are required");
  // NetLink needs options without fault, so a wrong mix of them is stopped here, before a
  // connection is tried.
  if (std::string fault = netOptionsFault(result.net); !fault.empty()) throw ArgumentError(fault);
  return result;
}

std::string readScript(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ArgumentError("cannot read the script " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The PC's clock starts at the local time of day, as DOS takes it from the real-time
// clock, so runs without --seed differ like runs on the PC.
double localTimeOfDay() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Seconds since midnight: 13:05:30 gives (13 * 60 + 5) * 60 + 30 = 47130.
  return (local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec;
}

// Puts the current directory back when the run ends.
struct DirectoryGuard {
  // Taken when the guard is made, so the guard has to exist before the folder is changed.
  std::filesystem::path saved = std::filesystem::current_path();
  ~DirectoryGuard() {
    // With an error code a failure is reported instead of thrown; an exception leaving a
    // destructor would end the process.
    std::error_code ignored;
    std::filesystem::current_path(saved, ignored);
  }
};

// The replay's totals beside the record's; false, said on standard error, when they differ.
bool totalsMatch(const std::array<long long, 3>& fought, const std::array<long long, 3>& recorded) {
  if (fought == recorded) return true;
  const char* sides[] = {"NATO", "the WTO", "the neutral cities"};
  for (size_t side = 0; side < fought.size(); ++side) {
    if (fought[side] != recorded[side]) {
      std::cerr << "skarnfeld-headless: the replay's dead of " << sides[side] << " are "
                << fought[side] << ", the record's " << recorded[side] << '\n';
    }
  }
  return false;
}

}  // namespace

int runHeadlessCommand(const std::vector<std::string>& arguments) {
  Arguments parsed;
  // The order of these declarations matters: locals are destroyed in reverse, so the host goes
  // before the link it was given, and the link before the log file its callback writes to.
  std::ofstream linkLog;
  std::unique_ptr<NetLink> link;
  std::unique_ptr<HeadlessHost> host;
  std::optional<protocol::WarRecord> replayed, recorded;
  try {
    parsed = parseArguments(arguments);
    if (!std::filesystem::is_directory(parsed.dir))
      throw ArgumentError("no such directory " + parsed.dir);
    // Read and checked against the city files before the host exists, so a refused record ends the
    // command before OUTDIR is made.
    if (!parsed.replay.empty()) replayed = readWarRecord(parsed.replay, parsed.dir);
    // The record is written after the current directory has become --dir, so a relative path is
    // tied to the caller's folder now.
    if (!parsed.record.empty()) parsed.record = std::filesystem::absolute(parsed.record).string();
    std::string scriptText = replayed ? std::string() : readScript(parsed.script);
    HeadlessHost::Options options;
    options.limitSeconds = parsed.limit;
    options.mouse = parsed.mouse;
    options.seed = parsed.seed;
    options.failFile = parsed.failFile;
    options.failPrinter = parsed.failPrinter;
    // A seeded run also starts its clock at noon, so that everything paced by the time of
    // day (the rounding of start seconds, the star field's draws) repeats exactly.
    options.startTimeOfDay = parsed.seed ? 12 * 3600.0 : localTimeOfDay();
    options.outDir = std::filesystem::absolute(parsed.out).string();
    // A replay's totals and instant replays are looked at for a while, as a player would.
    if (replayed) options.answerKeyWaits = replayKeyWait;
    options.keepTones = false;  // sound.log has them; memory stays flat however long the run
    if (parsed.net.linked()) {
      parseScript(scriptText);  // a script that cannot be read takes no seat
      link = std::make_unique<NetLink>(parsed.net, SeatStore(SeatStore::defaultFolder()),
                                       "skarnfeld-headless");
      options.link = link.get();
    }
    host = std::make_unique<HeadlessHost>(options);
    if (link) {
      // The host has made OUTDIR. Each line is flushed: a test reads it while the run goes on.
      linkLog.open(std::filesystem::path(options.outDir) / "link.log", std::ios::trunc);
      link->log = [&linkLog](const std::string& line) { linkLog << line << std::endl; };
    }
    host->setScript(scriptText);
  } catch (const ArgumentError& error) {
    std::cerr << "skarnfeld-headless: " << error.what() << '\n' << usage;
    return 2;
  } catch (const RecordError& error) {
    std::cerr << "skarnfeld-headless: " << error.what() << '\n';
    return 2;
  } catch (const ScriptError& error) {
    std::cerr << "skarnfeld-headless: " << parsed.script << ": " << error.what() << '\n';
    return 2;
  } catch (const std::exception& error) {  // OUTDIR cannot be made or written
    // The three errors above derive from std::exception too, so this handler has to stand last.
    std::cerr << "skarnfeld-headless: " << error.what() << '\n';
    return 2;
  }

  // Made outside the try, so the folder is put back on each return below, the one in the handler
  // included.
  DirectoryGuard guard;
  try {
    // Resolved before the change of directory: afterwards a relative "game" would mean
    // "game/game". worldOf needs it once the war is over.
    const std::filesystem::path folder = std::filesystem::absolute(parsed.dir);
    std::filesystem::current_path(parsed.dir);
    if (replayed) {
      std::array<long long, 3> totals{};
      HeadlessHost& pc = *host;
      const int exitCode = runHeadless(pc, [&] {
        totals = replayProgram(*replayed, [&pc](double clock) { pc.setTimeOfDay(clock); });
      });
      // After a run that was stopped or failed, totals may still be the zeros it began with, so
      // they are not compared.
      if (exitCode != 0) return exitCode;
      return totalsMatch(totals, replayed->totals) ? 0 : 6;
    }
    if (!parsed.net.watch.empty()) {
      const int exitCode = runHeadless(*host, runWatchProgram);
      // The war's totals as the server counted them, which the watched strikes showed.
      if (const auto& deaths = link->lastDeaths()) {
        std::cout << "Totals NATO " << (*deaths)[0] << " WTO " << (*deaths)[1] << " neutral "
                  << (*deaths)[2] << std::endl;
      }
      return exitCode;
    }
    // The first function gives the host's clock, the second keeps the record handed over. A later
    // record replaces an earlier one, so the last is the one written.
    if (!parsed.record.empty())
      setWarRecorder({[&host] { return host->secondsSinceMidnight(); },
                      [&recorded](const protocol::WarRecord& record) { recorded = record; }});
    const int exitCode = runHeadless(*host);
    // The recorder's functions refer to locals of this call, so an empty recorder takes their
    // place before those locals are gone.
    setWarRecorder({});
    if (parsed.record.empty()) return exitCode;
    // A missing record is told on standard error, but the exit code stays the run's own.
    if (!recorded) {
      std::cerr << "skarnfeld-headless: the script fought no whole war; " << parsed.record
                << " is not written\n";
      return exitCode;
    }
    // The hashes come from the folder the war was fought in; readWarRecord compares them before a
    // replay.
    recorded->world = worldOf(folder);
    writeWarRecord(parsed.record, *recorded);
    return exitCode;
  } catch (const std::exception& error) {
    // A record that cannot be written ends here too, so a run that itself ended with 0 can still
    // return 1.
    std::cerr << "skarnfeld-headless: " << error.what() << '\n';
    return 1;
  }
}
