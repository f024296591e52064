// Image resources: the shared, local and plain loaders, and indexed image lists.
#include "core/runtime/resources/IxImage.h"
#include "core/runtime/resources/ResImage.h"
#include "core/runtime/resources/SharedRes.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/ResTestSupport.h"

namespace {

// Builds resource files of small solid-colour images, then drives the shared, local and plain
// loaders and CIxImage lists over them.
class ImageLoading : public ResFixture {
 protected:
  // Adds image resource identity/name of width x 2 pixels, every pixel colour.
  static void PutImage(CResourceEnv* env, long identity, const char* name, unsigned long width,
                       unsigned long colour) {
    CImResRef ref(identity, 0);
    ref.SetName(name);
    ASSERT_TRUE(env->AddResEntry(ref));
    // Creates two rows of width pixels. Subscribing to the entry just added and then calling
    // Update stores them, and the loaders read them back later.
    CImage image(CImCreation(env, width, 2));
    ASSERT_TRUE(image.Subscribe(CImParms(0, CImResRef(identity, 0))));
    {
      // The inner scope destroys the navigator before Update runs on the image.
      CImNavigator navigator(&image, nullptr, 1);
      ASSERT_TRUE(navigator.IsValid());
      for (unsigned long y = 0; y < 2; ++y)
        for (unsigned long x = 0; x < width; ++x) navigator.Row(y)[x].Word = colour;
    }
    ASSERT_TRUE(image.Update());
  }
  static CImParms Parms(const CResRef& ref) { return CImParms(1, ref); }
  // The first pixel of an image, 0 when it cannot be held.
  static unsigned long FirstPixel(CImage* image) {
    CImNavigator navigator(image);
    // A missing navigator and an image with no rows both answer 0, so every test image uses a
    // non-zero colour.
    return navigator.IsValid() && navigator.Rows() ? navigator.Row(0)[0].Word : 0;
  }
  // ReleaseSharedSubscriber_ takes a CSubscriber reference, which a CImage* cannot bind to. A
  // base-pointer copy is passed instead, and image is cleared only when the call cleared that
  // copy.
  static long Release(CImage*& image) {
    CSubscriber* object = image;
    long status = ReleaseSharedSubscriber_(object);
    if (!object) image = nullptr;
    return status;
  }
  // An "ixim" block: records {identity, name, flags}.
  struct SRecord {
    long identity;
    const char* name;
    unsigned long flags;
  };
  // Each record is a U32 identity, the name in 32 bytes and U32 flags, 40 bytes in all. A
  // one-record block is therefore 24 + 40 = 64 bytes.
  static std::string ImageList(unsigned platforms, const std::vector<SRecord>& records) {
    CBeBytes b = IxHeader("ixim", platforms);
    for (const SRecord& r : records) b.U32((unsigned long)r.identity).Text(r.name, 32).U32(r.flags);
    return b.Str();
  }
  // A file with images 1 (red, "one"), 2 (green, "two"), 3 (blue, "three") and 4 (gray).
  CResourceEnv* ImageFile(const char* file) {
    // Widths 3, 4, 5 and 1 and distinct colours let each test tell, from Width or FirstPixel,
    // which image it got.
    CResourceEnv* env = Open(file);
    PutImage(env, 1, "one", 3, 0xFFFF0000);
    PutImage(env, 2, "two", 4, 0xFF00FF00);
    PutImage(env, 3, "three", 5, 0xFF0000FF);
    PutImage(env, 4, "four", 1, 0xFF808080);
    return env;
  }
};

TEST_F(ImageLoading, SharedImagesAreOneObjectCountedByUsers) {
  CResourceEnv* env = ImageFile("shared.res");
  CImage* first = nullptr;
  CImage* second = nullptr;
  ASSERT_EQ(kErrNone, GetSharedImage_(first, CImCreation(env, 0, 0), Parms(CImResRef(2l, 0))));
  // Identity 2 and the name "two" reach the same entry, so the second call answers the very same
  // object.
  ASSERT_EQ(kErrNone, GetSharedImage_(second, CImCreation(env, 0, 0), Parms(CImResRef("two", 0))));
  EXPECT_EQ(first, second);
  EXPECT_EQ(4ul, first->Width());
  EXPECT_EQ(0xFF00FF00ul, FirstPixel(first));
  EXPECT_TRUE(first->IsReadOnly());
  // Releasing one user keeps the object for the other. After both releases the shared table is
  // empty.
  EXPECT_EQ(kErrNone, Release(first));
  EXPECT_EQ(0xFF00FF00ul, FirstPixel(second));  // still alive for the second user
  EXPECT_EQ(kErrNone, Release(second));
  EXPECT_EQ(0u, env->SharedResTable()->Used());
  // Starts non-null, pointing at itself, so the check below proves that a failed load writes
  // nullptr.
  CImage* missing = reinterpret_cast<CImage*>(&missing);
  EXPECT_EQ(kErrNotFound, GetSharedImage_(missing, CImCreation(env, 0, 0), Parms(CImResRef(9l, 0))));
  EXPECT_EQ(nullptr, missing);
}

TEST_F(ImageLoading, LocalImagesLiveOnWithoutTheirFile) {
  CResourceEnv* env = ImageFile("local.res");
  CImage* image = nullptr;
  ASSERT_EQ(kErrNone, GetLocalImage_(image, CImCreation(env, 0, 0), Parms(CImResRef(3l, 0))));
  // Local images are owned by the caller. They belong to the spool environment, are writable, and
  // leave the resource entry unlinked.
  std::unique_ptr<CImage> owned(image);
  EXPECT_EQ(appl->SpoolEnv(), image->SystemPhy());
  EXPECT_FALSE(image->IsReadOnly());
  // Starts at 1, so a false result proves that ResEntryIsLinked wrote it.
  unsigned char linked = 1;
  ASSERT_TRUE(env->ResEntryIsLinked(CImResRef(3l, 0), linked));
  EXPECT_FALSE(linked);
  Close(env);
  ASSERT_TRUE(image->Purge());  // written to the scratch file, read back from there
  EXPECT_EQ(5ul, image->Width());
  EXPECT_EQ(0xFF0000FFul, FirstPixel(image));
}

TEST_F(ImageLoading, PlainImagesLinkTheResourceItself) {
  CResourceEnv* env = ImageFile("plain.res");
  CImage* image = nullptr;
  ASSERT_EQ(kErrNone, NewResImage_(image, CImCreation(env, 0, 0), Parms(CImResRef(1l, 0))));
  std::unique_ptr<CImage> owned(image);
  // A plain image stays on env itself. While it exists, a second plain load of the same resource
  // fails and leaves other null.
  EXPECT_EQ(env, image->SystemPhy());
  EXPECT_EQ(0xFFFF0000ul, FirstPixel(image));
  CImage* other = nullptr;
  EXPECT_NE(kErrNone, NewResImage_(other, CImCreation(env, 0, 0), Parms(CImResRef(1l, 0))));
  EXPECT_EQ(nullptr, other);
}

TEST_F(ImageLoading, LoadersRefuseOtherSystems) {
  CImage* image = nullptr;
  CSpoolSys* spool = appl->SpoolEnv();
  // Every loader refuses a spool system. A null system gives kErrInvalidParameter for the plain
  // loader but kErrUnexpectedStatus for the local one, and image is never set.
  EXPECT_EQ(kErrUnexpectedType, GetSharedImage_(image, CImCreation(spool, 0, 0), Parms(CImResRef(1l, 0))));
  EXPECT_EQ(kErrUnexpectedType, GetLocalImage_(image, CImCreation(spool, 0, 0), Parms(CImResRef(1l, 0))));
  EXPECT_EQ(kErrUnexpectedType, NewResImage_(image, CImCreation(spool, 0, 0), Parms(CImResRef(1l, 0))));
  EXPECT_EQ(kErrInvalidParameter, NewResImage_(image, CImCreation(nullptr, 0, 0), Parms(CImResRef(1l, 0))));
  EXPECT_EQ(kErrUnexpectedStatus, GetLocalImage_(image, CImCreation(nullptr, 0, 0), Parms(CImResRef(1l, 0))));
  EXPECT_EQ(nullptr, image);
}

TEST_F(ImageLoading, ListsLoadEachRecordAsItsFlagsSay) {
  CResourceEnv* env = ImageFile("list.res");
  // The third record has identity 0 and is found by the name "three". Identity 2 appears twice,
  // with different flags.
  ASSERT_TRUE(Put(env, "ixim", 100, "", ImageList(0, {{1, "", 1}, {2, "", 0}, {0, "three", 7}, {2, "", 13}, {4, "", 9}})));
  CIxImage list(*env, 100l, kIxNoIndex);
  ASSERT_EQ(kErrNone, list.Result());
  EXPECT_TRUE(list.IsValid());
  EXPECT_EQ(5ul, list.Entries());
  // The list was built with kIxNoIndex, so nothing is current and Image() is null.
  EXPECT_EQ(nullptr, list.Image());
  struct Case {
    unsigned long item;
    unsigned long pixel;
    unsigned char shared, local;
  } cases[] = {
      {0, 0xFFFF0000, 0, 0},  // present, by identity, linked privately
      {1, 0, 0, 0},           // absent
      {2, 0xFF0000FF, 1, 0},  // by name, shared
      {3, 0xFF00FF00, 1, 0},  // shared wins over local
      {4, 0xFF808080, 0, 1},  // local
  };
  for (const Case& c : cases) {
    // Both out values start at 9, so each case proves that Image wrote 0 or 1 into them.
    unsigned char shared = 9, local = 9;
    CImage* image = list.Image(c.item, shared, local);
    EXPECT_EQ(c.pixel, image ? FirstPixel(image) : 0ul) << c.item;
    EXPECT_EQ(c.shared, shared) << c.item;
    EXPECT_EQ(c.local, local) << c.item;
  }
  // The locally loaded item belongs to the spool environment, as with GetLocalImage_.
  EXPECT_EQ(appl->SpoolEnv(), list.Image(4)->SystemPhy());
  EXPECT_EQ(kErrNone, list.SetIndex(2));
  EXPECT_EQ(list.Image(2), list.Image());
  // The failed SetIndex leaves item 2 current.
  EXPECT_EQ(kErrNotFound, list.SetIndex(5));
  EXPECT_EQ(2ul, list.Index());
  EXPECT_EQ(nullptr, list.Image(5));
}

TEST_F(ImageLoading, PlatformGroupsAndBlockSizes) {
  CResourceEnv* env = ImageFile("groups.res");
  // Four records with P = 1 form two groups of two, and the second group is read. Item 0 is record
  // 3 (blue) and item 1 is record 4, which is identity 1 (red).
  ASSERT_TRUE(Put(env, "ixim", 1, "", ImageList(1, {{1, "", 1}, {2, "", 1}, {3, "", 1}, {1, "", 5}})));
  // Three records cannot split into two groups, which gives kErrNotEnoughEntries below.
  ASSERT_TRUE(Put(env, "ixim", 2, "", ImageList(1, {{1, "", 1}, {2, "", 1}, {3, "", 1}})));
  // 60 bytes holds the header plus 36 of the 40 record bytes, and that partial record makes the
  // block invalid.
  ASSERT_TRUE(Put(env, "ixim", 3, "", ImageList(0, {{1, "", 1}}).substr(0, 60)));
  ASSERT_TRUE(Put(env, "ixim", 4, "", ImageList(0, {{1, "", 0}})));
  CIxImage groups(*env, 1l, 1);
  ASSERT_EQ(kErrNone, groups.Result());
  EXPECT_EQ(2ul, groups.Entries());
  EXPECT_EQ(0xFF0000FFul, FirstPixel(groups.Image(0)));
  EXPECT_EQ(0xFFFF0000ul, FirstPixel(groups.Image()));
  EXPECT_EQ(nullptr, groups.Image(2));
  EXPECT_EQ(kErrNotEnoughEntries, CIxImage(*env, 2l, kIxNoIndex).Result());
  EXPECT_EQ(kErrInvalidFormat, CIxImage(*env, 3l, kIxNoIndex).Result());
  EXPECT_EQ(kErrNone, CIxImage(*env, 4l, kIxNoIndex).Result());  // 64 bytes: one empty record
  EXPECT_EQ(kErrNotFound, CIxImage(*env, 4l, 1).Result());  // beyond the one record
  EXPECT_EQ(kErrNotFound, CIxImage(*env, 77l, kIxNoIndex).Result());
  // A failing load ends the list with the rows loaded so far.
  ASSERT_TRUE(Put(env, "ixim", 5, "", ImageList(0, {{1, "", 5}, {42, "", 1}, {2, "", 5}})));
  CIxImage failing(*env, 5l, kIxNoIndex);
  // Identity 42 does not exist. Record 0 is loaded before the failure, and record 2, which comes
  // after it, is never loaded.
  EXPECT_EQ(kErrNotFound, failing.Result());
  EXPECT_NE(nullptr, failing.Image(0));
  EXPECT_EQ(nullptr, failing.Image(2));
}

TEST_F(ImageLoading, ListsShareImagesUntilTheLastOneGoes) {
  CResourceEnv* env = ImageFile("two.res");
  ASSERT_TRUE(Put(env, "ixim", 7, "", ImageList(0, {{2, "", 5}})));
  std::unique_ptr<CIxImage> a(new CIxImage(*env, 7l, 0));
  std::unique_ptr<CIxImage> b(new CIxImage(*env, 7l, 0));
  // Both lists get the same image, and the shared table counts one entry until the second list is
  // destroyed.
  ASSERT_EQ(a->Image(), b->Image());
  ASSERT_NE(nullptr, a->Image());
  EXPECT_EQ(1u, env->SharedResTable()->Used());
  a.reset();
  EXPECT_EQ(0xFF00FF00ul, FirstPixel(b->Image()));
  EXPECT_EQ(1u, env->SharedResTable()->Used());
  b.reset();
  EXPECT_EQ(0u, env->SharedResTable()->Used());
}

}  // namespace
