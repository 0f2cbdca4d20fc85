// A track's title and artist as a source hands them over: any bytes, UTF-8
// or not. On the selection screen row 23 holds "Track  1: ", then one code
// page 437 cell per character, cut at column 80, or where Unicode is shown
// the characters themselves, cut by their width; the plan's text keeps the
// characters but writes no control character (layout controls included) at
// all; the JSON plan is always written, reads back and holds no raw DEL or
// C1 control.
//
// Input: the title, then a zero byte and the artist (no zero byte: no
// artist).
#include <cstdint>
#include <string>
#include <string_view>

#include "app/plan_file.h"
#include "console/cp437.h"
#include "console/screen_render.h"
#include "fuzz_check.h"
#include "report/plan.h"
#include "select/select.h"
#include "support/test_program.h"

#ifdef DUBSORT_TEST_JSON
#include <nlohmann/json.hpp>
#endif

namespace {

using namespace dubsort;

bool HasControlBytes(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // U+0080..U+009F, the C1 controls, are C2 80..C2 9F in UTF-8.
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<std::uint8_t>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

// One track of 4:05 with `details` on the selection screen, and ESC at once:
// the screen as first drawn.
void DrawSelection(testing::TestProgram& run, const TrackDetails& details) {
  ProgramState& s = run.state();
  s.TrackCount = 1;
  s.TrackMinutes[1] = 4;
  s.TrackSeconds[1] = 5;
  CreateArray(s.ListLines, 3);
  run.program.track_details[1] = details;
  run.RunStep(SelectTracks);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = input.find('\0');
  TrackDetails details;
  details.title = std::string(input.substr(0, zero));
  if (zero != std::string_view::npos) details.artist = std::string(input.substr(zero + 1));
  const std::string shown = details.artist.empty() ? details.title : details.artist + " - " + details.title;

  const std::string cells = Utf8TextToCp437(shown);
  const std::string printable = PrintableUtf8(shown);
  FUZZ_CHECK(cells.size() <= shown.size());
  FUZZ_CHECK(!HasControlBytes(printable));
  FUZZ_CHECK(PrintableUtf8(printable) == printable);
  FUZZ_CHECK(WithoutLayoutControls(printable) == printable);
  FUZZ_CHECK(Utf8TextToCp437(printable) == cells);

  testing::TestProgram run("\x1b");
  DrawSelection(run, details);
  ProgramState& s = run.state();
  const std::string row = testing::RowBytes(run.screen(), 23);
  if (details.title.empty()) {
    FUZZ_CHECK(row == std::string(80, ' '));
  } else {
    std::string expected = "Track  1: " + cells;
    expected.resize(80, ' ');
    FUZZ_CHECK(row == expected);
  }

  // In a terminal that shows Unicode: the row holds the title's own
  // characters in at most 80 columns, every wide character whole, and its
  // dump (what the batch run writes) no control character at all.
  testing::TestProgram unicode("\x1b");
  unicode.front_end.unicode = true;
  DrawSelection(unicode, details);
  const Screen& screen = unicode.screen();
  for (int column = 1; column <= Screen::kColumns; ++column) {
    const Cell& cell = screen.at(23, column);
    const bool left = cell.span == Cell::Span::kWideLeft;
    FUZZ_CHECK(!left || (column < Screen::kColumns && screen.at(23, column + 1).span == Cell::Span::kWideRight));
    FUZZ_CHECK(cell.span != Cell::Span::kWideRight || screen.at(23, column - 1).span == Cell::Span::kWideLeft);
    FUZZ_CHECK(PrintableUtf8(cell.Text()) == cell.Text());
  }
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (row != 23) FUZZ_CHECK(testing::RowBytes(screen, row) == testing::RowBytes(run.screen(), row));
  }
  if (details.title.empty()) FUZZ_CHECK(testing::RowBytes(screen, 23) == std::string(80, ' '));
  const std::string dump = DumpScreen(screen, false);
  for (std::size_t start = 0, end; start < dump.size(); start = end + 1) {
    end = dump.find('\n', start);
    FUZZ_CHECK(end != std::string::npos);
    const std::string_view line = std::string_view(dump).substr(start, end - start);
    FUZZ_CHECK(PrintableUtf8(line) == line);
  }

  // The same track as a plan: the all-fit end.
  s.SelectedCount = 1;
  s.TrackPlay[1] = 1;
  s.TapeMinutes = 30;
  CreateArray(s.WorkTable, 100);
  s.WorkTable[1] = {0, 4, 5, 0, 1};
  run.program.answer = RunAnswer::kAllFit;
  const std::optional<TapePlan> plan = BuildTapePlan(run.program);
  FUZZ_CHECK(plan && plan->sides[0].tracks.size() == 1);
  const auto check_lines = [](const std::string& text) {
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      FUZZ_CHECK(end != std::string::npos);
      FUZZ_CHECK(!HasControlBytes(std::string_view(text).substr(start, end - start)));
    }
  };
  const std::string text = PlanText(*plan);
  check_lines(text);
  FUZZ_CHECK(WithoutLayoutControls(text) == text);
#ifdef DUBSORT_TEST_JSON
  const std::string written = PlanFormatFor("plan.json").write(*plan);
  check_lines(written);
  const nlohmann::json json = nlohmann::json::parse(written);
  FUZZ_CHECK(json["sides"][0]["tracks"][0]["number"] == 1);
  FUZZ_CHECK(json["sides"][0]["tracks"][0]["title"].is_null() == details.title.empty());
#endif
  return 0;
}
