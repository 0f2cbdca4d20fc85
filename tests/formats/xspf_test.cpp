// XSPF playlists: locations by table, then whole documents read and refused
// through the XML module.
#include "formats/xspf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_entries.h"

namespace dubsort::testing {
namespace {

TEST(SetXspfLocation, FileUrlsPathsAndOtherUrls) {
  struct Case {
    const char* location;
    const char* expected;  // the path, "url:" before a URL
  };
  const Case cases[] = {
      {"file:///music/A%20Band/01%20One.flac", "/music/A Band/01 One.flac"},
      {"FILE:///x.flac", "/x.flac"},
      {"file://localhost/music/c.flac", "/music/c.flac"},
      {"file://LocalHost/c.flac", "/c.flac"},
      {"file:/music/d.flac", "/music/d.flac"},
      {"file:///a%23b%3Fc.flac", "/a#b?c.flac"},
      {"file:///%C3%A9t%C3%A9.flac", "/\xC3\xA9t\xC3\xA9.flac"},
      {"file:///x.flac?v=1#t=10", "/x.flac"},  // query and fragment are no part of a path
      {"file:///C:/Music/g.mp3", "C:/Music/g.mp3"},
      {"file:///C:", "C:"},
      {"file:///Ca:/x", "/Ca:/x"},
      {"a%20b.flac", "a b.flac"},
      {"../up/e.flac", "../up/e.flac"},
      {"/abs/f.flac", "/abs/f.flac"},
      {"sub/g.flac#frag", "sub/g.flac"},
      {"100%.flac", "100%.flac"},  // a "%" without two hex digits stands for itself
      {"50%2.flac", "50%2.flac"},
      {"%zz%4", "%zz%4"},
      {"%2e%2E/h.flac", "../h.flac"},
      {"C:\\Music\\g.mp3", "C:\\Music\\g.mp3"},  // a drive, not a scheme
      {"  \n\tfile:///trimmed.flac \n", "/trimmed.flac"},
      {"file://server/share/a.flac", "url:file://server/share/a.flac"},
      {"http://radio.invalid/a%20b.mp3", "url:http://radio.invalid/a%20b.mp3"},
      {"HTTPS://x.invalid/y", "url:HTTPS://x.invalid/y"},
      {"spotify:track:4uLU6hMCjMI75M1A2tKUQC", "url:spotify:track:4uLU6hMCjMI75M1A2tKUQC"},
      {"//host/a.flac", "url://host/a.flac"},
      {"1http://x", "1http://x"},  // a scheme starts with a letter
      {"a/b:c", "a/b:c"},          // the colon comes after a "/"
      {"", ""},
      {"file://", ""},
  };
  for (const Case& c : cases) {
    PlaylistEntry entry;
    entry.path = entry.file = "old";
    entry.url = true;
    SetXspfLocation(c.location, entry);
    EXPECT_EQ((entry.url ? "url:" : "") + entry.path, c.expected) << '"' << c.location << '"';
    // The file the reader opens: the path, none for a URL.
    EXPECT_EQ(entry.file, entry.url ? "" : entry.path) << '"' << c.location << '"';
  }
}

class ParseXspfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (LoadXmlParser(reason) == nullptr) GTEST_SKIP() << reason;
  }
};

// A document with `tracks` in its trackList.
std::string Playlist(const std::string& tracks) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n"
         "  <title>Mix</title>\n"
         "  <trackList>\n" +
         tracks +
         "  </trackList>\n"
         "</playlist>\n";
}

// `text`, of ISO 8859-1 characters, in UTF-16LE with its byte order mark.
std::string Utf16(std::string_view text) {
  std::string utf16 = "\xFF\xFE";
  for (const char c : text) utf16 += {c, '\0'};
  return utf16;
}

TEST_F(ParseXspfTest, WellFormedPlaylists) {
  const ReadCase cases[] = {
      {"every field",
       Playlist("<track><location>file:///music/A%20Band/01.flac</location><title>One</title>"
                "<creator>A Band</creator><duration>215000</duration></track>\n"
                "<track><location>02%20Two.flac</location><title>B - Two</title><duration>61005</duration></track>\n"
                "<track><location>http://radio.invalid/x.mp3</location><duration>1015</duration></track>\n"
                "<track><title>No file</title></track>\n"),
       {"21500|A Band|One|/music/A Band/01.flac", "6100|B|Two|02 Two.flac", "102|||url:http://radio.invalid/x.mp3",
        "-||No file|"}},
      {"prefixed names",
       "<x:playlist xmlns:x=\"http://xspf.org/ns/0/\"><x:trackList><x:track><x:title>T</x:title>"
       "<x:duration>1000</x:duration></x:track></x:trackList></x:playlist>",
       {"100||T|"}},
      {"entities, character references and CDATA",
       Playlist("<track><title>Rock &amp; Roll &#8211; &#x41;</title><creator><![CDATA[AC/DC <live>]]></creator>"
                "</track>\n"),
       {"-|AC/DC <live>|Rock & Roll \xE2\x80\x93 A|"}},
      {"blanks and line ends in texts",
       Playlist("<track>\n  <title>\n    Long\n    Title  </title>\n  <duration>\n 2000\n </duration>\n</track>\n"),
       {"200||Long Title|"}},
      {"the first location with a text, the first title",
       Playlist("<track><location> </location><location>b.flac</location><location>c.flac</location>"
                "<title>First</title><title>Second</title></track>\n"),
       {"-||First|b.flac"}},
      {"an empty duration: no length",
       Playlist("<track><title>T</title><duration> </duration></track><track><duration/></track>\n"),
       {"-||T|", "-|||"}},
      {"other elements passed over",
       Playlist("<foo/><track><annotation>x</annotation><extension application=\"a\"><title>Not this</title>"
                "</extension><title>This</title></track><link>y</link>\n"),
       {"-||This|"}},
      {"the text between child elements",
       Playlist("<track><title>Half <b>bold</b> and half</title></track>\n"),
       {"-||Half and half|"}},
      {"an empty trackList", Playlist(""), {}},
      {"the second trackList passed over",
       "<playlist><trackList><track><title>A</title></track></trackList>"
       "<trackList><track><title>B</title></track></trackList></playlist>",
       {"-||A|"}},
      {"a document type declaration, its entities not expanded",
       "<!DOCTYPE playlist [<!ENTITY big \"xxxxxxxx\">]><playlist><trackList><track><title>&big;</title>"
       "</track></trackList></playlist>",
       {"-||&big;|"}},
      {"a byte order mark", "\xEF\xBB\xBF<playlist><trackList><track/></trackList></playlist>", {"-|||"}},
      {"UTF-16 with its byte order mark",
       Utf16("<playlist><trackList><track><title>\xE9</title></track></trackList></playlist>"),
       {"-||\xC3\xA9|"}},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(EntriesRead(ParseXspf, c.text), c.entries) << c.name;
}

TEST_F(ParseXspfTest, RefusedDocumentsSayWhy) {
  const RefusedCase cases[] = {
      // Not XML
      {"", "72: not well-formed XML (no element)"},
      {"just words", "72: not well-formed XML (no element)"},
      {"<playlist>\n<trackList>\n<track></trackList>\n</playlist>", "72: 3: not well-formed XML (an end tag that does "
                                                                    "not match its start tag)"},
      {"<playlist>\n<trackList>\n</trackList>\n", "72: 3: not well-formed XML (an end tag that does not match its "
                                                  "start tag)"},
      {"<playlist>\r\n<trackList x=1/>\r\n</playlist>", "72: 2: not well-formed XML (a malformed attribute)"},
      {"<playlist>\n<1track/></playlist>", "72: 2: not well-formed XML (a tag of no kind XML knows)"},
      {"<playlist><!-- open\n\n</playlist>", "72: 3: not well-formed XML (a malformed comment)"},
      {"<playlist><![CDATA[ open </playlist>", "72: 1: not well-formed XML (a malformed CDATA section)"},
      {"<playlist/>\n<playlist/>", "72: 2: not well-formed XML (a second root element)"},
      {std::string("<playlist>\0</playlist>", 22), "72: 1: not well-formed XML (an end tag that does not match its "
                                                   "start tag)"},
      {Utf16("<playlist>\n<trackList>"), "72: not well-formed XML (an end tag that does not match its start tag)"},
      // XML, not XSPF
      {"<?xml version=\"1.0\"?>\n<rss><channel/></rss>", "72: 2: not an XSPF playlist (its root element is \"rss\")"},
      {"\n<playlist>\n<title>No tracks</title>\n</playlist>", "72: 2: not an XSPF playlist (its <playlist> has no "
                                                             "<trackList>)"},
      {"<playlist><track><title>Outside</title></track></playlist>", "72: 1: not an XSPF playlist (its <playlist> has "
                                                                    "no <trackList>)"},
      // Its durations
      {Playlist("<track><duration>3:45</duration></track>\n"), "72: 5: the duration \"3:45\" is not a whole number "
                                                                "of milliseconds"},
      {Playlist("<track><title>A</title></track>\n<track>\n<duration>-5</duration></track>\n"),
       "72: 7: the duration \"-5\" is not a whole number of milliseconds"},
      {Playlist("<track><duration>215000.0</duration></track>\n"), "72: 5: the duration \"215000.0\" is not a whole "
                                                                    "number of milliseconds"},
      {Playlist("<track><duration>21474836486</duration></track>\n"), "72: 5: the duration \"21474836486\" is longer "
                                                                       "than any track"},
      {Playlist("<track><duration>1\n2</duration></track>\n"), "72: 5: the duration \"1?2\" is not a whole number of "
                                                                "milliseconds"},
  };
  for (const RefusedCase& c : cases) EXPECT_EQ(RefusalOf(ParseXspf, c.text), c.reason) << c.text;
}

TEST_F(ParseXspfTest, StopsAt99Tracks) {
  std::string tracks;
  for (int n = 1; n <= 150; ++n) tracks += "<track><title>" + std::to_string(n) + "</title></track>\n";
  // A fault after the 99th track is never reached.
  tracks += "<track><duration>bad</duration></track>\n";
  const std::vector<std::string> entries = EntriesRead(ParseXspf, Playlist(tracks));
  ASSERT_EQ(entries.size(), 99u);
  EXPECT_EQ(entries.back(), "-||99|");
}

TEST_F(ParseXspfTest, NestingOfAnyDepth) {
  // Deep enough to overflow the stack of a reader that recursed.
  constexpr int kDepth = 200000;
  std::string text = "<playlist><trackList><track><title>Deep</title></track><extension>";
  for (int i = 0; i < kDepth; ++i) text += "<a>";
  for (int i = 0; i < kDepth; ++i) text += "</a>";
  text += "</extension></trackList></playlist>";
  EXPECT_EQ(EntriesRead(ParseXspf, text), std::vector<std::string>{"-||Deep|"});
  // And left open: refused where the parser stops.
  text.resize(text.size() / 2);
  EXPECT_EQ(RefusalOf(ParseXspf, text), "72: 1: not well-formed XML (an end tag that does not match its "
                                                    "start tag)");
}

TEST_F(ParseXspfTest, ElementsEnoughForAnyListAndNoMore) {
  // The root, its trackList and one track with its title: the rest may be
  // passed-over elements up to the most.
  const auto with_others = [](std::size_t others) {
    std::string text = "<playlist><trackList><track><title>T</title></track>";
    for (std::size_t i = 0; i < others; ++i) text += "<a/>";
    return text + "</trackList></playlist>";
  };
  EXPECT_EQ(EntriesRead(ParseXspf, with_others(kMostXmlElements - 4)), std::vector<std::string>{"-||T|"});
  EXPECT_EQ(RefusalOf(ParseXspf, with_others(kMostXmlElements - 3)), "72: more than 1048576 XML elements");
}

TEST(ParseXspf, WithoutTheXmlModuleTheLoadersReason) {
  std::string reason;
  if (LoadXmlParser(reason) != nullptr) GTEST_SKIP() << "this build has the XML module";
  EXPECT_EQ(reason, "this dubsort was built without pugixml (Debian: apt-get install libpugixml-dev, then build it "
                    "again)");
  EXPECT_EQ(RefusalOf(ParseXspf, "<playlist><trackList/></playlist>"), "72: " + reason);
}

}  // namespace
}  // namespace dubsort::testing
