/*
 * Turns room operations into Redis commands, mostly Lua scripts, and their replies into rooms,
 * codes and leases. A room must be claimed or taken over before a save succeeds, since the save
 * script compares the owner key with this instance's name. Saving flattens a room through its
 * record into names and values; taking over reads the same names back and checks the result.
 * Lookups hand their reply straight to a callback, while saves and removals pass through one place
 * that logs failures. Both go out on the attached link, and a null reply stands for no answer.
 */
#include "server/redis_store.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <map>
#include <stdexcept>

#include "server/log.h"
#include "server/redis_keys.h"
#include "server/room_record.h"

namespace {

// Each script runs whole in Redis, so that no other instance acts between its steps. The
// names of the keys come from redis_keys.h, as ARGV prefixes.

// KEYS: the room's owner, its hash. ARGV: this instance, then the fields.
const std::string saveScript = R"(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 0 end
redis.call('HSET', KEYS[2], unpack(ARGV, 2))
return 1)";

// KEYS: the room's owner, its hash, this instance's rooms. ARGV: this instance, the code.
const std::string removeScript = R"(
if redis.call('GET', KEYS[1]) == ARGV[1] then redis.call('DEL', KEYS[1], KEYS[2]) end
redis.call('SREM', KEYS[3], ARGV[2])
return 1)";

// KEYS: the room's owner, this instance's rooms. ARGV: this instance, the code.
const std::string claimScript = R"(
if not redis.call('SET', KEYS[1], ARGV[1], 'NX') then return 0 end
redis.call('SADD', KEYS[2], ARGV[2])
return 1)";

// KEYS: the rooms of `from`, this instance's rooms, the lease of `from`, the instances.
// ARGV: from, this instance, the batch, the owner and room prefixes. Code, fields, ...
const std::string takeScript = R"(
local own = ARGV[1] == ARGV[2]
if not own and redis.call('EXISTS', KEYS[3]) == 1 then return {} end
local codes
if own then codes = redis.call('SMEMBERS', KEYS[1])
else codes = redis.call('SPOP', KEYS[1], ARGV[3]) end
if not own and #codes == 0 then redis.call('SREM', KEYS[4], ARGV[1]) end
local taken = {}
for _, code in ipairs(codes) do
  local held = redis.call('GET', ARGV[4] .. code)
  if held == ARGV[1] or (own and not held) then
    redis.call('SET', ARGV[4] .. code, ARGV[2])
    redis.call('SADD', KEYS[2], code)
    taken[#taken + 1] = code
    taken[#taken + 1] = redis.call('HGETALL', ARGV[5] .. code)
  elseif own then
    redis.call('SREM', KEYS[1], code)
  end
end
return taken)";

// KEYS: this instance's lease, the instances. ARGV: this instance, the seconds, the lease
// prefix. Whether the lease was still held, then the instances whose leases have run out.
const std::string renewScript = R"(
local held = redis.call('EXISTS', KEYS[1])
redis.call('SET', KEYS[1], '1', 'EX', ARGV[2])
redis.call('SADD', KEYS[2], ARGV[1])
local answer = {held}
for _, name in ipairs(redis.call('SMEMBERS', KEYS[2])) do
  if redis.call('EXISTS', ARGV[3] .. name) == 0 then answer[#answer + 1] = name end
end
return answer)";

// Copies by length, so zero bytes inside a value survive. Replies without text, such as nil,
// integers and arrays, have a null str and give an empty string.
std::string textOf(const redisReply* reply) {
  return reply->str ? std::string(reply->str, reply->len) : std::string();
}

// Names and values alternate because the save script hands them unchanged to HSET. The names must
// match those recordFrom reads; save adds "changed" itself, as it is not part of the record.
std::vector<std::string> fieldsOf(const RoomRecord& record) {
  return {"code",     record.code,
          "token1",   record.tokens[0],
          "token2",   record.tokens[1],
          "war",      std::to_string(record.war),
          "round",    std::to_string(record.round),
          "phase",    record.phase,
          "plan1",    record.plans[0],
          "plan2",    record.plans[1],
          "answer1",  record.answers[0],
          "answer2",  record.answers[1],
          "reveal1",  record.reveals[0],
          "reveal2",  record.reveals[1],
          "decision", record.decision};
}

using Fields = std::map<std::string, std::string>;

// HGETALL reaches here from the script as a flat array: four elements are two fields, read at k =
// 0 and k = 2. A room without a hash gives an empty map.
Fields fieldsFrom(const redisReply* pairs) {
  Fields fields;
  for (size_t k = 0; k + 1 < pairs->elements; k += 2) {
    fields[textOf(pairs->element[k])] = textOf(pairs->element[k + 1]);
  }
  return fields;
}

// A record from the fields of HGETALL; a missing number reads as 0 and is refused by
// roomOf.
RoomRecord recordFrom(Fields& fields) {
  // Empty or non-numeric text and numbers too large for an int make stoi throw, and so become 0.
  // Looking up a missing name inserts it as empty text, which is why the map is not const.
  auto number = [&](const char* name) {
    try {
      return std::stoi(fields[name]);
    } catch (const std::exception&) {
      return 0;
    }
  };
  RoomRecord record;
  record.code = fields["code"];
  record.tokens = {fields["token1"], fields["token2"]};
  record.war = number("war");
  record.round = number("round");
  record.phase = fields["phase"];
  record.plans = {fields["plan1"], fields["plan2"]};
  record.answers = {fields["answer1"], fields["answer2"]};
  record.reveals = {fields["reveal1"], fields["reveal2"]};
  record.decision = fields["decision"];
  return record;
}

// The time of the room's last change; a room saved without one counts as changed now.
std::chrono::system_clock::time_point changedAt(const Fields& fields) {
  // Uses find, not the indexing of recordFrom, so that a missing time stays distinct from an empty
  // one. Text that does not parse falls through to the current time as well.
  auto found = fields.find("changed");
  try {
    if (found != fields.end()) {
      return std::chrono::system_clock::time_point(std::chrono::seconds(std::stoll(found->second)));
    }
  } catch (const std::exception&) {
  }
  return std::chrono::system_clock::now();
}

// Callers test this first, so that the later parts of their conditions never read through a null
// reply.
bool failed(const redisReply* reply) {
  return !reply || reply->type == REDIS_REPLY_ERROR;
}

}  // namespace

// The name is part of the keys for this instance's lease and rooms, so a restarted instance finds
// its rooms again only under the same name.
RedisStore::RedisStore(std::string instance) : instance_(std::move(instance)) {}

// The "2" tells EVAL that two keys follow; the words after them become ARGV. SET with NX refuses
// an existing key whoever holds it, so claiming a code this instance already owns gives false too.
void RedisStore::claim(const std::string& code, std::function<void(std::optional<bool>)> done) {
  request({"EVAL", claimScript, "2", redis_keys::owner(code), redis_keys::roomsOf(instance_),
           instance_, code},
          [done = std::move(done)](const redisReply* reply) {
            // Nothing is not the same as false here: after a lost link the claim may still have
            // been made.
            if (failed(reply) || reply->type != REDIS_REPLY_INTEGER) return done(std::nullopt);
            done(reply->integer == 1);
          });
}

// For this instance's own name the batch is ignored and the set is read without being emptied. For
// another, SPOP takes codes out of its set, so repeated calls move on through it. An empty list
// can also mean that the other's lease still holds.
void RedisStore::takeOver(const std::string& from, size_t batch,
                          std::function<void(std::optional<std::vector<StoredRoom>>)> done) {
  request({"EVAL", takeScript, "4", redis_keys::roomsOf(from), redis_keys::roomsOf(instance_),
           redis_keys::alive(from), redis_keys::instances, from, instance_, std::to_string(batch),
           redis_keys::owner(""), redis_keys::room("")},
          [done = std::move(done)](const redisReply* reply) {
            if (failed(reply) || reply->type != REDIS_REPLY_ARRAY) return done(std::nullopt);
            std::vector<StoredRoom> rooms;
            // Codes and their field arrays alternate, so two rooms arrive as four elements.
            for (size_t k = 0; k + 1 < reply->elements; k += 2) {
              const std::string code = textOf(reply->element[k]);
              Fields fields = fieldsFrom(reply->element[k + 1]);
              std::string fault;
              std::optional<Room> room = roomOf(recordFrom(fields), fault);
              // The hash carries its own code, which must agree with the one from the set. A code
              // claimed but never saved has no hash and is left out here. The script has already
              // made this instance the owner, and skipping does not undo that.
              if (!room || room->code != code) {
                logLine(LogLevel::warning, "room " + code + " left out of the store: " +
                                               (room ? "stored under another code" : fault));
                continue;
              }
              rooms.push_back({std::move(*room), changedAt(fields)});
            }
            done(std::move(rooms));
          });
}

// The callback reads instance_, so the store must still exist when the reply comes.
void RedisStore::renewLease(int seconds, std::function<void(std::optional<Lease>)> done) {
  request({"EVAL", renewScript, "2", redis_keys::alive(instance_), redis_keys::instances, instance_,
           std::to_string(seconds), redis_keys::alive("")},
          [this, done = std::move(done)](const redisReply* reply) {
            if (failed(reply) || reply->type != REDIS_REPLY_ARRAY || reply->elements == 0) {
              return done(std::nullopt);
            }
            Lease lease;
            // The script looks for the lease before setting it, so an instance's very first
            // renewal also counts as lapsed.
            lease.lapsed = reply->element[0]->integer == 0;
            for (size_t k = 1; k < reply->elements; ++k) {
              std::string name = textOf(reply->element[k]);
              if (name != instance_) lease.expired.push_back(std::move(name));
            }
            done(std::move(lease));
          });
}

// Reads only the set, without checking the owner keys. A missing set gives an empty list, as
// distinct from nothing when Redis failed; the order of the codes is not defined.
void RedisStore::ownCodes(std::function<void(std::optional<std::vector<std::string>>)> done) {
  request({"SMEMBERS", redis_keys::roomsOf(instance_)},
          [done = std::move(done)](const redisReply* reply) {
            if (failed(reply) || reply->type != REDIS_REPLY_ARRAY) return done(std::nullopt);
            std::vector<std::string> codes;
            for (size_t k = 0; k < reply->elements; ++k) codes.push_back(textOf(reply->element[k]));
            done(std::move(codes));
          });
}

void RedisStore::saveRoom(const Room& room, std::chrono::system_clock::time_point changed) {
  save(room, changed, {});
}

void RedisStore::save(const Room& room, std::chrono::system_clock::time_point changed,
                      std::function<void(bool)> done) {
  std::vector<std::string> words{
      "EVAL",   saveScript, "2", redis_keys::owner(room.code), redis_keys::room(room.code),
      instance_};
  // These pairs follow the instance's name, so they start at ARGV[2], where the script's unpack
  // begins.
  for (std::string& field : fieldsOf(recordOf(room))) words.push_back(std::move(field));
  words.push_back("changed");
  // Whole seconds since the epoch, the form changedAt parses: a change at 1000.9 s is stored as
  // 1000 and comes back as 1000.
  words.push_back(std::to_string(
      std::chrono::duration_cast<std::chrono::seconds>(changed.time_since_epoch()).count()));
  send(words, "save room " + room.code, std::move(done));
}

// The owner key and the hash go only if this instance owns the room, but the code leaves its set
// either way. The script answers 1 in both cases, so a removal never logs that another instance
// owns the room.
void RedisStore::removeRoom(const std::string& code) {
  send({"EVAL", removeScript, "3", redis_keys::owner(code), redis_keys::room(code),
        redis_keys::roomsOf(instance_), instance_, code},
       "remove room " + code);
}

// Without a link the callback runs before this returns, whereas the link posts its own failures
// for later. It is called unchecked, so it must not be empty.
void RedisStore::request(const std::vector<std::string>& words, RedisLink::Done done) {
  if (!link_) return done(nullptr);
  link_->command(words, std::move(done));
}

void RedisStore::send(const std::vector<std::string>& words, const std::string& what,
                      std::function<void(bool)> done) {
  request(words, [this, what, done = std::move(done)](const redisReply* reply) {
    const bool lost = failed(reply);
    // Zero is the save script's refusal: Redis answered, so it is not an outage and does not count
    // as a failure below.
    const bool notOwned = !lost && reply->type == REDIS_REPLY_INTEGER && reply->integer == 0;
    if (notOwned) {
      logLine(LogLevel::warning, "cannot " + what + ": another instance owns it now");
    }
    // One line for a run of failures, as an outage fails every save.
    if (lost && !failing_) {
      logLine(LogLevel::error,
              "cannot " + what + ": " + (reply ? textOf(reply) : std::string("Redis was lost")));
    }
    // Shared by saves and removals, and cleared by the next answer that is not an error: two
    // failures, a success and another failure log two error lines.
    failing_ = lost;
    if (done) done(!lost && reply->type == REDIS_REPLY_INTEGER && reply->integer == 1);
  });
}
