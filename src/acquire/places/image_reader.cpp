#include "acquire/places/image_reader.h"

#include <sys/stat.h>

#include <vector>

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
Refusal ReadSheet(const std::string& path, std::string& text) {
  Refusal refusal = ReadSmallFile(path, kMostSheetBytes, text);
  if (refusal.code == kFileAccess) refusal.code = kUnknownMedium;
  return refusal;
}

// The files of the disc's pieces, named as its sheet in `folder` names
// them, found there as they were when they were measured.
void FindPieceFiles(const std::string& folder, DiscTable& disc) {
  for (AudioPiece& piece : disc.pieces) {
    if (piece.coding == AudioPiece::Coding::kSilence) continue;
    std::string path;
    if (!FindBesideImage(folder, piece.path, piece.Raw() ? FileKind::kBinary : FileKind::kAudio, path)) {
      piece.path = std::move(path);
    }
  }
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
    if (Refusal unread = ReadSheet(place.path, text)) return unread;
    const std::string folder = FolderOf(place.path);
    if (Refusal wrong = read_text(text, MeasureBesideImage(folder, place.record), disc)) return wrong;
    FindPieceFiles(folder, disc);
    return Refusal{};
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
    if (Refusal unread = ReadSheet(path, text)) return unread;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::string stem = name.substr(0, name.find_last_of('.'));
    if (Refusal missing = FindBesideImage(FolderOf(path), stem + ".img", FileKind::kBinary, image)) {
      return Refuse(kUnknownMedium, missing.text);
    }
    struct stat info {};
    if (stat(image.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return Refuse(kUnknownMedium);
    place.record.Note(info, kImageRead);
    if (Refusal wrong = ReadCloneCd(text, static_cast<std::int64_t>(info.st_size), disc)) return wrong;
    // Raw sectors, data and audio alike.
    disc.pieces = {{AudioPiece::Coding::kLittleEndian, image, 0, static_cast<std::int64_t>(info.st_size) / kRawSampleBytes}};
    return Refusal{};
  });
}

std::unique_ptr<PlaceReader> OpenFlacImage(const Place& place, Refusal& refusal) {
  return OpenTable(refusal, [&](DiscTable& disc) { return ReadFlacCueSheet(place.path, disc); });
}

std::unique_ptr<PlaceReader> OpenFolderCueSheet(const std::string& folder, const std::string& name,
                                                ReadRecord& record) {
  std::string text;
  CueSheet sheet;
  if (ReadSheet(folder + "/" + name, text) || ParseCueSheet(text, sheet)) return nullptr;
  record.NotePath(folder + "/" + name, "the cue sheet being read");
  // Every file that holds audio must be in the folder; a CD-Extra rip may
  // leave its data track's file out.
  std::vector<bool> holds_audio(sheet.files.size(), false);
  for (const CueSheet::Index& index : sheet.indexes) {
    if (sheet.tracks[index.track].audio) holds_audio[index.file] = true;
  }
  for (std::size_t f = 0; f < sheet.files.size(); ++f) {
    std::string path;
    if (!holds_audio[f]) continue;
    if (FindBesideImage(folder, sheet.files[f].name, sheet.files[f].kind, path) || FolderOf(path) != folder) {
      return nullptr;
    }
  }
  DiscTable disc;
  if (LayOutCueSheet(sheet, MeasureBesideImage(folder, record), disc)) return nullptr;
  FindPieceFiles(folder, disc);
  return OpenDiscTable(std::move(disc));
}

}  // namespace dubsort
