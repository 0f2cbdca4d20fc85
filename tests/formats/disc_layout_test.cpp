/*
 * Checks how a disc's track starts become track lengths, and when a disc's table is refused.
 * FinishDiscTable works on the table it is given and returns a Refusal, which Shown turns into
 * "code: text", so "0: " stands for success. Its tests run through rows of hand-made tables, which
 * Table builds from short entries. The remaining tests cover MeasureImageFile, which turns the
 * outcome of a measure callback into a size or a refusal of the image, and AudioFrames, which
 * counts CD frames from samples and a sample rate.
 */
#include "formats/disc_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "image_fixtures.h"

namespace dubsort::testing {
namespace {

// Rows fill this by position, so the order of the fields is part of each case: {2, false, 20000,
// 1} is track 2, data, from sector 20000, in session 1.
struct Entry {
  int number;
  bool audio;
  std::int32_t start;
  int session;
};

// The tracks get no sheet line here, so refusals of these tables start straight with their reason.
// session_lead_outs begins with session 1; left empty, the ends of the earlier sessions must be
// worked out from the starts.
DiscTable Table(std::vector<Entry> entries, std::int32_t lead_out, std::vector<std::int32_t> session_lead_outs = {}) {
  DiscTable disc;
  for (const Entry& e : entries) disc.tracks.push_back({e.number, e.audio, e.start, 0, e.session});
  disc.lead_out = lead_out;
  disc.session_lead_outs = std::move(session_lead_outs);
  return disc;
}

// A track ends where the next one starts, the last one at the disc's lead-out. Across a session
// border it ends at its own session's lead-out instead, or 11400 sectors before the next session
// where none is known.
TEST(FinishDiscTable, GivesEachTrackTheSectorsUpToTheNextStart) {
  struct Case {
    const char* what;
    DiscTable disc;
    std::vector<std::int64_t> lengths;
  };
  // Without a reported lead-out, session 1 of the CD-Extra disc ends at 42150 - 11400 = 30750,
  // which leaves track 2 15750 sectors. The reported 30700 takes precedence and leaves 15700.
  const Case cases[] = {
      {"one track", Table({{1, true, 0, 1}}, 4500), {4500}},
      {"three tracks", Table({{1, true, 0, 1}, {2, true, 1000, 1}, {3, true, 1500, 1}}, 9000), {1000, 500, 7500}},
      {"a first track after sector 0", Table({{1, true, 300, 1}, {2, true, 900, 1}}, 1000), {600, 100}},
      {"audio then data in one session", Table({{1, true, 0, 1}, {2, false, 20000, 1}}, 30000), {20000, 10000}},
      // Regression: the last audio track of a CD-Extra disc showed about
      // 2:32 too long. The data track of session 2 starts 11,400 sectors
      // after session 1's lead-out, which is where that track ends.
      {"CD-Extra from the data track's start",
       Table({{1, true, 0, 1}, {2, true, 15000, 1}, {3, false, 42150, 2}}, 60000),
       {15000, 42150 - 11400 - 15000, 60000 - 42150}},
      {"CD-Extra from session 1's lead-out as the drive reports it",
       Table({{1, true, 0, 1}, {2, true, 15000, 1}, {3, false, 42150, 2}}, 60000, {30700}),
       {15000, 15700, 60000 - 42150}},
      {"a lead-out of 0 is one the drive did not report",
       Table({{1, true, 0, 1}, {2, false, 22400, 2}}, 30000, {0}), {11000, 7600}},
      {"three sessions", Table({{1, true, 0, 1}, {2, false, 21400, 2}, {3, false, 52800, 3}}, 60000),
       {10000, 20000, 7200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows are const and FinishDiscTable writes the lengths into its argument, so it gets a
    // copy.
    DiscTable disc = c.disc;
    // A refusal ends the whole test here, as the lengths of a refused table mean nothing.
    ASSERT_EQ(Shown(FinishDiscTable(disc)), "0: ");
    EXPECT_EQ(Lengths(disc), c.lengths);
  }
}

TEST(FinishDiscTable, RefusesATableThatCannotBeRight) {
  struct Case {
    const char* what;
    DiscTable disc;
    std::string reason;
  };
  // The times in the reasons are mm:ss:ff at 75 sectors a second, counted from sector 0 without an
  // offset: 500 is 6 * 75 + 50, so 00:06:50. Equal positions are refused like falling ones, since
  // they would leave a track of no length. In the row of the close second session, 11000 - 11400
  // would end track 1 before its own start.
  const Case cases[] = {
      {"no tracks", Table({}, 4500), "no track"},
      {"starts that do not increase", Table({{1, true, 0, 1}, {2, true, 0, 1}, {3, true, 500, 1}}, 900),
       "track 02 starts at 00:00:00, not after track 01 at 00:00:00"},
      {"starts that go back", Table({{1, true, 1000, 1}, {2, true, 500, 1}}, 9000),
       "track 02 starts at 00:06:50, not after track 01 at 00:13:25"},
      {"a lead-out before the last start", Table({{1, true, 0, 1}, {2, true, 500, 1}}, 500),
       "the disc ends at 00:06:50, not after the start of track 02 at 00:06:50"},
      {"a start before the disc", Table({{1, true, -150, 1}}, 500), "track 01 starts before the disc, at sector -150"},
      {"track numbers that do not increase", Table({{2, true, 0, 1}, {2, true, 500, 1}}, 900),
       "track 02 after track 02: track numbers must increase"},
      {"track 0", Table({{0, true, 0, 1}}, 900), "track 0: track numbers are 1 to 99"},
      {"track 100", Table({{100, true, 0, 1}}, 900), "track 100: track numbers are 1 to 99"},
      {"session 0", Table({{1, true, 0, 0}}, 900), "track 01 is in session 0: sessions are counted from 1"},
      {"sessions going back", Table({{1, true, 0, 2}, {2, true, 500, 1}}, 900),
       "track 02 of session 1 after track 01 of session 2: sessions must increase"},
      {"a second session too close for its gap", Table({{1, true, 0, 1}, {2, false, 11000, 2}}, 20000),
       "track 02 of session 2 starts at 02:26:50, too soon after track 01 at 00:00:00 for the 11400 sectors between sessions"},
      {"a session lead-out after the next session's start",
       Table({{1, true, 0, 1}, {2, false, 20000, 2}}, 30000, {25000}),
       "session 1 ends at 05:33:25, after track 02 of session 2 starts at 04:26:50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiscTable disc = c.disc;
    EXPECT_EQ(Shown(FinishDiscTable(disc)), "72: " + c.reason);
  }
  DiscTable many;
  // The hundredth track repeats number 99 rather than being 100, which has a refusal of its own.
  // The expected text thus also shows that the count is judged before the order of the numbers.
  for (int n = 1; n <= 100; ++n) many.tracks.push_back({n > 99 ? 99 : n, true, n * 100, 0});
  many.lead_out = 20000;
  EXPECT_EQ(Shown(FinishDiscTable(many)), "72: more than 99 tracks");
}

// A sheet's table names the line of the track that is wrong.
TEST(FinishDiscTable, RefusesAtTheLineOfTheTrack) {
  DiscTable disc = Table({{1, true, 0, 1}, {2, true, 0, 1}}, 900);
  // Only the second track has a line, so the 12 in the refusal must come from the track at fault
  // and not from the one before it.
  disc.tracks[1].line = 12;
  EXPECT_EQ(Shown(FinishDiscTable(disc)), "72: 12: track 02 starts at 00:00:00, not after track 01 at 00:00:00");
}

TEST(MeasureImageFile, AFileThatIsMissingOrUnreadableLeavesTheImageUnreadable) {
  struct Case {
    const char* what;
    Refusal measured;
    std::int64_t size;
    std::string shown;
  };
  // A missing file comes back as 75 but leaves the image refused with 72, its text kept. An I/O
  // error keeps its 57 and gains a text that names the file.
  const Case cases[] = {
      {"measured", {}, 1234, "0: "},
      {"missing", Refuse(75, "a.wav: not found beside the sheet"), 0, "72: a.wav: not found beside the sheet"},
      {"no audio", Refuse(72, "a.wav: no decoder reads it"), 0, "72: a.wav: no decoder reads it"},
      {"an I/O error", Refuse(57), 0, "57: a.wav: cannot be read"},
      {"a length below 0", {}, -1, "72: a.wav: its length cannot be known"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::int64_t size = 99;
    const FileMeasure measure = [&](const std::string&, FileKind, std::int64_t& measured) {
      // The size is written even where the row refuses, so that the check of the 99 below would
      // notice if it were passed on.
      measured = c.size;
      return c.measured;
    };
    EXPECT_EQ(Shown(MeasureImageFile(measure, "a.wav", FileKind::kAudio, size)), c.shown);
    // The caller's size changes only on success; a refusal or a negative length leaves the 99 that
    // was there.
    EXPECT_EQ(size, c.measured || c.size < 0 ? 99 : c.size);
  }
}

// A frame is a 75th of a second: 588 samples at 44100 Hz, 640 at 48000 and 1280 at 96000. One
// sample more starts another frame, so 192001 samples at 96000 Hz give 151. A rate of 0 gives 0
// frames instead of a division by it.
TEST(AudioFrames, PadsAPartOfAFrameAtTheEndToAWholeOne) {
  EXPECT_EQ(AudioFrames(0, 44100), 0);
  EXPECT_EQ(AudioFrames(588, 44100), 1);
  EXPECT_EQ(AudioFrames(589, 44100), 2);
  EXPECT_EQ(AudioFrames(44100 * 180, 44100), 13500);
  EXPECT_EQ(AudioFrames(640, 48000), 1);
  EXPECT_EQ(AudioFrames(641, 48000), 2);
  EXPECT_EQ(AudioFrames(96000 * 2 + 1, 96000), 151);
  EXPECT_EQ(AudioFrames(100, 0), 0);
}

}  // namespace
}  // namespace dubsort::testing
