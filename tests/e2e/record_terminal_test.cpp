// --record in a real terminal (tmux): the progress line of each side on
// standard error once the terminal is given back, and Ctrl+C during a
// side, which ends the run as Ctrl+C does (status 130) with the sides
// already recorded kept and nothing of the one cut short left behind. The
// writes of files are slowed down (shim/slow_calls.cpp) so that the second
// side takes seconds.
#include <gtest/gtest.h>

#if defined(DUBSORT_TEST_AUDIO)

#include <filesystem>
#include <set>
#include <string>

#include "record/record.h"
#include "record/tone_fixtures.h"
#include "slow_calls.h"
#include "tmux.h"

namespace dubsort::e2e {
namespace {

using testing::TempFolder;

TEST(RecordTerminal, CtrlCStopsTheRecordingKeepingTheSidesDoneAndNothingHalfWritten) {
  if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (apt-get install tmux)";
  if (const std::string reason = RecordingUnavailable({}); !reason.empty()) GTEST_SKIP() << reason;
  TmuxPane pane;
  TempFolder music;
  // A 10 s side: side one holds the 2 s track, side two the 30 s one.
  ASSERT_TRUE(testing::WriteSound(music / "1.wav", 44100, 2, 2 * 44100, testing::Sine(440, 44100)));
  ASSERT_TRUE(testing::WriteSound(music / "2.wav", 44100, 2, 30 * 44100, testing::Sine(660, 44100)));
  testing::WriteFile(music / "mix.m3u", "1.wav\n2.wav\n");
  std::string exports;
  for (const auto& [name, value] : WithSlowCalls({{"DUBSORT_SHIM_WRITE_DELAY", "30"}}, pane.folder() + "/ready")) {
    exports += "export " + name + "=" + testing::Quoted(value.value_or("")) + "\n";
  }
  ASSERT_TRUE(pane.RunInScript("cd " + testing::Quoted(music.path().string()) + " && " + BinaryPath() +
                                   " --tape 0:10 --record out mix.m3u",
                               80, 25, exports));
  ASSERT_TRUE(pane.WaitForPane("Press ENTER when finished.")) << pane.Pane();
  pane.Keys({"Enter"});
  ASSERT_TRUE(pane.WaitForPane("SIDE TWO  [", false, std::chrono::seconds(30))) << pane.Pane();
  EXPECT_NE(pane.Pane().find("SIDE ONE  [####################] 100%\n"), std::string::npos) << pane.Pane();
  pane.Keys({"C-c"});
  ASSERT_TRUE(pane.WaitForEnd());
  EXPECT_EQ(pane.File("status"), "130");
  EXPECT_EQ(testing::FileNames(music.path() / "out"), (std::set<std::string>{"side-1.cue", "side-1.flac", "side-1.m3u8"}));
  EXPECT_EQ(pane.File("after"), pane.File("before"));
}

}  // namespace
}  // namespace dubsort::e2e

#endif  // DUBSORT_TEST_AUDIO
