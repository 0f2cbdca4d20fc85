// --plan in a real terminal (tmux): the plan on standard output and the
// message for a FILE that cannot be written come after the terminal is given
// back, below the final screen.
#include <gtest/gtest.h>

#include <string>

#include "process.h"
#include "tmux.h"

namespace dubsort::e2e {
namespace {

class PlanTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (apt-get install tmux)";
    ASSERT_FALSE(pane_.folder().empty());
  }

  // One typed track of 4:05 on a 30-minute side, ENTER on the selection
  // screen: "All tracks will fit on SIDE ONE".
  void RunToTheAllFitEnd(const std::string& plan_arguments) {
    ASSERT_TRUE(pane_.RunInScript(BinaryPath() + " /D:0 /T:30 " + plan_arguments));
    ASSERT_TRUE(pane_.WaitForPane("Track  1 :")) << pane_.Pane();
    pane_.Type("4:05\r");
    ASSERT_TRUE(pane_.WaitForPane("Track  2 :")) << pane_.Pane();
    pane_.Type("\r");
    ASSERT_TRUE(pane_.WaitForPane("Press ENTER when finished.")) << pane_.Pane();
    pane_.Keys({"Enter"});
    ASSERT_TRUE(pane_.WaitForEnd());
    EXPECT_EQ(pane_.File("after"), pane_.File("before"));
  }

  TmuxPane pane_;
};

const std::string kAllFitScreen =
    "Total time 4 : 5 : 50\n"
    "\n"
    "All tracks will fit on SIDE ONE. No optimisation necessary.\n";

TEST_F(PlanTerminalTest, ThePlanFollowsTheFinalScreen) {
  RunToTheAllFitEnd("--plan -");
  EXPECT_EQ(pane_.File("status"), "0");
  EXPECT_EQ(pane_.Pane(), kAllFitScreen +
                              "Tape plan, 30:00 per side\n"
                              "\n"
                              "SIDE ONE\n"
                              " 1   4:05\n"
                              "Total running time 4:05, 25:54 left\n"
                              "\n"
                              "SIDE TWO\n"
                              "(no tracks)\n"
                              "Total running time 0:00, 30:00 left");
}

TEST_F(PlanTerminalTest, AFileThatCannotBeWrittenIsNamedBelowTheFinalScreen) {
  RunToTheAllFitEnd("--plan " + pane_.folder() + "/missing/side.txt");
  EXPECT_EQ(pane_.File("status"), "1");
  EXPECT_EQ(pane_.Pane(), kAllFitScreen + "dubsort: cannot write the plan to '" + pane_.folder() +
                              "/missing/side.txt': No such file or directory");
}

}  // namespace
}  // namespace dubsort::e2e
