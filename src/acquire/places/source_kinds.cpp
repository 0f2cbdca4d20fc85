#include "acquire/places/source_kinds.h"

#include "acquire/places/disc_reader.h"
#include "acquire/places/folder_reader.h"
#include "acquire/places/image_reader.h"
#include "acquire/places/playlist_reader.h"
#include "console/ascii.h"
#include "formats/csv_playlist.h"
#include "formats/tracklist.h"
#include "formats/xspf.h"

namespace dubsort {
namespace {

using enum PlaceShape;

// A folder's kinds are tried in this order: a rip's one cue sheet, unless
// the folder is a CD's root (it holds track files, or no audio file at all,
// and is read as it always was), then its audio files.
// Places read by a function that still gives a failure number alone.
template <std::unique_ptr<PlaceReader> (*Open)(const std::string&, int&)>
std::unique_ptr<PlaceReader> WithCode(const Place& place, Refusal& refusal) {
  std::unique_ptr<PlaceReader> reader = Open(place.path, refusal.code);
  return reader;
}

std::unique_ptr<PlaceReader> OpenNrgImage(const std::string& path, int& code) {
  return OpenDisc(path, DiscSource::kImage, code);
}

std::unique_ptr<PlaceReader> OpenCdDrive(const std::string& path, int& code) {
  return OpenDisc(path, DiscSource::kDevice, code);
}

constexpr SourceKind kKinds[] = {
    {"folder of a rip with its cue sheet", kFolder, {}, HoldsOneRipSheet, "", OpenRipFolder},
    {"folder of track files", kFolder, {}, HoldsTrackFiles, "", OpenTrackFileFolder},
    {"folder of audio files", kFolder, {}, HoldsAudioFiles, "", OpenAudioFolder},
    {"M3U playlist", kFile, {".m3u", ".m3u8"}, nullptr, "",
     [](const Place& place, Refusal& refusal) {
       const bool utf8 = EndsWithIgnoringCase(place.path, ".m3u8");
       return OpenPlaylist(place.path, utf8 ? PlaylistFormat::kM3u8 : PlaylistFormat::kM3u, refusal, place.record);
     }},
    {"PLS playlist", kFile, {".pls"}, nullptr, "",
     [](const Place& place, Refusal& refusal) {
       return OpenPlaylist(place.path, PlaylistFormat::kPls, refusal, place.record);
     }},
    {"XSPF playlist", kFile, {".xspf"}, nullptr, "pugixml",
     [](const Place& place, Refusal& refusal) { return OpenList(place.path, ParseXspf, refusal, place.record); }},
    {"CSV playlist export", kFile, {".csv"}, nullptr, "",
     [](const Place& place, Refusal& refusal) {
       return OpenList(place.path, ParseCsvPlaylist, refusal, place.record);
     }},
    {"text tracklist", kFile, {".txt"}, nullptr, "",
     [](const Place& place, Refusal& refusal) { return OpenList(place.path, ParseTracklist, refusal, place.record); }},
    {"cue sheet", kFile, {".cue"}, nullptr, "", OpenCueSheetImage, true},
    {"cdrdao table of contents", kFile, {".toc"}, nullptr, "", OpenTocImage},
    {"CloneCD image", kFile, {".ccd"}, nullptr, "", OpenCloneCdImage},
    {"FLAC with a cue sheet", kFile, {".flac"}, nullptr, "", OpenFlacImage},
    {"Nero image", kFile, {".nrg"}, nullptr, "libcdio", WithCode<OpenNrgImage>},
    {"CD drive", kDevice, {}, nullptr, "libcdio", WithCode<OpenCdDrive>},
};

}  // namespace

std::span<const SourceKind> SourceKinds() { return kKinds; }

const SourceKind* KindOfFile(std::string_view name) {
  for (const SourceKind& kind : kKinds) {
    for (std::string_view suffix : kind.suffixes) {
      if (!suffix.empty() && name.size() > suffix.size() && EndsWithIgnoringCase(name, suffix)) return &kind;
    }
  }
  return nullptr;
}

}  // namespace dubsort
