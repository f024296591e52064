#include "filtershell/system/zCIxEntry.h"

#include <cstring>

#include "core/runtime/resources/IxText.h"
#include "core/runtime/status/CorvixStatus.h"

long zCIxEntry::Read(CResourceEnv* env, const char* textName, unsigned long entry, char* out, unsigned long size) {
  if (!env || !out || !size) return 0;
  CIxText text(*env, textName, 0);
  // A missing text means no entry; other failures are answered.
  if (text.Result() == kErrNotFound || (text.Result() == 0 && !text.IsValid())) return 0;
  if (text.Result()) return text.Result();
  CIxTxHolder holder(&text, 1);
  if (holder.Result()) return holder.Result();
  if (entry >= text.Entries()) return 0;
  const char* found = text.Text(entry);
  if (!found || found == CIxText::kInvalidText) return 0;
  if (std::strlen(found) >= size) return kErrBufferSize;  // a long entry never overruns the buffer
  std::strcpy(out, found);
  return 0;
}
