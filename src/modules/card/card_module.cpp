#include "modules/card/card_module.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fcntl.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sizes in points.
constexpr double kSmallestSize = DUBSORT_CARD_SMALLEST_SIZE;
constexpr double kSizeStep = 0.5;
constexpr double kTitleSize = 14;
constexpr double kSpineSize = 11;
constexpr double kListSize = 9;
constexpr double kBelowTitle = 9;
constexpr int kMostColumns = 2;
constexpr double kColumnGap = 8;
constexpr double kFoldGrey = 0.55;
constexpr double kLineWidth = 0.5;
constexpr double kDash = 2;

template <typename T>
struct Unref {
  void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObject = std::unique_ptr<T, Unref<T>>;
using Layout = GObject<PangoLayout>;

struct CairoDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// Pango and GLib warn on standard error, and fontconfig prints its own
// warnings there with no way to turn them off (a locale such as
// LC_CTYPE=UTF-8 is enough for one). The program is one thread and writes
// nothing while a card is drawn, so for that time standard error is
// /dev/null; the descriptor is put back as it was, closed if it was closed.
class QuietStandardError {
 public:
  QuietStandardError() {
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ < 0 && errno != EBADF) return;
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) {
      if (saved_ >= 0) close(saved_);
      return;
    }
    if (null != STDERR_FILENO) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
    quiet_ = true;
  }
  ~QuietStandardError() {
    if (!quiet_) return;
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    } else {
      close(STDERR_FILENO);
    }
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
  bool quiet_ = false;
};

double Width(PangoLayout* layout) {
  int width = 0;
  pango_layout_get_size(layout, &width, nullptr);
  return static_cast<double>(width) / PANGO_SCALE;
}

double Height(PangoLayout* layout) {
  int height = 0;
  pango_layout_get_size(layout, nullptr, &height);
  return static_cast<double>(height) / PANGO_SCALE;
}

// Lays out texts in one family, from a font map of its own that goes with
// it. Metrics are unhinted, so that a text measures the same on every
// surface and at every angle.
class Typesetter {
 public:
  explicit Typesetter(const char* family)
      : map_(pango_cairo_font_map_new()), context_(pango_font_map_create_context(map_.get())), family_(family) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context_.get(), options);
    cairo_font_options_destroy(options);
  }

  // `text` at `size` points, wrapped at `width` (not at all when it is 0).
  Layout Set(const char* text, double size, bool bold, double width = 0,
             PangoAlignment alignment = PANGO_ALIGN_LEFT) const {
    Layout layout(pango_layout_new(context_.get()));
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, family_);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    if (width > 0) {
      pango_layout_set_width(layout.get(), static_cast<int>(std::floor(width * PANGO_SCALE)));
      pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout.get(), alignment);
    pango_layout_set_text(layout.get(), text, -1);
    return layout;
  }

 private:
  GObject<PangoFontMap> map_;
  GObject<PangoContext> context_;
  const char* family_;
};

// The sizes to try, largest first, down to the smallest.
std::vector<double> Sizes(double largest) {
  std::vector<double> sizes;
  for (double size = largest; size >= kSmallestSize; size -= kSizeStep) sizes.push_back(size);
  return sizes;
}

// `text` centred over `width` at the largest size that keeps it within
// `height`; nothing when even the smallest does not.
Layout FitTitle(const Typesetter& type, const char* text, double largest, double width, double height) {
  for (double size : Sizes(largest)) {
    Layout layout = type.Set(text, size, true, width, PANGO_ALIGN_CENTER);
    if (Height(layout.get()) <= height) return layout;
  }
  return nullptr;
}

// A heading, a track or a side's total: what goes into a column, in order.
struct Entry {
  static constexpr std::size_t kHeading = static_cast<std::size_t>(-1);
  std::size_t side = 0;
  std::size_t row = kHeading;  // a track's index, or the side's track count for its total
  const char* text = nullptr;  // the heading or the row's name
  bool bold = false;
  double space_above = 0;      // unless it starts a column
  Layout number, name, time;   // a heading has only its name
  double height = 0;
  double x = 0, y = 0;         // where its top left goes
};

// The lists set at one size over some columns, or where they stop fitting.
struct Lists {
  std::vector<Entry> entries;
  double column_width = 0;
  double number_width = 0;              // the numbers end there, from a column's left
  double name_left = 0;                 // the names start there
  std::optional<std::size_t> overflow;  // the first entry without room
};

std::vector<Entry> ListEntries(const DubsortCard& card, double size) {
  std::vector<Entry> entries;
  const auto add = [&](std::size_t side, std::size_t row, const char* text, bool bold) {
    Entry& entry = entries.emplace_back();
    entry.side = side;
    entry.row = row;
    entry.text = text;
    entry.bold = bold;
  };
  for (std::size_t s = 0; s < card.side_count; ++s) {
    const DubsortCardSide& side = card.sides[s];
    add(s, Entry::kHeading, side.heading, true);
    if (s > 0) entries.back().space_above = size;
    for (std::size_t r = 0; r < side.track_count; ++r) add(s, r, side.tracks[r].name, false);
    add(s, side.track_count, side.total.name, true);
  }
  return entries;
}

const DubsortCardRow& RowOf(const DubsortCard& card, const Entry& entry) {
  const DubsortCardSide& side = card.sides[entry.side];
  return entry.row == side.track_count ? side.total : side.tracks[entry.row];
}

// Each row is its number right-aligned, its name, wrapped where it would
// reach the time, and its time right-aligned at the column's edge.
void SetEntries(const Typesetter& type, const DubsortCard& card, Lists& lists, double size) {
  for (Entry& entry : lists.entries) {
    if (entry.row == Entry::kHeading) continue;
    const DubsortCardRow& row = RowOf(card, entry);
    entry.number = type.Set(row.number, size, entry.bold);
    entry.time = type.Set(row.time, size, entry.bold);
    lists.number_width = std::max(lists.number_width, Width(entry.number.get()));
  }
  const double gap = size / 2;
  lists.name_left = lists.number_width + gap;
  for (Entry& entry : lists.entries) {
    if (entry.row == Entry::kHeading) {
      entry.name = type.Set(entry.text, size, true, lists.column_width);
      entry.height = Height(entry.name.get());
      continue;
    }
    const double name_width = lists.column_width - lists.name_left - gap - Width(entry.time.get());
    // A column too narrow for a name of two letters is too narrow for the lists.
    if (name_width < 2 * size) {
      lists.overflow = 0;
      return;
    }
    entry.name = type.Set(entry.text, size, entry.bold, name_width);
    entry.height = std::max({Height(entry.name.get()), Height(entry.number.get()), Height(entry.time.get())});
  }
}

// Top to bottom, then on in the next column. A heading goes with the row
// under it, and the space between the sides is left out at a column's top.
// A later side starts the next column when all of it fits there, so that
// over two columns side one is on the left and side two on the right
// wherever they can be.
void Place(Lists& lists, const DubsortCardBox& box, int columns) {
  const double bottom = box.top + box.height;
  std::vector<double> rest(lists.entries.size() + 1, 0);  // the height of the entries from each on
  for (std::size_t i = lists.entries.size(); i-- > 0;) rest[i] = rest[i + 1] + lists.entries[i].height;
  int column = 0;
  double y = box.top;
  bool column_top = true;
  for (std::size_t i = 0; i < lists.entries.size(); ++i) {
    Entry& entry = lists.entries[i];
    const bool heading = entry.row == Entry::kHeading;
    const double kept = heading ? lists.entries[i + 1].height : 0;
    const auto fits = [&] { return y + (column_top ? 0 : entry.space_above) + entry.height + kept <= bottom; };
    const bool side_to_itself = heading && column + 1 < columns && rest[i] <= box.height;
    if ((!fits() || side_to_itself) && !column_top && ++column < columns) {
      y = box.top;
      column_top = true;
    }
    if (!fits()) {
      lists.overflow = i;
      return;
    }
    if (!column_top) y += entry.space_above;
    entry.x = box.left + column * (lists.column_width + kColumnGap);
    entry.y = y;
    y += entry.height;
    column_top = false;
  }
}

Lists SetLists(const Typesetter& type, const DubsortCard& card, const DubsortCardBox& box, double size,
               int columns) {
  Lists lists;
  lists.entries = ListEntries(card, size);
  lists.column_width = (box.width - (columns - 1) * kColumnGap) / columns;
  SetEntries(type, card, lists, size);
  if (!lists.overflow) Place(lists, box, columns);
  return lists;
}

// The largest size in one column that holds the lists, else in two; else
// the smallest size in two columns, with the entry that did not fit.
Lists FitLists(const Typesetter& type, const DubsortCard& card, const DubsortCardBox& box) {
  Lists lists;
  for (int columns = 1; columns <= kMostColumns; ++columns) {
    for (double size : Sizes(kListSize)) {
      lists = SetLists(type, card, box, size, columns);
      if (!lists.overflow) return lists;
    }
  }
  return lists;
}

void Show(cairo_t* cr, PangoLayout* layout, double x, double y) {
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
}

void DrawLists(cairo_t* cr, const Lists& lists) {
  for (const Entry& entry : lists.entries) {
    if (entry.row == Entry::kHeading) {
      Show(cr, entry.name.get(), entry.x, entry.y);
      continue;
    }
    Show(cr, entry.number.get(), entry.x + lists.number_width - Width(entry.number.get()), entry.y);
    Show(cr, entry.name.get(), entry.x + lists.name_left, entry.y);
    Show(cr, entry.time.get(), entry.x + lists.column_width - Width(entry.time.get()), entry.y);
  }
}

// Turned a quarter clockwise about the spine's top right corner, the title
// reads from top to bottom, centred both ways.
void DrawSpine(cairo_t* cr, const DubsortCardBox& spine, PangoLayout* title) {
  cairo_save(cr);
  cairo_translate(cr, spine.left + spine.width, spine.top);
  cairo_rotate(cr, std::numbers::pi / 2);
  Show(cr, title, 0, (spine.width - Height(title)) / 2);
  cairo_restore(cr);
}

void DrawLines(cairo_t* cr, const DubsortCard& card) {
  cairo_save(cr);
  cairo_set_line_width(cr, kLineWidth);
  for (std::size_t i = 0; i < card.line_count; ++i) {
    const DubsortCardLine& line = card.lines[i];
    const double grey = line.dashed ? kFoldGrey : 0;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_set_dash(cr, &kDash, line.dashed ? 1 : 0, 0);
    cairo_move_to(cr, line.x1, line.y1);
    cairo_line_to(cr, line.x2, line.y2);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

bool IsText(const char* text) { return text != nullptr && g_utf8_validate(text, -1, nullptr); }

bool IsRow(const DubsortCardRow& row) { return IsText(row.number) && IsText(row.name) && IsText(row.time); }

bool AllText(const DubsortCard& card) {
  if (!IsText(card.font_family) || !IsText(card.title)) return false;
  for (std::size_t s = 0; s < card.side_count; ++s) {
    const DubsortCardSide& side = card.sides[s];
    if (!IsText(side.heading) || !IsRow(side.total)) return false;
    if (!std::all_of(side.tracks, side.tracks + side.track_count, IsRow)) return false;
  }
  return true;
}

// The card's words as lines, for the SVG's description: cairo draws text as
// outlines, so this is what a search, a screen reader or a copy finds.
std::string CardWords(const DubsortCard& card) {
  const auto line = [](const DubsortCardRow& row) {
    std::string text = row.number;
    for (const char* part : {row.name, row.time}) {
      if (*part == '\0') continue;
      if (!text.empty()) text += "  ";
      text += part;
    }
    return text + "\n";
  };
  std::string words = std::string(card.title) + "\n";
  for (std::size_t s = 0; s < card.side_count; ++s) {
    const DubsortCardSide& side = card.sides[s];
    words += "\n" + std::string(side.heading) + "\n";
    for (std::size_t r = 0; r < side.track_count; ++r) words += line(side.tracks[r]);
    words += line(side.total);
  }
  return words;
}

// Text for an XML element; a control character, which XML cannot hold, is "?".
std::string XmlText(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '\n': escaped += c; break;
      default: escaped += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
  }
  return escaped;
}

// The SVG with the title and the words inside its root element, first.
std::string WithWords(std::string svg, const DubsortCard& card) {
  const std::size_t root = svg.find("<svg");
  const std::size_t end = root == std::string::npos ? root : svg.find('>', root);
  if (end == std::string::npos) return svg;
  return svg.insert(end + 1, "\n<title>" + XmlText(card.title) + "</title>\n<desc>" + XmlText(CardWords(card)) +
                                 "</desc>");
}

// Where cairo's bytes go: straight to the caller for PDF; kept for SVG,
// which gets its words before it is handed on.
struct Sink {
  DubsortCardWrite write;
  void* closure;
  std::string* kept;
  bool refused = false;
};

cairo_status_t Take(void* closure, const unsigned char* bytes, unsigned int length) {
  auto& sink = *static_cast<Sink*>(closure);
  if (sink.kept) {
    try {
      sink.kept->append(reinterpret_cast<const char*>(bytes), length);
    } catch (...) {
      return CAIRO_STATUS_NO_MEMORY;
    }
  } else if (!sink.write(sink.closure, bytes, length)) {
    sink.refused = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

DubsortCardOutcome Outcome(int status) { return {status, 0, 0, nullptr}; }

// The set card drawn on a page of its format, its bytes through `write`.
DubsortCardOutcome Render(const DubsortCard& card, PangoLayout* title, PangoLayout* spine, const Lists& lists,
                          DubsortCardWrite write, void* closure) {
  std::string svg;
  Sink sink{write, closure, card.format == DUBSORT_CARD_SVG ? &svg : nullptr};
  const std::unique_ptr<cairo_surface_t, CairoDestroy> surface(
      card.format == DUBSORT_CARD_SVG
          ? cairo_svg_surface_create_for_stream(Take, &sink, card.page_width, card.page_height)
          : cairo_pdf_surface_create_for_stream(Take, &sink, card.page_width, card.page_height));
  if (card.format != DUBSORT_CARD_SVG) {
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, card.title);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Dubsort");
  }
  {
    const std::unique_ptr<cairo_t, CairoDestroy> cr(cairo_create(surface.get()));
    DrawLines(cr.get(), card);
    Show(cr.get(), title, card.front.left, card.front.top);
    DrawSpine(cr.get(), card.spine, spine);
    DrawLists(cr.get(), lists);
  }
  cairo_surface_finish(surface.get());
  const cairo_status_t status = cairo_surface_status(surface.get());
  if (sink.refused) return Outcome(DUBSORT_CARD_NOT_KEPT);
  if (status != CAIRO_STATUS_SUCCESS) return {DUBSORT_CARD_CAIRO_FAILED, 0, 0, cairo_status_to_string(status)};
  if (sink.kept) {
    const std::string document = WithWords(std::move(svg), card);
    if (!write(closure, reinterpret_cast<const unsigned char*>(document.data()), document.size())) {
      return Outcome(DUBSORT_CARD_NOT_KEPT);
    }
  }
  return Outcome(DUBSORT_CARD_DONE);
}

// The title at the top of the front and along the spine, the lists under
// it on the front, each at the largest size that fits, then the drawing.
DubsortCardOutcome DrawCard(const DubsortCard& card, DubsortCardWrite write, void* closure) {
  if (!AllText(card)) return Outcome(DUBSORT_CARD_NOT_UTF8);
  QuietStandardError quiet;
  const Typesetter type(card.font_family);
  const DubsortCardBox& front = card.front;
  const Layout title = FitTitle(type, card.title, kTitleSize, front.width, front.height / 4);
  if (!title) return Outcome(DUBSORT_CARD_TITLE_TOO_LONG);
  const Layout spine = FitTitle(type, card.title, kSpineSize, card.spine.height, card.spine.width);
  if (!spine) return Outcome(DUBSORT_CARD_SPINE_TOO_LONG);
  const double lists_top = Height(title.get()) + kBelowTitle;
  const Lists lists =
      FitLists(type, card, {front.left, front.top + lists_top, front.width, front.height - lists_top});
  if (lists.overflow) {
    const Entry& entry = lists.entries[*lists.overflow];
    return {DUBSORT_CARD_LISTS_TOO_LONG, entry.side, entry.row == Entry::kHeading ? 0 : entry.row, nullptr};
  }
  return Render(card, title.get(), spine.get(), lists, write, closure);
}

void Draw(const DubsortCard* card, DubsortCardWrite write, void* closure, DubsortCardOutcome* outcome) {
  try {
    *outcome = DrawCard(*card, write, closure);
  } catch (...) {
    // Only an allocation can throw here, and nothing may cross to the caller.
    *outcome = {DUBSORT_CARD_CAIRO_FAILED, 0, 0, cairo_status_to_string(CAIRO_STATUS_NO_MEMORY)};
  }
}

}  // namespace

DUBSORT_MODULE_ENTRY const DubsortCardModule dubsort_module = {
    {DUBSORT_CARD_ABI, "cairo " CAIRO_VERSION_STRING ", pango " PANGO_VERSION_STRING}, Draw};
