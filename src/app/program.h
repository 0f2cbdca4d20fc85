#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "console/console.h"
#include "console/ending.h"

namespace dubsort {

class TrackFiles;

// The one context every step takes: the state record, the console it prints
// and reads through, and the track files it reads. No step keeps anything
// anywhere else, so many programs can run in one process.
struct Program {
  ProgramState state;
  Console& console;
  TrackFiles& files;
  std::string command_line;  // the text after the program's name, leading blanks removed
};

// Failure number for creating an array that already exists.
inline constexpr int kDuplicateDefinition = 10;
// Failure number for a value too large for its type.
inline constexpr int kOverflow = 6;

// Creates one of the state's arrays with `size` zeroed (or empty) entries. An
// array exists from its creation on and is never created twice.
template <typename T>
void CreateArray(std::vector<T>& array, std::size_t size) {
  if (!array.empty()) throw Failure{kDuplicateDefinition};
  array.assign(size, T{});
}

}  // namespace dubsort
