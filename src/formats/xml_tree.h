#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "modules/xml/xml_module.h"
#include "program/failures.h"

namespace dubsort {

// An element of an XML document: its name, its own text and its children.
struct XmlElement {
  std::string name;                   // as written, a prefix included ("xspf:track")
  std::string text;                   // its text pieces joined, without its children's
  int line = 0;                       // of its start tag, from 1; 0 where the parser cannot tell
  std::vector<std::size_t> children;  // in document order, as indices into XmlDocument::elements
};

// A document's elements in one flat table, so that neither building nor
// freeing it recurses however deep the nesting. elements[0] is the root.
struct XmlDocument {
  std::vector<XmlElement> elements;
};

// More elements than any list of tracks needs, and few enough to hold.
inline constexpr std::size_t kMostXmlElements = std::size_t{1} << 20;

// The parse function of the XML module.
using XmlParse = int (*)(const char* bytes, std::size_t size, const DubsortXmlEvents* events, DubsortXmlError* error);

// The parser of the XML module (pugixml), loaded on first use; null with
// the loader's reason where this build or this machine has none.
XmlParse LoadXmlParser(std::string& reason);

// The document `bytes` holds, read by `parse`; or a refusal (72) for one
// that is not well-formed: "3: not well-formed XML (a malformed start tag)",
// with the line where the parser found the fault where it can tell it; or
// for one of more than kMostXmlElements elements: "more than 1048576 XML
// elements".
Refusal ParseXml(std::string_view bytes, XmlParse parse, XmlDocument& document);

// The name without its namespace prefix: "track" for "xspf:track".
std::string_view LocalName(const XmlElement& element);

}  // namespace dubsort
