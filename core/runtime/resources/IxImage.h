#pragma once
// Indexed images: a read-only resource "ixim" that lists image resources by number. CIxImage
// reads the list once, loads every image of its platform group when it is made (shared, local
// or privately linked, as each record says), keeps them in a table in the application's spool
// environment and answers the image of the current or a given item. The images belong to the
// CIxImage; it gives them back when it goes.
//
// The block is the 24-byte indexed header (see IxText.h) and 40-byte records in P + 1 platform
// groups of equal size:
//   0 identity of the image resource, big-endian | 4 name char[32] | 36 flags, big-endian:
//   1 present, 2 by name (else by identity), 4 shared (wins over 8), 8 local.
#include "core/imaging/Image.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/spool/SpoolDynTable.h"
#include "core/qelcorvix_export.h"

class QELCORVIX_API CImRfEntry {
 public:
  CImRfEntry() : image(nullptr), shared(0), local(0) {}
  CImRfEntry(CImage* image, unsigned char shared, unsigned char local) : image(image), shared(shared), local(local) {}
  CImRfEntry(const CImRfEntry&) = default;
  CImRfEntry& operator=(const CImRfEntry&) = default;

  CImage* Image() const { return image; }
  void SetImage(CImage* value) { image = value; }
  unsigned char IsShared() const { return shared; }
  void SetIsShared(unsigned char value) { shared = value; }
  unsigned char IsLocal() const { return local; }
  void SetIsLocal(unsigned char value) { local = value; }

 private:
  CImage* image;
  unsigned char shared;
  unsigned char local;
};

class QELCORVIX_API CIxImage : public CBaseObject {
 public:
  enum : unsigned long {
    kRecordSize = 40,
    kNameOffset = 4,
    kFlagsOffset = 36,
    kFlagPresent = 1,
    kFlagByName = 2,
    kFlagShared = 4,
    kFlagLocal = 8
  };

  CIxImage(CResourceEnv& env, long identity, unsigned long index);
  CIxImage(CResourceEnv& env, const char* name, unsigned long index);
  // The name when it is not null, else the identity.
  CIxImage(CResourceEnv& env, long identity, const char* name, unsigned long index);
  CIxImage(const CIxImage&) = delete;
  CIxImage& operator=(const CIxImage&) = delete;
  ~CIxImage() override;

  unsigned char IsValid() const;
  long Result() const { return result; }
  unsigned long Index() const { return index; }
  // Items per platform group.
  unsigned long Entries() const;
  unsigned char Platforms() const { return platforms; }

  // kIxNoIndex always succeeds; otherwise kErrNotFound when the item lies beyond the rows.
  long SetIndex(unsigned long newIndex);
  // The current item's image (null when none is selected or it cannot be read), with its flags.
  CImage* Image();
  CImage* Image(unsigned char& shared, unsigned char& local);
  // The image of an item.
  CImage* Image(unsigned long item);
  CImage* Image(unsigned long item, unsigned char& shared, unsigned char& local);

  // Storage procedure of image lists: checked after reading, never written.
  static bool StorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

 protected:
  unsigned long entries_() const;
  unsigned long index_(unsigned long item) const { return CorvixIxGroupIndex_(item, entries_(), platforms); }
  void Validate(CResourceEnv& env, long identity, const char* name, unsigned long item);
  long Setup(CResourceEnv& env, CSubscriber* block);
  long Destruct();

 private:
  long LoadRecord(CResourceEnv& env, const unsigned char* record, CImRfEntry& row);
  long CreateTable(unsigned long rows);

  CSpoolDynTable<CImRfEntry>* table;
  unsigned long index;
  long result;
  unsigned char platforms;
};
