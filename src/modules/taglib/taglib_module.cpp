#include "modules/taglib/taglib_module.h"

#include <fcntl.h>
#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/asffile.h>
#include <taglib/mp4file.h>
#include <taglib/taglib.h>
#include <taglib/tfilestream.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

// Tags only: TagLib is not asked for the audio's properties.
std::unique_ptr<TagLib::File> TaglibFile(int format, TagLib::IOStream* stream) {
  switch (format) {
    case DUBSORT_TAGS_WAV: return std::make_unique<TagLib::RIFF::WAV::File>(stream, false);
    case DUBSORT_TAGS_AIFF: return std::make_unique<TagLib::RIFF::AIFF::File>(stream, false);
    case DUBSORT_TAGS_MP4: return std::make_unique<TagLib::MP4::File>(stream, false);
    case DUBSORT_TAGS_WAVPACK: return std::make_unique<TagLib::WavPack::File>(stream, false);
    case DUBSORT_TAGS_APE: return std::make_unique<TagLib::APE::File>(stream, false);
    case DUBSORT_TAGS_ASF: return std::make_unique<TagLib::ASF::File>(stream, false);
    default: return nullptr;
  }
}

void Give(const TagLib::String& value, int field, DubsortTagSink sink, void* context) {
  if (value.isEmpty()) return;
  const std::string text = value.to8Bit(true);
  sink(context, field, text.data(), text.size());
}

int TagsOf(int fd, int format, DubsortTagSink sink, void* context) {
  // The stream closes what it is given, and reads from the position it
  // finds: its own descriptor of the same open file, at the start.
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return 0;
  if (lseek(copy, 0, SEEK_SET) != 0) {
    close(copy);
    return 0;
  }
  TagLib::FileStream stream(copy, true);
  if (!stream.isOpen()) return 0;
  const std::unique_ptr<TagLib::File> file = TaglibFile(format, &stream);
  if (!file || !file->isValid()) return 0;
  if (const TagLib::Tag* tag = file->tag()) {
    Give(tag->title(), DUBSORT_TAG_TITLE, sink, context);
    Give(tag->artist(), DUBSORT_TAG_ARTIST, sink, context);
  }
  return 1;
}

// No exception may leave for the program: a file TagLib cannot hold in
// memory is named by its name.
int ReadTags(int fd, int format, DubsortTagSink sink, void* context) {
  try {
    return TagsOf(fd, format, sink, context);
  } catch (...) {
    return 0;
  }
}

#define DUBSORT_STRING(x) #x
#define DUBSORT_VERSION_OF(major, minor, patch) "TagLib " DUBSORT_STRING(major) "." DUBSORT_STRING(minor) "." DUBSORT_STRING(patch)

}  // namespace

DUBSORT_MODULE_ENTRY const DubsortTaglibModule dubsort_module = {
    {DUBSORT_TAGLIB_ABI, DUBSORT_VERSION_OF(TAGLIB_MAJOR_VERSION, TAGLIB_MINOR_VERSION, TAGLIB_PATCH_VERSION)}, ReadTags};
