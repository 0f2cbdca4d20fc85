#pragma once

#include <string_view>

#include "formats/audio_header.h"
#include "modules/module_loader.h"

namespace dubsort {

// How a kind of audio file is measured and decoded.
struct AudioKind {
  std::string_view suffix;  // matched in any case, after a name of its own
  // The program's own reader of a header that states the length exactly,
  // or null where there is none (the decoder then counts).
  std::optional<AudioHeader> (*header)(const ReadBytesAt& read, std::int64_t size);
  const ModuleName* decoder;  // the library that decodes it
  int taglib_format;          // TagLib's kind for its tags where neither reads them (DUBSORT_TAGS_*), 0: none
};

// The kind of audio file `name` names by its suffix, or null for none.
const AudioKind* AudioKindOf(std::string_view name);

// Whether `name` names an audio file: one of the table's suffixes, whether
// or not this build has its decoder (a file whose decoder is missing is
// refused with the library's name, never passed over in silence).
inline bool HasAudioExtension(std::string_view name) { return AudioKindOf(name) != nullptr; }

// TagLib's module, for the tags the kinds above leave to it.
extern const ModuleName kTaglibModule;

}  // namespace dubsort
