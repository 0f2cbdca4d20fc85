/*
 * Feeds CloneCD texts built in memory to ReadCloneCd and checks the DiscTable it fills or the
 * refusal it returns. kHeader, Entry and Track supply the sections; a test joins them, passes the
 * image's size in bytes and compares what Shown makes of the result: "0: " for a disc that was
 * read, "72: " and a reason for a refusal. Addresses and lengths count sectors, 75 to a second.
 * Expected reasons carry line numbers, so a line added to a helper's text shifts them.
 */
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
  // An entry with the numbers used here fits well within 256 bytes. snprintf would cut a longer
  // one short without an error, and PLBA, the last key, would go first.
  char text[256];
  // Minutes, seconds and frames count from 150 sectors before sector 0, with 4500 frames to a
  // minute. Sector 12000 is frame 12150: PMin=2, PSec=42, PFrame=0.
  const std::int64_t msf = lba + 150;
  // Point is written in hex, so point 10 becomes 0x0a. The casts to long long match %lld whatever
  // type std::int64_t is on the platform.
  std::snprintf(text, sizeof text,
                "[Entry %d]\nSession=%d\nPoint=0x%02x\nADR=0x01\nControl=0x%02x\nTrackNo=0\nAMin=0\nASec=0\nAFrame=0\n"
                "ALBA=-150\nZero=0\nPMin=%lld\nPSec=%lld\nPFrame=%lld\nPLBA=%lld\n",
                number, session, point, control, static_cast<long long>(msf / 4500),
                static_cast<long long>(msf / 75 % 60), static_cast<long long>(msf % 75), static_cast<long long>(lba));
  return text;
}

// INDEX 1 is a plain sector address, the same number that the track's entry carries as its PLBA.
std::string Track(int number, int mode, std::int64_t start) {
  return "[TRACK " + std::to_string(number) + "]\nMODE=" + std::to_string(mode) + "\nINDEX 1=" + std::to_string(start) +
         "\n";
}

const std::string kHeader = "[CloneCD]\nVersion=3\n[Disc]\nTocEntries=5\nSessions=1\nDataTracksScrambled=0\nCDTextLength=0\n";

TEST(CloneCd, ReadsTheTracksAndTheLeadOutEntry) {
  // Points 0xa0 and 0xa1 must add no track: three starts are expected below. Their sector 4350 is
  // frame 4500, which gives PMin=1 with PSec and PFrame 0.
  const std::string ccd = kHeader + "[Session 1]\nPreGapMode=0\nPreGapSubC=0\n" + Entry(0, 1, 0xa0, 0, 4350) +
                          Entry(1, 1, 0xa1, 0, 4350) + Entry(2, 1, 0xa2, 0, 30000) + Entry(3, 1, 1, 0, 0) +
                          Entry(4, 1, 2, 0, 12000) + Entry(5, 1, 10, 0, 20000) + Track(1, 0, 0) + Track(2, 0, 12000) +
                          Track(10, 0, 20000);
  DiscTable disc;
  // The lead-out entry wins over the .img's size.
  ASSERT_EQ(Shown(ReadCloneCd(ccd, 30500 * kRawSectorBytes, disc)), "0: ");
  EXPECT_EQ(Starts(disc), (std::vector<std::int64_t>{0, 12000, 20000}));
  // Track 10 ends at the lead-out, 30000 - 20000 = 10000; the image's 30500 sectors would give
  // 10500.
  EXPECT_EQ(Lengths(disc), (std::vector<std::int64_t>{12000, 8000, 10000}));
  // The number comes from the file, not from the place in the list, where this track is third.
  EXPECT_EQ(disc.tracks[2].number, 10);
}

TEST(CloneCd, WithoutALeadOutEntryTheImageEndsTheDisc) {
  // The byte order mark stands right before [CloneCD] and must not hide that section.
  const std::string ccd = "\xEF\xBB\xBF" + kHeader + Track(1, 0, 0) + Track(2, 0, 1000);
  DiscTable disc;
  ASSERT_EQ(Shown(ReadCloneCd(ccd, 1600 * kRawSectorBytes, disc)), "0: ");
  // With no entry to go by, the image's 1600 sectors end track 2: 1600 - 1000 = 600.
  EXPECT_EQ(Lengths(disc), (std::vector<std::int64_t>{1000, 600}));
}

// A CD-Extra image: the data track of session 2 starts at sector 41,400;
// the last audio track of session 1 ends at that session's lead-out.
TEST(CloneCd, ATwoSessionImageEndsTheAudioAtTheFirstSessionsLeadOut) {
  struct Case {
    const char* what;
    std::string first_lead_out;  // session 1's lead-out entry, if any
    std::int64_t image_sectors;
    std::vector<std::int64_t> lengths;
  };
  // Without an entry, session 1 ends at 41400 - 11400 = 30000, so track 2 lasts 15000 sectors; an
  // entry at 30700 makes that 15700. Track 3 runs to its own session's lead-out, 50000 - 41400 =
  // 8600. An image of 38600 sectors leaves out the gap between the sessions and must not be
  // refused as shorter than 50000.
  const Case cases[] = {
      {"an entry 11,400 sectors before session 2", Entry(0, 1, 0xa2, 0, 30000), 50000 - 11400, {15000, 15000, 8600}},
      // Regression (a planted fault went unnoticed): the entry, not the gap.
      {"an entry elsewhere", Entry(0, 1, 0xa2, 0, 30700), 50000 - 11400, {15000, 15700, 8600}},
      {"no entry: 11,400 sectors before session 2", "", 50000, {15000, 15000, 8600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string ccd = kHeader + c.first_lead_out + Entry(1, 1, 1, 0, 0) + Entry(2, 1, 2, 0, 15000) +
                            Entry(3, 2, 0xa2, 4, 50000) + Entry(4, 2, 3, 4, 41400) + Track(1, 0, 0) +
                            Track(2, 0, 15000) + Track(3, 2, 41400);
    DiscTable disc;
    // A failed ASSERT leaves the whole test, so later cases do not run; the trace tells which case
    // it was.
    ASSERT_EQ(Shown(ReadCloneCd(ccd, c.image_sectors * kRawSectorBytes, disc)), "0: ");
    EXPECT_EQ(Lengths(disc), c.lengths);
    EXPECT_EQ(disc.tracks[2].session, 2);
    EXPECT_FALSE(disc.tracks[2].audio);
  }
}

TEST(CloneCd, EntriesOfEverySessionFrom1To99) {
  struct Case {
    const char* what;
    std::string entry;
    int session;
  };
  // Each entry has Point 1, which ties its session to [TRACK 1].
  const Case cases[] = {
      {"session 1", Entry(0, 1, 1, 0, 0), 1},
      {"session 99", Entry(0, 99, 1, 0, 0), 99},
      {"no session: the first", "[Entry 0]\nPoint=0x01\nPLBA=0\n", 1},
      // As CloneCD reads it: a Session that is no number is the first.
      {"a session that is no number: the first", "[Entry 0]\nSession=one\nPoint=0x01\nPLBA=0\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiscTable disc;
    ASSERT_EQ(Shown(ReadCloneCd(kHeader + c.entry + Track(1, 0, 0), 1000 * kRawSectorBytes, disc)), "0: ");
    EXPECT_EQ(disc.tracks[0].session, c.session);
  }
}

TEST(CloneCd, RefusesWhatCannotBeRight) {
  // kHeader is lines 1 to 7; an Entry is 16 lines, a Track 3.
  struct Case {
    const char* what;
    std::string ccd;
    std::int64_t image_sectors;
    std::string reason;
  };
  const Case cases[] = {
      {"no CloneCD file", "[Disc]\nTocEntries=1\n" + Track(1, 0, 0), 1000, "no [CloneCD] section: this is no CloneCD file"},
      {"no tracks", kHeader, 1000, "no track"},
      {"a track without its start", kHeader + "[TRACK 1]\nMODE=0\n", 1000, "8: [TRACK 1] has no INDEX 1"},
      {"a track without its mode", kHeader + "[TRACK 1]\nINDEX 1=0\n", 1000, "8: [TRACK 1] has no MODE"},
      {"a start that is no number", kHeader + "[TRACK 1]\nMODE=0\nINDEX 1=zero\n", 1000,
       "10: [TRACK 1] INDEX 1=zero is no number"},
      {"a line outside any section", "Version=3\n" + kHeader + Track(1, 0, 0), 1000, "1: Version=3 lies outside any [section]"},
      {"a line that is no key=value", kHeader + "junk\n" + Track(1, 0, 0), 1000, "8: junk: no key=value"},
      {"an unclosed section name", kHeader + "[TRACK 1\nMODE=0\nINDEX 1=0\n", 1000, "8: [TRACK 1: a section's name ends with ]"},
      {"an image too short for the lead-out", kHeader + Entry(0, 1, 0xa2, 0, 30000) + Track(1, 0, 0), 29999,
       "the image holds 29999 sectors, fewer than the 30000 up to the lead-out"},
      {"starts that do not increase", kHeader + Track(1, 0, 500) + Track(2, 0, 500), 1000,
       "11: track 02 starts at 00:06:50, not after track 01 at 00:06:50"},
      {"a start past the lead-out", kHeader + Entry(0, 1, 0xa2, 0, 900) + Track(1, 0, 0) + Track(2, 0, 950), 1000,
       "the disc ends at 00:12:00, not after the start of track 02 at 00:12:50"},
      {"a negative start", kHeader + Track(1, 0, -150), 1000, "10: [TRACK 1] INDEX 1=-150 lies off the disc"},
      {"track 100", kHeader + Track(100, 0, 0), 1000, "8: [TRACK 100]: track numbers are 1 to 99"},
      {"an [Entry] without Point", kHeader + "[Entry 0]\nSession=1\nPLBA=0\n" + Track(1, 0, 0), 1000,
       "8: [Entry 0] has no Point"},
      {"a Point that is no number", kHeader + "[Entry 0]\nPoint=one\n" + Track(1, 0, 0), 1000,
       "9: [Entry 0] Point=one is no number"},
      {"session 0", kHeader + Entry(0, 0, 1, 0, 0) + Track(1, 0, 0), 1000, "9: [Entry 0] Session=0: sessions are 1 to 99"},
      {"session 100", kHeader + Entry(0, 100, 1, 0, 0) + Track(1, 0, 0), 1000,
       "9: [Entry 0] Session=100: sessions are 1 to 99"},
      {"a lead-out without its address", kHeader + "[Entry 0]\nSession=1\nPoint=0xa2\n" + Track(1, 0, 0), 1000,
       "8: [Entry 0] gives a lead-out (Point=0xa2) without its PLBA"},
      {"a lead-out off the disc", kHeader + Entry(0, 1, 0xa2, 0, -200) + Track(1, 0, 0), 1000,
       "8: [Entry 0] gives a lead-out at sector -200, off the disc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiscTable disc;
    EXPECT_EQ(Shown(ReadCloneCd(c.ccd, c.image_sectors * kRawSectorBytes, disc)), "72: " + c.reason);
  }
}

}  // namespace
}  // namespace dubsort::testing
