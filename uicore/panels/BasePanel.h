#pragma once
// zCBasePanel: the tool panel that effects and the library's own panels build on. It takes a
// panel subtree made from resources, finds its parts by fixed element names, sizes the panel for
// each expand state from the user words of "base panel" and "ext panel", routes the UI messages
// of its elements, brightens the title of the front panel, shrinks to the small state when the
// pointer has stayed away and builds its options menu. The elements belong to the tree; the
// panel owns only its options menu.
#include "uicore/panels/UIPanel.h"

class CCoElement;
class CImElement;
class CResourceEnv;
class CTxElement;
class zCPopUpMenu2;

class UICORE_API zCBasePanel : public zCUIPanel {
 public:
  enum : unsigned long { kNameSize = 64 };
  enum : long { kFadeTicks = 300, kOptionPresets = 5 };

  zCBasePanel();
  ~zCBasePanel() override;

  // --- The panel state operations, sized from the elements' user words.
  long SetMinimumState() override;
  long SetSmallState() override;
  long SetNormalState() override;
  long SetExpandedState(unsigned char expanded) override;
  void SetPanelMode(long mode) override;
  long SetPriority(long priority, unsigned char front, unsigned char update) override;
  long SetPanelExpandState(EExpandState state, unsigned char force, unsigned char update) override;
  long WakePanel(long ticks) override;
  long FadePanel(long ticks) override;

  virtual long SetMessageParms(const char* group, const char* cls);
  virtual long ProcessMessage(zCUIMsg* msg);
  virtual long SetBasePanelLocation(CiRect rect, unsigned char update);
  // The base panel takes size (and keeps it in its user words); the ext panel follows its corner.
  virtual long SetPanelSize(C2iVector size, unsigned char update);
  // The ext panel takes size, its lower-right corner kept at the base panel's, never above it.
  virtual long SetExtPanelSize(C2iVector size, unsigned char update);
  // Hooks of subclasses that keep data of their own; the base panel does nothing.
  virtual long AssignMemDot(unsigned long) { return 0; }
  virtual long RecallMemDot(unsigned long) { return 0; }
  virtual long RemoveMemDot(unsigned long) { return 0; }
  virtual long LoadPresetSelected(zCUIMsg*) { return 0; }
  virtual long SavePresetSelected(zCUIMsg*) { return 0; }
  virtual long LoadOptionPreset(unsigned long) { return 0; }

  // Finds and prepares the panel's parts below root: 0, or the status of the first part that is
  // missing (14 when the search found nothing without failing).
  long Setup(CElement* root, unsigned long sliderCount, unsigned char withPreview);
  // Builds the options menu from the indexed text tableName ("options menu" when null) in env.
  long SetupOptionsMenu(CResourceEnv* env, const char* tableName);
  long SetPanelTitle(char* text, unsigned char update);
  // Raises a tracking (tracking set) or end-track message from the root, in the panel's class.
  long SendUIMessage(unsigned char tracking);
  // Refits e around the visible base and ext panels.
  long ResizeAroundVisiblePanels(CElement* e, unsigned char update);
  // An on/off image element: by its image table's index, else by its opacity being 1.0.
  static long GetToggleState(CImElement* e);
  static long SetToggleState(CImElement* e, unsigned char on, unsigned char update);

  unsigned char IsValid() const { return valid; }
  unsigned char IsSetup() const { return isSetup; }
  zCPopUpMenu2* OptionsMenu() const { return optionsMenu; }
  CImElement* PanelPreview() const { return panelPreview; }
  const char* MsgGroup() const { return msgGroup; }
  const char* MsgClass() const { return msgClass; }
  CElement* RootElement() const { return rootElement; }
  CCoElement* BasePanel() const { return basePanel; }
  CCoElement* ExtPanel() const { return extPanel; }
  CElement* BaseContent() const { return baseContent; }
  CElement* ExtContent() const { return extContent; }
  CTxElement* PanelTitle() const { return panelTitle; }
  CElement* MemdotsElement() const { return memdotsElement; }
  CElement* PanelResize() const { return panelResize; }
  float ZHalf() const { return zHalf; }
  float ZEnd() const { return zEnd; }

  // --- Memory dots
  // Builds the element "panel memdots" from env in place of "panel dots bk" (or of earlier dots):
  // 0, also without env or resource (the old element stays); 15 when it cannot be added.
  long SetupMemdots(CResourceEnv* env);
  // Shows state (0 empty, 1 assigned, 2 current) on the dot with index (0 to 8): 0, also for a dot
  // that does not exist; 1 when the dot has no image for state. At most one dot is current.
  long SetMemdotState(unsigned long index, long state, unsigned char update);
  CImElement* CurrentMemdot() const { return currentMemdot; }

 protected:
  // The selected message of a dot: Par4 2 recalls (answer 26), 1 assigns, anything else removes.
  long ProcessMemdotMessage(zCUIMsg* msg);
  CImElement* FindMemdot(unsigned long index);

  CImElement* currentMemdot = nullptr;

 protected:
  char msgGroup[kNameSize];
  char msgClass[kNameSize];
  CElement* rootElement;
  CCoElement* basePanel;
  CCoElement* extPanel;
  CCoElement* basePanelShadow;
  CCoElement* extPanelTopShadow;
  CElement* baseContent;
  CElement* extContent;
  CImElement* zSliderBase;
  CElement* zSliderArrow;
  CElement* zSliderGhost;
  CTxElement* zSliderLabel;
  CTxElement* zSliderMin;
  CTxElement* zSliderMax;
  CTxElement* panelTitle;
  CImElement* panelPreview;
  CElement* memdotsElement;
  CElement* panelResize;
  zCPopUpMenu2* optionsMenu;
  unsigned char valid;
  unsigned char isSetup;
  CElement* zSliderValue;
  float zHalf;
  float zEnd;

 private:
  long FindPart(CElement* below, const char* name, CElement*& found);
  long FindParts();
  void ClassAndGroup(CElement* e) const;
  void MakePreviewImage();
  // The base panel's rectangle: its top-left kept, the given size.
  long SizeBasePanel(long width, long height);
  long Word(CElement* e, int index) const;
  // Puts the ext panel of the given size at the base panel's lower-right corner plus its offset.
  void PlaceExtPanel(long width, long height, unsigned char keepBelowTop);
  long RefitContainers(unsigned char update);
};
