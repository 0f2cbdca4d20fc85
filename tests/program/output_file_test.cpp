// The one writer of files: what each kind of target becomes, what is
// refused before anything is written, the streaming form's commit and
// abandon, and that no temporary file is left behind. Every fixture is made
// in a fresh folder at test time.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <string>

#include "program/output_file.h"
#include "support/fifo_reader.h"
#include "support/temp_folder.h"

namespace dubsort {
namespace {

namespace fs = std::filesystem;

using Folder = testing::TempFolder;
using testing::FileNames;

// A file of `text` with the mode bits `mode`.
void Write(const std::string& path, const std::string& text, mode_t mode = 0644) {
  testing::WriteFile(path, text);
  // The mode is set by chmod once the file exists, because a mode given at creation is cut by the
  // umask and the cases need exact bits, such as 0640 or 07755.
  chmod(path.c_str(), mode);
}

std::string Read(const std::string& path) { return testing::ReadWholeFile(path); }

mode_t Mode(const std::string& path) {
  // stat follows symbolic links. The result still holds the file type bits, so callers mask it
  // with 07777, and a path that stat fails on gives 0.
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// Messages use the two texts differently: some begin with the option, as in "--plan path: that is
// ...", others hold the description, as in "cannot write the plan to 'path'".
OutputTarget Plan(const std::string& path) { return {path, "--plan", "the plan"}; }

const std::string kText = "Tape plan, 10:00 per side\n";

// One kind of target: the fixture made in `folder`, the files the run read,
// the path given, the line for standard error ("" when written), and what
// must hold afterwards.
struct TargetCase {
  const char* what;
  std::function<std::string(const Folder& folder, ReadRecord& read)> make;  // gives the path
  std::string error;  // with "@" for the folder
  std::function<void(const Folder& folder)> check;
};

TEST(OutputFile, EachKindOfTarget) {
  // Linux file systems commonly allow 255 bytes in a name, so 250 leaves room for five more. A
  // temporary name made by adding a longer ending would fail here although the target's own name
  // is valid.
  const std::string long_name(250, 'n');
  // 255 bytes, an é across the place where a temporary name cuts it
  const std::string longest_name = std::string(246, 'n') + "\xC3\xA9" + std::string(7, 'n');
  const TargetCase cases[] = {
      {"a new file", [](const Folder& f, ReadRecord&) { return f / "side.txt"; }, "",
       [](const Folder& f) {
         EXPECT_EQ(Read(f / "side.txt"), kText);
         // The whole listing is compared, not only the target, so a temporary file left beside it
         // fails the case.
         EXPECT_EQ(FileNames(f.path()), std::set<std::string>{"side.txt"});
       }},
      {"a file that is there keeps its permission bits",
       [](const Folder& f, ReadRecord&) {
         Write(f / "side.txt", "old", 0640);
         return f / "side.txt";
       },
       "",
       [](const Folder& f) {
         EXPECT_EQ(Read(f / "side.txt"), kText);
         EXPECT_EQ(Mode(f / "side.txt") & 07777, 0640u);
       }},
      {"but not its setuid, setgid and sticky bits",
       [](const Folder& f, ReadRecord&) {
         Write(f / "side.txt", "old", 07755);
         return f / "side.txt";
       },
       "", [](const Folder& f) { EXPECT_EQ(Mode(f / "side.txt") & 07777, 0755u); }},
      {"a symbolic link to a file stays a link to the file replaced",
       [](const Folder& f, ReadRecord&) {
         Write(f / "real.txt", "old");
         fs::create_symlink("real.txt", f / "link.txt");
         return f / "link.txt";
       },
       "",
       [](const Folder& f) {
         // Renaming a new file onto the link's own path would leave a regular file there and the
         // old text in real.txt; these checks together rule that out.
         EXPECT_TRUE(fs::is_symlink(f / "link.txt"));
         EXPECT_EQ(Read(f / "real.txt"), kText);
         EXPECT_EQ(FileNames(f.path()), (std::set<std::string>{"link.txt", "real.txt"}));
       }},
      {"a name of 250 characters", [&](const Folder& f, ReadRecord&) { return f / long_name; }, "",
       [&](const Folder& f) { EXPECT_EQ(FileNames(f.path()), std::set<std::string>{long_name}); }},
      {"the longest name there is, replaced",
       [&](const Folder& f, ReadRecord&) {
         Write(f / longest_name, "old");
         return f / longest_name;
       },
       "",
       [&](const Folder& f) {
         EXPECT_EQ(Read(f / longest_name), kText);
         EXPECT_EQ(FileNames(f.path()), std::set<std::string>{longest_name});
       }},
      {"a FIFO is written in place",
       [](const Folder& f, ReadRecord&) {
         // Opening a FIFO for writing normally blocks until somebody reads, so the loop below
         // starts a reader for this case. A rename over it would leave a regular file, which the
         // check catches.
         mkfifo((f / "fifo").c_str(), 0600);
         return f / "fifo";
       },
       "", [](const Folder& f) { EXPECT_TRUE(fs::is_fifo(f / "fifo")); }},
      {"a symbolic link to a character device is written in place",
       [](const Folder& f, ReadRecord&) {
         fs::create_symlink("/dev/null", f / "null");
         return f / "null";
       },
       "",
       [](const Folder& f) {
         EXPECT_TRUE(fs::is_symlink(f / "null"));
         EXPECT_TRUE(fs::is_character_file("/dev/null"));
       }},
      {"a name ending in a slash",
       [](const Folder& f, ReadRecord&) {
         fs::create_directory(f / "dir");
         Write(f / "dir/inside", "kept");
         return f / "dir/";
       },
       "cannot write the plan to '@/dir/': Is a directory",
       [](const Folder& f) { EXPECT_EQ(Read(f / "dir/inside"), "kept"); }},
      {"a folder",
       [](const Folder& f, ReadRecord&) {
         fs::create_directory(f / "dir");
         return f / "dir";
       },
       "cannot write the plan to '@/dir': Is a directory",
       [](const Folder& f) { EXPECT_TRUE(fs::is_directory(f / "dir")); }},
      {"a symbolic link to nothing",
       [](const Folder& f, ReadRecord&) {
         // With the link alone in the listing afterwards, the write cannot have created the
         // missing "gone" through it.
         fs::create_symlink("gone", f / "link");
         return f / "link";
       },
       "--plan @/link: that is a symbolic link to nothing",
       [](const Folder& f) { EXPECT_EQ(FileNames(f.path()), std::set<std::string>{"link"}); }},
      {"a file in a folder that is not there", [](const Folder& f, ReadRecord&) { return f / "gone/side.txt"; },
       "cannot write the plan to '@/gone/side.txt': No such file or directory", [](const Folder&) {}},
      {"a file the run read, by a hard link",
       [](const Folder& f, ReadRecord& read) {
         Write(f / "mix.m3u", "kept");
         read.NotePath(f / "mix.m3u", "the playlist being read");
         // The note was made under the first name, so comparing path text would miss this. Both
         // names lead to one file, and that is what has to be recognised.
         fs::create_hard_link(f / "mix.m3u", f / "other.m3u");
         return f / "other.m3u";
       },
       "--plan @/other.m3u: that is the playlist being read",
       [](const Folder& f) { EXPECT_EQ(Read(f / "mix.m3u"), "kept"); }},
      {"a file the run read, through a folder and back",
       [](const Folder& f, ReadRecord& read) {
         Write(f / "mix.m3u", "kept");
         read.NotePath(f / "mix.m3u", "the playlist being read");
         fs::create_directory(f / "x");
         return f / "x/../mix.m3u";
       },
       "--plan @/x/../mix.m3u: that is the playlist being read",
       [](const Folder& f) { EXPECT_EQ(Read(f / "mix.m3u"), "kept"); }},
      {"a file the run read, through a symbolic link",
       [](const Folder& f, ReadRecord& read) {
         Write(f / "album.cue", "kept");
         read.NotePath(f / "album.cue", "the cue sheet being read");
         fs::create_symlink("album.cue", f / "link.cue");
         return f / "link.cue";
       },
       "--plan @/link.cue: that is the cue sheet being read",
       [](const Folder& f) { EXPECT_EQ(Read(f / "album.cue"), "kept"); }},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    ReadRecord read;
    const std::string path = c.make(folder, read);
    std::future<std::string> reader;
    if (fs::is_fifo(fs::symlink_status(path))) {
      // The reader has its own thread and starts before the write, which could otherwise block
      // this thread with nobody left to read.
      reader = std::async(std::launch::async, [path] { return testing::ReadFifo(path); });
    }
    std::string error = WriteOutputFile(Plan(path), read, kText);
    // root ends in a slash, and one character less than its length is replaced so that the slash
    // stays: with root "/tmp/a/" the text '/tmp/a/dir' becomes '@/dir'. Each pass removes one
    // occurrence.
    const std::string root = folder / "";
    for (std::size_t at = error.find(root); at != std::string::npos; at = error.find(root)) {
      error.replace(at, root.size() - 1, "@");
    }
    EXPECT_EQ(error, c.error);
    if (reader.valid()) {
      EXPECT_EQ(reader.get(), kText);
    }
    c.check(folder);
  }
}

TEST(OutputFile, ANewFileHasTheModeTheUmaskLeaves) {
  // Each expected mode is 0666 without the bits of the mask: 022 leaves 0644, and 0277 leaves
  // 0400, a file without write permission even for its owner.
  const std::pair<mode_t, mode_t> cases[] = {{022, 0644}, {077, 0600}, {002, 0664}, {0, 0666}, {0277, 0400}};
  // The umask belongs to the whole process, and umask tells the old value only by setting a new
  // one. It is kept here and put back after the loop.
  const mode_t saved = umask(0);
  for (const auto& [mask, mode] : cases) {
    SCOPED_TRACE(mask);
    umask(mask);
    Folder folder;
    EXPECT_EQ(WriteOutputFile(Plan(folder / "side.txt"), {}, kText), "");
    EXPECT_EQ(Mode(folder / "side.txt") & 07777, mode);
  }
  umask(saved);
}

// ---- The streaming form ----

TEST(OutputFile, WrittenInPiecesAndCommitted) {
  Folder folder;
  std::string error;
  const auto file = OutputFile::Open(Plan(folder / "side.flac"), {}, error);
  // Stops the test when Open gave no file, since the lines below dereference it; the reason is
  // then in error.
  ASSERT_TRUE(file) << error;
  for (const char* piece : {"one ", "two ", "three"}) EXPECT_TRUE(file->Write(piece));
  EXPECT_EQ(file->Commit(), "");
  EXPECT_EQ(Read(folder / "side.flac"), "one two three");
  EXPECT_EQ(FileNames(folder.path()), std::set<std::string>{"side.flac"});
}

TEST(OutputFile, AbandonedOrNeverCommittedTheFileStaysAsItWas) {
  for (const bool abandoned : {true, false}) {
    SCOPED_TRACE(abandoned ? "abandoned" : "destroyed");
    Folder folder;
    Write(folder / "side.flac", "kept");
    {
      std::string error;
      const auto file = OutputFile::Open(Plan(folder / "side.flac"), {}, error);
      ASSERT_TRUE(file) << error;
      EXPECT_TRUE(file->Write(std::string(100000, 'x')));
      // In both rounds the file object is destroyed at the end of this block, before the folder is
      // looked at. The second round relies on that destruction alone to drop the 100000 bytes, and
      // in the first it follows an Abandon.
      if (abandoned) file->Abandon();
    }
    EXPECT_EQ(Read(folder / "side.flac"), "kept");
    EXPECT_EQ(FileNames(folder.path()), std::set<std::string>{"side.flac"});
  }
}

// Nothing of it can be left behind, whatever ends the run, while it has no
// name.
TEST(OutputFile, HasNoNameWhileItIsWrittenWhereTheFileSystemCan) {
  Folder folder;
  // O_TMPFILE makes a file without a name in the given folder and needs write access in the flags.
  // Support depends on the file system, so the probe uses the folder the test writes in.
  const int probe = open((folder / "").c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "this file system has no O_TMPFILE";
  close(probe);
  Write(folder / "side.flac", "kept");
  std::string error;
  const auto file = OutputFile::Open(Plan(folder / "side.flac"), {}, error);
  ASSERT_TRUE(file) << error;
  EXPECT_TRUE(file->Write("new"));
  // This has to come before Commit: the new bytes are already written, yet the listing shows just
  // the old file.
  EXPECT_EQ(FileNames(folder.path()), std::set<std::string>{"side.flac"});
  EXPECT_EQ(file->Commit(), "");
  EXPECT_EQ(Read(folder / "side.flac"), "new");
}

}  // namespace
}  // namespace dubsort
