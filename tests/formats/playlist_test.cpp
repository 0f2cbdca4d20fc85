// The playlist grammar: one table per kind of line, then whole playlists.
#include "formats/playlist.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text_fixtures.h"

namespace dubsort::testing {
namespace {

// A length that can't be read is no error here: it comes back as nullopt, just like the -1 that
// stands for an unknown one.
TEST(ParseSeconds, HundredthsRoundedHalfToEven) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> hundredths;
  };
  // 1.125 s is 112.5 hundredths and goes down to 112, 1.135 s is 113.5 and goes up to 114. Digits
  // after the half count as well: 1.1251 rounds up, while the zeros of 1.12500000 change nothing.
  // 1.135 has no exact binary fraction, so reading it through a double could land on either side
  // of the half. The limit lies at 2^31 hundredths: 21474836 s gives 2147483600, and one second
  // more would pass it.
  const Case cases[] = {
      {"215", 21500},
      {"0", 0},
      {" 42\t", 4200},
      {"215.5", 21550},
      {"215.25", 21525},
      {"1.125", 112},     // a half: to the even 12
      {"1.135", 114},     // a half: to the even 14
      {"1.1251", 113},    // above a half
      {"1.1249", 112},
      {"1.12500000", 112},
      {"0.005", 0},
      {"0.015", 2},
      {"0.995", 100},     // rounds into the next second
      {"12.", 1200},
      {"-1", std::nullopt},  // unknown
      {"-5", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"1e40", std::nullopt},
      {"3:25", std::nullopt},
      {"12abc", std::nullopt},
      {".5", std::nullopt},
      {"+5", std::nullopt},
      {"21474836", 2147483600},
      {"21474837", std::nullopt},  // beyond any track
      {"99999999999999999999999999", std::nullopt},
  };
  // The text is printed in quotes, as some rows consist of blanks alone or of nothing.
  for (const Case& c : cases) EXPECT_EQ(ParseSeconds(c.text), c.hundredths) << '"' << c.text << '"';
}

// The result says whether the line is an EXTINF line at all, not whether its length could be read.
// A line with a length of 1e40 still counts and keeps its title.
TEST(ParseExtinf, LengthTitleAndArtist) {
  struct Case {
    std::string line;
    bool is_extinf;
    std::optional<std::int64_t> hundredths;
    const char* artist;
    const char* title;
  };
  // The length ends at the first blank after it, so attributes such as tvg-id are skipped and
  // reach neither length nor title. 61.255 is a half, 6125.5 hundredths, and goes to the even
  // 6126. The artist is split off only at a hyphen with a space on both sides, which leaves
  // Hyphen-ated whole.
  const Case cases[] = {
      {"#EXTINF:215,The Band - The Song", true, 21500, "The Band", "The Song"},
      {"#EXTINF:215,Only a title", true, 21500, "", "Only a title"},
      {"#EXTINF:215,A - B - C", true, 21500, "A", "B - C"},  // split at the first " - "
      {"#EXTINF:215,Hyphen-ated", true, 21500, "", "Hyphen-ated"},
      {"#EXTINF:-1,Stream", true, std::nullopt, "", "Stream"},
      {"#EXTINF:1e40,Huge", true, std::nullopt, "", "Huge"},
      {"#EXTINF: 61.255 ,  Spaced  ", true, 6126, "", "Spaced"},
      {"#EXTINF:-1 tvg-id=\"x\" group-title=\"y\",Channel", true, std::nullopt, "", "Channel"},
      {"#EXTINF:30 tvg-id=\"x\",Clip", true, 3000, "", "Clip"},
      {"#extinf:7,lower case", true, 700, "", "lower case"},
      {"#EXTINF:7", true, 700, "", ""},
      {"#EXTINF:", true, std::nullopt, "", ""},
      {"#EXTM3U", false, std::nullopt, "", ""},
      {"#EXTINF7,no colon", false, std::nullopt, "", ""},
      {"music.flac", false, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new entry for each row: the fields are also compared where the line is no EXTINF line, and
    // must then still be as they were made.
    PlaylistEntry entry;
    EXPECT_EQ(ParseExtinf(c.line, entry), c.is_extinf);
    EXPECT_EQ(entry.hundredths, c.hundredths);
    EXPECT_EQ(entry.artist, c.artist);
    EXPECT_EQ(entry.title, c.title);
  }
}

// ParseM3uPath keeps the trimmed line as path and puts the name to look for on disk into file. For
// a URL that names no local file, url is set and file stays empty.
TEST(ParseM3uPath, PathsUrlsAndWhatIsNone) {
  struct Case {
    std::string line;
    bool is_path;
    const char* path;
    bool url;
    const char* file;
  };
  const Case cases[] = {
      {"01 Song.flac", true, "01 Song.flac", false, "01 Song.flac"},
      {"  sub/02.mp3\t", true, "sub/02.mp3", false, "sub/02.mp3"},
      {"/home/me/Music/03.ogg", true, "/home/me/Music/03.ogg", false, "/home/me/Music/03.ogg"},
      {"../up.flac", true, "../up.flac", false, "../up.flac"},
      {"http://radio.invalid/live", true, "http://radio.invalid/live", true, ""},
      {"HTTPS://x.invalid/a.mp3", true, "HTTPS://x.invalid/a.mp3", true, ""},
      {"svn+ssh://host/x", true, "svn+ssh://host/x", true, ""},
      {"://nothing", true, "://nothing", false, "://nothing"},
      {"1http://x", true, "1http://x", false, "1http://x"},
      {"C:\\Music\\a.flac", true, "C:\\Music\\a.flac", false, "C:\\Music\\a.flac"},
      // File URLs, as VLC and Rhythmbox write them, name the file they hold.
      {"file:///home/me/a.flac", true, "file:///home/me/a.flac", false, "/home/me/a.flac"},
      {"FILE:///home/me/a%20b%2Cc%25.flac", true, "FILE:///home/me/a%20b%2Cc%25.flac", false, "/home/me/a b,c%.flac"},
      {"file:///home/me/Caf%C3%A9%zz%4.flac", true, "file:///home/me/Caf%C3%A9%zz%4.flac", false,
       "/home/me/Caf\xC3\xA9%zz%4.flac"},
      {"file://localhost/srv/a.flac", true, "file://localhost/srv/a.flac", false, "/srv/a.flac"},
      {"file:///C:/Music/a.flac", true, "file:///C:/Music/a.flac", false, "C:/Music/a.flac"},
      {"file://server/share/a.flac", true, "file://server/share/a.flac", true, ""},
      {"file://localhost", true, "file://localhost", true, ""},
      {"", false, "", false, ""},
      {"   ", false, "", false, ""},
      {"# comment", false, "", false, ""},
      {"  #indented comment", false, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Blank lines and comments must leave this untouched, which the empty path and file in their
    // rows check.
    PlaylistEntry entry;
    EXPECT_EQ(ParseM3uPath(c.line, entry), c.is_path);
    EXPECT_EQ(entry.path, c.path);
    EXPECT_EQ(entry.url, c.url);
    EXPECT_EQ(entry.file, c.file);
  }
}

// Keys match in upper or lower case, and their numbers run from 1 to 9999. Blanks around the key
// are dropped, but the value is kept from the "=" on, so "File4 = x" has the value " x".
TEST(ParsePlsLine, KeysNumbersAndValues) {
  struct Case {
    const char* line;
    bool is_entry;
    PlsLine::Key key;
    int index;
    const char* value;
  };
  const Case cases[] = {
      {"File1=a.flac", true, PlsLine::Key::kFile, 1, "a.flac"},
      {"file12=b c.flac", true, PlsLine::Key::kFile, 12, "b c.flac"},
      {"Title3=Band - Song", true, PlsLine::Key::kTitle, 3, "Band - Song"},
      {"LENGTH2=-1", true, PlsLine::Key::kLength, 2, "-1"},
      {"  File4 = x", true, PlsLine::Key::kFile, 4, " x"},
      {"File5=", true, PlsLine::Key::kFile, 5, ""},
      {"File9999=x", true, PlsLine::Key::kFile, 9999, "x"},
      {"File10000=x", false, PlsLine::Key::kFile, 0, ""},
      {"File0=x", false, PlsLine::Key::kFile, 0, ""},
      {"File=x", false, PlsLine::Key::kFile, 0, ""},
      {"FileX1=x", false, PlsLine::Key::kFile, 0, ""},
      {"File1x=x", false, PlsLine::Key::kFile, 0, ""},
      {"[playlist]", false, PlsLine::Key::kFile, 0, ""},
      {"NumberOfEntries=2", false, PlsLine::Key::kFile, 0, ""},
      {"Version=2", false, PlsLine::Key::kFile, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PlsLine parsed;
    ASSERT_EQ(ParsePlsLine(c.line, parsed), c.is_entry);
    // The key, index and value in the rows of refused lines are fillers; nothing is promised about
    // the parsed fields there.
    if (!c.is_entry) continue;
    EXPECT_EQ(parsed.key, c.key);
    EXPECT_EQ(parsed.index, c.index);
    EXPECT_EQ(parsed.value, c.value);
  }
}

// Comparing the paths as one list checks the number and the order of the entries before a test
// reaches into them by index.
std::vector<std::string> Paths(const std::vector<PlaylistEntry>& entries) {
  std::vector<std::string> paths;
  for (const PlaylistEntry& entry : entries) paths.push_back(entry.path);
  return paths;
}

// The details of an EXTINF line wait through comments and blank lines for the next path, and are
// used up by it. Otherwise two.flac would take over the title of one.flac.
TEST(ParsePlaylist, EachExtinfBelongsToTheNextPath) {
  // The text also starts with a UTF-8 byte order mark, uses CR LF and ends without a line break;
  // none of these may show up in a path.
  const auto entries = ParsePlaylist(
      "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:10,A - One\r\n# other\r\n\r\none.flac\r\ntwo.flac\r\n#EXTINF:-1,Three\r\n"
      "three.flac",
      PlaylistFormat::kM3u);
  ASSERT_EQ(Paths(entries), (std::vector<std::string>{"one.flac", "two.flac", "three.flac"}));
  EXPECT_EQ(entries[0].hundredths, 1000);
  EXPECT_EQ(entries[0].artist, "A");
  EXPECT_EQ(entries[0].title, "One");
  EXPECT_EQ(entries[1].hundredths, std::nullopt);
  EXPECT_EQ(entries[1].title, "");
  EXPECT_EQ(entries[2].hundredths, std::nullopt);
  EXPECT_EQ(entries[2].title, "Three");
}

// The numbers set the order, not the place in the file, and gaps close up: File3 comes first in
// the text but second in the result. Title2 has no File2 and so makes no entry, and
// NumberOfEntries=3 does not matter for the two that are found.
TEST(ParsePlaylist, PlsEntriesByTheirNumbers) {
  const auto entries = ParsePlaylist(
      "[playlist]\nFile3=c.flac\nTitle1=Band - First\nFile1=a.flac\nLength1=61.5\nTitle2=no file\nLength3=-1\n"
      "NumberOfEntries=3\nVersion=2\n",
      PlaylistFormat::kPls);
  ASSERT_EQ(Paths(entries), (std::vector<std::string>{"a.flac", "c.flac"}));
  EXPECT_EQ(entries[0].hundredths, 6150);
  EXPECT_EQ(entries[0].artist, "Band");
  EXPECT_EQ(entries[0].title, "First");
  // Length3=-1 means unknown, so the entry is kept without a length.
  EXPECT_EQ(entries[1].hundredths, std::nullopt);
}

// Longer playlists are cut, not refused: the first 99 entries remain. That is also the number of
// tracks FinishDiscTable accepts at most.
TEST(ParsePlaylist, StopsAt99Entries) {
  std::string m3u, pls;
  for (int n = 1; n <= 150; ++n) {
    m3u += std::to_string(n) + ".flac\n";
    pls += "File" + std::to_string(n) + "=" + std::to_string(n) + ".flac\n";
  }
  // The first pair gives the list its type, so the second can do with plain braces.
  for (const auto& [text, format] : {std::pair{m3u, PlaylistFormat::kM3u}, {pls, PlaylistFormat::kPls}}) {
    const auto entries = ParsePlaylist(text, format);
    ASSERT_EQ(entries.size(), 99u);
    EXPECT_EQ(entries.back().path, "99.flac");
  }
}

TEST(ParsePlaylist, OddBytesAreKeptAsTheyStand) {
  // The length is given because a string made from the bare literal would stop at the NUL. The
  // path expected below has 8 bytes, the same without the line break.
  const std::string nul("a\0b.flac\n", 9);
  EXPECT_EQ(Paths(ParsePlaylist(nul, PlaylistFormat::kM3u)), (std::vector<std::string>{std::string("a\0b.flac", 8)}));
  // These two bytes are no UTF-8, and kM3u8 keeps them as they are. They stand on the second line
  // because at the start of a text they would be the byte order mark of UTF-16.
  EXPECT_EQ(Paths(ParsePlaylist("a.mp3\n\xff\xfe.mp3\n", PlaylistFormat::kM3u8)),
            (std::vector<std::string>{"a.mp3", "\xff\xfe.mp3"}));
  // A line of 1 MiB, once as a title and once as a path, must come through uncut.
  const std::string long_line(1 << 20, 'x');
  EXPECT_EQ(Paths(ParsePlaylist("#EXTINF:1," + long_line + "\n" + long_line + "\n", PlaylistFormat::kM3u)),
            (std::vector<std::string>{long_line}));
  EXPECT_TRUE(ParsePlaylist("", PlaylistFormat::kM3u).empty());
  EXPECT_TRUE(ParsePlaylist("\n\r\n#\n", PlaylistFormat::kPls).empty());
}

// A refusal of an entry names its line as an editor counts them.
TEST(ParsePlaylist, EachEntryKeepsTheLineOfItsPath) {
  const auto m3u = ParsePlaylist("#EXTM3U\r\n#EXTINF:10,One\r\none.flac\r\n\r\n# comment\r\ntwo.flac\nthree.flac",
                                 PlaylistFormat::kM3u);
  ASSERT_EQ(m3u.size(), 3u);
  EXPECT_EQ((std::vector<int>{m3u[0].line, m3u[1].line, m3u[2].line}), (std::vector<int>{3, 6, 7}));
  const auto pls = ParsePlaylist("[playlist]\nTitle2=Two\nFile2=two.flac\nFile1=one.flac\n", PlaylistFormat::kPls);
  ASSERT_EQ(pls.size(), 2u);
  EXPECT_EQ((std::vector<int>{pls[0].line, pls[1].line}), (std::vector<int>{4, 3}));
}

// Regression: a playlist written on Windows in its code page showed
// "Caf?" and named a file whose name is in UTF-8 on this machine by bytes
// that are no UTF-8.
TEST(ParsePlaylist, TextInTheEncodingsPlaylistsAreWrittenIn) {
  struct Case {
    const char* what;
    std::string text;
    PlaylistFormat format;
    std::string path, title;
  };
  // In Windows-1252, E9 is é, 96 an en dash, and 93 and 94 are curly quotes. None of these bytes
  // is valid UTF-8 where it stands here, so this one text can show which encoding was chosen. In
  // new rows, a hex escape also swallows any hex digit that follows it, so a letter from a to f
  // needs a string of its own.
  const std::string kLegacy = "#EXTINF:1,Caf\xE9 \x96 \x93Live\x94\nCaf\xE9.flac\n";
  const std::string kUtf8 = "Caf\xC3\xA9.flac";
  // For .m3u and .pls the bytes decide: valid UTF-8 is kept, anything else is read as
  // Windows-1252. The .m3u8 format or a UTF-8 byte order mark settles it beforehand, and wrong
  // bytes then stay as they are. UTF-16 is converted even under .m3u8.
  const Case cases[] = {
      // An en dash is no " - ": the title stays whole.
      {".m3u in Windows-1252", kLegacy, PlaylistFormat::kM3u, kUtf8,
       "Caf\xC3\xA9 \xE2\x80\x93 \xE2\x80\x9CLive\xE2\x80\x9D"},
      {".pls in Windows-1252", "[playlist]\nFile1=Caf\xE9.flac\nTitle1=Caf\xE9\n", PlaylistFormat::kPls, kUtf8,
       "Caf\xC3\xA9"},
      {".m3u8 is UTF-8 whatever it holds", kLegacy, PlaylistFormat::kM3u8, "Caf\xE9.flac",
       "Caf\xE9 \x96 \x93Live\x94"},
      {"UTF-8 after its byte order mark, whatever it holds", "\xEF\xBB\xBF" + kLegacy, PlaylistFormat::kM3u,
       "Caf\xE9.flac", "Caf\xE9 \x96 \x93Live\x94"},
      {"UTF-8 without a byte order mark", "#EXTINF:1,Caf\xC3\xA9\n" + kUtf8 + "\n", PlaylistFormat::kM3u, kUtf8,
       "Caf\xC3\xA9"},
      {"UTF-16", Utf16(u"#EXTINF:1,Caf\u00e9\r\nCaf\u00e9.flac\r\n", false), PlaylistFormat::kM3u8, kUtf8,
       "Caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto entries = ParsePlaylist(c.text, c.format);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, c.path);
    // No row holds a file URL, so the name on disk must equal the path, converted in the same way.
    EXPECT_EQ(entries[0].file, c.path);
    EXPECT_EQ(entries[0].title, c.title);
  }
}

}  // namespace
}  // namespace dubsort::testing
