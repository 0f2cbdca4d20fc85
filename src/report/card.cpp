/*
 * Lays out a tape's folding card and has a loaded module draw it as PDF or SVG into a string.
 * MakeCard turns the plan into a Description, which keeps the texts, rows, sides and lines while
 * the module's plain structures point into them. It therefore has to stay alive and unchanged
 * until draw returns. Keep gathers the bytes the module hands back, and WhyNot puts a failed
 * outcome into words with the help of the same plan. Card measures are in millimetres until Box
 * and Line turn them into points.
 */
#include "report/card.h"

#include <array>
#include <vector>

#include "console/ascii.h"
#include "console/cp437.h"
#include "modules/card/card_module.h"
#include "modules/module_loader.h"

namespace dubsort {
namespace {

// An inch has 72 points and 25.4 mm, so A4's width of 210 mm comes to about 595.3 points.
constexpr double kPointsPerMillimetre = 72 / 25.4;

struct Paper {
  double width, height;  // in millimetres
};
constexpr Paper kA4{210, 297};
constexpr Paper kLetter{215.9, 279.4};

// The unfolded card, 4 inches square. Its panels from the left: the front,
// the spine, the flap, and the tuck flap, which takes the rest.
constexpr double kCardSide = 101.6;
constexpr double kFrontWidth = 63.5;
constexpr double kSpineWidth = 12.7;
constexpr double kFlapWidth = 15.9;
// Measured from the card's left edge: 63.5, 76.2 and 92.1 mm, which leaves 9.5 mm for the tuck
// flap.
constexpr std::array kFolds = {kFrontWidth, kFrontWidth + kSpineWidth, kFrontWidth + kSpineWidth + kFlapWidth};

// Text keeps clear of the folds and the edges, which a knife or a fold may
// not meet exactly.
constexpr double kFrontMargin = 3;
constexpr double kSpineMargin = 1.5;  // across the spine; along it, the front's margin

// Crop marks stand off the corners, so that none is left on the cut card.
constexpr double kCropGap = 3;
constexpr double kCropLength = 5;

constexpr const char* kFontFamily = "DejaVu Sans";
constexpr std::string_view kDefaultTitle = "Mixtape";

// The card's texts, kept for as long as the module's description points at them.
struct RowText {
  std::string number, name, time;
};

struct SideText {
  std::string heading;
  std::vector<RowText> tracks;
  RowText total;
};

std::vector<SideText> SideTexts(const TapePlan& plan) {
  std::vector<SideText> sides;
  for (const PlanSide& side : plan.sides) {
    SideText& text = sides.emplace_back();
    text.heading = side.name;
    for (const PlanTrack& track : side.tracks) {
      text.tracks.push_back({std::to_string(track.number), PrintableUtf8(TitleLine(track.details)),
                             ShownLength(track)});
    }
    text.total = {"", "Total running time", MinutesSeconds(side.total)};
  }
  return sides;
}

// The row borrows the text's characters, so the RowText must neither move nor change while the row
// is in use.
DubsortCardRow Row(const RowText& text) { return {text.number.c_str(), text.name.c_str(), text.time.c_str()}; }

DubsortCardBox Box(double left, double top, double width, double height) {
  return {left * kPointsPerMillimetre, top * kPointsPerMillimetre, width * kPointsPerMillimetre,
          height * kPointsPerMillimetre};
}

DubsortCardLine Line(double x1, double y1, double x2, double y2, bool dashed) {
  return {x1 * kPointsPerMillimetre, y1 * kPointsPerMillimetre, x2 * kPointsPerMillimetre,
          y2 * kPointsPerMillimetre, dashed ? 1 : 0};
}

// The fold lines across the card, then two marks at each corner, each
// going on from one of the corner's edges.
std::vector<DubsortCardLine> Lines(double left, double top) {
  std::vector<DubsortCardLine> lines;
  for (double fold : kFolds) lines.push_back(Line(left + fold, top, left + fold, top + kCardSide, true));
  for (double x : {left, left + kCardSide}) {
    for (double y : {top, top + kCardSide}) {
      // x is a copy of left or of the right edge, so the comparison is exact. Marks point away
      // from the card: with left at 54.2 mm, the horizontal one runs from 51.2 to 46.2 mm.
      const double out_x = x == left ? -1 : 1;
      const double out_y = y == top ? -1 : 1;
      lines.push_back(Line(x + out_x * kCropGap, y, x + out_x * (kCropGap + kCropLength), y, false));
      lines.push_back(Line(x, y + out_y * kCropGap, x, y + out_y * (kCropGap + kCropLength), false));
    }
  }
  return lines;
}

// The module's description of the card, with the texts it points at.
class Description {
 public:
  // texts_ is complete before the first c_str() is taken from it, and nothing is added to it
  // afterwards.
  Description(const TapePlan& plan, std::string_view title, CardPaper paper, CardFormat format)
      : title_(PrintableUtf8(title.empty() ? kDefaultTitle : title)), texts_(SideTexts(plan)) {
    rows_.reserve(texts_.size());
    for (const SideText& text : texts_) {
      std::vector<DubsortCardRow>& rows = rows_.emplace_back();
      for (const RowText& row : text.tracks) rows.push_back(Row(row));
      // rows.data() is taken once the side's rows are all in, as a further push_back could move
      // them.
      sides_.push_back({text.heading.c_str(), rows.data(), rows.size(), Row(text.total)});
    }
    const Paper page = paper == CardPaper::kLetter ? kLetter : kA4;
    // Centres the card on the page: on A4 it starts 54.2 mm from the left and 97.7 mm from the
    // top.
    const double left = (page.width - kCardSide) / 2;
    const double top = (page.height - kCardSide) / 2;
    lines_ = Lines(left, top);
    // The margins come off both sides of a box, which leaves the front 57.5 mm and the spine 9.7
    // mm of width, both 95.6 mm high.
    card_ = {format == CardFormat::kSvg ? DUBSORT_CARD_SVG : DUBSORT_CARD_PDF,
             page.width * kPointsPerMillimetre,
             page.height * kPointsPerMillimetre,
             kFontFamily,
             title_.c_str(),
             Box(left + kFrontMargin, top + kFrontMargin, kFrontWidth - 2 * kFrontMargin, kCardSide - 2 * kFrontMargin),
             Box(left + kFrontWidth + kSpineMargin, top + kFrontMargin, kSpineWidth - 2 * kSpineMargin,
                 kCardSide - 2 * kFrontMargin),
             sides_.data(),
             sides_.size(),
             lines_.data(),
             lines_.size()};
  }
  // A copy's card_ would still point into the texts and vectors of the first object.
  Description(const Description&) = delete;
  Description& operator=(const Description&) = delete;

  const DubsortCard& card() const { return card_; }

 private:
  std::string title_;
  std::vector<SideText> texts_;
  std::vector<std::vector<DubsortCardRow>> rows_;
  std::vector<DubsortCardSide> sides_;
  std::vector<DubsortCardLine> lines_;
  DubsortCard card_{};
};

// Takes the module's bytes into a string.
int Keep(void* closure, const unsigned char* bytes, std::size_t length) {
  // An exception must not travel out through the module that calls this back, so a failed append
  // becomes a 0.
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes), length);
    return 1;
  } catch (...) {
    return 0;
  }
}

std::string EvenAtTheSmallest() { return ", even at " + std::to_string(DUBSORT_CARD_SMALLEST_SIZE) + " pt"; }

std::string WhyNot(const DubsortCardOutcome& outcome, const TapePlan& plan) {
  switch (outcome.status) {
    case DUBSORT_CARD_TITLE_TOO_LONG:
      return "the title does not fit the front" + EvenAtTheSmallest();
    case DUBSORT_CARD_SPINE_TOO_LONG:
      return "the title does not fit the spine" + EvenAtTheSmallest();
    case DUBSORT_CARD_LISTS_TOO_LONG: {
      const PlanSide& side = plan.sides.at(outcome.side);
      // A row past the last track stands for the total: with 5 tracks, row 4 names the fifth track
      // and row 5 the running time.
      const std::string from = outcome.row < side.tracks.size()
                                   ? side.name + "'s track " + std::to_string(side.tracks[outcome.row].number)
                                   : side.name + "'s running time";
      return "the front has no room from " + from + " on" + EvenAtTheSmallest() + " over two columns";
    }
    case DUBSORT_CARD_NOT_UTF8:
      return "a text for the card is not UTF-8";
    case DUBSORT_CARD_NOT_KEPT:
      return "out of memory";
    default:
      return std::string("cairo: ") + (outcome.detail ? outcome.detail : "unknown error");
  }
}

constexpr ModuleName kCardModule = {"card", "cairo and pango", "libcairo2-dev libpango1.0-dev", DUBSORT_CARD_ABI};

}  // namespace

std::optional<CardFormat> CardFormatOf(std::string_view file) {
  if (EndsWithIgnoringCase(file, ".pdf")) return CardFormat::kPdf;
  if (EndsWithIgnoringCase(file, ".svg")) return CardFormat::kSvg;
  return std::nullopt;
}

std::string CardUnavailable() {
  std::string reason;
  return LoadModuleTable<DubsortCardModule>(kCardModule, reason) ? std::string() : reason;
}

Card MakeCard(const TapePlan& plan, std::string_view title, CardPaper paper, CardFormat format) {
  Card card;
  const auto* module = LoadModuleTable<DubsortCardModule>(kCardModule, card.error);
  if (!module) {
    // Tells a module that could not be loaded from a drawing that failed, as error is filled in
    // both cases.
    card.without_module = true;
    return card;
  }
  const Description description(plan, title, paper, format);
  DubsortCardOutcome outcome{};
  module->draw(&description.card(), Keep, &card.document, &outcome);
  if (outcome.status != DUBSORT_CARD_DONE) {
    // Some bytes may have come in before the failure; a card with a drawing error is returned
    // without a document.
    card.document.clear();
    card.error = WhyNot(outcome, plan);
  }
  return card;
}

}  // namespace dubsort
