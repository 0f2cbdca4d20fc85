#include "acquire/places/image_reader.h"

#include <sys/stat.h>

#include "acquire/places/disc_table_reader.h"
#include "acquire/places/flac_cue.h"
#include "acquire/places/image_files.h"
#include "formats/clone_cd.h"
#include "formats/cue_sheet.h"
#include "formats/toc_file.h"

namespace dubsort {
namespace {

// Sheets are a few KB; a larger file is no sheet.
constexpr std::size_t kMostSheetBytes = 1 << 20;

// A sheet that cannot be read is an image that cannot be read.
int ReadSheet(const std::string& path, std::string& text) {
  const int code = ReadSmallFile(path, kMostSheetBytes, text);
  return code == kFileAccess ? kUnknownMedium : code;
}

// The reader of the table `read` gives, or nothing with its refusal.
template <typename Read>
std::unique_ptr<PlaceReader> OpenTable(Refusal& refusal, Read read) {
  DiscTable disc;
  refusal = read(disc);
  if (refusal) return nullptr;
  return OpenDiscTable(std::move(disc));
}

// A sheet's table, its files measured beside it.
template <typename ReadText>
std::unique_ptr<PlaceReader> OpenSheet(const Place& place, Refusal& refusal, ReadText read_text) {
  return OpenTable(refusal, [&](DiscTable& disc) {
    std::string text;
    if (const int code = ReadSheet(place.path, text)) return Refuse(code);
    return Refuse(read_text(text, MeasureBesideImage(FolderOf(place.path), place.record), disc));
  });
}

}  // namespace

std::unique_ptr<PlaceReader> OpenCueSheetImage(const Place& place, Refusal& refusal) {
  return OpenSheet(place, refusal, ReadCueSheet);
}

std::unique_ptr<PlaceReader> OpenTocImage(const Place& place, Refusal& refusal) {
  return OpenSheet(place, refusal, ReadTocFile);
}

// The .img of a .ccd: the same name with .img, in any case.
std::unique_ptr<PlaceReader> OpenCloneCdImage(const Place& place, Refusal& refusal) {
  const std::string& path = place.path;
  return OpenTable(refusal, [&](DiscTable& disc) {
    std::string text, image;
    if (const int code = ReadSheet(path, text)) return Refuse(code);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::string stem = name.substr(0, name.find_last_of('.'));
    if (FindBesideImage(FolderOf(path), stem + ".img", FileKind::kBinary, image) != 0) return Refuse(kUnknownMedium);
    struct stat info {};
    if (stat(image.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return Refuse(kUnknownMedium);
    place.record.Note(info, kImageRead);
    return Refuse(ReadCloneCd(text, static_cast<std::int64_t>(info.st_size), disc));
  });
}

std::unique_ptr<PlaceReader> OpenFlacImage(const Place& place, Refusal& refusal) {
  return OpenTable(refusal, [&](DiscTable& disc) { return Refuse(ReadFlacCueSheet(place.path, disc)); });
}

std::unique_ptr<PlaceReader> OpenFolderCueSheet(const std::string& folder, const std::string& name,
                                                ReadRecord& record) {
  std::string text;
  CueSheet sheet;
  if (ReadSheet(folder + "/" + name, text) != 0 || ParseCueSheet(text, sheet) != 0) return nullptr;
  record.NotePath(folder + "/" + name, "the cue sheet being read");
  for (const CueSheet::File& file : sheet.files) {
    std::string path;
    if (FindBesideImage(folder, file.name, file.kind, path) != 0 || FolderOf(path) != folder) return nullptr;
  }
  DiscTable disc;
  if (LayOutCueSheet(sheet, MeasureBesideImage(folder, record), disc) != 0) return nullptr;
  return OpenDiscTable(std::move(disc));
}

}  // namespace dubsort
