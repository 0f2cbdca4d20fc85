// The J-card: what pdftotext reads from it and where, where pdftoppm finds
// its ink, and what an XML parser reads from its SVG. Every plan and every
// document is made at test time.
#include "report/card.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/card_plans.h"
#include "support/temp_folder.h"

#ifdef DUBSORT_TEST_PUGIXML
#include <pugixml.hpp>
#endif

namespace dubsort::testing {
namespace {

constexpr double kMillimetresPerInch = 25.4;

// The card's lines as the front shows them, in order, each with its blanks
// reduced to one space.
std::vector<std::string> ExpectedLines(const TapePlan& plan) {
  std::vector<std::string> lines;
  for (const PlanSide& side : plan.sides) {
    lines.push_back(side.name);
    for (const PlanTrack& track : side.tracks) {
      lines.push_back(std::to_string(track.number) + " " + track.details.artist + " - " + track.details.title + " " +
                      MinutesSeconds(track.length));
    }
    lines.push_back("Total running time " + MinutesSeconds(side.total));
  }
  return lines;
}

std::string OneSpaced(const std::string& text) {
  std::string spaced;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\f';
    if (!blank) spaced += c;
    else if (!spaced.empty() && spaced.back() != ' ') spaced += ' ';
  }
  return spaced;
}

// Every expected line appears in `text`, each after the one before.
void ExpectLinesInOrder(const std::string& text, const std::vector<std::string>& lines) {
  const std::string spaced = OneSpaced(text);
  std::size_t from = 0;
  for (const std::string& line : lines) {
    const std::size_t at = spaced.find(line, from);
    ASSERT_NE(at, std::string::npos) << "\"" << line << "\" missing after position " << from << " of: " << spaced;
    from = at + line.size();
  }
}

bool Have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// What `command` writes on its standard output; nothing when it fails.
std::optional<std::string> Output(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return output;
}

// What a poppler tool says of `pdf`: "TOOL FILE AFTER".
std::optional<std::string> OfPdf(const std::string& pdf, const std::string& tool, const std::string& after = "") {
  TempFolder folder;
  WriteFile(folder / "card.pdf", pdf);
  return Output(tool + " " + (folder / "card.pdf") + " " + after);
}

// A word of the page as pdftotext -bbox finds it, in points from the top left.
struct Word {
  std::string text;
  double left, top, right, bottom;
};

std::vector<Word> Words(const std::string& bbox_html) {
  std::vector<Word> words;
  for (std::size_t at = 0; (at = bbox_html.find("<word ", at)) != std::string::npos;) {
    Word word;
    int text_at = 0;
    if (std::sscanf(bbox_html.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%n",
                    &word.left, &word.top, &word.right, &word.bottom, &text_at) != 4 || text_at == 0) {
      break;
    }
    at += static_cast<std::size_t>(text_at);
    const std::size_t end = bbox_html.find("</word>", at);
    word.text = bbox_html.substr(at, end - at);
    words.push_back(word);
  }
  return words;
}

const Word* Find(const std::vector<Word>& words, const std::string& text) {
  const auto word = std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.text == text; });
  return word == words.end() ? nullptr : &*word;
}

// Wider than any track number the cards here show.
constexpr double kWidestNumber = 15;

// A word's height in pdftotext's boxes is the font's ascent and descent:
// 1.164 of its size in DejaVu Sans.
constexpr double kDejaVuLineHeight = 1.164;

// The rendered page: one byte per pixel, 0 black to 255 white.
struct Page {
  int width = 0, height = 0;
  std::string pixels;
  unsigned char At(int x, int y) const { return static_cast<unsigned char>(pixels[std::size_t(y) * width + x]); }
};

// A binary PGM as pdftoppm writes it: "P5", width, height, 255, one blank,
// then the pixels.
std::optional<Page> ReadPgm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  Page page;
  int most = 0;
  if (!(in >> magic >> page.width >> page.height >> most) || magic != "P5" || most != 255) return std::nullopt;
  in.get();
  page.pixels.assign(std::istreambuf_iterator<char>(in), {});
  if (page.pixels.size() != std::size_t(page.width) * page.height) return std::nullopt;
  return page;
}

struct Rect {
  double left, top, right, bottom;
  bool Holds(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The card as it is to be printed, in millimetres from the page's top left:
// 101.6 mm square in the middle of the page; from the left the front
// (63.5 mm), the spine (12.7 mm), the flap (15.9 mm) and the tuck flap.
struct CardGeometry {
  static constexpr double kSide = 101.6;
  static constexpr double kFolds[] = {63.5, 76.2, 92.1};
  double left, top;

  CardGeometry(double page_width, double page_height)
      : left((page_width - kSide) / 2), top((page_height - kSide) / 2) {}
  // A panel less a millimetre at each edge, which text keeps clear of.
  Rect Panel(double from, double to) const { return {left + from + 1, top + 1, left + to - 1, top + kSide - 1}; }
  Rect Front() const { return Panel(0, kFolds[0]); }
  Rect Spine() const { return Panel(kFolds[0], kFolds[1]); }
  std::vector<Rect> Folds() const {
    std::vector<Rect> folds;
    for (double fold : kFolds) folds.push_back({left + fold - 0.5, top - 0.5, left + fold + 0.5, top + kSide + 0.5});
    return folds;
  }
  // At each corner, a mark 2 to 9 mm out from it along each of its edges.
  std::vector<Rect> CropMarks() const {
    std::vector<Rect> marks;
    for (double x : {left, left + kSide}) {
      for (double y : {top, top + kSide}) {
        const double out_x = x == left ? -1 : 1, out_y = y == top ? -1 : 1;
        marks.push_back({std::min(x + 2 * out_x, x + 9 * out_x), y - 0.5, std::max(x + 2 * out_x, x + 9 * out_x), y + 0.5});
        marks.push_back({x - 0.5, std::min(y + 2 * out_y, y + 9 * out_y), x + 0.5, std::max(y + 2 * out_y, y + 9 * out_y)});
      }
    }
    return marks;
  }
};

constexpr int kDotsPerInch = 100;

// Ink only inside the front and the spine, on the fold lines and on the
// crop marks; and some of it in each of them.
void ExpectInkInItsPlaces(const Page& page, const CardGeometry& card) {
  std::vector<Rect> places = {card.Front(), card.Spine()};
  for (const std::vector<Rect>& more : {card.Folds(), card.CropMarks()}) places.insert(places.end(), more.begin(), more.end());
  std::vector<int> inked(places.size(), 0);
  int strays = 0;
  std::string first_stray;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (page.At(x, y) >= 250) continue;
      const double mm_x = (x + 0.5) * kMillimetresPerInch / kDotsPerInch;
      const double mm_y = (y + 0.5) * kMillimetresPerInch / kDotsPerInch;
      const auto place = std::find_if(places.begin(), places.end(), [&](const Rect& r) { return r.Holds(mm_x, mm_y); });
      if (place != places.end()) {
        ++inked[std::size_t(place - places.begin())];
      } else if (strays++ == 0) {
        first_stray = std::to_string(mm_x - card.left) + " mm, " + std::to_string(mm_y - card.top) + " mm";
      }
    }
  }
  EXPECT_EQ(strays, 0) << "ink outside the panels, the first at " << first_stray << " from the card's top left";
  for (std::size_t i = 0; i < places.size(); ++i) EXPECT_GT(inked[i], 0) << "no ink in place " << i;
}

struct PaperSize {
  CardPaper paper;
  double width, height;  // in millimetres
};
constexpr PaperSize kA4{CardPaper::kA4, 210, 297};
constexpr PaperSize kLetter{CardPaper::kLetter, 215.9, 279.4};

struct ListCase {
  const char* what;
  int side_one, side_two;
  const char* artist;
  PaperSize paper;
  double smallest_size, largest_size;  // of the lists, in points
  int columns;
};

const ListCase kListCases[] = {
    {"a short tape", 5, 4, "The Examples", kA4, 9, 9, 1},
    {"on US Letter", 5, 4, "The Examples", kLetter, 9, 9, 1},
    {"too many tracks for 9 pt", 12, 12, "The Examples", kA4, 6, 8.5, 1},
    {"too many tracks for one column", 22, 22, "Band", kA4, 6, 9, 2},
};

// The columns of the lists, left to right, by the right edge of the track
// numbers, which are right-aligned in each.
std::vector<double> NumberColumns(const std::vector<Word>& words, int track_count) {
  std::vector<double> columns;
  for (int n = 1; n <= track_count; ++n) {
    const Word* number = Find(words, std::to_string(n));
    if (number == nullptr) continue;
    const auto same = [&](double edge) { return std::abs(edge - number->right) < 1; };
    if (std::none_of(columns.begin(), columns.end(), same)) columns.push_back(number->right);
  }
  std::sort(columns.begin(), columns.end());
  return columns;
}

// Each side's heading, its tracks and its total, side one first, every one
// clear below the one before in its column, or in a column further right.
void ExpectRowsInOrder(const std::vector<Word>& words, const TapePlan& plan, const std::vector<double>& columns) {
  std::vector<std::string> order;
  for (const PlanSide& side : plan.sides) {
    order.push_back(side.name.substr(side.name.find(' ') + 1));  // "ONE": "SIDE" is in both
    for (const PlanTrack& track : side.tracks) order.push_back(std::to_string(track.number));
    order.push_back(MinutesSeconds(side.total));
  }
  const auto place = [&](const Word& word) {
    const auto column = std::upper_bound(columns.begin(), columns.end(), word.left + kWidestNumber);
    return std::pair(column - columns.begin(), word.top);
  };
  const Word* before = nullptr;
  for (const std::string& text : order) {
    const Word* word = Find(words, text);
    ASSERT_NE(word, nullptr) << text;
    if (before && place(*before).first == place(*word).first) {
      EXPECT_GE(word->top, before->bottom - 0.01) << text << " below " << before->text;
    } else if (before) {
      EXPECT_LT(place(*before).first, place(*word).first) << text << " in a column after " << before->text;
    }
    before = word;
  }
}

// The page as pdftoppm renders it in grey.
std::optional<Page> Render(const std::string& pdf) {
  TempFolder folder;
  WriteFile(folder / "card.pdf", pdf);
  if (!Output("pdftoppm -r " + std::to_string(kDotsPerInch) + " -gray -singlefile " + (folder / "card.pdf") + " " +
              (folder / "page"))) {
    return std::nullopt;
  }
  std::ifstream in(folder / "page.pgm", std::ios::binary);
  return ReadPgm(std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(CardPdf, EveryTrackInSideOrderWithTheTotalsInsideTheFront) {
  if (!Have("pdftotext") || !Have("pdftoppm")) GTEST_SKIP() << "needs pdftotext and pdftoppm (Debian: poppler-utils)";
  for (const ListCase& c : kListCases) {
    SCOPED_TRACE(c.what);
    const TapePlan plan = CardPlan(c.side_one, c.side_two, c.artist);
    const Card card = MakeCard(plan, "Summer Drive", c.paper.paper, CardFormat::kPdf);
    if (card.without_module) GTEST_SKIP() << card.error;
    ASSERT_EQ(card.error, "");

    // The text in the order it is drawn: the title on the front and on the
    // spine, then the lists row by row, every row whole.
    const std::optional<std::string> text = OfPdf(card.document, "pdftotext -raw", "-");
    ASSERT_TRUE(text);
    std::vector<std::string> lines = ExpectedLines(plan);
    lines.insert(lines.begin(), {"Summer Drive", "Summer Drive"});
    ExpectLinesInOrder(*text, lines);

    // Where the words are, and each title at the lists' one size.
    const std::optional<std::string> bbox = OfPdf(card.document, "pdftotext -bbox", "-");
    ASSERT_TRUE(bbox);
    const std::vector<Word> words = Words(*bbox);
    const std::vector<double> columns = NumberColumns(words, c.side_one + c.side_two);
    EXPECT_EQ(static_cast<int>(columns.size()), c.columns);
    ExpectRowsInOrder(words, plan, columns);
    for (int n = 1; n <= c.side_one + c.side_two; ++n) {
      const Word* title = Find(words, Song(n));
      ASSERT_NE(title, nullptr) << n;
      const double size = (title->bottom - title->top) / kDejaVuLineHeight;
      EXPECT_GE(size, c.smallest_size - 0.05) << Song(n);
      EXPECT_LE(size, c.largest_size + 0.05) << Song(n);
    }

    // The page, the size of the paper, with the ink in its places.
    const std::optional<Page> page = Render(card.document);
    ASSERT_TRUE(page);
    EXPECT_NEAR(page->width, c.paper.width / kMillimetresPerInch * kDotsPerInch, 1);
    EXPECT_NEAR(page->height, c.paper.height / kMillimetresPerInch * kDotsPerInch, 1);
    ExpectInkInItsPlaces(*page, CardGeometry(c.paper.width, c.paper.height));
  }
}

TEST(CardPdf, TheFontsAreDejaVuSansEmbedded) {
  if (!Have("pdffonts")) GTEST_SKIP() << "needs pdffonts (Debian: poppler-utils)";
  const Card card = MakeCard(CardPlan(2, 2, "The Examples"), "", CardPaper::kA4, CardFormat::kPdf);
  if (card.without_module) GTEST_SKIP() << card.error;
  const std::optional<std::string> fonts = OfPdf(card.document, "pdffonts");
  ASSERT_TRUE(fonts);
  EXPECT_NE(fonts->find("DejaVuSans "), std::string::npos) << *fonts;
  EXPECT_NE(fonts->find("DejaVuSans-Bold "), std::string::npos) << *fonts;
}

TEST(CardPdf, WithoutATitleTheCardIsAMixtape) {
  if (!Have("pdftotext")) GTEST_SKIP() << "needs pdftotext (Debian: poppler-utils)";
  const Card card = MakeCard(CardPlan(1, 1, "The Examples"), "", CardPaper::kA4, CardFormat::kPdf);
  if (card.without_module) GTEST_SKIP() << card.error;
  const std::optional<std::string> text = OfPdf(card.document, "pdftotext -raw", "-");
  ASSERT_TRUE(text);
  ExpectLinesInOrder(*text, {"Mixtape", "Mixtape", "SIDE ONE"});
}

// A text that cannot be set whole is never cut: the card is refused, and
// the refusal says what does not fit.
TEST(CardPdf, TextThatDoesNotFitIsRefusedByName) {
  std::string long_title;
  while (long_title.size() < 280) long_title += "Summer ";
  const std::string longer_title = long_title + long_title + long_title + long_title;
  const TapePlan too_many = CardPlan(60, 60, "Band");
  // Where the lists stop depends on the font; it is a track of one side or
  // the other, never the first one: some of them did fit.
  std::vector<std::string> no_room;
  for (const PlanSide& side : too_many.sides) {
    for (const PlanTrack& track : side.tracks) {
      if (track.number == 1) continue;
      no_room.push_back("the front has no room from " + side.name + "'s track " + std::to_string(track.number) +
                        " on, even at 6 pt over two columns");
    }
  }
  struct Refusal {
    const char* what;
    TapePlan plan;
    std::string title;
    std::vector<std::string> errors;  // one of them
  };
  const Refusal refusals[] = {
      {"more tracks than two columns of 6 pt hold", too_many, "Summer Drive", no_room},
      {"a title longer than the spine", CardPlan(5, 4, "Band"), long_title, {"the title does not fit the spine, even at 6 pt"}},
      {"a title longer than a quarter of the front", CardPlan(5, 4, "Band"), longer_title,
       {"the title does not fit the front, even at 6 pt"}},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    const Card card = MakeCard(r.plan, r.title, CardPaper::kA4, CardFormat::kPdf);
    if (card.without_module) GTEST_SKIP() << card.error;
    EXPECT_NE(std::find(r.errors.begin(), r.errors.end(), card.error), r.errors.end()) << card.error;
    EXPECT_EQ(card.document, "");
  }
}

// An environment variable set (or unset, for nullptr) for as long as it lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedVariable() {
    if (before_) setenv(name_, before_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

// fontconfig warns on standard error about a locale such as
// LC_CTYPE=UTF-8, and pango about text that is not UTF-8; none of it may
// reach the terminal, and a title's bad bytes and controls show as "?".
TEST(Card, NothingReachesStandardError) {
  const ScopedVariable fc_lang("FC_LANG", nullptr), all("LC_ALL", nullptr), ctype("LC_CTYPE", "UTF-8");
  TempFolder folder;
  const std::string errors = folder / "stderr";
  const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  const int saved = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  close(file);
  const Card card = MakeCard(CardPlan(2, 2, "Bad \xff\x1b[31m"), "Bad \xc3 title", CardPaper::kA4, CardFormat::kPdf);
  dup2(saved, STDERR_FILENO);
  close(saved);
  if (card.without_module) GTEST_SKIP() << card.error;
  std::ifstream in(errors);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
  ASSERT_EQ(card.error, "");
  if (!Have("pdftotext")) return;
  const std::optional<std::string> text = OfPdf(card.document, "pdftotext -raw", "-");
  ASSERT_TRUE(text);
  ExpectLinesInOrder(*text, {"Bad ? title", "1 Bad ??[31m - Song01"});
}

TEST(CardSvg, ParsesAndHoldsTheSameText) {
#ifndef DUBSORT_TEST_PUGIXML
  GTEST_SKIP() << "built without pugixml (Debian: libpugixml-dev)";
#else
  const TapePlan plan = CardPlan(5, 4, "The <Examples> & Co");
  const Card card = MakeCard(plan, "Summer & Winter", CardPaper::kLetter, CardFormat::kSvg);
  if (card.without_module) GTEST_SKIP() << card.error;
  ASSERT_EQ(card.error, "");
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(card.document.data(), card.document.size());
  ASSERT_TRUE(parsed) << parsed.description();
  const pugi::xml_node svg = document.child("svg");
  ASSERT_TRUE(svg);
  // The page is US Letter, in points.
  for (const auto& [name, points] : {std::pair("width", 612.0), std::pair("height", 792.0)}) {
    const std::string length = svg.attribute(name).value();
    ASSERT_TRUE(length.ends_with("pt")) << length;
    EXPECT_NEAR(std::stod(length), points, 0.01) << name;
  }
  EXPECT_EQ(std::string(svg.child_value("title")), "Summer & Winter");
  ExpectLinesInOrder(svg.child_value("desc"), ExpectedLines(plan));
  // The text itself is drawn, as glyph outlines.
  EXPECT_GT(document.select_nodes("//use").size(), 100u);
#endif
}

TEST(CardFormatOf, TheFileEndingNamesTheFormat) {
  EXPECT_EQ(CardFormatOf("card.pdf"), CardFormat::kPdf);
  EXPECT_EQ(CardFormatOf("/tmp/Card.PDF"), CardFormat::kPdf);
  EXPECT_EQ(CardFormatOf("card.svg"), CardFormat::kSvg);
  EXPECT_EQ(CardFormatOf("card.Svg"), CardFormat::kSvg);
  EXPECT_EQ(CardFormatOf("card.ps"), std::nullopt);
  EXPECT_EQ(CardFormatOf("card.pdf.txt"), std::nullopt);
  EXPECT_EQ(CardFormatOf("pdf"), std::nullopt);
}

}  // namespace
}  // namespace dubsort::testing
