/*
 * Reads a FLAC file's cue sheet through libFLAC's metadata calls and turns it into a disc table.
 * The stream info comes first, since its sample rate converts sample offsets to CD frames. The
 * CUESHEET tag is parsed next, and then the cue sheet block is asked for: if there is one, it
 * gives the table and the tag only the details; if not, the tag's table is used. The caller's
 * table is left alone on failure.
 */
#include "acquire/places/flac_cue.h"

#include <FLAC/metadata.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "formats/cue_sheet.h"
#include "formats/disc_layout.h"
#include "console/ascii.h"

namespace dubsort {
namespace {

constexpr unsigned kAudioTrack = 0;

// libFLAC hands its caller the ownership of the tag and cue sheet blocks it reads, and they must
// be freed by its own delete call.
struct MetadataDeleter {
  void operator()(FLAC__StreamMetadata* block) const { FLAC__metadata_object_delete(block); }
};
using Metadata = std::unique_ptr<FLAC__StreamMetadata, MetadataDeleter>;

// The text of the first CUESHEET= comment; empty when there is none.
std::string CueSheetTag(const std::string& path) {
  FLAC__StreamMetadata* read = nullptr;
  if (!FLAC__metadata_get_tags(path.c_str(), &read)) return {};
  const Metadata tags(read);
  const FLAC__StreamMetadata_VorbisComment& comments = tags->data.vorbis_comment;
  constexpr std::string_view kKey = "CUESHEET=";
  for (FLAC__uint32 i = 0; i < comments.num_comments; ++i) {
    const auto& entry = comments.comments[i];
    const std::string_view text(reinterpret_cast<const char*>(entry.entry), entry.length);
    // Vorbis comment field names ignore case, so "cuesheet=" matches too.
    if (text.size() >= kKey.size() && EqualIgnoringCase(text.substr(0, kKey.size()), kKey)) {
      return std::string(text.substr(kKey.size()));
    }
  }
  return {};
}

// CD frames of `samples` at `rate`, a part of a frame dropped (a start).
std::int64_t StartFrames(FLAC__uint64 samples, std::int64_t rate) {
  // Whole seconds and the remainder are converted apart, which keeps the products with 75 small.
  // At 44100, 100000 samples are 2 seconds (150 frames) and 11800 samples (20 frames), so 170. The
  // rate must not be 0.
  return static_cast<std::int64_t>(samples / static_cast<FLAC__uint64>(rate) * 75 +
                                   samples % static_cast<FLAC__uint64>(rate) * 75 / static_cast<FLAC__uint64>(rate));
}

// Accepts 1 to 99 tracks plus the lead-out. A total of 0 means an unknown length and skips the
// check against it.
int TableFromBlock(const FLAC__StreamMetadata_CueSheet& sheet, std::int64_t rate, std::int64_t total,
                   DiscTable& disc) {
  // The last track is the lead-out; every other needs its index 1.
  if (sheet.num_tracks < 2 || sheet.num_tracks > 100) return kUnknownMedium;
  const FLAC__StreamMetadata_CueSheet_Track& lead_out = sheet.tracks[sheet.num_tracks - 1];
  if (total > 0 && lead_out.offset > static_cast<FLAC__uint64>(total)) return kUnknownMedium;
  if (lead_out.offset > static_cast<FLAC__uint64>(std::numeric_limits<std::int32_t>::max()) * 588) {
    return kUnknownMedium;
  }
  DiscTable table;
  for (unsigned t = 0; t + 1 < sheet.num_tracks; ++t) {
    const FLAC__StreamMetadata_CueSheet_Track& track = sheet.tracks[t];
    std::int64_t start = -1;
    for (unsigned i = 0; i < track.num_indices; ++i) {
      // Index offsets count from their track's start. Comparing with the difference avoids a sum
      // that could overflow: with the lead-out at 1000 and the track at 900, an index up to 100
      // passes. For a track past the lead-out the unsigned difference wraps, which the check after
      // the loop catches.
      if (track.indices[i].number == 1 && track.indices[i].offset <= lead_out.offset - track.offset) {
        start = StartFrames(track.offset + track.indices[i].offset, rate);
      }
    }
    if (start < 0 || track.offset > lead_out.offset) return kUnknownMedium;
    table.tracks.push_back({track.number, track.type == kAudioTrack, static_cast<std::int32_t>(start), 0});
  }
  table.lead_out = static_cast<std::int32_t>(AudioFrames(static_cast<std::int64_t>(lead_out.offset), rate));
  if (const int code = FinishDiscTable(table).code) return code;
  disc = std::move(table);
  return 0;
}

}  // namespace

int ReadFlacCueSheet(const std::string& path, DiscTable& disc) {
  FLAC__StreamMetadata info;
  if (!FLAC__metadata_get_streaminfo(path.c_str(), &info)) return kUnknownMedium;
  const auto rate = static_cast<std::int64_t>(info.data.stream_info.sample_rate);
  const auto total = static_cast<std::int64_t>(info.data.stream_info.total_samples);  // 0: unknown
  if (rate <= 0) return kUnknownMedium;

  // The tag's sheet, whose FILEs are this file.
  DiscTable tagged;
  const std::string text = CueSheetTag(path);
  // With an unknown length this refuses, so a tag sheet whose layout needs the measure is dropped.
  const FileMeasure itself = [&](const std::string&, FileKind, std::int64_t& size) {
    size = AudioFrames(total, rate);
    return total > 0 ? Refusal{} : Refuse(kUnknownMedium, "the stream does not say how long it is");
  };
  CueSheet tag_sheet;
  bool have_tag = !text.empty() && !ParseCueSheet(text, tag_sheet);
  if (have_tag) {
    for (CueSheet::File& file : tag_sheet.files) file.kind = FileKind::kAudio;
    have_tag = !LayOutCueSheet(tag_sheet, itself, tagged);
  }

  FLAC__StreamMetadata* read = nullptr;
  if (!FLAC__metadata_get_cuesheet(path.c_str(), &read)) {
    if (!have_tag) return kUnknownMedium;
    disc = std::move(tagged);
    return 0;
  }
  const Metadata block(read);
  DiscTable table;
  // A refused block is final; the tag's table does not stand in for it.
  if (const int code = TableFromBlock(block->data.cue_sheet, rate, total, table)) return code;
  // The block has no titles; the tag's sheet of the same tracks does.
  if (have_tag && tagged.tracks.size() == table.tracks.size()) {
    for (std::size_t i = 0; i < table.tracks.size(); ++i) table.tracks[i].details = tagged.tracks[i].details;
  }
  disc = std::move(table);
  return 0;
}

}  // namespace dubsort
