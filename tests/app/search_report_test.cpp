#include <gtest/gtest.h>

#include <string>

#include "optimise/search.h"
#include "report/report.h"
#include "support/expected_screens.h"
#include "support/search_setup.h"
#include "support/test_program.h"

namespace dubsort {
namespace {

using testing::PrepareSearch;
using testing::ScreenText;
using testing::TestProgram;

// The search and then the report, as the main flow runs them.
std::string SearchAndReport(TestProgram& t) {
  EXPECT_EQ(t.RunStep([](Program& p) {
    SearchSideOne(p);
    PrintSideReport(p);
  }), 0);
  return ScreenText(t.screen());
}

// The 10-minute track alone fills the side exactly and is rejected; rows 1
// and 2 (8:05.30) win with 115 s to spare.
TEST(SearchSideOne, TheFullestSideThatStaysBelowTheTapeWins) {
  TestProgram t;
  PrepareSearch(t.state(), {{4, 5, 50}, {3, 59, 80}, {10, 0, 0}}, 10);
  EXPECT_EQ(SearchAndReport(t),
            testing::kReportOfTenMinutes);
  EXPECT_EQ(t.state().BestCombination, 3);
  EXPECT_EQ(t.state().BestShortfall, 115);
  EXPECT_EQ(t.state().Combination, 3);
  EXPECT_EQ(t.state().SideOneFlags, (std::vector<std::int16_t>{0, 1, 1, 0}));
}

// Combinations 5 and 6 leave the same 60 s as 3 and do not replace it.
TEST(SearchSideOne, ATieGoesToTheLowestCombination) {
  TestProgram t;
  PrepareSearch(t.state(), {{3}, {3}, {3}}, 7);
  EXPECT_EQ(SearchAndReport(t),
            "\n"
            "      TRACKS: SIDE ONE\n"
            " 1  2\n"
            "Total running time    6:00\n"
            "\n"
            "      TRACKS: SIDE TWO\n"
            " 3\n"
            "Total running time    3:00");
  EXPECT_EQ(t.state().BestCombination, 3);
  EXPECT_EQ(t.state().BestShortfall, 60);
}

// Both rows together fill the side exactly and are rejected.
TEST(SearchSideOne, ASideFilledToTheSecondIsRejected) {
  TestProgram t;
  PrepareSearch(t.state(), {{5}, {5}}, 10);
  EXPECT_EQ(SearchAndReport(t),
            "\n"
            "      TRACKS: SIDE ONE\n"
            " 1\n"
            "Total running time    5:00\n"
            "\n"
            "      TRACKS: SIDE TWO\n"
            " 2\n"
            "Total running time    5:00");
  EXPECT_EQ(t.state().BestCombination, 1);
  EXPECT_EQ(t.state().BestShortfall, 300);
}

TEST(SearchSideOne, NothingFittingLeavesSideOneEmpty) {
  TestProgram t;
  PrepareSearch(t.state(), {{9, 59, 60}, {12}}, 10);  // 9:59.60 rounds to 600 s, not below 600
  EXPECT_EQ(SearchAndReport(t), testing::ReportWithSideOneEmpty(" 1  2", "   21:59"));
  EXPECT_EQ(t.state().BestCombination, 0);
  EXPECT_EQ(t.state().BestShortfall, 999999);
  EXPECT_EQ(t.state().SideOneFlags, (std::vector<std::int16_t>{0, 0, 0}));
}

}  // namespace
}  // namespace dubsort
