// The counted start and stop of the UI library, and the watch that clears the shared statics
// when the element they name dies.
#include <new>

#include "core/application/Appl.h"
#include "elements/element/ElRegistry.h"
#include "elements/element/ElWatch.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/panels/UIPanel.h"
#include "uicore/textfields/TeElement.h"

unsigned long zCUICanvas::initcount = 0;

namespace {

class zCUIStaticsWatch : public CElWatch {
 protected:
  void Forget(CElement* element) override {
    if (zCUICanvas::LastPointed() == element) zCUICanvas::SetLastPointed(nullptr);
    if (zCUICanvas::LastHilited() == element) zCUICanvas::ClearLastHilited();
    if (zCUICanvas::LastHit() == element) zCUICanvas::IsItemDoubleClicked(nullptr);
    if (zCUIPanel::LastHilited() == element) zCUIPanel::SetLastHilited(nullptr);
    zCTeElement::ForgetElement(element);
  }
};

zCUIStaticsWatch* staticsWatch = nullptr;

}  // namespace

long zCUICanvas::Initialize() {
  if (initcount) {
    ++initcount;
    return 0;
  }
  CAppl* appl = CAppl::Appl();
  if (appl) appl->SetEraseOpt(0);
  // The element framework owns the start of the kinds, the registry and the progress thread.
  if (CCorvixUI::Initialize()) return kErrOutOfMemory;
  long status = zCUIMsgSys::Create();
  staticsWatch = status ? nullptr : new (std::nothrow) zCUIStaticsWatch;
  if (status || !staticsWatch) {
    zCUIMsgSys::Dispose();
    CCorvixUI::Terminate();
    return kErrOutOfMemory;
  }
  initcount = 1;
  return 0;
}

long zCUICanvas::Terminate() {
  if (initcount == 0) return 0;
  if (--initcount) return 0;
  delete staticsWatch;
  staticsWatch = nullptr;
  lasthit = lasthilited = lastpointed = nullptr;
  CCorvixUI::Terminate();
  zCUIMsgSys::Dispose();
  return 0;
}
