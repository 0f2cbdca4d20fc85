// The fields the list formats share: clock and millisecond lengths, titles,
// quoted values; and the line numbers their refusals give.
#include "formats/list_fields.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "formats/sheet_text.h"
#include "list_entries.h"

namespace dubsort::testing {
namespace {

// {text, shaped like a clock, hundredths, fault}
struct LengthCase {
  const char* text;
  bool read;
  std::int64_t hundredths;
  const char* fault;
};

using LengthReader = bool (*)(std::string_view text, std::int64_t& hundredths, std::string& fault);

void ExpectLengths(LengthReader read, std::span<const LengthCase> cases) {
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::int64_t hundredths = 0;
    std::string fault = "untouched";
    ASSERT_EQ(read(c.text, hundredths, fault), c.read);
    if (!c.read) continue;
    EXPECT_EQ(fault, c.fault);
    if (fault.empty()) {
      EXPECT_EQ(hundredths, c.hundredths);
    }
  }
}

TEST(ReadClock, MinutesSecondsAndHours) {
  const LengthCase cases[] = {
      {"3:45", true, 22500, ""},
      {"0:00", true, 0, ""},
      {"03:05", true, 18500, ""},
      {"75:00", true, 450000, ""},  // minutes count on without hours
      {"1:02:03", true, 372300, ""},
      {"0:59:59", true, 359900, ""},
      {"100:00:00", true, 36000000, ""},
      {"3:60", true, 0, "has more than 59 seconds"},
      {"3:99", true, 0, "has more than 59 seconds"},
      {"1:60:00", true, 0, "has more than 59 minutes"},
      {"1:00:60", true, 0, "has more than 59 seconds"},
      {"3:5", true, 0, "needs two digits of seconds"},
      {"3:005", true, 0, "needs two digits of seconds"},
      {"1:5:00", true, 0, "needs two digits of minutes"},
      {"357913:56", true, 2147483600, ""},  // the last whole second below 2^31 hundredths
      {"357913:57", true, 0, "is longer than any track"},
      {"5965:13:56", true, 2147483600, ""},
      {"99999999999999999999:00", true, 0, "is longer than any track"},
      {"99999999999999999999:00:00", true, 0, "is longer than any track"},
      {"3:45.5", false, 0, ""},
      {"3:", false, 0, ""},
      {":45", false, 0, ""},
      {"345", false, 0, ""},
      {"1:2:3:4", false, 0, ""},
      {"3 :45", false, 0, ""},
      {"-3:45", false, 0, ""},
      {"", false, 0, ""},
      {"a:bc", false, 0, ""},
  };
  ExpectLengths(ReadClock, cases);
}

TEST(ReadMilliseconds, HundredthsRoundedHalfToEven) {
  const LengthCase cases[] = {
      {"215000", true, 21500, ""},
      {"0", true, 0, ""},
      {"4", true, 0, ""},
      {"5", true, 0, ""},    // a half: to the even 0
      {"6", true, 1, ""},
      {"15", true, 2, ""},   // a half: to the even 2
      {"25", true, 2, ""},
      {"35", true, 4, ""},
      {"61005", true, 6100, ""},
      {"000215000", true, 21500, ""},
      {"21474836480", true, 2147483648, ""},
      {"21474836485", true, 2147483648, ""},  // 2^31 and a half: to the even 2^31
      {"21474836486", true, 0, "is longer than any track"},
      {"99999999999999999999999", true, 0, "is longer than any track"},
      {"215000.0", false, 0, ""},
      {"-5", false, 0, ""},
      {"+5", false, 0, ""},
      {" 5", false, 0, ""},
      {"3:45", false, 0, ""},
      {"", false, 0, ""},
  };
  ExpectLengths(ReadMilliseconds, cases);
}

TEST(SetListTitle, OneLineAndTheArtistSplitOffWhereNoneIsGiven) {
  struct Case {
    const char* title;
    const char* artist;
    const char* expected;  // EntryText of an entry without length or path
  };
  const Case cases[] = {
      {"One", "A Band", "-|A Band|One|"},
      {"A Band - One", "", "-|A Band|One|"},
      {"A - B - C", "", "-|A|B - C|"},            // split at the first " - "
      {"A Band - One", "Someone", "-|Someone|A Band - One|"},  // an artist given: no split
      {"  Two \r\n  Lines\t ", "", "-||Two Lines|"},
      {"One", " \n ", "-||One|"},                 // a blank artist is none
      {"X\n-\nY", "", "-|X|Y|"},                  // made one line before it is split
      {"", "", "-|||"},
  };
  for (const Case& c : cases) {
    PlaylistEntry entry;
    SetListTitle(c.title, c.artist, entry);
    EXPECT_EQ(EntryText(entry), c.expected) << '"' << c.title << "\", \"" << c.artist << '"';
  }
}

TEST(QuotedValue, ShortAndOnOneLine) {
  EXPECT_EQ(QuotedValue("abc"), "\"abc\"");
  EXPECT_EQ(QuotedValue(""), "\"\"");
  EXPECT_EQ(QuotedValue("a\tb\nc\x7F"), "\"a?b?c?\"");
  EXPECT_EQ(QuotedValue(std::string(40, 'x')), "\"" + std::string(40, 'x') + "\"");
  EXPECT_EQ(QuotedValue(std::string(41, 'x')), "\"" + std::string(40, 'x') + "...\"");
  // Not cut inside a character: 39 bytes, then "é" across the cut.
  EXPECT_EQ(QuotedValue(std::string(39, 'x') + "\xC3\xA9z"), "\"" + std::string(39, 'x') + "...\"");
}

TEST(LineCounter, LineEndsAsTheSheetReadersCountThem) {
  const std::string_view text = "a\nb\r\nc\rd\n\ne";
  LineCounter lines(text);
  const struct {
    std::size_t offset;
    int line;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {7, 4}, {9, 5}, {10, 6}, {11, 6}, {99, 6}, {3, 2}};
  for (const auto& c : cases) EXPECT_EQ(lines.LineAt(c.offset), c.line) << c.offset;  // the last one goes back
  EXPECT_EQ(lines.LineOf(text.substr(10)), 6);
  EXPECT_EQ(LineCounter("a\r").LineAt(2), 2);  // a CR at the very end ends its line
}

}  // namespace
}  // namespace dubsort::testing
