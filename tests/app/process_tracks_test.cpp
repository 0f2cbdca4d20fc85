/*
 * Drives ProcessTracks from the track limit through the selection screen to the total, the fit
 * test and the search, with scripted keys and a screen held in memory. TracksRun fills the program
 * state by hand, Process runs the step once, and the tests then read the screen, the state and the
 * log of waits. The keys are typed ahead, so a string has to answer the waits in the order the
 * step reaches them. The last two tests start at RunAsMain instead and type the drive, the side
 * length and the tracks as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_flow.h"
#include "support/expected_screens.h"
#include "support/literal_search.h"
#include "support/run_program.h"

namespace dubsort::testing {
namespace {

struct Track {
  int minutes, seconds, hundredths;
};

// ProcessTracks entered as after a reading that found the given tracks.
struct TracksRun {
  // The side length is a float because half minutes occur, as in 22.5.
  TracksRun(std::vector<Track> tracks, float tape_minutes, std::string keys) : run(keys) {
    ProgramState& s = run.state();
    s.DriveLetter = "d";
    s.TapeMinutes = tape_minutes;
    s.ProgressMode = kDefaultProgressMode;
    s.BestShortfall = kStartBestShortfall;
    s.TrackCount = static_cast<std::int16_t>(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      // Track rows in the state count from 1: tracks[0] goes to entry 1, and entry 0 is left
      // alone.
      s.TrackMinutes[i + 1] = static_cast<std::int16_t>(tracks[i].minutes);
      s.TrackSeconds[i + 1] = static_cast<std::int16_t>(tracks[i].seconds);
      s.TrackHundredths[i + 1] = static_cast<std::int16_t>(tracks[i].hundredths);
    }
    // The hook holds `this`, so a TracksRun must stay where it was built; a copy would go on
    // logging into the first object's `waits`.
    run.front_end.on_wait = [this](const Screen& screen) { waits.push_back(RowText(screen, 1)); };
  }
  // Gives the status of the run, which is 0 for a refusal or an ESC as well as for a finished
  // report.
  int Process() { return run.RunStep(ProcessTracks); }
  // How often the program waited for a key on a screen whose first row is `heading`.
  int WaitsOn(const std::string& heading) const {
    int count = 0;
    for (const std::string& row : waits) count += row == heading;
    return count;
  }

  TestProgram run;
  std::vector<std::string> waits;
};


std::vector<Track> Tracks(int count, Track each) { return std::vector<Track>(static_cast<std::size_t>(count), each); }

// The first `count` rows of the screen, trailing blanks removed.
std::vector<std::string> TopRows(const Screen& screen, int count) {
  std::vector<std::string> rows;
  for (int row = 1; row <= count; ++row) rows.push_back(RowText(screen, row));
  return rows;
}

// ---- The track limit ----

TEST(ProcessTracks, ThirtyTracksReachTheSelectionScreen) {
  // ESC leaves at the first wait, so the selection screen is still there to be read.
  TracksRun tracks(Tracks(30, {2, 0, 0}), 30, "\x1b");
  EXPECT_EQ(tracks.Process(), 0);
  EXPECT_EQ(tracks.WaitsOn(kSelectionHeading), 1);
  // 30 tracks and two further lines.
  EXPECT_EQ(tracks.run.state().ListLines.size(), 32u);
  EXPECT_EQ(RowText(tracks.run.screen(), 5), "        ║Track  1    2:00   Y   ║");
  EXPECT_EQ(tracks.run.state().TapeSeconds, 1800);
}

TEST(ProcessTracks, ThirtyOneTracksAreRefusedBeforeTheSelection) {
  // The ENTER is bait: a selection screen would take it, so finding it still queued at the end
  // shows that no key was read.
  TracksRun tracks(Tracks(31, {0, 10, 0}), 30, "\r");
  EXPECT_EQ(tracks.Process(), 0);
  EXPECT_EQ(ScreenText(tracks.run.screen()), "\nSorry, process is limited to 30 tracks.");
  EXPECT_TRUE(tracks.waits.empty());
  EXPECT_TRUE(tracks.run.state().ListLines.empty());
  EXPECT_EQ(tracks.run.front_end.keys_waiting(), 1u);
}

// A run with sources lifts the limit: 45 marked tracks go to the search, whose
// combination numbers no longer fit its 32-bit fields, and on to the report.
TEST(ProcessTracks, FortyFiveTracksFromSourcesAreSearchedAndReported) {
  std::vector<Track> tracks;
  std::vector<std::int64_t> hundredths;
  for (int i = 0; i < 45; ++i) {
    // `*` and `%` group from the left, so minutes run from 2 to 6 and the other fields stay in
    // range. For i = 1 the track is 4:13.37, or 25337 hundredths. The 45 tracks exceed 180 minutes
    // together, so they cannot pass the fit test for 30.
    tracks.push_back({2 + i * 7 % 5, i * 13 % 60, i * 37 % 100});
    hundredths.push_back(tracks.back().minutes * 6000 + tracks.back().seconds * 100 + tracks.back().hundredths);
  }
  for (const TapeModel tape : {TapeModel{}, TapeModel{500, 300}}) {
    TracksRun run(tracks, 30, "\r");
    // The number of sources is what counts here; their contents stay at the defaults.
    run.run.program.source_tracks.resize(tracks.size());
    run.run.program.tape = tape;
    EXPECT_EQ(run.Process(), 0);
    EXPECT_EQ(RowText(run.run.screen(), 2), "      TRACKS: SIDE ONE");
    // 45 tracks have 2^45 combinations; the count stays 0 instead of holding a cut-off number.
    // Smaller runs store 2^n, such as 8 for three tracks.
    EXPECT_EQ(run.run.state().CombinationCount, 0);
    // The expected side is worked out separately from the same times in hundredths, against 30 *
    // 60 = 1800 seconds.
    const WideOutcome want = EnumerateByTotals(hundredths, 1800, tape);
    for (int row = 1; row <= 45; ++row) {
      // Flags count from 1 but the bits of a combination from 0, hence row - 1.
      EXPECT_EQ(run.run.state().SideOneFlags[static_cast<std::size_t>(row)], want.best_combination.Has(row - 1) ? 1 : 0)
          << tape.leader << " " << row;
    }
  }
}

TEST(ProcessTracks, EscOnTheSelectionScreenEndsTheRun) {
  TracksRun tracks(Tracks(3, {40, 0, 0}), 30, "\x1b");
  EXPECT_EQ(tracks.Process(), 0);
  EXPECT_EQ(RowText(tracks.run.screen(), 1), kSelectionHeading);
  // An empty work table shows that the step ended before it began on the total.
  EXPECT_TRUE(tracks.run.state().WorkTable.empty());
}

// ---- The total and the fit test ----

TEST(ProcessTracks, NoTrackMarked) {
  // Tracks start out marked, so the blank unmarks the first, the down arrow moves on, the second
  // blank unmarks the other and ENTER accepts.
  TracksRun tracks({{4, 5, 50}, {3, 59, 50}}, 30, " \x1b[B \r");
  EXPECT_EQ(tracks.Process(), 0);
  EXPECT_EQ(ScreenText(tracks.run.screen()),
            "\n"
            "Shh! I won't embarass you by telling anyone else about this.\n"
            "But for future reference, you might want to select some tracks first...\n"
            "\n"
            "Total time 0 : 0 : 0\n"
            "\n"
            "All tracks will fit on SIDE ONE. No optimisation necessary.");
  // RowText trims the blanks at the end of a row, so checking them takes RowBytes.
  EXPECT_EQ(RowBytes(tracks.run.screen(), 5).substr(0, 22), "Total time 0 : 0 : 0  ");
  EXPECT_EQ(tracks.run.state().SelectedCount, 0);
  EXPECT_EQ(tracks.run.state().WorkTable.size(), 100u);
}

TEST(ProcessTracks, NoTrackMarkedOnASideOfNoMinutesGoesOnToTheSearch) {
  // The total must be below the side length, and 0 is not below 0, so even an empty selection goes
  // to the search. ESC then stops it.
  TracksRun tracks({{4, 5, 50}}, 0, " \r\x1b");
  EXPECT_EQ(tracks.Process(), 0);
  EXPECT_EQ(TopRows(tracks.run.screen(), 8),
            (std::vector<std::string>{"", "Shh! I won't embarass you by telling anyone else about this.",
                                      "But for future reference, you might want to select some tracks first...", "",
                                      "Total time 0 : 0 : 0", "",
                                      "Optimising 0 tracks for a 0 minute recording... please wait", ""}));
  // No tracks still leave the empty combination, 2^0 = 1, and the flags hold just the unused entry
  // 0.
  EXPECT_EQ(tracks.run.state().CombinationCount, 1);
  EXPECT_EQ(tracks.run.state().SideOneFlags.size(), 1u);
}

TEST(ProcessTracks, EverythingFits) {
  // Both carries are exercised: 50 + 80 hundredths give 30 and carry 1, then 5 + 59 + 1 seconds
  // give 5 and carry 1, which makes 18 minutes.
  TracksRun tracks({{4, 5, 50}, {3, 59, 80}, {10, 0, 0}}, 30, "\r");
  EXPECT_EQ(tracks.Process(), 0);
  EXPECT_EQ(ScreenText(tracks.run.screen()),
            "Total time 18 : 5 : 30\n"
            "\n"
            "All tracks will fit on SIDE ONE. No optimisation necessary.");
  // The flags belong to the search, which a fitting selection does not reach.
  EXPECT_TRUE(tracks.run.state().SideOneFlags.empty());
}

// The totals and the "Optimising" line; the ESC typed ahead stops the search
// at its first poll, so the lines stay on the screen.
TEST(ProcessTracks, TooLongForTheSideGoesToTheSearch) {
  TracksRun tracks({{4, 5, 50}, {3, 59, 80}, {10, 0, 0}}, 10, "\r\x1b");
  EXPECT_EQ(tracks.Process(), 0);
  EXPECT_EQ(TopRows(tracks.run.screen(), 4),
            (std::vector<std::string>{"Total time 18 : 5 : 30", "",
                                      "Optimising 3 tracks for a 10 minute recording... please wait", ""}));
  const ProgramState& s = tracks.run.state();
  EXPECT_EQ(s.SelectedCount, 3);
  // Three tracks give 2^3 combinations and four flags, entry 0 included.
  EXPECT_EQ(s.CombinationCount, 8);
  EXPECT_EQ(s.SideOneFlags.size(), 4u);
  EXPECT_EQ(s.TapeSeconds, 600);
}

TEST(ProcessTracks, TwelveTracksOfFortyFiveMinutes) {
  // 11 * 4:00 and 1:03.27 make 45:03.27.
  std::vector<Track> twelve = Tracks(11, {4, 0, 0});
  twelve.push_back({1, 3, 27});
  TracksRun tracks(twelve, 30, "\r\x1b");
  EXPECT_EQ(tracks.Process(), 0);
  EXPECT_EQ(TopRows(tracks.run.screen(), 3),
            (std::vector<std::string>{"Total time 45 : 3 : 27", "",
                                      "Optimising 12 tracks for a 30 minute recording... please wait"}));
  // Numbers carry their sign blank in front and one blank behind.
  EXPECT_EQ(RowBytes(tracks.run.screen(), 1).substr(0, 24), "Total time 45 : 3 : 27  ");
  EXPECT_EQ(tracks.run.state().CombinationCount, 4096);
}

TEST(ProcessTracks, ThirtyMinutesExactlyDoNotFitThirty) {
  // One hundredth below the side length still fits.
  TracksRun fits({{29, 59, 99}}, 30, "\r");
  EXPECT_EQ(fits.Process(), 0);
  EXPECT_EQ(RowText(fits.run.screen(), 3), "All tracks will fit on SIDE ONE. No optimisation necessary.");

  // The two halves of a second add up to exactly 30:00.00, which counts as too long.
  TracksRun too_long({{29, 59, 50}, {0, 0, 50}}, 30, "\r\x1b");
  EXPECT_EQ(too_long.Process(), 0);
  EXPECT_EQ(RowText(too_long.run.screen(), 1), "Total time 30 : 0 : 0");
  EXPECT_EQ(RowText(too_long.run.screen(), 3), "Optimising 2 tracks for a 30 minute recording... please wait");
}

TEST(ProcessTracks, AHalfMinuteSideIsComparedToTheHundredth) {
  // 22.5 minutes are 22:30, so 22:50 is too long although its whole minutes are fewer than 22.5.
  // 22:29.50 below fits by half a second.
  TracksRun too_long({{22, 50, 0}}, 22.5, "\r\x1b");
  EXPECT_EQ(too_long.Process(), 0);
  EXPECT_EQ(RowText(too_long.run.screen(), 3),
            "Optimising 1 tracks for a 22.5 minute recording... please wait");

  TracksRun fits({{22, 29, 50}}, 22.5, "\r");
  EXPECT_EQ(fits.Process(), 0);
  EXPECT_EQ(RowText(fits.run.screen(), 3), "All tracks will fit on SIDE ONE. No optimisation necessary.");
}

// ---- No tracks known ----

TEST(ProcessTracks, AnUnreadableCdAnsweredYesAndNoTrackTypedGoesOnWithNoTracks) {
  // "y" accepts typing the tracks, the first ENTER ends the entry with nothing typed, and the
  // second accepts the empty selection.
  TracksRun tracks({}, 30, "y\r\r");
  tracks.run.state().ReadFailureCode = 71;
  EXPECT_EQ(tracks.Process(), 0);
  EXPECT_EQ(tracks.WaitsOn(kEntryHeading), 1);
  EXPECT_EQ(tracks.WaitsOn(kSelectionHeading), 1);
  EXPECT_EQ(RowText(tracks.run.screen(), 2), "Shh! I won't embarass you by telling anyone else about this.");
}

TEST(ProcessTracks, AnUnreadableCdAnsweredNoEndsTheRun) {
  TracksRun tracks({}, 30, "n");
  // TracksRun does not set the failure code, so it has to be set before Process for the question
  // to appear.
  tracks.run.state().ReadFailureCode = 71;
  EXPECT_EQ(tracks.Process(), 0);
  EXPECT_EQ(RowText(tracks.run.screen(), 4), "CD-ROM drive D could not be read. Enter tracks manually (Y/N)?");
  EXPECT_TRUE(tracks.run.state().ListLines.empty());
}

TEST(ProcessTracks, DriveZeroWithNoTrackTypedAsksTwiceThenGoesOnWithNoTracks) {
  // After the drive and the side length, two ENTERs leave the two entry screens empty and the
  // third accepts the selection.
  TestProgram run("0\r30\r\r\r\r");
  int entry_waits = 0;
  // An empty entry waits for one key, its ENTER, so the waits equal the number of times the entry
  // was asked for.
  run.front_end.on_wait = [&](const Screen& screen) { entry_waits += RowText(screen, 1) == kEntryHeading; };
  EXPECT_EQ(RunAsMain(run), 0);
  EXPECT_EQ(entry_waits, 2);
  EXPECT_EQ(ScreenText(run.screen()),
            "\n"
            "Shh! I won't embarass you by telling anyone else about this.\n"
            "But for future reference, you might want to select some tracks first...\n"
            "\n"
            "Total time 0 : 0 : 0\n"
            "\n"
            "All tracks will fit on SIDE ONE. No optimisation necessary.");
  EXPECT_EQ(run.state().TrackCount, 0);
}

TEST(ProcessTracks, TypedTracksRunThroughToTheTotal) {
  TestProgram run("0\r30\r4:05\r3:59\r10:00\r\r\r");
  EXPECT_EQ(RunAsMain(run), 0);
  // The typed times add up to 18:04, but a typed track is given 50 hundredths, as row 3 of the
  // work table shows; 3 * 0.50 s brings the total to 18:05.50.
  EXPECT_EQ(ScreenText(run.screen()),
            "Total time 18 : 5 : 50\n"
            "\n"
            "All tracks will fit on SIDE ONE. No optimisation necessary.");
  const ProgramState& s = run.state();
  EXPECT_EQ(s.TrackCount, 3);
  EXPECT_EQ(s.SelectedCount, 3);
  EXPECT_EQ(s.WorkTable[3], (WorkRow{0, 10, 0, 50, 3}));
}

}  // namespace
}  // namespace dubsort::testing
