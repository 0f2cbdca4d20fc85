// A Nero image of arbitrary bytes: the structure check, and then, for what
// passes it, libcdio's reading in this process, where an assertion the
// library reports aborts. So a finding is an image the check lets through
// that the library cannot take (an assertion, a crash, a read out of
// bounds, a leak), or a table that does not hold. The image is a memory
// file reached by its /proc path.
//
// The one exception: libcdio frees a CD-Text it cannot parse twice, and
// which CD-Text it can parse only its parser knows. The product reads every
// image in a child process that such a crash ends (72, tested by the disc
// image tests); here, where a crashing child would be taken for a finding,
// an image with a CDTX chunk goes through the structure check alone.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "acquire/places/disc_reader.h"
#include "formats/nrg_check.h"
#include "disc_table_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("image.nrg", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, data + written, size - written);
    FUZZ_CHECK(n > 0);
    written += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  dubsort::DiscTable disc;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool cd_text = bytes.find("CDTX") != std::string_view::npos;
  int code = 72;
  if (!cd_text) {
    code = dubsort::ReadNrgTableHere(path, disc);
  } else if (!dubsort::CheckNrgStructure(static_cast<std::int64_t>(size), bytes.substr(size - std::min(size, dubsort::kNrgTailBytes)))) {
    code = 0;
    disc = {};
  }
  close(fd);
  FUZZ_CHECK(code == 0 || code == 72);
  if (code == 0 && !cd_text) CheckDiscTable(disc);
  // The check alone agrees with the whole reading's refusals, and says why.
  const std::size_t tail = std::min(size, dubsort::kNrgTailBytes);
  const dubsort::Refusal checked = dubsort::CheckNrgStructure(static_cast<std::int64_t>(size), bytes.substr(size - tail));
  if (checked) {
    FUZZ_CHECK(checked.code == 72 && !checked.text.empty());
    FUZZ_CHECK(code == 72);
  }
  return 0;
}
