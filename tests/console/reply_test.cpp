#include "console/reply.h"

#include <gtest/gtest.h>

namespace dubsort {
namespace {

constexpr auto kOk = ParsedReply::kOk;
constexpr auto kRedo = ParsedReply::kRedo;
constexpr auto kOverflow = ParsedReply::kOverflow;

struct NumberCase {
  const char* line;
  ParsedReply::Verdict verdict;
  float number;
};

TEST(ParseReplyTest, NumberReplies) {
  const NumberCase cases[] = {
      // Accepted.
      {"30", kOk, 30},
      {"3 0", kOk, 30},
      {"  30  ", kOk, 30},
      {"\t30", kOk, 30},
      {"22.5", kOk, 22.5f},
      {"-4", kOk, -4},
      {"&H1F", kOk, 31},
      {"1e", kOk, 1},
      {"3.4E38", kOk, 3.4e38f},
      {"1e-50", kOk, 0},
      {"86420", kOk, 86420},
      // Empty or blank: 0.
      {"", kOk, 0},
      {"   ", kOk, 0},
      // Something after the number, or no number at the start.
      {"30 min", kRedo, 0},
      {"30x", kRedo, 0},
      {"abc", kRedo, 0},
      {"3,0", kRedo, 0},
      {"1.2.3", kRedo, 0},
      {".", kRedo, 0},
      {"-", kRedo, 0},
      {"&H", kRedo, 0},
      {"\"30\"", kRedo, 0},
      // Too large for a single.
      {"1E39", kOverflow, 0},
      {"-1E39", kOverflow, 0},
      {"1e999", kOverflow, 0},
      {"&HFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", kOverflow, 0},
  };
  for (const NumberCase& c : cases) {
    const ParsedReply reply = ParseReply(c.line, Reply::kNumber);
    EXPECT_EQ(reply.verdict, c.verdict) << '"' << c.line << '"';
    EXPECT_EQ(reply.number, c.number) << '"' << c.line << '"';
  }
}

struct TextCase {
  const char* line;
  ParsedReply::Verdict verdict;
  const char* text;
};

TEST(ParseReplyTest, TextReplies) {
  const TextCase cases[] = {
      // Plain text: leading blanks skipped, trailing spaces removed.
      {"d", kOk, "d"},
      {"d:", kOk, "d:"},
      {"  d", kOk, "d"},
      {"\td", kOk, "d"},
      {"d   ", kOk, "d"},
      {"a b", kOk, "a b"},
      {"a\"b", kOk, "a\"b"},
      {"", kOk, ""},
      {"     ", kOk, ""},
      // Quoted text: up to the next quote, comma included.
      {"\"quoted, text\"", kOk, "quoted, text"},
      {"  \"quoted, text\"  ", kOk, "quoted, text"},
      {"\" padded \"", kOk, " padded "},
      {"\"\"", kOk, ""},
      {"\"unclosed, to the end", kOk, "unclosed, to the end"},
      // A comma, or anything after the closing quote.
      {"a,b", kRedo, ""},
      {"3,0", kRedo, ""},
      {"a,", kRedo, ""},
      {",", kRedo, ""},
      {"\"ab\"c", kRedo, ""},
      {"\"ab\",c", kRedo, ""},
  };
  for (const TextCase& c : cases) {
    const ParsedReply reply = ParseReply(c.line, Reply::kText);
    EXPECT_EQ(reply.verdict, c.verdict) << '"' << c.line << '"';
    EXPECT_EQ(reply.text, c.text) << '"' << c.line << '"';
  }
}

}  // namespace
}  // namespace dubsort
