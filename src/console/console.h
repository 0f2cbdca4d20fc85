#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "console/front_end.h"
#include "console/screen.h"

namespace dubsort {

enum class Reply { kText, kNumber };

// What a line input returns: the text for a text reply, the single for a
// number reply.
struct LineReply {
  std::string text;
  float number = 0;
};

// The console operations that every step prints and reads through. The
// Screen is the model; the front end shows it and delivers the keys.
class Console {
 public:
  explicit Console(FrontEnd& front_end) : front_end_(front_end) {}

  // Rows 1 to 24 in the current colours; cursor to row 1, column 1.
  void ClearScreen();
  // Row 1..24, column 1..80.
  void MoveCursor(int row, int column);
  void SetColours(int foreground, int background);
  // Writes the text at the cursor, then a line end unless `line_end` is false.
  void PrintText(std::string_view text, bool line_end = true);
  // Writes the number item (" 12 "), first ending the line when the cursor is
  // not in column 1 and the item does not fit in the rest of the row (none of
  // it is left while a wrap is pending); 16-bit integers are passed as
  // singles, which hold them exactly.
  void PrintNumber(float value, bool line_end = true);
  // Writes text from outside the program (UTF-8 as a tag or a file name gave
  // it) at the cursor in exactly `columns` columns, with no line end: cut
  // before the first character that does not fit whole, then padded with
  // blanks. Where the front end shows Unicode, each character is itself,
  // wide ones in two columns and combining marks on the character before;
  // elsewhere each is one code page 437 byte, "?" where the code page lacks
  // it. Control characters and malformed bytes are "?" either way.
  void PrintUtf8(std::string_view text, int columns);
  // Writes the values through a numeric format ("##:0#"), then a line end.
  void PrintFormatted(std::string_view format, std::initializer_list<long long> values);
  // The next key, or the empty text when none is waiting; never waits for a
  // key (see FrontEnd::PollKey).
  std::string PollKey();
  // Waits for the next key. When the input has ended for good, prints
  // "Input past end of file" and ends the program with status 1.
  std::string WaitKey();
  // Prints the prompt (and "? " when `question_mark`), lets the user type and
  // edit one line of up to 255 characters (BACKSPACE, DEL, left and right
  // arrows, HOME, END, and as readline has them CTRL+A, E, B, F, D, H, and
  // the kills CTRL+K to the end, CTRL+U to the start, CTRL+W the word
  // before the cursor; other keys are ignored), moves to the next row on ENTER
  // and returns the reply taken apart by ParseReply. A reply that cannot be
  // taken is answered with an empty line, "Redo from start" (after "Overflow"
  // for a number too large for a single) and an empty line, and the prompt
  // comes again.
  LineReply InputLine(std::string_view prompt, bool question_mark, Reply kind);

  const Screen& screen() const { return screen_; }
  Screen& screen() { return screen_; }

 private:
  std::string ReadLine();
  [[noreturn]] void EndOfInput();

  FrontEnd& front_end_;
  Screen screen_;
};

}  // namespace dubsort
