#pragma once
// Indexed texts: read-only resources that hold a numbered list of texts.
//  CIxText:      views one text resource (shared among its users) with a current item.
//  CIxTextLocal: the same, with the block held in memory for the object's whole life.
//  CIxTxHolder:  holds a text's block for a scope; text pointers stay valid while it lives.
//  CIxString:    a localizable string: a built-in default that an entry of a text table
//                replaces when the table and the entry exist.
//
// Indexed resources (texts "ixtx", colours "ixco", image lists "ixim") share a 24-byte header:
//   0 tag char[4] | 4 version "0100" | 8..22 not read | 23 P, platform groups beyond the first
// followed by the entries, in P + 1 groups of equal size of which this system reads group 0 when
// P is 0 and group 1 otherwise (item i is entry i + total / (P + 1) when P > 0).
// A text entry is a big-endian 16-bit length L, L bytes of text, a NUL, and one pad byte when
// L + 1 is odd. Blocks come from data files (and companion files), so every entry is checked to
// lie inside its block with its terminator before any text of it is answered.
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/SpoolMem.h"
#include "core/qelcorvix_export.h"

extern QELCORVIX_API const char kCIxTextResType[];   // "ixtx"
extern QELCORVIX_API const char kCIxColorResType[];  // "ixco"
extern QELCORVIX_API const char kCIxImageResType[];  // "ixim"
extern QELCORVIX_API const char strings_[];          // "strings_", the default table of CIxString
extern QELCORVIX_API const char fragments_[];        // "fragments_", the fragment search path

enum : unsigned long {
  kIxHeaderSize = 24,
  kIxPlatformsOffset = 23,
  kIxNoIndex = 0xFFFFFFFFul
};

// The read check of every indexed block: at least the header, the given tag and version "0100".
QELCORVIX_API bool CorvixIxHeaderValid_(CSpoolMem* block, const char* tag);
// The storage procedure of every indexed block: the header checked after reading, never written.
QELCORVIX_API bool CorvixIxStorageP_(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument,
                                     const char* tag);
// Item index i of a caller in the platform group this system reads; kIxNoIndex when the
// translation does not fit 32 bits.
QELCORVIX_API unsigned long CorvixIxGroupIndex_(unsigned long index, unsigned long total, unsigned char platforms);

class CIxTxHolder;

class QELCORVIX_API CIxText : public CBaseObject {
 public:
  static const char kInvalidText[];  // answered by Text when no text can be given

  CIxText(CResourceEnv& env, long identity, unsigned long index);
  CIxText(CResourceEnv& env, const char* name, unsigned long index);
  // The name when it is not null, else the identity.
  CIxText(CResourceEnv& env, long identity, const char* name, unsigned long index);
  CIxText(const CIxText&) = delete;
  CIxText& operator=(const CIxText&) = delete;
  ~CIxText() override;

  unsigned char IsValid() const;
  long Result() const { return result; }
  unsigned long Index() const { return index; }
  // Entries per platform group.
  unsigned long Entries() const { return entries / ((unsigned long)platforms + 1); }
  unsigned char Platforms() const { return platforms; }
  CSubscriber* Subscriber() const { return subscriber; }
  unsigned long Holders() const { return holders; }

  // kIxNoIndex clears the current item; otherwise index and offset change only on success.
  long SetIndex(unsigned long newIndex);
  // The current text, a pointer into the held block; kInvalidText when none is selected or the
  // block is not held.
  const char* Text() const;
  // The text of an item (kIxNoIndex: the current one); the current item does not change.
  const char* Text(unsigned long item);

  // Storage procedure of text blocks: checked after reading, never written.
  static bool StorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

 protected:
  friend class CIxTxHolder;

  unsigned long entries_() const { return entries; }
  unsigned long index_(unsigned long item) const { return CorvixIxGroupIndex_(item, entries, platforms); }
  void Validate(CResourceEnv& env, long identity, const char* name, unsigned long item);
  long Setup();
  long ComputeOffset(unsigned long item, unsigned long& offsetOut);
  // The text at a byte offset of the held block, or kInvalidText when it is not held.
  const char* TextAt(unsigned long byteOffset) const;

  CSubscriber* subscriber;
  unsigned long index;
  unsigned long offset;
  unsigned long entries;
  unsigned long holders;
  long result;
  unsigned char platforms;
};

class QELCORVIX_API CIxTxHolder : public CHolder {
 public:
  CIxTxHolder(CIxText* text, unsigned char hold);
  ~CIxTxHolder() override;

  long Result() const { return result; }

 private:
  CIxText* text;
  long result;
};

class QELCORVIX_API CIxTextLocal : public CIxText {
 public:
  CIxTextLocal(CResourceEnv& env, long identity, unsigned long index);
  CIxTextLocal(CResourceEnv& env, const char* name, unsigned long index);
  ~CIxTextLocal() override;

 private:
  void HoldForLife();

  CIxTxHolder* holder;
};

class QELCORVIX_API CIxString : public CBaseObject {
 public:
  // A null table is "strings_"; a null environment is the application's default one.
  CIxString(const char* defaultText, unsigned long index, const char* table, CResourceEnv* env);
  CIxString(const CIxString&) = delete;
  CIxString& operator=(const CIxString&) = delete;
  ~CIxString() override;

  // The table's text when it was found, else the default text.
  const char* IxString() const;

 private:
  const char* defaultText;
  CIxTextLocal* local;
};
