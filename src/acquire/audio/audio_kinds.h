#pragma once

#include <string_view>

#include "formats/audio_header.h"
#include "modules/module_loader.h"

namespace dubsort {

// The order of a decoded stream's channels beyond two. WAV's (L R C LFE,
// then the back and side pairs) is FLAC's and FFmpeg's; Ogg's Vorbis and
// Opus streams keep Vorbis's (L C R, the surrounds, LFE last), which
// libsndfile does not reorder.
enum class ChannelOrder { kWav, kVorbis };

// How a kind of audio file is measured and decoded.
struct AudioKind {
  std::string_view suffix;  // matched in any case, after a name of its own
  // The program's own reader of a header that states the length exactly,
  // or null where there is none (the decoder then counts).
  std::optional<AudioHeader> (*header)(const ReadBytesAt& read, std::int64_t size);
  const ModuleName* decoder;  // the library that decodes it
  int taglib_format;          // TagLib's kind for its tags where neither reads them (DUBSORT_TAGS_*), 0: none
  ChannelOrder order = ChannelOrder::kWav;  // of its decoder's channels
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
