/*
 * Implements an editable text canvas on a subclassed system edit control, set up from a "teca"
 * resource record. TeBegin loads the record and links the filter and notify procedures from a
 * symbol table. It then creates the window, font and brush and subscribes to the application
 * heartbeat; TeEnd undoes all of this. The filter is asked before clicks, keys and text edits and
 * may refuse them or end editing, while the notify procedure hears begin, suspend, resume and end.
 * One canvas at a time is in progress, held in inprogress_. The class list rcf_, hooked into the
 * application's receivers by Initialize, routes events to the canvases.
 */
#include "core/application/canvas/TeCanvas.h"

#include <cstring>

#include "core/application/Appl.h"
#include "core/application/IntlSupport.h"
#include "core/application/Platform.h"
#include "core/application/ReceiverData.h"
#include "core/application/canvas/CanvasRecord.h"
#include "core/runtime/code/Fragment.h"
#include "core/runtime/code/PdProc.h"
#include "core/runtime/memory/MemPool.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/status/CorvixSys.h"

// Resource type used both to load records in TeBegin and in the storage form kTecaForm.
const char kCTeCanvasResType[] = "teca";
const char CTeCanvas::tewcls[] = "CTeCanvas";
// The canvas that currently holds editing, or null; TeResume refuses to make a second one current.
CTeCanvas* CTeCanvas::inprogress_ = nullptr;
// Class-wide list of canvas entries; null until Initialize succeeds, and SubscribeToRCF answers 0
// while it is null.
CCmFunction* CTeCanvas::rcf_ = nullptr;
// The system edit class's window procedure, saved by Register; while it is null TeProc_ falls back
// to DefWindowProcA.
WNDPROC CTeCanvas::teorig = nullptr;

namespace {

// Priority of the class list's gate within the application's receiver list.
const long kGatePriority = 16;
// Priority of each canvas's own entry within rcf_.
const long kEntryPriority = 0x3FFFFFFF;
// Growth parameters passed to the CCmFunction that holds rcf_.
const unsigned long kListGrowth = 16;

// The "teca" record.
const unsigned short kTecaSwapped[] = {24, 60, 224, 228, 240, 244, 248, 252, 256, 260, 264, 268, 272};
// Storage form handed to CorvixCanvasRecordStorage_: record size, type and the offsets listed in
// kTecaSwapped.
const CCanvasRecordForm kTecaForm = {CTeCanvas::kRecordSize, kCTeCanvasResType, kTecaSwapped,
                                     sizeof kTecaSwapped / sizeof kTecaSwapped[0]};
// Byte offsets into the record, read by TeBegin_ and TeBegin_os. User data takes four longs, at
// 256, 260, 264 and 268, all of which appear in kTecaSwapped; name fields are kNameSize bytes
// long.
enum : unsigned long {
  kTableId = 24,
  kTableName = 28,
  kProcId = 60,
  kProcName = 64,
  kFaceName = 128,
  kPoints = 228,
  kAlignment = 240,
  kTextColor = 244,
  kMaxLengthField = 248,
  kModalityField = 252,
  kUserData = 256,
  kFlags = 272,
  kNameSize = 32
};
// Point size used when the record stores 0.
const unsigned long kDefaultPoints = 8;
// Alignment values; any other value leaves the control left-aligned.
const unsigned long kAlignCentre = 2, kAlignRight = 3;
// Symbol classes passed to ResolveFromSRT for the notify and filter procedures.
const long kSymbolNotify = 'c_tn';
const long kSymbolFilter = 'c_tf';

unsigned long Min(unsigned long a, unsigned long b) { return a < b ? a : b; }

// The length of a text that may lack its terminator within size bytes.
unsigned long BoundedLength(const char* text, unsigned long size) {
  unsigned long length = 0;
  while (length < size && text[length]) ++length;
  return length;
}

// The filter's answer and words for an event message: the event is consumed (26) unless bit 0 of
// Par1 is set.
long EventAnswer(const CCFEntryParms& message) { return (message.Par1() & CTeCanvas::kTeNotConsumed) ? 0 : (long)kErrHandled; }

}  // namespace

// Starts inactive with defaults, so every setting read later comes from the record in TeBegin_.
CTeCanvas::CTeCanvas()
    : filter(nullptr), notify(nullptr), maxLength(kMaxLength), modality(0), font(nullptr), brush(nullptr),
      textColor(0ul) {
  ResetSettings();
  active = inProgress = resumePending = 0;
}

// Does the work of TeEnd for an active canvas, with the suspension forced so the notify answer
// cannot block it. It then calls TeEnd_os directly. inprogress_ is cleared here whenever it names
// this canvas.
CTeCanvas::~CTeCanvas() {
  if (IsValid() && active) {
    if (inProgress) TeSuspend(kTeEnd, 0, 1);
    Hide();
    if (CAppl::Appl()) CAppl::Appl()->RemoveFromHCF((intptr_t)this);
    Notify(kTeEnded);
    TeEnd_os();
  }
  active = inProgress = resumePending = 0;
  if (inprogress_ == this) inprogress_ = nullptr;
}

// Restores only the settings read from the record. Font, brush and the active and inProgress flags
// are left to the callers.
void CTeCanvas::ResetSettings() {
  maxLength = kMaxLength;
  modality = 0;
  data = CCFEntryData();
  readOnly = multiLine = wordWrap = visibleSuspended = filterHeart = heartSuspended = 0;
  noSpecial = noClipboard = nonAnsi = canonicalSet = 0;
}

// Procedures ----------------------------------------------------------------------------------

long CTeCanvas::TeFilter_(CCFEntryParms& message) { return filter ? filter(this, message, data) : 0; }

// Without a procedure both answer 0, which every caller treats as "go on".
long CTeCanvas::TeNotify_(CCFEntryParms& message) { return notify ? notify(this, message, data) : 0; }

// Filter places its two parameters in Par0 and Par1, while Notify places its parameters in Par2
// and Par3.
long CTeCanvas::Filter(long value, intptr_t par0, intptr_t par1) {
  CCFEntryParms message(0, value, par0, par1, 0, 0);
  return TeFilter_(message);
}

// Only TeSuspend uses the answer, where a non-zero value refuses an unforced suspension.
long CTeCanvas::Notify(long value, intptr_t par2, intptr_t par3) {
  CCFEntryParms message(0, value, 0, 0, par2, par3);
  return TeNotify_(message);
}

// A refused key or edit: the filter hears the reason; its non-zero answer is kept in err_ and
// answered, otherwise a beep and the given answer.
long CTeCanvas::Refuse(long reason, long answer) {
  long status = Filter(kTeRefused, reason);
  if (status) return err_ = status;
  CorvixBeep_();
  return answer;
}

// Life cycle ----------------------------------------------------------------------------------

long CTeCanvas::TeBegin(CResourceEnv& env, long id, const char* name, const CiRect* rect) {
  // A second begin on an active canvas is refused. The record is loaded through TextCanvasStorageP
  // so that the kTecaForm rules apply to it.
  if (IsValid() && active) return kErrInvalidNesting;
  CCanvasRecord record(env);
  long status = record.Load(kCTeCanvasResType, id, name, TextCanvasStorageP, kRecordSize);
  if (status) return status;
  // The result is also kept in err_. Failures after the window exists are released inside TeBegin_
  // through Release_, so nothing is undone here.
  err_ = status = TeBegin_(record.Bytes(), env, id, name, rect);
  if (status) return status;
  active = 1;
  inProgress = resumePending = 0;
  // The heartbeat is keyed by the canvas address; TeEnd and the destructor remove it.
  if (CAppl::Appl()) CAppl::Appl()->SubscribeToHCF((intptr_t)this, Heartbeat);
  Notify(kTeBegun);
  return kErrNone;
}

long CTeCanvas::TeBegin_(const unsigned char* record, CResourceEnv& env, long id, const char* name,
                         const CiRect* rect) {
  // A stored limit above kMaxLength is clamped to kMaxLength; a smaller one is kept as it is.
  maxLength = Min(CorvixGet_<unsigned long>(record + kMaxLengthField), kMaxLength);
  modality = CorvixGet_<unsigned long>(record + kModalityField);
  data.SetData0(CorvixGet_<long>(record + kUserData));
  data.SetData1(CorvixGet_<long>(record + kUserData + 4));
  data.SetData2(CorvixGet_<long>(record + kUserData + 8));
  data.SetData3(CorvixGet_<long>(record + kUserData + 12));
  // Each flag bit becomes a separate 0 or 1 field, used later by key handling, text edits and
  // refresh.
  const unsigned long flags = CorvixGet_<unsigned long>(record + kFlags);
  readOnly = (flags & kTeFlagReadOnly) ? 1 : 0;
  multiLine = (flags & kTeFlagMultiLine) ? 1 : 0;
  wordWrap = (flags & kTeFlagWordWrap) ? 1 : 0;
  visibleSuspended = (flags & kTeFlagVisibleSuspended) ? 1 : 0;
  filterHeart = (flags & kTeFlagFilterHeart) ? 1 : 0;
  heartSuspended = (flags & kTeFlagHeartSuspended) ? 1 : 0;
  nonAnsi = (flags & kTeFlagNonANSI) ? 1 : 0;
  canonicalSet = (flags & kTeFlagCanonicalSet) ? 1 : 0;
  noSpecial = (flags & kTeFlagNoSpecial) ? 1 : 0;
  noClipboard = (flags & kTeFlagNoClipboard) ? 1 : 0;

  // Names in the record need not be terminated.
  char tableName[kNameSize + 1], procName[kNameSize + 1];
  // The buffers hold kNameSize + 1 bytes, so a name that fills its whole field still gets a
  // terminator.
  CorvixRecordText_(record + kTableName, kNameSize, tableName);
  CorvixRecordText_(record + kProcName, kNameSize, procName);
  long status;
  // The table is found by the same id and name as the record, by tableName, or by the id at
  // kTableId. A failure here returns before the window exists, so there is nothing to release.
  if (flags & kTeLinkTable) {
    if (flags & kTeTableSameRef)
      status = LinkSymbolReferenceTable(env, id, name);
    else if (flags & kTeTableByName)
      status = LinkSymbolReferenceTable(env, 0, tableName);
    else
      status = LinkSymbolReferenceTable(env, CorvixGet_<long>(record + kTableId), nullptr);
    if (status) return status;
  }
  // From here on every failure goes through Release_, which destroys the window, font and brush
  // and resets the settings.
  status = TeBegin_os(record, env, id, name, rect);
  if (status) return Release_(status);
  // The setup procedure receives the canvas in Par0 and the resource environment in Par1. The
  // same-reference case uses the name when one is given and the id otherwise.
  if (flags & kTeSetupProc) {
    CCFEntryParms message(0, 0, (intptr_t)this, (intptr_t)&env, 0, 0);
    if (flags & kTeProcSameRef)
      status = name ? CPdProc::call_(env, name, &message) : CPdProc::call_(env, id, &message);
    else if (flags & kTeProcByName)
      status = CPdProc::call_(env, procName, &message);
    else
      status = CPdProc::call_(env, CorvixGet_<long>(record + kProcId), &message);
    if (status) return Release_(status);
  }
  return kErrNone;
}

long CTeCanvas::TeBegin_os(const unsigned char* record, CResourceEnv& env, long id, const char* name,
                           const CiRect* rect) {
  // The control is always a multi-line edit. Single-line behaviour comes from TeClippedLength and
  // from Return handling in SpecialKey. Horizontal autoscroll is added only without word wrap, so
  // that wrapped text breaks at the control's width.
  unsigned long style = kStylePopup | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  if (!wordWrap) style |= ES_AUTOHSCROLL;
  const unsigned long alignment = CorvixGet_<unsigned long>(record + kAlignment);
  if (alignment == kAlignCentre) style |= ES_CENTER;
  if (alignment == kAlignRight) style |= ES_RIGHT;
  // Created with an empty rectangle and not visible; its place comes from SetupFromRes or from
  // rect below.
  Construct_(CiRect(0, 0, 0, 0), 0, (EStyle)style, nullptr, 0, 0, tewcls);
  if (!IsValid()) return kErrFailedCreation;
  // A failed subscription, for example before Initialize, marks the canvas invalid and gives
  // kErrExpansion.
  SetValid(SubscribeToRCF((intptr_t)this, TeRCFProc, kEntryPriority));
  if (!IsValid()) return kErrExpansion;
  // The user-data slot carries the canvas pointer to WindowProc_; TeEnd_os clears it.
  SetWindowLongPtrA(DestWindow(), GWLP_USERDATA, (LONG_PTR)this);

  long status = err_ = CCanvas::SetupFromRes(env, id, name);
  if (status) return status;
  // An explicit rect overrides the resource location, with zero offset and unit scale.
  if (rect) SetLocation(*rect, 0, nullptr, C2Vector(0, 0), C2Vector(1, 1));

  // With 12 points at 96 pixels per inch, MulDiv(12, 96, 72) gives 16, so the height is -16. A
  // negative height asks CreateFontA for character height rather than cell height.
  const unsigned long stored = CorvixGet_<unsigned long>(record + kPoints);
  const unsigned long points = stored ? stored : kDefaultPoints;
  char face[kNameSize + 1];
  CorvixRecordText_(record + kFaceName, kNameSize - 1, face);
  const int height = -MulDiv((int)points, GetDeviceCaps(DrawingDest(), LOGPIXELSY), 72);
  // nonAnsi selects DEFAULT_CHARSET; otherwise the character set comes from CIntlSupport. An empty
  // face name falls back to "Arial".
  const DWORD charSet = nonAnsi ? DEFAULT_CHARSET : CIntlSupport::CharSet();
  font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, charSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH, face[0] ? face : "Arial");
  if (!font) return CorvixError_(CorvixWinError_());
  // The font goes straight to the original edit procedure, with redraw requested.
  TeProc_(WM_SETFONT, (WPARAM)font, TRUE);
  // Background brush handed back for WM_CTLCOLOREDIT by HandleCtlColor and replaced by SetBkColor.
  brush = CreateSolidBrush(BkColor().To());
  if (!brush) return CorvixError_(CorvixWinError_());
  textColor = CImVector(CorvixGet_<unsigned long>(record + kTextColor));
  return kErrNone;
}

// Undoes a partial begin and passes its status through. active is still 0 at this point, so
// nothing else needs reset.
long CTeCanvas::Release_(long status) {
  TeEnd_os();
  ResetSettings();
  return status;
}

// Ending an inactive canvas is not an error. Editing is suspended with force so the notify answer
// cannot keep it. kTeEnded is sent before the window is destroyed.
long CTeCanvas::TeEnd() {
  if (!TeActive()) return kErrNone;
  if (inProgress) TeSuspend(kTeEnd, 0, 1);
  Hide();
  if (CAppl::Appl()) CAppl::Appl()->RemoveFromHCF((intptr_t)this);
  Notify(kTeEnded);
  return TeEnd_();
}

long CTeCanvas::TeEnd_() {
  TeEnd_os();
  ResetSettings();
  active = inProgress = resumePending = 0;
  return kErrNone;
}

// Each step checks what exists, so this also runs after a partial TeBegin_os.
long CTeCanvas::TeEnd_os() {
  if (font) DeleteObject(font);
  if (brush) DeleteObject(brush);
  font = nullptr;
  brush = nullptr;
  if (IsValid()) RemoveFromRCF((intptr_t)this);
  // Messages of the window's destruction no longer reach this canvas.
  if (DestWindow()) SetWindowLongPtrA(DestWindow(), GWLP_USERDATA, 0);
  Destruct_();
  return kErrNone;
}

// There are three outcomes. A canvas already in progress is only refreshed. When the application
// is in front at this canvas's modality, the canvas becomes inprogress_, unless another canvas
// holds that place. Otherwise resumePending is set so that HandleResume tries again later.
long CTeCanvas::TeResume() {
  if (!TeActive()) return kErrUnexpectedStatus;
  if (inProgress) {
    TeRefresh();
    return kErrNone;
  }
  CAppl* appl = CAppl::Appl();
  if (appl && appl->IsFrontProcess() && appl->Modality() == modality) {
    if (inprogress_ && inprogress_ != this) return kErrInvalidNesting;
    Notify(kTeResumed);
    resumePending = 0;
    inProgress = 1;
    inprogress_ = this;
    TeRefresh();
    return kErrNone;
  }
  resumePending = 1;
  TeRefresh();
  return kErrNone;
}

// An idle canvas answers answer unchanged. A non-zero notify answer without force keeps editing
// and is returned. With force editing stops anyway: if notify answers 5 and force is 1, inProgress
// becomes 0 and 5 is returned.
long CTeCanvas::TeSuspend(long reason, long answer, unsigned char force) {
  if (!TeActive()) return kErrUnexpectedStatus;
  if (!inProgress) {
    resumePending = 0;
    TeRefresh();
    return answer;
  }
  long refused = Notify(kTeSuspended, reason, force);
  if (refused && !force) return refused;
  resumePending = 0;
  inProgress = 0;
  if (inprogress_ == this) inprogress_ = nullptr;
  TeRefresh();
  return refused ? refused : answer;
}

// The canvas takes one of three states. In progress, it is shown in front with the caret scrolled
// into view. Suspended with visibleSuspended at the application's modality, it is shown without
// focus. Otherwise it is hidden. A minimized canvas is left as it is.
long CTeCanvas::TeRefresh() {
  if (!TeActive()) return kErrUnexpectedStatus;
  if (Minimized()) return kErrNone;
  CAppl* appl = CAppl::Appl();
  if (inProgress) {
    ToFront();
    Show(1);
    TeResume_os();
  } else if (visibleSuspended && appl && appl->Modality() == modality) {
    ToFront();
    Show(1);
    TeSuspend_os();
  } else {
    TeSuspend_os();
    Hide();
  }
  return kErrNone;
}

// Refreshes whichever canvas is in progress, if any.
long CTeCanvas::TeRefreshCurrent() { return inprogress_ ? inprogress_->TeRefresh() : kErrNone; }

long CTeCanvas::TeResume_os() {
  TeProc_(EM_SCROLLCARET, 0, 0);
  return kErrNone;
}

// Focus moves to the application menu bar so keystrokes stop reaching the control; this is skipped
// while a task switch is under way.
long CTeCanvas::TeSuspend_os() {
  TeProc_(EM_SCROLLCARET, 0, 0);
  SetFocusToMenuBar();
  return kErrNone;
}

void CTeCanvas::SetFocusToMenuBar() {
  CPlatform* platform = Platform_();
  if (platform && !platform->SwitchingTask() && platform->AppMenuBar()) SetFocus(platform->AppMenuBar());
}

// Static heartbeat procedure. The identity is the canvas address given in TeBegin, and only
// messages with value 0 count as beats.
long CTeCanvas::Heartbeat(intptr_t canvas, const CCFEntryParms* message, CCFEntryData*) {
  if (canvas && message && message->Value() == 0) reinterpret_cast<CTeCanvas*>(canvas)->TeHeartbeat_();
  return 0;
}

// Each beat gives focus back to the control while editing. When filterHeart is set, the filter
// hears kTeHeartbeat while editing, or also while suspended if heartSuspended is set, and its
// answer goes to err_.
long CTeCanvas::TeHeartbeat_() {
  if (inProgress && GetFocus() != DestWindow()) SetFocus(DestWindow());
  if (filterHeart && (inProgress || heartSuspended)) err_ = Filter(kTeHeartbeat);
  return kErrNone;
}

// Handlers ------------------------------------------------------------------------------------

long CTeCanvas::HandleButtonDown(CPlatformData* event) {
  // A click inside an idle canvas resumes it, unless another canvas is in progress. The filter
  // then sees the click, with kTeOutside in Par1 when it fell outside. An answer of kTeEndEditing
  // suspends editing with the reason the filter wrote to Par2; any other non-zero answer ends
  // handling here.
  if (!TeActive() || !Visible()) return 0;
  const bool inside = Destination().InOpenR(event->PointerLoc());
  if (!inProgress) {
    if (!inside || (inprogress_ && inprogress_ != this)) return 0;
    long status = TeResume();
    if (status) return err_ = status;
  }
  CCFEntryParms message(0, kTeButton, (intptr_t)event, inside ? 0 : (intptr_t)kTeOutside, 0, 0);
  long answer = TeFilter_(message);
  // Read after the filter ran, so the filter can set kTeNotConsumed in Par1 to leave the event
  // unconsumed.
  const long consumed = EventAnswer(message);
  if (answer == kTeEndEditing) return TeSuspend((long)message.Par2(), consumed, 0);
  if (answer) return consumed;
  if (inside) {
    event->SetResult(TeProc_(event));
    return consumed;
  }
  // An outside click ends editing unless the filter set kTeKeepEditing in Par1.
  if (message.Par1() & kTeKeepEditing) return consumed;
  return TeSuspend((long)message.Par2(), consumed, 0);
}

// The Control shortcuts. On key-down messages the letters are virtual-key codes (upper case);
// on character messages the characters.
long CTeCanvas::KeyShortcut(CPlatformData* event, long answer, bool& handled) {
  // With any of the three modifiers held, the key stops here and never reaches the special-key or
  // edit path; without CommandWasDown the answer is 0. Only V, X, A and C act. noClipboard blocks
  // cut and paste, but not copy or select-all.
  handled = false;
  const bool command = event->CommandWasDown();
  if (!command && !event->ControlWasDown() && !event->OptionWasDown()) return 0;
  handled = true;
  if (!command) return 0;
  unsigned long letter = 0;
  if (event->IsKeyMsg()) {
    letter = event->KeyCode();  // 'a' to 'z' are other keys here (F1 to F11, numeric pad)
  } else if (event->IsCharMsg()) {
    letter = event->CharCode();
    // Lower-case letters map to upper case: 'v' minus ('a' - 'A') gives 'V'.
    if (letter >= 'a' && letter <= 'z') letter -= 'a' - 'A';
  }
  switch (letter) {
    case 'V':
      if (!noClipboard) TePaste(0);
      return answer;
    case 'X':
      if (!noClipboard) TeCut(0);
      return answer;
    case 'A':
      TeSelectAll();
      return answer;
    case 'C':
      TeCopy();
      return answer;
    default:
      return 0;
  }
}

// Tab, Escape and single-line Return end editing with their reasons. Clear and Delete clear the
// selection through TeClear(0), which respects readOnly and does nothing without a selection. End
// and Home move the selection, and F1 is swallowed. Return in a multi-line canvas comes back
// unhandled so the control types it.
long CTeCanvas::SpecialKey(CPlatformData* event, long answer, bool& handled) {
  handled = true;
  switch (event->KeyCode()) {
    case VK_TAB:
      return TeSuspend(kTeTab, answer, 0);
    case VK_CLEAR:
    case VK_DELETE:
      TeClear(0);
      return answer;
    case VK_RETURN:
      if (multiLine) break;
      return TeSuspend(kTeReturn, answer, 0);
    case VK_ESCAPE:
      return TeSuspend(kTeEscape, answer, 0);
    case VK_END:
      TeSelectEnd();
      return answer;
    case VK_HOME:
      TeSelectHome();
      return answer;
    case VK_F1:
      return answer;
    default:
      break;
  }
  handled = false;
  return 0;
}

// The control edits; a key whose character is to follow lets its character message through.
long CTeCanvas::PassKey(CPlatformData* event, long answer) {
  event->SetResult(TeProc_(event));
  // For keys that TeGenerateChar marks as producing a character, SetRemoveWmChar(0) keeps the
  // following character message.
  if (event->IsKeyMsg() && TeGenerateChar(event->KeyCode())) event->SetRemoveWmChar(0);
  return answer;
}

// Only the canvas in progress handles keys, and only for its own window. The filter is asked
// twice: kTeKey before shortcuts and special keys, kTeKeyAgain after. Each time it may end editing
// or consume the key. Then excluded keys are refused, neutral keys pass even when read-only,
// read-only refuses the rest, and the length limit applies.
long CTeCanvas::HandleKeyDown(CPlatformData* event) {
  if (!TeInProgress() || event->Window() != DestWindow()) return 0;
  CCFEntryParms first(0, kTeKey, (intptr_t)event, 0, 0, 0);
  long status = TeFilter_(first);
  long answer = EventAnswer(first);
  if (status == kTeEndEditing) return TeSuspend((long)first.Par2(), answer, 0);
  if (status) return answer;
  bool handled;
  long result = KeyShortcut(event, answer, handled);
  if (handled) return result;
  if (!noSpecial) {
    result = SpecialKey(event, answer, handled);
    if (handled) return result;
  }
  CCFEntryParms second(0, kTeKeyAgain, (intptr_t)event, 0, 0, 0);
  status = TeFilter_(second);
  answer = EventAnswer(second);
  if (status == kTeEndEditing) return TeSuspend((long)second.Par2(), answer, 0);
  if (status) return answer;
  const unsigned long key = event->KeyCode();
  if (TeExcludeCode(key)) return Refuse(kTeExcluded, answer);
  if (TeNeutralCode(key)) return PassKey(event, answer);
  if (readOnly) return Refuse(kTeReadOnly, answer);
  // The selected text is replaced, so it is left out of the count. With maxLength 10, 10
  // characters and 3 selected, 10 - 3 = 7 is below 10 and the key passes. With no selection 10 >=
  // 10, and the key is refused as kTeFull. Passive keys skip this check.
  if (!TePassiveCode(key, event->CharCode()) && TeLength() - Min(SelectedLength(), maxLength) >= maxLength)
    return Refuse(kTeFull, answer);
  return PassKey(event, answer);
}

// Sets the I-beam cursor when the pointer is inside the canvas and no other handler has taken it,
// then marks the pointer handled. The answer is 0 either way.
long CTeCanvas::HandlePointer(CPlatformData* event) {
  CAppl* appl = CAppl::Appl();
  if (!TeActive() || !Visible() || !appl || appl->PointerBusy() || CAppl::PointerHandled(*event)) return 0;
  if (!Local().InOpenR(CorvixDesktopToLocal(event->PointerLoc()))) return 0;
  SetCursor(LoadCursorA(nullptr, (LPCSTR)IDC_IBEAM));
  appl->UnmaskPointer();
  CAppl::SetPointerHandled(*event);
  return 0;
}

// Going to the background forces editing to stop and sets resumePending, so HandleResume restarts
// editing later.
long CTeCanvas::HandleSuspend(CPlatformData*) {
  if (!TeActive()) return 0;
  if (inProgress) {
    TeSuspend(kTeBackground, 0, 1);
    resumePending = 1;
  } else {
    TeRefresh();
  }
  return 0;
}

long CTeCanvas::HandleResume(CPlatformData*) {
  if (!TeActive()) return 0;
  if (resumePending)
    TeResume();
  else
    TeRefresh();
  return 0;
}

// Handles WM_CTLCOLOREDIT for its own window only. It sets the text and background colours on the
// control's DC and answers the brush as the message result.
long CTeCanvas::HandleCtlColor(CPlatformData* event) {
  if (!TeActive() || !Visible() || (HWND)event->LParam() != DestWindow()) return 0;
  HDC dc = (HDC)event->WParam();
  SetTextColor(dc, textColor.To());
  ::SetBkColor(dc, BkColor().To());
  event->SetResult((LONG_PTR)brush);
  return kErrHandled;
}

// The background is always erased: the application's erase option is off for the call.
long CTeCanvas::HandleEraseBkgnd(CPlatformData* event) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return CCanvas::HandleEraseBkgnd(event);
  const unsigned char saved = appl->EraseOpt();
  appl->SetEraseOpt(0);
  long answer = CCanvas::HandleEraseBkgnd(event);
  appl->SetEraseOpt(saved);
  return answer;
}

// Before TeBegin only the base colour changes, since the brush is made in TeBegin_os. The new
// brush is created before the old one is deleted. If creation fails, the old brush stays and 0 is
// answered, although the base colour has already changed.
unsigned char CTeCanvas::SetBkColor(const CImVector& color) {
  CCanvas::SetBkColor(color);
  if (!active) return 1;
  HBRUSH replacement = CreateSolidBrush(color.To());
  if (!replacement) return 0;
  if (brush) DeleteObject(brush);
  brush = replacement;
  return 1;
}

// The control paints itself.
unsigned char CTeCanvas::Repaint(const CiRect*) { return 1; }

// An unchanged size does nothing; after a real resize the caret is scrolled back into view.
unsigned char CTeCanvas::Resize(const C2iVector& size, unsigned char repaint) {
  if (size == Local().Diagonal()) return 1;
  CCanvas::Resize(size, repaint);
  TeScrollSel();
  return 1;
}

// Key classes ---------------------------------------------------------------------------------

bool CTeCanvas::TeExcludeCode(unsigned long key) { return key == VK_TAB || key == VK_ESCAPE || (key >= VK_F1 && key <= VK_F12); }

// Keys that move the caret or act as modifiers without changing text; HandleKeyDown passes them
// even when the canvas is read-only or full.
bool CTeCanvas::TeNeutralCode(unsigned long key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      return true;
    default:
      return false;
  }
}

// Keys that delete or do not add text, so they are exempt from the length limit. The character
// test also catches a backspace character message.
bool CTeCanvas::TePassiveCode(unsigned long key, unsigned long character) {
  return key == VK_BACK || key == VK_CLEAR || key == VK_DELETE || TeNeutralCode(key) || character == VK_BACK;
}

// VK_PRIOR through VK_DOWN cover Page Up, Page Down, End, Home and the arrows, none of which
// produces a character.
bool CTeCanvas::TeGenerateChar(unsigned long key) {
  switch (key) {
    case VK_TAB:
    case VK_CLEAR:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_ESCAPE:
    case VK_DELETE:
      return false;
    default:
      return !(key >= VK_PRIOR && key <= VK_DOWN);
  }
}

// The base edit procedure ---------------------------------------------------------------------

LRESULT CTeCanvas::TeProc_(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Calls the saved edit procedure directly. Messages sent this way skip WindowProc_, so they
  // never loop back into application dispatch.
  return teorig ? CallWindowProcA(teorig, window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

// Without a window the answer is 0.
LRESULT CTeCanvas::TeProc_(UINT message, WPARAM wParam, LPARAM lParam) {
  return DestWindow() ? TeProc_(DestWindow(), message, wParam, lParam) : 0;
}

LRESULT CTeCanvas::TeProc_(CPlatformData* event) {
  LRESULT answer = TeProc_(event->Message(), event->WParam(), event->LParam());
  event->SetResult(answer);
  return answer;
}

// Windows with no canvas in their user data, before TeBegin_os sets it or after TeEnd_os clears
// it, go straight to the edit procedure. Otherwise the application sees the message first through
// SendOS. Cut, paste and clear are rerouted so the filter and read-only rules apply, and copy
// works only with a selection. Paint and undo go straight to the control; the rest go to the
// platform dispatcher.
LRESULT CALLBACK CTeCanvas::WindowProc_(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CTeCanvas* canvas = reinterpret_cast<CTeCanvas*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  CAppl* appl = CAppl::Appl();
  if (!canvas || !appl) return TeProc_(window, message, wParam, lParam);
  CPlatformData record(window, message, wParam, lParam, 0);
  if (appl->SendOS(record)) return record.Result();
  switch (message) {
    case WM_CUT:
      canvas->TeCut(0);
      return 0;
    case WM_PASTE:
      canvas->TePaste(0);
      return 0;
    case WM_CLEAR:
      canvas->TeClear(0);
      return 0;
    case WM_COPY:
      if (canvas->TeActive() && canvas->HasSelection()) TeProc_(window, WM_COPY, 0, 0);
      return 0;
    case WM_PAINT:
    case WM_UNDO:
      return TeProc_(window, message, wParam, lParam);
    default:
      break;
  }
  CPlatform* platform = Platform_();
  if (platform && platform->Dispatcher(record)) return record.Result();
  return TeProc_(record.Window(), record.Message(), record.WParam(), record.LParam());
}

// Text ----------------------------------------------------------------------------------------

unsigned long CTeCanvas::TeLength() {
  // Clamped to maxLength, and 0 while inactive.
  if (!TeActive()) return 0;
  return Min((unsigned long)GetWindowTextLengthA(DestWindow()), maxLength);
}

CiRange CTeCanvas::TeSelection() {
  if (!TeActive()) return CiRange(0, 0);
  DWORD start = 0, end = 0;
  // Both positions from EM_GETSEL are clamped to maxLength.
  TeProc_(EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
  return CiRange((long)Min(start, maxLength), (long)Min(end, maxLength));
}

unsigned long CTeCanvas::SelectedLength() {
  CiRange selection = TeSelection();
  // An empty selection gives 0.
  return selection.high > selection.low ? (unsigned long)(selection.high - selection.low) : 0;
}

long CTeCanvas::TeSetSelection(const CiRange& range, unsigned char scroll) {
  if (!TeActive()) return kErrUnexpectedStatus;
  // A reversed range is rejected before anything changes; scrolling to the caret is optional.
  if (range.high < range.low) return kErrInvalidParameter;
  TeProc_(EM_SETSEL, (WPARAM)range.low, (LPARAM)range.high);
  if (scroll) TeProc_(EM_SCROLLCARET, 0, 0);
  return kErrNone;
}

long CTeCanvas::TeScrollSel() {
  if (!TeActive()) return kErrUnexpectedStatus;
  TeProc_(EM_SCROLLCARET, 0, 0);
  return kErrNone;
}

// A single-line canvas stops at the first carriage return: "ab\r\ncd" gives 2. A multi-line canvas
// counts the whole text.
unsigned long CTeCanvas::TeClippedLength(const char* text) const {
  if (!text) return 0;
  if (multiLine) return (unsigned long)std::strlen(text);
  unsigned long length = 0;
  while (text[length] && text[length] != '\r') ++length;
  return length;
}

// On success the caller owns the block, of TeLength() + 1 bytes from the data pool. On any failure
// text is null and the status is also kept in err_.
long CTeCanvas::TeText(CMemBlock*& text) {
  text = nullptr;
  if (!TeActive()) return kErrUnexpectedStatus;
  const unsigned long length = TeLength();
  text = new CMemBlock(length + 1, CMemPool::Data());
  long status = kErrNone;
  if (!text || !text->IsValid())
    status = kErrOutOfMemory;
  else
    status = TeTextCopy(*text);
  err_ = status;
  if (status) {
    delete text;
    text = nullptr;
  }
  return status;
}

long CTeCanvas::TeTextCopy(CMemBlock& text) {
  if (!TeActive()) return kErrUnexpectedStatus;
  const unsigned long length = (unsigned long)GetWindowTextLengthA(DestWindow());
  // The block must hold the full window text plus its terminator.
  if (!text.Get() || text.Size() < length + 1) return kErrNotEnoughEntries;
  GetWindowTextA(DestWindow(), text.Get(), (int)(length + 1));
  text.Get()[length] = 0;
  // The filter hears kTeRead with the block and may change the copied text in place.
  Filter(kTeRead, (intptr_t)&text);
  return kErrNone;
}

// The filter may change the block: its text is read only within the block.
static const char* BlockText(CMemBlock& block) {
  if (!block.Get() || block.Size() == 0) return "";
  // A block with no terminator inside its size loses its last byte: a 4-byte block "abcd" becomes
  // "abc".
  if (BoundedLength(block.Get(), block.Size()) == block.Size()) block.Get()[block.Size() - 1] = 0;
  return block.Get();
}

// The steps run in order. The length is bounded by size. A single-line canvas is clipped at a
// carriage return, which the filter may refuse with kTeCutAtReturn. The text is capped at
// maxLength, which it may refuse with kTeCutToMax. Finally kTeSet may change or refuse the block.
// For example, with maxLength 5, "hello world" becomes "hello".
long CTeCanvas::SetText(const char* text, unsigned long size, unsigned char selectAll) {
  if (!TeActive()) return kErrUnexpectedStatus;
  if (!text) return kErrInvalidParameter;
  const unsigned long full = BoundedLength(text, size);
  unsigned long length = multiLine ? full : Min(TeClippedLength(text), full);
  long status;
  if (length != full && (status = Filter(kTeRefused, kTeCutAtReturn)) != 0) return status;
  if (length > maxLength) {
    length = maxLength;
    if ((status = Filter(kTeRefused, kTeCutToMax)) != 0) return status;
  }
  CMemBlock block(length + 1, CMemPool::Data());
  if (!block.IsValid()) return kErrOutOfMemory;
  std::memcpy(block.Get(), text, length);
  block.Get()[length] = 0;
  if ((status = Filter(kTeSet, (intptr_t)&block)) != 0) return status;
  SetWindowTextA(DestWindow(), BlockText(block));
  return selectAll ? TeSelectAll() : TeScrollSel();
}

// room is maxLength minus the text kept after the insert. With maxLength 10, 8 characters and 3 of
// them selected and replaced, kept is 5 and room is 5. Inserting "abcdefg" then becomes "abcde",
// after kTeCutToRoom is accepted and a beep.
long CTeCanvas::InsertText(const char* text, unsigned long size, unsigned char replaceSelection) {
  if (!TeActive()) return kErrUnexpectedStatus;
  if (!text) return kErrInvalidParameter;
  const unsigned long full = BoundedLength(text, size);
  unsigned long length = multiLine ? full : Min(TeClippedLength(text), full);
  long status;
  if (length != full && (status = Filter(kTeRefused, kTeCutAtReturn)) != 0) return status;
  const unsigned long kept = TeLength() - (replaceSelection ? Min(SelectedLength(), TeLength()) : 0);
  const unsigned long room = kept < maxLength ? maxLength - kept : 0;
  if (length > room) {
    length = room;
    if ((status = Filter(kTeRefused, kTeCutToRoom)) != 0) return status;
    CorvixBeep_();
  }
  CMemBlock block(length + 1, CMemPool::Data());
  if (!block.IsValid()) return kErrOutOfMemory;
  std::memcpy(block.Get(), text, length);
  block.Get()[length] = 0;
  if ((status = Filter(kTeInsert, (intptr_t)&block, replaceSelection)) != 0) return status;
  // The filter may have changed the block, so the text is clipped again. If the filter made it
  // longer than room, kErrTooManyEntries is answered and nothing is inserted.
  char* inserted = const_cast<char*>(BlockText(block));
  const unsigned long clipped = TeClippedLength(inserted);
  if (clipped > room) return kErrTooManyEntries;
  inserted[clipped] = 0;
  // Clearing with force skips the read-only check, although the kTeClear filter still hears it.
  // EM_REPLACESEL with FALSE makes the insertion not undoable.
  if (replaceSelection && HasSelection()) TeClear(1);
  TeProc_(EM_REPLACESEL, FALSE, (LPARAM)inserted);
  return TeScrollSel();
}

namespace {
// Size passed for plain C strings, so BoundedLength stops only at the terminator.
const unsigned long kUnbounded = 0xFFFFFFFFul;
}

// The holder's result must be 0 before texts.Text(index) is read. The entry is passed to the given
// member with an unbounded size.
long CTeCanvas::EditWithEntry(TextEdit edit, CIxText& texts, unsigned long index, unsigned char option) {
  CIxTxHolder holder(&texts, 1);
  if (holder.Result()) return holder.Result();
  return (this->*edit)(texts.Text(index), kUnbounded, option);
}

// Builds the indexed text from an id or a name. An invalid text answers its own result.
template <class TKey>
long CTeCanvas::EditWithEntry(TextEdit edit, CResourceEnv& env, TKey key, unsigned long index, unsigned char option) {
  CIxText texts(env, key, kIxNoIndex);
  return texts.IsValid() ? EditWithEntry(edit, texts, index, option) : texts.Result();
}

long CTeCanvas::TeSet(const char* text, unsigned char selectAll) { return SetText(text, kUnbounded, selectAll); }

// The block's size bounds the read, so a block without a terminator is still read within its
// bytes.
long CTeCanvas::TeSet(const CMemBlock& text, unsigned char selectAll) {
  return SetText(text.Get(), text.Size(), selectAll);
}

long CTeCanvas::TeSet(CIxText& texts, unsigned long index, unsigned char selectAll) {
  return EditWithEntry(&CTeCanvas::SetText, texts, index, selectAll);
}

long CTeCanvas::TeSet(CResourceEnv& env, long id, unsigned long index, unsigned char selectAll) {
  return EditWithEntry(&CTeCanvas::SetText, env, id, index, selectAll);
}

long CTeCanvas::TeSet(CResourceEnv& env, const char* name, unsigned long index, unsigned char selectAll) {
  return EditWithEntry(&CTeCanvas::SetText, env, name, index, selectAll);
}

long CTeCanvas::TeInsert(const char* text, unsigned char replaceSelection) {
  return InsertText(text, kUnbounded, replaceSelection);
}

long CTeCanvas::TeInsert(const CMemBlock& text, unsigned char replaceSelection) {
  return InsertText(text.Get(), text.Size(), replaceSelection);
}

long CTeCanvas::TeInsert(CIxText& texts, unsigned long index, unsigned char replaceSelection) {
  return EditWithEntry(&CTeCanvas::InsertText, texts, index, replaceSelection);
}

long CTeCanvas::TeInsert(CResourceEnv& env, long id, unsigned long index, unsigned char replaceSelection) {
  return EditWithEntry(&CTeCanvas::InsertText, env, id, index, replaceSelection);
}

long CTeCanvas::TeInsert(CResourceEnv& env, const char* name, unsigned long index, unsigned char replaceSelection) {
  return EditWithEntry(&CTeCanvas::InsertText, env, name, index, replaceSelection);
}

// Without a selection nothing happens. Read-only refuses unless force is set. The kTeClear filter
// hears force and may veto. WM_CLEAR then goes straight to the control, so it does not come back
// through WindowProc_.
long CTeCanvas::TeClear(unsigned char force) {
  if (!TeActive()) return kErrUnexpectedStatus;
  if (!HasSelection()) return kErrNone;
  if (readOnly && !force) return Refuse(kTeReadOnly, kErrNone);
  long status = Filter(kTeClear, force);
  if (status) return status;
  TeProc_(WM_CLEAR, 0, 0);
  return kErrNone;
}

long CTeCanvas::TeCut(unsigned char force) {
  if (!TeActive()) return kErrUnexpectedStatus;
  if (!HasSelection()) return kErrNone;
  if (readOnly && !force) return Refuse(kTeReadOnly, kErrNone);
  // The copy happens before the clear, so if the filter vetoes the clear, the text stays both in
  // the control and on the clipboard.
  TeProc_(WM_COPY, 0, 0);
  return TeClear(force);
}

// Copy is allowed on a read-only canvas.
long CTeCanvas::TeCopy() {
  if (!TeActive()) return kErrUnexpectedStatus;
  if (HasSelection()) TeProc_(WM_COPY, 0, 0);
  return kErrNone;
}

// Clipboard text comes from other programs: it is read only within its global block.
long CTeCanvas::TePaste(unsigned char force) {
  if (!TeActive()) return kErrUnexpectedStatus;
  if (readOnly && !force) return Refuse(kTeReadOnly, kErrNone);
  // Once opened, the clipboard is closed on every path below.
  if (!OpenClipboard(DestWindow())) return CorvixError_(CorvixWinError_());
  CMemBlock* copy = nullptr;
  HANDLE handle = GetClipboardData(CF_TEXT);
  const char* text = handle ? static_cast<const char*>(GlobalLock(handle)) : nullptr;
  if (text) {
    // The global block's size bounds the length, in case the text has no terminator.
    const unsigned long length = BoundedLength(text, (unsigned long)GlobalSize(handle));
    if (length) copy = new CMemBlock(length + 1, CMemPool::Data());
    if (copy && copy->IsValid()) {
      std::memcpy(copy->Get(), text, length);
      copy->Get()[length] = 0;
    }
    GlobalUnlock(handle);
  }
  CloseClipboard();
  // The text goes through InsertText and replaces the selection, so the filter, single-line
  // clipping and length limit all apply. An empty or non-text clipboard answers kErrNone.
  long status = copy && copy->IsValid() ? InsertText(copy->Get(), copy->Size(), 1) : (long)kErrNone;
  delete copy;
  return status;
}

// Symbol table ----------------------------------------------------------------------------------

namespace {
// 26 (a "NULL" entry) clears the procedure; a resolved symbol replaces it.
long ResolveProc(const char* reference, long symbolClass, CFragmentSys* system, CTeProc& procedure) {
  char* symbol = nullptr;
  long status = CFragmentSys::ResolveFromSRT(symbol, reference, symbolClass, system);
  if (status == kErrHandled) {
    procedure = nullptr;
    return kErrNone;
  }
  if (status) return status;
  // A success with no symbol leaves the procedure unchanged.
  if (symbol) procedure = reinterpret_cast<CTeProc>(symbol);
  return kErrNone;
}
}  // namespace

// Entry 1 links the notify procedure and entry 0 the filter. A table with one entry sets only the
// filter, and missing entries leave the procedures as they were. Without a fragment system the
// link fails.
long CTeCanvas::LinkSymbolReferenceTable(CResourceEnv& env, long id, const char* name) {
  CFragmentSys* system = CAppl::Appl() ? CAppl::Appl()->FragmentSys() : nullptr;
  if (!system) return kErrNoFragmentSystem;
  CIxText table(env, id, name, kIxNoIndex);
  if (!table.IsValid()) return table.Result() ? table.Result() : (long)kErrUnexpectedStatus;
  CIxTxHolder holder(&table, 1);
  if (holder.Result()) return holder.Result();
  long status;
  if (table.Entries() >= 2 && (status = ResolveProc(table.Text(1), kSymbolNotify, system, notify)) != 0) return status;
  if (table.Entries() >= 1 && (status = ResolveProc(table.Text(0), kSymbolFilter, system, filter)) != 0) return status;
  return kErrNone;
}

// Storage callback passed to record loading; it applies kTecaForm through the shared canvas record
// storage.
bool CTeCanvas::TextCanvasStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixCanvasRecordStorage_(kTecaForm, block, message, argument);
}

// Class list and gate -------------------------------------------------------------------------

unsigned char CTeCanvas::Register() {
  // Copies the system "edit" class, looking first in the application instance and then in the
  // system. It saves the original procedure in teorig and registers the copy as tewcls, with
  // WindowProc_, its own DC and an I-beam cursor.
  WNDCLASSA description = {};
  if (!GetClassInfoA(AppInstance_(), "edit", &description) && !GetClassInfoA(nullptr, "edit", &description)) return 0;
  teorig = description.lpfnWndProc;
  description.style |= CS_OWNDC | CS_BYTEALIGNCLIENT;
  description.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_IBEAM);
  description.lpfnWndProc = WindowProc_;
  description.hInstance = AppInstance_();
  description.lpszMenuName = nullptr;
  description.lpszClassName = tewcls;
  return RegisterClass_(description);
}

void CTeCanvas::Unregister() { UnregisterClassA(tewcls, AppInstance_()); }

// Initializing again terminates first. The gate is subscribed to the application at kGatePriority.
// On failure rcf_ stays null, so each later TeBegin_os fails with kErrExpansion.
unsigned char CTeCanvas::Initialize() {
  if (rcf_) Terminate();
  CAppl* appl = CAppl::Appl();
  rcf_ = new CCmFunction(CDynParms(kListGrowth, kListGrowth));
  if (rcf_ && rcf_->IsValid() && appl) return appl->SubscribeToRCF((intptr_t)rcf_, TeRCFGate, kGatePriority);
  delete rcf_;
  rcf_ = nullptr;
  return 0;
}

// Clears inprogress_ without suspending the canvas it names.
unsigned char CTeCanvas::Terminate() {
  if (rcf_ && CAppl::Appl()) CAppl::Appl()->RemoveFromRCF((intptr_t)rcf_);
  delete rcf_;
  rcf_ = nullptr;
  inprogress_ = nullptr;
  return 1;
}

unsigned char CTeCanvas::IsRCFSubscriber(intptr_t id) { return RCFIdToEntry(id) ? 1 : 0; }

// Entries are keyed by identity, which for a canvas is its address.
unsigned char CTeCanvas::SubscribeToRCF(intptr_t id, CCFProcedure procedure, long priority) {
  if (!rcf_) return 0;
  CCFEntry entry(id, procedure, priority, 0);
  return rcf_->AddMember(&entry);
}

unsigned char CTeCanvas::RemoveFromRCF(intptr_t id) {
  if (!rcf_) return 0;
  CCFEntry entry(id, nullptr, 0, 0);
  return rcf_->RemoveMember(&entry);
}

CCFEntry* CTeCanvas::RCFIdToEntry(intptr_t id) { return rcf_ ? rcf_->IdToEntry(id) : nullptr; }

// Par0 carries the receiver event. Suspend and resume go only to canvases at the application's
// modality. A modality change suspends the canvases at the old level, given in Message0, then
// resumes those at the current one. Everything else goes to Send in the direction of the
// application's receiver list.
long CTeCanvas::TeRCFGate(intptr_t, const CCFEntryParms* message, CCFEntryData*) {
  CAppl* appl = CAppl::Appl();
  if (!message || !message->Par0() || !appl) return 0;
  CReceiverData& event = *reinterpret_cast<CReceiverData*>(message->Par0());
  switch (message->Value()) {
    case kEvSuspend:
      return SendSuspend(event, appl->Modality());
    case kEvResume:
      return SendResume(event, appl->Modality());
    case kEvModality:
      SendSuspend(event, (unsigned long)event.Message0());
      return SendResume(event, appl->Modality());
    default:
      return Send(message->Value(), event, appl->ReceiversCF().Backwards());
  }
}

// Clicks and WM_CTLCOLOREDIT are handled by the canvas; every other message goes to the base
// canvas procedure.
long CTeCanvas::TeRCFProc(intptr_t identity, const CCFEntryParms* message, CCFEntryData* data) {
  CTeCanvas* canvas = reinterpret_cast<CTeCanvas*>(identity);
  if (!canvas || !message || !message->Par0()) return 0;
  CPlatformData* event = reinterpret_cast<CPlatformData*>(message->Par0());
  switch (message->Value()) {
    case kEvButtonDown:
      return canvas->HandleButtonDown(event);
    case kEvWindowMessage + WM_CTLCOLOREDIT:
      return canvas->HandleCtlColor(event);
    default:
      return CCanvas::RCFProc(identity, message, data);
  }
}

namespace {

// The identities of the class list when a send starts: an entry removed during the send is not
// called afterwards, and no other entry is skipped or called twice.
class CListSnapshot {
 public:
  // If the ids cannot be allocated, count stays 0 and a send reaches no one.
  explicit CListSnapshot(CCmFunction* list) : ids(CMemPool::Data(), list ? list->Count() : 0), count(0) {
    if (!list || !ids.GetT()) return;
    count = list->Count();
    for (unsigned long i = 0; i < count; ++i) ids.GetT()[i] = list->Entry(i)->Identity();
  }
  unsigned long Count() const { return count; }
  intptr_t Id(unsigned long i) const { return ids.GetT()[i]; }

 private:
  CMemBlockT<intptr_t> ids;
  unsigned long count;
};

// Looks the id up again at call time, so an entry removed during a send answers 0.
long CallEntry(intptr_t id, const CCFEntryParms& message) {
  CCFEntry* entry = CTeCanvas::RCFIdToEntry(id);
  return entry ? CCmFunction::Execute(entry, &message) : 0;
}

}  // namespace

// The first non-zero answer stops the send. The in-progress canvas is called first going forwards
// and last going backwards; the others keep list order. With A, B, C and B in progress, forwards
// calls B, A, C and backwards calls A, C, B.
long CTeCanvas::Send(long code, CReceiverData& event, unsigned char backwards) {
  CListSnapshot list(rcf_);
  const CCFEntryParms message(0, code, (intptr_t)&event, 0, 0, 0);
  // inprogress_ counts only while it is still in the class list.
  const intptr_t current = inprogress_ && IsRCFSubscriber((intptr_t)inprogress_) ? (intptr_t)inprogress_ : 0;
  long answer;
  if (current && !backwards && (answer = CallEntry(current, message)) != 0) return answer;
  for (unsigned long i = 0; i < list.Count(); ++i) {
    if (list.Id(i) == current) continue;
    if ((answer = CallEntry(list.Id(i), message)) != 0) return answer;
  }
  return current && backwards ? CallEntry(current, message) : 0;
}

// Calls only the canvases whose modality equals level, skipping any removed during the send; each
// identity in rcf_ is read as a canvas.
long CTeCanvas::SendToLevel(long code, CReceiverData& event, unsigned long level) {
  CListSnapshot list(rcf_);
  const CCFEntryParms message(0, code, (intptr_t)&event, 0, 0, 0);
  for (unsigned long i = 0; i < list.Count(); ++i) {
    CCFEntry* entry = RCFIdToEntry(list.Id(i));
    if (!entry || reinterpret_cast<CTeCanvas*>(list.Id(i))->modality != level) continue;
    long answer = CCmFunction::Execute(entry, &message);
    if (answer) return answer;
  }
  return 0;
}

long CTeCanvas::SendSuspend(CReceiverData& event, unsigned long level) { return SendToLevel(kEvSuspend, event, level); }

long CTeCanvas::SendResume(CReceiverData& event, unsigned long level) { return SendToLevel(kEvResume, event, level); }
