#include <gtest/gtest.h>

#include "support/test_program.h"

namespace dubsort::testing {
namespace {

TEST(MainFlow, AsksForTheDriveAndTheTapeLength) {
  TestProgram run("d\r");
  EXPECT_EQ(run.Run(), 1);
  EXPECT_EQ(ScreenText(run.screen()),
            "Dubsort - audio CD to cassette tape dubbing        v0.9\n"
            "(c) The Dubsort authors\n"
            "\n"
            "\n"
            "Your CD drive letter? d\n"
            "Tape length per side (in minutes)\n"
            "(e.g. a 60-minute tape is 30 min. per side) ?\n"
            "Input past end of file");
  EXPECT_EQ(run.state().DriveLetter, "d");
}

}  // namespace
}  // namespace dubsort::testing
