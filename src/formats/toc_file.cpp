/*
 * Reads a cdrdao .toc file and turns it into a disc table, in two passes. ParseTocFile converts
 * the bytes to UTF-8 and parses them token by token into a TocSheet of tracks and their items,
 * without measuring a file. LayOutTocFile then measures the named files through FileMeasure, adds
 * up the item lengths in samples and derives the track starts and the lead-out in sectors. The
 * steps return a Refusal that tests true when something is wrong, and both passes hand over their
 * result only on success, so a refused file leaves the caller's object as it was.
 */
#include "formats/toc_file.h"

#include <limits>

#include "console/ascii.h"
#include "formats/sheet_text.h"
#include "formats/text_encoding.h"

namespace dubsort {
namespace {

struct Token {
  enum class Kind { kWord, kString, kSymbol, kEnd };
  Kind kind = Kind::kEnd;
  std::string text;
  int line = 1;
};

// A .toc's statements run over lines, so its blanks take in the line ends.
bool IsTocBlank(char c) { return IsSheetBlank(c) || c == '\r' || c == '\n'; }
// The set covers times, numbers and mode names, so 00:02:00 is one token. As / is in it, // opens
// a comment only where a token would start, not inside a word.
bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
         c == '.' || c == '/' || c == '-' || c == '+';
}
bool IsOctal(char c) { return c >= '0' && c <= '7'; }

Refusal Wrong(const Token& at, const std::string& what) { return RefuseAtLine(kUnknownMedium, at.line, what); }

// How a token is named in a refusal: a word or symbol as it stands, a
// string in its quotes, the end as the end.
std::string Shown(const Token& token) {
  switch (token.kind) {
    case Token::Kind::kString: return "\"" + Excerpt(token.text) + "\"";
    case Token::Kind::kEnd: return "the end of the file";
    default: return Excerpt(token.text);
  }
}

// The words, strings and symbols of a .toc (UTF-8, from TextAsUtf8), each
// with its line; `//` comments run to the line's end. A string is "..."
// with \" \\ and \ooo escapes, the octal ones ISO 8859-1 characters as
// cdrdao writes CD-Text.
class Tokens {
 public:
  // Reads the first token at once, so Peek() works from the start. The text is only viewed and
  // must outlive this object.
  explicit Tokens(std::string_view text) : text_(text) { Advance(); }
  const Token& Peek() const { return next_; }
  // The line of a string left open, or 0.
  int open_string() const { return open_string_; }
  // Hands the token out by value, since Advance overwrites next_; a reference from Peek() shows
  // the following token from then on.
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
  // Moves one character and keeps the line number, so it is used wherever a line end may be
  // passed; words and comments hold none and move at_ directly.
  void Step() {
    if (text_[at_] == '\n') ++line_;
    ++at_;
  }
  void Advance() {
    next_ = {};
    // The end of the file is on the line of the last token.
    next_.line = line_;
    // Blanks and comments may alternate, so this repeats until neither comes next. The line end
    // after a comment is left for Step to count in the next round.
    for (;;) {
      while (at_ < text_.size() && IsTocBlank(text_[at_])) Step();
      if (text_.substr(at_, 2) != "//") break;
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    }
    if (at_ >= text_.size()) return;
    next_.line = line_;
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
    // Step counts the line ends inside a string too, so later tokens keep their right lines. A
    // backslash that is the last character of the text has nothing to escape and is kept.
    for (Step(); at_ < text_.size() && text_[at_] != '"'; Step()) {
      if (text_[at_] != '\\' || at_ + 1 == text_.size()) {
        next_.text += text_[at_];
        continue;
      }
      Step();
      if (!IsOctal(text_[at_])) {
        next_.text += text_[at_];
        continue;
      }
      // Up to three digits make one character: \351 is 3 * 64 + 5 * 8 + 1 = 233, U+00E9, which
      // goes in as two UTF-8 bytes. Of a larger value, such as \777, the low eight bits count.
      unsigned value = 0;
      for (int digits = 0; digits < 3 && at_ < text_.size() && IsOctal(text_[at_]); ++digits) {
        value = value * 8 + static_cast<unsigned>(text_[at_++] - '0');
      }
      // Back to the last digit, since the loop's own Step moves past it.
      --at_;
      AppendUtf8(value & 0xFF, next_.text);
    }
    if (at_ >= text_.size()) {
      // Keeps the line of the opening quote, as the scan itself stops at the end of the file. It
      // is set while the string is still the token ahead, so open_string() can be asked before the
      // string is taken.
      if (open_string_ == 0) open_string_ = next_.line;
    } else {
      ++at_;  // the closing quote
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
  Token next_;
  int open_string_ = 0;
};

constexpr std::string_view kTimeRule =
    "a time is mm:ss:ff, with seconds below 60 and frames below 75, or a number of samples";

// Times and counts start with a digit and statement keywords with a letter, which tells an
// optional length from the next statement.
bool LooksLikeTime(const Token& token) {
  return token.kind == Token::Kind::kWord && !token.text.empty() && token.text[0] >= '0' && token.text[0] <= '9';
}

// An MSF time (frames) or a bare number: samples, or with `sector_bytes`
// (a data track's) bytes of sectors of that size. In samples either way.
// `what` names the time in a refusal ("the start of FILE \"a.bin\"").
Refusal TakeTime(Tokens& tokens, std::int64_t sector_bytes, const std::string& what, std::int64_t& samples) {
  const Token& next = tokens.Peek();
  if (next.kind == Token::Kind::kEnd) return Wrong(next, what + " is missing at the end of the file");
  if (!LooksLikeTime(next)) return Wrong(next, what + " is missing before " + Shown(next));
  const Token token = tokens.Take();
  std::int64_t value = 0;
  if (ParseMsf(token.text, value)) {
    samples = value * kSamplesPerSector;
    return {};
  }
  if (!ParseCount(token.text, value)) return Wrong(token, what + " " + Shown(token) + ": " + std::string(kTimeRule));
  // A bare number in a data track counts bytes, and a sector begun counts whole: with sectors of
  // 2048 bytes, 3000 bytes give (3000 + 2047) / 2048 = 2 sectors.
  samples = sector_bytes == 0 ? value : (value + sector_bytes - 1) / sector_bytes * kSamplesPerSector;
  return {};
}

// A time in the track's own unit for bare numbers.
Refusal TakeTime(Tokens& tokens, const TocSheet::Track& track, const std::string& what, std::int64_t& samples) {
  return TakeTime(tokens, track.audio ? 0 : track.sector_bytes, what, samples);
}

// A string, refused with `needs` where there is none.
Refusal TakeString(Tokens& tokens, const std::string& needs, std::string& text) {
  if (tokens.Peek().kind != Token::Kind::kString) return Wrong(tokens.Peek(), needs);
  text = tokens.Take().text;
  return {};
}

bool IsTrack(const Token& token) { return token.kind == Token::Kind::kWord && EqualIgnoringCase(token.text, "TRACK"); }

// A CD_TEXT block that ends before its closing brace.
Refusal LeftOpen(const Token& block) { return Wrong(block, "CD_TEXT block left open"); }

// Skips a { ... } block, nested ones included; `block` is the CD_TEXT's.
Refusal SkipBlock(Tokens& tokens, const Token& block) {
  if (!tokens.TakeSymbol('{')) return Wrong(tokens.Peek(), "a { block } is missing before " + Shown(tokens.Peek()));
  // The brace just taken counts as 1, and the block ends when the depth is back at 0. Braces
  // inside quotes belong to string tokens and do not count.
  std::size_t depth = 1;
  while (depth > 0) {
    // Without the test for the end the loop would not stop, since Take at the end of the file
    // gives kEnd again and again.
    if (tokens.Peek().kind == Token::Kind::kEnd || tokens.open_string()) return LeftOpen(block);
    if (tokens.TakeSymbol('{')) {
      ++depth;
    } else if (tokens.TakeSymbol('}')) {
      --depth;
    } else {
      tokens.Take();
    }
  }
  return {};
}

// LANGUAGE n { TITLE "..." PERFORMER "..." ... }: its title and performer
// when `keep`.
Refusal LanguageBlock(Tokens& tokens, const Token& block, bool keep, std::string& title, std::string& performer) {
  if (tokens.Peek().kind != Token::Kind::kWord) return Wrong(tokens.Peek(), "LANGUAGE needs its number");
  tokens.Take();
  if (!tokens.TakeSymbol('{')) return Wrong(tokens.Peek(), "LANGUAGE needs a { block }");
  while (!tokens.TakeSymbol('}')) {
    if (tokens.Peek().kind == Token::Kind::kEnd || tokens.open_string()) return LeftOpen(block);
    if (tokens.Peek().kind != Token::Kind::kWord) return Wrong(tokens.Peek(), "unexpected " + Shown(tokens.Peek()) + " in CD_TEXT");
    const std::string key = AsciiUpper(tokens.Take().text);
    // A keyword is followed by a string or by a block in braces. Other keys, and the texts of
    // later languages, are still read in full so that the parser finds the closing brace.
    if (tokens.Peek().kind == Token::Kind::kString) {
      std::string value = tokens.Take().text;
      if (keep && key == "TITLE") title = std::move(value);
      if (keep && key == "PERFORMER") performer = std::move(value);
    } else if (Refusal wrong = SkipBlock(tokens, block)) {
      return wrong;
    }
  }
  return {};
}

// CD_TEXT { LANGUAGE_MAP { ... } LANGUAGE n { ... } ... }: the title and
// performer of the first language block are kept. `block` is the keyword.
Refusal CdTextBlock(Tokens& tokens, const Token& block, std::string& title, std::string& performer) {
  if (!tokens.TakeSymbol('{')) return Wrong(block, "CD_TEXT needs a { block }");
  bool first_language = true;
  for (;;) {
    if (tokens.TakeSymbol('}')) return {};
    if (tokens.Peek().kind == Token::Kind::kEnd || tokens.open_string()) return LeftOpen(block);
    if (tokens.TakeWord("LANGUAGE_MAP")) {
      if (Refusal wrong = SkipBlock(tokens, block)) return wrong;
    } else if (tokens.TakeWord("LANGUAGE")) {
      if (Refusal wrong = LanguageBlock(tokens, block, first_language, title, performer)) return wrong;
      // Cleared even when the first block held no title, so a later language does not fill a gap
      // that the first one left.
      first_language = false;
    } else if (IsTrack(tokens.Peek())) {
      return LeftOpen(block);
    } else {
      return Wrong(tokens.Peek(), "unexpected " + Shown(tokens.Peek()) + " in CD_TEXT");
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
  // TrackHeader refuses a mode that gives 0, so TakeTime and ItemLength do not divide by it.
  return 0;
}

// "#offset": bytes of the file to skip.
Refusal TakeOffset(Tokens& tokens, std::int64_t& offset) {
  // Copied before TakeSymbol moves on, so that the refusal can name the line of the #. Without a #
  // nothing is consumed and offset keeps its value.
  const Token hash = tokens.Peek();
  if (!tokens.TakeSymbol('#')) return {};
  if (tokens.Peek().kind == Token::Kind::kWord && ParseCount(tokens.Peek().text, offset)) {
    tokens.Take();
    return {};
  }
  return Wrong(hash, "#" + Shown(tokens.Peek()) + ": an offset is a number of bytes");
}

// FILE / AUDIOFILE "name" [#offset] start [length]
Refusal AudioFileItem(Tokens& tokens, const Token& keyword, TocSheet::Track& track) {
  TocSheet::Item item;
  item.kind = TocSheet::Item::Kind::kAudioFile;
  item.line = keyword.line;
  const std::string name = AsciiUpper(keyword.text);
  if (Refusal wrong = TakeString(tokens, name + " needs its file name in quotes", item.name)) return wrong;
  if (Refusal wrong = TakeOffset(tokens, item.offset)) return wrong;
  const std::string what = name + " \"" + Excerpt(item.name) + "\"";
  // A bare number is samples even in a data track here.
  if (Refusal wrong = TakeTime(tokens, 0, "the start of " + what, item.start)) return wrong;
  // The start is required but the length is not; ItemLength reads a negative length as everything
  // from the start to the end of the file.
  if (LooksLikeTime(tokens.Peek())) {
    if (Refusal wrong = TakeTime(tokens, 0, "the length of " + what, item.length)) return wrong;
  }
  track.items.push_back(std::move(item));
  return {};
}

// DATAFILE "name" [#offset] [length]
Refusal DataFileItem(Tokens& tokens, const Token& keyword, TocSheet::Track& track) {
  TocSheet::Item item;
  item.kind = TocSheet::Item::Kind::kDataFile;
  item.line = keyword.line;
  if (Refusal wrong = TakeString(tokens, "DATAFILE needs its file name in quotes", item.name)) return wrong;
  if (Refusal wrong = TakeOffset(tokens, item.offset)) return wrong;
  if (LooksLikeTime(tokens.Peek())) {
    if (Refusal wrong = TakeTime(tokens, track, "the length of DATAFILE \"" + Excerpt(item.name) + "\"", item.length)) {
      return wrong;
    }
  }
  track.items.push_back(std::move(item));
  return {};
}

Refusal SilenceItem(Tokens& tokens, const Token& keyword, TocSheet::Track& track) {
  // Shared by SILENCE, ZERO, FIFO and PREGAP, whose own words before the length have been taken by
  // then; the keyword names the length in a refusal.
  TocSheet::Item item;
  item.line = keyword.line;
  if (Refusal wrong = TakeTime(tokens, track, "the length of " + AsciiUpper(keyword.text), item.length)) return wrong;
  track.items.push_back(std::move(item));
  return {};
}

// START with a time is kept as that time. A bare START is kept as the number of items before it,
// because their lengths may depend on files that LayOutTocFile has yet to measure. A track has one
// of the two at most, and start_line tells where it stood.
Refusal StartMark(Tokens& tokens, const Token& keyword, TocSheet::Track& track) {
  if (track.start_time || track.start_items) return Wrong(keyword, "a second START or PREGAP in one TRACK");
  track.start_line = keyword.line;
  if (LooksLikeTime(tokens.Peek())) {
    std::int64_t time = 0;
    if (Refusal wrong = TakeTime(tokens, track, "START", time)) return wrong;
    track.start_time = time;
  } else {
    track.start_items = track.items.size();
  }
  return {};
}

// One statement inside a TRACK.
Refusal TrackStatement(Tokens& tokens, TocSheet::Track& track) {
  const Token keyword = tokens.Take();
  const std::string word = AsciiUpper(keyword.text);
  // INDEX times, ISRC codes and FIFO names must be well formed, but their values go no further
  // than these locals.
  std::string ignored;
  std::int64_t time = 0;
  if (word == "FILE" || word == "AUDIOFILE") return AudioFileItem(tokens, keyword, track);
  if (word == "DATAFILE") return DataFileItem(tokens, keyword, track);
  if (word == "SILENCE") return SilenceItem(tokens, keyword, track);
  if (word == "ZERO") {
    // ZERO [data mode] [sub-channel mode] length
    while (tokens.Peek().kind == Token::Kind::kWord && !LooksLikeTime(tokens.Peek())) tokens.Take();
    return SilenceItem(tokens, keyword, track);
  }
  if (word == "FIFO") {
    if (Refusal wrong = TakeString(tokens, "FIFO needs its name in quotes", ignored)) return wrong;
    return SilenceItem(tokens, keyword, track);
  }
  if (word == "START") return StartMark(tokens, keyword, track);
  if (word == "PREGAP") {
    // Silence, with the track's START after it.
    if (track.start_time || track.start_items) return Wrong(keyword, "a second START or PREGAP in one TRACK");
    if (Refusal wrong = SilenceItem(tokens, keyword, track)) return wrong;
    // The silence is already in the list, so the count points behind it: a PREGAP ahead of the
    // first FILE gives 1, the index that FILE will have.
    track.start_items = track.items.size();
    track.start_line = keyword.line;
    return {};
  }
  if (word == "INDEX") return TakeTime(tokens, track, "the time of INDEX", time);
  if (word == "ISRC") return TakeString(tokens, "ISRC needs its code in quotes", ignored);
  if (word == "CD_TEXT") return CdTextBlock(tokens, keyword, track.title, track.performer);
  // Flags, NO COPY and NO PRE_EMPHASIS among them.
  const Token flag = word == "NO" ? tokens.Peek() : keyword;
  for (const char* known : {"COPY", "PRE_EMPHASIS", "TWO_CHANNEL_AUDIO", "FOUR_CHANNEL_AUDIO"}) {
    if (flag.kind != Token::Kind::kWord || !EqualIgnoringCase(flag.text, known)) continue;
    if (word == "NO") tokens.Take();
    return {};
  }
  return Wrong(keyword, word == "NO" ? "NO " + Shown(flag) + ": unknown flag" : "unknown statement " + Shown(keyword));
}

Refusal TrackHeader(Tokens& tokens, const Token& keyword, TocSheet::Track& track) {
  if (tokens.Peek().kind != Token::Kind::kWord) return Wrong(keyword, "TRACK needs a mode, as in TRACK AUDIO");
  const Token mode = tokens.Take();
  track.sector_bytes = ModeBytes(mode.text);
  track.audio = EqualIgnoringCase(mode.text, "AUDIO");
  track.line = keyword.line;
  if (track.sector_bytes == 0) return Wrong(mode, "unknown track mode " + Shown(mode));
  // An optional sub-channel mode: RW or RW_RAW.
  if (!tokens.TakeWord("RW")) tokens.TakeWord("RW_RAW");
  return {};
}

Refusal OpenString(const Tokens& tokens) { return RefuseAtLine(kUnknownMedium, tokens.open_string(), "string left open"); }

// The header: CATALOG, the disc type and the disc's CD_TEXT, in any order,
// up to the first TRACK.
Refusal Header(Tokens& tokens, TocSheet& sheet) {
  std::string ignored;
  while (!IsTrack(tokens.Peek())) {
    if (tokens.Peek().kind == Token::Kind::kEnd) return Refuse(kUnknownMedium, "no TRACK: this is no table of contents");
    const Token keyword = tokens.Take();
    const std::string word = keyword.kind == Token::Kind::kWord ? AsciiUpper(keyword.text) : "";
    Refusal wrong;
    if (word == "CATALOG") {
      wrong = TakeString(tokens, "CATALOG needs its number in quotes", ignored);
    } else if (word == "CD_TEXT") {
      wrong = CdTextBlock(tokens, keyword, sheet.title, sheet.performer);
    } else if (word != "CD_DA" && word != "CD_ROM" && word != "CD_ROM_XA" && word != "CD_I") {
      wrong = Wrong(keyword, "unknown statement " + Shown(keyword) + " before the first TRACK");
    }
    // Asked before wrong: a string left open swallows the rest of the file, and the refusal that
    // follows from that would hide the cause.
    if (tokens.open_string()) return OpenString(tokens);
    if (wrong) return wrong;
  }
  return {};
}

// cdrdao reads a WAV file's header (newer versions decode MP3, Ogg and FLAC
// too); every other FILE holds raw samples.
bool DecodedByCdrdao(std::string_view name) {
  for (const char* extension : {".wav", ".wave", ".mp3", ".ogg", ".flac"}) {
    if (EndsWithIgnoringCase(name, extension)) return true;
  }
  return false;
}

std::string SamplesText(std::int64_t samples) { return MsfText(samples / kSamplesPerSector); }

// What a burned disc lays out for one item, in samples, and the file
// lengths it needs.
Refusal ItemLength(const TocSheet::Track& track, const TocSheet::Item& item, const FileMeasure& measure,
                   std::int64_t& length) {
  using Kind = TocSheet::Item::Kind;
  if (item.kind == Kind::kSilence) {
    length = item.length;
    return {};
  }
  const bool decoded = item.kind == Kind::kAudioFile && DecodedByCdrdao(item.name);
  std::int64_t size = 0;
  // The size comes in sectors for a decoded file and in bytes for another, so the branches below
  // convert it differently. A refusal keeps its code and text but gains the line of the item.
  if (Refusal wrong = MeasureImageFile(measure, item.name, decoded ? FileKind::kAudio : FileKind::kBinary, size)) {
    return RefuseAtLine(wrong.code, item.line, wrong.text);
  }
  auto wrong = [&](const std::string& what) { return RefuseAtLine(kUnknownMedium, item.line, what); };
  std::int64_t file_samples = 0;
  if (decoded) {
    file_samples = size * kSamplesPerSector;
  } else {
    if (item.offset > size) {
      return wrong("#" + std::to_string(item.offset) + " lies past the end of " + Excerpt(item.name) + " (" +
                   std::to_string(size) + " bytes)");
    }
    const std::int64_t bytes = size - item.offset;
    // Raw audio is rounded down to whole samples, data up to whole sectors: 5000 bytes in MODE1
    // give (5000 + 2047) / 2048 = 3 sectors.
    file_samples = item.kind == Kind::kAudioFile
                       ? bytes / kRawSampleBytes
                       : (bytes + track.sector_bytes - 1) / track.sector_bytes * kSamplesPerSector;
  }
  const std::string file_end = " the end of " + Excerpt(item.name) + " (" + SamplesText(file_samples) + ")";
  // Tested first, so that file_samples - item.start is not negative below. A start exactly at the
  // end passes and, without a stated length, lays out 0 samples.
  if (item.start > file_samples) return wrong("the start " + SamplesText(item.start) + " lies past" + file_end);
  length = item.length >= 0 ? item.length : file_samples - item.start;
  if (length > file_samples - item.start) {
    return wrong(SamplesText(length) + " from " + SamplesText(item.start) + " runs past" + file_end);
  }
  return {};
}

// The audio an item of `length` samples lays out, its file named as the
// sheet names it. A data file's sectors are never a track's audio: they
// stand as silence that no audio track reaches.
AudioPiece ItemPiece(const TocSheet::Item& item, std::int64_t length) {
  using Kind = TocSheet::Item::Kind;
  if (item.kind != Kind::kAudioFile) return {AudioPiece::Coding::kSilence, {}, 0, length};
  // A decoded piece starts at a sample count and a raw one at a byte position, so the raw one adds
  // the #offset to the start times the sample size.
  if (DecodedByCdrdao(item.name)) return {AudioPiece::Coding::kDecoded, item.name, item.start, length};
  // cdrdao's raw samples are big-endian.
  return {AudioPiece::Coding::kBigEndian, item.name, item.offset + item.start * kRawSampleBytes, length};
}

}  // namespace

Refusal ParseTocFile(std::string_view bytes, TocSheet& sheet) {
  const std::string text = TextAsUtf8(bytes);
  TocSheet parsed;
  Tokens tokens(text);
  if (Refusal wrong = Header(tokens, parsed)) return wrong;
  while (IsTrack(tokens.Peek())) {
    const Token keyword = tokens.Take();
    TocSheet::Track track;
    if (Refusal wrong = TrackHeader(tokens, keyword, track)) return wrong;
    // Ends at the next TRACK, at the end of the file, or at a string or symbol where a statement
    // should start, which is refused further down.
    while (tokens.Peek().kind == Token::Kind::kWord && !IsTrack(tokens.Peek())) {
      const Refusal wrong = TrackStatement(tokens, track);
      if (tokens.open_string()) return OpenString(tokens);
      if (wrong) return wrong;
    }
    const std::string name = "track " + std::to_string(parsed.tracks.size() + 1);
    if (track.items.empty()) return Wrong(keyword, name + " holds no FILE, DATAFILE, SILENCE or ZERO");
    // The track is not yet in the list, so with 99 there this one is the 100th.
    if (parsed.tracks.size() == 99) return Wrong(keyword, "track 100: a disc holds at most 99");
    parsed.tracks.push_back(std::move(track));
  }
  if (tokens.open_string()) return OpenString(tokens);
  if (tokens.Peek().kind != Token::Kind::kEnd) return Wrong(tokens.Peek(), "unexpected " + Shown(tokens.Peek()));
  sheet = std::move(parsed);
  return {};
}

Refusal LayOutTocFile(const TocSheet& sheet, const FileMeasure& measure, DiscTable& disc) {
  DiscTable table;
  std::int64_t at = 0;  // samples laid so far
  int number = 0;
  for (const TocSheet::Track& track : sheet.tracks) {
    ++number;
    // The start is counted from begin, where the track's first item lies; -1 means that no START
    // has been met.
    std::int64_t begin = at, start = -1;
    for (std::size_t i = 0; i < track.items.size(); ++i) {
      // A bare START is resolved on reaching the item after it: with PREGAP 00:02:00 before a
      // FILE, start_items is 1 and start becomes 150 sectors, in samples.
      if (track.start_items == i) start = at - begin;
      std::int64_t length = 0;
      if (Refusal wrong = ItemLength(track, track.items[i], measure, length)) return wrong;
      AppendPiece(table.pieces, ItemPiece(track.items[i], length));
      at += length;
      // Sector numbers are cast to 32 bits below. Testing after each item lets the refusal name
      // the line that runs over.
      if (at > std::numeric_limits<std::int32_t>::max() * kSamplesPerSector) {
        return RefuseAtLine(kUnknownMedium, track.items[i].line, "the tracks run past " + SamplesText(at) +
                                                                     ", longer than any disc");
      }
    }
    // The loop does not reach an index equal to the item count, so a START behind the last item is
    // resolved here; the test below then refuses it, as nothing follows.
    if (track.start_items == track.items.size()) start = at - begin;
    if (track.start_time) start = *track.start_time;
    if (start < 0) start = 0;
    // At least one sample must follow the start. A start_line of 0 means the track has no START or
    // PREGAP, so the fault lies with its items.
    if (start >= at - begin) {
      const std::string name = "track " + std::to_string(number);
      if (track.start_line == 0) {
        return RefuseAtLine(kUnknownMedium, track.line, name + " lays out nothing: its items add up to 00:00:00");
      }
      return RefuseAtLine(kUnknownMedium, track.start_line, "nothing of " + name + " follows its start at " +
                                                                SamplesText(start) + " (it lays out " +
                                                                SamplesText(at - begin) + ")");
    }
    // The start is rounded down to a whole sector. The samples between begin and the start stay in
    // the pieces, so a pregap takes up its room on the disc.
    DiscTrack entry{number, track.audio, static_cast<std::int32_t>((begin + start) / kSamplesPerSector), 0};
    entry.details.title = track.title;
    // A track without a performer of its own takes the disc's.
    entry.details.artist = track.performer.empty() ? sheet.performer : track.performer;
    entry.line = track.line;
    for (const TocSheet::Item& item : track.items) {
      if (item.kind != TocSheet::Item::Kind::kSilence && entry.details.path.empty()) entry.details.path = item.name;
    }
    table.tracks.push_back(std::move(entry));
  }
  // The burner pads the last sector.
  table.lead_out = static_cast<std::int32_t>((at + kSamplesPerSector - 1) / kSamplesPerSector);
  if (Refusal wrong = FinishDiscTable(table)) return wrong;
  disc = std::move(table);
  return {};
}

Refusal ReadTocFile(std::string_view bytes, const FileMeasure& measure, DiscTable& disc) {
  TocSheet sheet;
  // A sheet that does not parse is refused here, before a file is measured.
  if (Refusal wrong = ParseTocFile(bytes, sheet)) return wrong;
  return LayOutTocFile(sheet, measure, disc);
}

}  // namespace dubsort
