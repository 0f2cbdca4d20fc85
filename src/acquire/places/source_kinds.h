#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/places/place_reader.h"

namespace dubsort {

// How a place is told from the others.
enum class PlaceShape {
  kFile,    // a regular file, by its name's suffix in any case
  kFolder,  // a folder, by what it holds
  kDevice,  // a block or character device: a CD drive
};

// What a folder holds, as one listing of it found.
struct FolderSurvey {
  bool track_files = false;             // TRACKnn.CDA, in any case
  std::vector<std::string> audio;       // its audio files, in natural order, at most 99
  std::vector<std::string> cue_sheets;  // its cue sheets
};

// What is known of a place before it is opened, and where the files its
// reader reads (then or later) are noted: `record` outlives the reader.
struct Place {
  std::string path;
  FolderSurvey survey;  // of a folder
  ReadRecord& record;
};

// The reader of a place of one kind, or nothing with the refusal. A folder's
// opener may also give nothing without a refusal: the folder is not of its
// kind after all, and the next kind is tried.
using PlaceOpener = std::unique_ptr<PlaceReader> (*)(const Place& place, Refusal& refusal);

// One kind of source. This table is the only place that knows which kind a
// place is; the README, --help and the man page name exactly its kinds.
struct SourceKind {
  std::string_view name;                     // as the user is told it
  PlaceShape shape;
  std::array<std::string_view, 3> suffixes;  // a file's names; empty for the other shapes
  bool (*holds)(const FolderSurvey&);        // a folder's test; null for the other shapes
  std::string_view library;                  // what a build needs for it; empty for none
  PlaceOpener open;
  // A folder that holds one file of this kind is a rip read through it.
  bool rip_sheet = false;
};

// Every kind, folders in the order they are tried.
std::span<const SourceKind> SourceKinds();

// The kind of file `name` is by its suffix, or nothing.
const SourceKind* KindOfFile(std::string_view name);

}  // namespace dubsort
