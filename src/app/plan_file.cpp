#include "app/plan_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "console/ascii.h"
#include "console/cp437.h"
#include "console/write_all.h"
#include "report/card.h"

#ifdef DUBSORT_HAVE_JSON
#include <nlohmann/json.hpp>
#endif

namespace dubsort {
namespace {

std::string CannotWrite(const std::string& file, int error) {
  const std::string where = file == "-" ? "standard output" : "'" + PrintableUtf8(file) + "'";
  return "cannot write the plan to " + where + ": " + std::strerror(error);
}

// A new file gets the mode any program's new file gets (0666 less the
// umask); a FILE that exists keeps its own.
mode_t PlanFileMode(const std::string& file) {
  struct stat existing {};
  if (stat(file.c_str(), &existing) == 0) return existing.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

#ifdef DUBSORT_HAVE_JSON
using Json = nlohmann::ordered_json;

Json TextOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

Json TrackJson(const PlanTrack& track) {
  return Json{{"number", track.number},
              {"title", TextOrNull(track.details.title)},
              {"artist", TextOrNull(track.details.artist)},
              {"path", TextOrNull(track.details.path)},
              {"length", track.length}};
}

Json TracksJson(const std::vector<PlanTrack>& tracks) {
  Json list = Json::array();
  for (const PlanTrack& track : tracks) list.push_back(TrackJson(track));
  return list;
}
#endif

}  // namespace

std::string PlanFileError(const std::string& file) {
#ifndef DUBSORT_HAVE_JSON
  if (IsJsonPlanFile(file)) {
    return "this dubsort was built without nlohmann/json and cannot write a JSON plan; "
           "name a file without .json for a plain-text plan";
  }
#endif
  (void)file;
  return {};
}

bool IsJsonPlanFile(std::string_view file) { return EndsWithIgnoringCase(file, ".json"); }

#ifdef DUBSORT_HAVE_JSON
std::string PlanJson(const TapePlan& plan) {
  Json sides = Json::array();
  for (const PlanSide& side : plan.sides) {
    sides.push_back(Json{{"name", side.name},
                         {"tracks", TracksJson(side.tracks)},
                         {"total", side.total},
                         {"left", plan.tape_side - side.total}});
  }
  const Json json{{"tape_side", plan.tape_side}, {"sides", sides}, {"left_out", TracksJson(plan.left_out)}};
  // Malformed UTF-8 from a source becomes U+FFFD rather than an exception:
  // JSON text is UTF-8 by definition.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
#endif

std::string WritePlanFile(const std::string& file, std::string_view text) {
  if (file == "-") return WriteAll(STDOUT_FILENO, text) ? std::string() : CannotWrite(file, errno);
  const std::filesystem::path target(file);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const mode_t mode = PlanFileMode(file);
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return CannotWrite(file, errno);
  bool written = WriteAll(fd, text) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && std::rename(temporary.c_str(), file.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (written) return {};
  unlink(temporary.c_str());
  return CannotWrite(file, error);
}

int KeepPlan(const Program& program, const std::string& file, int status) {
  const std::optional<TapePlan> plan = BuildTapePlan(program);
  if (!plan) return status;
#ifdef DUBSORT_HAVE_JSON
  const std::string text = IsJsonPlanFile(file) ? PlanJson(*plan) : PlanText(*plan);
#else
  const std::string text = PlanText(*plan);
#endif
  const std::string error = WritePlanFile(file, text);
  if (error.empty()) return status;
  std::fprintf(stderr, "dubsort: %s\n", error.c_str());
  return 1;
}

int KeepCard(const Program& program, const std::string& file, const std::string& title, bool letter, int status) {
  const std::optional<TapePlan> plan = BuildTapePlan(program);
  if (!plan) return status;
  const Card card = MakeCard(*plan, title, letter ? CardPaper::kLetter : CardPaper::kA4,
                             CardFormatOf(file).value_or(CardFormat::kPdf));
  std::string error = card.error.empty() ? WritePlanFile(file, card.document) : "--card: " + card.error;
  if (error.empty()) return status;
  std::fprintf(stderr, "dubsort: %s\n", error.c_str());
  return 1;
}

}  // namespace dubsort
