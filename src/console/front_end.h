#pragma once

#include <optional>
#include <string>

#include "console/screen.h"

namespace dubsort {

// Shows the Screen to the user and delivers keys. A front end never decides
// layout: everything it shows comes from the Screen it is handed.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // The next key if one is waiting, or the empty text; never waits for a
  // key. Only an ESC alone at the end of a terminal's input is waited on,
  // for at most the escape delay, until it is known to be the ESC key or
  // the start of another key's sequence. The front end may take the chance
  // to show `screen` (frames may be coalesced).
  virtual std::string PollKey(const Screen& screen) = 0;
  // Shows `screen`, then waits for the next key. No value when the input has
  // ended and no key can ever come.
  virtual std::optional<std::string> WaitKey(const Screen& screen) = 0;
  // The program ends with `status`: show the final screen and give back
  // whatever the front end took over. Returns 0, or the errno of a write of
  // the final screen to standard output that failed (a full disk, a closed
  // descriptor), which the user must hear of.
  virtual int Finish(const Screen& screen, int status) = 0;
  // True when what it shows can show any character (a terminal in a UTF-8
  // locale, the final screen as UTF-8 text), so that text from outside the
  // program keeps its own characters on the screen; otherwise such text is
  // put into code page 437.
  virtual bool ShowsUnicode() const { return false; }
};

}  // namespace dubsort
