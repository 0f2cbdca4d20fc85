#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace dubsort::testing {

// nobody, whom file modes stop.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNobodyGroup = 65534;

// Runs `check` (a test's checks) as a user whom file modes stop. Root reads
// a chmod 000 file all the same, and CI runs the tests as root: there the
// check runs in a child that gives `fixture` (with everything in it, modes
// kept) to nobody, as a user's own files are, and then becomes nobody. A
// failure in the child is reported there and fails the test here; a child
// that cannot become nobody skips the test with the reason. Elsewhere the
// check runs in this process. Call it last in a test.
inline void AsUnprivilegedUser(const std::filesystem::path& fixture, const std::function<void()>& check) {
  if (geteuid() != 0) return check();
  // The ways the child ends, beside 0 and 1 (passed, failed).
  constexpr int kSkipped = 2, kNoUser = 3;

  std::error_code error;
  ASSERT_EQ(lchown(fixture.c_str(), kNobody, kNobodyGroup), 0) << fixture << ": " << std::strerror(errno);
  for (auto it = std::filesystem::recursive_directory_iterator(fixture, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    ASSERT_EQ(lchown(it->path().c_str(), kNobody, kNobodyGroup), 0) << it->path() << ": " << std::strerror(errno);
  }
  ASSERT_FALSE(error) << fixture << ": " << error.message();

  int reason_pipe[2];
  ASSERT_EQ(pipe(reason_pipe), 0) << std::strerror(errno);
  std::fflush(nullptr);  // else the child writes out what is buffered here a second time
  const pid_t child = fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  if (child == 0) {
    close(reason_pipe[0]);
    if (setgroups(0, nullptr) != 0 || setgid(kNobodyGroup) != 0 || setuid(kNobody) != 0) {
      const std::string reason = std::string("this process cannot become nobody (65534): ") + std::strerror(errno);
      [[maybe_unused]] const ssize_t written = write(reason_pipe[1], reason.data(), reason.size());
      _exit(kNoUser);
    }
    close(reason_pipe[1]);  // or a process the check starts would hold the parent's read open
    check();
    std::fflush(nullptr);
    // No exit handlers: the child leaves the test's fixtures and output to
    // the parent.
    _exit(::testing::Test::HasFailure() ? 1 : ::testing::Test::IsSkipped() ? kSkipped : 0);
  }
  close(reason_pipe[1]);
  std::string reason;
  char buffer[256];
  for (ssize_t n; (n = read(reason_pipe[0], buffer, sizeof buffer)) > 0;) {
    reason.append(buffer, static_cast<std::size_t>(n));
  }
  close(reason_pipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child) << std::strerror(errno);
  ASSERT_TRUE(WIFEXITED(status)) << "the check as nobody ended by signal " << WTERMSIG(status);
  switch (WEXITSTATUS(status)) {
    case 0: return;
    case kSkipped: GTEST_SKIP() << "skipped as nobody (the reason is above)";
    case kNoUser: GTEST_SKIP() << reason;
    default: ADD_FAILURE() << "the check failed as nobody (the failures are above)";
  }
}

}  // namespace dubsort::testing
