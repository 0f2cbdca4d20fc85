#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "console/cp437.h"

namespace dubsort {
namespace {

struct TextCase {
  const char* utf8;
  const char* cp437;      // as bytes of the code page
  const char* printable;  // as UTF-8
};

TEST(Utf8Text, ToCodePage437AndToPrintableUtf8) {
  const TextCase cases[] = {
      // text                          code page 437         printable UTF-8
      {"Opening Night",                "Opening Night",      "Opening Night"},
      {"",                             "",                   ""},
      // in the code page: one byte each
      {"Bj\xC3\xB6rk",                 "Bj\x94rk",           "Bj\xC3\xB6rk"},                 // ö
      {"Caf\xC3\xA9 \xC2\xBD",         "Caf\x82 \xAB",       "Caf\xC3\xA9 \xC2\xBD"},         // é ½
      {"\xE2\x98\xBA",                 "\x01",               "\xE2\x98\xBA"},                 // ☺ is a glyph
      // not in the code page: one "?" per character
      {"\xE2\x80\x93",                 "?",                  "\xE2\x80\x93"},                 // en dash
      {"\xE6\x97\xA5\xE6\x9C\xAC",     "??",                 "\xE6\x97\xA5\xE6\x9C\xAC"},     // 日本
      {"\xF0\x9F\x8E\xB5",             "?",                  "\xF0\x9F\x8E\xB5"},             // a four-byte emoji
      // control characters: never passed on, whatever the code page shows
      {"A\tB",                         "A?B",                "A?B"},
      {"\x1B[31mRed\x07",              "?[31mRed?",          "?[31mRed?"},
      {"line\r\n",                     "line??",             "line??"},
      {"\x7F",                         "?",                  "?"},
      {"\xC2\x9B" "2J",                "?2J",                "?2J"},                          // C1 CSI
      // the bidirectional controls and the separators: a name shown reversed
      // or cut into lines would not be the name
      {"a\xE2\x80\xAE" "cba",          "a?cba",              "a?cba"},                        // U+202E
      {"\xE2\x81\xA6x\xE2\x81\xA9",    "?x?",                "?x?"},                          // U+2066 U+2069
      {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "???",              "???"},                          // LRM RLM ALM
      {"1\xE2\x80\xA8" "2\xE2\x80\xA9", "1?2?",               "1?2?"},                         // U+2028 U+2029
      {"\xE2\x80\xAA\xE2\x80\xAD",       "??",                 "??"},                           // U+202A U+202D
      {"\xE2\x81\xA7\xE2\x81\xA8",       "??",                 "??"},                           // U+2067 U+2068
      {"\xE2\x80\xA9\xE2\x80\xAF",       "??",                 "?\xE2\x80\xAF"},                 // U+202F is a space
      // malformed UTF-8: one "?" per byte
      {"\xFF",                         "?",                  "?"},
      {"a\xC3",                        "a?",                 "a?"},                           // cut off
      {"\xC0\xAF",                     "??",                 "??"},                           // overlong "/"
      {"\xED\xA0\x80",                 "???",                "???"},                          // a surrogate
      {"\xE2\x82" "x",                 "??x",                "??x"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8TextToCp437(c.utf8), c.cp437);
    EXPECT_EQ(PrintableUtf8(c.utf8), c.printable);
  }
}

// For JSON, which has escapes of its own for control characters and its
// own rule for malformed bytes: only the layout controls are replaced.
TEST(Utf8Text, WithoutLayoutControlsKeepsEverythingElse) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\xE2\x80\xAE" "cba\xE2\x81\xA9",  "a?cba?"},
      {"\xD8\x9C\xE2\x80\x8E\xE2\x80\xA8",  "???"},
      {"A\tB\x7F\xC2\x85",                 "A\tB\x7F\xC2\x85"},  // controls stay
      {"a\xFF\xC3",                       "a\xFF\xC3"},           // malformed bytes stay
      {"Bj\xC3\xB6rk \xE2\x80\x93",         "Bj\xC3\xB6rk \xE2\x80\x93"},
  };
  for (const auto& [text, kept] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(WithoutLayoutControls(text), kept);
  }
}

}  // namespace
}  // namespace dubsort
