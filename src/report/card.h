#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "report/plan.h"

namespace dubsort {

enum class CardPaper { kA4, kLetter };
enum class CardFormat { kPdf, kSvg };

// The format a card's FILE asks for by its ending, ".pdf" or ".svg" in
// either case; nothing for any other.
std::optional<CardFormat> CardFormatOf(std::string_view file);

// A card made, or why it was not.
struct Card {
  std::string document;         // the PDF or SVG page; empty when `error` says why there is none
  std::string error;            // one line for the user
  bool without_module = false;  // `error` is the loader's: this build or machine has no cairo and pango
};

// Why no card can be made in this build or on this machine (the library's
// module is missing); empty when one can.
std::string CardUnavailable();

// The tape's J-card, to print at 100 %: the unfolded card, 101.6 mm square,
// in the middle of the page, its panels from left to right the front
// (63.5 mm), the spine (12.7 mm), the flap (15.9 mm) and the tuck flap
// (9.5 mm), with dashed fold lines between them and crop marks at its
// corners. The front holds the title and each side's tracks (number,
// artist - title, time) with its running time; the spine holds the title.
// Lists too long for the front are set smaller, down to 6 pt, then over two
// columns; a card that cannot hold them even so is not made, and `error`
// names what does not fit. An empty `title` is "Mixtape".
Card MakeCard(const TapePlan& plan, std::string_view title, CardPaper paper, CardFormat format);

}  // namespace dubsort
