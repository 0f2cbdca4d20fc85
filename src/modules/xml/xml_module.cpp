#include "modules/xml/xml_module.h"

#include <pugixml.hpp>

#include <array>

namespace {

// "1.13" from PUGIXML_VERSION, which is 1130 for 1.13 (190 for 1.9 and before).
constexpr std::array<char, 16> VersionText(int version) {
  const int major = version >= 1000 ? version / 1000 : version / 100;
  const int minor = version >= 1000 ? version / 10 % 100 : version / 10 % 10;
  std::array<char, 16> text{};
  std::size_t at = 0;
  for (const char c : {'p', 'u', 'g', 'i', 'x', 'm', 'l', ' '}) text[at++] = c;
  text[at++] = static_cast<char>('0' + major % 10);
  text[at++] = '.';
  if (minor >= 10) text[at++] = static_cast<char>('0' + minor / 10);
  text[at++] = static_cast<char>('0' + minor % 10);
  return text;
}

constexpr std::array<char, 16> kVersion = VersionText(PUGIXML_VERSION);

const char* WhatIsWrong(pugi::xml_parse_status status) {
  switch (status) {
    case pugi::status_out_of_memory: return "too large to hold";
    case pugi::status_unrecognized_tag: return "a tag of no kind XML knows";
    case pugi::status_bad_pi: return "a malformed declaration or processing instruction";
    case pugi::status_bad_comment: return "a malformed comment";
    case pugi::status_bad_cdata: return "a malformed CDATA section";
    case pugi::status_bad_doctype: return "a malformed document type declaration";
    case pugi::status_bad_pcdata: return "malformed text";
    case pugi::status_bad_start_element: return "a malformed start tag";
    case pugi::status_bad_attribute: return "a malformed attribute";
    case pugi::status_bad_end_element: return "a malformed end tag";
    case pugi::status_end_element_mismatch: return "an end tag that does not match its start tag";
    case pugi::status_no_document_element: return "no element";
    default: return "a fault the XML parser does not name";
  }
}

// Offsets are the parser's, in the bytes given only where it read them
// unconverted.
long long OffsetIn(const pugi::xml_parse_result& result, std::ptrdiff_t offset) {
  return result.encoding == pugi::encoding_utf8 && offset >= 0 ? offset : -1;
}

int Parse(const char* bytes, size_t size, const DubsortXmlEvents* events, DubsortXmlError* error) {
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_buffer(bytes, size, pugi::parse_default, pugi::encoding_auto);
  if (!result) {
    // A document without an element has no place that is wrong.
    const bool placed = result.status != pugi::status_no_document_element;
    *error = {placed ? OffsetIn(result, result.offset) : -1, WhatIsWrong(result.status)};
    return 0;
  }
  // pugixml takes a document of several top-level elements; XML does not.
  const pugi::xml_node root = document.document_element();
  for (pugi::xml_node other = root.next_sibling(); other; other = other.next_sibling()) {
    if (other.type() == pugi::node_element) {
      *error = {OffsetIn(result, other.offset_debug()), "a second root element"};
      return 0;
    }
  }
  // Depth first without recursion, so that no nesting is too deep to walk.
  pugi::xml_node node = root;
  while (node) {
    if (node.type() == pugi::node_element) {
      events->start(events->context, node.name(), OffsetIn(result, node.offset_debug()));
      if (node.first_child()) {
        node = node.first_child();
        continue;
      }
      events->end(events->context);
    } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
      events->text(events->context, node.value());
    }
    // On to the next sibling, ending each element climbed out of.
    while (node != root && !node.next_sibling()) {
      node = node.parent();
      events->end(events->context);
    }
    node = node == root ? pugi::xml_node() : node.next_sibling();
  }
  return 1;
}

}  // namespace

DUBSORT_MODULE_ENTRY const DubsortXmlModule dubsort_module = {{DUBSORT_XML_ABI, kVersion.data()}, Parse};
