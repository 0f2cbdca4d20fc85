#pragma once

#include <string>

// Texts that many tests expect on the screen, written once.
namespace dubsort::testing {

// The banner at the top of the first screen and of the help screen, with the
// empty line after it and the one the start-up prints before its questions.
inline const std::string kBanner =
    "Dubsort - audio CD to cassette tape dubbing        v0.9\n"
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
