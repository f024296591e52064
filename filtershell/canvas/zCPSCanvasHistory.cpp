// zCPSCanvas: presets, global recall, undo and the memory-dot rows.
#include <cstdio>
#include <cstring>

#include "components/zPlatformUtils/ResEnvUtils.h"
#include "core/application/Appl.h"
#include "core/runtime/files/File.h"
#include "core/runtime/resources/IxImage.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/HoElement.h"
#include "elements/kinds/ImageElement.h"
#include "filtershell/system/zCBusyPointer.h"
#include "filtershell/canvas/zCPSCanvas.h"
#include "uicore/panels/UIPanel.h"

// --- Presets ----------------------------------------------------------------------------------

long zCPSCanvas::DefLoadSavePreset(zCComponent* component, intptr_t instance, long stringId, unsigned char load) {
  return zCPSPresets::DefLoadSavePreset(component, instance, stringId, load);
}

long zCPSCanvas::DefLoadSavePreset(zCComponent* component, CResourceEnv* env, unsigned char load) {
  // Without an effect there is nothing to load into or save, and the old file must stay.
  if (!component) return kErrNotFound;
  return zCPSPresets::DefLoadSavePreset(component, env, load);
}

// The qualified call runs zCPSPresets's own version on the presets member and bypasses any
// override; the next two forwards do the same.
long zCPSCanvas::GetPresetDirectory(char* folder) { return presets.zCPSPresets::GetPresetDirectory(folder); }

long zCPSCanvas::PreOpenPresets(zCCompMsg& message, zCComponent* manager) {
  return presets.zCPSPresets::PreOpenPresets(message, manager);
}

long zCPSCanvas::PostApplyPreset(unsigned char nothingApplied, unsigned char updateControls) {
  return presets.zCPSPresets::PostApplyPreset(nothingApplied, updateControls);
}

long zCPSCanvas::EngagePresetManager() {
  // The preset manager gets the preview's destination image first, which is null while no preview
  // is set up.
  presets.SetPreviewImage(PreviewDestination());
  return presets.EngagePresetManager();
}

// --- Global recall and undo -------------------------------------------------------------------

long zCPSCanvas::SaveGlobalRecall(long slot) {
  // The busy pointer lives until the return, so it spans the whole save; the restore below does
  // the same, while clear and the undo calls show none.
  zCBusyPointer busy;
  return history.SaveGlobalRecall(slot);
}

long zCPSCanvas::RestoreGlobalRecall(long slot) {
  zCBusyPointer busy;
  return history.RestoreGlobalRecall(slot);
}

long zCPSCanvas::ClearGlobalRecall(long slot) { return history.ClearGlobalRecall(slot); }

long zCPSCanvas::PushUndo() { return history.PushUndo(); }

long zCPSCanvas::PopUndo() { return history.PopUndo(); }

long zCPSCanvas::PushRedo() { return history.PushRedo(); }

long zCPSCanvas::ClearUndo() { return history.ClearUndo(); }

// --- Memory dots ------------------------------------------------------------------------------

namespace {

// Whether "defaults.dat" holds the resource (type section, name).
unsigned char DefaultsHas(const char* section, const char* name) {
  // Answers 0 without an application or when the defaults file cannot be opened for reading.
  CAppl* appl = CAppl::Appl();
  CResourceEnv* env = nullptr;
  if (!appl || zCResEnvUtils::CreateData(env, const_cast<char*>(zCUICanvas::DefaultPers()), CFile::kPermRead) != 0)
    return 0;
  CSubscriber block(CSuCreation(appl->SpoolEnv(), 0, 0));
  CSuParms parms(1, CResRef(section, name, 0));
  // Found means LoadResource answered 0.
  const unsigned char found = zCResEnvUtils::LoadResource(env, block, parms, 0) == 0;
  if (found) block.Unsubscribe();  // before the file closes
  // Deleting the environment closes the file, which is why the unsubscribe comes first.
  delete env;
  return found;
}

}  // namespace

// The layout row is looked up under layoutDotsElement, any other row under recallDotsElement; null
// when that background is missing or holds no child with the row's name.
CElement* zCPSCanvas::RowElement(zCMemdotRows::ERow row) const {
  CImElement* background = row == zCMemdotRows::kLayoutRow ? layoutDotsElement : recallDotsElement;
  CElement* found = nullptr;
  if (!background || static_cast<CElement*>(background)->FindByPathName(zCMemdotRows::RowName(row), found) != 0)
    return nullptr;
  return found;
}

CElement* zCPSCanvas::DotElement(zCMemdotRows::ERow row, long dot) const {
  CElement* rowElement = RowElement(row);
  if (!rowElement) return nullptr;
  char name[32];
  // Dot 3, for example, is searched as "memdot 3" inside the row element.
  std::snprintf(name, sizeof name, "memdot %ld", dot);
  CElement* found = nullptr;
  if (rowElement->FindByPathName(name, found) != 0) return nullptr;
  return found;
}

zCUIPanel* zCPSCanvas::RowPanel(zCMemdotRows::ERow row) const {
  return row == zCMemdotRows::kLayoutRow ? layoutDotsPanel : recallDotsPanel;
}

long zCPSCanvas::UpdateDots(zCMemdotRows::ERow row) {
  CImElement* background = row == zCMemdotRows::kLayoutRow ? layoutDotsElement : recallDotsElement;
  CElement* rowElement = RowElement(row);
  if (!rowElement) return 0;
  // background is not null here, since RowElement answers null without it.
  rowElement->SetGroup(background->Group());
  // The first panel's container name is needed for the layout row's entry names.
  zCUIPanel* first = Panel(0);
  if (!first || !first->Container()) return 0;
  CAppl* appl = CAppl::Appl();
  if (!appl) return 0;
  char section[16];
  SectionName(section, canvasname);
  // Dots are numbered from 1 to kDots, and a dot without an element is skipped.
  for (long n = 1; n <= zCMemdotRows::kDots; ++n) {
    CElement* dot = DotElement(row, n);
    if (!dot) continue;
    dot->SetClass(zCMemdotRows::RowName(row));
    dot->SetGroup(rowElement->Group());
    // The dot number goes into the user data.
    dot->SetUserData0(n);
    // A button procedure already set is kept.
    if (!dot->ButtonProcedure()) dot->SetButtonProcedure(zCUICanvas::MemdotButton);
    char name[32];
    if (row == zCMemdotRows::kLayoutRow) {
      SlotEntryName(name, first->Container()->Name(), n);
    } else {
      char slot[zCPSEffectHistory::kNameSize];
      zCPSEffectHistory::SlotName(n, slot);
      // The slot name is copied into the 32-byte name and truncated there if longer.
      std::snprintf(name, sizeof name, "%s", slot);
    }
    CMemBlock* entry = nullptr;
    unsigned char stored = 0;
    if (n == kDefaultsSlot) {
      // Slot 5 of both rows lives in "defaults.dat", where its dot finds it.
      if (row == zCMemdotRows::kLayoutRow) {
        // The layout defaults entry name carries the canvas's local size after SnapDefaultsSize,
        // so it depends on the current canvas size.
        long w = Local().Width(), h = Local().Height();
        SnapDefaultsSize(w, h);
        DefaultsEntryName(name, first->Container()->Name(), w, h);
      }
      // On the recall row the slot name stays the name searched for in the defaults file.
      stored = DefaultsHas(section, name);
    } else if (appl->PersAtom(section, name, entry) == 0 && entry) {
      stored = 1;
    }
    delete entry;
    // Only image elements are set to assigned, redrawn when the dot is visible; a dot found empty
    // is not changed here.
    if (stored && dot->Identity() == 'imel')
      zCUICanvas::SetMemdotState(static_cast<CImElement*>(dot), zCMemdotRows::kAssigned, dot->Visible());
  }
  return 0;
}

long zCPSCanvas::UpdateLayoutDots() { return UpdateDots(zCMemdotRows::kLayoutRow); }

long zCPSCanvas::UpdateGlobalRecallDots() { return UpdateDots(zCMemdotRows::kRecallRow); }

long zCPSCanvas::SetMemdotStateLast(CElement* rowBackground, unsigned long dot, long state, unsigned char redraw) {
  // The row is taken from the background pointer: only layoutDotsElement means the layout row,
  // anything else, null included, the recall row.
  const zCMemdotRows::ERow row =
      rowBackground && rowBackground == layoutDotsElement ? zCMemdotRows::kLayoutRow : zCMemdotRows::kRecallRow;
  CElement* element = DotElement(row, (long)dot);
  if (!element || element->Identity() != 'imel') return 0;
  CImElement* image = static_cast<CImElement*>(element);
  // The image count is the number of entries in the dot's indexed image, or 1 without one.
  const unsigned long images = image->IxImage() ? image->IxImage()->Entries() : 1;
  zCMemdotRows::SChange changes[2];
  int count = 0;
  // dotRows fills changes (room for two) and count; a nonzero answer is passed on with nothing
  // redrawn.
  long answer = dotRows.SetStateLast(row, (long)dot, state, images, changes, count);
  if (answer) return answer;
  for (int i = 0; i < count; ++i) {
    CElement* changed = DotElement(row, changes[i].dot);
    if (changed && changed->Identity() == 'imel')
      zCUICanvas::SetMemdotState(static_cast<CImElement*>(changed), changes[i].state, redraw);
  }
  return 0;
}

long zCPSCanvas::DotOp(zCMemdotRows::ERow row, long dot, long action) {
  CImElement* background = row == zCMemdotRows::kLayoutRow ? layoutDotsElement : recallDotsElement;
  switch (action) {
    case zCMemdotRows::kRecall: {
      // The dot is marked recalled before anything is restored.
      SetMemdotStateLast(background, (unsigned long)dot, zCMemdotRows::kRecalled, 1);
      if (row == zCMemdotRows::kRecallRow) {
        RestoreGlobalRecall(dot);
        break;
      }
      zCUIPanel* title = RowPanel(row);
      const long sizeBefore = PreviewSizeValue();
      // The row's panel is held in place while the panel states are restored, and the busy pointer
      // covers only the restore.
      if (title) title->SetDontMove(1);
      {
        zCBusyPointer busy;
        RestoreLastPanelStates(dot, 1);
      }
      if (title) title->SetDontMove(0);
      // Restored states can change the preview size; then the preview parameters are recalculated
      // with a reload and the image invalidated.
      if (PreviewSizeValue() != sizeBefore) {
        CalcPreviewParms(1);
        InvalidatePreviewImage();
      }
      break;
    }
    // Storing leaves the dot states to the save calls.
    case zCMemdotRows::kStore:
      if (row == zCMemdotRows::kLayoutRow)
        SaveLastPanelStates(dot);
      else
        SaveGlobalRecall(dot);
      break;
    // Any other action clears: the dot is marked empty, then its layout or recall slot is cleared.
    default:
      SetMemdotStateLast(background, (unsigned long)dot, zCMemdotRows::kEmpty, 1);
      if (row == zCMemdotRows::kLayoutRow)
        ClearLastPanelStates(dot);
      else
        ClearGlobalRecall(dot);
      break;
  }
  // Every action answers handled, whatever the calls inside reported.
  return kErrHandled;
}

long zCPSCanvas::CheckMemdots(zCUIMsg* message) {
  if (!message) return 0;
  // Route takes the message's class, name and fourth parameter and yields the row, dot and action.
  const zCMemdotRows::SRoute route =
      zCMemdotRows::Route(message->IDClass(), message->IDName(), (long)message->Par4());
  switch (route.action) {
    // Not a memory-dot message: 0 lets others handle it.
    case zCMemdotRows::kNone: return 0;
    case zCMemdotRows::kTitle: {
      zCUIPanel* panel = RowPanel(route.row);
      if (panel) panel->ProcessResizeState(message);
      return kErrHandled;
    }
    default: return DotOp(route.row, route.dot, route.action);
  }
}
