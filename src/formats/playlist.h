#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dubsort {

// One entry of a playlist, as the playlist gives it.
struct PlaylistEntry {
  std::string path;                        // as written; for a URL, the URL; empty for an entry
                                           // that names no file (a CSV row, a tracklist line)
  bool url = false;                        // "scheme://...": an entry without a file
  std::string file;                        // the file to open: the path, or a file URL's; empty for a URL
  std::optional<std::int64_t> hundredths;  // the length the playlist gives, when it gives one
  std::string title, artist;               // from #EXTINF or TitleN; empty when none
  int line = 0;                            // of the path, counted from 1
};

enum class PlaylistFormat {
  kM3u,   // .m3u: one path a line, #EXTINF:seconds,title before it
  kM3u8,  // .m3u8: the same, always in UTF-8
  kPls,   // .pls: FileN=, TitleN=, LengthN= under [playlist]
};

// Playlists stop at the most tracks a disc can have.
inline constexpr std::size_t kMostPlaylistEntries = 99;

// The entries of a playlist, in playlist order, at most 99. The bytes are
// read as TextAsUtf8 reads them, an .m3u8 without a byte order mark being
// UTF-8 whatever it holds; lines may end in LF or CR LF, and lines the format
// does not know are ignored; no text is ever an error.
std::vector<PlaylistEntry> ParsePlaylist(std::string_view bytes, PlaylistFormat format);

// The lines, one function a kind, for the parser and its tests.

// A length in seconds as a playlist writes it ("215", "215.5", " 3.125 "):
// hundredths, the fraction rounded half to even. Nothing for -1, for any
// other negative number, for a text that is no plain decimal number and
// for a length beyond any track (more than 2^31 hundredths).
std::optional<std::int64_t> ParseSeconds(std::string_view text);

// "#EXTINF:seconds,title" (attributes between the seconds and the comma are
// allowed and ignored). Returns whether `line` is one; fills the entry's
// length, title and artist ("ARTIST - TITLE" is split at its first " - ").
bool ParseExtinf(std::string_view line, PlaylistEntry& entry);

// A path or URL line of an .m3u: the entry's path with the blanks around it
// removed, and the file it names: the path itself, or for a file URL
// ("file:///music/a%20b.flac", "file://localhost/...") its path
// percent-decoded. Returns false for a blank line or a # line.
bool ParseM3uPath(std::string_view line, PlaylistEntry& entry);

// The path a file URL names on this machine, percent-decoded; nothing for
// another URL, a file URL of another host, or one that names no path.
std::optional<std::string> FileUrlPath(std::string_view url);

// "%41" as "A"; a "%" without two hex digits after it stands as it is.
std::string PercentDecoded(std::string_view text);

// "KeyN=value" of a .pls, key in any case; `index` is N (1 up).
struct PlsLine {
  enum class Key { kFile, kTitle, kLength };
  Key key = Key::kFile;
  int index = 0;
  std::string_view value;
};
bool ParsePlsLine(std::string_view line, PlsLine& parsed);

// Sets the title and, for "ARTIST - TITLE", the artist from a playlist's title.
void SetPlaylistTitle(std::string_view title, PlaylistEntry& entry);

}  // namespace dubsort
