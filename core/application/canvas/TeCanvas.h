#pragma once
// CTeCanvas: a window canvas whose window is a system edit control (the class "CTeCanvas", a copy
// of "edit" with its own window procedure that routes the control's messages through the
// framework). It is placed over a user-interface element while the user types into it: set up
// from a "teca" record (plus the "canv" record of the same id or name), it limits the text
// length, maps the editing keys and reports every step to an optional filter, which may inspect,
// change or refuse it, and an optional notify procedure. One text canvas at most is in progress
// (has the keyboard); text canvases belong to a modality level and are suspended and resumed as
// modal loops begin and end.
//
// Text canvases live in a receiver list of the class, served by one gate entry in the
// application's receiver list at priority 16.
//
// "teca" records (276 bytes, big-endian; words at 24, 60, 224, 228 and 240 to 272 swapped):
//   0 'teca' | 4 "0100" | 24 symbol table id | 28 its name (32) | 60 setup procedure text id |
//   64 its name (32) | 128 font face (32; empty: "Arial") | 228 points (0: 8) | 240 alignment
//   (2 centred, 3 right) | 244 text colour | 248 maximum length (at most 32000) | 252 modality
//   level | 256 user data 0..3 | 272 flags (see ETeFlags)
#include "core/application/canvas/Canvas.h"
#include "core/geometry/IntRange.h"
#include "core/runtime/memory/MemBlock.h"

class CIxText;
class CResourceEnv;
class CReceiverData;
class CSubscriber;
class CTeCanvas;

extern QELCORVIX_API const char kCTeCanvasResType[];  // "teca"

// A filter or notify procedure: the canvas, the message and the canvas's data record.
typedef long (*CTeProc)(CTeCanvas* canvas, CCFEntryParms& message, CCFEntryData& data);

class QELCORVIX_API CTeCanvas : public CCanvas {
 public:
  enum : unsigned long { kMaxLength = 32000, kRecordSize = 276, kFaceSize = 32 };
  // Messages to the filter (the message's Value).
  enum ETeFilterMsg : long {
    kTeRead = 0,       // Par0 = the block with the text read out
    kTeSet = 1,        // Par0 = the block with the new text
    kTeInsert = 2,     // Par0 = the block, Par1 = replace-selection flag
    kTeClear = 3,      // Par0 = the force flag
    kTeKey = 4,        // Par0 = the event record
    kTeKeyAgain = 5,   // the same after the built-in keys
    kTeButton = 6,     // Par0 = the event record; Par1 = 0 inside, 0x10001 outside
    kTeHeartbeat = 7,
    kTeRefused = 8     // Par0 = the reason (ETeRefusal)
  };
  enum ETeRefusal : long {
    kTeFull = 0,
    kTeCutToMax = 1,
    kTeCutToRoom = 2,
    kTeCutAtReturn = 3,
    kTeReadOnly = 4,
    kTeExcluded = 5
  };
  // Messages to the notify procedure.
  enum ETeNotifyMsg : long { kTeBegun = 1024, kTeResumed = 1025, kTeSuspended = 1026, kTeEnded = 1027 };
  // Suspension reasons of the canvas itself.
  enum ETeReason : long { kTeReturn = 0, kTeEnd = 1, kTeTab = 2, kTeBackground = 4, kTeEscape = 24 };
  enum ETeFlags : unsigned long {
    kTeLinkTable = 0x1,
    kTeTableByName = 0x2,
    kTeTableSameRef = 0x4,
    kTeSetupProc = 0x8,
    kTeProcByName = 0x10,
    kTeProcSameRef = 0x20,
    kTeFlagReadOnly = 0x40,
    kTeFlagMultiLine = 0x80,
    kTeFlagWordWrap = 0x100,
    kTeFlagVisibleSuspended = 0x200,
    kTeFlagFilterHeart = 0x400,
    kTeFlagHeartSuspended = 0x800,
    kTeFlagNonANSI = 0x1000,
    kTeFlagCanonicalSet = 0x2000,
    kTeFlagNoSpecial = 0x40000000,
    kTeFlagNoClipboard = 0x80000000
  };
  // Answers of the filter for the event messages.
  enum : long { kTeEndEditing = 25 };
  enum : intptr_t { kTeNotConsumed = 0x1, kTeKeepEditing = 0x2, kTeOutside = 0x10001 };

  // Public statics; their short names are part of the class's interface.
  static CTeCanvas* inprogress_;  // the one canvas in progress (has the keyboard), or null
  static CCmFunction* rcf_;       // the receiver list of all text canvases (see Initialize)
  static WNDPROC teorig;          // the window procedure of the system "edit" class (TeProc_)
  static const char tewcls[];     // the window class name, "CTeCanvas"

  CTeCanvas();
  ~CTeCanvas() override;

  // Life cycle.
  long TeBegin(CResourceEnv& env, long id, const char* name, const CiRect* rect);
  long TeEnd();
  long TeResume();
  long TeSuspend(long reason, long answer, unsigned char force);
  long TeRefresh();
  static long TeRefreshCurrent();
  static CTeCanvas* TeCurrent() { return inprogress_; }

  // Text.
  unsigned long TeLength();
  CiRange TeSelection();
  long TeText(CMemBlock*& text);
  long TeTextCopy(CMemBlock& text);
  long TeSetSelection(const CiRange& range, unsigned char scroll);
  long TeScrollSel();
  long TeSelectAll() { return TeSetSelection(CiRange(0, kMaxLength), 1); }
  long TeSelectHome() { return TeSetSelection(CiRange(0, 0), 1); }
  long TeSelectEnd() { return TeSetSelection(CiRange(kMaxLength, kMaxLength), 1); }
  long TeReset() { return TeSet("", 1); }
  long TeSet(const char* text, unsigned char selectAll);
  long TeSet(const CMemBlock& text, unsigned char selectAll);
  long TeSet(CIxText& texts, unsigned long index, unsigned char selectAll);
  long TeSet(CResourceEnv& env, long id, unsigned long index, unsigned char selectAll);
  long TeSet(CResourceEnv& env, const char* name, unsigned long index, unsigned char selectAll);
  long TeInsert(const char* text, unsigned char replaceSelection);
  long TeInsert(const CMemBlock& text, unsigned char replaceSelection);
  long TeInsert(CIxText& texts, unsigned long index, unsigned char replaceSelection);
  long TeInsert(CResourceEnv& env, long id, unsigned long index, unsigned char replaceSelection);
  long TeInsert(CResourceEnv& env, const char* name, unsigned long index, unsigned char replaceSelection);
  long TeCut(unsigned char force);
  long TeCopy();
  long TePaste(unsigned char force);
  long TeClear(unsigned char force);
  unsigned long TeClippedLength(const char* text) const;

  long LinkSymbolReferenceTable(CResourceEnv& env, long id, const char* name);
  long LinkSymbolReferenceTable(CResourceEnv& env, const char* name) { return LinkSymbolReferenceTable(env, 0, name); }

  // State and settings.
  unsigned char TeActive() const { return IsValid() && active; }
  unsigned char TeInProgress() const { return IsValid() && active && inProgress; }
  unsigned char TeResumePending() const { return resumePending; }
  CTeProc TeFilter() const { return filter; }
  void TeSetFilter(CTeProc procedure) { filter = procedure; }
  CTeProc TeNotify() const { return notify; }
  void TeSetNotify(CTeProc procedure) { notify = procedure; }
  intptr_t TeUserData0() const { return data.Data0(); }
  intptr_t TeUserData1() const { return data.Data1(); }
  intptr_t TeUserData2() const { return data.Data2(); }
  intptr_t TeUserData3() const { return data.Data3(); }
  void TeSetUserData0(intptr_t v) { data.SetData0(v); }
  void TeSetUserData1(intptr_t v) { data.SetData1(v); }
  void TeSetUserData2(intptr_t v) { data.SetData2(v); }
  void TeSetUserData3(intptr_t v) { data.SetData3(v); }
  unsigned long TeMaxLength() const { return maxLength; }
  void TeSetMaxLength(unsigned long length) { maxLength = length > kMaxLength ? (unsigned long)kMaxLength : length; }
  unsigned long TeModality() const { return modality; }
  unsigned char TeReadOnly() const { return readOnly; }
  void TeSetReadOnly(unsigned char v) { readOnly = v; }
  unsigned char TeMultiLine() const { return multiLine; }
  unsigned char TeWordWrap() const { return wordWrap; }
  unsigned char TeVisibleSuspended() const { return visibleSuspended; }
  void TeSetVisibleSuspended(unsigned char v) { visibleSuspended = v; }
  unsigned char TeSendFilterHeart() const { return filterHeart; }
  void TeSetSendFilterHeart(unsigned char v) { filterHeart = v; }
  unsigned char TeHeartSuspended() const { return heartSuspended; }
  void TeSetHeartSuspended(unsigned char v) { heartSuspended = v; }
  unsigned char TeNoSpecial() const { return noSpecial; }
  void TeSetNoSpecial(unsigned char v) { noSpecial = v; }
  unsigned char TeNoClipboard() const { return noClipboard; }
  void TeSetNoClipboard(unsigned char v) { noClipboard = v; }
  unsigned char TeNonANSICharacterSet() const { return nonAnsi; }
  unsigned char TeNeedsCanonicalSetMapping() const { return canonicalSet ? 0 : 1; }
  const CImVector& TeTextColor() const { return textColor; }

  // Overrides of the window canvas.
  long HandleButtonDown(CPlatformData* event) override;
  long HandleKeyDown(CPlatformData* event) override;
  long HandleSuspend(CPlatformData* event) override;
  long HandleResume(CPlatformData* event) override;
  long HandlePointer(CPlatformData* event) override;
  long HandleEraseBkgnd(CPlatformData* event) override;
  unsigned char SetBkColor(const CImVector& color) override;
  unsigned char Repaint(const CiRect* area) override;
  unsigned char Resize(const C2iVector& size, unsigned char repaint) override;

  virtual long HandleCtlColor(CPlatformData* event);
  virtual long TeFilter_(CCFEntryParms& message);
  virtual long TeNotify_(CCFEntryParms& message);

  // Key classes of virtual-key codes.
  static bool TeExcludeCode(unsigned long key);
  static bool TeNeutralCode(unsigned long key);
  static bool TePassiveCode(unsigned long key, unsigned long character);
  static bool TeGenerateChar(unsigned long key);

  // The base edit procedure.
  static LRESULT TeProc_(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT TeProc_(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT TeProc_(CPlatformData* event);
  static LRESULT CALLBACK WindowProc_(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // The class list and its gate; the platform layer runs them when it starts and ends.
  static unsigned char Initialize();
  static unsigned char Terminate();
  static unsigned char Register();
  static void Unregister();

  static long TeRCFGate(intptr_t id, const CCFEntryParms* message, CCFEntryData* data);
  static long TeRCFProc(intptr_t canvas, const CCFEntryParms* message, CCFEntryData* data);
  static long Send(long code, CReceiverData& event, unsigned char backwards);
  static long SendSuspend(CReceiverData& event, unsigned long level);
  static long SendResume(CReceiverData& event, unsigned long level);
  static unsigned char IsRCFSubscriber(intptr_t id);
  static unsigned char SubscribeToRCF(intptr_t id, CCFProcedure procedure, long priority);
  static unsigned char RemoveFromRCF(intptr_t id);
  static CCFEntry* RCFIdToEntry(intptr_t id);

  static long Heartbeat(intptr_t canvas, const CCFEntryParms* message, CCFEntryData* data);
  static bool TextCanvasStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument);

 protected:
  long TeBegin_(const unsigned char* record, CResourceEnv& env, long id, const char* name, const CiRect* rect);
  long TeBegin_os(const unsigned char* record, CResourceEnv& env, long id, const char* name, const CiRect* rect);
  long TeEnd_();
  long TeEnd_os();
  long TeResume_os();
  long TeSuspend_os();
  long TeHeartbeat_();

 private:
  long Filter(long value, intptr_t par0 = 0, intptr_t par1 = 0);
  long Refuse(long reason, long answer);
  long Notify(long value, intptr_t par2 = 0, intptr_t par3 = 0);
  long Release_(long status);
  void ResetSettings();
  long KeyShortcut(CPlatformData* event, long answer, bool& handled);
  long SpecialKey(CPlatformData* event, long answer, bool& handled);
  long PassKey(CPlatformData* event, long answer);
  // Texts are read within size bytes (they need not be terminated there).
  long SetText(const char* text, unsigned long size, unsigned char selectAll);
  long InsertText(const char* text, unsigned long size, unsigned char replaceSelection);
  // The indexed-text forms of TeSet and TeInsert: edit (SetText or InsertText) with entry index
  // of texts, or of the indexed text that id or name opens in env.
  typedef long (CTeCanvas::*TextEdit)(const char* text, unsigned long size, unsigned char option);
  long EditWithEntry(TextEdit edit, CIxText& texts, unsigned long index, unsigned char option);
  template <class TKey>
  long EditWithEntry(TextEdit edit, CResourceEnv& env, TKey key, unsigned long index, unsigned char option);
  unsigned long SelectedLength();
  unsigned char HasSelection() { return SelectedLength() != 0; }
  void SetFocusToMenuBar();
  static long SendToLevel(long code, CReceiverData& event, unsigned long level);

  CTeProc filter;
  CTeProc notify;
  CCFEntryData data;
  unsigned long maxLength;
  unsigned long modality;
  HFONT font;
  HBRUSH brush;
  CImVector textColor;
  unsigned char readOnly;
  unsigned char multiLine;
  unsigned char wordWrap;
  unsigned char visibleSuspended;
  unsigned char filterHeart;
  unsigned char heartSuspended;
  unsigned char noSpecial;
  unsigned char noClipboard;
  unsigned char nonAnsi;
  unsigned char canonicalSet;
  unsigned char active;
  unsigned char inProgress;
  unsigned char resumePending;
};
