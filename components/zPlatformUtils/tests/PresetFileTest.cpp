/*
 * Runs zCPresetFile against real files in a CTestFolder. Presets are written through TextLoader,
 * whose Save puts an info and a data text resource per id, and are read back through GetText,
 * while PutText adds raw resources such as previews or filler. The fixture resolves
 * persistent-relative names into the test folder, so LoadSaveLast files land there too. Most tests
 * begin with MakeFivePresets, which saves and closes the file before the test reopens it.
 */
#include "components/zPlatformUtils/PresetFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/runtime/files/File.h"
#include "core/runtime/resources/ResTables.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/HalfWrites.h"
#include "testsupport/SpoolAppl.h"
#include "testsupport/TempFolder.h"

namespace {

// An application whose persistent folder is a folder of the test.
class PresetAppl : public CSpoolTestAppl {
 public:
  // LoadSaveLast gets its file through this, so "last.qel" resolves inside persFolder, which SetUp
  // sets to the test folder.
  long ResolvePersRelative(char* const path, CFileSp& out) override {
    return CFileSp::ResolveRelativeTo(persFolder.c_str(), path, out);
  }
  std::string persFolder;
};

// Text resources of one type and number in a preset file.
long PutText(zCPresetFile* file, const char* type, long id, const std::string& text) {
  // The block is sized to the text and held only long enough to copy the text in. The holder's
  // scope closes before Save. If the block cannot be held, the helper returns 9, which callers
  // treat as any failure.
  CSubscriber block(CSuCreation(CAppl::Appl()->SpoolEnv(), (unsigned long)text.size(), 0), CSuParms());
  {
    CHolder holder(&block, 1, 0, nullptr, 1);
    if (!holder.IsHeld()) return 9;
    std::memcpy(block.Get(), text.data(), text.size());
  }
  CSuParms parms(0, CResRef(type, id, 0));
  return file->Save(block, parms);
}

std::string GetText(zCPresetFile* file, const char* type, long id) {
  CSubscriber block(CSuCreation(CAppl::Appl()->SpoolEnv(), 0, 0));
  CSuParms parms(1, CResRef(type, id, 0));
  if (file->Load(block, parms)) return "<none>";
  std::string text;
  {
    CHolder holder(&block, 0, 0, nullptr, 1);
    text = holder.IsHeld() ? std::string(block.Get(), block.Size()) : "<not held>";
  }
  // Unsubscribe releases the loaded block once its text has been copied out.
  block.Unsubscribe();
  return text;
}

// A loader that keeps a preset as a list row, its data text and (when it has one) a preview.
class TextLoader : public zCPresetLoader {
 public:
  long Load(zCPresetFile* file, long id) override {
    loaded = GetText(file, zCPresetFile::DataResType(), id);
    // A missing data resource becomes status 6, so LoadPreset has a failure to report.
    return loaded == "<none>" ? 6 : 0;
  }
  long Save(zCPresetFile* file, long id) override {
    // failSave makes Save fail before anything is written, so a test can check that a failed save
    // keeps the old last file.
    if (failSave) return 13;
    // Info is written first, and the data only if that worked. afterSave runs after both, whatever
    // their status.
    long status = PutText(file, zCPresetFile::InfoResType(), id, "info");
    if (status == 0) status = PutText(file, zCPresetFile::DataResType(), id, data);
    if (afterSave) afterSave();
    return status;
  }
  long Delete(zCPresetFile* file, long id) override {
    // Records the id, removes all three resource types for it, and then returns failDelete, so a
    // failure is reported after the resources are already gone.
    deleted.push_back(id);
    for (const char* type : {zCPresetFile::InfoResType(), zCPresetFile::DataResType(), zCPresetFile::PrevImResType()})
      file->Environment()->RemoveResEntry(CResRef(type, id, 0));
    return failDelete;
  }
  std::string data, loaded;
  std::vector<long> deleted;
  long failDelete = 0;
  unsigned char failSave = 0;
  void (*afterSave)() = nullptr;
};


class PresetFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.IsValid());
    appl.persFolder = folder.Path();
    fsp.Set((folder / "effect.qel").c_str(), 0, 0);
  }

  // Five presets "p0" .. "p4"; every one but preset 2 has a preview "v<n>".
  void MakeFivePresets() {
    // Creates the file with the class's own creator and type and saves p0 to p4 with their
    // previews. Closing at the end means each test reopens a file read back from disk.
    zCPresetFile file;
    ASSERT_EQ(kErrNone, file.CreatePresetFile(fsp, (char*)zCPresetFile::Creator(), (char*)zCPresetFile::Type()));
    for (long id = 0; id < 5; ++id) {
      loader.data = "p" + std::to_string(id);
      ASSERT_EQ(kErrNone, file.SavePreset(&loader, id));
      if (id != 2) {
        ASSERT_EQ(kErrNone, PutText(&file, zCPresetFile::PrevImResType(), id, "v" + std::to_string(id)));
      }
    }
    EXPECT_EQ(kErrNone, file.CloseFile(0, 0));
  }

  CTestFolder folder;
  PresetAppl appl;
  CFileSp fsp;
  TextLoader loader;
};

TEST_F(PresetFileTest, OpeningMissingFilesAndFilesWithoutAList) {
  zCPresetFile file;
  // With both flags 0, a missing file answers kErrFileNotFound and leaves no environment; with 1,
  // 1 the file is created and opened empty.
  EXPECT_EQ(kErrFileNotFound, file.OpenPresetFile(fsp, 0, 0));
  EXPECT_EQ(nullptr, file.Environment());
  ASSERT_EQ(kErrNone, file.OpenPresetFile(fsp, 1, 1));
  EXPECT_TRUE(CTestFolder::Exists(folder / "effect.qel"));
  EXPECT_EQ(0ul, file.TotalPresets());
  unsigned long index = 0;
  // With no presets, every selection call answers kErrNotFound, while deleting with nothing
  // selected succeeds.
  EXPECT_EQ(kErrNotFound, file.SelNextPreset(1, index));
  EXPECT_EQ(kErrNotFound, file.FindFirstSelected(index));
  EXPECT_EQ(kErrNotFound, file.SelectPreset(0, 1));
  EXPECT_EQ(kErrNotFound, file.DeSelectAll());
  EXPECT_EQ(kErrNotFound, file.SelFromFirstSelected(0));
  EXPECT_EQ(kErrNone, file.DeleteSelectedPreset(&loader, nullptr));
  file.CloseFile(0, 0);
  // After CloseFile no file is open, so saving answers kErrNotFound.
  EXPECT_EQ(kErrNotFound, file.SavePreset(&loader, 0));
}

TEST_F(PresetFileTest, MarksLiveOnlyInMemory) {
  MakeFivePresets();
  zCPresetFile file;
  ASSERT_EQ(kErrNone, file.OpenPresetFile(fsp, 0, 1));
  ASSERT_EQ(5ul, file.TotalPresets());
  // A mark of 2 counts in SelectedPresetAmount, but IsSelected is false for it.
  EXPECT_EQ(kErrNone, file.SelectPreset(1, 2));
  EXPECT_FALSE(file.IsSelected(1));  // only a mark of 1 is a selection
  EXPECT_EQ(1ul, file.SelectedPresetAmount());
  EXPECT_EQ(kErrNone, file.SelectPreset(3, 1));
  EXPECT_TRUE(file.IsSelected(3));
  // Index 5 is one past the five presets.
  EXPECT_EQ(kErrNotFound, file.SelectPreset(5, 1));
  // Reopening the same file clears every mark, so marks are not written to the file.
  ASSERT_EQ(kErrNone, file.OpenPresetFile(fsp, 0, 1));
  EXPECT_EQ(0ul, file.SelectedPresetAmount());
}

TEST_F(PresetFileTest, SelectionMovesAndRanges) {
  MakeFivePresets();
  zCPresetFile file;
  ASSERT_EQ(kErrNone, file.OpenPresetFile(fsp, 0, 0));
  struct Case {
    long marked;  // -1: none
    unsigned char forward;
    unsigned long want;
  };
  // With nothing marked, forward picks the first preset and backward the last. From either end the
  // move wraps round, and from 2 it steps to 3 or 1. In every case the old mark is dropped,
  // leaving one selection.
  const Case cases[] = {{-1, 1, 0}, {-1, 0, 4}, {4, 1, 0}, {0, 0, 4}, {2, 1, 3}, {2, 0, 1}};
  for (const Case& c : cases) {
    file.DeSelectAll();
    if (c.marked >= 0) file.SelectPreset((unsigned long)c.marked, 1);
    unsigned long index = 99;
    ASSERT_EQ(kErrNone, file.SelNextPreset(c.forward, index));
    EXPECT_EQ(c.want, index) << c.marked << (c.forward ? " forward" : " backward");
    EXPECT_EQ(1ul, file.SelectedPresetAmount());
    EXPECT_TRUE(file.IsSelected(c.want));
  }
  file.DeSelectAll();
  file.SelectPreset(1, 1);
  file.SelectPreset(4, 1);
  // With 1 and 4 marked, SelFromFirstSelected(3) marks 1 through 3 and keeps 4, so every preset
  // but 0 ends up selected.
  ASSERT_EQ(kErrNone, file.SelFromFirstSelected(3));
  for (unsigned long i = 0; i < 5; ++i) EXPECT_EQ(i >= 1, file.IsSelected(i)) << i;
  file.DeSelectAll();
  // With nothing marked, the range starts and ends at 2, selecting it alone.
  ASSERT_EQ(kErrNone, file.SelFromFirstSelected(2));
  EXPECT_EQ(1ul, file.SelectedPresetAmount());
  unsigned long first = 99;
  EXPECT_EQ(kErrNone, file.FindFirstSelected(first));
  EXPECT_EQ(2ul, first);
}

TEST_F(PresetFileTest, DeletingRenumbersEveryTypeByPresetAlsoWithAMissingResource) {
  MakeFivePresets();
  zCPresetFile file;
  ASSERT_EQ(kErrNone, file.OpenPresetFile(fsp, 0, 1));
  file.SelectPreset(1, 1);
  file.SelectPreset(3, 1);
  // The loader is called once per selected preset, first for 1 and then for 3.
  ASSERT_EQ(kErrNone, file.DeleteSelectedPreset(&loader, nullptr));
  EXPECT_EQ((std::vector<long>{1, 3}), loader.deleted);
  ASSERT_EQ(3ul, file.TotalPresets());
  // The survivors move down to ids 0 to 2 with every resource type. Old preset 2 had no preview,
  // and its new id 1 still has none rather than taking a neighbour's.
  const char* data[] = {"p0", "p2", "p4"};
  const char* previews[] = {"v0", "<none>", "v4"};
  for (long id = 0; id < 3; ++id) {
    ASSERT_EQ(kErrNone, file.LoadPreset(&loader, id));
    EXPECT_EQ(data[id], loader.loaded) << id;
    EXPECT_EQ(previews[id], GetText(&file, zCPresetFile::PrevImResType(), id)) << id;
  }
  // Opened again for writing, as before.
  loader.data = "p9";
  // The file stays open for writing after deleting, so a new preset can go at id 3.
  EXPECT_EQ(kErrNone, file.SavePreset(&loader, 3));
  EXPECT_EQ(4ul, file.TotalPresets());
}

TEST_F(PresetFileTest, DeletingAnswersFailuresAndKeepsAReadOnlyFileReadOnly) {
  MakeFivePresets();
  zCPresetFile file;
  // Opened read-only, yet the delete below still writes to the file.
  ASSERT_EQ(kErrNone, file.OpenPresetFile(fsp, 0, 0));
  file.SelectPreset(0, 1);
  loader.failDelete = 13;
  // The loader's status 13 becomes kErrFailedCreation. Its resources were already removed, so the
  // preset is gone and the others are renumbered: four remain, and id 0 now holds p1.
  EXPECT_EQ(kErrFailedCreation, file.DeleteSelectedPreset(&loader, nullptr));
  EXPECT_EQ(4ul, file.TotalPresets());
  ASSERT_EQ(kErrNone, file.LoadPreset(&loader, 0));
  EXPECT_EQ("p1", loader.loaded);
  loader.data = "new";
  EXPECT_NE(kErrNone, file.SavePreset(&loader, 7));  // read-only again
}

TEST_F(PresetFileTest, CompactionOnlyBeyondTheThresholdUnlessForced) {
  MakeFivePresets();
  zCPresetFile file;
  ASSERT_EQ(kErrNone, file.OpenPresetFile(fsp, 0, 1));
  // 200,000 bytes of filler are followed by a small resource, so removing the filler later leaves
  // free space in the middle of the file.
  ASSERT_EQ(kErrNone, PutText(&file, "bulk", 0, std::string(200000, 'b')));
  ASSERT_EQ(kErrNone, PutText(&file, "tail", 0, "behind the bulk"));  // so that the freed bulk is not at the end
  file.CloseFile(0, 0);
  ASSERT_EQ(kErrNone, file.OpenPresetFile(fsp, 0, 1));
  ASSERT_TRUE(file.Environment()->RemoveResEntry(CResRef("bulk", 0l, 0)));
  file.CloseFile(0, 1);  // 200,000 free bytes: below the threshold
  unsigned long before = 0, after = 0;
  CFile(fsp).GetFSize(before, 1);
  // The file is still larger than 200,000 bytes, so the unforced close kept the free space.
  EXPECT_GT(before, 200000ul);
  ASSERT_EQ(kErrNone, file.OpenPresetFile(fsp, 0, 1));
  // A first argument of 1 forces compaction, which must bring the file under 100,000 bytes.
  file.CloseFile(1, 1);
  CFile(fsp).GetFSize(after, 1);
  EXPECT_LT(after, 100000ul);
  ASSERT_EQ(kErrNone, file.OpenPresetFile(fsp, 0, 0));
  // All five presets survive compaction.
  EXPECT_EQ(5ul, file.TotalPresets());
}

TEST_F(PresetFileTest, LastFileIsReplacedWholeAndKeptWhenSavingFails) {
  loader.data = "first";
  // LoadSaveLast saves through the loader when its last argument is 0 and loads when it is 1.
  ASSERT_EQ(kErrNone, zCPresetFile::LoadSaveLast(&loader, (char*)"last.qel", 0));
  {
    zCPresetFile file;
    CFileSp last;
    last.Set((folder / "last.qel").c_str(), 0, 0);
    ASSERT_EQ(kErrNone, file.OpenPresetFile(last, 0, 1));
    // A stray data resource at id 5 is put into the last file by hand, so the next save can show
    // that it replaces the whole file rather than adding to it.
    ASSERT_EQ(kErrNone, PutText(&file, zCPresetFile::DataResType(), 5, "stray"));
  }
  loader.data = "second";
  ASSERT_EQ(kErrNone, zCPresetFile::LoadSaveLast(&loader, (char*)"last.qel", 0));
  ASSERT_EQ(kErrNone, zCPresetFile::LoadSaveLast(&loader, (char*)"last.qel", 1));
  EXPECT_EQ("second", loader.loaded);
  {
    zCPresetFile file;
    CFileSp last;
    last.Set((folder / "last.qel").c_str(), 0, 0);
    ASSERT_EQ(kErrNone, file.OpenPresetFile(last, 0, 0));
    // The stray resource is gone after the second save.
    EXPECT_EQ("<none>", GetText(&file, zCPresetFile::DataResType(), 5));
  }
  loader.failSave = 1;
  // A failing loader is answered with kErrFailedCreation. The old last file still loads "second",
  // and no other file is left in the folder.
  EXPECT_EQ(kErrFailedCreation, zCPresetFile::LoadSaveLast(&loader, (char*)"last.qel", 0));
  ASSERT_EQ(kErrNone, zCPresetFile::LoadSaveLast(&loader, (char*)"last.qel", 1));
  EXPECT_EQ("second", loader.loaded);
  EXPECT_EQ((std::vector<std::string>{"last.qel"}), folder.Names());
  // Loading a last file that does not exist answers kErrFileNotFound.
  EXPECT_EQ(kErrFileNotFound, zCPresetFile::LoadSaveLast(&loader, (char*)"other.qel", 1));
}

// The "last" file replaces the old one only when it closed whole: writes that come up short once
// the loader has saved (the tables and the directory are written as the file closes) leave the
// old file as it was, and nothing else behind.
TEST_F(PresetFileTest, ALastFileThatDoesNotCloseWholeKeepsTheOldOne) {
  loader.data = "first";
  ASSERT_EQ(0, zCPresetFile::LoadSaveLast(&loader, (char*)"last.qel", 0));
  // The old file's bytes are kept for an exact comparison afterwards.
  const std::string old = CTestFolder::Read(folder / "last.qel");
  {
    CHalfWrites writes;
    loader.data = "second";
    // The lambda has no captures, so it converts to the plain function pointer that afterSave
    // holds.
    loader.afterSave = [] { CHalfWrites::armed = true; };
    EXPECT_EQ(kErrDiskFull, zCPresetFile::LoadSaveLast(&loader, (char*)"last.qel", 0));
  }
  // Cleared so the load below runs without the hook.
  loader.afterSave = nullptr;
  EXPECT_TRUE(old == CTestFolder::Read(folder / "last.qel"));
  EXPECT_EQ((std::vector<std::string>{"last.qel"}), folder.Names());
  // The old last file still loads "first".
  ASSERT_EQ(0, zCPresetFile::LoadSaveLast(&loader, (char*)"last.qel", 1));
  EXPECT_EQ("first", loader.loaded);
}

// Damaged forms of a preset file (five presets and free blocks left by a removed resource): the
// file cut at its header's and directory's boundaries and halfway, an entry that reaches past the
// file and one whose size has no blocks. Opening for writing refuses what it cannot trust (a
// chain that runs past the end of the file); closing with forced compaction never leaves a larger
// file nor a file beside it, and keeps a file it cannot rebuild.
TEST_F(PresetFileTest, DamagedFilesAreRefusedAndNeverCompactedLarger) {
  MakeFivePresets();
  unsigned long dataEntry = 0;
  {
    zCPresetFile file;
    ASSERT_EQ(0, file.OpenPresetFile(fsp, 0, 1));
    // 5000 bytes of filler with a resource behind them; removing the filler leaves free blocks
    // that forced compaction could reclaim.
    ASSERT_EQ(0, PutText(&file, "bulk", 0, std::string(5000, 'b')));
    ASSERT_EQ(0, PutText(&file, "tail", 0, "behind the bulk"));
    ASSERT_EQ(0, file.CloseFile(0, 0));
    ASSERT_EQ(0, file.OpenPresetFile(fsp, 0, 1));
    ASSERT_TRUE(file.Environment()->RemoveResEntry(CResRef("bulk", 0l, 0)));
    CResEntry row;
    ASSERT_TRUE(file.Environment()->GetResEntry(CResRef(zCPresetFile::DataResType(), 3l, 0), row));
    // DataR of preset 3's data entry selects its slot in the raw directory bytes below.
    dataEntry = row.Reference().DataR();
    ASSERT_EQ(0, file.CloseFile(0, 0));
  }
  const std::string pristine = CTestFolder::Read(folder / "effect.qel");
  const size_t slot = 668 + 12 * dataEntry;  // the directory's slots, 12 bytes each
  // Checks the slot before patching: its first byte is 1 and the big-endian word at offset 4 is 2,
  // so a change in layout fails here rather than patching the wrong bytes.
  ASSERT_EQ(1, pristine[slot]);
  ASSERT_EQ(2ul, CorvixGetBE32_(&pristine[slot + 4]));  // "p3"
  // Returns a copy of the intact bytes with one big-endian 32-bit word overwritten at the given
  // offset.
  auto patched = [&](size_t at, unsigned long word) {
    std::string bytes = pristine;
    CorvixPutBE32_(&bytes[at], word);
    return bytes;
  };
  // For the entry past the file, the slot's word at offset 4 is set to the file's size; for the
  // entry without blocks, the word at offset 8 is set to 0. Only the file cut halfway accepts any
  // non-zero answer.
  struct SCase {
    std::string name;
    std::string bytes;
    long opened;  // -1: any refusal
  } const cases[] = {
      {"intact", pristine, kErrNone},
      {"empty", "", kErrCompositeFileExpected},
      {"cut in the header", pristine.substr(0, 584), kErrCompositeFileExpected},
      {"cut after the directory block", pristine.substr(0, 656), kErrCompositeFileExpected},
      {"cut halfway", pristine.substr(0, pristine.size() / 2), -1},
      // The last block runs past the end: a file to be written to is refused before a write lands
      // on it.
      {"cut by one byte", pristine.substr(0, pristine.size() - 1), kErrDamagedCompositeFile},
      {"an entry past the file", patched(slot + 4, (unsigned long)pristine.size()), kErrDamagedCompositeFile},
      {"an entry without blocks", patched(slot + 8, 0), kErrNone},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(CTestFolder::Write(folder / "effect.qel", c.bytes));
    zCPresetFile file;
    // Opened for writing, the mode in which an untrusted chain must be refused.
    const long opened = file.OpenPresetFile(fsp, 0, 1);
    if (c.opened < 0) {
      EXPECT_NE(0, opened);
    } else {
      EXPECT_EQ(c.opened, opened);
    }
    // Closing with forced compaction answers 0 in every case, including after a refused open.
    EXPECT_EQ(0, file.CloseFile(1, 1));
    const std::string after = CTestFolder::Read(folder / "effect.qel");
    EXPECT_LE(after.size(), c.bytes.size());
    // Only the intact file may change through compaction; every damaged file must be left byte for
    // byte as written.
    if (c.name != "intact") {
      EXPECT_TRUE(after == c.bytes);
    }
    // No temporary or rebuilt file may remain beside it.
    EXPECT_EQ((std::vector<std::string>{"effect.qel"}), folder.Names());
  }
}

}  // namespace
