#include "core/runtime/code/PdProc.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/application/Appl.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/code/Fragment.h"
#include "core/runtime/resources/IxText.h"

namespace {

const long kPdProcClass = 'pdp ';
const char kNullSymbol[] = "NULL";

// The start of a number like "%i" reads it: leading blanks, a sign, then decimal digits, octal
// after a leading 0 or hexadecimal after 0x. False when no digit could be read.
bool ParseSigned(const char* text, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 0);
  return end != text;
}

// The same with unsigned semantics: the full range of the unsigned types is read; a negative
// value gives the bits of its two's complement, as the signed reading would.
bool ParseUnsigned(const char* text, unsigned long long& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 0);
  return end != text;
}

struct CFlagWord {
  const char* word;
  unsigned char value;
};
const CFlagWord kFlagWords[] = {{"1", 1}, {"0", 0}, {"true", 1}, {"false", 0},
                                {"on", 1}, {"off", 0}, {"yes", 1}, {"no", 0}};

// Copies text into a string_ buffer, cut to the buffer's characters.
void CopyString(char* out, const char* text) {
  size_t length = text ? strnlen(text, CPdProc::kMaxStringLength) : 0;
  if (length) std::memcpy(out, text, length);
  out[length] = 0;
}

}  // namespace

// --- calling ---

long CPdProc::call_(CIxText& text, CCFEntryParms* parms) {
  if (text.Entries() == 0) return kErrNotEnoughEntries;
  CPdProcedure procedure = nullptr;
  {
    CIxTxHolder holder(&text, 1);
    if (holder.Result()) return holder.Result();
    const char* reference = text.Text(0);
    if (reference == CIxText::kInvalidText) return kErrInvalidFormat;
    char* address = nullptr;
    long status = resolve_(address, reference);
    if (status == kErrHandled) return 0;  // the symbol NULL: nothing to call
    if (status) return status;
    procedure = reinterpret_cast<CPdProcedure>(reinterpret_cast<void*>(address));
  }
  // The procedure runs with the text released; it holds it again to read its parameters.
  return procedure ? procedure(text, parms) : 0;
}

long CPdProc::call_(CResourceEnv& env, long identity, CCFEntryParms* parms) {
  CIxText text(env, identity, kIxNoIndex);
  if (text.Result()) return text.Result();
  return call_(text, parms);
}

long CPdProc::call_(CResourceEnv& env, const char* name, CCFEntryParms* parms) {
  CIxText text(env, name, kIxNoIndex);
  if (text.Result()) return text.Result();
  return call_(text, parms);
}

long CPdProc::resolve_(char*& procedure, const char* reference) {
  procedure = nullptr;
  if (!reference || !*reference) return 0;
  CAppl* appl = CAppl::Appl();
  CFragmentSys* system = appl ? appl->FragmentSys() : nullptr;
  if (!system) return kErrNoFragmentSystem;
  char fragmentName[CFragment::kNameSize], symbolName[CFragment::kNameSize];
  long status = CFragmentSys::ParseRef(reference, fragmentName, symbolName);
  if (status) return status;
  if (std::strcmp(symbolName, kNullSymbol) == 0) return kErrHandled;
  return system->GetSymbol(procedure, fragmentName, symbolName, kPdProcClass, 1);
}

// --- parameters ---

long CPdProc::param_(CIxText& text, const char* key, const char*& value, unsigned long& length) {
  value = nullptr;
  length = 0;
  if (!key || !*key || text.Entries() == 0) return kErrInvalidParameter;
  if (text.Entries() == 1) return kErrNotFound;
  const size_t keyLength = std::strlen(key);
  for (unsigned long i = 1; i < text.Entries(); ++i) {
    const char* line = text.Text(i);
    if (line == CIxText::kInvalidText || std::strncmp(line, key, keyLength) != 0) continue;
    if (line[keyLength] == 0) return kErrInvalidFormat;  // the key alone
    if (line[keyLength] != '=') continue;                // a longer key that begins with this one
    value = line + keyLength + 1;
    length = (unsigned long)std::strlen(value);
    return 0;
  }
  return kErrNotFound;
}

long CPdProc::ValueOf(CIxText& text, const char* key, unsigned char required, const char*& value) {
  unsigned long length = 0;
  long status = param_(text, key, value, length);
  if (status == kErrNotFound && !required) status = 0;
  if (status || length == 0) value = nullptr;
  return status;
}

template <class T, class Convert>
long CPdProc::ReadConverted(CIxText& text, const char* key, T& out, T defaultValue, unsigned char required,
                            Convert convert) {
  out = defaultValue;
  CIxTxHolder holder(&text, 1);
  if (holder.Result()) return holder.Result();
  const char* value = nullptr;
  long status = ValueOf(text, key, required, value);
  if (status || !value) return status;
  T converted;
  if (convert(value, converted)) out = converted;  // a value that does not convert keeps the default
  return 0;
}

namespace {

// Integers keep the low bits of what was read: a signed reading for the signed types, an
// unsigned one (the full range) for the unsigned types.
template <class T>
bool ParseInteger(const char* value, T& result) {
  if constexpr (std::is_signed<T>::value) {
    long long parsed;
    if (!ParseSigned(value, parsed)) return false;
    result = (T)parsed;
  } else {
    unsigned long long parsed;
    if (!ParseUnsigned(value, parsed)) return false;
    result = (T)parsed;
  }
  return true;
}

}  // namespace

long CPdProc::int16_(CIxText& text, const char* key, short& out, short defaultValue, unsigned char required) {
  return ReadConverted(text, key, out, defaultValue, required, ParseInteger<short>);
}

long CPdProc::uint16_(CIxText& text, const char* key, unsigned short& out, unsigned short defaultValue,
                      unsigned char required) {
  return ReadConverted(text, key, out, defaultValue, required, ParseInteger<unsigned short>);
}

long CPdProc::int32_(CIxText& text, const char* key, long& out, long defaultValue, unsigned char required) {
  return ReadConverted(text, key, out, defaultValue, required, ParseInteger<long>);
}

long CPdProc::uint32_(CIxText& text, const char* key, unsigned long& out, unsigned long defaultValue,
                      unsigned char required) {
  return ReadConverted(text, key, out, defaultValue, required, ParseInteger<unsigned long>);
}

long CPdProc::real_(CIxText& text, const char* key, float& out, float defaultValue, unsigned char required) {
  return ReadConverted(text, key, out, defaultValue, required, [](const char* value, float& result) {
    char* end = nullptr;
    result = std::strtof(value, &end);
    return end != value;
  });
}

long CPdProc::lreal_(CIxText& text, const char* key, double& out, double defaultValue, unsigned char required) {
  return ReadConverted(text, key, out, defaultValue, required, [](const char* value, double& result) {
    char* end = nullptr;
    result = std::strtod(value, &end);
    return end != value;
  });
}

long CPdProc::flag_(CIxText& text, const char* key, unsigned char& out, unsigned char defaultValue,
                    unsigned char required) {
  out = defaultValue;
  CIxTxHolder holder(&text, 1);
  if (holder.Result()) return holder.Result();
  const char* value = nullptr;
  long status = ValueOf(text, key, required, value);
  if (status || !value) return status;
  for (const CFlagWord& flag : kFlagWords) {
    if (std::strcmp(value, flag.word) == 0) {
      out = flag.value;
      return 0;
    }
  }
  return kErrInvalidFormat;
}

long CPdProc::string_(CIxText& text, const char* key, char* out, const char* defaultValue, unsigned char required) {
  CopyString(out, defaultValue);
  CIxTxHolder holder(&text, 1);
  if (holder.Result()) return holder.Result();
  const char* value = nullptr;
  long status = ValueOf(text, key, required, value);
  if (status || !value) return status;
  if (std::strlen(value) > kMaxStringLength) return kErrTooManyEntries;
  CopyString(out, value);
  return 0;
}
