#pragma once
// Recording stand-ins for the outside components that the filter shell drives: the module
// loader 'cldr', the image component "zCImageIO" and the preset manager "zCPresetManager".
// Every message that reaches them is written down; their answers are set by the test.
#include <map>
#include <string>
#include <vector>

#include "components/zCComponent/zCComponent.h"

struct SSeenMessage {
  std::string who;   // "cldr", "zCImageIO" or "zCPresetManager"
  long code;
  long attribute;
  long dataType;
  std::string text;  // the data of a 'cstr' message
  intptr_t data;
};

class CFakeComponents {
 public:
  static std::vector<SSeenMessage> seen;
  static std::map<long, long> answers;  // by attribute; missing: 0
  static long loaderAnswer;
  static int alive;    // fake components alive now
  static int created;  // fake components made since Reset
  // What "zCImageIO" does with the image of 'ulim' when it answers 0: size and colour.
  static unsigned long loadedWidth, loadedHeight, loadedPixel;

  static void Reset();
  // The attributes of the messages in order, as four-character text joined by spaces.
  static std::string Attributes(const char* who);
};
