// The XSPF reader on arbitrary bytes, through the XML module's own source
// linked in (so that a run needs no module file): the tree the module
// reports holds together (each element the child of one before it, its
// line never before its parent's); the list invariants (list_check.h); a
// URL is never empty nor blank at its ends; and the same bytes give the
// same result.
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/ascii.h"
#include "formats/xspf.h"
#include "list_check.h"
#include "modules/xml/xml_module.h"

extern "C" const DubsortXmlModule dubsort_module;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  dubsort::XmlDocument document;
  const dubsort::Refusal parsed = dubsort::ParseXml(text, dubsort_module.parse, document);
  FUZZ_CHECK(parsed ? document.elements.empty() : !document.elements.empty());
  std::vector<int> parents(document.elements.size(), -1);
  for (std::size_t i = 0; i < document.elements.size(); ++i) {
    const dubsort::XmlElement& element = document.elements[i];
    FUZZ_CHECK(!element.name.empty() && element.line >= 0);
    for (const std::size_t child : element.children) {
      FUZZ_CHECK(child > i && child < document.elements.size() && parents[child] == -1);
      parents[child] = static_cast<int>(i);
      FUZZ_CHECK(document.elements[child].line >= element.line);
    }
  }
  for (std::size_t i = 1; i < parents.size(); ++i) FUZZ_CHECK(parents[i] != -1);

  std::vector<dubsort::PlaylistEntry> entries;
  const dubsort::Refusal refusal = parsed ? parsed : dubsort::ReadXspf(document, entries);
  CheckListResult(text, refusal, entries);
  for (const dubsort::PlaylistEntry& entry : entries) {
    FUZZ_CHECK(!entry.url || (!entry.path.empty() && !dubsort::IsWhiteSpace(entry.path.front()) &&
                              !dubsort::IsWhiteSpace(entry.path.back())));
  }

  dubsort::XmlDocument again;
  std::vector<dubsort::PlaylistEntry> entries_again;
  const dubsort::Refusal parsed_again = dubsort::ParseXml(text, dubsort_module.parse, again);
  const dubsort::Refusal refusal_again = parsed_again ? parsed_again : dubsort::ReadXspf(again, entries_again);
  FUZZ_CHECK(SameResult(refusal, entries, refusal_again, entries_again));
  return 0;
}
