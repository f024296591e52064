#pragma once
// The repeat parameters as the host keeps them in a file: the text that the plug-in left in the
// editor's parameter handle, one line per effect, each line "!Begin!", the effect's attributes
// ("Class::key::value;key::value;;...") and "!End!", ended by a NUL byte.
//
// Check refuses a file that is not such a text before it reaches the plug-in (which would take
// an empty or unreadable text as no parameters at all). Changes compares the values given with
// the values the effect kept after its run, so that the host can say which ones the effect did
// not take as they were (a value out of its range is clamped).
#include <string>
#include <vector>

class CParmsFile {
 public:
  // Whether text is a parameter text; why not in error ("line 2: ...").
  static bool Check(const std::string& text, std::string& error);
  // "line 1: QelvTint amount 150 became 100", one for each value that the effect changed.
  static std::vector<std::string> Changes(const std::string& given, const std::string& kept);

 private:
  struct SValue {
    unsigned line;
    std::string owner, key, value;
  };
  static std::vector<SValue> Values(const std::string& text);
  static std::vector<std::string> Lines(const std::string& text);
};
