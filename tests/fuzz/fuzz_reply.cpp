// ParseReply on arbitrary lines; the first byte chooses a text or a number
// reply. Never crashes, and a verdict agrees with the rules of line input: a
// number reply is the number ScanNumber reads, finite in single precision; an
// unquoted text reply has no comma and no blank at either end; a trailing
// blank never changes a number reply nor whether a reply is taken.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/numbers.h"
#include "console/reply.h"
#include "fuzz_check.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  return line;
}

void CheckNumber(std::string_view line) {
  using dubsort::ParsedReply;
  const ParsedReply parsed = dubsort::ParseReply(line, dubsort::Reply::kNumber);
  FUZZ_CHECK(parsed.text.empty());
  const std::string_view rest = SkipBlanks(line);
  if (parsed.verdict != ParsedReply::kOk) {
    FUZZ_CHECK(parsed.number == 0);
    FUZZ_CHECK(!rest.empty());
    return;
  }
  FUZZ_CHECK(std::isfinite(parsed.number));
  if (rest.empty()) {
    FUZZ_CHECK(parsed.number == 0);
  } else {
    const dubsort::NumberScan scan = dubsort::ScanNumber(rest);
    FUZZ_CHECK(scan.found);
    FUZZ_CHECK(parsed.number == static_cast<float>(scan.value));
  }
  const ParsedReply blank_after = dubsort::ParseReply(std::string(line) + " ", dubsort::Reply::kNumber);
  FUZZ_CHECK(blank_after.verdict == ParsedReply::kOk && blank_after.number == parsed.number);
}

void CheckText(std::string_view line) {
  using dubsort::ParsedReply;
  const ParsedReply parsed = dubsort::ParseReply(line, dubsort::Reply::kText);
  FUZZ_CHECK(parsed.verdict == ParsedReply::kOk || parsed.verdict == ParsedReply::kRedo);
  FUZZ_CHECK(parsed.number == 0);
  const std::string_view rest = SkipBlanks(line);
  if (parsed.verdict == ParsedReply::kOk) {
    FUZZ_CHECK(line.find(parsed.text) != std::string_view::npos);
    if (rest.empty() || rest.front() != '"') {
      FUZZ_CHECK(parsed.text.find(',') == std::string::npos);
      FUZZ_CHECK(parsed.text.empty() || (!IsBlank(parsed.text.front()) && parsed.text.back() != ' '));
      FUZZ_CHECK(rest.substr(0, parsed.text.size()) == parsed.text);
    } else {
      FUZZ_CHECK(parsed.text.find('"') == std::string::npos);
      FUZZ_CHECK(rest.substr(1, parsed.text.size()) == parsed.text);
    }
  } else {
    FUZZ_CHECK(parsed.text.empty());
    FUZZ_CHECK(rest.find_first_of(",\"") != std::string_view::npos);
  }
  const ParsedReply blank_after = dubsort::ParseReply(std::string(line) + " ", dubsort::Reply::kText);
  FUZZ_CHECK(blank_after.verdict == parsed.verdict);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    CheckNumber(line);
  } else {
    CheckText(line);
  }
  return 0;
}
