// The batch front end: keys from a pipe or a file, the final screen as text.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console/batch_front_end.h"
#include "console/keys.h"
#include "console/screen_render.h"
#include "console/write_all.h"
#include "front_end_fixtures.h"

namespace dubsort {
namespace {

using testing::Pipe;
using testing::SampleScreen;

TEST(BatchFrontEndTest, KeysComeTypedAheadThenTheInputEnds) {
  Pipe in;
  // CR LF counts as one ENTER, the two bytes of é become one code page byte, and the last ESC
  // stands alone because nothing follows it.
  in.Write("ab\r\n\x1b[A\xc3\xa9\x1b");
  // Closing the write end is what lets the reader see the end of the input.
  in.CloseWrite();
  BatchFrontEnd batch(in.fds[0], -1, false);
  const Screen screen;
  std::vector<std::string> keys;
  for (std::string k; !(k = batch.PollKey(screen)).empty();) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", key::kEnter, key::kUp, "\x82", key::kEsc}));
  // The end is lasting: polling goes on giving an empty key and waiting gives none.
  EXPECT_EQ(batch.PollKey(screen), "");
  EXPECT_EQ(batch.WaitKey(screen), std::nullopt);
  EXPECT_EQ(batch.PollKey(screen), "");
}

TEST(BatchFrontEndTest, WaitKeyGivesTheKeysInOrder) {
  Pipe in;
  in.Write("x\x1b[3~");
  in.CloseWrite();
  BatchFrontEnd batch(in.fds[0], -1, false);
  const Screen screen;
  EXPECT_EQ(batch.WaitKey(screen), "x");
  // PollKey and WaitKey take from the same queue, so they can be mixed without losing a key.
  EXPECT_EQ(batch.PollKey(screen), key::kDelete);
  EXPECT_EQ(batch.WaitKey(screen), std::nullopt);
}

// The input is read a chunk at a time: a sequence across the boundary of two
// reads decodes whole, and a long input gives every key.
TEST(BatchFrontEndTest, LongInputAcrossManyReads) {
  // With reads of 4096 bytes, the ESC is the last byte of the first read and "[B" opens the
  // second. The three-byte characters after it do not divide 4096 evenly either.
  std::string input(4095, 'x');
  input += "\x1b[B";
  for (int i = 0; i < 100000; ++i) input += "\xe2\x96\x91";
  input += "\r";
  // A file, because some 304,000 bytes could fill a pipe and block the write while nobody reads.
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(WriteAll(fileno(file), input));
  // Writing moved the offset that reading shares, so it goes back to the start.
  ASSERT_EQ(lseek(fileno(file), 0, SEEK_SET), 0);
  BatchFrontEnd batch(fileno(file), -1, false);
  const Screen screen;
  std::size_t x = 0, down = 0, shade = 0, enter = 0, other = 0;
  // A sequence broken at a read boundary would be counted in `other`.
  for (std::string k; !(k = batch.PollKey(screen)).empty();) {
    (k == "x" ? x : k == key::kDown ? down : k == "\xb0" ? shade : k == key::kEnter ? enter : other)++;
  }
  std::fclose(file);
  EXPECT_EQ(x, 4095u);
  EXPECT_EQ(down, 1u);
  EXPECT_EQ(shade, 100000u);
  EXPECT_EQ(enter, 1u);
  EXPECT_EQ(other, 0u);
}

TEST(BatchFrontEndTest, AnInputThatFailsEndsTheInput) {
  // Reading descriptor -1 fails, which is handled like an end of input.
  BatchFrontEnd batch(-1, -1, false);
  const Screen screen;
  EXPECT_EQ(batch.PollKey(screen), "");
  EXPECT_EQ(batch.WaitKey(screen), std::nullopt);
}

TEST(BatchFrontEndTest, FinishWritesTheFinalScreen) {
  for (const bool ansi : {false, true}) {
    Pipe out;
    BatchFrontEnd batch(-1, out.fds[1], ansi);
    // The status 1 leaves no trace in what is written.
    batch.Finish(SampleScreen(), 1);
    EXPECT_EQ(out.ReadAll(), DumpScreen(SampleScreen(), ansi));
  }
}

}  // namespace
}  // namespace dubsort
