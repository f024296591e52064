/*
 * Turns the text description into SResource records and writes them into a resource file. Parse
 * reads one line at a time and splits it into words; kind holds the open statement from its first
 * line until "end", and BodyLine appends each body line's big-endian bytes to the current
 * resource. File and image statements fill the separate header entry. Write then adds one entry
 * per resource through a CResourceEnv and fills a spool block with its bytes; HeaderStorageP
 * supplies the header, reached through user word 0 of the block. Parse only appends, so several
 * descriptions add up before one Write.
 */
#include "tools/resgen/ResourceScript.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/imaging/Image.h"
#include "core/runtime/files/File.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/spool/Subscriber.h"

namespace {

// Big-endian bytes, field by field.
void PutU8(std::string& out, unsigned long v) { out.push_back((char)(v & 0xFF)); }
// High byte first, e.g. 0x1234 gives 0x12 then 0x34; PutU8 masks, so v >> 8 needs no mask of its
// own.
void PutU16(std::string& out, unsigned long v) {
  PutU8(out, v >> 8);
  PutU8(out, v);
}
// Two halves, high first: 0x01020304 gives the bytes 01 02 03 04.
void PutU32(std::string& out, unsigned long v) {
  PutU16(out, (v >> 16) & 0xFFFF);
  PutU16(out, v & 0xFFFF);
}

// The 24-byte header of an indexed resource: tag, version "0100", unread bytes, platform groups 0.
std::string IxHeader(const char* tag) {
  // Takes exactly four bytes of tag; 4 + 4 + 16 makes the 24 bytes.
  std::string out(tag, 4);
  out += "0100";
  out.append(16, '\0');
  return out;
}

// Splits a line into words; a quoted text is one word (kept with its quotes).
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
  // Only spaces, tabs and carriage returns separate words. A quote inside an unquoted word stays
  // part of that word.
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    size_t start = i;
    // Single quotes are accepted here so that 'four' character codes stay one word for Number.
    if (line[i] == '"' || line[i] == '\'') {
      char quote = line[i++];
      while (i < line.size() && line[i] != quote) i += line[i] == '\\' ? 2 : 1;
      if (i >= line.size()) {
        error = "unterminated quoted text";
        return false;
      }
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    }
    // Words are never empty: either a quoted text with both quotes or at least one non-blank
    // character.
    words.push_back(line.substr(start, i - start));
  }
  return true;
}

// Answers -1 for a non-hex character, which lets Unquote reject a malformed \x escape.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only double quotes are accepted, so a single-quoted code is refused wherever a text is expected.
bool Unquote(const std::string& word, std::string& out, std::string& error) {
  if (word.size() < 2 || word.front() != '"' || word.back() != '"') {
    error = "a quoted text is expected: " + word;
    return false;
  }
  out.clear();
  for (size_t i = 1; i + 1 < word.size(); ++i) {
    char c = word[i];
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    // SplitWords has already skipped the escaped character, so a backslash is never the last
    // character before the closing quote.
    char e = word[++i];
    if (e == 'n') out.push_back('\n');
    else if (e == 'r') out.push_back('\r');
    else if (e == 't') out.push_back('\t');
    else if (e == 'x' && i + 2 < word.size() && HexDigit(word[i + 1]) >= 0 && HexDigit(word[i + 2]) >= 0) {
      // E.g. \x41 gives 4 * 16 + 1 = 65. With fewer than two hex digits the x itself is kept.
      out.push_back((char)(HexDigit(word[i + 1]) * 16 + HexDigit(word[i + 2])));
      i += 2;
    } else out.push_back(e);
  }
  return true;
}

// A number: decimal, 0x hexadecimal (either sign) or a 'four' character code.
bool Number(const std::string& word, long long& out, std::string& error) {
  // Packs the four characters high byte first, e.g. 'ABCD' gives 0x41424344.
  if (word.size() == 6 && word.front() == '\'' && word.back() == '\'') {
    out = 0;
    for (size_t i = 1; i < 5; ++i) out = out << 8 | (unsigned char)word[i];
    return true;
  }
  char* end = nullptr;
  // Base 0 follows the C rules: a 0x prefix reads hexadecimal, a leading 0 reads octal ("010" is
  // 8), and a sign is allowed.
  out = std::strtoll(word.c_str(), &end, 0);
  // strtoll leaves end at the start of an empty word, and *end is then the terminator, so the
  // empty case is checked on its own.
  if (word.empty() || *end) {
    error = "a number is expected: " + word;
    return false;
  }
  return true;
}

bool Name(const std::string& word, std::string& out, std::string& error) {
  // "-" means no name; Write then leaves the entry unnamed.
  if (word == "-") {
    out.clear();
    return true;
  }
  return Unquote(word, out, error);
}

// One text entry: big-endian length, the text, its NUL and a pad byte to an even size.
bool AppendTextEntry(std::string& bytes, const std::string& text, std::string& error) {
  if (text.size() > 0xFFFF || std::memchr(text.data(), 0, text.size())) {
    error = "a text entry holds no NUL and at most 65535 bytes";
    return false;
  }
  // E.g. "abc" gives 00 03 'a' 'b' 'c' 00, six bytes and already even; "ab" gives 00 02 'a' 'b' 00
  // plus one pad byte.
  PutU16(bytes, text.size());
  bytes += text;
  PutU8(bytes, 0);
  if ((text.size() + 1) % 2) PutU8(bytes, 0);
  return true;
}

bool ProcEntryValid(const std::string& first) {
  // Otherwise a bar is needed with text on both sides: "a|b" passes, while "|b" and "a|" fail.
  if (first.empty() || first == "NULL") return true;
  size_t bar = first.find('|');
  return bar != std::string::npos && bar > 0 && bar + 1 < first.size();
}

// One line inside a statement, appended to the resource's bytes.
bool BodyLine(const std::string& kind, const std::vector<std::string>& words, std::string& bytes,
              unsigned long& entries, std::string& error) {
  // Parse hands a fresh, empty why for each line, so an empty error after a failure means the word
  // count was wrong, not the quoting.
  if (kind == "text" || kind == "proc") {
    std::string text;
    if (words.size() != 1 || !Unquote(words[0], text, error)) {
      if (error.empty()) error = "one quoted text per line";
      return false;
    }
    // Only the first entry of each statement is checked; entries is reset when the statement
    // opens.
    if (kind == "proc" && entries == 0 && !ProcEntryValid(text)) {
      error = "a procedure text begins with \"fragment|symbol\" or \"NULL\"";
      return false;
    }
    ++entries;
    return AppendTextEntry(bytes, text, error);
  }
  if (kind == "colors" || kind == "raw" || kind == "image") {
    for (const std::string& word : words) {
      long long value;
      if (!Number(word, value, error)) return false;
      // Colour and image words keep their low 32 bits, so a negative number becomes its
      // two's-complement word.
      if (kind != "raw") PutU32(bytes, (unsigned long)value);
      else if (value < 0 || value > 0xFF) {
        error = "a byte is 0 to 0xFF: " + word;
        return false;
      } else PutU8(bytes, (unsigned long)value);
    }
    return true;
  }
  // record fields
  const std::string& field = words[0];
  long long value = 0;
  // The four characters are copied as written, without quotes, e.g. kind PICT.
  if (field == "kind" && words.size() == 2 && words[1].size() == 4) {
    bytes += words[1];
    return true;
  }
  if (field == "chars" && words.size() == 3) {
    std::string text;
    if (!Number(words[1], value, error) || !Unquote(words[2], text, error)) return false;
    // The number is the field's fixed size; e.g. chars 8 "abc" writes abc and five zero bytes.
    if (value <= 0 || (long long)text.size() > value) {
      error = "the text does not fit its field";
      return false;
    }
    text.resize((size_t)value, '\0');
    bytes += text;
    return true;
  }
  if (field == "bytes") {
    // Hex bytes of a record reuse the raw rules, including the 0 to 0xFF check.
    std::vector<std::string> rest(words.begin() + 1, words.end());
    return BodyLine("raw", rest, bytes, entries, error);
  }
  if (words.size() != 2) {
    error = "a field is one of: kind, u8, u16, u32, i32, f32, chars, bytes";
    return false;
  }
  if (field == "f32") {
    char* end = nullptr;
    float f = std::strtof(words[1].c_str(), &end);
    if (*end) {
      error = "a float is expected: " + words[1];
      return false;
    }
    // The float's bit pattern is stored as one big-endian word.
    PutU32(bytes, CorvixBitCast_<unsigned long>(f));
    return true;
  }
  if (!Number(words[1], value, error)) return false;
  // Each size keeps the low bits of the value (8, 16 or 32); i32 and u32 write the same bytes.
  if (field == "u8") PutU8(bytes, (unsigned long)value);
  else if (field == "u16") PutU16(bytes, (unsigned long)value);
  else if (field == "u32" || field == "i32") PutU32(bytes, (unsigned long)value);
  else {
    error = "unknown field " + field;
    return false;
  }
  return true;
}

// Record and raw statements name their own type, and image is handled apart, so this answers null
// for them.
const char* TypeOfKind(const std::string& kind) {
  if (kind == "text" || kind == "proc") return kCIxTextResType;
  if (kind == "colors") return kCIxColorResType;
  return nullptr;
}

// An image statement's end: one colour fills the image; the header entry is the image's 80 bytes
// and the data the pixels A, R, G, B (the raw resource form, told apart by its size).
bool FinishImage(CResourceScript::SResource& resource, unsigned long width, unsigned long height, std::string& why) {
  const size_t pixels = (size_t)width * height;
  // Four bytes is a single colour, repeated over the image; e.g. 2 x 3 pixels become 24 bytes.
  if (resource.bytes.size() == 4) {
    const std::string one = resource.bytes;
    for (size_t i = 1; i < pixels; ++i) resource.bytes += one;
  }
  if (resource.bytes.size() != 4 * pixels) {
    why = "an image needs one colour or one colour per pixel";
    return false;
  }
  std::string header("imgeiv32", 8);
  // The 8-byte tag and ten 32-bit fields make 48 bytes, padded with zeros to 80. For width 3 and
  // height 2 the fields begin 4, 3, 12, 2.
  for (unsigned long field : {4ul, width, 4 * width, height, 0ul, 0ul, 0ul, 0ul, height, width}) PutU32(header, field);
  header.resize(80, '\0');
  resource.header = header;
  return true;
}

}  // namespace

// A file statement: the header and the data entry of one spool block from a file.
static bool FileStatement(const std::vector<std::string>& words, CResourceScript::SResource& resource, std::string& why) {
  // Kept whole on one line and allowed only between statements; inside one, "file" is read as a
  // body line.
  if (words.size() != 6) {
    why = "a file statement is: file <type> <id> <name> <header bytes> <path>";
    return false;
  }
  long long identity, headerBytes;
  std::string path;
  if (!Unquote(words[1], resource.type, why) || resource.type.empty() || resource.type.size() > 15) {
    if (why.empty()) why = "a type has 1 to 15 characters";
    return false;
  }
  if (!Number(words[2], identity, why) || !Name(words[3], resource.name, why) ||
      !Number(words[4], headerBytes, why) || !Unquote(words[5], path, why))
    return false;
  std::ifstream input(path, std::ios::binary);
  std::stringstream contents;
  contents << input.rdbuf();
  std::string bytes = contents.str();
  // Fails on an unreadable file or when the header count is negative or larger than the file. E.g.
  // 68 header bytes of a 1000-byte file leave 932 data bytes.
  if (!input || headerBytes < 0 || (size_t)headerBytes > bytes.size()) {
    why = "cannot read a header of " + std::to_string(headerBytes) + " bytes from " + path;
    return false;
  }
  resource.identity = (long)identity;
  resource.header = bytes.substr(0, (size_t)headerBytes);
  resource.bytes = bytes.substr((size_t)headerBytes);
  return true;
}

bool CResourceScript::Parse(const std::string& text, std::string& error) {
  std::istringstream lines(text);
  std::string line, kind;
  unsigned long number = 0, entries = 0;
  SResource current;
  std::vector<std::string> words;
  long long imageWidth = 0, imageHeight = 0;
  // Every failure is prefixed with the current line number.
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    // Blank and comment lines are counted too, so numbers match the description's lines.
    ++number;
    std::string why;
    if (!SplitWords(line, words, why)) return fail(why);
    // A '#' word starts a comment line inside statements as well.
    if (words.empty() || words[0][0] == '#') continue;
    if (kind.empty() && words[0] == "file") {
      current = SResource();
      current.line = number;
      if (!FileStatement(words, current, why)) return fail(why);
      resources.push_back(current);
      continue;
    }
    if (kind.empty() && words[0] == "image") {
      // image <id> <name> <width> <height>, then colours 0xAARRGGBB.
      current = SResource();
      current.line = number;
      current.type = kCImageResType;
      long long identity;
      if (words.size() != 5 || !Number(words[1], identity, why) || !Name(words[2], current.name, why) ||
          !Number(words[3], imageWidth, why) || !Number(words[4], imageHeight, why))
        return fail(why.empty() ? "an image statement is: image <id> <name> <width> <height>" : why);
      // The limit 0x100000 is 1048576 pixels. It keeps width times height in the range FinishImage
      // multiplies by 4.
      if (imageWidth <= 0 || imageHeight <= 0 || imageWidth * imageHeight > 0x100000)
        return fail("an image has 1 to 1048576 pixels");
      current.identity = (long)identity;
      kind = words[0];
      continue;
    }
    if (kind.empty()) {
      const char* fixedType = TypeOfKind(words[0]);
      bool typed = words[0] == "record" || words[0] == "raw";
      if (!fixedType && !typed) return fail("a statement begins with text, proc, colors, record or raw");
      // Record and raw carry a type word, giving four words; text, proc and colors have three.
      if (words.size() != (typed ? 4u : 3u)) return fail("wrong number of words");
      current = SResource();
      current.line = number;
      size_t at = 1;
      if (typed && (!Unquote(words[at++], current.type, why) || current.type.empty() || current.type.size() > 15))
        return fail(why.empty() ? "a type has 1 to 15 characters" : why);
      if (fixedType) current.type = fixedType;
      long long identity;
      if (!Number(words[at++], identity, why)) return fail(why);
      current.identity = (long)identity;
      if (!Name(words[at], current.name, why)) return fail(why);
      if (current.name.size() > 31) return fail("a name has at most 31 characters");
      // Indexed tables start with their 24-byte header, and their entries follow it.
      if (fixedType) current.bytes = IxHeader(fixedType);
      kind = words[0];
      entries = 0;
      continue;
    }
    if (words.size() == 1 && words[0] == "end") {
      // Only an image needs its final shape checked and its header built at "end".
      if (kind == "image" && !FinishImage(current, (unsigned long)imageWidth, (unsigned long)imageHeight, why))
        return fail(why);
      resources.push_back(current);
      kind.clear();
      continue;
    }
    if (!BodyLine(kind, words, current.bytes, entries, why)) return fail(why);
  }
  if (!kind.empty()) {
    // An open statement at the end of the text is reported at its first line.
    number = current.line;
    return fail("the statement has no end");
  }
  return true;
}

namespace {

// The storage procedure of blocks with a header of their own: the header is the string that
// user word 0 points to.
bool HeaderStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  // Write stores a pointer to resource.header in user word 0. The string lives in resources and so
  // outlasts the block.
  const std::string* header = reinterpret_cast<const std::string*>(block->UserData(CSpoolMem::kUserData0));
  if (message == CSpoolMem::kSmHeaderSize) {
    *argument = (unsigned long)header->size();
    return true;
  }
  if (message == CSpoolMem::kSmPreserveHeader) {
    // For this message, argument is the memory block that receives a copy of the header.
    std::memcpy(reinterpret_cast<CMemBlock*>(argument)->Get(), header->data(), header->size());
    return true;
  }
  // Every other message goes to the default procedure.
  return CSpoolMem::StorageP(block, message, argument);
}

}  // namespace

long CResourceScript::Write(const std::string& path, std::string& error) const {
  CFileSp file;
  long status = file.Set(path.c_str(), 0, 0);
  if (status) {
    error = "the path cannot be used: " + path;
    return status;
  }
  // Removing any old file first makes the environment start empty; its status is not checked.
  CFile(file).Delete(0);
  CResourceEnv env(file, CFile::kPermReadWrite, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                   CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 0, nullptr, CSpoolSys::kDefaultPriority,
                   0);
  if (!env.IsValid()) {
    error = "the resource file cannot be created: " + path;
    return CorvixError_(env.ResResult());
  }
  for (const SResource& resource : resources) {
    // The entry is added with the name, while the block subscribes by type and identity alone
    // through byIdentity.
    CResRef named(resource.type.c_str(), resource.identity, 0);
    if (!resource.name.empty()) named.SetName(resource.name.c_str());
    CResRef byIdentity(resource.type.c_str(), resource.identity, 0);
    CSubscriber block(CSuCreation(&env, (unsigned long)resource.bytes.size(), 0));
    const bool hasHeader = !resource.header.empty();
    if (hasHeader) block.SetUserData(CSpoolMem::kUserData0, reinterpret_cast<intptr_t>(&resource.header));
    CSuParms parms(0, byIdentity, CSmRef(), hasHeader ? HeaderStorageP : CSpoolMem::StorageP);
    // Short-circuit order: the entry first, then a valid block, then the subscription.
    bool written = env.AddResEntry(named) && block.IsValid() && block.Subscribe(parms);
    if (written) {
      // The bytes are copied only while the holder has the block held.
      CHolder holder(&block, 1, 1);
      written = holder.IsHeld();
      if (written && !resource.bytes.empty()) std::memcpy(block.Get(), resource.bytes.data(), resource.bytes.size());
    }
    // Only blocks with a header entry are preserved, which makes HeaderStorageP write the header.
    if (written && hasHeader) written = block.Preserve();
    if (!written) {
      error = "line " + std::to_string(resource.line) + ": the resource cannot be written";
      // Writing stops at the first resource that fails, naming its statement's line.
      return CorvixError_(env.ResResult());
    }
  }
  return 0;
}
