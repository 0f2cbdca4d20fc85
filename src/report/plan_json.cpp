#include "report/plan_json.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "console/cp437.h"

namespace dubsort {
namespace {

using Json = nlohmann::ordered_json;

// Texts from a source: the layout controls become "?" (they would reorder
// or break what a reader of the file sees); control characters stay, as
// the escapes JSON has for them.
Json TextOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(WithoutLayoutControls(text)); }

// A track, with the gain of its recording where one was set; an extended
// plan adds where its length comes from, its start on its side and the side
// it is pinned to.
Json TrackJson(const PlanTrack& track, bool extended) {
  Json json{{"number", track.number},
            {"title", TextOrNull(track.details.title)},
            {"artist", TextOrNull(track.details.artist)},
            {"path", TextOrNull(track.details.path)},
            {"length", track.length}};
  if (track.gain_db) json["gain_db"] = *track.gain_db;
  if (!extended) return json;
  json["length_from"] = track.details.length_from_list ? "playlist" : "file";
  if (track.start) json["start"] = *track.start;
  json["pinned"] = track.pinned ? Json(track.pinned) : Json(nullptr);
  return json;
}

Json TracksJson(const std::vector<PlanTrack>& tracks, bool extended) {
  Json list = Json::array();
  for (const PlanTrack& track : tracks) list.push_back(TrackJson(track, extended));
  return list;
}

// The serializer escapes the C0 controls but writes DEL and the C1 controls
// (U+0080-U+009F) as they are, and a terminal acts on those: escaped here.
// In the serializer's UTF-8 output a 0xC2 byte only ever starts a character.
std::string EscapeDelAndC1(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    unsigned point = 0;
    if (byte == 0x7F) {
      point = byte;
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      point = next;
      ++i;
    } else {
      escaped += text[i];
      continue;
    }
    char code[8];
    std::snprintf(code, sizeof code, "\\u%04x", point);
    escaped += code;
  }
  return escaped;
}

std::string PlanJson(const TapePlan& plan) {
  Json sides = Json::array();
  for (const PlanSide& side : plan.sides) {
    sides.push_back(Json{{"name", side.name},
                         {"tracks", TracksJson(side.tracks, plan.extended)},
                         {"total", side.total},
                         {"left", plan.tape_side - side.total}});
  }
  Json json{{"tape_side", plan.tape_side}};
  if (plan.extended) {
    json["leader"] = plan.leader;
    json["gap"] = plan.gap;
    json["fill"] = FillName(plan.fill);
    json["order"] = OrderName(plan.order);
  }
  json["sides"] = sides;
  json["left_out"] = TracksJson(plan.left_out, plan.extended);
  if (plan.extended) {
    json["exact"] = plan.exact;
    json["shortest_tape"] = plan.shortest_tape && !plan.shortest_tape->empty() ? Json(*plan.shortest_tape) : Json(nullptr);
  }
  // Malformed UTF-8 from a source becomes U+FFFD rather than an exception:
  // JSON text is UTF-8 by definition.
  return EscapeDelAndC1(json.dump(2, ' ', false, Json::error_handler_t::replace)) + "\n";
}

}  // namespace

PlanFormat JsonPlanFormat() { return {".json", PlanJson, true, "JSON", "nlohmann/json"}; }

}  // namespace dubsort
