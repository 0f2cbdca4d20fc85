/*
 * Turns an XSPF document into playlist entries. ParseXspf gets the XML parser, builds the element
 * tree and passes it to ReadXspf, which goes from the root to its track list and has ReadTrack
 * fill one entry per track. Children are indices into the document's one element vector, so every
 * lookup needs the document as well as the parent. A Refusal tests true when something was
 * refused, and the entries are then left empty.
 */
#include "formats/xspf.h"

#include "console/ascii.h"
#include "formats/list_fields.h"

namespace dubsort {
namespace {

std::string_view TextOf(const XmlElement& element) { return Trimmed(element.text, IsWhiteSpace); }

// The first child of `parent` named `name`, without its prefix; with
// `with_text`, the first whose text is not blank.
const XmlElement* FirstChild(const XmlDocument& document, const XmlElement& parent, std::string_view name,
                             bool with_text = false) {
  for (const std::size_t index : parent.children) {
    const XmlElement& child = document.elements[index];
    if (LocalName(child) == name && (!with_text || !TextOf(child).empty())) return &child;
  }
  return nullptr;
}

std::string_view TextOfChild(const XmlDocument& document, const XmlElement& parent, std::string_view name) {
  // Takes the first child even when it is blank, so a blank title hides a later one; a missing
  // child and a blank one both give an empty view.
  const XmlElement* child = FirstChild(document, parent, name);
  return child ? TextOf(*child) : std::string_view();
}

// The length of a URI's scheme ("file" of "file:///a"), 0 for a URI
// without one: letters first, then letters, digits, "+", "-" or ".", up to
// the first ":", which must come before any "/", "?" or "#". A single
// letter is a Windows drive ("C:\Music\a.mp3"), not a scheme.
std::size_t SchemeLength(std::string_view uri) {
  for (std::size_t i = 0; i < uri.size(); ++i) {
    const char c = AsciiLower(uri[i]);
    // "file:" stops at i = 4 and gives 4; "C:" stops at 1 and a leading ":" at 0, and both give 0.
    if (c == ':') return i > 1 ? i : 0;
    const bool letter = c >= 'a' && c <= 'z';
    if (!(letter || (i > 0 && (IsAsciiDigit(c) || c == '+' || c == '-' || c == '.')))) return 0;
  }
  return 0;
}

Refusal ReadTrack(const XmlDocument& document, const XmlElement& track, PlaylistEntry& entry) {
  if (const XmlElement* location = FirstChild(document, track, "location", true)) {
    SetXspfLocation(location->text, entry);
  }
  SetListTitle(TextOfChild(document, track, "title"), TextOfChild(document, track, "creator"), entry);
  const XmlElement* duration = FirstChild(document, track, "duration");
  if (!duration || TextOf(*duration).empty()) return {};
  std::int64_t hundredths = 0;
  std::string fault;
  // A false return gets the general wording, while a fault reported along with a true return keeps
  // its own. The entry's length is set only when there is neither.
  if (!ReadMilliseconds(TextOf(*duration), hundredths, fault)) fault = "is not a whole number of milliseconds";
  if (!fault.empty()) return RefuseAtLine(kUnknownMedium, duration->line, "the duration " + QuotedValue(TextOf(*duration)) + " " + fault);
  entry.hundredths = hundredths;
  return {};
}

}  // namespace

Refusal ParseXspf(std::string_view text, std::vector<PlaylistEntry>& entries) {
  entries.clear();
  std::string reason;
  const XmlParse parse = LoadXmlParser(reason);
  if (!parse) return Refuse(kUnknownMedium, reason);
  XmlDocument document;
  if (Refusal refusal = ParseXml(text, parse, document)) return refusal;
  return ReadXspf(document, entries);
}

Refusal ReadXspf(const XmlDocument& document, std::vector<PlaylistEntry>& entries) {
  entries.clear();
  if (document.elements.empty()) return Refuse(kUnknownMedium, "not an XSPF playlist (no element)");
  const XmlElement& root = document.elements.front();
  if (LocalName(root) != "playlist") {
    return RefuseAtLine(kUnknownMedium, root.line, "not an XSPF playlist (its root element is " + QuotedValue(root.name) + ")");
  }
  const XmlElement* list = FirstChild(document, root, "trackList");
  if (!list) return RefuseAtLine(kUnknownMedium, root.line, "not an XSPF playlist (its <playlist> has no <trackList>)");
  for (const std::size_t index : list->children) {
    const XmlElement& track = document.elements[index];
    if (LocalName(track) != "track") continue;
    PlaylistEntry entry;
    entry.line = track.line;
    if (Refusal refusal = ReadTrack(document, track, entry)) {
      // Drops the tracks already read, so that a caller never gets part of a list along with a
      // refusal.
      entries.clear();
      return refusal;
    }
    entries.push_back(std::move(entry));
    // Tracks past the limit are not read at all, so a bad duration among them refuses nothing.
    if (entries.size() == kMostPlaylistEntries) break;
  }
  return {};
}

void SetXspfLocation(std::string_view location, PlaylistEntry& entry) {
  location = Trimmed(location, IsWhiteSpace);
  const std::size_t scheme = SchemeLength(location);
  bool elsewhere = scheme > 0 && !EqualIgnoringCase(location.substr(0, scheme), "file");
  std::string_view path = location.substr(scheme > 0 ? scheme + 1 : 0);
  if (path.substr(0, 2) == "//") {
    // A host: this one for file://localhost/ or file:///, another for any
    // other name, or for "//host/..." without a scheme.
    const std::string_view host = path.substr(2, path.find_first_of("/?#", 2) - 2);
    elsewhere = elsewhere || scheme == 0 || (!host.empty() && !EqualIgnoringCase(host, "localhost"));
    path.remove_prefix(2 + host.size());
  }
  entry.url = elsewhere;
  entry.file.clear();
  if (elsewhere) {
    entry.path = std::string(location);
    return;
  }
  // The query and fragment are cut before decoding, so that an escaped "#" or "?" stays in the
  // name: "a%23b.mp3?x" gives "a#b.mp3".
  entry.path = PercentDecoded(path.substr(0, path.find_first_of("?#")));
  // file:///C:/Music/a.mp3 names C:/Music/a.mp3.
  const std::string_view decoded = entry.path;
  // "/C:" and "/C:/a" lose their slash, "/C:a" keeps it. The view points into entry.path and must
  // not be used after the erase.
  if (decoded.size() >= 3 && decoded[0] == '/' && AsciiLower(decoded[1]) >= 'a' && AsciiLower(decoded[1]) <= 'z' &&
      decoded[2] == ':' && (decoded.size() == 3 || decoded[3] == '/')) {
    entry.path.erase(0, 1);
  }
  entry.file = entry.path;
}

}  // namespace dubsort
