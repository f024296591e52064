#pragma once
// Fixtures of the memory-dot and option-panel tests: a base panel's subtree with every part that
// zCBasePanel::Setup looks for, the records of "panel memdots" (nine image buttons with a
// three-image table each) written into a resource file, and a panel that records its dots' hooks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/imaging/Image.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "testsupport/ResTestSupport.h"
#include "uicore/panels/BasePanel.h"

// The user words of "base panel": minimum height, height below the preview, width, normal height.
struct SPanelWords {
  long w0 = 20, w1 = 10, w2 = 120, w3 = 150;
};

// The base panel's parts below parent, under a root element of that name.
inline CElement* BuildBasePanelTree(CElement* parent, const char* rootName, const CiRect& rootRect,
                                    const CiRect& contentRect, SPanelWords words = SPanelWords()) {
  auto add = [](CElement* to, CElement* e) {
    EXPECT_EQ(kErrNone, to->AddDescendent(e, 10, 0));
    return e;
  };
  auto plain = [&](CElement* to, const char* name, const CiRect& r) {
    return add(to, new CElement(CElemCreate(r, 1, 1, 0, name)));
  };
  CElement* root = plain(parent, rootName, rootRect);
  CCoElement* base = new CCoElement(CElemCreate(CiRect(0, 0, words.w3, words.w2), 1, 1, 0, "base panel"));
  add(root, base);
  const long w[] = {words.w0, words.w1, words.w2, words.w3};
  for (int i = 0; i < 4; ++i) base->SetUserData(static_cast<CExObject::EUserData>(i), w[i]);
  add(base, new CTxElement(CElemCreate(CiRect(0, 0, 20, 100), 1, 1, 0, "panel title")));
  plain(base, "panel title bar", CiRect(0, 0, 20, 100));
  plain(base, "panel options", CiRect(0, 80, 20, 100));
  add(base, new CImElement(CElemCreate(CiRect(20, 0, 60, 100), 1, 1, 0, "panel preview")));
  plain(base, "panel dots bk", CiRect(60, 0, 70, 100));
  plain(base, "base content", contentRect);
  plain(base, "panel resize", CiRect(140, 110, 150, 120));
  CCoElement* ext = new CCoElement(CElemCreate(CiRect(0, 130, 50, 160), 1, 1, 0, "ext panel"));
  add(root, ext);
  ext->SetUserData(CExObject::kUserData2, 60);
  ext->SetUserData(CExObject::kUserData3, 200);
  CElement* content = plain(ext, "ext content", CiRect(0, 0, 50, 30));
  CImElement* zBase = new CImElement(CElemCreate(CiRect(0, 0, 100, 20), 1, 1, 0, "z slider base"));
  add(content, zBase);
  plain(zBase, "z slider arrow", CiRect(0, 0, 9, 20));
  plain(zBase, "z slider ghost", CiRect(0, 0, 9, 20));
  add(content, new CTxElement(CElemCreate(CiRect(0, 0, 10, 20), 1, 1, 0, "z slider label")));
  plain(content, "z slider value", CiRect(0, 0, 10, 20));
  add(content, new CTxElement(CElemCreate(CiRect(0, 0, 10, 20), 1, 1, 0, "z slider min")));
  add(content, new CTxElement(CElemCreate(CiRect(0, 0, 10, 20), 1, 1, 0, "z slider max")));
  add(content, new CCoElement(CElemCreate(CiRect(0, 0, 10, 20), 1, 1, 0, "ext panel top shadow")));
  // The shadow lies behind the base panel.
  EXPECT_EQ(kErrNone, root->AddDescendent(new CCoElement(CElemCreate(CiRect(0, 0, words.w3, words.w2), 1, 1, 0,
                                                              "base panel shadow")),
                                   1, 0));
  return root;
}

// The records of "panel memdots": an element 100 x 10 at (0, 60) whose children are the image elements
// "panel memdot 1" to "panel memdot <dots>", 10 x 10 side by side, each showing entry 0 of a
// table of `images` 10 x 10 images (grey levels 0x00, 0x80, 0xFF, ...).
class CMemdotRecords {
 public:
  enum : long { kDotSide = 10, kFirstDot = 11, kFirstImage = 41, kTable = 60 };

  static bool Write(CResourceEnv* env, unsigned long dots = 9, unsigned long images = 3) {
    CBeBytes table = IxHeader("ixim", 0);
    for (unsigned long i = 0; i < images; ++i) {
      if (!PutImage(env, kFirstImage + (long)i, 0xFF000000ul | (0x7Ful * i * 0x010101ul & 0xFFFFFFul))) return false;
      table.U32(kFirstImage + i).Text("", 32).U32(1 | 4);  // shared by the dots
    }
    if (!Put(env, "ixim", kTable, "", table.Str())) return false;
    CBeBytes set;
    set.Text("eset", 4).Text("0100", 4).Text("", 64).U32(dots);
    for (unsigned long i = 0; i < dots; ++i)
      set.Text("imel", 16).U32(kFirstDot + i).Text("", 32).U32(i + 1).U32(0).U32(0).Text("", 16);
    if (!Put(env, "eset", 30, "", set.Str())) return false;
    const unsigned long shown = 0x1, active = 0x2, setById = 0x10, wants = 0x1 | 0x10000;  // buttons, rendering
    if (!Put(env, "elem", 29, "panel memdots",
             Elem(CiRect(60, 0, 60 + kDotSide, 100), shown | active | setById, wants, 30, "panel memdots")))
      return false;
    for (unsigned long i = 0; i < dots; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "panel memdot %lu", i + 1);
      const long left = (long)i * kDotSide;
      if (!Put(env, "elem", kFirstDot + (long)i, "",
                          Elem(CiRect(0, left, kDotSide, left + kDotSide), shown | active, wants, 0, name)))
        return false;
      if (!Put(env, "imel", kFirstDot + (long)i, "", Imel(kTable))) return false;
    }
    return true;
  }

 private:
  static bool Put(CResourceEnv* env, const char* type, long id, const char* name, const std::string& data) {
    return PutResource(env, type, id, name, data);
  }
  static bool PutImage(CResourceEnv* env, long id, unsigned long colour) {
    CImResRef ref(id, 0);
    if (!env->AddResEntry(ref)) return false;
    CImage image(CImCreation(env, kDotSide, kDotSide));
    return image.Subscribe(CImParms(0, CImResRef(id, 0))) && image.SetIVs(colour) && image.Update();
  }
  // An 'elem' record (472 bytes).
  static std::string Elem(const CiRect& r, unsigned long flags, unsigned long wants, long setId, const char* name) {
    CBeBytes b;
    b.Text("elem", 4).Text("0100", 4).Text("", 16).Text(name, 32).Text("", 32).Text("", 32);
    b.U32(0).U32(0).U32(0).U32(0).U32((unsigned long)setId).Text("", 32).Text("", 64);
    b.U32(0).Text("", 32).U32(0).U32(0).Text("", 32).U32(0).Text("", 32).U32(0).Text("", 32);
    b.U32((unsigned long)r.top).U32((unsigned long)r.left).U32((unsigned long)r.bottom).U32((unsigned long)r.right);
    b.U32(0).F32(0).F32(0).F32(1).F32(1).U32(0).U32(0).F32(0).F32(0).U32(0).U32(0).U32(0).U32(0).U32(16);
    b.U8(0).U8(0).U8(0).U8(0).U32(wants).U32(0).U32(flags);
    return b.Str();
  }
  // An 'imel' record (212 bytes) showing the current entry of a table, fully opaque.
  static std::string Imel(long table) {
    std::string r(212, '\0');
    auto put = [&r](size_t at, const CBeBytes& b) { r.replace(at, b.Size(), b.Str()); };
    put(0, CBeBytes().Text("imel", 4).Text("0100", 4));
    put(60, CBeBytes().U32((unsigned long)table));
    put(96, CBeBytes().U32(0));
    put(200, CBeBytes().F32(1.0f));
    const unsigned long tablePresent = 0x800, showCurrent = 0x4000;
    put(208, CBeBytes().U32(tablePresent | showCurrent));
    return r;
  }
};

// A base panel that records what its dots asked it to do ("assign 2", "recall 2", "remove 2").
class CMemdotHookPanel : public zCBasePanel {
 public:
  long AssignMemDot(unsigned long index) override { return Note("assign", index); }
  long RecallMemDot(unsigned long index) override { return Note("recall", index); }
  long RemoveMemDot(unsigned long index) override { return Note("remove", index); }
  long Note(const char* what, unsigned long index) {
    calls.push_back(std::string(what) + " " + std::to_string(index));
    return 0;
  }
  std::vector<std::string> calls;
};
