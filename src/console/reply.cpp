#include "console/reply.h"

#include <cmath>

#include "console/numbers.h"

namespace dubsort {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool OnlyBlanks(std::string_view rest) {
  for (char c : rest) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

}  // namespace

ParsedReply ParseReply(std::string_view line, Reply kind) {
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  line.remove_prefix(start);
  ParsedReply reply;
  if (kind == Reply::kText) {
    std::size_t end = 0;
    if (!line.empty() && line[0] == '"') {
      const std::size_t close = line.find('"', 1);
      reply.text = std::string(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      end = close == std::string_view::npos ? line.size() : close + 1;
    } else {
      end = std::min(line.find(','), line.size());
      std::size_t last = end;
      while (last > 0 && line[last - 1] == ' ') --last;
      reply.text = std::string(line.substr(0, last));
    }
    if (!OnlyBlanks(line.substr(end))) reply.verdict = ParsedReply::kRedo;
    return reply;
  }
  if (OnlyBlanks(line)) return reply;
  const NumberScan scan = ScanNumber(line);
  if (!scan.found || !OnlyBlanks(line.substr(scan.end))) {
    reply.verdict = ParsedReply::kRedo;
    return reply;
  }
  const float single = static_cast<float>(scan.value);
  if (!std::isfinite(single)) {
    reply.verdict = ParsedReply::kOverflow;
    return reply;
  }
  reply.number = single;
  return reply;
}

}  // namespace dubsort
