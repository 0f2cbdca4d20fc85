#include "formats/cue_sheet.h"

#include <limits>

#include "formats/sheet_text.h"
#include "console/ascii.h"

namespace dubsort {
namespace {

using Words = std::vector<SheetWord>;

bool Is(const SheetWord& word, std::string_view keyword) { return !word.quoted && EqualIgnoringCase(word.text, keyword); }

// BINARY and MOTOROLA (big-endian) files hold raw sectors; every other type
// (WAVE, AIFF, MP3, FLAC, and the ones rippers made up) is audio a decoder
// measures.
FileKind KindOfFileType(std::string_view type) {
  return EqualIgnoringCase(type, "BINARY") || EqualIgnoringCase(type, "MOTOROLA") ? FileKind::kBinary
                                                                                   : FileKind::kAudio;
}

// Bytes per sector of a track mode in a binary file; 0 for an unknown mode.
std::int64_t SectorBytes(std::string_view mode) {
  struct Mode {
    std::string_view name;
    std::int64_t bytes;
  };
  constexpr Mode kModes[] = {{"AUDIO", 2352},      {"CDG", 2448},        {"MODE1/2048", 2048},
                             {"MODE1/2352", 2352}, {"MODE2/2048", 2048}, {"MODE2/2324", 2324},
                             {"MODE2/2336", 2336}, {"MODE2/2352", 2352}, {"CDI/2336", 2336},
                             {"CDI/2352", 2352}};
  for (const Mode& known : kModes) {
    if (EqualIgnoringCase(mode, known.name)) return known.bytes;
  }
  return 0;
}

// FILE "name" TYPE, or FILE name TYPE where an unquoted name may hold blanks.
int FileLine(std::string_view line, const Words& words, CueSheet& sheet) {
  if (words.size() < 3) return kUnknownMedium;
  CueSheet::File file;
  file.kind = KindOfFileType(words.back().text);
  if (words[1].quoted) {
    if (words.size() != 3) return kUnknownMedium;
    file.name = words[1].text;
  } else {
    // Everything between the keyword and the type, blanks included.
    const std::size_t from = line.find(words[1].text, words[0].text.size());
    const std::size_t to = line.rfind(words.back().text);
    file.name = std::string(line.substr(from, to - from));
    while (!file.name.empty() && (file.name.back() == ' ' || file.name.back() == '\t')) file.name.pop_back();
  }
  if (file.name.empty()) return kUnknownMedium;
  sheet.files.push_back(std::move(file));
  return 0;
}

int TrackLine(const Words& words, int session, CueSheet& sheet) {
  std::int64_t number = 0;
  if (sheet.files.empty() || words.size() != 3 || !ParseCount(words[1].text, number) || number < 1 || number > 99) {
    return kUnknownMedium;
  }
  if (!sheet.tracks.empty() && number <= sheet.tracks.back().number) return kUnknownMedium;
  CueSheet::Track track;
  track.number = static_cast<int>(number);
  track.sector_bytes = SectorBytes(words[2].text);
  if (track.sector_bytes == 0) return kUnknownMedium;
  track.audio = EqualIgnoringCase(words[2].text, "AUDIO");
  track.session = session;
  sheet.tracks.push_back(std::move(track));
  return 0;
}

int IndexLine(const Words& words, CueSheet& sheet) {
  std::int64_t number = 0, position = 0;
  if (sheet.tracks.empty() || words.size() != 3 || !ParseCount(words[1].text, number) || number > 99 ||
      !ParseMsf(words[2].text, position)) {
    return kUnknownMedium;
  }
  CueSheet::Index index{sheet.tracks.size() - 1, static_cast<int>(number), sheet.files.size() - 1, position};
  if (!sheet.indexes.empty()) {
    const CueSheet::Index& before = sheet.indexes.back();
    if (before.track == index.track && before.number >= index.number) return kUnknownMedium;
    if (before.file == index.file && before.position > index.position) return kUnknownMedium;
  }
  sheet.indexes.push_back(index);
  return 0;
}

// PREGAP or POSTGAP mm:ss:ff of the current track.
int GapLine(const Words& words, CueSheet& sheet, std::int64_t CueSheet::Track::*gap) {
  std::int64_t frames = 0;
  if (sheet.tracks.empty() || words.size() != 2 || !ParseMsf(words[1].text, frames)) return kUnknownMedium;
  sheet.tracks.back().*gap += frames;
  return 0;
}

// TITLE or PERFORMER: the disc's before the first TRACK, else the track's.
void TextLine(const Words& words, CueSheet& sheet, std::string CueSheet::Track::*field, std::string& disc_field) {
  std::string text;
  for (std::size_t i = 1; i < words.size(); ++i) text += (i > 1 ? " " : "") + words[i].text;
  if (sheet.tracks.empty()) {
    disc_field = std::move(text);
  } else {
    sheet.tracks.back().*field = std::move(text);
  }
}

// REM SESSION nn, as rippers mark the sessions of a CD-Extra disc.
int RemarkLine(const Words& words, int& session) {
  std::int64_t number = 0;
  if (words.size() < 3 || !Is(words[1], "SESSION")) return 0;
  if (!ParseCount(words[2].text, number) || number < session || number > 99) return kUnknownMedium;
  session = static_cast<int>(number);
  return 0;
}

int SheetLine(std::string_view line, CueSheet& sheet, int& session) {
  const Words words = SheetWords(line);
  if (words.empty()) return 0;
  const SheetWord& command = words[0];
  if (Is(command, "FILE")) return FileLine(line, words, sheet);
  if (Is(command, "TRACK")) return TrackLine(words, session, sheet);
  if (Is(command, "INDEX")) return IndexLine(words, sheet);
  if (Is(command, "PREGAP")) return GapLine(words, sheet, &CueSheet::Track::pregap);
  if (Is(command, "POSTGAP")) return GapLine(words, sheet, &CueSheet::Track::postgap);
  if (Is(command, "REM")) return RemarkLine(words, session);
  if (Is(command, "TITLE")) TextLine(words, sheet, &CueSheet::Track::title, sheet.title);
  if (Is(command, "PERFORMER")) TextLine(words, sheet, &CueSheet::Track::performer, sheet.performer);
  // CATALOG, ISRC, FLAGS, SONGWRITER, CDTEXTFILE and the like say nothing
  // about lengths.
  return 0;
}

// Every track has its INDEX 01.
bool EveryTrackStarts(const CueSheet& sheet) {
  std::vector<bool> starts(sheet.tracks.size(), false);
  for (const CueSheet::Index& index : sheet.indexes) {
    if (index.number == 1) starts[index.track] = true;
  }
  for (bool start : starts) {
    if (!start) return false;
  }
  return true;
}

// The sectors of binary file `file` of `bytes` bytes whose indexes are
// [first, end): the part before each index is in sectors of the track
// before it (before the first index, of that index's track), the part
// after the last in sectors of its track, a part of a sector counted whole.
int BinarySectors(const CueSheet& sheet, std::size_t first, std::size_t end, std::int64_t bytes,
                  std::int64_t& sectors) {
  std::int64_t used = 0, at = 0;
  std::int64_t sector_bytes = first < end ? sheet.tracks[sheet.indexes[first].track].sector_bytes : kRawSectorBytes;
  for (std::size_t i = first; i < end; ++i) {
    const CueSheet::Index& index = sheet.indexes[i];
    used += (index.position - at) * sector_bytes;
    at = index.position;
    sector_bytes = sheet.tracks[index.track].sector_bytes;
  }
  if (bytes < used) return kUnknownMedium;
  sectors = at + (bytes - used + sector_bytes - 1) / sector_bytes;
  return 0;
}

}  // namespace

int ParseCueSheet(std::string_view text, CueSheet& sheet) {
  CueSheet parsed;
  int session = 1;
  for (std::string_view line : SheetLines(text)) {
    if (const int code = SheetLine(line, parsed, session)) return code;
  }
  if (parsed.tracks.empty() || !EveryTrackStarts(parsed)) return kUnknownMedium;
  sheet = std::move(parsed);
  return 0;
}

namespace {

// Where each track's INDEX 01 and its gap (its first index, before any
// PREGAP) fall on the disc, and where the disc ends.
struct Placement {
  std::vector<std::int64_t> starts, gap_starts;
  std::int64_t lead_out = 0;
};

int PlaceIndexes(const CueSheet& sheet, const FileMeasure& measure, Placement& placed) {
  const std::size_t count = sheet.tracks.size();
  placed.starts.assign(count, 0);
  placed.gap_starts.assign(count, 0);
  std::int64_t files_length = 0;  // of the files laid so far
  std::int64_t silence = 0;       // of the gaps inserted so far
  std::size_t next = 0;           // the first index of the file being laid
  std::size_t current = count;    // the track whose indexes are being laid
  for (std::size_t f = 0; f < sheet.files.size(); ++f) {
    const CueSheet::File& file = sheet.files[f];
    const std::size_t first = next;
    while (next < sheet.indexes.size() && sheet.indexes[next].file == f) ++next;
    std::int64_t size = 0, sectors = 0;
    if (const int code = MeasureImageFile(measure, file.name, file.kind, size)) return code;
    if (file.kind == FileKind::kAudio) {
      sectors = size;
    } else if (const int code = BinarySectors(sheet, first, next, size, sectors)) {
      return code;
    }
    for (std::size_t i = first; i < next; ++i) {
      const CueSheet::Index& index = sheet.indexes[i];
      if (index.position > sectors || (index.number == 1 && index.position == sectors)) return kUnknownMedium;
      if (index.track != current) {
        if (current < count) silence += sheet.tracks[current].postgap;
        current = index.track;
        placed.gap_starts[current] = files_length + index.position + silence;
      }
      if (index.number == 1) {
        silence += sheet.tracks[current].pregap;
        placed.starts[current] = files_length + index.position + silence;
      }
    }
    files_length += sectors;
  }
  if (current < count) silence += sheet.tracks[current].postgap;
  placed.lead_out = files_length + silence;
  return placed.lead_out > std::numeric_limits<std::int32_t>::max() ? kUnknownMedium : 0;
}

}  // namespace

int LayOutCueSheet(const CueSheet& sheet, const FileMeasure& measure, DiscTable& disc) {
  Placement placed;
  if (const int code = PlaceIndexes(sheet, measure, placed)) return code;
  DiscTable table;
  table.lead_out = static_cast<std::int32_t>(placed.lead_out);
  for (std::size_t i = 0; i < sheet.tracks.size(); ++i) {
    const CueSheet::Track& track = sheet.tracks[i];
    DiscTrack entry{track.number, track.audio, static_cast<std::int32_t>(placed.starts[i]), 0, track.session};
    entry.details.title = track.title;
    entry.details.artist = track.performer.empty() ? sheet.performer : track.performer;
    entry.details.album = sheet.title;
    for (const CueSheet::Index& index : sheet.indexes) {
      if (index.track == i && index.number == 1) entry.details.path = sheet.files[index.file].name;
    }
    if (i > 0 && track.session > sheet.tracks[i - 1].session) {
      const auto ending = static_cast<std::size_t>(sheet.tracks[i - 1].session);
      if (table.session_lead_outs.size() < ending) table.session_lead_outs.resize(ending, 0);
      table.session_lead_outs[ending - 1] = static_cast<std::int32_t>(placed.gap_starts[i]);
    }
    table.tracks.push_back(std::move(entry));
  }
  if (const int code = FinishDiscTable(table)) return code;
  disc = std::move(table);
  return 0;
}

int ReadCueSheet(std::string_view text, const FileMeasure& measure, DiscTable& disc) {
  CueSheet sheet;
  if (const int code = ParseCueSheet(text, sheet)) return code;
  return LayOutCueSheet(sheet, measure, disc);
}

}  // namespace dubsort
