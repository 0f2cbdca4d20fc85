#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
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
#include "record/record.h"
#include "report/card.h"
#include "report/plan.h"

namespace {

int Refuse(const std::string& message, int status) {
  std::fprintf(stderr, "dubsort: %s\n", dubsort::PrintableUtf8(message).c_str());
  if (status == 2) std::fputs("Try 'dubsort --help'.\n", stderr);
  return status;
}

// A standard descriptor the program was started without (dubsort >&-) is
// held by /dev/null opened the other way round: nothing the program opens
// lands on it, and writing to a closed standard output still fails.
void HoldClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int held = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dubsort;
  HoldClosedStandardDescriptors();
  // A file-size limit (ulimit -f) is an ordinary write error, for the final
  // screen as for every file written, rather than an end by SIGXFSZ.
  std::signal(SIGXFSZ, SIG_IGN);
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
  std::optional<RecordRequest> record;
  if (options.record) {
    record = {*options.record, options.record_wav ? RecordFormat::kWav : RecordFormat::kFlac, options.even_loudness};
    if (const std::string reason = RecordingUnavailable(*record); !reason.empty()) return Refuse(reason, 2);
  }
  const std::string command_line = JoinCommandLine(options.dos_arguments);
  if (!options.sources.empty() && GivesDriveLetter(command_line)) {
    return Refuse("/D: and a source cannot be given together", 2);
  }
  if (options.tape_minutes && GivesTapeLength(command_line)) return Refuse("/T: and --tape cannot be given together", 2);
  for (const std::string& warning : IgnoredWordWarnings(options.dos_arguments)) Refuse(warning, 0);

  // Sources are read whole before the screen is taken, so that a source that
  // cannot be read is told plainly, as any command tells it. What they read
  // is kept with the drives' for the files written at the end.
  std::unique_ptr<TrackFiles> files = OpenHostTrackFiles();
  std::vector<SourceTrack> source_tracks;
  if (const Refusal refusal = ReadSources(options.sources, source_tracks, files->read_record())) {
    return Refuse(refusal.text, 1);
  }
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
  // Standard output's failure is told once, at its first write that fails.
  bool output_failed = false;
  if (const int error = front_end->Finish(console.screen(), status)) {
    status = Refuse(std::string("cannot write the screen to standard output: ") + std::strerror(error), 1);
    output_failed = true;
  }
  for (const std::string& remark : program.remarks) Refuse(remark, 0);
  if (!program.refusal.empty()) Refuse(program.refusal, 0);
  // The recording is checked, and its loudness measured, before anything is
  // written, so that the plan holds its gains; a recording that cannot be
  // made leaves the plan and the card to be written all the same.
  std::optional<TapePlan> plan = BuildTapePlan(program);
  const RecordingOutput recording{isatty(STDERR_FILENO) ? STDERR_FILENO : -1,
                                  [](const std::string& line) { Refuse(line, 0); }};
  if (record && plan) {
    const std::string without_audio = TrackWithoutAudio(*plan);
    if (!without_audio.empty()) Refuse(without_audio, 0);
    if (!without_audio.empty() || (record->even_loudness && !EvenTheLoudness(*plan, recording))) {
      record.reset();
      status = 1;
    }
  }
  // The files asked for, each through the one writer; a file to standard
  // output is not tried once standard output has failed.
  const auto keep = [&](const std::optional<std::string>& file, const auto& write) {
    const bool to_output = file == "-";
    if (!file || (output_failed && to_output) || write(*file)) return;
    output_failed = output_failed || to_output;
    status = 1;
  };
  keep(options.plan, [&](const std::string& file) { return KeepPlan(program, plan, file); });
  keep(options.card, [&](const std::string& file) {
    // The card's title: the one given, else the album of the first source.
    const std::string title = options.title.value_or(program.track_details[1].album);
    return KeepCard(program, plan, file, title, options.letter_paper);
  });
  if (record && plan && !RecordSides(*plan, *record, files->read_record(), recording)) status = 1;
  // A write may fail only when the file is closed (NFS, a full quota).
  if (!output_failed && close(STDOUT_FILENO) != 0) {
    status = Refuse(std::string("cannot write to standard output: ") + std::strerror(errno), 1);
  }
  return status;
}
