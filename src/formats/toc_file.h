#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/disc_table.h"
#include "formats/disc_layout.h"

namespace dubsort {

// A cdrdao table of contents as written. Every time is in samples of
// 1/44100 s (588 to a CD frame); a data track's sectors count as frames.
// Texts are UTF-8, CD_TEXT's octal escapes read as ISO 8859-1; each
// statement keeps its line, for a refusal to point at.
struct TocSheet {
  struct Item {
    enum class Kind {
      kAudioFile,  // FILE / AUDIOFILE: samples of a WAV or raw file
      kDataFile,   // DATAFILE: sectors of a data file
      kSilence,    // SILENCE, ZERO, PREGAP: nothing from a file
    };
    Kind kind = Kind::kSilence;
    std::string name;
    std::int64_t offset = 0;   // #offset: bytes of the file skipped
    std::int64_t start = 0;    // where in the file the item starts
    std::int64_t length = -1;  // -1: to the end of the file
    int line = 0;
  };
  struct Track {
    bool audio = true;
    std::int64_t sector_bytes = kRawSectorBytes;  // of a data file's sectors
    std::vector<Item> items;
    // START: the track's INDEX 01 is start_time into the track, or without
    // a time, after its first start_items items; no START is at its start.
    std::optional<std::int64_t> start_time;
    std::optional<std::size_t> start_items;
    std::string title, performer;  // of CD_TEXT's first language
    int line = 0;                  // of its TRACK
    int start_line = 0;            // of its START or PREGAP; 0 for none
  };
  std::vector<Track> tracks;
  std::string title, performer;
};

// Parses a cdrdao .toc file, its bytes in any of the encodings TextAsUtf8
// reads. Refuses (72, with the line and what is wrong) a file that is no
// .toc or cannot be right: no TRACK, an unknown track mode or statement, an
// item without its file or length, a time that is no mm:ss:ff or number of
// samples, a CD_TEXT block or string left open.
Refusal ParseTocFile(std::string_view bytes, TocSheet& sheet);

// The table of contents of a disc burned from the sheet: tracks one after
// another, each from its START (the pregap before it belongs to the track
// before, or to no track for track 1), the files measured by `measure` (a
// .wav or other audio file by its decoder, any other file as raw 16-bit
// stereo samples, a DATAFILE in sectors of its track's mode). Refuses with
// the code of a file that could not be measured (a missing one is 72), or 72
// for an item past the end of its file, a track with nothing after its
// START or a table that cannot be right. The table's pieces are the items'
// audio, each file named as the sheet names it.
Refusal LayOutTocFile(const TocSheet& sheet, const FileMeasure& measure, DiscTable& disc);

// Both of the above.
Refusal ReadTocFile(std::string_view bytes, const FileMeasure& measure, DiscTable& disc);

}  // namespace dubsort
