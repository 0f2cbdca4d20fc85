#include "console/reply.h"

#include <algorithm>

#include "console/ascii.h"
#include "console/numbers.h"

namespace dubsort {
namespace {


bool OnlySpacesAndTabs(std::string_view rest) {
  for (char c : rest) {
    if (!IsLineBlank(c)) return false;
  }
  return true;
}

ParsedReply Redo() { return ParsedReply{ParsedReply::kRedo, {}, 0}; }

ParsedReply ParseText(std::string_view line) {
  std::string_view value;
  std::string_view rest;
  if (!line.empty() && line[0] == '"') {
    const std::size_t close = std::min(line.find('"', 1), line.size());
    value = line.substr(1, close - 1);
    rest = line.substr(std::min(close + 1, line.size()));
  } else {
    const std::size_t comma = std::min(line.find(','), line.size());
    value = line.substr(0, comma);
    rest = line.substr(comma);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  }
  if (!OnlySpacesAndTabs(rest)) return Redo();
  return ParsedReply{ParsedReply::kOk, std::string(value), 0};
}

ParsedReply ParseNumber(std::string_view line) {
  if (line.empty()) return ParsedReply{};
  const NumberScan scan = ScanNumber(line);
  if (!scan.found || !OnlySpacesAndTabs(line.substr(scan.end))) return Redo();
  if (!FitsSingle(scan.value)) return ParsedReply{ParsedReply::kOverflow, {}, 0};
  return ParsedReply{ParsedReply::kOk, {}, static_cast<float>(scan.value)};
}

}  // namespace

ParsedReply ParseReply(std::string_view line, Reply kind) {
  while (!line.empty() && IsLineBlank(line.front())) line.remove_prefix(1);
  return kind == Reply::kText ? ParseText(line) : ParseNumber(line);
}

}  // namespace dubsort
