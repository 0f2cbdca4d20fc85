#pragma once

#include <cstdio>
#include <string>

#include "report/plan.h"

namespace dubsort::testing {

// "Song07": a title that is one word of its own for pdftotext.
inline std::string Song(int number) {
  char title[16];
  std::snprintf(title, sizeof title, "Song%02d", number);
  return title;
}

// A plan for a card: `side_one` and `side_two` tracks numbered on from 1,
// track n "ARTIST - SongNN" and 3:00 plus n seconds long, so that no side's
// total is any track's length.
inline TapePlan CardPlan(int side_one, int side_two, const std::string& artist) {
  TapePlan plan;
  plan.tape_side = 45 * 6000;
  plan.sides[0].name = "SIDE ONE";
  plan.sides[1].name = "SIDE TWO";
  int number = 1;
  for (PlanSide& side : plan.sides) {
    for (int count = &side == &plan.sides[0] ? side_one : side_two; count > 0; --count, ++number) {
      side.tracks.push_back({number, (180 + number) * 100, 3, number, {Song(number), artist, ""}});
      side.total += side.tracks.back().length;
    }
  }
  return plan;
}

}  // namespace dubsort::testing
