/*
 * Handles the repeat parameter text as NUL-ended lines. Check validates each line's markers and
 * content. Values breaks the lines into owner, key and value triples, and Changes pairs the
 * triples of two texts to report the values that differ. Lines and Values skip what Check would
 * refuse, such as an unended last line or a line without markers, rather than failing, so Changes
 * takes any two texts.
 */
#include "examples/TestHost/ParmsFile.h"

#include <cstdio>
#include <cstring>

namespace {
const char kBegin[] = "!Begin!";
const char kEnd[] = "!End!";

std::string LineError(unsigned line, const std::string& why) { return "line " + std::to_string(line) + ": " + why; }

// Case-sensitive, unlike the comparison of values below.
bool StartsWith(const std::string& text, const char* start) { return text.compare(0, std::strlen(start), start) == 0; }

bool EndsWith(const std::string& text, const char* end) {
  const size_t n = std::strlen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// The first byte that is not printable text, or npos.
size_t NotText(const std::string& line) {
  // Tab, CR and LF count as not text, as does any byte above 0x7E.
  for (size_t i = 0; i < line.size(); ++i)
    if ((unsigned char)line[i] < 0x20 || (unsigned char)line[i] > 0x7E) return i;
  return std::string::npos;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  // An empty text gives one empty part, and a text that ends in the separator gives an empty last
  // part: "a\0b\0" splits into "a", "b" and "".
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// Equal length first, then a case-insensitive compare, so "High" and "high" are the same value.
bool SameValue(const std::string& a, const std::string& b) { return a.size() == b.size() && _stricmp(a.c_str(), b.c_str()) == 0; }
}  // namespace

std::vector<std::string> CParmsFile::Lines(const std::string& text) {
  std::vector<std::string> lines = Split(text, std::string(1, '\0'));
  lines.pop_back();  // what follows the last NUL: empty in a whole file
  return lines;
}

bool CParmsFile::Check(const std::string& text, std::string& error) {
  if (text.empty()) return error = "the file is empty", false;
  std::vector<std::string> lines = Split(text, std::string(1, '\0'));
  // The piece after the last NUL is kept apart: it is empty in a whole file, and otherwise it is a
  // line cut short that must still be reported.
  const std::string rest = lines.back();
  lines.pop_back();
  if (!rest.empty()) lines.push_back(rest);  // a last line without its NUL, checked below
  for (unsigned n = 1; n <= lines.size(); ++n) {
    const std::string& line = lines[n - 1];
    const size_t bad = NotText(line);
    if (bad != std::string::npos) {
      char why[96];
      std::snprintf(why, sizeof why, "byte %u is 0x%02X, not text (not a parameter file?)", (unsigned)bad + 1,
                    (unsigned char)line[bad]);
      return error = LineError(n, why), false;
    }
    if (!StartsWith(line, kBegin)) return error = LineError(n, "does not begin with \"!Begin!\""), false;
    // The length test refuses a line whose markers overlap: "!Begin!End!" starts with "!Begin!"
    // and ends with "!End!", but it has only 11 of the 12 bytes that both need.
    if (!EndsWith(line, kEnd) || line.size() < sizeof kBegin - 1 + sizeof kEnd - 1)
      return error = LineError(n, "has no end marker \"!End!\" (the file is cut short?)"), false;
    if (line.find("::") == std::string::npos) return error = LineError(n, "names no effect (\"Class::key::value\")"), false;
    // The missing NUL is reported only for a last line that passed the checks above, so a line cut
    // inside its body reports the missing end marker instead.
    if (n == lines.size() && !rest.empty()) return error = LineError(n, "is not ended by a NUL byte"), false;
  }
  return true;
}

// Every "key::value" of every line, with the effect class it belongs to. A line's attributes
// are levels "Class::key::value;key::value" separated by ";;".
std::vector<CParmsFile::SValue> CParmsFile::Values(const std::string& text) {
  std::vector<SValue> values;
  std::vector<std::string> lines = Lines(text);
  for (unsigned n = 1; n <= lines.size(); ++n) {
    std::string body = lines[n - 1];
    if (!StartsWith(body, kBegin) || !EndsWith(body, kEnd)) continue;
    // Strips the markers: "!Begin!QelvTint::amount::150;mode::2!End!" leaves
    // "QelvTint::amount::150;mode::2".
    body = body.substr(sizeof kBegin - 1, body.size() - (sizeof kBegin - 1) - (sizeof kEnd - 1));
    for (const std::string& level : Split(body, ";;")) {
      // The owner is what comes before the first "::", and the rest splits at each ";". The
      // example gives owner QelvTint with amount 150 and mode 2, and any pair without "::" is
      // dropped.
      const size_t owner = level.find("::");
      if (owner == std::string::npos) continue;
      for (const std::string& pair : Split(level.substr(owner + 2), ";")) {
        const size_t at = pair.find("::");
        if (at != std::string::npos) values.push_back({n, level.substr(0, owner), pair.substr(0, at), pair.substr(at + 2)});
      }
    }
  }
  return values;
}

std::vector<std::string> CParmsFile::Changes(const std::string& given, const std::string& kept) {
  std::vector<std::string> changes;
  const std::vector<SValue> before = Values(given), after = Values(kept);
  // Only values found in both texts under the same line, owner and key are compared; a key that is
  // missing from kept is not reported.
  for (const SValue& b : before)
    for (const SValue& a : after)
      if (a.line == b.line && a.owner == b.owner && a.key == b.key && !SameValue(a.value, b.value))
        changes.push_back(LineError(b.line, b.owner + " " + b.key + " " + b.value + " became " + a.value));
  return changes;
}
