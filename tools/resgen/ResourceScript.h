#pragma once
// A readable text description of a resource file, and its writing through the library's own
// resource environment (entries added by type, identity and name; data written by spool blocks
// with the default storage procedure). Stored words are big-endian, as every record on disk.
//
// The description, one statement per line ('#' starts a comment line):
//   text   <id> <name>          an indexed text table ("ixtx"): one quoted text per line
//   proc   <id> <name>          a procedure text ("ixtx"): the first line "fragment|symbol" or
//                               "NULL", then "key=value" lines
//   colors <id> <name>          an indexed colour table ("ixco"): 0xAARRGGBB words
//   record <type> <id> <name>   a record given as fields, one per line:
//                                 kind XXXX | u8 n | u16 n | u32 n | i32 n | f32 x |
//                                 chars <size> "text" | bytes <hex byte>...
//   raw    <type> <id> <name>   bytes given in hexadecimal, any number per line
//   image  <id> <name> <w> <h>  an image resource ("ImageIV32ARGB"): one colour 0xAARRGGBB that
//                               fills it, or one colour per pixel row by row
//   end                         closes the statement above
//   file   <type> <id> <name> <header bytes> <path>
//                               one line: a spool block written elsewhere (an outline font made
//                               by the font converter): the file's first bytes are the header
//                               entry, the rest the data entry; a relative path is taken from
//                               the current folder
// A name is a quoted text, or "-" for none; numbers are decimal, 0x hexadecimal or 'four'
// character codes. Quoted texts know the escapes \" \\ \n \r \t and \xHH.
#include <string>
#include <vector>

class CResourceScript {
 public:
  struct SResource {
    std::string type;
    long identity = 0;
    std::string name;
    std::string header;  // the header entry; empty for plain records
    std::string bytes;
    unsigned long line = 0;
  };

  // Reads a description and appends its resources; on failure error says where and why, and the
  // answer is false.
  bool Parse(const std::string& text, std::string& error);
  // Writes every resource into a new resource file at path (an old file is replaced); the
  // answer is a status of the library, 0 on success, with error set on failure.
  long Write(const std::string& path, std::string& error) const;

  const std::vector<SResource>& Resources() const { return resources; }

 private:
  std::vector<SResource> resources;
};
