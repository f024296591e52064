#pragma once
// The preview panel's element tree, as the panel's resource would make it, for the panel's tests
// and its benchmark. One part may be left out (by name), and the base content may begin below
// the base panel's top.
#include <cstring>

#include "core/runtime/resources/ResourceEnv.h"
#include "elements/element/Element.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"

// The borders of the base panel: user word 0 (a) and user word 1 + 1 (b).
const long kBorderA = 6, kBorderB = 6;

struct SPreviewPanelTree {
  CiRect place;                 // the container "pspreview" in its parent
  const char* skip = nullptr;   // the part left out
  long contentTop = 0;          // where the base content begins in the base panel
  unsigned long failedAdds = 0;  // parts that their parent did not take

  template <class Kind>
  Kind* Add(CElement* parent, const char* name, const CiRect& r) {
    if (!parent || (skip && std::strcmp(skip, name) == 0)) return nullptr;
    Kind* e = new Kind(CElemCreate(r, 1, 1, 0, name, nullptr, "pscanvas"));
    e->SetWanted(kWantsRender, 1);
    if (parent->AddDescendent(e, 10, 0) != 0) ++failedAdds;
    return e;
  }

  // The tree below parent; its panel element names env as its last set-up environment.
  CElement* Build(CElement* parent, CResourceEnv* env) {
    CElement* top = Add<CElement>(parent, "pspreview", place);
    CElement* root = Add<CElement>(top, "panel", CiRect(0, 0, place.Height(), place.Width()));
    if (!root) return top;
    CCoElement* base = Add<CCoElement>(root, "base panel", CiRect(0, 0, 300, 400));
    if (base) {
      const long words[] = {kBorderA, kBorderB - 1, 320, 240};
      for (int i = 0; i < 4; ++i) base->SetUserData(static_cast<CExObject::EUserData>(i), words[i]);
      Add<CTxElement>(base, "panel title", CiRect(0, 0, 20, 100));
      Add<CElement>(base, "panel title bar", CiRect(0, 0, 20, 100));
      Add<CElement>(base, "panel options", CiRect(0, 80, 20, 100));
      Add<CImElement>(base, "panel preview", CiRect(0, 0, 1, 1));
      Add<CElement>(base, "panel dots bk", CiRect(0, 0, 1, 1));
      Add<CElement>(base, "base content", CiRect(contentTop, 0, 300, 400));
      Add<CElement>(base, "panel resize", CiRect(290, 390, 300, 400));
      Add<CImElement>(base, "preview", CiRect(20, 10, 200, 300));
    }
    CCoElement* ext = Add<CCoElement>(root, "ext panel", CiRect(0, 120, 50, 150));
    if (ext) {
      CElement* content = Add<CElement>(ext, "ext content", CiRect(0, 0, 50, 30));
      CImElement* zBase = Add<CImElement>(content, "z slider base", CiRect(0, 0, 100, 20));
      Add<CElement>(zBase, "z slider arrow", CiRect(0, 0, 9, 20));
      Add<CElement>(zBase, "z slider ghost", CiRect(0, 0, 9, 20));
      for (const char* name : {"z slider label", "z slider min", "z slider max"}) Add<CTxElement>(content, name, CiRect(0, 0, 10, 20));
      Add<CElement>(content, "z slider value", CiRect(0, 0, 10, 20));
      Add<CCoElement>(content, "ext panel top shadow", CiRect(0, 0, 10, 20));
    }
    Add<CCoElement>(root, "base panel shadow", CiRect(0, 0, 300, 400));
    root->SetLastSetupResEnv(env);  // as if the panel had been made from the resources
    return top;
  }
};
