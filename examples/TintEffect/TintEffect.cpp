/*
 * Provides the tint effect as a component whose class procedure runs one filter run when the
 * module's start is followed by a creation. The run fetches the filter system's effect list, picks
 * the effect to edit, and either opens the dialog or sends the list back at once. Parameters
 * travel as an attribute string that SaveToAttrString writes and SetFromAttrDataLoop reads back
 * key by key. Previews are rendered a band of rows per step through previewRows, and ApplyEffect
 * tints the editor's image strip by strip from copies taken under holds.
 */
#include "examples/TintEffect/TintEffect.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "components/zCComponent/zCCompList.h"
#include "core/application/Appl.h"
#include "core/application/Progress.h"
#include "core/imaging/Image.h"
#include "examples/TintEffect/TintCanvas.h"
#include "filtershell/system/zCEffectImports.h"
#include "hostplugin/zPSUtils/zCPSFilter.h"

const char zCTintEffect::kClassName[] = "QelvTint";

// Terminate pairs with the Initialize in OpenDialog; uiStarted is set before the dialog is made,
// so a failed allocation or Build still ends the UI.
zCTintEffect::~zCTintEffect() {
  delete dialog;
  if (dialog || uiStarted) zCUICanvas::Terminate();
}

// A failed Build stops the application's loop here, since no OK or Cancel will ever stop it.
long zCTintEffect::OpenDialog(zCTintEffect* edited, zCComponent* filterSystem) {
  long status = zCUICanvas::Initialize();
  if (status) return status;
  uiStarted = 1;
  dialog = new zCTintCanvas;
  if (!dialog) return 9;
  status = dialog->Build(edited, filterSystem);
  if (status && CAppl::Appl()) CAppl::Appl()->Stop();
  return status;
}

namespace {
// The order gives the indexes that SetFromAttrDataLoop reads: 0 is amount and 1 is color.
const char* const kKeys[] = {"amount::", "color::"};
const unsigned long kKeyCount = 2;

// A static object, so ClassProc is registered for this class and type when the module loads.
zCComponent::zCRegistrar registrar(kEffectClass, zCTintEffect::kTintType, zCTintEffect::ClassProc);

// Set by the module's start: the next creation is the application's, which runs the effect.
bool runPending = false;

// The attribute is both the message's type and its data; the answer comes back through msgData
// into data.
long SendToFilterSystem(zCComponent* filterSystem, zEMessage code, long attribute, intptr_t& data) {
  zCCompMsg message(code, kFilterSysClass, attribute, 0, attribute);
  long status = filterSystem->MessageProc(message);
  data = message.msgData;
  return status;
}

// The effect that the run edits: the first of the list restored from the editor's parameters,
// or the new one when there is none.
long EffectToRun(zCTintEffect* made, zCCompList* effects, zCTintEffect*& edited) {
  // An empty list gets made and runs it; otherwise the list's first entry is edited if it is a
  // tint effect, and made stays edited (outside the list) if it is not.
  edited = made;
  if (effects->Count() == 0) return effects->AddComp(made) != 0 ? 9 : 0;
  zCComponent* first = nullptr;
  effects->Component(0, first);
  if (first && first->Class() == kEffectClass && first->Type() == zCTintEffect::kTintType)
    edited = static_cast<zCTintEffect*>(first);
  return 0;
}

// Without a dialog the effect restores the list from the editor's parameters (or takes itself
// when there are none) and confirms at once. With one, the dialog opens over the editor's window
// and the application's loop runs until OK or Cancel.
long RunEffect(zCTintEffect* effect) {
  zCComponent* filterSystem = nullptr;
  long status = zCComponent::CreateComponent(kFilterSysClass, kFilterSysClass, filterSystem);
  if (status == 0 && !filterSystem) status = 6;
  if (status) return status;
  intptr_t data = 0;
  // The class attribute is fetched first, then 'elst' leaves the list pointer in data; the final
  // set sends data unchanged.
  status = SendToFilterSystem(filterSystem, kMsgGetAttribute, kFilterSysClass, data);
  if (status) return status;
  status = SendToFilterSystem(filterSystem, kMsgGetAttribute, 'elst', data);
  if (status) return status;
  zCTintEffect* edited = nullptr;
  status = EffectToRun(effect, reinterpret_cast<zCCompList*>(data), edited);
  if (status) return status;
  // With a UI this returns once the dialog is built; the run goes on in the application's loop.
  if (zCPSFilter::UseUI()) return effect->OpenDialog(edited, filterSystem);
  status = SendToFilterSystem(filterSystem, kMsgSetAttribute, kFilterSysClass, data);
  if (zCPSFilter::UseUI() && CAppl::Appl()) CAppl::Appl()->Stop();
  return status;
}

// For example Clamp(150, 0, 100) gives 100 and Clamp(-3, 0, 100) gives 0.
long Clamp(long value, long low, long high) { return value < low ? low : value > high ? high : value; }
}  // namespace

// Level 1 is this class's own level; every other level is answered by zCComponent.
const char* zCTintEffect::ClassName(unsigned long level) { return level == 1 ? kClassName : zCComponent::ClassName(level); }

const char* zCTintEffect::AttrKey(unsigned long level, unsigned long index) {
  return level == 1 ? kKeys[index] : zCComponent::AttrKey(level, index);
}

void zCTintEffect::GetKeyRange(unsigned long level, unsigned long& count) {
  if (level == 1) count = kKeyCount;
  else zCComponent::GetKeyRange(level, count);
}

long zCTintEffect::SaveToAttrString(zCMem& out, zCMem& scratch) {
  char text[96];
  // Amount 50 and color 0xFF8000 give "QelvTint::amount::50;color::FF8000;;", the color as six
  // upper-case hex digits with leading zeros.
  std::snprintf(text, sizeof text, "%s::amount::%ld;color::%06lX;;", kClassName, amount, color & 0xFFFFFF);
  if (!out.AppendFromCString(text)) return 9;
  return zCComponent::SaveToAttrString(out, scratch);
}

// Any value read marks the preview dirty and sends the bands back to the top, so the next preview
// step starts over with the new setting.
long zCTintEffect::SetFromAttrDataLoop(unsigned long level, unsigned long index, char* value) {
  if (level == 0) return zCComponent::SetFromAttrDataLoop(level, index, value);
  // Out-of-range text is pulled into range: "150" becomes 100.
  if (index == 0) amount = Clamp(std::strtol(value, nullptr, 10), 0, 100);
  if (index == 1) color = std::strtoul(value, nullptr, 16) & 0xFFFFFF;
  flags |= kPreviewDirty;
  previewRows.Restart();
  return 0;
}

// Only the effect's set-preview-level message is acted on; it stores the level and restarts the
// bands, and every message answers 0.
long zCTintEffect::MessageProc(zCCompMsg& message) {
  const bool level = message.msgCode == kMsgSetAttribute && message.msgClass == kEffectClass &&
                     message.msgType == kMsgPreviewLevel;
  if (level) {
    previewLevel = (unsigned long)message.msgData;
    previewRows.Restart();
  }
  return 0;
}

// The same arithmetic as TintRow without a mask (amount * 255 / 25500 is amount / 100 exactly).
void zCTintEffect::TintPixels(CImVector* out, const CImVector* in, long pixels) const {
  const long target[3] = {(long)((color >> 16) & 0xFF), (long)((color >> 8) & 0xFF), (long)(color & 0xFF)};
  for (long x = 0; x < pixels; ++x) {
    const long from[3] = {(long)in[x].R_(), (long)in[x].G_(), (long)in[x].B_()};
    long to[3];
    for (int c = 0; c < 3; ++c) to[c] = from[c] + (target[c] - from[c]) * amount / 100;
    out[x] = CImVector(in[x].A_(), (unsigned char)to[0], (unsigned char)to[1], (unsigned char)to[2]);
  }
}

// Tints in place, row by row across the whole width; a null image or an invalid navigator leaves
// it untouched.
void zCTintEffect::TintImage(CImage* image) const {
  if (!image) return;
  CImNavigator pixels(image, nullptr, 1);
  if (!pixels.IsValid()) return;
  for (unsigned long y = 0; y < image->Rows(); ++y) TintPixels(pixels.Row(y), pixels.Row(y), (long)image->Width());
}

// Source and destination must be the same size. Each call tints one band and reports it in dirty;
// previewSteps lets the canvas see that the output changed. If a step were 100 rows and the image
// 250, bands 0-100 and 100-200 return 0 and band 200-250 returns 25.
long zCTintEffect::RenderPreviewStep(SPreviewParms* parms) {
  if (!parms || !parms->destination || !parms->source) return 6;
  CImage* source = parms->source;
  CImage* destination = parms->destination;
  long width = (long)source->Width(), height = (long)source->Rows();
  if ((long)destination->Width() != width || (long)destination->Rows() != height) return 6;
  CiRect rows;
  if (!previewRows.Next(width, height, (long)kRowsPerStep, rows)) return 25;
  CImNavigator from(source, &rows);
  CImNavigator to(destination, &rows, 1);
  if (!from.IsValid() || !to.IsValid()) return 9;
  for (long y = 0; y < rows.Height(); ++y) TintPixels(to.Row((unsigned long)y), from.Row((unsigned long)y), width);
  parms->dirty = rows;
  ++previewSteps;
  return previewRows.Finished(height) ? 25 : 0;
}

// One row: every channel moves towards the tint by amount (and by the mask's byte).
void zCTintEffect::TintRow(unsigned char* out, const unsigned char* in, const unsigned char* mask, long pixels,
                           long channels, long stride) const {
  // Amount 0 leaves every channel as it is, so the row is copied whole, pixels * stride bytes, or
  // left alone when in place.
  if (amount == 0) {
    if (out != in) std::memcpy(out, in, (size_t)(pixels * stride));
    return;
  }
  unsigned char target[4] = {(unsigned char)(color >> 16), (unsigned char)(color >> 8), (unsigned char)color, 0};
  // A single channel takes a weighted grey of the three; the weights add up to 256, so the shift
  // keeps it in 0..255, white staying 255.
  if (channels == 1) target[0] = (unsigned char)((77 * target[0] + 151 * target[1] + 28 * target[2]) >> 8);
  for (long x = 0; x < pixels; ++x, in += stride, out += stride) {
    // Weight runs from 0 to 25500: amount 100 with mask byte 128 gives 12800, so a channel going
    // from 0 to 255 becomes 255 * 12800 / 25500 = 128.
    long weight = mask ? amount * mask[x] : amount * 255;  // of 100 * 255
    for (long c = 0; c < channels; ++c) out[c] = (unsigned char)(in[c] + (target[c] - in[c]) * weight / 25500);
  }
}

// Copies the held area of parm (rowBytes a row) into copy and lets it go at once: what a hold
// gives is good only until the next hold advances the editor, which may move its buffers.
long zCTintEffect::CopyHeldArea(zCGridParm& parm, const zCGridParm::SDescriptor& d, long rowBytes, zCMem& copy) {
  // The copy is packed at rowBytes a row although the held pitch may be wider; ReleaseArea runs on
  // every path, also after a failed hold or resize.
  const long rows = d.area.bottom - d.area.top;
  char* data = nullptr;
  unsigned long pitch = 0;
  long status = parm.HoldArea(d, data, pitch);
  if (status == 0 && !data) status = 6;
  if (status == 0 && !copy.Resize((unsigned long)(rowBytes * rows))) status = 9;
  for (long y = 0; status == 0 && y < rows; ++y)
    zCMem::Copy(copy.GetMem() + y * rowBytes, data + y * (long)pitch, (unsigned long)rowBytes);
  parm.ReleaseArea(0);
  return status;
}

// One strip: the source (and the mask) are copied first, then the destination is held and
// written from the copies, so no pointer outlives the hold that gave it.
long zCTintEffect::ApplyStrip(zCGridParm& destination, zCGridParm& source, zCGridParm* mask,
                              zCGridParm::SDescriptor& d, zCGridParm::SDescriptor* maskD, SStrip& strip) {
  // A failed source or mask copy returns before the destination is held. The mask takes one byte a
  // pixel over the same area as the image.
  const long stride = (long)d.BytesPerPixel();
  const long width = d.area.right - d.area.left;
  long status = CopyHeldArea(source, d, width * stride, strip.source);
  if (status == 0 && mask) {
    maskD->area = d.area;
    status = CopyHeldArea(*mask, *maskD, width, strip.mask);
  }
  if (status) return status;
  char* out = nullptr;
  unsigned long outRow = 0;
  status = destination.HoldArea(d, out, outRow);
  if (status == 0 && !out) status = 6;
  if (status == 0) {
    const long channels = d.planes[zCGridParm::kSlotColourEnd].used;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(strip.source.GetMem());
    const unsigned char* maskRows = mask ? reinterpret_cast<const unsigned char*>(strip.mask.GetMem()) : nullptr;
    for (long y = 0; y < d.area.bottom - d.area.top; ++y)
      TintRow((unsigned char*)out + y * (long)outRow, in + y * width * stride, maskRows ? maskRows + y * width : nullptr,
              width, channels, stride);
  }
  // The written area is committed only when all the steps before succeeded; the first error is the
  // one returned.
  long released = destination.ReleaseArea(status == 0);
  return status ? status : released;
}

// Colour channels are capped at 4, the size of TintRow's target. A mask whose info cannot be read
// is ignored. A strip holds as many whole rows as fit in kStripBytes, at least one, and the last
// is cut at the bounds.
long zCTintEffect::ApplyEffect(zCGridParm* destination, zCGridParm* source, zCParmServer* server) {
  if (!destination || !source) return 6;
  zCGridParm::SDescriptor d;
  long status = source->GetImageInfo(d);
  if (status) return status;
  long channels = d.planes[zCGridParm::kSlotColourFirst].count;
  if (channels > 4) channels = 4;
  d.planes[zCGridParm::kSlotColourFirst].used = 0;
  d.planes[zCGridParm::kSlotColourEnd].used = (unsigned short)channels;
  zCGridParm* mask = server ? static_cast<zCGridParm*>(server->ParmRequest(zCEffect::MainMaskImageName())) : nullptr;
  zCGridParm::SDescriptor maskD;
  if (mask && mask->GetImageInfo(maskD) != 0) mask = nullptr;
  if (mask) maskD.planes[zCGridParm::kSlotColourEnd].used = 1;

  CiRect bounds = d.bounds;
  long width = bounds.right - bounds.left;
  // An empty image is finished at once, without a progress bar.
  if (width <= 0 || bounds.bottom <= bounds.top) return 0;
  long rowBytes = width * (long)d.BytesPerPixel();
  long stripRows = rowBytes > 0 ? (long)(kStripBytes / (unsigned long)rowBytes) : 1;
  if (stripRows < 1) stripRows = 1;
  long strips = (bounds.bottom - bounds.top + stripRows - 1) / stripRows;
  CProgress progress((unsigned long)strips, nullptr, 1);
  SStrip strip;
  for (long top = bounds.top; top < bounds.bottom; top += stripRows) {
    d.area = CiRect(top, bounds.left, top + stripRows < bounds.bottom ? top + stripRows : bounds.bottom, bounds.right);
    status = ApplyStrip(*destination, *source, mask, d, mask ? &maskD : nullptr, strip);
    if (status) return status;
    // A nonzero answer from the progress ends the work after the strips already written.
    status = progress.Advance(nullptr, 1);
    if (status) return status;
  }
  return 0;
}

// The class name is answered for any class and type; every other message only for this effect's
// class and type.
long zCTintEffect::ClassProc(const zCCompMsg& message, char*& result) {
  if (message.msgCode == kMsgClassName) return AnswerClassName(message, kClassName);
  if (message.msgClass != kEffectClass || message.msgType != kTintType) return 0;
  switch (message.msgCode) {
    case kMsgDerives:
      return message.msgDataType == kEffectClass || message.msgDataType == kCompClass ? 26 : 0;
    case kMsgInit: {
      // The filter system comes with this module; it is started before it is used.
      char* scratch = nullptr;
      // Only the creation that follows this start runs the effect; later creations just make
      // effects.
      runPending = true;
      return SendMessageToTarget(zCCompMsg(kMsgInit, kFilterSysClass, kFilterSysClass), scratch);
    }
    case kMsgCreate: {
      zCTintEffect* made = new zCTintEffect;
      if (!made) return 9;
      result = reinterpret_cast<char*>(made);
      if (!runPending) return 0;
      runPending = false;
      made->AddUser();  // kept through the run, whatever the list does with it
      long status = RunEffect(made);
      made->DeleteUser();
      // Failures other than 24 are told to the user; the creation still answers 0, since the
      // effect was made.
      if (status && status != 24 && CAppl::Appl()) CAppl::Appl()->Tell(status);
      return 0;
    }
    default:
      return 0;
  }
}

// Writes this module's class and type through the caller's pointers and returns cls.
extern "C" __declspec(dllexport) long* GETTYPEPROC(long* cls, long* type) {
  *cls = kEffectClass;
  *type = zCTintEffect::kTintType;
  return cls;
}
