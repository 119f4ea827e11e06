#pragma once
// The bytes a terminal takes for its characters, as the locale names them. Most terminals take
// UTF-8; one whose locale names an 8-bit charset (da_DK.ISO-8859-1, nb_NO@latin1) reads each
// byte as a character, and there the bytes 80h-9Fh are control codes (0x90 starts a device
// control string) that would swallow or garble what follows. So under an 8-bit charset only
// its own printable bytes are sent: the glyphs it has, ASCII look-alikes for the rest.
// C and POSIX (what containers and ssh often give on UTF-8 terminals) keep UTF-8.
#include <functional>
#include <string>
#include <string_view>

namespace bravik::terminal {

class TerminalCharset {
 public:
  enum class Kind { utf8, latin1, latin9, ascii };

  static TerminalCharset utf8() { return TerminalCharset(Kind::utf8); }
  explicit TerminalCharset(Kind kind) : kind_(kind) {}
  // The charset of a locale name ("da_DK.ISO-8859-1", "nb_NO@latin1", "C.UTF-8"): UTF-8 when
  // it names none, an unknown 8-bit charset as plain ASCII.
  static TerminalCharset ofLocale(std::string_view locale);
  // The locale's charset from LC_ALL, LC_CTYPE, LANG, the first that is set.
  static TerminalCharset fromEnvironment(const std::function<const char*(const char*)>& environment);

  Kind kind() const { return kind_; }
  // Appends the glyph as the terminal's bytes: itself, or its look-alike.
  void append(std::string& out, char32_t glyph) const;

 private:
  Kind kind_;
};

}  // namespace bravik::terminal
