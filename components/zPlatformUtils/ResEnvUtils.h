#pragma once
// zCResEnvUtils: opens resource files by a name relative to one of the application's folders
// and moves spool blocks into and out of resource files. Every environment it opens is built
// the same way (the core's default format, creator and type, no pool of its own, memory
// recovery through the spool systems' procedure); the caller owns it and deletes it.
#include "components/zPlatformUtils/zPlatformUtils_export.h"
#include "core/runtime/files/File.h"

class CResourceEnv;
class CSubscriber;
class CSuParms;

class ZPLATFORMUTILS_API zCResEnvUtils {
 public:
  // The openers delete what env points to first; a failure leaves env null. folder + name
  // (joined without a separator) relative to the application's folder; name relative to the
  // shared data tree "vexaos\"; name relative to its data folder "vexaos\data\". kErrTooManyEntries
  // when the joined path is longer than a path; kErrUnexpectedStatus without an application.
  static long Create(CResourceEnv*& env, char* const folder, char* const name, CFile::EPermission permission);
  static long CreateVexaOS(CResourceEnv*& env, char* const name, CFile::EPermission permission);
  static long CreateData(CResourceEnv*& env, char* const name, CFile::EPermission permission);

  // Writes the block's contents into env as the resource parms' reference names (a new name
  // gets a fresh identity; the caller's parms stay as they are). kErrDuplicated for an existing
  // resource unless replace is set. The block always goes back to the system it was found in.
  static long AddResource(CResourceEnv* env, CSubscriber* block, const CSuParms& parms, unsigned char replace);
  // Links the block to the resource parms' reference names (the file must stay open while the
  // block is used); with detach the block becomes a private copy in the application's spool
  // environment, and the restore flag of parms is cleared.
  static long LoadResource(CResourceEnv* env, CSubscriber& block, CSuParms& parms, unsigned char detach);

 private:
  virtual void NeverInstantiated() = 0;
  static long Open(CResourceEnv*& env, const CFileSp& fsp, CFile::EPermission permission);
};
