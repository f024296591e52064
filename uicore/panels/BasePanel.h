#pragma once
// zCBasePanel: the tool panel that effects and the library's own panels build on. It takes a
// panel subtree made from resources, finds its parts by fixed element names, sizes the panel for
// each expand state from the user words of "base panel" and "ext panel", routes the UI messages
// of its elements, brightens the title of the front panel, shrinks to the small state when the
// pointer has stayed away and builds its options menu. The elements belong to the tree; the
// panel owns only its options menu.
#include <memory>

#include "core/runtime/memory/DynTable.h"
#include "core/runtime/memory/MemPool.h"
#include "uicore/panels/SliderRange.h"
#include "uicore/panels/UIPanel.h"
#include "uicore/textfields/TextEditList.h"

class CCoElement;
class CImage;
class CImElement;
class CResourceEnv;
class CTxElement;
class CDiElement;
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
  // missing (kErrUnexpectedType when the search found nothing without failing).
  long Setup(CElement* root, unsigned long sliderCount, unsigned char withPreview);
  // Builds the options menu from the indexed text tableName ("options menu" when null) in env.
  long SetupOptionsMenu(CResourceEnv* env, const char* tableName);
  long SetPanelTitle(char* text, unsigned char update);
  // Shows image in the preview element (destroyOld: the element deletes the image it showed;
  // update: redraw): the element's answer, kErrNotFound without a preview element.
  long SetPreviewImage(CImage* image, unsigned char destroyOld, unsigned char update);
  // Raises a tracking (tracking set) or end-track message from the root, in the panel's class.
  long SendUIMessage(unsigned char tracking);
  // Refits e around the visible base and ext panels.
  long ResizeAroundVisiblePanels(CElement* e, unsigned char update);
  // An on/off image element: by its image table's index, else by its opacity being 1.0.
  static long GetToggleState(CImElement* e);
  static long SetToggleState(CImElement* e, unsigned char on, unsigned char update);

  // --- Sliders
  // A slider's range as the owner passes it in; the panel keeps a copy for the z slider.
  typedef zCSliderRange SPanelSliderData;
  enum : long { kSliderPriority = 0x3FFFFFFF };

  // Adds count sliders from the record "slider base" in env, stacked upward from the bottom of
  // the base content: 0, or the status of the first that cannot be built (those before stay).
  virtual long AddSliders(CResourceEnv* env, long count, long xOffset);
  virtual CTxElement* Slider(unsigned long index);
  // The slider's position in [0, 1]: 0, or the arrow search's status (kErrUnexpectedType without an
  // arrow).
  virtual long SliderValue_(CTxElement* slider, float& position);
  // The same by index; position 0 and answer 0 when there is no such slider.
  virtual long SliderValue_(unsigned long index, float& position);
  virtual long SetSliderValue_(CTxElement* slider, float position, unsigned char update);
  virtual long SetSliderValue_(unsigned long index, float position, unsigned char update);
  // The slider's image marks the centre when the range is centred on 0.
  virtual long SetSliderResolution(CTxElement* slider, float min, float max, float resolution);
  virtual long SetSliderText(unsigned long index, char* text, unsigned char update);
  virtual float ZSliderValue();
  virtual float ZSliderValue_();
  // Where the ghost marker stands (as a position, and as a value).
  virtual float ZSliderGhostValue_();
  virtual float ZSliderGhostValue();
  // value clamped into the range: 0, or kErrInvalidParameter when the range is empty (minimum
  // equals maximum).
  virtual long SetZSliderValue(float value, unsigned char showText, unsigned char update);
  virtual long SetZSliderValue_(float position, unsigned char showText, unsigned char update);
  virtual long SetZSliderGhost(unsigned char update);
  virtual long SetZSliderResolution(float, float, float) { return 0; }
  virtual long SetZSliderValueText(float position, unsigned char update, long decimals);
  virtual long SetZSliderMin(float value, unsigned char showText, unsigned char update);
  virtual long SetZSliderMax(float value, unsigned char showText, unsigned char update);
  virtual long SetZSliderLabel(char* text, unsigned char update);
  virtual long InitZSlider(CTxElement* slider, const SPanelSliderData* data, float position, unsigned char ghostRedraw,
                           unsigned char refresh);
  virtual long SetZSliderData(char* label, const SPanelSliderData* data, float value, unsigned char update);
  // value as a snapped position of the z slider's range: 0, or kErrInvalidParameter for an empty
  // range.
  virtual long NormalizeValue(float value, float& position);
  long HandleKeyDown(CPlatformData* pd) override;

  long SetTxNumeric(CTxElement* e, float value, unsigned char withUnit, long decimals, unsigned char update);
  long SetupSmallZSlider(unsigned char update);
  long IncrementCurrentSlider(long steps, unsigned char viaZ);
  // Starts (activate) or ends typing the z value; accept takes the typed number.
  long HandleActivateTE(unsigned char activate, unsigned char accept);
  CiRect TERect();

  static long BeginTrackNotify(CElement* slider, CElement*& target, const C2iVector& pt, CPlatformData& pd);
  // The slider arrow's drag; snapping and the reset to value 0 need the panel (the slider's user
  // word 1), without it the arrow moves freely and resets to position 0.
  static long SubPixelXButton(CElement* arrow, CElement*& target, const C2iVector& pt, CPlatformData& pd);
  static long TextEditKey(CElement* element, CElement*& target, CPlatformData& pd);
  static long BlanketButton(CElement* element, CElement*& target, const C2iVector& pt, CPlatformData& pd);
  static long SelectSlider(CTxElement* slider, unsigned char select, unsigned char update);
  static long SliderHeartbeat(CElement* slider, const C2iVector& pt);
  // The panel that a slider or slider arrow belongs to (user word 1), or null.
  static zCBasePanel* PanelOfSlider(CElement* slider);

  unsigned long SliderCount() const { return sliders.Count(); }
  CTxElement* CurrentSlider() const { return currentSlider; }
  const SPanelSliderData& SliderData() const { return sliderData; }
  long Decimals() const { return decimals; }
  float SliderHalf() const { return sliderHalf; }
  float SliderEnd() const { return sliderEnd; }
  CImElement* ZSliderBase() const { return zSliderBase; }
  CElement* ZSliderArrow() const { return zSliderArrow; }
  CElement* ZSliderGhost() const { return zSliderGhost; }
  CElement* ZSliderValueElement() const { return zSliderValue; }
  CTxElement* ZSliderMinElement() const { return zSliderMin; }
  CTxElement* ZSliderMaxElement() const { return zSliderMax; }
  CElement* Blanket() const { return blanket; }
  zCTextEditList* TextEdits() const { return textEdits.get(); }
  // The native field of the z value, or null.
  zCTextEdit* ZValueField() const;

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
  // The record of Get/SetPanelStateInfo with word 4: the index of the slider in the z slider, or
  // -1.
  long GetPanelStateInfo(SPanelStateInfo& info) override;
  // Builds the element "panel memdots" from env in place of "panel dots bk" (or of earlier dots):
  // 0, also without env or resource (the old element stays); kErrUnexpectedStatus when it cannot be
  // added.
  long SetupMemdots(CResourceEnv* env);
  // Shows state (0 empty, 1 assigned, 2 current) on the dot with index (0 to 8): 0, also for a dot
  // that does not exist; kErrGeneric when the dot has no image for state. At most one dot is
  // current.
  long SetMemdotState(unsigned long index, long state, unsigned char update);
  CImElement* CurrentMemdot() const { return currentMemdot; }

 protected:
  // The selected message of a dot: Par4 2 recalls (answer kErrHandled), 1 assigns, anything else
  // removes.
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
  // --- Sliders
  CDynTable<CTxElement*> sliders{CDynParms(0, 32), CMemPool::Objects()};
  CTxElement* currentSlider = nullptr;
  SPanelSliderData sliderData;
  long decimals = 2;
  std::unique_ptr<zCTextEditList> textEdits;
  CElement* blanket = nullptr;
  float sliderHalf = 0.0f;
  float sliderEnd = 0.0f;
  unsigned char sleepBeforeTyping = 0;

 private:
  // --- Sliders
  long SetupZValueField();
  CDiElement* ArrowOf(CTxElement* slider) const;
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
