#include "acquire/audio/audio_kinds.h"

#include <array>

#include "console/ascii.h"
#include "modules/decoder_module.h"
#include "modules/taglib/taglib_module.h"

namespace dubsort {
namespace {

constexpr ModuleName kSndfile{"sndfile", "libsndfile", "libsndfile1-dev", DUBSORT_DECODER_ABI};
constexpr ModuleName kMpg123{"mpg123", "libmpg123", "libmpg123-dev", DUBSORT_DECODER_ABI};
constexpr ModuleName kFlac{"flac", "libFLAC", "libflac-dev", DUBSORT_DECODER_ABI};
constexpr ModuleName kFfmpeg{"ffmpeg", "FFmpeg", "libavformat-dev libavcodec-dev", DUBSORT_DECODER_ABI};

// Every audio suffix the program reads, with the decoder for it: the only
// list of them. Where a header of the kind states the length exactly, the
// program reads it itself and loads no library (WAV, AIFF, FLAC, Ogg); the
// decoder counts the rest, and any file of the kind its reader leaves (a
// FLAC whose STREAMINFO gives no count, a compressed WAV). FLAC in Ogg is
// FFmpeg's, as libsndfile reads no FLAC in Ogg.
constexpr std::array kAudioKinds{
    AudioKind{".wav", ReadWavHeader, &kSndfile, DUBSORT_TAGS_WAV},
    AudioKind{".wave", ReadWavHeader, &kSndfile, DUBSORT_TAGS_WAV},
    AudioKind{".aif", ReadAiffHeader, &kSndfile, DUBSORT_TAGS_AIFF},
    AudioKind{".aiff", ReadAiffHeader, &kSndfile, DUBSORT_TAGS_AIFF},
    AudioKind{".aifc", ReadAiffHeader, &kSndfile, DUBSORT_TAGS_AIFF},
    AudioKind{".flac", ReadFlacHeader, &kFlac, 0},
    AudioKind{".ogg", ReadOggHeader, &kSndfile, 0, ChannelOrder::kVorbis},
    AudioKind{".opus", ReadOggHeader, &kSndfile, 0, ChannelOrder::kVorbis},
    AudioKind{".oga", ReadOggHeader, &kFfmpeg, 0},
    AudioKind{".mp3", nullptr, &kMpg123, 0},
    AudioKind{".m4a", nullptr, &kFfmpeg, DUBSORT_TAGS_MP4},
    AudioKind{".m4b", nullptr, &kFfmpeg, DUBSORT_TAGS_MP4},
    AudioKind{".mp4", nullptr, &kFfmpeg, DUBSORT_TAGS_MP4},
    AudioKind{".alac", nullptr, &kFfmpeg, DUBSORT_TAGS_MP4},
    AudioKind{".aac", nullptr, &kFfmpeg, 0},
    AudioKind{".wv", nullptr, &kFfmpeg, DUBSORT_TAGS_WAVPACK},
    AudioKind{".ape", nullptr, &kFfmpeg, DUBSORT_TAGS_APE},
    AudioKind{".wma", nullptr, &kFfmpeg, DUBSORT_TAGS_ASF},
    AudioKind{".asf", nullptr, &kFfmpeg, DUBSORT_TAGS_ASF},
};

}  // namespace

const ModuleName kTaglibModule{"taglib", "TagLib", "libtag1-dev", DUBSORT_TAGLIB_ABI};

const AudioKind* AudioKindOf(std::string_view name) {
  for (const AudioKind& kind : kAudioKinds) {
    if (name.size() > kind.suffix.size() && EndsWithIgnoringCase(name, kind.suffix)) return &kind;
  }
  return nullptr;
}

}  // namespace dubsort
