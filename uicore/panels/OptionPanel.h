#pragma once
// zCOptionPanel: a base panel that shows a list of choices instead of sliders: lines of text
// (with or without a check mark), bevel lines and gaps, added one below the other by the owner,
// the panel growing downward. A line lights up under the pointer and becomes the selection when
// clicked; the owner reads the selection. No sliders, memory dots, preview or options menu.
//
// A line is an image element whose image holds its text as coverage in the alpha channel, so
// that its colour changes without drawing the text again.
#include "core/imaging/Pixel.h"
#include "uicore/panels/BasePanel.h"

class CFoStyle;
class CIxText;

class UICORE_API zCOptionPanel : public zCBasePanel {
 public:
  zCOptionPanel();
  ~zCOptionPanel() override;

  long SetMinimumState() override;
  long SetSmallState() override;
  long SetNormalState() override;
  long SetExpandedState(unsigned char expanded) override;
  long UpdateAllControls(unsigned char update) override;
  long WakePanel(long ticks) override;
  long FadePanel(long ticks) override;
  long ProcessMessage(zCUIMsg* msg) override;

  // Sets the panel up on root, the top of the option panel's subtree ("panel" below it is the
  // base panel's subtree): 0, the search's status (kErrUnexpectedType when "panel" is missing), or
  // kErrUnexpectedStatus when the base panel could not be set up.
  virtual long SetupPanel(CElement* root);
  virtual long SetTitle(char* text);
  // A light grey line set up from the record name in env, at pos or at the next place.
  virtual CCoElement* AddBevel(CResourceEnv* env, char* name, C2iVector* pos, unsigned char grow);
  // A text line with the check mark element check at its top-left; the line takes the check.
  virtual CImElement* AddCheckedTextEntry(CImElement* check, CTxElement* style, char* text, long width,
                                          C2iVector* pos, unsigned char grow);
  // A text line width wide, as high as style's element, drawn with style's font and text origin.
  virtual CImElement* AddTextEntry(CTxElement* style, char* text, long width, C2iVector* pos, unsigned char grow);
  virtual long Show();
  virtual long Hide();

  // Valid once SetupPanel has completed.
  unsigned char IsValid() const { return optionValid; }
  CImElement* Selected() const { return selected; }
  void SetSelected(CImElement* line);
  long ShadowSize() const { return shadowSize; }
  void SetShadowSize(unsigned long size) { shadowSize = (long)size; }
  CElement* PanelElement() const { return panelElement; }
  const C2iVector& NextEntry() const { return nextEntry; }
  // Moves the next place down by dy, growing the panel when it lies below the bottom edge.
  long AddSpace(unsigned long dy);
  // The widest text of texts drawn with style's font from its text origin; 0 without either.
  long ComputeMaxWidth(CTxElement* style, CIxText* texts);

  // Elements set up from the record name in env; null when not made or not valid.
  static CTxElement* LoadTxEl(CResourceEnv* env, char* const name);
  static CImElement* LoadImEl(CResourceEnv* env, char* const name);
  // The procedures of every line (user word 0 is the panel).
  static long MenuItemHeartbeatCbk(CImElement* line, const C2iVector& pt);
  static long MenuItemButtonDownCbk(CImElement* line, CElement*& target, const C2iVector& pt, CPlatformData& pd);

 protected:
  static CImElement* CreateTextImel(char* const text, CiRect& rect, C2Vector origin, CFoStyle* style,
                                    CImVector& colour, float opacity);

 private:
  enum ELook { kNormalLook, kHoverLook, kSelectedLook };
  void ApplyLook(CImElement* line, ELook look, unsigned char redraw) const;
  float LookOpacity(ELook look) const;
  // Makes the line a child of "base content" in the normal look; deletes it and answers null on
  // failure.
  CImElement* MakeLine(CTxElement* style, char* text, long width);
  // Puts an entry of height h at pos or at the next place and moves the next place.
  void PlaceEntry(CElement* entry, long h, const C2iVector* pos);
  // Grows the base panel around an entry (rightward by margin when wide is set); 1 when it grew.
  unsigned char GrowAround(CElement* entry, long margin, unsigned char wide, unsigned char update);
  void MakeLineInteractive(CImElement* line);

  unsigned char optionValid;
  CElement* panelElement;
  CImVector normalColor;
  CImVector hoverColor;
  CImVector selectedColor;
  float normalOpacity;
  float hoverOpacity;
  float selectedOpacity;
  long shadowSize;
  C2iVector nextEntry;
  CImElement* selected;
};
