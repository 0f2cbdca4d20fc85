#include "formats/cue_sheet.h"

#include <limits>
#include <optional>

#include "console/ascii.h"
#include "formats/sheet_text.h"
#include "formats/text_encoding.h"

namespace dubsort {
namespace {

using Words = std::vector<SheetWord>;

constexpr std::string_view kTimeRule = "a time is mm:ss:ff, with seconds below 60 and frames below 75";

bool Is(const SheetWord& word, std::string_view keyword) { return !word.quoted && EqualIgnoringCase(word.text, keyword); }

Refusal Wrong(int line, const std::string& what) { return RefuseAtLine(kUnknownMedium, line, what); }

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

std::string TrackName(const CueSheet::Track& track) { return "TRACK " + TwoDigits(track.number); }

std::string IndexName(const CueSheet::Index& index) {
  return "INDEX " + TwoDigits(index.number) + " at " + MsfText(index.position);
}

// FILE "name" TYPE, or FILE name TYPE where an unquoted name may hold blanks.
Refusal FileLine(const SheetLine& line, const Words& words, CueSheet& sheet) {
  if (words.size() < 2) return Wrong(line.number, "FILE names no file");
  if (words.size() == 2) return Wrong(line.number, "FILE \"" + Excerpt(words[1].text) + "\" has no type, such as BINARY or WAVE");
  CueSheet::File file;
  file.kind = KindOfFileType(words.back().text);
  file.big_endian = EqualIgnoringCase(words.back().text, "MOTOROLA");
  file.line = line.number;
  if (words[1].quoted) {
    if (words.size() != 3) return Wrong(line.number, "FILE \"" + Excerpt(words[1].text) + "\" is followed by more than its type");
    file.name = words[1].text;
  } else {
    // Everything between the keyword and the type, blanks included.
    const std::size_t from = line.text.find(words[1].text, words[0].text.size());
    const std::size_t to = line.text.rfind(words.back().text);
    file.name = std::string(line.text.substr(from, to - from));
    while (!file.name.empty() && (file.name.back() == ' ' || file.name.back() == '\t')) file.name.pop_back();
  }
  if (file.name.empty()) return Wrong(line.number, "FILE names no file");
  sheet.files.push_back(std::move(file));
  return {};
}

Refusal TrackLine(const SheetLine& line, const Words& words, int session, CueSheet& sheet) {
  if (words.size() != 3) return Wrong(line.number, "TRACK needs a number and a mode, as in TRACK 01 AUDIO");
  std::int64_t number = 0;
  if (!ParseCount(words[1].text, number) || number < 1 || number > 99) {
    return Wrong(line.number, "TRACK " + Excerpt(words[1].text) + ": track numbers are 1 to 99");
  }
  CueSheet::Track track;
  track.number = static_cast<int>(number);
  track.line = line.number;
  if (sheet.files.empty()) return Wrong(line.number, TrackName(track) + " before any FILE");
  if (!sheet.tracks.empty() && number <= sheet.tracks.back().number) {
    return Wrong(line.number, TrackName(track) + " after " + TrackName(sheet.tracks.back()) +
                                  ": track numbers must increase");
  }
  track.sector_bytes = SectorBytes(words[2].text);
  if (track.sector_bytes == 0) return Wrong(line.number, "unknown track mode " + Excerpt(words[2].text));
  track.audio = EqualIgnoringCase(words[2].text, "AUDIO");
  track.session = session;
  sheet.tracks.push_back(std::move(track));
  return {};
}

Refusal IndexLine(const SheetLine& line, const Words& words, CueSheet& sheet) {
  if (words.size() != 3) return Wrong(line.number, "INDEX needs a number and a time, as in INDEX 01 00:00:00");
  std::int64_t number = 0, position = 0;
  if (!ParseCount(words[1].text, number) || number > 99) {
    return Wrong(line.number, "INDEX " + Excerpt(words[1].text) + ": index numbers are 0 to 99");
  }
  const std::string name = "INDEX " + TwoDigits(number);
  if (!ParseMsf(words[2].text, position)) return Wrong(line.number, name + " at " + Excerpt(words[2].text) + ": " + std::string(kTimeRule));
  if (sheet.tracks.empty()) return Wrong(line.number, name + " before any TRACK");
  CueSheet::Index index{sheet.tracks.size() - 1, static_cast<int>(number), sheet.files.size() - 1, position, line.number};
  if (!sheet.indexes.empty()) {
    const CueSheet::Index& before = sheet.indexes.back();
    if (before.track == index.track && before.number >= index.number) {
      return Wrong(line.number, name + " after INDEX " + TwoDigits(before.number) + " of " +
                                    TrackName(sheet.tracks.back()) + ": index numbers must increase");
    }
    if (before.file == index.file && before.position > index.position) {
      return Wrong(line.number, IndexName(index) + " lies before " + IndexName(before) + " above it in " +
                                    Excerpt(sheet.files.back().name));
    }
  }
  sheet.indexes.push_back(index);
  return {};
}

// PREGAP or POSTGAP mm:ss:ff of the current track.
Refusal GapLine(const SheetLine& line, const Words& words, CueSheet& sheet, std::int64_t CueSheet::Track::*gap) {
  const std::string name = AsciiUpper(words[0].text);
  if (words.size() != 2) return Wrong(line.number, name + " needs one time, as in " + name + " 00:02:00");
  std::int64_t frames = 0;
  if (!ParseMsf(words[1].text, frames)) return Wrong(line.number, name + " " + Excerpt(words[1].text) + ": " + std::string(kTimeRule));
  if (sheet.tracks.empty()) return Wrong(line.number, name + " before any TRACK");
  sheet.tracks.back().*gap += frames;
  return {};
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
Refusal RemarkLine(const SheetLine& line, const Words& words, int& session) {
  if (words.size() < 3 || !Is(words[1], "SESSION")) return {};
  std::int64_t number = 0;
  if (!ParseCount(words[2].text, number) || number < 1 || number > 99) {
    return Wrong(line.number, "REM SESSION " + Excerpt(words[2].text) + ": sessions are 1 to 99");
  }
  if (number < session) {
    return Wrong(line.number, "REM SESSION " + TwoDigits(number) + " after REM SESSION " + TwoDigits(session) +
                                  ": sessions must increase");
  }
  session = static_cast<int>(number);
  return {};
}

Refusal ParseLine(const SheetLine& line, CueSheet& sheet, int& session) {
  const Words words = SheetWords(line.text);
  if (words.empty()) return {};
  const SheetWord& command = words[0];
  if (Is(command, "FILE")) return FileLine(line, words, sheet);
  if (Is(command, "TRACK")) return TrackLine(line, words, session, sheet);
  if (Is(command, "INDEX")) return IndexLine(line, words, sheet);
  if (Is(command, "PREGAP")) return GapLine(line, words, sheet, &CueSheet::Track::pregap);
  if (Is(command, "POSTGAP")) return GapLine(line, words, sheet, &CueSheet::Track::postgap);
  if (Is(command, "REM")) return RemarkLine(line, words, session);
  if (Is(command, "TITLE")) TextLine(words, sheet, &CueSheet::Track::title, sheet.title);
  if (Is(command, "PERFORMER")) TextLine(words, sheet, &CueSheet::Track::performer, sheet.performer);
  // CATALOG, ISRC, FLAGS, SONGWRITER, CDTEXTFILE and the like say nothing
  // about lengths.
  return {};
}

// The first track without its INDEX 01, or nothing.
const CueSheet::Track* TrackWithoutStart(const CueSheet& sheet) {
  std::vector<bool> starts(sheet.tracks.size(), false);
  for (const CueSheet::Index& index : sheet.indexes) {
    if (index.number == 1) starts[index.track] = true;
  }
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (!starts[i]) return &sheet.tracks[i];
  }
  return nullptr;
}

// The sectors of binary file `file` of `bytes` bytes whose indexes are
// [first, end): the part before each index is in sectors of the track
// before it (before the first index, of that index's track), the part
// after the last in sectors of its track, a part of a sector counted whole.
// `fitting` is the end of the indexes the bytes hold; the sectors are
// counted from the last of them.
struct BinaryFile {
  std::int64_t sectors = 0;
  std::size_t fitting = 0;
};

BinaryFile BinarySectors(const CueSheet& sheet, std::size_t first, std::size_t end, std::int64_t bytes) {
  std::int64_t used = 0, at = 0;
  std::int64_t sector_bytes = first < end ? sheet.tracks[sheet.indexes[first].track].sector_bytes : kRawSectorBytes;
  std::size_t i = first;
  for (; i < end; ++i) {
    const CueSheet::Index& index = sheet.indexes[i];
    if (used + (index.position - at) * sector_bytes > bytes) break;
    used += (index.position - at) * sector_bytes;
    at = index.position;
    sector_bytes = sheet.tracks[index.track].sector_bytes;
  }
  return {at + (bytes - used + sector_bytes - 1) / sector_bytes, i};
}

// The byte of binary file `file` (whose indexes are [first, end)) where its
// sector `sector` starts, its sectors sized as BinarySectors counts them.
std::int64_t BinaryByte(const CueSheet& sheet, std::size_t first, std::size_t end, std::int64_t sector) {
  std::int64_t bytes = 0, at = 0;
  std::int64_t sector_bytes = first < end ? sheet.tracks[sheet.indexes[first].track].sector_bytes : kRawSectorBytes;
  for (std::size_t i = first; i < end && sheet.indexes[i].position < sector; ++i) {
    const CueSheet::Index& index = sheet.indexes[i];
    bytes += (index.position - at) * sector_bytes;
    at = index.position;
    sector_bytes = sheet.tracks[index.track].sector_bytes;
  }
  return bytes + (sector - at) * sector_bytes;
}

// Where each track's INDEX 01 and its gap (its first index, before any
// PREGAP) fall on the disc, how many tracks it holds, where it ends, and
// the audio laid out.
struct Placement {
  std::vector<std::int64_t> starts, gap_starts;
  std::size_t tracks = 0;
  std::int64_t lead_out = 0;
  std::vector<AudioPiece> pieces;
};

// Lays the files of a sheet out one after another.
class Layout {
 public:
  Layout(const CueSheet& sheet, const FileMeasure& measure)
      : sheet_(sheet), measure_(measure), current_(sheet.tracks.size()) {
    placed_.tracks = sheet.tracks.size();
    placed_.starts.assign(placed_.tracks, 0);
    placed_.gap_starts.assign(placed_.tracks, 0);
  }

  Refusal Place(Placement& placed) {
    for (std::size_t f = 0; f < sheet_.files.size() && !ended_; ++f) {
      if (Refusal wrong = PlaceFile(f)) return wrong;
    }
    if (!ended_) End(sheet_.tracks.size(), files_length_, std::nullopt);
    if (placed_.lead_out > std::numeric_limits<std::int32_t>::max()) {
      return Refuse(kUnknownMedium, "the sheet lays out " + MsfText(placed_.lead_out) + ", longer than any disc");
    }
    placed = std::move(placed_);
    return {};
  }

 private:
  Refusal PlaceFile(std::size_t f) {
    const CueSheet::File& file = sheet_.files[f];
    const std::size_t first = next_;
    while (next_ < sheet_.indexes.size() && sheet_.indexes[next_].file == f) ++next_;
    std::int64_t size = 0;
    Refusal measured = measure_(file.name, file.kind, size);
    if (measured.code == kFileAccess && first < next_ && EndsAudio(sheet_.indexes[first].track)) {
      End(sheet_.indexes[first].track, files_length_, std::nullopt);
      return {};
    }
    if ((measured = ImageFileRefusal(std::move(measured), file.name, size))) {
      return RefuseAtLine(measured.code, file.line, measured.text);
    }
    BinaryFile laid{size, next_};
    if (file.kind == FileKind::kBinary) laid = BinarySectors(sheet_, first, next_, size);
    file_ = {f, first, next_, 0};
    for (std::size_t i = first; i < next_; ++i) {
      const CueSheet::Index& index = sheet_.indexes[i];
      if (i >= laid.fitting || index.position > laid.sectors || (index.number == 1 && index.position == laid.sectors)) {
        if (EndsAudio(index.track)) {
          LayFileUpTo(laid.sectors);
          End(index.track, files_length_ + laid.sectors, files_length_ + index.position + silence_);
          return {};
        }
        const bool at_end = i < laid.fitting && index.position == laid.sectors;
        return Wrong(index.line, IndexName(index) + " lies " + (at_end ? "at" : "past") + " the end of " + Excerpt(file.name) +
                                     " (" + MsfText(laid.sectors) + ")");
      }
      PlaceIndex(index);
    }
    LayFileUpTo(laid.sectors);
    files_length_ += laid.sectors;
    return {};
  }

  void PlaceIndex(const CueSheet::Index& index) {
    // A binary file's sectors may change size at an index.
    if (sheet_.files[file_.number].kind == FileKind::kBinary) LayFileUpTo(index.position);
    if (index.track != current_) {
      if (current_ < placed_.tracks) Silence(index.position, sheet_.tracks[current_].postgap);
      current_ = index.track;
      placed_.gap_starts[current_] = files_length_ + index.position + silence_;
    }
    if (index.number == 1) {
      Silence(index.position, sheet_.tracks[current_].pregap);
      placed_.starts[current_] = files_length_ + index.position + silence_;
    }
  }

  // The file being laid, up to its sector `sector`, goes into the pieces.
  void LayFileUpTo(std::int64_t sector) {
    const CueSheet::File& file = sheet_.files[file_.number];
    AudioPiece piece{AudioPiece::Coding::kDecoded, file.name, file_.laid * kSamplesPerSector,
                     (sector - file_.laid) * kSamplesPerSector};
    if (file.kind == FileKind::kBinary) {
      piece.coding = file.big_endian ? AudioPiece::Coding::kBigEndian : AudioPiece::Coding::kLittleEndian;
      piece.from = BinaryByte(sheet_, file_.first, file_.end, file_.laid);
    }
    AppendPiece(placed_.pieces, std::move(piece));
    file_.laid = sector;
  }

  // A gap of `sectors` inserted at sector `at` of the file being laid.
  void Silence(std::int64_t at, std::int64_t sectors) {
    if (sectors == 0) return;
    LayFileUpTo(at);
    AppendPiece(placed_.pieces, {AudioPiece::Coding::kSilence, {}, 0, sectors * kSamplesPerSector});
    silence_ += sectors;
  }

  // Whether the track is the data track of a CD-Extra disc, after audio.
  bool EndsAudio(std::size_t track) const { return track > 0 && !sheet_.tracks[track].audio; }

  // Ends the disc before track `kept` (after the last, for the normal end)
  // with the files laid up to `files_end`. Where a data track of a later
  // session ended it at `data_start`, the session before it ends
  // kSessionGapSectors earlier, if that comes before the end of the files.
  void End(std::size_t kept, std::int64_t files_end, std::optional<std::int64_t> data_start) {
    if (current_ < kept) {
      const std::int64_t postgap = sheet_.tracks[current_].postgap;
      AppendPiece(placed_.pieces, {AudioPiece::Coding::kSilence, {}, 0, postgap * kSamplesPerSector});
      silence_ += postgap;
    }
    placed_.tracks = kept;
    placed_.lead_out = files_end + silence_;
    if (data_start && sheet_.tracks[kept].session > sheet_.tracks[kept - 1].session) {
      const std::int64_t session_end = *data_start - kSessionGapSectors;
      if (session_end > placed_.starts[kept - 1] && session_end < placed_.lead_out) placed_.lead_out = session_end;
    }
    ended_ = true;
  }

  const CueSheet& sheet_;
  const FileMeasure& measure_;
  Placement placed_;
  std::int64_t files_length_ = 0;  // of the files laid so far
  std::int64_t silence_ = 0;       // of the gaps inserted so far
  std::size_t next_ = 0;           // the first index of the file being laid
  // The file being laid: its number, its indexes [first, end), and the
  // sectors of it already in the pieces.
  struct {
    std::size_t number, first, end;
    std::int64_t laid;
  } file_{};
  std::size_t current_;            // the track whose indexes are being laid; tracks.size() before any
  bool ended_ = false;
};

}  // namespace

Refusal ParseCueSheet(std::string_view bytes, CueSheet& sheet) {
  const std::string text = TextAsUtf8(bytes);
  CueSheet parsed;
  int session = 1;
  for (const SheetLine& line : SheetLines(text)) {
    if (Refusal wrong = ParseLine(line, parsed, session)) return wrong;
  }
  if (parsed.tracks.empty()) return Refuse(kUnknownMedium, "no TRACK: this is no cue sheet");
  if (const CueSheet::Track* track = TrackWithoutStart(parsed)) {
    return Wrong(track->line, TrackName(*track) + " has no INDEX 01");
  }
  sheet = std::move(parsed);
  return {};
}

Refusal LayOutCueSheet(const CueSheet& sheet, const FileMeasure& measure, DiscTable& disc) {
  Placement placed;
  if (Refusal wrong = Layout(sheet, measure).Place(placed)) return wrong;
  DiscTable table;
  table.lead_out = static_cast<std::int32_t>(placed.lead_out);
  table.pieces = std::move(placed.pieces);
  for (std::size_t i = 0; i < placed.tracks; ++i) {
    const CueSheet::Track& track = sheet.tracks[i];
    DiscTrack entry{track.number, track.audio, static_cast<std::int32_t>(placed.starts[i]), 0, track.session};
    entry.details.title = track.title;
    entry.details.artist = track.performer.empty() ? sheet.performer : track.performer;
    entry.details.album = sheet.title;
    for (const CueSheet::Index& index : sheet.indexes) {
      if (index.track != i || index.number != 1) continue;
      entry.details.path = sheet.files[index.file].name;
      entry.line = index.line;
    }
    if (i > 0 && track.session > sheet.tracks[i - 1].session) {
      const auto ending = static_cast<std::size_t>(sheet.tracks[i - 1].session);
      if (table.session_lead_outs.size() < ending) table.session_lead_outs.resize(ending, 0);
      table.session_lead_outs[ending - 1] = static_cast<std::int32_t>(placed.gap_starts[i]);
    }
    table.tracks.push_back(std::move(entry));
  }
  if (Refusal wrong = FinishDiscTable(table)) return wrong;
  disc = std::move(table);
  return {};
}

Refusal ReadCueSheet(std::string_view bytes, const FileMeasure& measure, DiscTable& disc) {
  CueSheet sheet;
  if (Refusal wrong = ParseCueSheet(bytes, sheet)) return wrong;
  return LayOutCueSheet(sheet, measure, disc);
}

}  // namespace dubsort
