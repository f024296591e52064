#pragma once
// Indexed colours: a read-only resource "ixco" that holds a numbered list of colours, viewed with
// a current item and shared among its users like every indexed resource (see IxText.h for the
// 24-byte header and the platform groups). Each entry is a big-endian 32-bit 0xAARRGGBB; a valid
// block is at least 24 bytes long and its length is a multiple of 4.
#include "core/runtime/resources/IxText.h"
#include "core/imaging/Pixel.h"
#include "core/qelcorvix_export.h"

class CIxCoHolder;

class QELCORVIX_API CIxColor : public CBaseObject {
 public:
  CIxColor(CResourceEnv& env, long identity, unsigned long index);
  CIxColor(CResourceEnv& env, const char* name, unsigned long index);
  // The name when it is not null, else the identity.
  CIxColor(CResourceEnv& env, long identity, const char* name, unsigned long index);
  CIxColor(const CIxColor&) = delete;
  CIxColor& operator=(const CIxColor&) = delete;
  ~CIxColor() override;

  unsigned char IsValid() const;
  long Result() const { return result; }
  unsigned long Index() const { return index; }
  // Colours per platform group.
  unsigned long Entries() const;
  unsigned char Platforms() const { return platforms; }
  CSubscriber* Subscriber() const { return subscriber; }

  // kIxNoIndex clears the current colour to 0; otherwise index and colour change only on success.
  long SetIndex(unsigned long newIndex);
  CImVector Color() const { return color; }
  // The colour of an item, 0 (transparent black) when it cannot be read; the current item does
  // not change.
  CImVector Color(unsigned long item);

  // Storage procedure of colour blocks: checked after reading, never written.
  static bool StorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

 protected:
  friend class CIxCoHolder;

  unsigned long entries_() const;
  unsigned long index_(unsigned long item) const { return CorvixIxGroupIndex_(item, entries_(), platforms); }
  void Validate(CResourceEnv& env, long identity, const char* name, unsigned long item);
  long GetColor(unsigned long item, CImVector* out);

  CSubscriber* subscriber;
  unsigned long index;
  CImVector color;
  long result;
  unsigned char platforms;
};

class QELCORVIX_API CIxCoHolder : public CHolder {
 public:
  CIxCoHolder(CIxColor* colors, unsigned char hold);

  long Result() const { return result; }

 private:
  CIxColor* colors;
  long result;
};
