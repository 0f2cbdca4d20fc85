#include "console/glyphs.h"

#include <langinfo.h>
#include <locale.h>

#include "console/cp437.h"

namespace dubsort {
namespace {

// The shape of a box-drawing glyph of code page 437 (bytes 179 to 218), as
// the VT100 line-drawing character that draws it with single lines: "x"
// vertical, "q" horizontal, "l" "k" "m" "j" the corners (upper left, upper
// right, lower left, lower right), "t" "u" "v" "w" the tees (pointing right,
// left, up, down) and "n" the cross.
constexpr std::string_view kBoxShapes =
    //  179 .. 191
    "xuuukkuxkjjjk"
    //  192 .. 207
    "mvwtqnttmlvwtqnv"
    //  208 .. 218
    "vwwmmllnnjl";

// BoxShape indexes by ch - 179 after a range check alone, so the table needs exactly 40 entries.
static_assert(kBoxShapes.size() == 218 - 179 + 1);

char BoxShape(std::uint8_t ch) {
  if (ch < 179 || ch > 218) return 0;
  return kBoxShapes[ch - 179];
}

bool IsAllAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 127) return false;
  }
  return true;
}

// One-byte texts for the ASCII stand-ins.
constexpr std::string_view kAsciiBytes =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

// `c` must lie in 32 to 126. The view points into a constant, so a Glyph can keep it without
// owning bytes.
std::string_view AsciiText(char c) { return kAsciiBytes.substr(static_cast<std::size_t>(c - ' '), 1); }

std::string_view AsciiStandIn(std::uint8_t ch) {
  if (ch >= 32 && ch < 127) return AsciiText(static_cast<char>(ch));
  switch (BoxShape(ch)) {
    // Not a box glyph: the switch on the byte itself decides.
    case 0: break;
    case 'x': return "|";
    case 'q': return "-";
    default: return "+";
  }
  switch (ch) {
    case 0: return " ";
    case 24: case 30: return "^";
    case 25: case 31: return "v";
    case 26: case 16: return ">";
    case 27: case 17: return "<";
    case 176: case 177: case 178: case 219: case 220: case 221: case 222: case 223: case 254: return "#";
    case 255: return " ";  // the no-break space
    default: return "?";
  }
}

}  // namespace

GlyphSet GlyphSet::Utf8() {
  GlyphSet set;
  set.utf8_ = true;
  return set;
}

GlyphSet GlyphSet::Ascii() { return GlyphSet(); }

GlyphSet GlyphSet::LineDrawing(std::string_view enter, std::string_view exit, std::string_view pairs) {
  GlyphSet set;
  // Without both switching strings in pure ASCII the set stays equal to Ascii().
  if (enter.empty() || exit.empty() || !IsAllAscii(enter) || !IsAllAscii(exit)) return set;
  std::array<char, 128> terminal_char{};
  // An odd last byte is ignored, and a later pair for the same character replaces an earlier one.
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const auto vt100 = static_cast<unsigned char>(pairs[i]);
    const auto own = static_cast<unsigned char>(pairs[i + 1]);
    if (vt100 < 128 && own >= 32 && own < 127) terminal_char[vt100] = static_cast<char>(own);
  }
  bool any = false;
  for (int ch = 179; ch <= 218; ++ch) {
    // Double lines share the single-line shape: the pair "qD" gives "D" to both 196 and 205.
    const char own = terminal_char[static_cast<unsigned char>(BoxShape(static_cast<std::uint8_t>(ch)))];
    set.line_drawing_[static_cast<std::size_t>(ch)] = own;
    any |= own != 0;
  }
  // With no usable pair enter() stays empty, as no glyph will ask for the line-drawing set.
  if (any) {
    set.enter_ = std::string(enter);
    set.exit_ = std::string(exit);
  }
  return set;
}

GlyphSet::Glyph GlyphSet::Of(std::uint8_t ch) const {
  if (utf8_) return {Cp437ToUtf8(ch), false};
  if (const char own = line_drawing_[ch]; own != 0) return {AsciiText(own), true};
  return {AsciiStandIn(ch), false};
}

GlyphSet::Glyph GlyphSet::Of(const Cell& cell) const {
  // Without UTF-8 both halves of a wide character take one column, so the right one needs a blank
  // to keep the row aligned.
  if (cell.span == Cell::Span::kWideRight) return utf8_ ? Glyph{} : Of(' ');
  if (utf8_ && cell.text_size > 0) return {cell.Text(), false};
  return Of(cell.ch);
}

int GlyphSet::Columns(const Cell& cell) const {
  if (!utf8_) return 1;
  switch (cell.span) {
    case Cell::Span::kOne: return 1;
    case Cell::Span::kWideLeft: return 2;
    case Cell::Span::kWideRight: return 0;
  }
  return 1;
}

bool LocaleIsUtf8() {
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  // A locale that cannot be loaded counts as not UTF-8.
  if (locale == static_cast<locale_t>(0)) return false;
  const std::string_view codeset = nl_langinfo_l(CODESET, locale);
  // Compared before freelocale, since `codeset` points at text that may go with the locale.
  const bool utf8 = codeset == "UTF-8" || codeset == "utf8" || codeset == "UTF8";
  freelocale(locale);
  return utf8;
}

}  // namespace dubsort
