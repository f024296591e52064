#pragma once
// Preset files: any number of named settings (presets) of an effect in one resource file. Every
// preset is the set of resources of several types that share one identity, its number; the
// numbers run from 0 without gaps in the order of the preset list, the "zCPinfo" type table,
// whose User0 words are the selection marks (in memory only: the file always stores 0).
//  zCPresetFile:   opens, creates and closes such a file, keeps the selection, deletes the
//                  selected presets and renumbers the rest, reads and writes single resources
//                  and compacts the file; LoadSaveLast keeps one effect's "last" settings.
//  zCPresetLoader: what a preset holds is read, written and deleted by loaders.
#include "components/zCComponent/zCMem.h"
#include "components/zPlatformUtils/zPlatformUtils_export.h"
#include "core/runtime/files/FileSpec.h"

class CResourceEnv;
class CResTypeTable;
class CSubscriber;
class CSuParms;
class zCPresetFile;

class ZPLATFORMUTILS_API zCPresetLoader : public zCBase {
 public:
  virtual long Load(zCPresetFile* file, long id) = 0;
  virtual long Save(zCPresetFile* file, long id) = 0;
  virtual long Delete(zCPresetFile* file, long id) = 0;
};

class ZPLATFORMUTILS_API zCPresetFile : public zCBase {
 public:
  static const char* Creator() { return presetcreator; }
  static const char* Type() { return presettype; }
  static const char* InfoResType() { return presetinforestype; }
  static const char* PrevImResType() { return presetprevimrestype; }
  static const char* DataResType() { return presetdatarestype; }

  zCPresetFile();
  zCPresetFile(const zCPresetFile&) = delete;
  zCPresetFile& operator=(const zCPresetFile&) = delete;
  // Closes the file without compacting it.
  virtual ~zCPresetFile();

  // Statuses: 0; kErrNotFound without a file or a list; kErrOutOfMemory without memory; otherwise
  // the failing core operation's status (never 0). A file that cannot be opened leaves the object
  // closed.
  long OpenPresetFile(const CFileSp& fsp, unsigned char ignoreOpenFailure, unsigned char forWriting);
  long CreatePresetFile(const CFileSp& fsp, char* const creator, char* const type);
  long CloseFile(unsigned char forceCompaction, unsigned char compact);
  CResourceEnv* Environment() const { return environment; }

  // The selection.
  unsigned long TotalPresets() const;
  unsigned long SelectedPresetAmount() const;
  unsigned char IsSelected(unsigned long index) const;
  // Moves a single selection one row on or back, wrapping; with nothing marked, forward picks
  // the first row and backward the last. kErrNotFound without a list or rows (nothing changes
  // then).
  long SelNextPreset(unsigned char forward, unsigned long& index);
  long FindFirstSelected(unsigned long& index) const;
  long SelectPreset(unsigned long index, unsigned char select);
  long DeSelectAll();
  // Marks the range from the first selected row to index (only index when none is selected
  // before it); later marks stay.
  long SelFromFirstSelected(unsigned long index);

  long LoadPreset(zCPresetLoader* loader, long id);
  long SavePreset(zCPresetLoader* loader, long id);
  // Deletes every selected preset through the loaders (second may be null) and renumbers the
  // rest. The first failure of a loader or of reopening is the answer; the file is opened again
  // in the mode it had before.
  long DeleteSelectedPreset(zCPresetLoader* loader, zCPresetLoader* second);

  // One resource of the file: the block is linked to it (the file must stay open while the
  // block is used), or the block's contents replace it (a failed save keeps the previous data).
  long Load(CSubscriber& block, CSuParms& parms);
  long Save(CSubscriber& block, CSuParms& parms);

  // The one-preset file of that name in the persistent folder (number 0, no preset list): loads
  // it, or replaces it with what the loader saves (a failed save keeps the previous file).
  static long LoadSaveLast(zCPresetLoader* loader, char* const name, unsigned char load);

 protected:
  long UpdateResList();
  static long ClearUser0(CResTypeTable* table);
  // Renumbers every type's resources: the preset at list row j becomes number j, each resource
  // keeping the preset it belongs to (also when a preset lacks a resource of some type).
  long ReorderIDs();
  // Rebuilds the file when its free blocks exceed 512 KB (any, with force); closes it.
  long Optimize(unsigned char force);

 private:
  long Open(const CFileSp& fsp, unsigned char ignoreOpenFailure, unsigned char forWriting, const char* creator,
            const char* type, unsigned char probe);
  void LetGoOfList();
  void CloseEnvironment();
  // Closes without compacting, as CloseFile does, but answers the first failure to write the
  // tables or close the file.
  long CloseWritten();
  long RenumberType(const char* typeName, const long* order, unsigned long presets);

  CResourceEnv* environment;
  CResTypeTable* presetList;

  static const char presetcreator[];
  static const char presettype[];
  static const char presetinforestype[];
  static const char presetprevimrestype[];
  static const char presetdatarestype[];
};
