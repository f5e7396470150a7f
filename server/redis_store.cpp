#include "server/redis_store.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>

#include "server/log.h"
#include "server/redis_keys.h"
#include "server/room_record.h"

namespace {

constexpr timeval requestTimeout{2, 0};

struct FreeReply {
  void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using ReplyPointer = std::unique_ptr<redisReply, FreeReply>;

std::string textOf(const redisReply* reply) {
  return reply->str ? std::string(reply->str, reply->len) : std::string();
}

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
  auto found = fields.find("changed");
  try {
    if (found != fields.end()) {
      return std::chrono::system_clock::time_point(std::chrono::seconds(std::stoll(found->second)));
    }
  } catch (const std::exception&) {
  }
  return std::chrono::system_clock::now();
}

}  // namespace

RedisStore::RedisStore(const std::string& host, unsigned short port, std::string instance)
    : instance_(std::move(instance)), where_(host + ":" + std::to_string(port)) {
  context_ = redisConnectWithTimeout(host.c_str(), port, requestTimeout);
  if (!context_ || context_->err) {
    const std::string why = context_ ? context_->errstr : "out of memory";
    redisFree(context_);
    throw std::runtime_error("cannot reach Redis at " + where_ + ": " + why);
  }
  redisSetTimeout(context_, requestTimeout);
}

RedisStore::~RedisStore() {
  redisFree(context_);
}

redisReply* RedisStore::request(const std::vector<std::string>& words) {
  if (context_->err && redisReconnect(context_) != REDIS_OK) {
    throw std::runtime_error("cannot reach Redis at " + where_ + ": " + context_->errstr);
  }
  std::vector<const char*> starts;
  std::vector<size_t> lengths;
  for (const std::string& word : words) {
    starts.push_back(word.data());
    lengths.push_back(word.size());
  }
  auto* reply = static_cast<redisReply*>(
      redisCommandArgv(context_, static_cast<int>(words.size()), starts.data(), lengths.data()));
  if (!reply) throw std::runtime_error("Redis at " + where_ + ": " + context_->errstr);
  if (reply->type == REDIS_REPLY_ERROR) {
    const std::string why = textOf(reply);
    freeReplyObject(reply);
    throw std::runtime_error("Redis at " + where_ + ": " + why);
  }
  return reply;
}

std::vector<StoredRoom> RedisStore::loadRooms() {
  const ReplyPointer codes(request({"SMEMBERS", redis_keys::roomsOf(instance_)}));
  std::vector<StoredRoom> rooms;
  for (size_t k = 0; k < codes->elements; ++k) {
    const std::string code = textOf(codes->element[k]);
    const ReplyPointer owner(request({"GET", redis_keys::owner(code)}));
    if (owner->type == REDIS_REPLY_STRING && textOf(owner.get()) != instance_) {
      // Another instance holds it now.
      const ReplyPointer dropped(request({"SREM", redis_keys::roomsOf(instance_), code}));
      continue;
    }
    const ReplyPointer reply(request({"HGETALL", redis_keys::room(code)}));
    Fields fields = fieldsFrom(reply.get());
    std::string fault;
    std::optional<Room> room = roomOf(recordFrom(fields), fault);
    if (!room || room->code != code) {
      logLine(LogLevel::warning, "room " + code + " left out of the store: " +
                                     (room ? "stored under another code" : fault));
      continue;
    }
    freeReplyObject(request({"SET", redis_keys::owner(code), instance_}));
    rooms.push_back({std::move(*room), changedAt(fields)});
  }
  return rooms;
}

bool RedisStore::claimCode(const std::string& code) {
  try {
    const ReplyPointer claimed(request({"SET", redis_keys::owner(code), instance_, "NX"}));
    if (claimed->type == REDIS_REPLY_NIL) return false;
  } catch (const std::runtime_error& failure) {
    // A code of 40 random bits is as good as free; the room goes on without the claim.
    logLine(LogLevel::error, failure.what());
    return true;
  }
  send({"SADD", redis_keys::roomsOf(instance_), code}, "claim room " + code);
  return true;
}

void RedisStore::saveRoom(const Room& room, std::chrono::system_clock::time_point changed) {
  std::vector<std::string> words{"HSET", redis_keys::room(room.code)};
  for (std::string& field : fieldsOf(recordOf(room))) words.push_back(std::move(field));
  words.push_back("changed");
  words.push_back(std::to_string(
      std::chrono::duration_cast<std::chrono::seconds>(changed.time_since_epoch()).count()));
  send(words, "save room " + room.code);
}

void RedisStore::removeRoom(const std::string& code) {
  send({"DEL", redis_keys::room(code), redis_keys::owner(code)}, "remove room " + code);
  send({"SREM", redis_keys::roomsOf(instance_), code}, "remove room " + code);
}

void RedisStore::send(const std::vector<std::string>& words, const std::string& what) {
  if (!link_) {
    logLine(LogLevel::error, "cannot " + what + ": not connected to Redis");
    return;
  }
  link_->command(words, [this, what](const redisReply* reply) {
    const bool failed = !reply || reply->type == REDIS_REPLY_ERROR;
    // One line for a run of failures, as an outage fails every save.
    if (failed && !failing_) {
      logLine(LogLevel::error,
              "cannot " + what + ": " + (reply ? textOf(reply) : std::string("Redis was lost")));
    }
    failing_ = failed;
  });
}
