#include "acquire/places/image_reader.h"

#include <sys/stat.h>

#include "formats/clone_cd.h"
#include "formats/cue_sheet.h"
#include "acquire/places/disc_reader.h"
#include "acquire/places/disc_table_reader.h"
#include "acquire/places/flac_cue.h"
#include "acquire/places/image_files.h"
#include "formats/toc_file.h"
#include "console/ascii.h"

namespace dubsort {
namespace {

// Sheets are a few KB; a larger file is no sheet.
constexpr std::size_t kMostSheetBytes = 1 << 20;

// A sheet that cannot be read is an image that cannot be read.
int ReadSheet(const std::string& path, std::string& text) {
  const int code = ReadSmallFile(path, kMostSheetBytes, text);
  return code == kFileAccess ? kUnknownMedium : code;
}

// The .img of a .ccd: the same name with .img, in any case.
int ReadCloneCdImage(const std::string& path, DiscTable& disc, ReadRecord& record) {
  std::string text, image;
  if (const int code = ReadSheet(path, text)) return code;
  const std::string name = path.substr(path.find_last_of('/') + 1);
  if (FindBesideImage(FolderOf(path), name.substr(0, name.size() - 4) + ".img", FileKind::kBinary, image) != 0) return kUnknownMedium;
  struct stat info {};
  if (stat(image.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return kUnknownMedium;
  record.Note(info, kImageRead);
  return ReadCloneCd(text, static_cast<std::int64_t>(info.st_size), disc);
}

}  // namespace

int ReadImageTable(const std::string& path, DiscTable& disc, ReadRecord& record) {
  const bool cue = EndsWithIgnoringCase(path, ".cue");
  if (cue || EndsWithIgnoringCase(path, ".toc")) {
    std::string text;
    if (const int code = ReadSheet(path, text)) return code;
    const FileMeasure measure = MeasureBesideImage(FolderOf(path), record);
    return cue ? ReadCueSheet(text, measure, disc) : ReadTocFile(text, measure, disc);
  }
  if (EndsWithIgnoringCase(path, ".ccd")) return ReadCloneCdImage(path, disc, record);
  if (EndsWithIgnoringCase(path, ".flac")) return ReadFlacCueSheet(path, disc);
  return -1;
}

std::unique_ptr<PlaceReader> OpenImage(const std::string& path, int& code, ReadRecord& record) {
  DiscTable disc;
  code = ReadImageTable(path, disc, record);
  if (code < 0) return OpenDisc(path, DiscSource::kImage, code);
  if (code != 0) return nullptr;
  return OpenDiscTable(std::move(disc));
}

std::unique_ptr<PlaceReader> OpenFolderCueSheet(const std::string& folder, const std::string& name,
                                                ReadRecord& record) {
  std::string text;
  CueSheet sheet;
  if (ReadSheet(folder + "/" + name, text) != 0 || ParseCueSheet(text, sheet) != 0) return nullptr;
  record.NotePath(folder + "/" + name, kCueSheetRead);
  for (const CueSheet::File& file : sheet.files) {
    std::string path;
    if (FindBesideImage(folder, file.name, file.kind, path) != 0 || FolderOf(path) != folder) return nullptr;
  }
  DiscTable disc;
  if (LayOutCueSheet(sheet, MeasureBesideImage(folder, record), disc) != 0) return nullptr;
  return OpenDiscTable(std::move(disc));
}

}  // namespace dubsort
