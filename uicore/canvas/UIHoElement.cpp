#include "uicore/canvas/UIHoElement.h"

#include "core/imaging/Image.h"
#include "elements/element/RenderEntries.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/messages/UIMsgSys.h"

zCUIHoElement::zCUIHoElement(CHoCanvas* host, const CElemCreate& create) : CHoElement(host, create) {}

zCUIHoElement::~zCUIHoElement() {}

zCUICanvas* zCUIHoElement::UICanvas() const { return static_cast<zCUICanvas*>(Canvas()); }

unsigned char zCUIHoElement::Visible() const { return CHoElement::Visible() && Canvas()->Visible(); }

long zCUIHoElement::Notification(CCFEntryParms& message, CElement*) {
  zCUIMsg* msg = zCUIMsg::FromParms(&message);
  if (!msg) return 0;
  if (msg->HasFlag(zCUIMsg::kToEveryCanvas)) {
    zCUIMsgSys* sys = UICanvas()->UIMsgSys();
    return sys ? sys->Send(msg) : 0;
  }
  return UICanvas()->Dispatch(msg);
}

long zCUIHoElement::Render(unsigned long layer, CImage* target) {
  if (layer == 0) {
    // The target speaks the root's coordinates; the fill is laid out in the canvas's, so that
    // the tile lines up with the one that the window's erase draws around the elements.
    CElImageState saver(target);
    target->SetLogicalOrigin(LocalToParent(target->LogicalOrigin()));
    long status = UICanvas()->TileOnto(target);
    if (status) return status;
  }
  return CElement::Render(layer, target);
}
