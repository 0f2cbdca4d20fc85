// Preloaded into the real binary (LD_PRELOAD) by the end-to-end tests, to
// hold a call where a test needs time to act on the process:
//   DUBSORT_SHIM_READY=FILE      on reaching a held call, the process writes
//                                its number into FILE (whole, by a rename)
//   DUBSORT_SHIM_CDIO_DELAY=MS   cdio_open waits that long, then is libcdio's
//   DUBSORT_SHIM_STALL_FSYNC=1   fsync of a regular file never returns
//   DUBSORT_SHIM_WRITE_DELAY=MS  each write to a regular file waits that
//                                long first (the process is ready at the first)
// With none of them set, every call is the library's own.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void SayReady() {
  const char* file = std::getenv("DUBSORT_SHIM_READY");
  if (file == nullptr) return;
  const std::string partial = std::string(file) + ".partial";
  const std::string pid = std::to_string(getpid());
  const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // Not through write, which may be held itself.
  const bool written = syscall(SYS_write, fd, pid.data(), pid.size()) == static_cast<long>(pid.size());
  close(fd);
  if (written) rename(partial.c_str(), file);
}

void Wait(long milliseconds) {
  timespec left{milliseconds / 1000, milliseconds % 1000 * 1000000};
  while (nanosleep(&left, &left) != 0) {
  }
}

// libcdio is loaded by the program's module with RTLD_LOCAL, out of reach
// of RTLD_NEXT: found among the loaded objects by its name instead.
int FindLibcdio(dl_phdr_info* info, size_t, void* found) {
  if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "/libcdio.so") != nullptr) {
    *static_cast<void**>(found) = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
    return 1;
  }
  return 0;
}

}  // namespace

extern "C" void* cdio_open(const char* source, int driver) {
  using Open = void* (*)(const char*, int);
  void* libcdio = nullptr;
  dl_iterate_phdr(FindLibcdio, &libcdio);
  const auto open_cdio = libcdio != nullptr ? reinterpret_cast<Open>(dlsym(libcdio, "cdio_open")) : nullptr;
  if (open_cdio == nullptr) return nullptr;
  if (const char* delay = std::getenv("DUBSORT_SHIM_CDIO_DELAY")) {
    SayReady();
    Wait(std::atol(delay));
  }
  return open_cdio(source, driver);
}

extern "C" int fsync(int fd) {
  struct stat info {};
  if (std::getenv("DUBSORT_SHIM_STALL_FSYNC") != nullptr && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    SayReady();
    for (;;) pause();
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  struct stat info {};
  if (const char* delay = std::getenv("DUBSORT_SHIM_WRITE_DELAY");
      delay != nullptr && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    SayReady();
    Wait(std::atol(delay));
  }
  return syscall(SYS_write, fd, bytes, count);
}
