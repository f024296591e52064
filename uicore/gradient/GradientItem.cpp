/*
 * Runs the gradient editor panel. Setup finds the child elements by path name, ties the gradient
 * bar's keys and user word to this editor, and hands gradient work to the CGradientEdit and
 * CGradientBrackets members, which share one gradient pointer. ProcessMessage drives the bar. A
 * selection buffers the gradient and opens the colour picker, each tracking step restores the
 * buffer before it sets a colour, and the end of tracking drops the buffer. Layout methods move
 * the bar and show or hide parts for the minimum, small and normal panel states. The large-bar
 * choice resizes the bar image and the panel width. A static list of live editors lets key
 * handlers reject elements whose editor has gone.
 */
#include "uicore/gradient/GradientItem.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/application/Appl.h"
#include "core/imaging/Gradient.h"
#include "core/imaging/Image.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ImageElement.h"
#include "elements/kinds/TextElement.h"
#include "uicore/gradient/GradientBarMath.h"
#include "uicore/menus/PopUpMenu2.h"
#include "uicore/picker/ColorPicker.h"

// Path names looked up below the container element through Find.
const char zCGradientItem::gradientitemname[] = "gradient item";
const char zCGradientItem::gradientbarname[] = "gradient bar";
const char zCGradientItem::colorpickername0[] = "color picker bar";
const char zCGradientItem::colorpickername1[] = "color picker 256";
const char zCGradientItem::grbracketname[] = "gradient bracket";
const char zCGradientItem::bracketlname[] = "bracket l";
const char zCGradientItem::bracketmname[] = "bracket m";
const char zCGradientItem::bracketrname[] = "bracket r";
const char zCGradientItem::bracketfname[] = "bracket fill";
const char zCGradientItem::grtoolsname[] = "gradient tools";
const char zCGradientItem::toolformatname[] = "tool %ld";

namespace {
const char kZSliderName[] = "z slider base";
const char kOptionsName[] = "panel options";

// Bar rectangles are built as CiRect(0, 0, height, width): for example, the small bar is 24 high
// and 256 wide.
const long kSmallBarWidth = 256, kSmallBarHeight = 24;
const long kLargeBarWidth = 512, kLargeBarHeight = 36;
const long kSmallPanelWidth = 272, kLargePanelWidth = 524;

// The constructor adds each editor to this list and the destructor removes it. FromElement accepts
// only pointers found here.
std::vector<const zCGradientItem*>& LiveEditors() {
  static std::vector<const zCGradientItem*> live;
  return live;
}

// An element's rectangle on the desktop.
CiRect OnDesktop(const CElement* e) { return e->LocalToCorvixDesktop(e->LocalLocation()); }

// A missing element reads as 0, so the layout sums below still work without a base panel.
long UserWord(const CElement* e, int index) {
  return e ? (long)e->UserData(static_cast<CExObject::EUserData>(index)) : 0;
}

// Only these three element identities are accepted as the gradient bar before it is cast to an
// image element.
unsigned char IsImageKind(const CElement* e) {
  const long kind = e->Identity();
  return kind == 'imel' || kind == 'txel' || kind == 'diel';
}

void SetVisible(CElement* e, unsigned char on) {
  if (!e) return;
  if (on)
    e->Show(0);
  else
    e->Hide(0);
}
}  // namespace

// itemValid starts at 1 and is cleared in the destructor, which FromElement also checks.
zCGradientItem::zCGradientItem()
    : panelElement(nullptr),
      gradientBar(nullptr),
      barBackground(nullptr),
      bracketContainer(nullptr),
      bracketL(nullptr),
      bracketM(nullptr),
      bracketR(nullptr),
      toolsContainer(nullptr),
      tools{},
      bracketFill(nullptr),
      colorPicker(nullptr),
      itemValid(1),
      blendedPaste(0),
      coloursOnly(0),
      largeBar(0),
      externalZ(0.0f),
      externalShown(0.0f),
      zTool(nullptr),
      zData(nullptr),
      zValue(0.0f) {
  LiveEditors().push_back(this);
}

zCGradientItem::zCGradientItem(const zCGradientItem&) : zCBasePanel() { CORVIX_ILLEGAL_COPY(zCGradientItem); }

zCGradientItem& zCGradientItem::operator=(const zCGradientItem&) {
  CORVIX_ILLEGAL_ASSIGN(zCGradientItem);
  return *this;
}

zCGradientItem::~zCGradientItem() {
  std::vector<const zCGradientItem*>& live = LiveEditors();
  // The editor leaves the list before anything else is torn down.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  delete colorPicker;
  colorPicker = nullptr;
  itemValid = 0;
}

// The editor in an element's user word 0, when it is one that still lives and is valid: the
// elements may outlive their editor.
zCGradientItem* zCGradientItem::FromElement(CElement* e) {
  if (!e) return nullptr;
  const zCGradientItem* item = reinterpret_cast<const zCGradientItem*>(e->UserData(CExObject::kUserData0));
  const std::vector<const zCGradientItem*>& live = LiveEditors();
  if (!item || std::find(live.begin(), live.end(), item) == live.end() || !item->itemValid) return nullptr;
  return const_cast<zCGradientItem*>(item);
}

long zCGradientItem::Find(CElement* below, const char* name, CElement*& found) {
  found = nullptr;
  // A missing parent element and a lookup that succeeds without finding anything both report
  // kErrUnexpectedType. Every result is also kept in err_.
  long status = below ? below->FindByPathName(name, found) : (long)kErrUnexpectedType;
  if (status == 0 && !found) status = kErrUnexpectedType;
  err_ = status;
  return status;
}

// Steps run in order and the first failure returns, leaving whatever was set up so far. The base
// panel must be set up before the gradient, bar, brackets, tools and picker are found. The bar
// image is sized only after the layout is done.
long zCGradientItem::Setup(CElement* element, long flags) {
  if (!element) return kErrInvalidParameter;
  if (!element->Descendency()) {
    // Children are built while the element is hidden, and it is shown again even when building
    // fails.
    element->Hide(0);
    const long built = element->ConstructDescendents(1, 1);
    element->Show(0);
    if (built) return built;
  }
  // The starting rectangle is taken before setup moves anything, and it later sets the panel's
  // size.
  const CiRect startLocation = element->Location();
  container = element;
  SetMessageParms(element->Group(), element->Name());

  CElement* e = nullptr;
  long status = Find(element, "panel", e);
  if (status) return status;
  panelElement = e;
  zCBasePanel::Setup(panelElement, 0, 0);
  if (!IsSetup()) return kErrUnexpectedStatus;

  // A gradient that was already set is kept; one is created only when there is none.
  if (!edit.Gradient() && edit.CreateGradient()) return kErrOutOfMemory;

  if ((status = Find(element, gradientbarname, e))) return status;
  if (!IsImageKind(e)) return err_ = kErrUnexpectedType;
  gradientBar = static_cast<CImElement*>(e);
  if ((status = Find(element, "gradient bk", e))) return status;
  barBackground = e;
  gradientBar->SetPhysicalHits(1);
  gradientBar->SetGroup(msgGroup);
  barBackground->SetGroup(msgGroup);
  gradientBar->SetWanted(kWantsKey, 1);
  if (gradientBar->Parent()) gradientBar->Parent()->SetWanted(kWantsKey, 1);
  gradientBar->SetKeyProcedure(GradientKey);
  // Stores this editor in the bar's user word 0 so that GradientKey can find it again through
  // FromElement.
  gradientBar->SetUserData(CExObject::kUserData0, reinterpret_cast<intptr_t>(this));

  CResourceEnv* env = nullptr;
  if (panelElement->LastSetupResEnv(env) == 0 && env) {
    CIxTextLocal names(*env, "panel name", kIxNoIndex);
    if (names.IsValid()) {
      char title[256];
      // The title is copied into a 256-byte buffer, so it is cut to 255 characters, and a missing
      // text becomes empty.
      std::snprintf(title, sizeof title, "%s", names.Text(0) ? names.Text(0) : "");
      SetPanelTitle(title, 0);
    }
    SetupOptionsMenu(env, nullptr);
  }

  if (flags & kSmallBar) gradientBar->SetLocation(CiRect(0, 0, kSmallBarHeight, kSmallBarWidth), 0);
  // Brackets and tools are each set up only when their flag is given, and a failure in either ends
  // the setup.
  if ((flags & kSetupBrackets) && (status = SetupBrackets(element))) return status;
  if ((flags & kSetupTools) && (status = SetupTools(element))) return status;

  SetExtPanelSize(startLocation.Diagonal(), 0);
  SetItemLocation(0);
  if (ResizeBarImage()) return kErrOutOfMemory;
  UpdateGradientBar(gradientBar->Image(), 0);

  delete colorPicker;  // a second set-up starts over
  colorPicker = new zCColorPicker;
  if (colorPicker) {
    // The small bar uses the 256 picker element and the normal bar uses the bar picker element.
    if ((status = Find(element, (flags & kSmallBar) ? colorpickername1 : colorpickername0, e))) return status;
    e->SetGroup(msgGroup);
    colorPicker->Setup(e);
  }

  // The z slider starts on the first tool with a value of 0.
  ZSliderInit(tools[0], sliderdata[0], 0.0f, 1);
  SetPanelExpandState(kNormal, 1, 0);
  return 0;
}

// The bar's image at the bar's size; a bar without an image gets one of its own.
long zCGradientItem::ResizeBarImage() {
  if (!gradientBar) return 0;
  const CiRect r = gradientBar->Location();
  // Empty or negative bar sizes become 1 pixel, so an image can always be made.
  const unsigned long width = r.Width() > 0 ? (unsigned long)r.Width() : 1;
  const unsigned long height = r.Height() > 0 ? (unsigned long)r.Height() : 1;
  CImage* image = gradientBar->Image();
  // An existing image is resized in place. A new one is made only when the bar has none.
  if (image) return image->Resize(width, height, 0, 0, 0) ? 0L : (long)kErrOutOfMemory;
  CAppl* appl = CAppl::Appl();
  // With no application the image is created with a null objects environment.
  image = new CImage(CImCreation(appl ? appl->SpObjectsEnv() : nullptr, width, height));
  if (!image || !image->IsValid()) {
    delete image;
    return kErrOutOfMemory;
  }
  gradientBar->SetImage(image, 0, 1, 0, 0, 0);
  return 0;
}

long zCGradientItem::SetGradient(CSpGradient* gradient, unsigned char own, unsigned char update) {
  // The edit and the brackets get the same pointer. Ownership is kept only by the edit.
  edit.SetGradient(gradient, own);
  brackets.SetGradient(gradient);
  if (update && gradient && gradientBar) RedrawBar(1);
  return 0;
}

long zCGradientItem::SetLocation(CiRect rect, unsigned char redraw) {
  return container ? container->SetLocation(rect, redraw) : (long)kErrUnexpectedStatus;
}

// Only the bar is redrawn, and only when it already has an image.
long zCGradientItem::UpdateAllControls(unsigned char redraw) {
  if (gradientBar && gradientBar->Image()) RedrawBar(redraw);
  return 0;
}

// --- The bar and its colours.

long zCGradientItem::UpdateGradientBar(CImage* image, unsigned char invalidate) {
  if (!image) return 0;
  edit.UpdateBar(image);
  if (invalidate && gradientBar) gradientBar->InvalidatedIm(1, 1);
  return 0;
}

void zCGradientItem::RedrawBar(unsigned char invalidate) {
  if (gradientBar) UpdateGradientBar(gradientBar->Image(), invalidate);
}

unsigned char zCGradientItem::IsInGradientBar(C2iVector point) {
  return gradientBar && OnDesktop(gradientBar).InOpenR(point);
}

long zCGradientItem::BarPosition(C2iVector point, unsigned char clamp) {
  if (!gradientBar) return 0;
  const C2iVector local = gradientBar->CorvixDesktopToLocal(point);
  // The pointer is converted to the bar's own coordinates, and CGradientBarMath maps its x over
  // the bar width to a gradient position, clamped only when asked.
  return CGradientBarMath::Position(local.x, gradientBar->Location().Width(), clamp);
}

// Counts as back at the click when the pointer is over the title bar, or when it has the click's x
// and lies within the bar's rows, inclusive of both edges.
unsigned char zCGradientItem::IsAtOriginalClick(C2iVector start, C2iVector current) {
  if (!Gradient() || !titleBar || !panelElement) return 0;
  if (titleBar->LocalLocation().InOpenR(titleBar->CorvixDesktopToLocal(current))) return 1;
  if (!gradientBar || current.x != start.x) return 0;
  const CiRect bar = OnDesktop(gradientBar);
  return current.y >= bar.top && current.y <= bar.bottom;
}

long zCGradientItem::GetGradientColor(CImVector& colour, unsigned long position) {
  return edit.GetColor(colour, position);
}

long zCGradientItem::SetGradientColor(CImVector colour, C2iVector point, unsigned char alphaOnly) {
  if (!Gradient()) return 0;
  // A position off the range lands on the range's end.
  edit.SetColor(colour, (unsigned long)BarPosition(point, 0), alphaOnly, coloursOnly);
  RedrawBar(1);
  return 0;
}

unsigned char zCGradientItem::SetColorFromGradientBar(C2iVector start, C2iVector current) {
  if (!gradientBar) return 0;
  // Restoring first makes each tracking step start from the gradient as it was buffered.
  if (edit.Buffer()) edit.RestoreGradient();
  CImVector colour;
  // Reads the colour under the pointer, clamped to the bar, and writes it at the original click.
  // Dragging along the bar thus copies a colour to the clicked position.
  if (GetGradientColor(colour, (unsigned long)BarPosition(current, 1)) == 0) SetGradientColor(colour, start, 0);
  return 1;
}

long zCGradientItem::TrackGradientBar(C2iVector point) {
  if (!Gradient() || !colorPicker || !gradientBar) return 0;
  colorPicker->ShowAlpha(1);
  const CiRect bar = OnDesktop(gradientBar);
  CElement* pickerElement = colorPicker->Element();
  const long pickerHeight = pickerElement ? pickerElement->Location().Height() : 0;
  CAppl* appl = CAppl::Appl();
  const CiRect desktop = appl ? appl->CorvixDesktop() : CiRect(0);
  // The picker opens above the bar when opening it below would pass the desktop's bottom edge.
  if (bar.bottom + pickerHeight > desktop.bottom)
    colorPicker->SetLocation(bar.TopLeft(), 9, 1);
  else
    colorPicker->SetLocation(bar.BottomLeft(), 12, 1);
  CImVector colour;
  // The picker starts from the colour at the clicked position.
  GetGradientColor(colour, (unsigned long)BarPosition(point, 1));
  const long status = colorPicker->PickColor(point, colour, gradientBar);
  // The panels are arranged around the visible panels again after the picker closes.
  ResizeAroundVisiblePanels(container, 0);
  return status;
}

// --- Copy, paste and the buffer.

long zCGradientItem::FlipGradient() {
  if (!Gradient()) return 0;
  // The bar is redrawn only after a flip that succeeds.
  if (edit.Flip() == 0) RedrawBar(1);
  return 0;
}

long zCGradientItem::DoCopy() { return Gradient() ? edit.DoCopy() : 0L; }

long zCGradientItem::DoPaste() {
  // There is no gradient check here; the edit reports kErrNothingDone when there is no gradient or
  // clipboard.
  const long status = edit.DoPaste(blendedPaste, coloursOnly);
  if (status == 0) RedrawBar(1);
  return status;
}

long zCGradientItem::BufferGradient() { return Gradient() ? edit.BufferGradient() : 0L; }

long zCGradientItem::RestoreGradient(unsigned char redraw) {
  if (!edit.Buffer()) return 0;
  const long status = edit.RestoreGradient();
  if (status) return status;
  if (redraw) RedrawBar(1);
  return 0;
}

void zCGradientItem::RestoreAndRedraw() {
  // A failed restore leaves the bar as it is. Without a buffer the bar is still redrawn.
  if (edit.Buffer() && edit.RestoreGradient()) return;
  RedrawBar(1);
}

long zCGradientItem::DestroyBufferGradient() {
  edit.DestroyBuffer();
  return 0;
}

// --- Messages, keys and options.

void zCGradientItem::ResetZSlider(unsigned char update) {
  // The tool number is the z tool's user word 1. Tools 0, 4 and 7 reset to 0 and every other tool
  // resets to 0.5.
  const long tool = zTool ? (long)zTool->UserData(CExObject::kUserData1) : 0;
  const float v = (tool == 0 || tool == 4 || tool == 7) ? 0.0f : 0.5f;
  ZSliderSetValue(v, update);
}

long zCGradientItem::ApplyOption(long command) {
  zCPopUpMenu2* menu = OptionsMenu();
  // Commands that change the gradient or the layout return kErrHandled. The two paste toggles
  // return 0 after updating their menu check.
  switch (command) {
    case kCmdFlip:
      FlipGradient();
      return kErrHandled;
    case kCmdCopy:
      DoCopy();
      return kErrHandled;
    case kCmdPaste:
      DoPaste();
      return kErrHandled;
    case kCmdBlended:
      blendedPaste = !blendedPaste;
      if (menu) menu->SetChecked(kCmdBlended, blendedPaste);
      return 0;
    case kCmdColoursOnly:
      coloursOnly = !coloursOnly;
      if (menu) menu->SetChecked(kCmdColoursOnly, coloursOnly);
      return 0;
    case kCmdLargeBar:
      SetLargeItem(!largeBar, 1);
      if (menu) menu->SetChecked(kCmdLargeBar, largeBar);
      return kErrHandled;
    default:
      return 0;
  }
}

long zCGradientItem::ProcessMessage(zCUIMsg* msg) {
  if (!msg) return 0;
  // Names decide which part a message is about: the bar, the tools or the z slider.
  const unsigned char onBar = msg->NameEqual(gradientbarname);
  const unsigned char onTools = msg->NameEqual(grtoolsname);
  const unsigned char onZSlider = msg->NameEqual(kZSliderName);
  switch (msg->MsgType()) {
    case zCUIMsg::kSelected:
      if (!onBar) break;
      // The gradient is buffered before the picker opens, so tracking can restore it later.
      BufferGradient();
      TrackGradientBar(msg->XY0());
      return kErrHandled;
    case zCUIMsg::kBeginTrack:
      if (onZSlider) BufferGradient();
      return 0;
    case zCUIMsg::kTracking: {
      if (onTools) return kErrHandled;
      if (onZSlider) {
        // A tracking message with an x of 0 changes nothing.
        if (msg->XY0().x == 0) return kErrHandled;
        if (edit.Buffer()) edit.RestoreGradient();
        HandleZSlider(msg->RealXY().y);
        return kErrHandled;
      }
      if (!onBar) break;
      const C2iVector pointer = msg->XY0(), click = msg->XY1();
      // Tracking messages that carry a zero pointer or a zero click are ignored.
      if ((pointer.x == 0 && pointer.y == 0) || (click.x == 0 && click.y == 0)) return kErrHandled;
      if (IsInGradientBar(pointer)) {
        if (IsAtOriginalClick(click, pointer))
          RestoreAndRedraw();
        else
          SetColorFromGradientBar(click, pointer);
      } else if (titleBar && OnDesktop(titleBar).InOpenR(pointer)) {
        // Moving onto the title bar undoes the drag back to the buffered gradient.
        RestoreAndRedraw();
      } else {
        if (edit.Buffer()) edit.RestoreGradient();
        // Outside the bar and the title, the colour from the message's fourth parameter is set at
        // the original click. The low byte of the fifth parameter chooses an alpha-only edit.
        SetGradientColor(CImVector(static_cast<unsigned long>(msg->Par4())), click,
                         static_cast<unsigned char>(msg->Par5() & 0xFF));
      }
      return kErrHandled;
    }
    case zCUIMsg::kEndTrack:
      // A negative command from the options menu means no item was chosen.
      if (msg->NameEqual(kOptionsName)) return msg->Par4() < 0 ? 0L : ApplyOption((long)msg->Par4());
      if (onBar) {
        DestroyBufferGradient();
        return kErrHandled;
      }
      if (onTools) {
        ResetZSlider(ExtPanel() ? ExtPanel()->Visible() : 0);
        return kErrHandled;
      }
      if (onZSlider) {
        DestroyBufferGradient();
        // Tool 7 with a non-zero user word 2 keeps its slider value after the drag. Every other
        // tool is reset.
        const unsigned char externalTool = zTool && zTool->UserData(CExObject::kUserData1) == 7 &&
                                           zTool->UserData(CExObject::kUserData2) != 0;
        if (!externalTool) ResetZSlider(1);
        return kErrHandled;
      }
      break;
    default:
      break;
  }
  // Messages not handled above fall through to the base panel.
  return zCBasePanel::ProcessMessage(msg);
}

long zCGradientItem::GradientKey(CElement* bar, CElement*& target, CPlatformData& data) {
  // Elements whose editor has been destroyed give 0, so the key is not taken.
  zCGradientItem* item = FromElement(bar);
  if (!item) return 0;
  const long answer = item->HandleKeyDown(&data);
  // The bar becomes the key's target only when the editor handled the key.
  if (answer) target = bar;
  return answer;
}

// A press on the next (or previous) tool makes it the z slider's tool.
long zCGradientItem::TabToTool(unsigned char backwards) {
  // Needs a z tool; HandleKeyDown checks this before calling. The index wraps around: forward from
  // the last tool goes to 0 and backwards from 0 goes to kTools - 1.
  long n = (long)zTool->UserData(CExObject::kUserData1);
  n = backwards ? (n <= 0 ? kTools - 1 : n - 1) : (n >= kTools - 1 ? 0 : n + 1);
  CTxElement* tool = tools[n];
  if (!tool) return kErrHandled;
  CPlatformData press(CPlatformData::NoWindow(), 0, 0, 0, 0);
  CElement* target = nullptr;
  // A press sent at the tool's origin selects it just as a click would.
  tool->Button(target, C2iVector(0, 0), press);
  return kErrHandled;
}

long zCGradientItem::HandleKeyDown(CPlatformData* data) {
  // Keys count only for the front panel while its container is visible.
  if (!data || !IsFrontPanel() || !container || !container->Visible()) return 0;
  switch (data->KeyCode()) {
    case VK_TAB:
      if (!zTool || !zTool->Visible()) return 0;
      return TabToTool(data->ShiftWasDown());
    // Page Up switches to the large bar and Page Down to the small one.
    case VK_PRIOR:
      SetLargeItem(1, 1);
      return kErrHandled;
    case VK_NEXT:
      SetLargeItem(0, 1);
      return kErrHandled;
    default:
      return 0;
  }
}

// --- Layouts.

long zCGradientItem::SetItemLocation(unsigned char redraw) {
  // Brackets come first, then the picker under the bar, then the tool row.
  SetBracketLocation(1, 0);
  if (colorPicker && gradientBar) colorPicker->SetLocation(OnDesktop(gradientBar).BottomLeft(), 12, 1);
  if (toolsContainer) JustifyTools(0);
  if (redraw && container) container->Invalidated(1);
  return 0;
}

long zCGradientItem::SetLargeItem(unsigned char large, unsigned char redraw) {
  // Any other panel state is changed to normal first, and the previous state is kept in lastState.
  if (state != kNormal) {
    SetNormalState();
    lastState = state;
    state = kNormal;
  }
  largeBar = large ? 1 : 0;
  // The container's rectangle before the change is kept so that both the old and the new area get
  // repainted.
  const CiRect before = container ? container->LocalToCorvixDesktop(container->LocalPhLocation()) : CiRect(0);
  if (gradientBar)
    gradientBar->SetLocation(
        CiRect(0, 0, large ? kLargeBarHeight : kSmallBarHeight, large ? kLargeBarWidth : kSmallBarWidth), 0);
  // Width follows the bar size (524 or 272). The height stays that of the base panel.
  SetPanelSize(C2iVector(large ? kLargePanelWidth : kSmallPanelWidth, basePanel ? basePanel->Location().Height() : 0),
               0);
  SetItemLocation(0);
  if (ResizeBarImage()) return kErrOutOfMemory;
  RedrawBar(0);
  if (colorPicker) colorPicker->SetLargeBar(largeBar);
  if (redraw && container) {
    const CiRect after = container->LocalToCorvixDesktop(container->LocalPhLocation());
    // The union of the old and new rectangles is converted to the parent's coordinates before it
    // is invalidated.
    CiRect both = CiRect::Union(before, after);
    if (container->Parent()) both = container->Parent()->CorvixDesktopToLocal(both);
    container->InvalidatedPr(both, 1);
  }
  return 0;
}

long zCGradientItem::BaseTop() const {
  if (!basePanel) return 0;
  // The base panel's top is given in the panel element's parent coordinates when there is a panel
  // element.
  return panelElement ? panelElement->LocalToParent(basePanel->Location()).top : basePanel->Location().top;
}

void zCGradientItem::PlaceBar(long top) {
  if (!barBackground) return;
  const CiRect bk = barBackground->Location();
  barBackground->SetLocation(C2iVector(bk.left, top), 0);
  // The bar sits one pixel right of and below its background's corner.
  if (gradientBar) gradientBar->SetLocation(C2iVector(bk.left + 1, top + 1), 0);
}

void zCGradientItem::ShowParts(unsigned char bar, unsigned char withTools, unsigned char ext) {
  SetVisible(barBackground, bar);
  SetVisible(gradientBar, bar);
  SetVisible(toolsContainer, withTools);
  SetVisible(bracketContainer, withTools);
  SetVisible(extPanel, ext);
}

long zCGradientItem::SmallHeight() {
  const long bar = gradientBar ? gradientBar->PhLocation().Height() : 0;
  // Title height plus 4, the bar's height, and the base panel's user word 1. For example, words of
  // 20 and 6 with a 24-pixel bar give 54.
  return UserWord(basePanel, 0) + 4 + bar + UserWord(basePanel, 1);
}

long zCGradientItem::SetMinimumState() {
  if (!basePanel) return 0;
  const CiRect b = basePanel->Location();
  // Keeps only the title height and the full width of user word 2, and hides the bar, tools,
  // brackets and extension.
  SetBasePanelLocation(CiRect(b.top, b.left, b.top + UserWord(basePanel, 0), b.left + UserWord(basePanel, 2)), 0);
  ShowParts(0, 0, 0);
  return 0;
}

long zCGradientItem::SetSmallState() { return AnimateToSmallState(0.0f); }

long zCGradientItem::AnimateToSmallState(float t) {
  if (!basePanel) return 0;
  const CiRect b = basePanel->Location();
  const long small = SmallHeight();
  // Moves linearly from the small height at t = 0 to user word 3 at t = 1. With a small height of
  // 54 and a word of 100, t = 0.5 gives 54 + 23 = 77.
  const long height = small + (long)(t * (UserWord(basePanel, 3) - small));
  SetBasePanelLocation(CiRect(b.top, b.left, b.top + height, b.left + UserWord(basePanel, 2)), 0);
  // The bar goes 4 below the title, matching the 4 in SmallHeight.
  PlaceBar(BaseTop() + UserWord(basePanel, 0) + 4);
  ShowParts(1, 0, 0);
  return 0;
}

long zCGradientItem::SetNormalState() {
  if (!basePanel) return 0;
  const CiRect b = basePanel->Location();
  SetBasePanelLocation(CiRect(b.top, b.left, b.top + UserWord(basePanel, 3), b.left + UserWord(basePanel, 2)), 0);
  // Without brackets the bar stands right below the title.
  const long brackets = bracketContainer ? bracketContainer->Location().Height() : 0;
  // The bar is placed below the title and the bracket row.
  PlaceBar(BaseTop() + UserWord(basePanel, 0) + brackets);
  SetVisible(barBackground, 1);
  SetVisible(gradientBar, 1);
  SetVisible(toolsContainer, 1);
  // Unlike ShowParts, this leaves the extension panel's visibility unchanged.
  SetVisible(bracketContainer, 1);
  return 0;
}

long zCGradientItem::SetExpandedState(unsigned char expanded) { return zCBasePanel::SetExpandedState(expanded); }

long zCGradientItem::GetPanelStateInfo(SPanelStateInfo& info) {
  // The three option choices are stored in state words 7 to 9.
  info.words[7] = blendedPaste;
  info.words[8] = coloursOnly;
  info.words[9] = largeBar;
  return zCUIPanel::GetPanelStateInfo(info);
}

long zCGradientItem::SetPanelStateInfo(SPanelStateInfo info) {
  blendedPaste = info.words[7] ? 1 : 0;
  coloursOnly = info.words[8] ? 1 : 0;
  // The stored bar size is applied without a redraw, and the menu checks are then set to match the
  // restored choices.
  SetLargeItem(info.words[9] ? 1 : 0, 0);
  if (zCPopUpMenu2* menu = OptionsMenu()) {
    menu->SetChecked(kCmdBlended, blendedPaste);
    menu->SetChecked(kCmdColoursOnly, coloursOnly);
    menu->SetChecked(kCmdLargeBar, largeBar);
  }
  return zCUIPanel::SetPanelStateInfo(info);
}
