#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/ending_signals.h"
#include "program/read_record.h"

namespace dubsort {

// Where a file the program writes goes, and how its messages name it.
struct OutputTarget {
  std::string path;    // as the user gave it; "-" is standard output
  std::string option;  // "--plan": "--plan mix.m3u: that is the playlist being read"
  std::string what;    // "the plan": "cannot write the plan to 'x': No space left on device"
};

// One file being written; every file the program writes goes through here.
// - A regular file, or a new one, is replaced whole or not at all: the text
//   goes into a temporary file in the same folder (one without a name while
//   it is written, where the file system has O_TMPFILE), flushed to the
//   disk, then renamed over the target, with the permission bits (0777) of
//   the file it replaces or, for a new one, those any new file gets. A
//   symbolic link to a regular file stays: the file it leads to is replaced.
// - An existing target that is not a regular file (a FIFO, a character
//   device, a terminal, standard output under any name) is written in
//   place, as the shell's ">" would, and never renamed over.
// - Refused before anything is written: a file the run read (the same
//   device and inode under whatever name), a folder or a name ending in
//   "/", a disk (a block device), a symbolic link to nothing.
// The temporary file never outlives the run: it is removed on every way
// out, the ending signals included (ending_signals.h). A file-size limit is
// an ordinary write error, the program ignoring SIGXFSZ from its start.
class OutputFile {
 public:
  // Opens `target` for writing; a FIFO waits for its reader here, as with
  // ">". Returns nothing, with the line for standard error in `error`,
  // when it cannot be done.
  static std::unique_ptr<OutputFile> Open(const OutputTarget& target, const ReadRecord& read, std::string& error);
  // Abandons what was not committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends `bytes`; false once a write has failed (Commit then says why).
  bool Write(std::string_view bytes);
  // Puts the file in place. Returns the empty text, or the line for
  // standard error; a file that was there is then as it was.
  std::string Commit();
  // Gives up: the temporary file goes and the target stays as it was.
  void Abandon();

 private:
  OutputFile(const OutputTarget& target, int fd, bool owns_fd);
  // The file at `path` (regular, `existing`, or not there yet) replaced.
  static std::unique_ptr<OutputFile> Replacing(const OutputTarget& target, const std::string& path,
                                               const struct stat* existing, std::string& error);
  // The file `info` describes, written in place.
  static std::unique_ptr<OutputFile> InPlace(const OutputTarget& target, const struct stat& info, std::string& error);
  std::string OpenReplacement(const std::string& path, const struct stat* existing);
  bool OpenAnonymous();
  // Gives the temporary file a fresh name beside the target through `make`
  // (which creates it under that name: false with errno when it cannot,
  // EEXIST for a name taken), registered for removal from the moment it
  // exists. False with errno when it cannot be done.
  bool TakeTemporaryName(const std::function<bool(const std::string&)>& make);
  // Abandons the file; the line for standard error for `error`.
  std::string Failed(int error);

  OutputTarget target_;
  int fd_;
  bool owns_fd_;
  bool replacing_ = false;  // into a temporary renamed over the target at the end
  int folder_fd_ = -1;      // the target's folder (O_PATH), while replacing
  std::string name_;        // the target's name in that folder
  std::string temporary_;   // the temporary's name there, once it has one
  mode_t mode_ = 0;         // the permission bits the file gets
  int error_ = 0;           // the first failure, of a write or of the commit
  bool finished_ = false;
  RemovedOnEnding removal_;
};

// `text` as the whole of the file `target` names: Open, Write, Commit.
// Returns the empty text, or the line for standard error.
std::string WriteOutputFile(const OutputTarget& target, const ReadRecord& read, std::string_view text);

}  // namespace dubsort
