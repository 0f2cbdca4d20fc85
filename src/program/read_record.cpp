/*
 * Keys descriptions by device and inode, so lookups ignore paths.
 */
#include "program/read_record.h"

namespace dubsort {

void ReadRecord::Note(const struct stat& info, std::string_view what) {
  files_.emplace(std::pair{info.st_dev, info.st_ino}, what);
}

void ReadRecord::NotePath(const std::string& path, std::string_view what) {
  struct stat info {};
  // stat follows symbolic links, so the target gets noted.
  if (stat(path.c_str(), &info) == 0) Note(info, what);
}

const std::string* ReadRecord::Find(const struct stat& info) const {
  const auto found = files_.find({info.st_dev, info.st_ino});
  // Points into the map, so it must not outlive this record.
  return found == files_.end() ? nullptr : &found->second;
}

}  // namespace dubsort
