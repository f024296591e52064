// uicore as a code fragment: fentry_ registers the element procedures that resources name
// ("uicore|<procedure>"), in a fixed order, each under its symbol kind.
#include "core/runtime/code/Fragment.h"
#include "uicore/UICoreFragment.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/procs/DiElement.h"

namespace {

// Turns a procedure of any signature into the untyped address the table stores, so button, key,
// heartbeat, render and pointer procedures share one field.
template <class TProc>
void* Address(TProc proc) {
  return reinterpret_cast<void*>(proc);
}

// Registration runs in this order and a failing entry stops it, so only the entries above it are
// added. The last field is the symbol kind from the header's list; the two zCDiElement procedures
// sit among the canvas's own.
const zCUIFragmentEntry kEntries[] = {
    {Address(zCUICanvas::LocalNotifyButton), "LocalNotifyButton", 'e_bu'},
    {Address(zCUICanvas::GlobalNotifyButton), "GlobalNotifyButton", 'e_bu'},
    {Address(zCUICanvas::HTrackVirtual), "HTrackVirtual", 'e_bu'},
    {Address(zCUICanvas::VTrackVirtual), "VTrackVirtual", 'e_bu'},
    {Address(zCUICanvas::HVTrackVirtual), "HVTrackVirtual", 'e_bu'},
    {Address(zCUICanvas::DragButton), "DragButton", 'e_bu'},
    {Address(zCUICanvas::ImButton), "ImButton", 'e_bu'},
    {Address(zCUICanvas::ImOKKey), "ImOKKey", 'e_ke'},
    {Address(zCUICanvas::ImCancelKey), "ImCancelKey", 'e_ke'},
    {Address(zCUICanvas::IxIm1Button), "IxIm1Button", 'e_bu'},
    {Address(zCUICanvas::IxIm1OKKey), "IxIm1OKKey", 'e_ke'},
    {Address(zCUICanvas::IxIm1CancelKey), "IxIm1CancelKey", 'e_ke'},
    {Address(zCUICanvas::IxIm2Button), "IxIm2Button", 'e_bu'},
    {Address(zCUICanvas::IxIm2OKKey), "IxIm2OKKey", 'e_ke'},
    {Address(zCUICanvas::IxIm2CancelKey), "IxIm2CancelKey", 'e_ke'},
    {Address(zCUICanvas::ImFadeHB), "ImFadeHB", 'e_he'},
    {Address(zCUICanvas::IxIm1BlendHB), "IxIm1BlendHB", 'e_he'},
    {Address(zCUICanvas::IxIm2BlendHB), "IxIm2BlendHB", 'e_he'},
    {Address(zCUICanvas::IxImColorPickerButton), "IxImColorPickerButton", 'e_bu'},
    {Address(zCUICanvas::ShowLinkButton), "ShowLinkButton", 'e_bu'},
    {Address(zCDiElement::SubPixelXButton), "SubPixelXButton", 'e_bu'},
    {Address(zCDiElement::SubPixelYButton), "SubPixelYButton", 'e_bu'},
    {Address(zCUICanvas::PopupButton), "PopupButton", 'e_bu'},
    {Address(zCUICanvas::TxOpacityHB), "TxOpacityHB", 'e_he'},
    {Address(zCUICanvas::IxTxToggleButton), "IxTxToggleButton", 'e_bu'},
    {Address(zCUICanvas::DiAngleButton), "DiAngleButton", 'e_bu'},
    {Address(zCUICanvas::PanelShadowRender), "PanelShadowRender", 'e_rn'},
    {Address(zCUICanvas::PanelRender), "PanelRender", 'e_rn'},
    {Address(zCUICanvas::BufferedDragButton), "BufferedDragButton", 'e_bu'},
    {Address(zCUICanvas::DefMemdotButton), "DefMemdotButton", 'e_bu'},
    {Address(zCUICanvas::MemdotButton), "MemdotButton", 'e_bu'},
    {Address(zCUICanvas::WhiteOutRender), "WhiteOutRender", 'e_rn'},
    {Address(zCUICanvas::KillerPointerProc), "KillerPointerProc", 'e_po'},
};

}  // namespace

const zCUIFragmentEntry* zCUIFragmentEntries(unsigned long& count) {
  // The count comes from the array's size (33 entries), so an entry added to the table needs no
  // other change.
  count = sizeof kEntries / sizeof kEntries[0];
  return kEntries;
}

// Answers 0 when every entry was added, or the first nonzero status of AddSymbol; entries added
// before a failure stay in the table, since nothing here removes them.
long zCUIRegisterProcedures(CSymbolTable& symbols) {
  unsigned long count = 0;
  const zCUIFragmentEntry* entries = zCUIFragmentEntries(count);
  for (unsigned long i = 0; i < count; ++i) {
    // The symbol table takes the address as char*, so the stored void* is cast back for it.
    long status = symbols.AddSymbol(static_cast<char*>(entries[i].procedure), entries[i].name, entries[i].kind);
    if (status) return status;
  }
  return 0;
}

extern "C" __declspec(dllexport) long fentry_(CFragmentData* data) {
  // Missing fragment data or a missing fragment is refused before any symbol is touched; otherwise
  // the answer is the registration's status.
  if (!data || !data->Fragment()) return kErrInvalidParameter;
  return zCUIRegisterProcedures(data->Fragment()->Symbols());
}
// Exit has nothing to undo here and always answers 0; the descriptive entries below answer string
// literals, which live for the whole run and must not be freed.
extern "C" __declspec(dllexport) long fexit_(CFragmentData*) { return 0; }
extern "C" __declspec(dllexport) const char* information_(CFragmentData*) { return "UI components"; }
extern "C" __declspec(dllexport) const char* author_(CFragmentData*) { return "Qelv"; }
extern "C" __declspec(dllexport) const char* copyright_(CFragmentData*) { return "Qelv"; }
extern "C" __declspec(dllexport) const char* version_(CFragmentData*) { return "1.0"; }
