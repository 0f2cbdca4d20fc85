#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "acquire/places/host_track_files.h"
#include "acquire/places/source_reader.h"
#include "app/command_line.h"
#include "app/main_flow.h"
#include "app/options.h"
#include "app/plan_file.h"
#include "console/cp437.h"
#include "console/host_front_end.h"
#include "report/card.h"

namespace {

int Refuse(const std::string& message, int status) {
  std::fprintf(stderr, "dubsort: %s\n", dubsort::PrintableUtf8(message).c_str());
  if (status == 2) std::fputs("Try 'dubsort --help'.\n", stderr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dubsort;
  const Options options = ReadOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), PathExists);
  if (!options.error.empty()) return Refuse(options.error, 2);
  if (options.help) return PrintHelp();
  if (options.version) return PrintVersion();
  if (options.plan) {
    if (const std::string error = PlanFileError(*options.plan); !error.empty()) return Refuse(error, 2);
  }
  if (options.card) {
    if (const std::string reason = CardUnavailable(); !reason.empty()) return Refuse("--card needs cairo and pango: " + reason, 2);
  }
  const std::string command_line = JoinCommandLine(options.dos_arguments);
  if (!options.sources.empty() && GivesDriveLetter(command_line)) {
    return Refuse("/D: and a source cannot be given together", 2);
  }
  if (options.tape_minutes && GivesTapeLength(command_line)) return Refuse("/T: and --tape cannot be given together", 2);
  for (const std::string& warning : IgnoredWordWarnings(options.dos_arguments)) Refuse(warning, 0);

  // Sources are read whole before the screen is taken, so that a source that
  // cannot be read is told plainly, as any command tells it.
  std::vector<SourceTrack> source_tracks;
  if (const Refusal refusal = ReadSources(options.sources, source_tracks)) return Refuse(refusal.text, 1);
  if (source_tracks.size() > 99) {
    return Refuse(std::to_string(source_tracks.size()) + " tracks in the sources; at most 99 can be planned at once", 1);
  }
  if (!options.pins.empty() && options.sources.empty()) return Refuse("--pin needs sources on the command line", 2);
  for (const auto& [track, side] : options.pins) {
    if (static_cast<std::size_t>(track) > source_tracks.size()) {
      return Refuse("--pin: there is no track " + std::to_string(track) + " in the sources", 2);
    }
  }

  HostFrontEnd host = OpenHostFrontEnd();
  if (!host.front_end) {
    // The help needs no screen: a terminal that cannot show one gets it as text.
    if (host.terminal_unfit && AsksForHelp(command_line)) return PrintHelp();
    std::fputs(host.refusal.c_str(), stderr);
    return 1;
  }
  std::unique_ptr<FrontEnd>& front_end = host.front_end;
  std::unique_ptr<TrackFiles> files = OpenHostTrackFiles();
  Console console(*front_end);
  Program program{{}, console, *files, command_line};
  program.source_tracks = std::move(source_tracks);
  if (options.tape_minutes) program.state.TapeMinutes = *options.tape_minutes;
  program.tape = {static_cast<std::int32_t>(options.leader), static_cast<std::int32_t>(options.gap)};
  program.fill = options.fill == "both" ? Fill::kBoth : options.fill == "balance" ? Fill::kBalance : Fill::kOne;
  program.order = options.keep_order ? Order::kKeep : Order::kAny;
  // Runs with sources pin tracks on the selection screen; the DOS screen's
  // keys stay as they were.
  program.pin_keys = !program.source_tracks.empty();
  for (const auto& [track, side] : options.pins) program.pins[static_cast<std::size_t>(track)] = static_cast<std::int16_t>(side);
  int status = 0;
  try {
    RunProgram(program);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const std::exception& error) {
    front_end->Finish(console.screen(), 1);
    return Refuse(error.what(), 1);
  }
  front_end->Finish(console.screen(), status);
  for (const std::string& remark : program.remarks) Refuse(remark, 0);
  if (!program.refusal.empty()) Refuse(program.refusal, 0);
  if (options.plan) status = KeepPlan(program, *options.plan, status);
  if (options.card) {
    // The card's title: the one given, else the album of the first source.
    const std::string title = options.title.value_or(program.track_details[1].album);
    status = KeepCard(program, *options.card, title, options.letter_paper, status);
  }
  return status;
}
