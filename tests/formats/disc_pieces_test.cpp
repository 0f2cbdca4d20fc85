// Where each track's audio is in the files of its image: the stretches a
// recording decodes, gaps as silence. Positions are CD samples (588 to a
// frame) of a decoded file, bytes of a raw one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/cue_sheet.h"
#include "formats/disc_table.h"
#include "formats/toc_file.h"
#include "image_fixtures.h"

namespace dubsort::testing {
namespace {

// "a.wav@0+441000" for a decoded file, "disc.bin:LE@2352+588" and ":BE" for
// raw ones, "silence+88200".
std::string PieceText(const AudioPiece& piece) {
  using Coding = AudioPiece::Coding;
  // The length counts samples in any coding, while the position counts bytes for the raw ones, so
  // the two numbers can't simply be added for a raw piece.
  const std::string span = "@" + std::to_string(piece.from) + "+" + std::to_string(piece.length);
  switch (piece.coding) {
    case Coding::kSilence:
      return "silence+" + std::to_string(piece.length);
    case Coding::kDecoded:
      return piece.path + span;
    case Coding::kLittleEndian:
      return piece.path + ":LE" + span;
    case Coding::kBigEndian:
      return piece.path + ":BE" + span;
  }
  // Reached only by a value that is none of the four codings. As the switch has no default,
  // compilers that check enum switches can point out a coding added later.
  return "?";
}

// Each track's pieces, as the disc's reader cuts them out.
std::vector<std::vector<std::string>> TrackPieces(const DiscTable& disc) {
  std::vector<std::vector<std::string>> tracks;
  for (const DiscTrack& track : disc.tracks) {
    // A track without pieces still gets its empty list, so that the lists stay in step with the
    // tracks. The reference is used up before the next emplace_back, which may move the lists.
    std::vector<std::string>& texts = tracks.emplace_back();
    // Tracks are placed in sectors and pieces in samples. The factor turns one into the other, in
    // 64 bits so that the product has room.
    const std::int64_t start = std::int64_t{track.start} * kSamplesPerSector;
    for (const AudioPiece& piece : PiecesBetween(disc.pieces, start, start + std::int64_t{track.length} * kSamplesPerSector)) {
      texts.push_back(PieceText(piece));
    }
  }
  return tracks;
}

// The reader stands in the row, so cue sheets and .toc files share one table. The last field holds
// one list of PieceText for each track, in disc order.
struct PiecesCase {
  const char* what;
  SheetReader read;
  std::string sheet;
  std::map<std::string, MemoryFiles::File> files;
  std::vector<std::vector<std::string>> tracks;
};

// Samples in one sector, for the lengths below. Positions in raw files are multiplied by the bytes
// of a sector instead, 2352 or 2048.
constexpr std::int64_t kSector = kSamplesPerSector;

TEST(DiscPieces, EachTrackIsItsStretchOfTheImagesFiles) {
  // Times turn into sectors at 75 a second, so INDEX 01 00:10:00 is sector 750. In the gap case,
  // track 1 takes its POSTGAP of 75 sectors and track 2's PREGAP of 225 as one silence of 300,
  // while its own PREGAP lies before its start and shows up in no track. After 2048-byte data the
  // audio begins at byte 750 * 2048, though the data track still counts 588 samples a sector on
  // the disc. In the last case, 75 sectors of SILENCE and the one of ZERO join to 76, since the
  // empty stretch of a.wav between them leaves no piece.
  const PiecesCase cases[] = {
      {"tracks of one binary file, raw little-endian sectors", ReadCueSheet,
       "FILE \"disc.bin\" BINARY\n"
       "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n",
       {{"disc.bin", Binary(1500)}},
       {{"disc.bin:LE@0+" + std::to_string(750 * kSector)},
        {"disc.bin:LE@" + std::to_string(750 * 2352) + "+" + std::to_string(750 * kSector)}}},
      {"MOTOROLA: big-endian", ReadCueSheet,
       "FILE \"disc.bin\" MOTOROLA\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
       {{"disc.bin", Binary(100)}},
       {{"disc.bin:BE@0+" + std::to_string(100 * kSector)}}},
      {"PREGAP and POSTGAP as silence, at the end of the track before", ReadCueSheet,
       "FILE \"disc.bin\" BINARY\n"
       "  TRACK 01 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n    POSTGAP 00:01:00\n"
       "  TRACK 02 AUDIO\n    PREGAP 00:03:00\n    INDEX 01 00:10:00\n",
       {{"disc.bin", Binary(1500)}},
       {{"disc.bin:LE@0+" + std::to_string(750 * kSector), "silence+" + std::to_string(300 * kSector)},
        {"disc.bin:LE@" + std::to_string(750 * 2352) + "+" + std::to_string(750 * kSector)}}},
      {"audio after data sectors of 2048 bytes", ReadCueSheet,
       "FILE \"mixed.bin\" BINARY\n"
       "  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n",
       {{"mixed.bin", {FileKind::kBinary, 750 * 2048 + 600 * 2352}}},
       {{"mixed.bin:LE@0+" + std::to_string(750 * kSector)},
        {"mixed.bin:LE@" + std::to_string(750 * 2048) + "+" + std::to_string(600 * kSector)}}},
      {"a track's pregap at the start of the next file belongs to it", ReadCueSheet,
       "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "FILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n",
       {{"01.wav", Audio(1000)}, {"02.wav", Audio(900)}},
       {{"01.wav@0+" + std::to_string(1000 * kSector), "02.wav@0+" + std::to_string(150 * kSector)},
        {"02.wav@" + std::to_string(150 * kSector) + "+" + std::to_string(750 * kSector)}}},
      {"one album file: each track from its INDEX 01", ReadCueSheet,
       "FILE \"album.flac\" FLAC\n"
       "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 00 02:58:00\n    INDEX 01 03:00:00\n",
       {{"album.flac", Audio(Msf(5, 0, 1))}},
       {{"album.flac@0+" + std::to_string(Msf(3, 0, 0) * kSector)},
        {"album.flac@" + std::to_string(Msf(3, 0, 0) * kSector) + "+" + std::to_string(Msf(2, 0, 1) * kSector)}}},
      {"a WAV file by its decoder, then a raw file", ReadCueSheet,
       "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "FILE \"b.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n",
       {{"a.wav", Audio(777)}, {"b.bin", Binary(333)}},
       {{"a.wav@0+" + std::to_string(777 * kSector)}, {"b.bin:LE@0+" + std::to_string(333 * kSector)}}},
      {".toc: cdrdao's raw files are big-endian, after their byte offset", ReadTocFile,
       "CD_DA\nTRACK AUDIO\nFILE \"disc.raw\" #2352 0 00:10:00\nTRACK AUDIO\nFILE \"disc.raw\" #2352 00:10:00\n",
       {{"disc.raw", Binary(1001)}},
       {{"disc.raw:BE@2352+" + std::to_string(750 * kSector)},
        {"disc.raw:BE@" + std::to_string(2352 + 750 * 2352) + "+" + std::to_string(250 * kSector)}}},
      {".toc: PREGAP, SILENCE and ZERO as silence; a WAV file by its decoder, from its start time", ReadTocFile,
       "CD_DA\n"
       "TRACK AUDIO\nPREGAP 00:02:00\nAUDIOFILE \"a.wav\" 00:01:00 00:09:00\n"
       "TRACK AUDIO\nSILENCE 00:01:00\nFILE \"a.wav\" 00:10:00\nZERO 588\n",
       {{"a.wav", Audio(750)}},
       {{"a.wav@" + std::to_string(75 * kSector) + "+" + std::to_string(675 * kSector)},
        // Nothing of a.wav is left after 00:10:00.
        {"silence+" + std::to_string(76 * kSector)}}},
  };
  for (const PiecesCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The function from Measure() points back at this object, so the object has to live until the
    // sheet has been read.
    MemoryFiles files{c.files, {}};
    DiscTable disc;
    // The disc's pieces are compared only after a successful read; a refusal ends the test at this
    // row.
    ASSERT_EQ(Shown(c.read(c.sheet, files.Measure(), disc)), "0: ");
    EXPECT_EQ(TrackPieces(disc), c.tracks);
  }
}

// AppendPiece joins a piece to the last one when coding and file are the same and it begins where
// that one ends. PiecesBetween then cuts a range out of the finished list, shortening the pieces
// at both edges.
TEST(DiscPieces, PiecesGoOnFromTheOneBeforeOrStandApart) {
  using Coding = AudioPiece::Coding;
  std::vector<AudioPiece> pieces;
  AppendPiece(pieces, {Coding::kDecoded, "a.wav", 0, 100});
  AppendPiece(pieces, {Coding::kDecoded, "a.wav", 100, 50});     // straight after: joined
  AppendPiece(pieces, {Coding::kDecoded, "a.wav", 200, 50});     // further on: apart
  // Were this kept, the list would hold a piece that no range can ever cut a sample from.
  AppendPiece(pieces, {Coding::kSilence, {}, 0, 0});             // nothing: left out
  AppendPiece(pieces, {Coding::kSilence, {}, 0, 10});
  AppendPiece(pieces, {Coding::kSilence, {}, 0, 5});             // silence after silence: joined
  AppendPiece(pieces, {Coding::kLittleEndian, "d.bin", 0, 10});
  AppendPiece(pieces, {Coding::kLittleEndian, "d.bin", 40, 10});  // 10 samples are 40 bytes: joined
  // Byte 80 is just where the 20 little-endian samples end, at 4 bytes each, so the coding alone
  // keeps this piece apart.
  AppendPiece(pieces, {Coding::kBigEndian, "d.bin", 80, 10});     // another coding: apart
  std::vector<std::string> texts;
  for (const AudioPiece& piece : pieces) texts.push_back(PieceText(piece));
  EXPECT_EQ(texts, (std::vector<std::string>{"a.wav@0+150", "a.wav@200+50", "silence+15", "d.bin:LE@0+20",
                                             "d.bin:BE@80+10"}));

  // The range counts samples from the start of the list, not positions in a file. The five pieces
  // cover 0 to 150, 150 to 200, 200 to 215, 215 to 235 and 235 to 245.
  const auto between = [&](std::int64_t from, std::int64_t to) {
    std::vector<std::string> cut;
    for (const AudioPiece& piece : PiecesBetween(pieces, from, to)) cut.push_back(PieceText(piece));
    return cut;
  };
  EXPECT_EQ(between(0, 150), (std::vector<std::string>{"a.wav@0+150"}));
  // Starts 10 samples before the end of the first piece and stops 10 into the silence. The middle
  // piece comes whole, from its own file position of 200.
  EXPECT_EQ(between(140, 210), (std::vector<std::string>{"a.wav@140+10", "a.wav@200+50", "silence+10"}));
  EXPECT_EQ(between(212, 240), (std::vector<std::string>{"silence+3", "d.bin:LE@0+20", "d.bin:BE@80+5"}));
  // A cut inside a raw piece moves its position by bytes: sample 222 is 7 samples into the piece
  // that starts at 215, so byte 28, while the length stays 8 samples.
  EXPECT_EQ(between(222, 230), (std::vector<std::string>{"d.bin:LE@28+8"}));
  // The end of a range is not part of it, and a range past the last sample gives an empty list.
  EXPECT_EQ(between(245, 300), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace dubsort::testing
