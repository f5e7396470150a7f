/*
 * Builds the JSON object of a client or server message and serializes it. Each message type has a
 * toObject overload that lists its fields under the names the decoder reads; encode() picks the
 * overload by the variant's content, and one helper puts version and type in front. Plans, reveals
 * and decisions have builders of their own, because they also occur inside other messages. Field
 * order matters: the war record compares its stored lines with this output character by character.
 */
#include <boost/json.hpp>

#include "protocol/codec.h"

namespace protocol {

namespace json = boost::json;

namespace {

// Two numbers in braces become the array [side, number], the form the decoder's cityPair takes.
json::array cityArray(const CityRef& city) {
  return {city.side, city.number};
}

json::object planObject(const PlanBody& plan) {
  json::array sites;
  for (const CityRef& site : plan.sites) sites.push_back(cityArray(site));
  json::array targets;
  // An empty slot is written as null and not skipped, since the position is the slot. With targets
  // in slots 1 and 3 only, the array starts pair, null, pair and still has 15 entries.
  for (const std::optional<CityRef>& target : plan.targets) {
    targets.push_back(target ? json::value(cityArray(*target)) : json::value(nullptr));
  }
  return {{"sites", std::move(sites)}, {"targets", std::move(targets)}};
}

// Leaves out "v" and "type", which the decoder would refuse as unknown in a nested reveal.
// Boost.JSON takes a braced list of pairs that each start with a string as an object, so the plans
// become an object, while the three deaths become an array.
json::object revealFields(const Reveal& reveal) {
  return {{"war", reveal.war},
          {"round", reveal.round},
          {"plans", {{"1", planObject(reveal.plans[0])}, {"2", planObject(reveal.plans[1])}}},
          {"deaths", {reveal.deaths[0], reveal.deaths[1], reveal.deaths[2]}}};
}

json::object decisionFields(const Decision& decision) {
  return {{"war", decision.war},
          {"round", decision.round},
          {"second_strike", decision.secondStrike},
          {"ended_by", decision.endedBy}};
}

// "v" and "type" first, then the message's own fields in order.
json::object message(const char* type, const json::object& fields = {}) {
  // Boost.JSON objects keep the order of insertion, so starting with these two fixes their place
  // in the text. emplace leaves an existing key alone, so a later field cannot overwrite them.
  json::object object{{"v", version}, {"type", type}};
  for (const auto& field : fields) object.emplace(field.key(), field.value());
  return object;
}

json::object toObject(const Create&) {
  return message("create");
}
json::object toObject(const Join& join) {
  return message("join", {{"room", join.room}});
}
json::object toObject(const Resume& resume) {
  return message("resume", {{"room", resume.room}, {"seat", resume.seat}, {"token", resume.token}});
}
json::object toObject(const Plan& plan) {
  json::object fields{{"war", plan.war}, {"round", plan.round}};
  // Puts "sites" and "targets" on the message's own level, where the decoder's planFields looks
  // for them. A nested plan would be refused.
  for (const auto& field : planObject(plan.plan)) fields.emplace(field.key(), field.value());
  return message("plan", fields);
}
json::object toObject(const Answer& answer) {
  return message(
      "answer", {{"war", answer.war}, {"round", answer.round}, {"reply", replyName(answer.reply)}});
}
json::object toObject(const EndWar&) {
  return message("end_war");
}
json::object toObject(const Activity& activity) {
  return message("activity", {{"doing", doingName(activity.doing)}});
}

json::object toObject(const Watch& watch) {
  return message("watch", {{"room", watch.room}});
}

json::object toObject(const Seated& seated) {
  return message("seated", {{"room", seated.room}, {"seat", seated.seat}, {"token", seated.token}});
}
json::object toObject(const Resumed& resumed) {
  json::array reveals;
  for (const Reveal& reveal : resumed.reveals) reveals.push_back(revealFields(reveal));
  // A plan, answer or decision not there is written as null, because the decoder insists on the
  // field. The json::value around the other arm gives both arms of the conditional a common type.
  return message(
      "resumed",
      {{"room", resumed.room},
       {"seat", resumed.seat},
       {"war", resumed.war},
       {"round", resumed.round},
       {"phase", phaseName(resumed.phase)},
       {"mine_plan", resumed.minePlan ? json::value(planObject(*resumed.minePlan)) : nullptr},
       {"opponent_sent", resumed.opponentSent},
       {"mine_answer", resumed.mineAnswer ? json::value(replyName(*resumed.mineAnswer)) : nullptr},
       {"reveals", std::move(reveals)},
       {"decision", resumed.decision ? json::value(decisionFields(*resumed.decision)) : nullptr}});
}
json::object toObject(const Watching& watching) {
  json::array reveals;
  for (const Reveal& reveal : watching.reveals) reveals.push_back(revealFields(reveal));
  return message("watching",
                 {{"room", watching.room},
                  {"war", watching.war},
                  {"round", watching.round},
                  {"phase", phaseName(watching.phase)},
                  {"reveals", std::move(reveals)},
                  {"decision",
                   watching.decision ? json::value(decisionFields(*watching.decision)) : nullptr}});
}
json::object toObject(const PlanAccepted& accepted) {
  return message("plan_accepted", {{"war", accepted.war}, {"round", accepted.round}});
}
json::object toObject(const OpponentPlanned& planned) {
  return message("opponent_planned", {{"war", planned.war}, {"round", planned.round}});
}
json::object toObject(const Presence& presence) {
  return message("presence", {{"opponent", opponentName(presence.opponent)},
                              {"grace_left", presence.graceLeft}});
}
json::object toObject(const Reveal& reveal) {
  return message("reveal", revealFields(reveal));
}
json::object toObject(const Decision& decision) {
  return message("decision", decisionFields(decision));
}
json::object toObject(const OpponentActivity& activity) {
  return message("opponent_activity", {{"doing", doingName(activity.doing)}});
}
json::object toObject(const Error& error) {
  return message("error", {{"code", errorCodeName(error.code)}, {"message", error.message}});
}

}  // namespace

// The lambda receives the message the variant holds, and overload resolution finds its toObject. A
// new alternative without an overload does not compile.
std::string encode(const ClientMessage& message) {
  return json::serialize(std::visit([](const auto& m) { return toObject(m); }, message));
}

std::string encode(const ServerMessage& message) {
  return json::serialize(std::visit([](const auto& m) { return toObject(m); }, message));
}

}  // namespace protocol
