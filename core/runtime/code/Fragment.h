#pragma once
// Code fragments: dynamic libraries (".dll") that the system loads by name when something first
// asks for one of their symbols.
//  CFragmentData: what every export of a fragment receives: the fragment and its four data words.
//  CFragment:     one loaded library. Its entry export fentry_ registers the procedures and data
//                 it offers, by name and four-character class, in the fragment's symbol table.
//  CFragmentSys:  the fragment system, itself a symbol table whose rows ('frag') are the loaded
//                 fragments; it owns the search path (an indexed text of folders) and resolves
//                 references "fragment|symbol" that resources use to name procedures.
//
// Where code may come from. Fragment names and search paths come from data files, so loading is
// confined:
//  - a fragment name is a bare name of 1 to 31 characters: no '\', '/', ':', '|', no "..", no
//    control characters (else kErrInvalidParameter; 32 characters or more: kErrTooManyEntries);
//  - the code folders are the application's folder (the folder application-relative paths are
//    resolved against, with everything below it) and the shared data folder (the folder of the
//    application's default resource file, with everything below it);
//  - a candidate library whose path, before redirects, lies outside the code folders is not
//    looked at (that folder of the search path is passed over, as an invalid path is);
//  - a candidate whose redirect chain ends outside the code folders is refused: the link fails
//    with kErrPermission and nothing is loaded.
#include <cstdint>

#include "core/runtime/code/SymbolTable.h"
#include "core/qelcorvix_export.h"

class CFileSp;
class CFragment;
class CIxText;
class CResourceEnv;

extern QELCORVIX_API const char kFragmentNotAvailable[];  // "[not available]"

class QELCORVIX_API CFragmentData : public CBaseObject {
 public:
  CFragmentData(CFragment* fragment = nullptr, intptr_t* data = nullptr) : fragment(fragment), data(data) {}
  CFragmentData(const CFragmentData&) = default;
  CFragmentData& operator=(const CFragmentData&) = default;

  CFragment* Fragment() const { return fragment; }
  void SetFragment(CFragment* value) { fragment = value; }
  intptr_t Data0() const { return data[0]; }
  intptr_t Data1() const { return data[1]; }
  intptr_t Data2() const { return data[2]; }
  intptr_t Data3() const { return data[3]; }
  void SetData0(intptr_t value) { data[0] = value; }
  void SetData1(intptr_t value) { data[1] = value; }
  void SetData2(intptr_t value) { data[2] = value; }
  void SetData3(intptr_t value) { data[3] = value; }

 private:
  CFragment* fragment;
  intptr_t* data;  // the fragment's four data words
};

// The exports of a fragment library (undecorated names, all optional).
typedef long (*CFragmentEntryProc)(CFragmentData* data);       // fentry_, fexit_
typedef const char* (*CFragmentTextProc)(CFragmentData* data);  // information_ ... version_

class QELCORVIX_API CFragment : public CBaseObject {
 public:
  enum : unsigned long { kNameSize = 32, kMaxNameLength = kNameSize - 1 };

  // Builds the symbol table, then links the library found along the search path, or in the one
  // folder. status: 0 once linked and fentry_ agreed; kErrFailedCreation when the symbol table is
  // not valid.
  CFragment(long& status, const char* name, CIxText& searchPath, unsigned char tell);
  CFragment(long& status, const char* name, const char* folder, unsigned char tell);
  // Copies end the program through the spool block's copy guard (the symbol table).
  // Calls fexit_, frees the library and empties the symbol table.
  ~CFragment() override;

  unsigned char IsValid() const;
  const char* Name() const { return name; }
  // The text exports, or "[not available]".
  const char* Information();
  const char* Author();
  const char* Copyright();
  const char* Version();
  CSymbolTable& Symbols() { return symbols; }
  intptr_t* Data() { return data; }

  long GetProcedure(char*& symbol, const char* symbolName);
  long GetData(char*& symbol, const char* symbolName);
  long GetSymbol(char*& symbol, const char* symbolName, long symbolClass);
  long GetSymbol(char*& symbol, intptr_t& user0, intptr_t& user1, const char* symbolName, long symbolClass);

  // 0 for a bare fragment name that fits; kErrTooManyEntries when it is too long;
  // kErrInvalidParameter for anything else.
  static long CheckName(const char* name);
  // One folder's candidate library folder\name.dll, confined to the code folders: 0 with out set
  // when the library is there; kErrFileNotFound when it is not; kErrInvalidPath when the folder is
  // not a place to look; kErrPermission when its redirect leads outside the code folders; other
  // statuses are failures. Also used by other loaders of code libraries.
  static long TryFolder(CFileSp& out, const char* folder, const char* fragmentName);

 protected:
  // folder\name.dll (name.dll for an empty folder), made absolute by the application.
  static long BuildPathName(CFileSp& out, const char* folder, const char* fragmentName);
  long LinkLibrary(const char* fragmentName, CIxText& searchPath, unsigned char tell);
  long LinkLibrary(const char* fragmentName, const char* folder, unsigned char tell);
  long UnlinkLibrary();
  long GetInterfaceProc(const char* exportName, char*& procedure);
  long fentry_();
  long fexit_();
  const char* information_();
  const char* author_();
  const char* copyright_();
  const char* version_();

 private:
  void Construct(long& status, const char* fragmentName);
  // Loads the library at path, then calls fentry_.
  long LoadAndEnter(const CFileSp& path, const char* fragmentName);
  long CallEntry(const char* exportName);
  const char* CallText(const char* exportName);
  // What both public constructors do first: the name and the symbol table (see Construct).
  CFragment(long& status, const char* name);

  void* module;  // the loaded library (HMODULE)
  char name[kNameSize];
  intptr_t data[4];
  CSymbolTable symbols;
  unsigned char linked;
  unsigned char valid;
};

class QELCORVIX_API CFragmentSys : public CSymbolTable {
 public:
  CFragmentSys();
  // Copies end the program through the spool block's copy guard.
  // Releases every fragment (fexit_, library freed), then deletes the search path.
  ~CFragmentSys() override;

  unsigned char IsValid() const;
  CIxText* SearchPathA() const { return searchPath; }
  // The indexed text of that name in env becomes the search path; on failure the old one stays.
  long SetSearchPath(CResourceEnv& env, const char* textName);

  // The loaded fragment of that name, loading it on first use (a null folder: the search path).
  long GetFragment(CFragment*& fragment, const char* fragmentName, const char* folder, unsigned char tell);
  long GetProcedure(char*& symbol, const char* fragmentName, const char* symbolName);
  long GetData(char*& symbol, const char* fragmentName, const char* symbolName);
  long GetSymbol(char*& symbol, const char* fragmentName, const char* symbolName, long symbolClass,
                 unsigned char tell);
  long GetSymbol(char*& symbol, intptr_t& user0, intptr_t& user1, const char* fragmentName, const char* symbolName,
                 long symbolClass, unsigned char tell);
  long ReleaseFragment(const char* fragmentName);
  long ReleaseAllFragments();

  // Splits "fragment|symbol" into two buffers of 32 characters.
  static long ParseRef(const char* reference, char* fragment, char* symbol);
  // Resolves one entry of a symbol reference table: kErrHandled for a "NULL" symbol (no procedure),
  // 0 with a null symbol for an empty reference.
  static long ResolveFromSRT(char*& symbol, const char* reference, long symbolClass, CFragmentSys* system);

 private:
  CIxText* searchPath;
};
