/*
 * Loads code libraries by name from data-driven folders, keeps each loaded library as a row of a
 * name-keyed table, and hands out the symbols each library registered. A lookup through the
 * fragment system checks the name, then returns the fragment already in the table or builds one.
 * Building makes the fragment's symbol table, finds name.dll in one folder or along the search
 * path within the code folders, loads it and calls its fentry_ export, which fills that table.
 * Releasing goes the other way: the table row is removed, then the fragment is deleted, which
 * calls fexit_, frees the library and empties its table. Link failures go to the application as
 * message texts filled with the fragment's name and, for a loader refusal, its status.
 */
#include "core/runtime/code/Fragment.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/application/Appl.h"
#include "core/runtime/files/File.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/resources/ResourceEnv.h"

// Returned by the text wrappers when the library lacks the export or the export returns null, so
// callers always get a printable string.
const char kFragmentNotAvailable[] = "[not available]";

namespace {

const long kFragClass = 'frag';
const long kProcClass = 'proc';
const long kDataClass = 'data';
const char kNullSymbol[] = "NULL";
const char kLibraryExtension[] = ".dll";
// The shortest reference with two nonempty parts is three characters ("a|b"); the longest is two
// 31-character names and the bar, 31 + 1 + 31 = 63.
const unsigned long kMinReferenceLength = 3;
const unsigned long kMaxReferenceLength = 63;
// Link messages longer than this are cut by FillMessage, which always keeps room for the
// terminator.
const unsigned long kMessageSize = 256;

// The three messages of linking, by their index in "strings_".
enum EFragmentMessage : unsigned long { kMsgLoaderRefused = 1, kMsgLibraryNotFound = 2, kMsgNoSearchPath = 3 };
const char kLoaderRefusedText[] = "Error linking code fragment \"%s\", code %d.";
const char kLibraryNotFoundText[] = "Error while linking the code fragment \"%s\" (library not found).";
const char kNoSearchPathText[] = "Error while linking the code fragment \"%s\" (no search path available).";

// Fills out (size bytes, always terminated) from a message text that may come from a data file:
// only the first "%s" (the fragment's name), the first "%d" (the status, when the message has
// one) and "%%" are replaced; every other character is copied as it stands.
void FillMessage(char* out, unsigned long size, const char* text, const char* name, const long* status) {
  // n counts written characters and every write checks n + 1 < size, so out[n] = 0 always fits.
  // Example: text "Error linking code fragment \"%s\", code %d." with name "net" and status -5
  // gives "Error linking code fragment \"net\", code -5.".
  unsigned long n = 0;
  bool nameDone = false, statusDone = status == nullptr;
  auto put = [&](const char* s) {
    while (*s && n + 1 < size) out[n++] = *s++;
  };
  for (const char* p = text; *p && n + 1 < size; ++p) {
    // A second "%s" or "%d", or a "%d" with no status passed, falls to the last branch and is
    // copied literally; printf-style formatting is never applied to the text itself.
    if (p[0] == '%' && p[1] == 's' && !nameDone) {
      put(name);
      nameDone = true;
      // Skips the conversion letter; the loop's own ++p then moves past it. A '%' as the text's
      // last character meets p[1] == 0 and is copied as it stands.
      ++p;
    } else if (p[0] == '%' && p[1] == 'd' && !statusDone) {
      char number[16];
      std::snprintf(number, sizeof number, "%ld", *status);
      put(number);
      statusDone = true;
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      out[n++] = '%';
      ++p;
    } else {
      out[n++] = *p;
    }
  }
  out[n] = 0;
}

// Does nothing when there is no application; a status is passed only for the loader's refusal,
// whose message carries a code.
void ShowMessage(EFragmentMessage index, const char* builtIn, const char* name, const long* status = nullptr) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return;
  CIxString text(builtIn, index, strings_, nullptr);
  char message[kMessageSize];
  FillMessage(message, sizeof message, text.IxString(), name, status);
  appl->NotifyError(message);
}

// The folders code may be loaded from: the application's folder and the shared data folder
// (the folder of the application's default resource file), each with everything below it.
class CCodeFolders {
 public:
  // Built afresh on each TryFolder, so the folders follow the application's current resolution and
  // resource file. The application folder is "." resolved application-relative; the second comes
  // from the default resource file's path.
  CCodeFolders() : count(0) {
    CAppl* appl = CAppl::Appl();
    if (!appl) return;
    char here[] = ".";
    CFileSp applFolder;
    if (appl->ResolveApplRelative(here, applFolder) == 0) Add(applFolder.Path(), 0);
    if (appl->ResEnv()) Add(appl->ResEnv()->FileSpec().Path(), 1);
  }

  // The path (absolute, as file specifications hold it) lies inside one of the folders.
  bool Contains(const char* path) const {
    for (unsigned i = 0; i < count; ++i) {
      size_t length = std::strlen(roots[i]);
      // A case-insensitive prefix match that must be followed by a backslash, so with root
      // "C:\App\Data" a path under "C:\App\Database" is outside, and so is the bare root itself.
      if (_strnicmp(path, roots[i], length) == 0 && path[length] == '\\') return true;
    }
    return false;
  }

 private:
  // Keeps the folder without its trailing separators (of a file's path: its folder).
  void Add(const char* path, bool isFile) {
    // At most two roots; an empty or missing path adds none.
    if (!path || !*path || count >= 2) return;
    char* root = roots[count];
    std::snprintf(root, CFileSp::kPathSize, "%s", path);
    size_t length = std::strlen(root);
    // A file path is cut back to its last backslash first: "C:\App\Data\main.res" becomes
    // "C:\App\Data\", then, with separators trimmed, "C:\App\Data".
    if (isFile) {
      while (length && root[length - 1] != '\\') --length;
    }
    while (length && (root[length - 1] == '\\' || root[length - 1] == '/')) --length;
    root[length] = 0;
    // A path made only of separators trims to nothing and is not kept.
    if (length) ++count;
  }

  char roots[2][CFileSp::kPathSize];
  unsigned count;
};

// Copies one part of a reference (up to a bar or the end, at most 31 characters).
long CopyReferencePart(const char*& p, char* out) {
  // Leaves p at the bar or end that stopped the copy, for the caller to check and step over; a
  // 31-character part followed by anything but a bar is kErrTooManyEntries, an empty part
  // kErrNotFound. out must hold kNameSize characters.
  unsigned long n = 0;
  while (*p && *p != '|' && n < CFragment::kMaxNameLength) out[n++] = *p++;
  out[n] = 0;
  if (n == 0) return kErrNotFound;
  if (*p && *p != '|') return kErrTooManyEntries;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CFragment

// The part of construction that does not depend on where the library is looked for.
CFragment::CFragment(long& status, const char* fragmentName)
    : module(nullptr),
      name(),
      data(),
      symbols(CSymTabCreation(CSymTabCreation::DefaultSystem(), CDynParms(0, 32)), CSymTabParms()),
      linked(0),
      valid(0) {
  // Runs before either public constructor links anything; their link step runs only when this
  // leaves status 0.
  Construct(status, fragmentName);
}

CFragment::CFragment(long& status, const char* fragmentName, CIxText& searchPath, unsigned char tell)
    : CFragment(status, fragmentName) {
  // A refused name or an invalid symbol table skips linking and leaves valid 0.
  if (!status) status = LinkLibrary(fragmentName, searchPath, tell);
  valid = status == 0;
}

CFragment::CFragment(long& status, const char* fragmentName, const char* folder, unsigned char tell)
    : CFragment(status, fragmentName) {
  if (!status) status = LinkLibrary(fragmentName, folder, tell);
  valid = status == 0;
}

// A fragment whose fentry_ failed stays linked until here.
CFragment::~CFragment() {
  UnlinkLibrary();
  valid = 0;
}

// Status 0 when the symbol table was made and the name is fit to look for.
void CFragment::Construct(long& status, const char* fragmentName) {
  // Stays kErrFailedCreation when the symbol table could not be made; the name is checked only
  // after.
  status = kErrFailedCreation;
  // name was zero-initialized and at most 31 bytes are copied, so it stays terminated; it is
  // copied even when the check below then refuses it.
  if (fragmentName) std::memcpy(name, fragmentName, strnlen(fragmentName, kMaxNameLength));
  if (!symbols.IsValid()) return;
  status = CheckName(fragmentName);
}

long CFragment::CheckName(const char* fragmentName) {
  if (!fragmentName || !*fragmentName) return kErrInvalidParameter;
  // strnlen stops at 32, so any name of 32 or more characters reads as 32 and is refused as too
  // long; 31 is the longest accepted.
  if (strnlen(fragmentName, kNameSize) > kMaxNameLength) return kErrTooManyEntries;
  // A single '.' passes (name "a.b" is fine); only a pair is refused. With the characters below
  // refused too, the name stays one file name within its folder.
  if (std::strstr(fragmentName, "..")) return kErrInvalidParameter;
  for (const char* p = fragmentName; *p; ++p)
    if ((unsigned char)*p < 0x20 || std::strchr("\\/:|*?\"<>", *p)) return kErrInvalidParameter;
  return 0;
}

unsigned char CFragment::IsValid() const {
  // valid is set by the constructors after linking and linked by LoadAndEnter and UnlinkLibrary;
  // all of them and the table must hold.
  return valid && linked && symbols.IsValid();
}

long CFragment::BuildPathName(CFileSp& out, const char* folder, const char* fragmentName) {
  unsigned long folderLength = folder ? (unsigned long)std::strlen(folder) : 0;
  unsigned long nameLength = (unsigned long)std::strlen(fragmentName);
  bool separator = folderLength && folder[folderLength - 1] != '\\';
  // sizeof counts the terminator, hence - 1 for the four characters of ".dll". Example: folder
  // "plugins", name "net": 7 + 1 + 3 + 4 = 15, giving "plugins\net.dll" in a 16-byte block; a
  // folder ending in a backslash gets no second one, and an empty or null folder gives "net.dll".
  unsigned long length = folderLength + (separator ? 1 : 0) + nameLength + sizeof kLibraryExtension - 1;
  CMemBlock block(length + 1, CMemPool::Data());
  if (!block.IsValid()) return kErrOutOfMemory;
  char* path = block.Get();
  std::snprintf(path, length + 1, "%s%s%s%s", folderLength ? folder : "", separator ? "\\" : "", fragmentName,
                kLibraryExtension);
  CAppl* appl = CAppl::Appl();
  // Without an application the path is resolved with no base.
  if (!appl) return CFileSp::ResolveRelativeTo(nullptr, path, out);
  return appl->ResolveApplRelative(path, out);
}

long CFragment::TryFolder(CFileSp& out, const char* folder, const char* fragmentName) {
  long status = BuildPathName(out, folder, fragmentName);
  if (status) return status;
  CCodeFolders code;
  // Checked both before and after ResolveRef: the first passes over folders outside the code
  // folders, the second catches a redirect whose target lies elsewhere.
  if (!code.Contains(out.Path())) return kErrInvalidPath;  // not a place to look for code
  status = out.ResolveRef();
  if (status) return status;
  if (!code.Contains(out.Path())) return kErrPermission;  // a redirect leading code elsewhere
  CFile file(out);
  // The status of Exists is returned as it stands, so a found library gives 0.
  return file.Exists(1);
}

long CFragment::LinkLibrary(const char* fragmentName, CIxText& searchPath, unsigned char tell) {
  // A fragment links at most once; UnlinkLibrary must come before any second link.
  if (linked) return kErrUnexpectedStatus;
  // An empty search path fails with no message, even with tell set.
  if (searchPath.Entries() == 0) return kErrNotFound;
  CFileSp candidate;
  long status = kErrFileNotFound;
  {
    // The text is held while its entries are read; the hold ends before loading, so fentry_ runs
    // with the search path released.
    CIxTxHolder holder(&searchPath, 1);
    if (holder.Result()) return holder.Result();
    // Folders are tried in order and the search stops at the first status other than
    // kErrFileNotFound: a found library, but also kErrPermission or any other failure, which ends
    // it without trying later folders.
    for (unsigned long i = 0; i < searchPath.Entries() && status == kErrFileNotFound; ++i) {
      const char* folder = searchPath.Text(i);
      if (folder == CIxText::kInvalidText) continue;
      status = TryFolder(candidate, folder, fragmentName);
      // A folder outside the code folders counts as one without the library, so the next folder is
      // tried.
      if (status == kErrInvalidPath) status = kErrFileNotFound;
    }
  }
  if (status == kErrFileNotFound) {
    if (tell) ShowMessage(kMsgLibraryNotFound, kLibraryNotFoundText, fragmentName);
    return kErrFileNotFound;
  }
  if (status) return status;
  return LoadAndEnter(candidate, fragmentName);
}

long CFragment::LinkLibrary(const char* fragmentName, const char* folder, unsigned char tell) {
  if (linked) return kErrUnexpectedStatus;
  char platform[CFileSp::kPathSize];
  if (CFileSp::IsUniversalRP(folder)) {
    // A universal path becomes a platform path in the local buffer, which lives until this method
    // returns.
    err_ = CFileSp::ResolveUniversalRP(platform, sizeof platform, folder);
    if (err_) return err_;
    folder = platform;
  }
  CFileSp candidate;
  long status = TryFolder(candidate, folder, fragmentName);
  // Here both cases become kErrFileNotFound, with the message only when tell is set.
  if (status == kErrInvalidPath || status == kErrFileNotFound) {
    if (tell) ShowMessage(kMsgLibraryNotFound, kLibraryNotFoundText, fragmentName);
    return kErrFileNotFound;
  }
  if (status) return status;
  return LoadAndEnter(candidate, fragmentName);
}

// The fragment's own folder comes first for the libraries it imports.
long CFragment::LoadAndEnter(const CFileSp& path, const char* fragmentName) {
  HMODULE library = LoadLibraryExA(path.Path(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) {
    long status = CorvixError_(CorvixWinError_());
    // This message is shown whether or not tell was set.
    ShowMessage(kMsgLoaderRefused, kLoaderRefusedText, fragmentName, &status);
    return status;
  }
  // module and linked are set before fentry_ because fentry_ is found through module; when fentry_
  // fails, its status is returned and the library stays loaded.
  module = library;
  linked = 1;
  return fentry_();
}

long CFragment::UnlinkLibrary() {
  long status = 0;
  if (linked) {
    // The result of fexit_ is not used; only a failing FreeLibrary sets the returned status.
    fexit_();
    if (!FreeLibrary(static_cast<HMODULE>(module))) status = CorvixError_(CorvixWinError_());
    module = nullptr;
    linked = 0;
  }
  // The rows point into the library that is gone.
  if (symbols.IsValid()) symbols.RemoveAllSymbols(1);
  return status;
}

long CFragment::GetInterfaceProc(const char* exportName, char*& procedure) {
  procedure = nullptr;
  if (!module) return kErrNotFound;
  // Exports are looked up by their plain names, such as "fentry_".
  procedure = reinterpret_cast<char*>(GetProcAddress(static_cast<HMODULE>(module), exportName));
  return procedure ? 0 : (long)kErrNotFound;
}

long CFragment::CallEntry(const char* exportName) {
  char* procedure = nullptr;
  if (GetInterfaceProc(exportName, procedure)) return 0;  // a missing export counts as agreeing
  // A fresh CFragmentData per call points at this fragment's data array, so words an export sets
  // persist for later exports; they start at zero from the constructor's initializer.
  CFragmentData fragmentData(this, data);
  return reinterpret_cast<CFragmentEntryProc>(reinterpret_cast<void*>(procedure))(&fragmentData);
}

const char* CFragment::CallText(const char* exportName) {
  char* procedure = nullptr;
  if (GetInterfaceProc(exportName, procedure)) return kFragmentNotAvailable;
  CFragmentData fragmentData(this, data);
  const char* text = reinterpret_cast<CFragmentTextProc>(reinterpret_cast<void*>(procedure))(&fragmentData);
  return text ? text : kFragmentNotAvailable;
}

long CFragment::fentry_() { return CallEntry("fentry_"); }
long CFragment::fexit_() { return CallEntry("fexit_"); }
const char* CFragment::information_() { return CallText("information_"); }
const char* CFragment::author_() { return CallText("author_"); }
const char* CFragment::copyright_() { return CallText("copyright_"); }
const char* CFragment::version_() { return CallText("version_"); }

const char* CFragment::Information() { return information_(); }
const char* CFragment::Author() { return author_(); }
const char* CFragment::Copyright() { return copyright_(); }
const char* CFragment::Version() { return version_(); }

long CFragment::GetProcedure(char*& symbol, const char* symbolName) {
  // Looks in this fragment's own table, which its fentry_ fills; GetProcedure and GetData fix the
  // class to 'proc' and 'data'.
  return symbols.GetSymbol(symbol, symbolName, kProcClass);
}

long CFragment::GetData(char*& symbol, const char* symbolName) {
  return symbols.GetSymbol(symbol, symbolName, kDataClass);
}

long CFragment::GetSymbol(char*& symbol, const char* symbolName, long symbolClass) {
  return symbols.GetSymbol(symbol, symbolName, symbolClass);
}

long CFragment::GetSymbol(char*& symbol, intptr_t& user0, intptr_t& user1, const char* symbolName,
                          long symbolClass) {
  return symbols.GetSymbol(symbol, user0, user1, symbolName, symbolClass);
}

// ---------------------------------------------------------------------------------------------
// CFragmentSys

CFragmentSys::CFragmentSys()
    : CSymbolTable(CSymTabCreation(CSymTabCreation::DefaultSystem(), CDynParms(32, 32)), CSymTabParms()),
      searchPath(nullptr) {}

// The fragments are released whenever the table can be read, also when the search path went
// bad, so that no library stays loaded.
CFragmentSys::~CFragmentSys() {
  if (CSymbolTable::IsValid()) ReleaseAllFragments();
  delete searchPath;
  searchPath = nullptr;
}

unsigned char CFragmentSys::IsValid() const {
  // A null search path keeps the system valid; only a search path that exists but went bad makes
  // it invalid.
  return CSymbolTable::IsValid() && (!searchPath || searchPath->IsValid());
}

long CFragmentSys::SetSearchPath(CResourceEnv& env, const char* textName) {
  CIxText* text = new CIxText(env, textName, kIxNoIndex);
  if (!text) return kErrOutOfMemory;
  long status = text->Result();
  // A failing Result and an invalid text both count as failure; the new text replaces and deletes
  // the old one only after both checks pass.
  if (status == 0 && !text->IsValid()) status = kErrFailedCreation;
  if (status) {
    delete text;
    return status;
  }
  delete searchPath;
  searchPath = text;
  return 0;
}

long CFragmentSys::GetFragment(CFragment*& fragment, const char* fragmentName, const char* folder,
                               unsigned char tell) {
  fragment = nullptr;
  // The name is checked before the table is searched, so a refused name reaches neither the table
  // nor the disk.
  long status = CFragment::CheckName(fragmentName);
  if (status) return status;
  char* symbol = nullptr;
  status = CSymbolTable::GetSymbol(symbol, fragmentName, kFragClass);
  // Once loaded, a fragment comes from the table on every later call; folder and tell matter only
  // for the first load.
  if (status == 0) {
    fragment = reinterpret_cast<CFragment*>(symbol);
    return 0;
  }
  if (status != kErrNotFound) return status;
  // Without a search path nothing is loaded, even when a folder is given, and the message is shown
  // whatever tell says.
  if (!searchPath) {
    ShowMessage(kMsgNoSearchPath, kNoSearchPathText, fragmentName);
    return kErrNotFound;
  }
  CFragment* loaded = folder ? new CFragment(status, fragmentName, folder, tell)
                             : new CFragment(status, fragmentName, *searchPath, tell);
  if (!loaded) return kErrOutOfMemory;
  // The row keeps the fragment pointer under class 'frag'; from here the system owns the fragment
  // and frees it in ReleaseFragment or ReleaseAllFragments.
  if (status == 0) status = AddSymbol(reinterpret_cast<char*>(loaded), fragmentName, kFragClass, 0, 0);
  if (status) {
    // Deleting runs the destructor, which unlinks a library loaded before fentry_ or AddSymbol
    // failed.
    delete loaded;
    return status;
  }
  fragment = loaded;
  return 0;
}

long CFragmentSys::GetSymbol(char*& symbol, intptr_t& user0, intptr_t& user1, const char* fragmentName,
                             const char* symbolName, long symbolClass, unsigned char tell) {
  // Outputs are cleared first, so every failure leaves them null and zero.
  symbol = nullptr;
  user0 = 0;
  user1 = 0;
  CFragment* fragment = nullptr;
  long status = GetFragment(fragment, fragmentName, nullptr, tell);
  if (status) return status;
  return fragment->GetSymbol(symbol, user0, user1, symbolName, symbolClass);
}

long CFragmentSys::GetSymbol(char*& symbol, const char* fragmentName, const char* symbolName, long symbolClass,
                             unsigned char tell) {
  intptr_t user0, user1;
  return GetSymbol(symbol, user0, user1, fragmentName, symbolName, symbolClass, tell);
}

long CFragmentSys::GetProcedure(char*& symbol, const char* fragmentName, const char* symbolName) {
  return GetSymbol(symbol, fragmentName, symbolName, kProcClass, 1);
}

long CFragmentSys::GetData(char*& symbol, const char* fragmentName, const char* symbolName) {
  return GetSymbol(symbol, fragmentName, symbolName, kDataClass, 1);
}

// The row goes before the fragment is deleted, so that its fexit_ finds the system consistent.
long CFragmentSys::ReleaseFragment(const char* fragmentName) {
  unsigned long index;
  // The row is found by name; its class is checked under the hold, and a row of another class
  // gives kErrUnexpectedType with nothing removed.
  long status = Index(fragmentName, index);
  if (status) return status;
  CFragment* fragment;
  {
    CHolder holder(this, 1);
    if (!holder.IsHeld()) return HoldFailure();
    const CSymbolTableEntry* row = Entry(index);
    if (row->Class() != kFragClass) return kErrUnexpectedType;
    fragment = reinterpret_cast<CFragment*>(row->Symbol());
    RemoveEntries(index, 1);
  }
  // The hold has ended here, so the fragment's fexit_ runs with the table free.
  delete fragment;
  return 0;
}

// From the last row to the first. A row of another class (never added by the system) is
// dropped without following its symbol.
long CFragmentSys::ReleaseAllFragments() {
  while (Used() > 0) {
    CSymbolTableEntry row;
    {
      CHolder holder(this, 1);
      if (!holder.IsHeld()) return HoldFailure();
      // The row is copied before RemoveEntries because the entry it came from is removed.
      row = *Entry(Used() - 1);
      RemoveEntries(Used() - 1, 1);
    }
    // Deleting outside the hold lets each fexit_ run with the table free; a failed hold ends the
    // loop with the remaining fragments still loaded.
    if (row.Class() == kFragClass) delete reinterpret_cast<CFragment*>(row.Symbol());
  }
  SetSorted();
  return 0;
}

long CFragmentSys::ParseRef(const char* reference, char* fragment, char* symbol) {
  fragment[0] = 0;
  symbol[0] = 0;
  if (!reference) return kErrInvalidFormat;
  // strnlen reads at most 64 characters, enough to tell a too-long reference without scanning all
  // of it.
  unsigned long length = (unsigned long)strnlen(reference, kMaxReferenceLength + 1);
  if (length < kMinReferenceLength || length > kMaxReferenceLength) return kErrInvalidFormat;
  const char* p = reference;
  // Example: "net|Open" gives "net" and "Open"; "net" alone fails with kErrInvalidFormat for the
  // missing bar, "|Open" with kErrNotFound for the empty part.
  long status = CopyReferencePart(p, fragment);
  if (status == 0 && *p != '|') status = kErrInvalidFormat;
  if (status == 0) {
    ++p;
    status = CopyReferencePart(p, symbol);  // anything after a second bar is ignored
  }
  // On any failure both buffers are emptied, so no half-parsed name reaches the caller.
  if (status) {
    fragment[0] = 0;
    symbol[0] = 0;
  }
  return status;
}

long CFragmentSys::ResolveFromSRT(char*& symbol, const char* reference, long symbolClass, CFragmentSys* system) {
  symbol = nullptr;
  // An empty reference succeeds with no symbol; callers must check symbol for null.
  if (!reference || !*reference) return 0;
  char fragmentName[CFragment::kNameSize], symbolName[CFragment::kNameSize];
  long status = ParseRef(reference, fragmentName, symbolName);
  if (status) return status;
  // "NULL" is recognized before the system is checked, so it resolves even without a fragment
  // system.
  if (std::strcmp(symbolName, kNullSymbol) == 0) return kErrHandled;
  if (!system) return kErrNoFragmentSystem;
  CFragment* fragment = nullptr;
  // Loads with tell set, so a library that cannot be found is reported.
  status = system->GetFragment(fragment, fragmentName, nullptr, 1);
  if (status) return status;
  return fragment->GetSymbol(symbol, symbolName, symbolClass);
}
