/*
 * Builds a list-style panel on top of the base panel. SetupPanel finds the "panel" subtree, sets
 * the base panel up on it and fixes the first entry's place below the title. Each Add call then
 * creates an element, puts it at nextEntry (or at a given position) and moves nextEntry down by
 * its height, optionally growing the base panel so the entry fits. Text lines store the panel in
 * user word 0 and get the heartbeat and button procedures, which switch among the normal, hover
 * and selected looks and record the clicked line in selected. The state overrides only resize the
 * base panel from its user words, and fading only ever returns the panel to normal.
 */
#include "uicore/panels/OptionPanel.h"

#include <algorithm>

#include "core/application/Appl.h"
#include "core/imaging/FontStyle.h"
#include "core/imaging/Image.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"

namespace {

const char kPanelName[] = "panel";
// The first entry sits kFirstEntryX from the left and kBelowTitle below the title's bottom edge.
const long kFirstEntryX = 5, kBelowTitle = 15;
// FadePanel acts only while the ticks since the last wake lie in (kFadeFrom, kFadeTo]: with
// wakeTick 1000, ticks 1250 acts, while 1200 and 1301 do not.
const long kFadeFrom = 200, kFadeTo = 300;
const unsigned long kBevelFill = 0xFFC8C8C8ul;  // opaque light grey

// Keeps r's top-left corner and replaces its size: for top 10 and left 20, Sized(r, 100, 40) gives
// bottom 50 and right 120.
CiRect Sized(const CiRect& r, long width, long height) {
  return CiRect(r.top, r.left, r.top + height, r.left + width);
}

// Reads back the panel that MakeLineInteractive stored in user word 0; null for a null line.
zCOptionPanel* PanelOf(CElement* line) {
  return line ? reinterpret_cast<zCOptionPanel*>(line->UserData(CExObject::kUserData0)) : nullptr;
}

}  // namespace

// Hover and selected share one colour and differ only by opacity (0.6 against 0.8). Nothing is
// valid or selected until SetupPanel succeeds.
zCOptionPanel::zCOptionPanel()
    : optionValid(0),
      panelElement(nullptr),
      normalColor(0x000000ul),
      hoverColor(0xFFFFFFul),
      selectedColor(0xFFFFFFul),
      normalOpacity(0.5f),
      hoverOpacity(0.6f),
      selectedOpacity(0.8f),
      shadowSize(0),
      nextEntry(0, 0),
      selected(nullptr) {}

zCOptionPanel::~zCOptionPanel() { optionValid = 0; }

// Descendants are built first when root has none, so that the "panel" search can succeed. The base
// panel must be set up before its parts are touched, and isSetup guards that; baseContent and
// panelTitle are then used without null checks.
long zCOptionPanel::SetupPanel(CElement* root) {
  if (!root) return kErrInvalidParameter;
  if (!root->Descendency()) {
    // A nonzero status from building the subtree is returned as is.
    const long built = root->ConstructDescendents(1, 1);
    if (built) return built;
  }
  container = root;
  SetMessageParms(root->Group(), root->Name());
  CElement* found = nullptr;
  long status = root->FindByPathName(kPanelName, found);
  if (status) return status;
  if (!found) return kErrUnexpectedType;
  panelElement = found;
  zCBasePanel::Setup(panelElement, 0, 0);
  if (!isSetup) return kErrUnexpectedStatus;
  // The memory dots and the resize handle are hidden (the handle also deactivated); the options
  // element is hidden below.
  if (memdotsElement) memdotsElement->Hide(0);
  baseContent->Show(0);
  if (panelResize) {
    panelResize->Hide(0);
    panelResize->Deactivate(0);
  }
  SetPanelExpandState(kNormal, 1, 0);
  // Worked example: a title ending at 20 puts the first entry at (5, 35).
  nextEntry = C2iVector(kFirstEntryX, panelTitle->Location().bottom + kBelowTitle);
  if (optionsElement) optionsElement->Hide(0);
  // Set last, so IsValid stays 0 after any early return; the line procedures ignore lines of an
  // invalid panel.
  optionValid = 1;
  return 0;
}

long zCOptionPanel::SetTitle(char* text) { return SetPanelTitle(text, 0); }

// --- States: only the base panel is sized, from its user words.

long zCOptionPanel::SetMinimumState() {
  // Minimum takes the width from user word 2 and the height from user word 0, keeping the top-left
  // corner, and hides the extended panel and the content.
  if (!basePanel) return 0;
  SetBasePanelLocation(Sized(basePanel->Location(), (long)basePanel->UserData(CExObject::kUserData2),
                             (long)basePanel->UserData(CExObject::kUserData0)),
                       0);
  if (extPanel) extPanel->Hide(0);
  if (baseContent) baseContent->Hide(0);
  return 0;
}

long zCOptionPanel::SetNormalState() {
  if (!basePanel) return 0;
  // Normal uses the same width as minimum but takes the height from user word 3, and shows the
  // content again.
  SetBasePanelLocation(Sized(basePanel->Location(), (long)basePanel->UserData(CExObject::kUserData2),
                             (long)basePanel->UserData(CExObject::kUserData3)),
                       0);
  if (baseContent) baseContent->Show(0);
  return 0;
}

// The small state is the same as the normal one.
long zCOptionPanel::SetSmallState() { return SetNormalState(); }

// There is no extended part: expanding only keeps the extended panel and content hidden.
long zCOptionPanel::SetExpandedState(unsigned char) {
  if (extPanel) extPanel->Hide(0);
  if (extContent) extContent->Hide(0);
  return 0;
}

// Only the selected line has its look reapplied; other lines keep theirs until the pointer passes
// over them.
long zCOptionPanel::UpdateAllControls(unsigned char) {
  if (!isSetup) return kErrUnexpectedStatus;
  if (selected) ApplyLook(selected, kSelectedLook, 1);
  return 0;
}

long zCOptionPanel::WakePanel(long ticks) {
  // Waking while in the minimum state does not restart the fade clock.
  if (state != kMinimum) wakeTick = ticks;
  return 0;
}

// An option panel never shrinks by fading: left open in another state, it returns to normal.
long zCOptionPanel::FadePanel(long ticks) {
  // Nothing happens while sleep is suppressed or the panel has faded.
  if (supressSleep || faded) return 0;
  const long away = ticks - wakeTick;
  // With wakeTick 0 and ticks 250, a panel in any state other than normal is set back to normal.
  if (away <= kFadeFrom || away > kFadeTo || state == kNormal) return 0;
  return SetPanelExpandState(kNormal, 0, 1);
}

long zCOptionPanel::ProcessMessage(zCUIMsg* msg) { return zCBasePanel::ProcessMessage(msg); }

// Show and Hide act on the whole root subtree, not just the base panel, and do nothing before
// SetupPanel.
long zCOptionPanel::Show() { return container ? container->Show(1) : 0; }

long zCOptionPanel::Hide() { return container ? container->Hide(1) : 0; }

// --- Lines.

float zCOptionPanel::LookOpacity(ELook look) const {
  return look == kNormalLook ? normalOpacity : (look == kHoverLook ? hoverOpacity : selectedOpacity);
}

void zCOptionPanel::ApplyLook(CImElement* line, ELook look, unsigned char redraw) const {
  if (!line) return;
  // Any look other than normal or hover counts as selected, as it does in LookOpacity.
  const CImVector& colour = look == kNormalLook ? normalColor : (look == kHoverLook ? hoverColor : selectedColor);
  if (line->Image()) {
    // Only the colour channels change; the text lives in the alpha coverage and is not drawn
    // again.
    line->Image()->SetIVsRGB(colour.Word);
    line->ImChanged(0, 0, 0);  // the cached rendering holds the old colour
  }
  line->SetImOpacity(LookOpacity(look), redraw);
}

void zCOptionPanel::SetSelected(CImElement* line) {
  // Setting the same line again does nothing; passing null returns the old line to normal and
  // clears the selection.
  if (line == selected) return;
  if (selected) ApplyLook(selected, kNormalLook, 1);
  selected = line;
  if (selected) ApplyLook(selected, kSelectedLook, 1);
}

CImElement* zCOptionPanel::CreateTextImel(char* const text, CiRect& rect, C2Vector origin, CFoStyle* style,
                                          CImVector& colour, float opacity) {
  CImElement* line = new CImElement(CElemCreate(rect, 1, 1, 0));
  if (!line) return nullptr;
  if (!line->IsValid()) {
    delete line;
    return nullptr;
  }
  CAppl* appl = CAppl::Appl();
  // The image is the rectangle's size, and ZeroIVs must succeed so that it starts clear before the
  // text is drawn.
  CImage* image = new CImage(CImCreation(appl ? appl->SpoolEnv() : nullptr, rect.Width(), rect.Height()),
                             CImParms(0, CImResRef(0l, 0), CSmRef(), CImage::StorageP, CSpoolSys::SSCFProc, 0x3FFFFFFF));
  if (!image || !image->IsValid() || !image->ZeroIVs()) {
    delete image;
    delete line;
    return nullptr;
  }
  line->SetImage(image, 0, 1, 1, 1, 0);
  line->SetImUseAlpha(1, 0);
  // Without a style or text, the line is an empty image.
  if (style && text) {
    // Black text whose alpha is the line's coverage; the colour is the image's, set below.
    const CImVector kept = style->Color();
    // The drawn coverage is scaled by opacity: 0.5 gives an alpha of 127.
    style->SetColor(CImVector((unsigned char)(opacity * 255.0f), 0, 0, 0));
    style->SetAlpha(1);
    style->Draw(text, origin, image);
    // The caller's style gets its own colour back afterwards.
    style->SetColor(kept);
  }
  image->SetIVsRGB(colour.Word);
  line->SetImOpacity(opacity, 1);
  line->SetUserData(CExObject::kUserData3, 1);
  return line;
}

CImElement* zCOptionPanel::MakeLine(CTxElement* style, char* text, long width) {
  if (!style || !baseContent) return nullptr;
  // The line starts at the origin, width wide and as high as the style element; PlaceEntry moves
  // it later.
  CiRect rect(0, 0, style->Location().Height(), width);
  CImVector colour = normalColor;
  CImElement* line = CreateTextImel(text, rect, style->TxLogicalOrigin(), style->TxStyle(), colour, normalOpacity);
  if (!line) return nullptr;
  ApplyLook(line, kNormalLook, 0);
  // A nonzero answer means the line was not added, so it is deleted here.
  if (baseContent->AddDescendent(line, kDefaultPriority, 0)) {
    delete line;
    return nullptr;
  }
  return line;
}

// With pos, the entry goes exactly there and the next place moves by pos plus h: from (5, 35), pos
// (0, 10) and h 20 give (5, 65). Without pos, the entry goes at the next place and only y moves,
// by h.
void zCOptionPanel::PlaceEntry(CElement* entry, long h, const C2iVector* pos) {
  if (pos) {
    entry->SetLocation(*pos, 0);
    nextEntry = C2iVector(nextEntry.x + pos->x, nextEntry.y + pos->y + h);
  } else {
    entry->SetLocation(nextEntry, 0);
    nextEntry.y += h;
  }
}

// The right edge follows the entry plus margin; the bottom follows the next place plus the
// shadow margin. Each grows exactly when the edge lies short of where it would grow to.
unsigned char zCOptionPanel::GrowAround(CElement* entry, long margin, unsigned char wide, unsigned char update) {
  if (!basePanel) return 0;
  CiRect r = basePanel->Location();
  unsigned char grew = 0;
  // The right edge counts only when wide is set; bevels pass 0.
  const long right = entry->Location().right + margin;
  if (wide && r.right < right) {
    r.right = right;
    grew = 1;
  }
  // The next place has already moved past the entry: with a next y of 65 and a shadow of 4, the
  // bottom must reach 69.
  const long bottom = nextEntry.y + shadowSize;
  if (r.bottom < bottom) {
    r.bottom = bottom;
    grew = 1;
  }
  if (grew) SetPanelSize(C2iVector(r.right, r.bottom), update);
  return grew;
}

void zCOptionPanel::MakeLineInteractive(CImElement* line) {
  // The procedures read this back through PanelOf.
  line->SetUserData(CExObject::kUserData0, reinterpret_cast<intptr_t>(this));
  line->SetWanted(kWantsHeartbeat, 1);
  line->SetWanted(kWantsButton, 1);
  line->SetHeartbeat(MenuItemHeartbeatCbk);
  line->SetButton(MenuItemButtonDownCbk);
}

CImElement* zCOptionPanel::AddTextEntry(CTxElement* style, char* text, long width, C2iVector* pos,
                                        unsigned char grow) {
  CImElement* line = MakeLine(style, text, width);
  if (!line) return nullptr;
  PlaceEntry(line, style->Location().Height(), pos);
  // The margin is the style's text origin x, so the right edge gets the same space as the text's
  // left inset.
  if (grow) GrowAround(line, (long)style->TxLogicalOrigin().x, 1, 0);
  MakeLineInteractive(line);
  return line;
}

CImElement* zCOptionPanel::AddCheckedTextEntry(CImElement* check, CTxElement* style, char* text, long width,
                                               C2iVector* pos, unsigned char grow) {
  CImElement* line = MakeLine(style, text, width);
  if (!line) return nullptr;
  // The check is moved to the line's top-left only when adding it succeeded; otherwise the line is
  // placed without it.
  if (check && !line->AddDescendent(check, kDefaultPriority, 0)) check->SetLocation(C2iVector(0, 0), 1);
  PlaceEntry(line, style->Location().Height(), pos);
  // Unlike AddTextEntry, the growth here is applied with update.
  if (grow) GrowAround(line, (long)style->TxLogicalOrigin().x, 1, 1);
  MakeLineInteractive(line);
  return line;
}

CCoElement* zCOptionPanel::AddBevel(CResourceEnv* env, char* name, C2iVector* pos, unsigned char grow) {
  if (!baseContent) return nullptr;
  // By default the bevel is 3 wide and 1 high, until the records are applied.
  CCoElement* bevel = new CCoElement(CElemCreate(CiRect(0, 0, 1, 3), 1, 1, 0));
  if (!bevel) return nullptr;
  if (!bevel->IsValid()) {
    delete bevel;
    return nullptr;
  }
  // The fill is set after the records are applied, so this colour replaces any fill colour they
  // give.
  if (env && name) bevel->SetupFromRes(*env, name);
  bevel->SetSolidFill(1, 0);
  bevel->SetFillColor(CImVector(kBevelFill), 0);
  if (baseContent->AddDescendent(bevel, kDefaultPriority, 0)) {
    delete bevel;
    return nullptr;
  }
  // The bevel is placed after it is added, using the height it has after setup.
  PlaceEntry(bevel, bevel->Location().Height(), pos);
  // Bevels grow the panel only downward.
  if (grow) GrowAround(bevel, 0, 0, 0);
  return bevel;
}

long zCOptionPanel::AddSpace(unsigned long dy) {
  // Unlike an entry, a gap grows only the bottom edge and ignores the shadow size.
  nextEntry.y += (long)dy;
  if (basePanel && nextEntry.y > basePanel->Location().bottom)
    SetPanelSize(C2iVector(basePanel->Location().right, nextEntry.y), 0);
  return 0;
}

long zCOptionPanel::ComputeMaxWidth(CTxElement* style, CIxText* texts) {
  if (!style || !style->TxStyle() || !texts || !texts->IsValid()) return 0;
  CIxTxHolder holder(texts, 1);
  // Text is measured from the lines' x origin, so the widest right edge already includes the left
  // inset.
  const C2Vector at(style->TxLogicalOrigin().x, 0.0f);
  long widest = 0;
  for (unsigned long i = 0; i < texts->Entries(); ++i) {
    const char* text = texts->Text(i);
    // Missing and invalid entries are skipped; when none is left, the answer is 0.
    if (!text || text == CIxText::kInvalidText) continue;
    widest = std::max(widest, (long)style->TxStyle()->Bounds(const_cast<char*>(text), at).right);
  }
  return widest;
}

namespace {

// An element of kind T set up from the named records of env; null when it cannot be made.
template <class T>
T* LoadElement(CResourceEnv* env, char* const name) {
  if (!env) return nullptr;
  // The 10-by-10 rectangle is only the size before the records are applied.
  T* e = new T(CElemCreate(CiRect(0, 0, 10, 10)));
  if (!e) return nullptr;
  e->SetupFromRes(*env, name);
  // Validity is checked after setup, so a record that fails to set the element up yields null.
  if (!e->IsValid()) {
    delete e;
    return nullptr;
  }
  return e;
}

}  // namespace

CTxElement* zCOptionPanel::LoadTxEl(CResourceEnv* env, char* const name) { return LoadElement<CTxElement>(env, name); }

CImElement* zCOptionPanel::LoadImEl(CResourceEnv* env, char* const name) { return LoadElement<CImElement>(env, name); }

// --- Pointing and clicking.

long zCOptionPanel::MenuItemHeartbeatCbk(CImElement* line, const C2iVector& pt) {
  zCOptionPanel* panel = PanelOf(line);
  if (!panel || !panel->IsValid()) return 0;
  const bool inside = line->LocalLocation().InOpenR(pt);
  const bool isSelected = panel->selected == line;
  if (inside) {
    // A selected line under the pointer keeps its selected look.
    if (!isSelected) panel->ApplyLook(line, kHoverLook, 1);
    return 0;
  }
  // Comparing first keeps an unchanged line from being redrawn on every beat.
  const ELook look = isSelected ? kSelectedLook : kNormalLook;
  // Only opacity is compared; with the default opacities, the three looks differ in opacity.
  if (line->ImOpacity() != panel->LookOpacity(look)) panel->ApplyLook(line, look, 1);
  return 0;
}

long zCOptionPanel::MenuItemButtonDownCbk(CImElement* line, CElement*& target, const C2iVector&, CPlatformData&) {
  zCOptionPanel* panel = PanelOf(line);
  if (!panel || !panel->IsValid()) return 0;
  // Clicking another line returns the old selection to normal and shows the clicked line in the
  // hover look; with nothing selected, no look changes.
  if (panel->selected && panel->selected != line) {
    panel->ApplyLook(panel->selected, kNormalLook, 1);
    panel->ApplyLook(line, kHoverLook, 1);
  }
  panel->selected = line;
  // The clicked line becomes the target of the press.
  target = line;
  return 0;
}
