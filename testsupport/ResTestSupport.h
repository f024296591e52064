#pragma once
// Helpers of the resource tests: an application with a scratch spool environment (and a default
// resource environment when a test sets one), a fixture that makes resource files in a fresh
// folder through the environment's own operations, and raw big-endian byte builders and entry
// patches for the damaged files that those operations would refuse to write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/SpoolSys.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestAppl.h"

class CResTestAppl : public CTestAppl {
 public:
  CResTestAppl() {
    ownSpool = new CSpoolEnv();
    spoolEnv = ownSpool;
  }
  ~CResTestAppl() override {
    resEnv = nullptr;
    spoolEnv = nullptr;
    delete ownSpool;
  }
  void SetResEnv(CResourceEnv* env) { resEnv = env; }
  // Relative paths resolve against this folder (the current folder stays).
  void SetApplFolder(const std::string& folder) { applFolder = folder; }
  long ResolveApplRelative(char* const path, CFileSp& out) override {
    if (applFolder.empty()) return CTestAppl::ResolveApplRelative(path, out);
    return CFileSp::ResolveRelativeTo(applFolder.c_str(), path, out);
  }

 private:
  CSpoolEnv* ownSpool = nullptr;
  std::string applFolder;
};

// Big-endian bytes, built field by field.
class CBeBytes {
 public:
  CBeBytes& U8(unsigned v) {
    bytes.push_back((char)(v & 0xFF));
    return *this;
  }
  CBeBytes& U16(unsigned long v) { return U8((unsigned)(v >> 8)).U8((unsigned)v); }
  CBeBytes& U32(unsigned long v) { return U16(v >> 16).U16(v & 0xFFFF); }
  CBeBytes& F32(float v) { return U32(CorvixBitCast_<unsigned long>(v)); }
  // The text in a field of size bytes, NUL-padded (not terminated when it fills the field).
  CBeBytes& Text(const char* text, size_t size) {
    size_t length = std::strlen(text);
    for (size_t i = 0; i < size; ++i) U8(i < length ? (unsigned char)text[i] : 0);
    return *this;
  }
  CBeBytes& Raw(const std::string& raw) {
    bytes += raw;
    return *this;
  }
  const std::string& Str() const { return bytes; }
  size_t Size() const { return bytes.size(); }

 private:
  std::string bytes;
};

// The 24-byte header of an indexed resource.
inline CBeBytes IxHeader(const char* tag, unsigned platforms, const char* version = "0100") {
  CBeBytes b;
  b.Text(tag, 4).Text(version, 4).Text("", 15).U8(platforms);
  return b;
}

// A text block of the given entries (length, text, NUL, pad to even).
inline std::string IxTextBlock(unsigned platforms, const std::vector<std::string>& texts) {
  CBeBytes b = IxHeader("ixtx", platforms);
  for (const std::string& text : texts) {
    b.U16(text.size()).Raw(text).U8(0);
    if ((text.size() + 1) % 2) b.U8(0);
  }
  return b.Str();
}

// Writes the data of an existing resource (through a plain subscriber with the raw storage
// procedure).
inline bool WriteResource(CResourceEnv* env, const CResRef& ref, const std::string& data) {
  CSubscriber* block = new CSubscriber(CSuCreation(env, (unsigned long)data.size(), 0));
  bool ok = block->IsValid() && block->Subscribe(CSuParms(0, ref));
  if (ok) {
    CHolder holder(block, 1, 1, nullptr, 1);
    ok = holder.IsHeld();
    if (ok && !data.empty()) std::memcpy(block->Get(), data.data(), data.size());
  }
  delete block;
  return ok;
}

// Adds a resource and writes its data.
inline bool PutResource(CResourceEnv* env, const char* type, long identity, const char* name,
                        const std::string& data) {
  CResRef ref(type, identity, 0);
  ref.SetName(name);
  if (!env->AddResEntry(ref)) return false;
  return WriteResource(env, CResRef(type, identity, 0), data);
}

class ResFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.IsValid());
    appl = new CResTestAppl;
    ASSERT_TRUE(appl->IsValid());
    ASSERT_NE(nullptr, appl->SpoolEnv());
    ASSERT_TRUE(appl->SpoolEnv()->IsValid());
  }
  void TearDown() override {
    appl->SetResEnv(nullptr);
    for (size_t i = envs.size(); i-- > 0;) delete envs[i];
    envs.clear();
    delete appl;
  }

  std::string Path(const std::string& name) const { return folder / name; }

  // An environment on a file of the folder; deleted by the fixture unless closed before.
  CResourceEnv* Open(const std::string& name, CFile::EPermission permission = CFile::kPermReadWrite) {
    CFileSp fsp;
    fsp.Set(Path(name).c_str(), 0, 0);
    CResourceEnv* env = new CResourceEnv(fsp, permission, CResourceEnv::DefFormat(), CResourceEnv::DefCreator(),
                                         CResourceEnv::DefType(), nullptr, CSpoolSys::kSortByAccess, 1,
                                         CSpoolSys::MRCFProc, CSpoolSys::kDefaultPriority, 0);
    envs.push_back(env);
    return env;
  }
  void Close(CResourceEnv*& env) {
    for (size_t i = 0; i < envs.size(); ++i)
      if (envs[i] == env) envs.erase(envs.begin() + i);
    delete env;
    env = nullptr;
  }

  static bool Put(CResourceEnv* env, const char* type, long identity, const char* name, const std::string& data) {
    return PutResource(env, type, identity, name, data);
  }
  static bool Write(CResourceEnv* env, const CResRef& ref, const std::string& data) {
    return WriteResource(env, ref, data);
  }

  // Raw access to the entries of a closed composite file.
  std::string EntryBytes(const std::string& name, unsigned long entry) {
    CFileSp fsp;
    fsp.Set(Path(name).c_str(), 0, 0);
    CCmFile file(fsp);
    if (file.Open(CFile::kPermRead, nullptr) != 0) return "<unreadable>";
    std::string bytes(file.EntrySize(entry), '\0');
    if (!bytes.empty() && file.ReadEntry(entry, &bytes[0]) != 0) bytes = "<unreadable>";
    file.Close();
    return bytes;
  }
  long PatchEntry(const std::string& name, unsigned long entry, const std::string& bytes) {
    CFileSp fsp;
    fsp.Set(Path(name).c_str(), 0, 0);
    CCmFile file(fsp);
    long status = file.Open(CFile::kPermReadWrite, nullptr);
    if (status == 0) status = file.AllocateEntry(entry, (unsigned long)bytes.size());
    if (status == 0 && !bytes.empty()) status = file.WriteEntry(entry, bytes.data());
    long closed = file.Close();
    return status ? status : closed;
  }

  CTestFolder folder;
  CResTestAppl* appl = nullptr;
  std::vector<CResourceEnv*> envs;
};
