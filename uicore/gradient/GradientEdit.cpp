/*
 * Keeps the gradient editor's gradient and the three extra gradients it works with: a buffer that
 * tracking restores from, a clipboard for copy and paste, and a snapshot for tool drags. Every
 * extra gradient comes from NewGradient, is created the first time it is needed and is deleted by
 * its own release call or by the destructor. Copies go through DuplicateGradient, which either
 * follows the current ranges or widens both gradients to all samples for the copy. A tool drag
 * needs BeginTool, then any number of ApplyTool calls, then EndTool.
 */
#include "uicore/gradient/GradientEdit.h"

#include "core/application/Appl.h"
#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "uicore/gradient/GradientBarMath.h"

namespace {
const unsigned long kAllChannels = 15;

// The status of a gradient operation that could not hold its samples.
long NotCopied() { return kErrOutOfMemory; }
const unsigned long kSquare = 4;

// Runs draw over the rows first ... last - 1 of the image and restores its active area.
template <class TDraw>
void DrawRows(CImage* image, unsigned long first, unsigned long last, TDraw draw) {
  // Empty or reversed bands are skipped, so a bar of one row draws nothing in the bands that get
  // no rows.
  if (first >= last) return;
  CiRect saved = image->ActiveArea();
  // The active area covers rows first to last across the full width, so the draw call only touches
  // this band.
  image->SetActiveArea(CiRect(static_cast<long>(first), 0, static_cast<long>(last), static_cast<long>(image->Width())));
  draw();
  image->SetActiveArea(saved);
}

void FillOpaqueBlack(CImage* image) {
  CImNavigator nav(image, nullptr, 1);
  if (!nav.IsValid()) return;
  for (unsigned long y = 0; y < nav.Rows(); ++y)
    for (unsigned long x = 0; x < nav.Width(); ++x) nav.Row(y)[x].Word = 0xFF000000ul;
}
}  // namespace

CGradientEdit::CGradientEdit()
    : gradient(nullptr), buffer(nullptr), clipboard(nullptr), snapshot(nullptr), ownsGradient(0) {}

CGradientEdit::CGradientEdit(const CGradientEdit& other) : CBaseObject(other) { CORVIX_ILLEGAL_COPY(CGradientEdit); }

CGradientEdit& CGradientEdit::operator=(const CGradientEdit&) {
  CORVIX_ILLEGAL_ASSIGN(CGradientEdit);
  return *this;
}

// The snapshot and buffer are always owned. The gradient is deleted only when it was handed over
// as owned.
CGradientEdit::~CGradientEdit() {
  EndTool();
  DestroyBuffer();
  if (ownsGradient) delete gradient;
  delete clipboard;
}

CSpGradient* CGradientEdit::NewGradient(unsigned char subscribed) {
  CAppl* appl = CAppl::Appl();
  CGradCreation creation(appl ? appl->SpoolEnv() : nullptr);
  // The subscribed form is built with default gradient parameters. A gradient that reports invalid
  // is deleted, so callers see only null or a valid gradient.
  CSpGradient* made = subscribed ? new CSpGradient(creation, CGradParms()) : new CSpGradient(creation);
  if (made && !made->IsValid()) {
    delete made;
    made = nullptr;
  }
  return made;
}

long CGradientEdit::CreateGradient() {
  CSpGradient* made = NewGradient(0);
  if (!made) return kErrOutOfMemory;
  SetGradient(made, 1);
  return 0;
}

void CGradientEdit::SetGradient(CSpGradient* g, unsigned char own) {
  // Handing over the gradient already held does not delete it, so this call can change ownership
  // alone.
  if (ownsGradient && g != gradient) delete gradient;
  gradient = g;
  ownsGradient = own;
}

long CGradientEdit::UpdateBar(CImage* image) {
  if (!image || !gradient) return 0;
  // Without transparency the whole image gets one checkerboard band.
  if (!gradient->HasTransparency()) {
    gradient->ComputeImageWithAlpha(image, kSquare);
    return 0;
  }
  // BandRows splits the height into the colour band, the checkerboard band, one black row and the
  // alpha band.
  unsigned long rows = image->Rows(), t20 = 0, t80 = 0;
  CGradientBarMath::BandRows(rows, t20, t80);
  DrawRows(image, 0, t20, [&] { gradient->ComputeImage(image); });
  DrawRows(image, t20, t80, [&] { gradient->ComputeImageWithAlpha(image, kSquare); });
  // The black row is clamped to the image, so it is left out when the bands already reach the last
  // row.
  DrawRows(image, t80, t80 + 1 < rows ? t80 + 1 : rows, [&] { FillOpaqueBlack(image); });
  DrawRows(image, t80 + 1, rows, [&] { gradient->ComputeImageAlpha(image); });
  return 0;
}

long CGradientEdit::GetColor(CImVector& colour, unsigned long position) {
  if (!gradient) return kErrUnexpectedStatus;
  // Positions past the last sample read the last sample.
  if (position > CSpGradient::kLastSample) position = CSpGradient::kLastSample;
  CStScannerT<CImVector64> scanner(gradient);
  if (!scanner.IsValid()) return kErrOutOfMemory;
  // The 64-bit sample is narrowed to the 8-bit colour on the way out.
  colour = static_cast<CImVector>(scanner.GetT()[position]);
  return 0;
}

long CGradientEdit::SetColor(const CImVector& colour, unsigned long position, unsigned char alphaOnly,
                             unsigned char coloursOnly) {
  if (!gradient) return 0;
  // Alpha-only edits apply just the colour's alpha channel at the position. Otherwise the colour
  // is applied with the colours-only choice.
  unsigned char done = alphaOnly ? gradient->ApplyAlpha(colour.A_(), position)
                                 : gradient->ApplyColor(colour, position, coloursOnly);
  return done ? 0L : NotCopied();
}

long CGradientEdit::DuplicateGradient(CSpGradient* target, CSpGradient* source, unsigned char whole) {
  if (!target || !source) return kErrOutOfMemory;
  // When not whole, only the samples inside the ranges as they stand now are copied.
  if (!whole) return target->CopyChannels(source, kAllChannels) ? 0L : NotCopied();
  unsigned long lo = source->Lo_(), hi = source->Hi_();
  // Both ranges are widened to every sample for the copy and restored afterwards, even when the
  // copy fails.
  target->SetRange(0, CSpGradient::kLastSample);
  source->SetRange(0, CSpGradient::kLastSample);
  unsigned char done = target->CopyChannels(source, kAllChannels);
  target->SetRange(lo, hi);
  source->SetRange(lo, hi);
  return done ? 0L : NotCopied();
}

long CGradientEdit::BufferGradient() {
  if (!gradient) return kErrUnexpectedStatus;
  // The buffer is made once and then overwritten by each later call.
  if (!buffer) buffer = NewGradient(0);
  if (!buffer) return kErrOutOfMemory;
  return DuplicateGradient(buffer, gradient, 1);
}

long CGradientEdit::RestoreGradient() {
  if (!buffer) return 0;
  return DuplicateGradient(gradient, buffer, 1);
}

void CGradientEdit::DestroyBuffer() {
  delete buffer;
  buffer = nullptr;
}

long CGradientEdit::DoCopy() {
  if (!gradient) return kErrUnexpectedStatus;
  // The clipboard is made once, in the subscribed form, and is reused by later copies.
  if (!clipboard) clipboard = NewGradient(1);
  if (!clipboard) return kErrOutOfMemory;
  // The clipboard takes the gradient's range, so only that span is copied and later pasted.
  clipboard->SetRange(gradient->Lo_(), gradient->Hi_());
  return clipboard->CopyChannels(gradient, kAllChannels) ? 0L : NotCopied();
}

long CGradientEdit::DoPaste(unsigned char blended, unsigned char coloursOnly) {
  if (!clipboard || !gradient || !clipboard->IsValid() || !gradient->IsValid()) return kErrNothingDone;
  unsigned char done = gradient->CopyScaled(clipboard, blended, CGradientBarMath::PasteChannels(coloursOnly));
  return done ? 0L : NotCopied();
}

long CGradientEdit::Flip() {
  if (!gradient) return kErrUnexpectedStatus;
  return gradient->WidgetOp(CSpGradient::kFlip, 0.0f) ? 0L : NotCopied();
}

long CGradientEdit::BeginTool() {
  if (!gradient) return kErrUnexpectedStatus;
  // Any snapshot left from an earlier drag is dropped first.
  EndTool();
  // A snapshot that cannot be made ends the drag before it starts.
  snapshot = NewGradient(0);
  if (!snapshot) return kErrOutOfMemory;
  long status = DuplicateGradient(snapshot, gradient, 1);
  if (status) {
    EndTool();
    return status;
  }
  // The snapshot holds every sample but carries the gradient's range for the channel copies in
  // ApplyTool.
  snapshot->SetRange(gradient->Lo_(), gradient->Hi_());
  return 0;
}

long CGradientEdit::ApplyTool(CSpGradient::EWidgetOp op, float value, unsigned char enabled) {
  if (!gradient || !snapshot) return kErrUnexpectedStatus;
  // Each apply first resets the gradient to the snapshot, so repeated values replace each other
  // and do not add up. A disabled apply only performs this reset.
  if (!gradient->CopyChannels(snapshot, kAllChannels)) return kErrOutOfMemory;
  if (!enabled) return 0;
  return gradient->WidgetOp(op, value) ? 0L : NotCopied();
}

void CGradientEdit::EndTool() {
  delete snapshot;
  snapshot = nullptr;
}
