#pragma once

// The card module: a tape's J-card set with pango and drawn by cairo as one
// PDF or SVG page. The program says where everything goes; the module sets
// the texts into their boxes, smaller where they need it, and hands the
// document's bytes back through a callback, so that the program writes the
// file itself.

#include <stddef.h>

#include "modules/module_abi.h"

#define DUBSORT_CARD_ABI 1

// The smallest size in points a text is set in; below it a card is no longer
// read at arm's length.
#define DUBSORT_CARD_SMALLEST_SIZE 6

enum DubsortCardFormat { DUBSORT_CARD_PDF, DUBSORT_CARD_SVG };

// Lengths are in points (1/72 inch), from the page's top left corner.
struct DubsortCardBox {
  double left, top, width, height;
};

struct DubsortCardLine {
  double x1, y1, x2, y2;
  int dashed;  // a fold line; else a solid one (a crop mark)
};

// One row of a list. Texts are UTF-8 without control characters.
struct DubsortCardRow {
  const char* number;  // "7"; empty for a side's total
  const char* name;    // "Artist - Title", wrapped when it is too wide; may be empty
  const char* time;    // "4:05", right-aligned
};

struct DubsortCardSide {
  const char* heading;  // "SIDE ONE"
  const struct DubsortCardRow* tracks;
  size_t track_count;
  struct DubsortCardRow total;  // set in bold under the tracks
};

struct DubsortCard {
  int format;  // a DubsortCardFormat
  double page_width, page_height;
  const char* font_family;      // as fontconfig names it: "DejaVu Sans"
  const char* title;            // at the top of the front and along the spine
  struct DubsortCardBox front;  // the title, then the sides' lists
  struct DubsortCardBox spine;  // the title, turned to read from top to bottom
  const struct DubsortCardSide* sides;
  size_t side_count;
  const struct DubsortCardLine* lines;  // fold lines and crop marks
  size_t line_count;
};

// Takes the next `length` bytes of the document; returns 1, or 0 when they
// cannot be kept (the drawing then stops).
typedef int (*DubsortCardWrite)(void* closure, const unsigned char* bytes, size_t length);

enum DubsortCardStatus {
  DUBSORT_CARD_DONE,
  DUBSORT_CARD_TITLE_TOO_LONG,  // for a quarter of the front, even at the smallest size
  DUBSORT_CARD_SPINE_TOO_LONG,  // the title for the spine, even at the smallest size
  DUBSORT_CARD_LISTS_TOO_LONG,  // even at the smallest size over two columns: `side` from `row` on
  DUBSORT_CARD_NOT_UTF8,        // a text of the card is not UTF-8
  DUBSORT_CARD_NOT_KEPT,        // the callback refused bytes
  DUBSORT_CARD_CAIRO_FAILED,    // cairo's own failure, named by `detail`
};

struct DubsortCardOutcome {
  int status;  // a DubsortCardStatus
  // DUBSORT_CARD_LISTS_TOO_LONG: the first row that has no room; `row` is the
  // side's track_count when only its total has none.
  size_t side, row;
  const char* detail;  // DUBSORT_CARD_CAIRO_FAILED: cairo's words, in static storage
};

struct DubsortCardModule {
  struct DubsortModuleHeader header;
  // Sets and draws the card, writing the document through `write`. Prints
  // nothing: what the libraries would say on standard error goes nowhere.
  void (*draw)(const struct DubsortCard* card, DubsortCardWrite write, void* closure,
               struct DubsortCardOutcome* outcome);
};
