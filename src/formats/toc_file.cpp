#include "formats/toc_file.h"

#include <limits>

#include "formats/sheet_text.h"
#include "console/ascii.h"

namespace dubsort {
namespace {

constexpr std::int64_t kSamplesPerFrame = 588;
constexpr std::int64_t kBytesPerSample = 4;  // 16-bit stereo

struct Token {
  enum class Kind { kWord, kString, kSymbol, kEnd };
  Kind kind = Kind::kEnd;
  std::string text;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
         c == '.' || c == '/' || c == '-' || c == '+';
}

// The words, strings and symbols of a .toc; `//` comments run to the line's
// end. A string is "..." with \" \\ and \ooo escapes.
class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text_.substr(0, 3) == kByteOrderMark) text_.remove_prefix(3);
    Advance();
  }
  const Token& Peek() const { return next_; }
  bool failed() const { return failed_; }
  Token Take() {
    Token taken = std::move(next_);
    Advance();
    return taken;
  }
  bool TakeSymbol(char symbol) {
    if (next_.kind != Token::Kind::kSymbol || next_.text[0] != symbol) return false;
    Advance();
    return true;
  }
  bool TakeWord(std::string_view keyword) {
    if (next_.kind != Token::Kind::kWord || !EqualIgnoringCase(next_.text, keyword)) return false;
    Advance();
    return true;
  }

 private:
  void Advance() {
    next_ = {};
    for (;;) {
      while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
      if (text_.substr(at_, 2) != "//") break;
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    }
    if (at_ >= text_.size()) return;
    const char c = text_[at_];
    if (c == '"') {
      ReadString();
    } else if (IsWordChar(c)) {
      next_.kind = Token::Kind::kWord;
      while (at_ < text_.size() && IsWordChar(text_[at_])) next_.text += text_[at_++];
    } else {
      next_.kind = Token::Kind::kSymbol;
      next_.text = std::string(1, c);
      ++at_;
    }
  }
  void ReadString() {
    next_.kind = Token::Kind::kString;
    for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
      char c = text_[at_];
      if (c == '\\' && at_ + 1 < text_.size()) {
        c = text_[++at_];
        if (c >= '0' && c <= '7') {
          int value = 0;
          for (int digits = 0; digits < 3 && at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '7'; ++digits) {
            value = value * 8 + (text_[at_++] - '0');
          }
          --at_;
          c = static_cast<char>(value & 0xFF);
        }
      }
      next_.text += c;
    }
    if (at_ >= text_.size()) {
      failed_ = true;  // unclosed
    } else {
      ++at_;  // the closing quote
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  Token next_;
  bool failed_ = false;
};

bool LooksLikeTime(const Token& token) {
  return token.kind == Token::Kind::kWord && !token.text.empty() && token.text[0] >= '0' && token.text[0] <= '9';
}

// An MSF time (frames) or a bare number: samples, or with `sector_bytes`
// (a data track's) bytes of sectors of that size. In samples either way.
bool TakeTime(Tokens& tokens, std::int64_t sector_bytes, std::int64_t& samples) {
  if (!LooksLikeTime(tokens.Peek())) return false;
  const std::string text = tokens.Take().text;
  std::int64_t value = 0;
  if (ParseMsf(text, value)) {
    samples = value * kSamplesPerFrame;
    return true;
  }
  if (!ParseCount(text, value)) return false;
  samples = sector_bytes == 0 ? value : (value + sector_bytes - 1) / sector_bytes * kSamplesPerFrame;
  return true;
}

// A time in the track's own unit for bare numbers.
bool TakeTime(Tokens& tokens, const TocSheet::Track& track, std::int64_t& samples) {
  return TakeTime(tokens, track.audio ? 0 : track.sector_bytes, samples);
}

bool TakeString(Tokens& tokens, std::string& text) {
  if (tokens.Peek().kind != Token::Kind::kString) return false;
  text = tokens.Take().text;
  return true;
}

// Skips a { ... } block, nested ones included.
bool SkipBlock(Tokens& tokens) {
  if (!tokens.TakeSymbol('{')) return false;
  std::size_t depth = 1;
  while (depth > 0) {
    if (tokens.Peek().kind == Token::Kind::kEnd || tokens.failed()) return false;
    if (tokens.TakeSymbol('{')) {
      ++depth;
    } else if (tokens.TakeSymbol('}')) {
      --depth;
    } else {
      tokens.Take();
    }
  }
  return true;
}

// CD_TEXT { LANGUAGE_MAP { ... } LANGUAGE n { TITLE "..." PERFORMER "..." ... } ... }:
// the title and performer of the first language block are kept.
bool CdTextBlock(Tokens& tokens, std::string& title, std::string& performer) {
  if (!tokens.TakeSymbol('{')) return false;
  bool first_language = true;
  for (;;) {
    if (tokens.TakeSymbol('}')) return true;
    if (tokens.TakeWord("LANGUAGE_MAP")) {
      if (!SkipBlock(tokens)) return false;
    } else if (tokens.TakeWord("LANGUAGE")) {
      if (tokens.Peek().kind != Token::Kind::kWord) return false;
      tokens.Take();
      if (!tokens.TakeSymbol('{')) return false;
      while (!tokens.TakeSymbol('}')) {
        if (tokens.Peek().kind != Token::Kind::kWord || tokens.failed()) return false;
        const std::string key = AsciiUpper(tokens.Take().text);
        std::string value;
        if (TakeString(tokens, value)) {
          if (first_language && key == "TITLE") title = value;
          if (first_language && key == "PERFORMER") performer = value;
        } else if (!SkipBlock(tokens)) {
          return false;
        }
      }
      first_language = false;
    } else {
      return false;
    }
  }
}

// Bytes per sector of a track mode's data; 0 for an unknown mode.
std::int64_t ModeBytes(std::string_view mode) {
  struct Mode {
    std::string_view name;
    std::int64_t bytes;
  };
  constexpr Mode kModes[] = {{"AUDIO", 2352},       {"MODE0", 2336},       {"MODE1", 2048},
                             {"MODE1_RAW", 2352},   {"MODE2", 2336},       {"MODE2_FORM1", 2048},
                             {"MODE2_FORM2", 2324}, {"MODE2_FORM_MIX", 2332}, {"MODE2_RAW", 2352}};
  for (const Mode& known : kModes) {
    if (EqualIgnoringCase(mode, known.name)) return known.bytes;
  }
  return 0;
}

// "#offset": bytes of the file to skip.
bool TakeOffset(Tokens& tokens, std::int64_t& offset) {
  if (!tokens.TakeSymbol('#')) return true;
  return tokens.Peek().kind == Token::Kind::kWord && ParseCount(tokens.Take().text, offset);
}

// FILE / AUDIOFILE "name" [#offset] start [length]
bool AudioFileItem(Tokens& tokens, TocSheet::Track& track) {
  TocSheet::Item item;
  item.kind = TocSheet::Item::Kind::kAudioFile;
  if (!TakeString(tokens, item.name) || !TakeOffset(tokens, item.offset)) return false;
  // A bare number is samples even in a data track here.
  if (!TakeTime(tokens, 0, item.start)) return false;
  if (LooksLikeTime(tokens.Peek()) && !TakeTime(tokens, 0, item.length)) return false;
  track.items.push_back(std::move(item));
  return true;
}

// DATAFILE "name" [#offset] [length]
bool DataFileItem(Tokens& tokens, TocSheet::Track& track) {
  TocSheet::Item item;
  item.kind = TocSheet::Item::Kind::kDataFile;
  if (!TakeString(tokens, item.name) || !TakeOffset(tokens, item.offset)) return false;
  if (LooksLikeTime(tokens.Peek()) && !TakeTime(tokens, track, item.length)) return false;
  track.items.push_back(std::move(item));
  return true;
}

bool SilenceItem(Tokens& tokens, TocSheet::Track& track) {
  TocSheet::Item item;
  if (!TakeTime(tokens, track, item.length)) return false;
  track.items.push_back(std::move(item));
  return true;
}

bool StartMark(Tokens& tokens, TocSheet::Track& track) {
  if (track.start_time || track.start_items) return false;
  std::int64_t time = 0;
  if (LooksLikeTime(tokens.Peek())) {
    if (!TakeTime(tokens, track, time)) return false;
    track.start_time = time;
  } else {
    track.start_items = track.items.size();
  }
  return true;
}

// One statement inside a TRACK; false for what does not parse.
bool TrackStatement(Tokens& tokens, TocSheet::Track& track) {
  std::string ignored;
  std::int64_t time = 0;
  if (tokens.TakeWord("FILE") || tokens.TakeWord("AUDIOFILE")) return AudioFileItem(tokens, track);
  if (tokens.TakeWord("DATAFILE")) return DataFileItem(tokens, track);
  if (tokens.TakeWord("SILENCE")) return SilenceItem(tokens, track);
  if (tokens.TakeWord("ZERO")) {
    // ZERO [data mode] [sub-channel mode] length
    while (tokens.Peek().kind == Token::Kind::kWord && !LooksLikeTime(tokens.Peek())) tokens.Take();
    return SilenceItem(tokens, track);
  }
  if (tokens.TakeWord("FIFO")) return TakeString(tokens, ignored) && SilenceItem(tokens, track);
  if (tokens.TakeWord("START")) return StartMark(tokens, track);
  if (tokens.TakeWord("PREGAP")) {
    // Silence, with the track's START after it.
    if (track.start_time || track.start_items || !SilenceItem(tokens, track)) return false;
    track.start_items = track.items.size();
    return true;
  }
  if (tokens.TakeWord("INDEX")) return TakeTime(tokens, track, time);
  if (tokens.TakeWord("ISRC")) return TakeString(tokens, ignored);
  if (tokens.TakeWord("CD_TEXT")) return CdTextBlock(tokens, track.title, track.performer);
  // Flags, NO COPY and NO PRE_EMPHASIS among them.
  tokens.TakeWord("NO");
  for (const char* flag : {"COPY", "PRE_EMPHASIS", "TWO_CHANNEL_AUDIO", "FOUR_CHANNEL_AUDIO"}) {
    if (tokens.TakeWord(flag)) return true;
  }
  return false;
}

bool TrackHeader(Tokens& tokens, TocSheet::Track& track) {
  if (tokens.Peek().kind != Token::Kind::kWord) return false;
  const std::string mode = tokens.Take().text;
  track.sector_bytes = ModeBytes(mode);
  track.audio = EqualIgnoringCase(mode, "AUDIO");
  if (track.sector_bytes == 0) return false;
  // An optional sub-channel mode: RW or RW_RAW.
  if (!tokens.TakeWord("RW")) tokens.TakeWord("RW_RAW");
  return true;
}

bool IsTrackStatementStart(const Token& token) {
  return token.kind == Token::Kind::kWord && !EqualIgnoringCase(token.text, "TRACK");
}

// cdrdao reads a WAV file's header (newer versions decode MP3, Ogg and FLAC
// too); every other FILE holds raw samples.
bool DecodedByCdrdao(std::string_view name) {
  for (const char* extension : {".wav", ".wave", ".mp3", ".ogg", ".flac"}) {
    if (EndsWithIgnoringCase(name, extension)) return true;
  }
  return false;
}

// What a burned disc lays out for one item, in samples, and the file
// lengths it needs.
int ItemLength(const TocSheet::Track& track, const TocSheet::Item& item, const FileMeasure& measure,
               std::int64_t& length) {
  using Kind = TocSheet::Item::Kind;
  if (item.kind == Kind::kSilence) {
    length = item.length;
    return 0;
  }
  std::int64_t file_samples = 0;
  const bool decoded = item.kind == Kind::kAudioFile && DecodedByCdrdao(item.name);
  std::int64_t size = 0;
  if (const int code = MeasureImageFile(measure, item.name, decoded ? FileKind::kAudio : FileKind::kBinary, size)) {
    return code;
  }
  if (decoded) {
    file_samples = size * kSamplesPerFrame;
  } else {
    if (item.offset > size) return kUnknownMedium;
    const std::int64_t bytes = size - item.offset;
    file_samples = item.kind == Kind::kAudioFile
                       ? bytes / kBytesPerSample
                       : (bytes + track.sector_bytes - 1) / track.sector_bytes * kSamplesPerFrame;
  }
  if (item.start > file_samples) return kUnknownMedium;
  length = item.length >= 0 ? item.length : file_samples - item.start;
  if (length > file_samples - item.start) return kUnknownMedium;  // past the end of its file
  return 0;
}

}  // namespace

int ParseTocFile(std::string_view text, TocSheet& sheet) {
  TocSheet parsed;
  Tokens tokens(text);
  std::string ignored;
  // The header: CATALOG, the disc type and the disc's CD_TEXT, in any order.
  while (!tokens.TakeWord("TRACK")) {
    if (tokens.Peek().kind == Token::Kind::kEnd) return kUnknownMedium;
    if (tokens.TakeWord("CATALOG")) {
      if (!TakeString(tokens, ignored)) return kUnknownMedium;
    } else if (tokens.TakeWord("CD_TEXT")) {
      if (!CdTextBlock(tokens, parsed.title, parsed.performer)) return kUnknownMedium;
    } else if (!(tokens.TakeWord("CD_DA") || tokens.TakeWord("CD_ROM") || tokens.TakeWord("CD_ROM_XA") ||
                 tokens.TakeWord("CD_I"))) {
      return kUnknownMedium;
    }
  }
  for (;;) {
    TocSheet::Track track;
    if (!TrackHeader(tokens, track)) return kUnknownMedium;
    while (IsTrackStatementStart(tokens.Peek())) {
      if (!TrackStatement(tokens, track) || tokens.failed()) return kUnknownMedium;
    }
    if (track.items.empty() || parsed.tracks.size() == 99) return kUnknownMedium;
    parsed.tracks.push_back(std::move(track));
    if (tokens.TakeWord("TRACK")) continue;
    if (tokens.Peek().kind != Token::Kind::kEnd || tokens.failed()) return kUnknownMedium;
    break;
  }
  sheet = std::move(parsed);
  return 0;
}

int LayOutTocFile(const TocSheet& sheet, const FileMeasure& measure, DiscTable& disc) {
  DiscTable table;
  std::int64_t at = 0;  // samples laid so far
  int number = 0;
  for (const TocSheet::Track& track : sheet.tracks) {
    std::int64_t begin = at, start = -1;
    for (std::size_t i = 0; i < track.items.size(); ++i) {
      if (track.start_items == i) start = at - begin;
      std::int64_t length = 0;
      if (const int code = ItemLength(track, track.items[i], measure, length)) return code;
      at += length;
      if (at > std::numeric_limits<std::int32_t>::max() * kSamplesPerFrame) return kUnknownMedium;
    }
    if (track.start_items == track.items.size()) start = at - begin;
    if (track.start_time) start = *track.start_time;
    if (start < 0) start = 0;
    if (start >= at - begin) return kUnknownMedium;  // nothing after its START
    DiscTrack entry{++number, track.audio, static_cast<std::int32_t>((begin + start) / kSamplesPerFrame), 0};
    entry.details.title = track.title;
    entry.details.artist = track.performer.empty() ? sheet.performer : track.performer;
    for (const TocSheet::Item& item : track.items) {
      if (item.kind != TocSheet::Item::Kind::kSilence && entry.details.path.empty()) entry.details.path = item.name;
    }
    table.tracks.push_back(std::move(entry));
  }
  // The burner pads the last sector.
  table.lead_out = static_cast<std::int32_t>((at + kSamplesPerFrame - 1) / kSamplesPerFrame);
  if (const int code = FinishDiscTable(table)) return code;
  disc = std::move(table);
  return 0;
}

int ReadTocFile(std::string_view text, const FileMeasure& measure, DiscTable& disc) {
  TocSheet sheet;
  if (const int code = ParseTocFile(text, sheet)) return code;
  return LayOutTocFile(sheet, measure, disc);
}

}  // namespace dubsort
