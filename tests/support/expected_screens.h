#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Texts that many tests expect on the screen, written once.
namespace dubsort::testing {

// The banner at the top of the first screen and of the help screen, with the
// empty line after it and the one the start-up prints before its questions.
inline const std::string kBanner =
    "Dubsort - audio CD to cassette tape dubbing        v" DUBSORT_VERSION "\n"
    "(c) The Dubsort authors\n"
    "\n"
    "\n";

// The tape question up to its question mark, where the reply follows.
inline const std::string kTapeQuestion =
    "Tape length per side (in minutes)\n"
    "(e.g. a 60-minute tape is 30 min. per side) ?";

// The help screen as ScreenText gives it (no line end after the last row).
inline const std::string kHelpScreen = kBanner +
    "--Command-line options--\n"
    "\n"
    "/D:<driveletter>  Specify CD-ROM drive letter\n"
    "                    (Use 0 if no CD-ROM drive)\n"
    "/T:<minutes>      Specify tape length per side (in minutes)\n"
    "/P:<0-3>          Specify progress indicator\n"
    "                    0 No status display\n"
    "                    1 Percent-complete status display\n"
    "                    2 Bar display\n"
    "                    3 Program-process display\n"
    "\n"
    "For more detailed help or program updates, visit the Dubsort homepage:\n"
    "  https://dubsort.example.org/\n"
    "  https://dubsort.example.net/mirror/";

// The entry screen's first row, and its first four rows (the heading, the
// example, the hint and an empty row) each with its line end.
inline const std::string kEntryHeading = "Please input minutes:seconds for each track, seperated by a colon.";
inline const std::string kEntryScreen = kEntryHeading +
    "\n"
    "  EX: Track 1: 6:42\n"
    "If there are no more tracks, just press <ENTER> again to finish.\n"
    "\n";

// The selection screen's first row.
inline const std::string kSelectionHeading =
    "      Please select the tracks you wish to include on your recording...";

// A row of the selection box with nothing in it.
inline const std::string kEmptyBoxRow = "        ║                       ║";

// The selection screen as ScreenText gives it, rows 1 to 21 with no line end
// after the last: the heading, the box and the two help lines right of it.
// `box_rows` are the box's rows from row 4 on (the up indicator row, then the
// list from row 5, then the down indicator row in row 20), as shown; the rows
// not given are empty.
inline std::string SelectionScreen(const std::vector<std::string>& box_rows) {
  std::string text = kSelectionHeading +
                     "\n"
                     "\n"
                     "        ╔═Track #════Time══Play═╗\n";
  for (int row = 4; row <= 20; ++row) {
    const auto given = static_cast<std::size_t>(row - 4);
    text += given < box_rows.size() ? box_rows[given] : kEmptyBoxRow;
    if (row == 10) text += "       SPACE: Toggle track";
    if (row == 14) text += "    Press ENTER when finished.";
    text += "\n";
  }
  return text + "        ╚═══════════════════════╝";
}

// What --help writes: how to name sources, the kinds of source, then the
// help screen of the drive-letter way and what Linux adds to it.
inline const std::string kHelpOutput =
    "Usage: dubsort [options] [SOURCE...]\n"
    "\n"
    "Plans a cassette tape from the music you name: the tracks of every SOURCE\n"
    "(a folder, a playlist, a disc image, a CD drive) in one list, side one\n"
    "filled as fully as possible without running over.\n"
    "\n"
    "  dubsort --tape C90 ~/Music/Album ~/Music/live.cue mix.m3u\n"
    "  dubsort --tape 45 --leader 5 --gap 3 --plan side.txt ~/Music/Album\n"
    "\n"
    "Options:\n"
    "  --tape TAPE        the tape: C46, C60, C64, C70, C74, C80, C90, C100, C110 or\n"
    "                     C120 (a side is half its minutes), or one side as M or\n"
    "                     M:SS (46:15); instead of the tape question\n"
    "  --leader SECONDS   tape lost at the start of each side, 0 to 60\n"
    "  --gap SECONDS      silence between two tracks on a side, 0 to 30\n"
    "  --fill one         side one as full as it goes, side two the rest (default)\n"
    "  --fill both        the most music on both sides, what does not fit left out\n"
    "  --fill balance     the most music, on sides as equal as they can be\n"
    "  --order keep       each side a run of the list, side two from where one ends\n"
    "  --pin SIDE:N,...   tracks N of the list on side 1 or 2 (--pin 1:3,7 --pin\n"
    "                     2:12); on the selection screen the keys 1 and 2 pin too\n"
    "  --plan FILE        when the run ends with the report or with all tracks on\n"
    "                     SIDE ONE, write the tape plan to FILE (FILE.json: as\n"
    "                     JSON; -: to standard output)\n"
    "  --card FILE        the same, the tape's J-card to print (FILE.pdf or .svg);\n"
    "                     --card-paper a4|letter, --title TEXT\n"
    "  --record DIR       at the same ends, record each side into DIR as one file\n"
    "                     to play into the deck, with its cue sheet and playlist\n"
    "  --record-format F  flac (the default) or wav: 44.1 kHz stereo, 24 bits\n"
    "  --even-loudness    with --record: every track as loud as the quietest\n"
    "  --help, -h         this help;  --version  the version\n"
    "  --                 every argument after it is a SOURCE\n"
    "\n"
    "A SOURCE is any of these kinds:\n"
    "  folder of a rip with its cue sheet, folder of track files,\n"
    "  folder of audio files, M3U playlist, PLS playlist, XSPF playlist,\n"
    "  CSV playlist export, text tracklist, cue sheet, cdrdao table of contents,\n"
    "  CloneCD image, FLAC with a cue sheet, Nero image, CD drive\n"
    "\n"
    "Without a SOURCE, Dubsort reads a CD drive by its letter, as on DOS:\n"
    "\n" +
    kHelpScreen + "\n" +
    "\n"
    "On Linux:\n"
    "  DUBSORT_DRIVE_X    what drive letter X reads, a SOURCE of any kind above\n"
    "                     (DUBSORT_DRIVE_D=/dev/sr0)\n"
    "  ESCDELAY           milliseconds ESC waits for the rest of a key (100)\n"
    "  NO_COLOR           set and not empty: no colours\n"
    "  man dubsort        the manual\n";

// The report's last three rows when side two is longer than a tape side,
// with no line end after the last.
inline const std::string kShortageWarning =
    "There is not enough tape to record all SIDE TWO tracks.\n"
    "If you want, you can optimise these tracks by re-running Dubsort with\n"
    "only these tracks selected.";

// The report when no set of tracks fits side one: side one empty, every
// track on side two (`tracks` as the report lists them, " 1  2"), with its
// running time (`total`, "   21:59") and the shortage warning.
inline std::string ReportWithSideOneEmpty(const std::string& tracks, const std::string& total) {
  return "\n"
         "      TRACKS: SIDE ONE\n"
         "\n"
         "Total running time    0:00\n"
         "\n"
         "      TRACKS: SIDE TWO\n" +
         tracks + "\nTotal running time" + total + "\n\n" + kShortageWarning;
}

// The report of a 10-minute side for 4:05.50, 3:59.80 and 10:00 (or typed
// 4:05, 3:59 and 10:00, which have 50 hundredths each), as ScreenText gives it.
inline const std::string kReportOfTenMinutes =
    "\n"
    "      TRACKS: SIDE ONE\n"
    " 1  2\n"
    "Total running time    8:05\n"
    "\n"
    "      TRACKS: SIDE TWO\n"
    " 3\n"
    "Total running time   10:00";

// The report of a 10-minute side for 4:05, 3:59.80 and 10:00 (a track file
// of 60 frames gives the 80 hundredths), as ScreenText gives it.
inline const std::string kReportOfThreeTracks =
    "\n"
    "      TRACKS: SIDE ONE\n"
    " 1  2\n"
    "Total running time    8:04\n"
    "\n"
    "      TRACKS: SIDE TWO\n"
    " 3\n"
    "Total running time   10:00";

}  // namespace dubsort::testing
