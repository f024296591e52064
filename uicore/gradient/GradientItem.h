#pragma once
// zCGradientItem: the gradient editor panel. It shows one colour gradient in an image bar; a press
// on the bar picks a colour (from the colour picker, the screen or the bar itself) for the clicked
// position, three brackets above the bar set the editing range and eight tools below it (with the
// panel's z slider) transform the gradient inside the range. The options menu flips, copies and
// pastes. The parts are found by name below the element given to Setup; brackets and tools are
// optional, and the layouts skip whichever is missing. The editor owns its buffer, clipboard and
// colour picker, and the gradient when it made it or was told to. Copying an editor ends the
// program.
#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "core/imaging/Pixel.h"
#include "uicore/gradient/GradientBrackets.h"
#include "uicore/gradient/GradientEdit.h"
#include "uicore/panels/BasePanel.h"

class CImage;
class CImElement;
class CPlatformData;
class CSpGradient;
class CTxElement;
class zCColorPicker;

class UICORE_API zCGradientItem : public zCBasePanel {
 public:
  enum : long { kSetupTools = 0x1, kSetupBrackets = 0x2, kSmallBar = 0x20 };
  enum : long { kTools = 8 };
  // Options-menu commands (the entries' places in the menu).
  enum : long { kCmdFlip = 1, kCmdCopy = 3, kCmdPaste = 4, kCmdBlended = 6, kCmdColoursOnly = 7, kCmdLargeBar = 9 };

  zCGradientItem();
  zCGradientItem(const zCGradientItem& other);
  zCGradientItem& operator=(const zCGradientItem& other);
  ~zCGradientItem() override;

  // --- Set-up and access.
  long Setup(CElement* element, long flags);
  // Takes the gradient (deleting the present one when owned); the brackets are not moved.
  long SetGradient(CSpGradient* gradient, unsigned char own, unsigned char update);
  CSpGradient* Gradient() const { return edit.Gradient(); }
  CImElement* GradientBar() const { return gradientBar; }
  unsigned char IsValid() const { return itemValid; }
  const char* Name() const { return gradientitemname; }
  const char* BarName() const { return gradientbarname; }
  const char* TitleBarName() const { return "panel title bar"; }
  const char* ToolsName() const { return grtoolsname; }
  long SetLocation(CiRect rect, unsigned char redraw);
  long UpdateAllControls(unsigned char redraw) override;

  // --- The bar and its colours (points on the desktop).
  long UpdateGradientBar(CImage* image, unsigned char invalidate);
  unsigned char IsInGradientBar(C2iVector point);
  unsigned char IsAtOriginalClick(C2iVector start, C2iVector current);
  // 0; kErrOutOfMemory when the gradient cannot be held; kErrUnexpectedStatus without a gradient.
  long GetGradientColor(CImVector& colour, unsigned long position);
  long SetGradientColor(CImVector colour, C2iVector point, unsigned char alphaOnly);
  unsigned char SetColorFromGradientBar(C2iVector start, C2iVector current);
  long TrackGradientBar(C2iVector point);
  // The gradient position of a desktop point, clamped to the bar when asked.
  long BarPosition(C2iVector point, unsigned char clamp);

  // --- Copy, paste and the buffer of a drag.
  long FlipGradient();
  long DoCopy();
  long DoCut() { return DoCopy(); }
  long DoPaste();
  long BufferGradient();
  long RestoreGradient(unsigned char redraw);
  long DestroyBufferGradient();
  static long DuplicateGradient(CSpGradient* target, CSpGradient* source, unsigned char whole) {
    return CGradientEdit::DuplicateGradient(target, source, whole);
  }

  // --- Panel behaviour.
  long ProcessMessage(zCUIMsg* msg) override;
  long HandleKeyDown(CPlatformData* data) override;
  long SetMinimumState() override;
  long SetSmallState() override;
  long SetNormalState() override;
  long SetExpandedState(unsigned char expanded) override;
  long AnimateToSmallState(float t);
  long SetLargeItem(unsigned char large, unsigned char redraw);
  long SetItemLocation(unsigned char redraw);
  long GetPanelStateInfo(SPanelStateInfo& info) override;
  long SetPanelStateInfo(SPanelStateInfo info) override;
  unsigned char BlendedPaste() const { return blendedPaste; }
  unsigned char ColoursOnly() const { return coloursOnly; }
  unsigned char LargeBar() const { return largeBar; }
  zCColorPicker* ColorPicker() const { return colorPicker; }

  static long GradientKey(CElement* bar, CElement*& target, CPlatformData& data);

  // --- Brackets.
  static long BracketImButton(CElement* bracket, CElement*& target, const C2iVector& point, CPlatformData& data);
  static long BracketFillButton(CElement* fill, CElement*& target, const C2iVector& point, CPlatformData& data);
  long TrackImBracket(CImElement* bracket, const C2iVector& point);
  long TrackBracketFill(const C2iVector& point);
  long SetBracketLocation(unsigned char relayout, unsigned char redraw);
  long SetBracketFill(unsigned char redraw);
  CElement* BracketContainer() const { return bracketContainer; }

  // --- Tools and the z slider.
  static long ToolButton(CElement* tool, CElement*& target, const C2iVector& point, CPlatformData& data);
  long TrackTool(long tool, const C2iVector& point, unsigned char disabled);
  long HandleZSlider(float z);
  // kErrInvalidParameter for a tool number of 8 or more, kErrUnexpectedStatus for a missing tool.
  long SetToolEnable(unsigned long tool, unsigned char enable);
  // kErrGeneric when the tools area has no width.
  long JustifyTools(unsigned char redraw);
  long ExtInitZSlider(float z, float shown);
  // digits after the point: the z slider's own when negative.
  long ExtSetZSliderValueText(float value, unsigned char update, long digits);
  CElement* ToolsContainer() const { return toolsContainer; }
  CTxElement* Tool(unsigned long n) const { return n < kTools ? tools[n] : nullptr; }

  static const char gradientitemname[];
  static const char gradientbarname[];
  static const char colorpickername0[];
  static const char colorpickername1[];
  static const char grbracketname[];
  static const char bracketlname[];
  static const char bracketmname[];
  static const char bracketrname[];
  static const char bracketfname[];
  static const char grtoolsname[];
  static const char toolformatname[];
  static const SPanelSliderData sliderdata[kTools];
  static const SPanelSliderData externalsdata;

 private:
  class CToolView;
  static zCGradientItem* FromElement(CElement* e);
  long Find(CElement* below, const char* name, CElement*& found);
  long SetupBrackets(CElement* element);
  long SetupTools(CElement* element);
  void RedrawBar(unsigned char invalidate);
  // Back to the drag's buffer (when there is one) and the bar drawn again.
  void RestoreAndRedraw();
  long ResizeBarImage();
  long ApplyOption(long command);
  void ResetZSlider(unsigned char update);
  long TabToTool(unsigned char backwards);
  // The state layouts place the bar background at top and the bar inside it.
  void PlaceBar(long top);
  // The base panel's top in the editor's element (the bar's parent).
  long BaseTop() const;
  void ShowParts(unsigned char bar, unsigned char tools, unsigned char ext);
  long SmallHeight();
  void RaiseToolMessage(zCUIMsg::EUIMsgType type, intptr_t par4, float v);

  CElement* panelElement;
  CImElement* gradientBar;
  CElement* barBackground;
  CElement* bracketContainer;
  CImElement* bracketL;
  CImElement* bracketM;
  CImElement* bracketR;
  CElement* toolsContainer;
  CTxElement* tools[kTools];
  CElement* bracketFill;
  CGradientEdit edit;  // the gradient, the drag's buffer, the clipboard and a tool drag's snapshot
  CGradientBrackets brackets;
  zCColorPicker* colorPicker;
  unsigned char itemValid;
  unsigned char blendedPaste;
  unsigned char coloursOnly;
  unsigned char largeBar;
  float externalZ;
  float externalShown;
};
