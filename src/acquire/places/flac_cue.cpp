/*
 * Builds a disc table for one FLAC file from the cue sheets embedded in it. The stream's length is
 * settled right after the metadata is read, because the piece list and the tag's layout both
 * depend on it. The tag's sheet is laid out before the block is used: beside a block it lends only
 * track details, and without one it is the whole table. The caller's table is assigned only on
 * success.
 */
#include "acquire/places/flac_cue.h"

#include <sys/stat.h>

#include <cerrno>

#include "acquire/audio/audio_file.h"
#include "acquire/audio/audio_stream.h"
#include "acquire/places/host_errors.h"
#include "formats/cue_sheet.h"
#include "formats/disc_layout.h"
#include "formats/flac_metadata.h"
#include "formats/vorbis_comment.h"

namespace dubsort {
namespace {

// The metadata of the FLAC file at `path`.
Refusal ReadMetadata(const std::string& path, FlacMetadata& metadata) {
  Refusal refusal;
  const UniqueFd fd(OpenAudioFileDescriptor(path, refusal));
  if (fd.get() < 0) return refusal;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return Refuse(CodeForHostError(errno));
  int error = 0;
  std::optional<FlacMetadata> read_metadata =
      ReadFlacMetadata(FileBytes(fd.get(), error), static_cast<std::int64_t>(info.st_size));
  // A failed read is reported ahead of a missing result, so that a host error is not passed off as
  // a file of the wrong kind.
  if (error != 0) return Refuse(error);
  if (!read_metadata) return Refuse(kUnknownMedium, "it is no FLAC stream");
  metadata = std::move(*read_metadata);
  return {};
}

}  // namespace

Refusal ReadFlacCueSheet(const std::string& path, DiscTable& disc) {
  FlacMetadata metadata;
  if (Refusal refusal = ReadMetadata(path, metadata)) return refusal;
  const std::vector<std::string> tags = CommentValues(metadata.comments, "CUESHEET");
  const std::string text = tags.empty() ? std::string() : tags.front();
  if (!metadata.has_cue_sheet && text.empty()) return Refuse(kUnknownMedium, "it holds no cue sheet");
  // The length the cue sheet's tracks must fit in.
  std::int64_t total = metadata.total;
  if (total <= 0) {
    AudioFile audio;
    if (Refusal refusal = ReadAudioFile(path, audio)) return refusal;
    total = audio.samples;
  }
  // Every track is a stretch of this one file.
  const std::vector<AudioPiece> pieces = {
      {AudioPiece::Coding::kDecoded, path, 0, AudioFrames(total, metadata.rate) * kSamplesPerSector}};

  // The tag's sheet, whose FILEs are this file.
  DiscTable tagged;
  // Answers with this file's length in CD frames whatever FILE name the sheet gives.
  const FileMeasure itself = [&](const std::string&, FileKind, std::int64_t& size) {
    size = AudioFrames(total, metadata.rate);
    return Refusal{};
  };
  CueSheet tag_sheet;
  // A refusal tests true, hence the negation. A bad tag is no error yet, as the block may still
  // serve.
  bool have_tag = !text.empty() && !ParseCueSheet(text, tag_sheet);
  if (have_tag) {
    for (CueSheet::File& file : tag_sheet.files) file.kind = FileKind::kAudio;
    have_tag = !LayOutCueSheet(tag_sheet, itself, tagged);
  }
  if (!metadata.has_cue_sheet) {
    if (!have_tag) return Refuse(kUnknownMedium, "its CUESHEET tag is no cue sheet of it");
    tagged.pieces = pieces;
    disc = std::move(tagged);
    return {};
  }
  DiscTable table;
  // A refused block ends the reading, even when the tag's sheet was laid out.
  if (Refusal refusal = FlacCueSheetTable(metadata, total, table)) return refusal;
  table.pieces = pieces;
  // The block has no titles; the tag's sheet of the same tracks does.
  if (have_tag && tagged.tracks.size() == table.tracks.size()) {
    // Tracks are paired by position, not by number; the equal counts keep the index in range.
    for (std::size_t i = 0; i < table.tracks.size(); ++i) table.tracks[i].details = tagged.tracks[i].details;
  }
  disc = std::move(table);
  return {};
}

}  // namespace dubsort
