// Attribute texts of components: a component's block is "!Begin!", its levels (most derived
// first, each "ClassName::" key value ";" ... ";"), then "!End!"; saved blocks end with a NUL.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "components/zCComponent/zCCompList.h"
#include "components/zCComponent/zCComponent.h"
#include "components/zCComponent/zKeySearch.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {
// Bytes the scratch buffer must have before SaveToAttrString formats into it.
const unsigned long kScratchSize = 256;
const unsigned long kPrefixSize = 132;     // a level's "ClassName::" with its NUL
const unsigned long kClassNameSize = 136;  // a list block's class name with its NUL

unsigned long Length(const char* text) { return static_cast<unsigned long>(std::strlen(text)); }

// Deletes a component that nobody holds (a failed restore); one that its class keeps stays.
void DropUnheld(zCComponent* component) {
  if (component->CanDestroy()) delete component;
}
}  // namespace

const char* zCComponent::ClassName(unsigned long) { return "zCComponent"; }

const char* zCComponent::AttrKey(unsigned long, unsigned long) { return "oid::"; }

void zCComponent::GetKeyRange(unsigned long, unsigned long& count) { count = 1; }

long zCComponent::SaveToAttrString(zCMem& out, zCMem& scratch) {
  // Grown only when smaller, so a scratch buffer reused over many components is allocated once.
  if (scratch.Size() < kScratchSize && !scratch.Resize(kScratchSize, 1, 0)) return kErrOutOfMemory;
  // With oid 42 this gives "zCComponent::oid::42;;!!": prefix, key, value with its ";", then the
  // level's closing ";".
  std::snprintf(scratch.GetMem(), scratch.Size(), "zCComponent::oid::%ld;;!!", oid);
  return out.AppendFromCString(scratch.GetMem()) ? kErrNone : kErrOutOfMemory;
}

long zCComponent::SetFromAttrDataLoop(unsigned long, unsigned long index, char* value) {
  // Only index 0, the oid, is read; strtol gives 0 for text without leading digits.
  if (index == 0) oid = std::strtol(value, nullptr, 10);
  return kErrNone;
}

long zCComponent::RestoreAttrDataLoop(unsigned long level, zKeySearch& cursor) {
  char prefix[kPrefixSize];
  int written = std::snprintf(prefix, sizeof prefix, "%s::", ClassName(level));
  // Names of 130 or more characters do not fit with "::" and the NUL in 132 bytes, so the level
  // fails instead of searching for a truncated prefix.
  if (written < 0 || static_cast<unsigned long>(written) >= sizeof prefix) return kErrBufferSize;

  unsigned long prefixAt, levelEnd;
  // A missing prefix or ";;" restores nothing and is no error.
  if (!cursor.FindKey(prefix, prefixAt)) return kErrNone;
  cursor.SetOffset(prefixAt);
  if (!cursor.FindKey(";;", levelEnd)) return kErrNone;

  char* text = cursor.Text();
  unsigned long keys = 0;
  GetKeyRange(level, keys);
  // Each key is searched again from the prefix, so keys may stand in any order; a missing key or
  // an empty value leaves that attribute unchanged.
  for (unsigned long i = 0; i < keys; ++i) {
    const char* key = AttrKey(level, i);
    unsigned long keyAt, valueEnd;
    cursor.SetOffset(prefixAt);
    if (!cursor.FindKey(key, keyAt, levelEnd)) continue;
    unsigned long valueAt = keyAt + Length(key);
    cursor.SetOffset(valueAt);
    if (!cursor.FindKey(";", valueEnd, levelEnd) || valueEnd == valueAt) continue;
    // E.g. for "zCComponent::oid::42;;" the key is at 13, the value at 18 and its ";" at 20; that
    // ";" is briefly a NUL, so the text must be writable, and it is put back before any return.
    text[valueEnd] = '\0';
    long status = SetFromAttrDataLoop(level, i, text + valueAt);
    text[valueEnd] = ';';
    if (status != kErrNone) return status;
  }
  cursor.SetOffset(levelEnd);
  return kErrNone;
}

long zCComponent::RestoreLevels(zCComponent* component, zKeySearch& cursor) {
  // Runs from TotalLevels()-1 down to 0; with 0 levels the post-decrement test runs none. Each
  // level is searched from where the previous one stopped, so the text must hold the levels in
  // this order.
  for (unsigned long level = component->TotalLevels(); level-- > 0;) {
    long status = component->RestoreAttrDataLoop(level, cursor);
    if (status != kErrNone) return status;
  }
  return kErrNone;
}

long zCComponent::BuildBlock(zCMem& out, zCComponent* component, zCMem& scratch) {
  if (!out.AppendFromCString(CompBeginSection())) return kErrOutOfMemory;
  long status = component->SaveToAttrString(out, scratch);
  if (status != kErrNone) return status;
  return out.AppendFromCString(CompEndSection()) ? kErrNone : kErrOutOfMemory;
}

long zCComponent::SaveComp(zCMem& out, zCComponent* component) {
  zCMem scratch;
  // Emptied first, so out ends up holding just this block with its NUL.
  out.Resize(0, 1, 0);
  return BuildBlock(out, component, scratch);
}

long zCComponent::SaveList(zCMem& out, zCCompList& list) {
  zCMem scratch;
  for (unsigned long i = 0; i < list.Count(); ++i) {
    zCMem block;
    long status = BuildBlock(block, list[i], scratch);
    if (status != kErrNone) return status;
    // The block's NUL is kept and separates it from the next block; on failure the blocks already
    // appended stay in out.
    if (!out.AppendData(block.GetMem(), block.Size(), nullptr)) return kErrOutOfMemory;
  }
  return kErrNone;
}

long zCComponent::RestoreComp(char* text, unsigned long length, zCComponent* component) {
  zKeySearch whole(text, length);
  unsigned long endAt, beginAt;
  // Only the first "!End!" and a "!Begin!" before it count; without both nothing is restored and
  // kErrNone is returned.
  if (!whole.FindKey(CompEndSection(), endAt)) return kErrNone;
  if (!whole.FindKey(CompBeginSection(), beginAt, endAt)) return kErrNone;
  // The block's own searches stop at its "!End!".
  zKeySearch block(text, endAt);
  block.SetOffset(beginAt + Length(CompBeginSection()));
  return RestoreLevels(component, block);
}

long zCComponent::RestoreList(char* text, unsigned long length, zCCompList& list) {
  zKeySearch cursor(text, length);
  unsigned long endAt;
  if (!cursor.FindKey(CompEndSection(), endAt)) return kErrNone;
  for (;;) {
    unsigned long beginAt, colonsAt;
    if (!cursor.FindKey(CompBeginSection(), beginAt, endAt)) return kErrNone;
    zKeySearch block(text, endAt);
    unsigned long nameAt = beginAt + Length(CompBeginSection());
    block.SetOffset(nameAt);
    // The class name, that of the most derived level, runs from "!Begin!" to the first "::"; a
    // block without "::" ends the whole restore.
    if (!block.FindKey("::", colonsAt)) return kErrNone;
    unsigned long nameLength = colonsAt - nameAt;
    if (nameLength == 0) return kErrInvalidFormat;

    // A name too long for any class is a class that nobody claims: the block is skipped.
    char name[kClassNameSize];
    zEClass cls = 0;
    long type = 0;
    if (nameLength < sizeof name) {
      std::memcpy(name, text + nameAt, nameLength);
      name[nameLength] = '\0';
    }
    if (nameLength < sizeof name && ClassNameToType(name, cls, type) == kErrNone) {
      char* slot = nullptr;
      // kErrNotFound or a null slot only skips this block.
      long status = SendMessageA(zCCompMsg(kMsgCreate, cls, type), slot);
      if (status != kErrNone && status != kErrNotFound) return status;
      zCComponent* component = reinterpret_cast<zCComponent*>(slot);
      if (component) {
        status = RestoreLevels(component, block);
        // The list's user comes from AddComp; on failure only this component is dropped, and those
        // from earlier blocks stay listed.
        if (status == kErrNone && list.AddComp(component) != kErrNone) status = kErrOutOfMemory;
        if (status != kErrNone) {
          DropUnheld(component);
          return status;
        }
      }
    }

    // Behind the block: the end of the text, or the NUL that every writer puts there, which is
    // stepped over to reach the next block.
    unsigned long next = endAt + Length(CompEndSection());
    while (next < length && text[next] == '\0') ++next;
    // E.g. after SaveList's "!End!\0!Begin!", next steps over the NUL to the next "!Begin!".
    if (next >= length) return kErrNone;
    cursor.SetOffset(next);
    if (!cursor.FindKey(CompEndSection(), endAt)) return kErrNone;
  }
}
