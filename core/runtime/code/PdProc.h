#pragma once
// Procedure texts: indexed texts that name one procedure of a code fragment together with the
// parameters for it, so that data files can attach behaviour to objects.
//  entry 0:     a fragment reference "fragment|symbol" of a symbol registered under 'pdp '; the
//               symbol "NULL", or an empty entry, means no procedure;
//  entries 1..: parameter lines "key=value" (keys compared byte by byte, the value is the rest
//               of the line as stored; the first matching line counts).
// CPdProc calls the procedure a text names, and reads the text's parameters by key, typed, with
// defaults. The procedure receives the text itself and reads its own parameters the same way.
#include <cstdint>

#include "core/runtime/memory/CallForward.h"
#include "core/qelcorvix_export.h"

class CIxText;
class CResourceEnv;

// A procedure named by a procedure text.
typedef long (*CPdProcedure)(CIxText& text, CCFEntryParms* parms);

class QELCORVIX_API CPdProc {
 public:
  enum : unsigned long { kStringSize = 256, kMaxStringLength = kStringSize - 1 };

  CPdProc() = delete;

  // Resolves entry 0 and calls the procedure with the text and parms (0 when it names none).
  static long call_(CIxText& text, CCFEntryParms* parms);
  static long call_(CResourceEnv& env, long identity, CCFEntryParms* parms);
  static long call_(CResourceEnv& env, const char* name, CCFEntryParms* parms);

  // Typed readers: out receives the default, then the value of the key's line when there is one
  // that converts. A missing key answers 0 (kErrNotFound when required). Integers are read like
  // "%i" (decimal, 0 octal, 0x hexadecimal, leading blanks and a sign allowed, reading stops at the
  // first character that does not fit); the unsigned readers read unsigned values in full.
  static long int16_(CIxText& text, const char* key, short& out, short defaultValue, unsigned char required);
  static long uint16_(CIxText& text, const char* key, unsigned short& out, unsigned short defaultValue,
                      unsigned char required);
  static long int32_(CIxText& text, const char* key, long& out, long defaultValue, unsigned char required);
  static long uint32_(CIxText& text, const char* key, unsigned long& out, unsigned long defaultValue,
                      unsigned char required);
  static long real_(CIxText& text, const char* key, float& out, float defaultValue, unsigned char required);
  static long lreal_(CIxText& text, const char* key, double& out, double defaultValue, unsigned char required);
  // One of "1", "true", "on", "yes" (1) or "0", "false", "off", "no" (0); anything else:
  // kErrInvalidFormat.
  static long flag_(CIxText& text, const char* key, unsigned char& out, unsigned char defaultValue,
                    unsigned char required);
  // out holds kStringSize characters; a default longer than 255 characters is cut, a value
  // longer than that answers kErrTooManyEntries and leaves the default.
  static long string_(CIxText& text, const char* key, char* out, const char* defaultValue, unsigned char required);

 protected:
  // The procedure of one reference: kErrHandled with a null procedure for the symbol "NULL".
  static long resolve_(char*& procedure, const char* reference);
  // The parameter line of a key in a held text: value points behind the "=", length runs to the
  // end of the line.
  static long param_(CIxText& text, const char* key, const char*& value, unsigned long& length);

 private:
  // The value of a key for a typed reader, with the text held by the caller: 0 with a
  // non-empty value; 0 with a null value when the default stays.
  static long ValueOf(CIxText& text, const char* key, unsigned char required, const char*& value);
  template <class T, class Convert>
  static long ReadConverted(CIxText& text, const char* key, T& out, T defaultValue, unsigned char required,
                            Convert convert);
};
