#include "formats/clone_cd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/disc_layout.h"
#include "image_fixtures.h"

namespace dubsort::testing {
namespace {

// An [Entry] section: session, point, control and the address in PLBA.
std::string Entry(int number, int session, int point, int control, std::int64_t lba) {
  char text[256];
  const std::int64_t msf = lba + 150;
  std::snprintf(text, sizeof text,
                "[Entry %d]\nSession=%d\nPoint=0x%02x\nADR=0x01\nControl=0x%02x\nTrackNo=0\nAMin=0\nASec=0\nAFrame=0\n"
                "ALBA=-150\nZero=0\nPMin=%lld\nPSec=%lld\nPFrame=%lld\nPLBA=%lld\n",
                number, session, point, control, static_cast<long long>(msf / 4500),
                static_cast<long long>(msf / 75 % 60), static_cast<long long>(msf % 75), static_cast<long long>(lba));
  return text;
}

std::string Track(int number, int mode, std::int64_t start) {
  return "[TRACK " + std::to_string(number) + "]\nMODE=" + std::to_string(mode) + "\nINDEX 1=" + std::to_string(start) +
         "\n";
}

const std::string kHeader = "[CloneCD]\nVersion=3\n[Disc]\nTocEntries=5\nSessions=1\nDataTracksScrambled=0\nCDTextLength=0\n";

TEST(CloneCd, ReadsTheTracksAndTheLeadOutEntry) {
  const std::string ccd = kHeader + "[Session 1]\nPreGapMode=0\nPreGapSubC=0\n" + Entry(0, 1, 0xa0, 0, 4350) +
                          Entry(1, 1, 0xa1, 0, 4350) + Entry(2, 1, 0xa2, 0, 30000) + Entry(3, 1, 1, 0, 0) +
                          Entry(4, 1, 2, 0, 12000) + Entry(5, 1, 10, 0, 20000) + Track(1, 0, 0) + Track(2, 0, 12000) +
                          Track(10, 0, 20000);
  DiscTable disc;
  // The lead-out entry wins over the .img's size.
  ASSERT_EQ(ReadCloneCd(ccd, 30500 * kRawSectorBytes, disc), 0);
  EXPECT_EQ(Starts(disc), (std::vector<std::int64_t>{0, 12000, 20000}));
  EXPECT_EQ(Lengths(disc), (std::vector<std::int64_t>{12000, 8000, 10000}));
  EXPECT_EQ(disc.tracks[2].number, 10);
}

TEST(CloneCd, WithoutALeadOutEntryTheImageEndsTheDisc) {
  const std::string ccd = "\xEF\xBB\xBF" + kHeader + Track(1, 0, 0) + Track(2, 0, 1000);
  DiscTable disc;
  ASSERT_EQ(ReadCloneCd(ccd, 1600 * kRawSectorBytes, disc), 0);
  EXPECT_EQ(Lengths(disc), (std::vector<std::int64_t>{1000, 600}));
}

// A CD-Extra image: the data track of session 2 starts 11,400 sectors
// after session 1's lead-out, where the last audio track ends.
TEST(CloneCd, ATwoSessionImageEndsTheAudioAtTheFirstSessionsLeadOut) {
  const std::string ccd = kHeader + Entry(0, 1, 0xa2, 0, 30000) + Entry(1, 1, 1, 0, 0) + Entry(2, 1, 2, 0, 15000) +
                          Entry(3, 2, 0xa2, 4, 50000) + Entry(4, 2, 3, 4, 41400) + Track(1, 0, 0) +
                          Track(2, 0, 15000) + Track(3, 2, 41400);
  DiscTable disc;
  ASSERT_EQ(ReadCloneCd(ccd, (50000 - 11400) * kRawSectorBytes, disc), 0);
  EXPECT_EQ(Lengths(disc), (std::vector<std::int64_t>{15000, 15000, 8600}));
  EXPECT_EQ(disc.tracks[2].session, 2);
  EXPECT_FALSE(disc.tracks[2].audio);
  // Without session 1's lead-out the gap rule gives the same.
  const std::string without = kHeader + Entry(1, 1, 1, 0, 0) + Entry(2, 1, 2, 0, 15000) + Entry(3, 2, 0xa2, 4, 50000) +
                              Entry(4, 2, 3, 4, 41400) + Track(1, 0, 0) + Track(2, 0, 15000) + Track(3, 2, 41400);
  ASSERT_EQ(ReadCloneCd(without, 50000 * kRawSectorBytes, disc), 0);
  EXPECT_EQ(Lengths(disc), (std::vector<std::int64_t>{15000, 15000, 8600}));
}

TEST(CloneCd, RefusesWhatCannotBeRight) {
  struct Case {
    const char* what;
    std::string ccd;
    std::int64_t image_sectors;
  };
  const Case cases[] = {
      {"no CloneCD file", "[Disc]\nTocEntries=1\n" + Track(1, 0, 0), 1000},
      {"no tracks", kHeader, 1000},
      {"a track without its start", kHeader + "[TRACK 1]\nMODE=0\n", 1000},
      {"a start that is no number", kHeader + "[TRACK 1]\nMODE=0\nINDEX 1=zero\n", 1000},
      {"a line outside any section", "Version=3\n" + kHeader + Track(1, 0, 0), 1000},
      {"an unclosed section name", kHeader + "[TRACK 1\nMODE=0\nINDEX 1=0\n", 1000},
      {"an image too short for the lead-out", kHeader + Entry(0, 1, 0xa2, 0, 30000) + Track(1, 0, 0), 29999},
      {"starts that do not increase", kHeader + Track(1, 0, 500) + Track(2, 0, 500), 1000},
      {"a start past the lead-out", kHeader + Entry(0, 1, 0xa2, 0, 900) + Track(1, 0, 0) + Track(2, 0, 950), 1000},
      {"a negative start", kHeader + Track(1, 0, -150), 1000},
      {"track 100", kHeader + Track(100, 0, 0), 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiscTable disc;
    EXPECT_EQ(ReadCloneCd(c.ccd, c.image_sectors * kRawSectorBytes, disc), 72);
  }
}

}  // namespace
}  // namespace dubsort::testing
