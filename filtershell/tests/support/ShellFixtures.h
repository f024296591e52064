#pragma once
// Small components and an application for the filter shell's tests.
#include <string>
#include <vector>

#include <windows.h>

#include "core/geometry/IntVector.h"
#include "filtershell/system/zCPSEffect.h"
#include "testsupport/SpoolAppl.h"

// An application whose persistent folder is a folder of the test.
class CShellTestAppl : public CSpoolTestAppl {
 public:
  long ResolvePersRelative(char* const path, CFileSp& out) override {
    return CFileSp::ResolveRelativeTo(persFolder.c_str(), path, out);
  }
  unsigned char IsKeyDown(unsigned long key) override { return key == keyDown; }
  // The application folder with the shared data tree "vexaos\data\" in it.
  bool UseApplFolder(const std::string& folder) {
    SetApplFolder(folder);
    return CreateDirectoryA((folder + "\\vexaos").c_str(), nullptr) &&
           CreateDirectoryA((folder + "\\vexaos\\data").c_str(), nullptr);
  }
  std::string persFolder;
  unsigned long keyDown = 0;  // the one virtual key held down (0: none)
};

// A pointer that reads a script of positions, one a step, while the button is down; where the
// pointer was put is written down.
class CScriptedPointerAppl : public CShellTestAppl {
 public:
  std::vector<C2iVector> moves;
  size_t step = 0;
  std::vector<C2iVector> warps;
  unsigned char ButtonStillDown() override { return step < moves.size(); }
  C2iVector PointerLoc() override { return moves[step++]; }
  void SetPointerLoc(const C2iVector& p, unsigned long) override { warps.push_back(p); }
};

// An effect whose whole state is one text value; its preview steps and answers are scripted.
// Other test effects take their own class name and type.
class CValueEffect : public zCPSEffect {
 public:
  static const long kType = 'vefx';

  explicit CValueEffect(const char* className = "zCValueEffect", long type = kType) : className(className), type(type) {}
  zEClass Class() override { return kEffectClass; }
  long Type() override { return type; }
  zEClass DerivedFrom() override { return kCompClass; }
  unsigned long TotalLevels() override { return 2; }
  const char* ClassName(unsigned long level) override { return level == 1 ? className : zCComponent::ClassName(level); }
  const char* AttrKey(unsigned long level, unsigned long index) override {
    return level == 1 ? "value::" : zCComponent::AttrKey(level, index);
  }
  void GetKeyRange(unsigned long level, unsigned long& count) override {
    if (level == 1) count = 1;
    else zCComponent::GetKeyRange(level, count);
  }
  long SaveToAttrString(zCMem& out, zCMem& scratch) override {
    if (!out.AppendFromCString((std::string(className) + "::value::" + value + ";;").c_str())) return 9;
    return zCComponent::SaveToAttrString(out, scratch);
  }
  long SetFromAttrDataLoop(unsigned long level, unsigned long index, char* text) override {
    if (level == 0) return zCComponent::SetFromAttrDataLoop(level, index, text);
    value = text;
    return 0;
  }
  long RenderPreviewStep(SPreviewParms*) override { return 25; }
  long ApplyEffect(zCGridParm*, zCGridParm*, zCParmServer*) override { return 0; }

  std::string value;

 private:
  const char* className;
  long type;
};

// A parameter that is no image.
class CPlainParm : public zCParm {
 public:
  unsigned char IsValid() override { return 1; }
  unsigned char DerivedFrom(long) override { return 0; }
  unsigned char IsReadOnly() override { return 1; }
  long ParmDataType() override { return 0; }
  char* GetParmData() override { return nullptr; }
};
