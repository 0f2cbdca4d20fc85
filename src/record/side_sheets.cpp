/*
 * Writes a side's track list as text, either as a cue sheet for the one file the side is recorded
 * in or as a playlist of the files its tracks come from, and picks one file to stand for a track
 * made of several pieces. Times come in hundredths of a second and are scaled to the unit each
 * format counts in. The functions share no state and only read what they are given.
 */
#include "record/side_sheets.h"

#include <algorithm>
#include <limits>

#include "console/cp437.h"
#include "formats/sheet_text.h"
#include "program/time_arithmetic.h"

namespace dubsort {
namespace {

constexpr std::int64_t kCdFramesPerSecond = 75;
constexpr std::int64_t kHundredths = 100;  // in a second

// A piece's length for comparing: one to the end of its file is the longest.
std::int64_t Span(const AudioPiece& piece) {
  return piece.length < 0 ? std::numeric_limits<std::int64_t>::max() : piece.length;
}

// Text for between a cue sheet's double quotes.
std::string Quoted(std::string_view text) {
  std::string quoted = PrintableUtf8(text);
  // Done before the outer quotes go on, which would otherwise be replaced too.
  std::replace(quoted.begin(), quoted.end(), '"', '\'');
  return "\"" + quoted + "\"";
}

}  // namespace

std::string SideCueSheet(const PlanSide& side, std::string_view file_name) {
  std::string sheet = "TITLE " + Quoted(side.name) + "\nFILE " + Quoted(file_name) + " WAVE\n";
  int number = 0;
  for (const PlanTrack& track : side.tracks) {
    sheet += "  TRACK " + TwoDigits(++number) + " AUDIO\n";
    if (!track.details.title.empty()) sheet += "    TITLE " + Quoted(track.details.title) + "\n";
    if (!track.details.artist.empty()) sheet += "    PERFORMER " + Quoted(track.details.artist) + "\n";
    // A start of 1004 hundredths comes to 1004 * 75 / 100 = 753 CD frames; a track without a start
    // counts as starting at 0.
    sheet += "    INDEX 01 " + MsfText(ScaleHalfToEven(track.start.value_or(0), kCdFramesPerSecond, kHundredths)) + "\n";
  }
  return sheet;
}

std::string SidePlaylist(const PlanSide& side, const std::vector<std::string>& files) {
  std::string playlist = "#EXTM3U\n";
  for (std::size_t i = 0; i < side.tracks.size() && i < files.size(); ++i) {
    const PlanTrack& track = side.tracks[i];
    playlist += "#EXTINF:" + std::to_string(ScaleHalfToEven(track.length, 1, kHundredths)) + "," +
                PrintableUtf8(TitleLine(track.details)) + "\n" + PrintableUtf8(files[i]) + "\n";
  }
  return playlist;
}

std::string MainFile(const std::vector<AudioPiece>& pieces) {
  const AudioPiece* longest = nullptr;
  for (const AudioPiece& piece : pieces) {
    if (piece.coding == AudioPiece::Coding::kSilence) continue;
    // Only a longer piece takes over, so of equal ones the first stays, also when both run to
    // their file's end.
    if (!longest || Span(piece) > Span(*longest)) longest = &piece;
  }
  return longest ? longest->path : std::string();
}

}  // namespace dubsort
