#pragma once
// A cursor over an attribute text {text, length, offset}. Texts come from outside (host
// parameters, preset files): every scan stays inside length and the text needs no NUL.
//
// A value may carry binary data as an embedded block: the header "%%ebedded%" name "%" size "%",
// one NUL byte, then size bytes of data. Searches pass over complete blocks without looking into
// the data; a header whose data would run past the end of the text ends a search.
#include "components/zCComponent/zCComponent_export.h"

class ZCCOMPONENT_API zKeySearch {
 public:
  zKeySearch(char* text, unsigned long length) : text(text), length(length), offset(0) {}

  char* Current() const { return offset < length ? text + offset : nullptr; }
  unsigned long Offset() const { return offset; }
  unsigned long Length() const { return length; }
  char* Text() const { return text; }
  void SetOffset(unsigned long value) { offset = value < length ? value : length; }

  // The first occurrence of key at or after the cursor that starts no later than limit (0, or a
  // limit beyond the length, means the length); its offset goes to found. Null when there is
  // none (found unchanged). The cursor does not move.
  char* FindKey(const char* key, unsigned long& found, unsigned long limit = 0) const;

  static const char* EmbeddedKeyName() { return "%%ebedded%"; }
  // Writes the header of an embedded block with its NUL into destination of destinationSize
  // bytes; kErrBufferSize when it does not fit (destination then holds an empty text).
  static long MakeEmbedString(char* destination, unsigned long destinationSize, const char* name, unsigned long size);
  // Reads the header at the start of text, of which length bytes may be read: the name into a
  // buffer of nameSize bytes, the data size, and data pointing behind the header's NUL.
  // kErrNotFound unless text starts with a complete header whose data lies inside length;
  // kErrBufferSize for a name that does not fit. name, size and data are emptied first; the text is
  // not written.
  static long GetEmbedInfo(const char* text, unsigned long length, char* name, unsigned long nameSize,
                           unsigned long& size, char*& data);
  // The same for a value handed to SetFromAttrDataLoop: its text ends at its NUL, and the search
  // that delimited the value has checked that an embedded block at its start is complete.
  static long GetEmbedInfo(char* value, char* name, unsigned long nameSize, unsigned long& size, char*& data);

 protected:
  // For a complete embedded block at position: the distance from the header's first byte to the
  // last data byte (header length plus size); 0 otherwise. A block that runs past the end of the
  // text answers the distance to the end.
  unsigned long FindSkipSize(unsigned long position) const;

 private:
  // Parses a header at the start of text within length bytes; the offset of the header's NUL.
  static unsigned char ParseHeader(const char* text, unsigned long length, unsigned long& nameLength,
                                   unsigned long& size, unsigned long& nulOffset);

  // Fills the caller's fields from a header; a dataLength of 0 leaves the data unchecked.
  static long ReadEmbedInfo(const char* text, unsigned long headerLength, unsigned long dataLength, char* name,
                            unsigned long nameSize, unsigned long& size, char*& data);

  char* text;
  unsigned long length;
  unsigned long offset;
};
