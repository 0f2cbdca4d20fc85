#pragma once

#include <sys/stat.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace dubsort {

// The files a run has read (its sources, their sheets, the audio files and
// the track files), each by the device and inode that make it the same file
// under every name it has (a hard link, "x/../mix.m3u", a symbolic link),
// with what it was to the run, so that nothing the program writes can land
// on one of them.
class ReadRecord {
 public:
  // Notes the file `info` describes as `what` ("the playlist being read");
  // a file noted before keeps its first words.
  void Note(const struct stat& info, std::string_view what);
  // The same for the file at `path`, when it can be looked at.
  void NotePath(const std::string& path, std::string_view what);

  // What the file `info` describes was to the run, or nullptr when the run
  // read no such file.
  const std::string* Find(const struct stat& info) const;

 private:
  std::map<std::pair<dev_t, ino_t>, std::string> files_;
};

}  // namespace dubsort
