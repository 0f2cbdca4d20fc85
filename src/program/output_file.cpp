#include "program/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <utility>

#include "console/cp437.h"
#include "console/write_all.h"

namespace dubsort {
namespace {

std::string Named(const OutputTarget& target) {
  return target.path == "-" ? "standard output" : "'" + PrintableUtf8(target.path) + "'";
}

std::string CannotWrite(const OutputTarget& target, int error) {
  return "cannot write " + target.what + " to " + Named(target) + ": " + std::strerror(error);
}

std::string Refused(const OutputTarget& target, const std::string& why) {
  return target.option + " " + PrintableUtf8(target.path) + ": " + why;
}

// Gives nothing, with `line` for standard error.
std::nullptr_t Failing(std::string& error, std::string line) {
  error = std::move(line);
  return nullptr;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Standard output or standard error when `info` is the very file one of
// them writes to (/dev/stdout, /proc/self/fd/1, the file stdout was sent
// to): written through it, as "-" is, after what the run wrote there.
int StandardStreamOf(const struct stat& info) {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat stream {};
    if (fstat(fd, &stream) == 0 && SameFile(stream, info)) return fd;
  }
  return -1;
}

// The mode any program's new file gets: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// ".NAME.Ab3x9Q": hidden, beside the target, and no longer than a name may
// be: a NAME too long for it is cut, at a character's start, leaving room
// for the random letters that keep two runs apart.
constexpr std::size_t kRandomLetters = 6;

std::string TemporaryName(const std::string& name) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::size_t keep = std::min<std::size_t>(name.size(), NAME_MAX - kRandomLetters - 2);
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  std::random_device random;
  std::string temporary = "." + name.substr(0, keep) + ".";
  for (std::size_t i = 0; i < kRandomLetters; ++i) temporary += kLetters[random() % (sizeof kLetters - 1)];
  return temporary;
}

// The name through which a file without one can be given one.
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

OutputFile::OutputFile(const OutputTarget& target, int fd, bool owns_fd)
    : target_(target), fd_(fd), owns_fd_(owns_fd) {}

OutputFile::~OutputFile() { Abandon(); }

std::unique_ptr<OutputFile> OutputFile::Open(const OutputTarget& target, const ReadRecord& read, std::string& error) {
  const std::string& path = target.path;
  if (path == "-") return std::unique_ptr<OutputFile>(new OutputFile(target, STDOUT_FILENO, false));
  if (path.ends_with('/')) return Failing(error, CannotWrite(target, EISDIR));
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    const int looked = errno;
    struct stat link {};
    if (looked != ENOENT) return Failing(error, CannotWrite(target, looked));
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      return Failing(error, Refused(target, "that is a symbolic link to nothing"));
    }
    return Replacing(target, path, nullptr, error);
  }
  if (const std::string* what = read.Find(info)) return Failing(error, Refused(target, "that is " + *what));
  if (S_ISDIR(info.st_mode)) return Failing(error, CannotWrite(target, EISDIR));
  if (S_ISBLK(info.st_mode)) return Failing(error, Refused(target, "that is a disk"));
  if (const int stream = StandardStreamOf(info); stream >= 0) {
    return std::unique_ptr<OutputFile>(new OutputFile(target, stream, false));
  }
  if (!S_ISREG(info.st_mode)) return InPlace(target, info, error);
  // Through any symbolic links, so that a link stays a link.
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), std::free);
  if (!real) return Failing(error, CannotWrite(target, errno));
  return Replacing(target, real.get(), &info, error);
}

std::unique_ptr<OutputFile> OutputFile::Replacing(const OutputTarget& target, const std::string& path,
                                                  const struct stat* existing, std::string& error) {
  std::unique_ptr<OutputFile> file(new OutputFile(target, -1, false));
  error = file->OpenReplacement(path, existing);
  return error.empty() ? std::move(file) : nullptr;
}

// A FIFO, a character device, a socket: written in place, as ">" would.
std::unique_ptr<OutputFile> OutputFile::InPlace(const OutputTarget& target, const struct stat& info,
                                                std::string& error) {
  const int fd = open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Failing(error, CannotWrite(target, errno));
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !SameFile(opened, info)) {
    close(fd);
    return Failing(error, Refused(target, "it changed while it was being opened"));
  }
  return std::unique_ptr<OutputFile>(new OutputFile(target, fd, true));
}

std::string OutputFile::OpenReplacement(const std::string& path, const struct stat* existing) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  name_ = slash == std::string::npos ? path : path.substr(slash + 1);
  folder_fd_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) return CannotWrite(target_, errno);
  replacing_ = true;
  mode_ = existing != nullptr ? existing->st_mode & 0777 : NewFileMode();
  if (OpenAnonymous()) return {};
  const bool named = TakeTemporaryName([this](const std::string& name) {
    fd_ = openat(folder_fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return fd_ >= 0;
  });
  if (!named) return Failed(errno);
  owns_fd_ = true;
  return {};
}

// A file with no name at all while it is written: nothing is left of it
// whatever ends the run, SIGKILL and a crash included. It needs /proc to be
// given a name at the end.
bool OutputFile::OpenAnonymous() {
  const int fd = openat(folder_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (access(ProcPath(fd).c_str(), F_OK) != 0) {
    close(fd);
    return false;
  }
  fd_ = fd;
  owns_fd_ = true;
  return true;
}

bool OutputFile::TakeTemporaryName(const std::function<bool(const std::string&)>& make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TemporaryName(name_);
    const EndingSignalsHeld held;
    if (!make(name)) {
      if (errno == EEXIST) continue;
      return false;
    }
    temporary_ = name;
    if (removal_.Watch(folder_fd_, name.c_str())) return true;
    // More files being written than the signal handlers can remove.
    unlinkat(folder_fd_, name.c_str(), 0);
    temporary_.clear();
    errno = EMFILE;
    return false;
  }
  errno = EEXIST;
  return false;
}

bool OutputFile::Write(std::string_view bytes) {
  if (error_ != 0 || finished_) return false;
  if (!WriteAll(fd_, bytes)) error_ = errno;
  return error_ == 0;
}

std::string OutputFile::Commit() {
  if (finished_) return error_ != 0 ? CannotWrite(target_, error_) : std::string();
  if (error_ != 0) return Failed(error_);
  if (!replacing_) {
    const int closed = owns_fd_ ? close(fd_) : 0;
    fd_ = -1;
    if (closed != 0) return Failed(errno);
    Abandon();
    return {};
  }
  if (fchmod(fd_, mode_) != 0 || fsync(fd_) != 0) return Failed(errno);
  if (temporary_.empty()) {
    const bool named = TakeTemporaryName([this](const std::string& name) {
      return linkat(AT_FDCWD, ProcPath(fd_).c_str(), folder_fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
    if (!named) return Failed(errno);
  }
  const int closed = close(fd_);
  fd_ = -1;
  if (closed != 0) return Failed(errno);
  {
    const EndingSignalsHeld held;
    if (renameat(folder_fd_, temporary_.c_str(), folder_fd_, name_.c_str()) != 0) return Failed(errno);
    removal_.Forget();
    temporary_.clear();
  }
  // The rename reaches the disk with its folder.
  const int folder = openat(folder_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  Abandon();
  return {};
}

void OutputFile::Abandon() {
  finished_ = true;
  if (owns_fd_ && fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlinkat(folder_fd_, temporary_.c_str(), 0);
  temporary_.clear();
  removal_.Forget();
  if (folder_fd_ >= 0) close(folder_fd_);
  folder_fd_ = -1;
}

std::string OutputFile::Failed(int error) {
  Abandon();
  error_ = error;
  return CannotWrite(target_, error);
}

std::string WriteOutputFile(const OutputTarget& target, const ReadRecord& read, std::string_view text) {
  std::string error;
  const std::unique_ptr<OutputFile> file = OutputFile::Open(target, read, error);
  if (!file) return error;
  file->Write(text);
  return file->Commit();
}

}  // namespace dubsort
