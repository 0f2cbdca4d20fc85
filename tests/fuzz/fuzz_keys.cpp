// The key decoder fed arbitrary bytes. The same bytes fed whole, in the
// splits the input chooses, and one byte at a time give the same keys once
// the end of input is flushed: a sequence or a UTF-8 character cut between two
// reads decodes as if it came whole. Every key is a PC key text: one
// character, or code 0 and a scan code. All of it holds for piped input and
// for a terminal's, where ESC and a printable byte are one ALT key.
//
// Input: byte 0 gives how many split lengths follow (0..15), each split
// length is a byte (taken modulo 17, so empty reads happen too), the lengths
// are used over and over; the rest is the input to decode.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "fuzz_check.h"

namespace {

using Keys = std::deque<std::string>;

Keys DecodeInSplits(std::string_view bytes, const std::vector<std::size_t>& lengths, bool alt_keys) {
  dubsort::KeyDecoder decoder(alt_keys);
  Keys keys;
  std::size_t next = 0;
  while (!bytes.empty()) {
    const std::size_t length = std::min(lengths[next++ % lengths.size()], bytes.size());
    decoder.Feed(bytes.substr(0, length), keys);
    bytes.remove_prefix(length);
  }
  decoder.Flush(keys);
  // Settled: nothing is kept, and what follows is decoded afresh.
  FUZZ_CHECK(!decoder.pending_lone_escape());
  Keys after;
  decoder.Feed("A", after);
  FUZZ_CHECK(after == Keys{"A"});
  return keys;
}

void CheckKeyForm(const std::string& key) {
  FUZZ_CHECK(key.size() == 1 || (key.size() == 2 && key[0] == '\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t split_count = std::min<std::size_t>(data[0] % 16, size - 1);
  std::vector<std::size_t> lengths;
  for (std::size_t i = 1; i <= split_count; ++i) lengths.push_back(data[i] % 17);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1 + split_count, size - 1 - split_count);

  // A run of empty reads must not stop the decoding: give them an end.
  if (!lengths.empty()) lengths.push_back(1);
  for (const bool alt_keys : {false, true}) {
    const Keys whole = DecodeInSplits(bytes, {bytes.size() + 1}, alt_keys);
    for (const std::string& key : whole) CheckKeyForm(key);
    FUZZ_CHECK(whole.size() <= bytes.size());
    FUZZ_CHECK(DecodeInSplits(bytes, {1}, alt_keys) == whole);
    if (!lengths.empty()) FUZZ_CHECK(DecodeInSplits(bytes, lengths, alt_keys) == whole);
  }
  return 0;
}
