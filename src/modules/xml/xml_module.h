#pragma once

// The XML module: a document's elements and their text, in document order,
// through pugixml. pugixml checks that the document is well-formed before
// anything is reported; it is a non-validating parser: a document type
// declaration is passed over and no entity of one is expanded, so no
// document can make it grow. Attributes, comments and processing
// instructions are not reported.

#include <stddef.h>

#include "modules/module_abi.h"

#define DUBSORT_XML_ABI 1

// Called for each element, in document order. `offset` is where the
// element's name starts in the bytes given, -1 where it cannot be told (a
// document in UTF-16 or UTF-32, which the parser reads converted).
struct DubsortXmlEvents {
  void* context;
  void (*start)(void* context, const char* name, long long offset);
  // A text of the element started last and not yet ended: character data
  // with its entities resolved, or a CDATA section; an element's text may
  // come in several pieces, between its child elements.
  void (*text)(void* context, const char* text);
  void (*end)(void* context);
};

struct DubsortXmlError {
  long long offset;  // where the parser found the fault, -1 where it cannot tell
  const char* what;  // a static text: "an end tag that does not match its start tag"
};

struct DubsortXmlModule {
  struct DubsortModuleHeader header;
  // Reads `size` bytes of XML (UTF-8, or UTF-16 or UTF-32 with their byte
  // order mark) and reports its elements, then returns 1; or reports
  // nothing, fills `error` and returns 0 for a document that is not
  // well-formed.
  int (*parse)(const char* bytes, size_t size, const struct DubsortXmlEvents* events, struct DubsortXmlError* error);
};
