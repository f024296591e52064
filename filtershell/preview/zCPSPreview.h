#pragma once
// zCPSPreview: the filter canvas's preview panel. A base panel whose content is the image element
// "preview", showing one of two images the panel owns: the source (the editor's image as loaded
// for the preview) and the destination (what the effect renders). It lays itself out after the
// document, paints a backdrop under transparent results, offers preview sizes and backdrops in
// its options menu, keeps size and backdrop in the panel state, and zooms and pans a full-size
// view. The rules that need no element live in zCPSPreviewLook and zCPreviewZoom.
// The panel is found by its element's name "pspreview" (the class of its messages).
#include "core/geometry/FloatVector.h"
#include "core/imaging/Image.h"
#include "filtershell/zCPSFilterSys_export.h"
#include "filtershell/preview/zCPSPreviewLook.h"
#include "filtershell/preview/zCPreviewZoom.h"
#include "uicore/panels/BasePanel.h"

class CImElement;
class CTxElement;

class ZCPSFILTERSYS_API zCPSPreview : public zCBasePanel {
 public:
  typedef zCPSPreviewLook::EPreviewMode EPreviewMode;
  typedef zCPSPreviewLook::EFlags EFlags;
  enum EButtonMode : long { kClickZoomIn = 0, kClickZoomOut = 1, kClickPan = 2, kClickCustom = 3 };
  enum : long { kToolsPriority = 0x3FFFFFFF, kFirstSizeEntry = 1, kFirstBackdropEntry = 5 };

  static const char previewitemname[];
  static const char previewname[];
  static const char previewtoolsname[];
  static const char previewzoominname[];
  static const char previewzoomoutname[];
  static const char previewpanname[];
  static const char previewzoomtextname[];
  static const char* PreviewItemName() { return previewitemname; }
  static const char* PreviewName() { return previewname; }
  static const char* PreviewToolsName() { return previewtoolsname; }
  static const char* PreviewZoomInName() { return previewzoominname; }
  static const char* PreviewZoomOutName() { return previewzoomoutname; }
  static const char* PreviewPanName() { return previewpanname; }
  static const char* PreviewZoomtTextName() { return previewzoomtextname; }

  zCPSPreview();
  // The panel owns an options menu: it is not copied.
  zCPSPreview(const zCPSPreview&) = delete;
  zCPSPreview& operator=(const zCPSPreview&) = delete;
  ~zCPSPreview() override;

  unsigned char IsValid() const { return valid; }

  // element is the panel's own element ("pspreview"); its "panel" is the base panel.
  long Setup(CElement* element, EPreviewMode mode, EFlags flags);
  // Deletes the options menu and lets go of the elements (OK, Cancel and the canvas's end: the
  // element tree is destroyed after it). The panel shows nothing afterwards.
  long Terminate();

  // Remakes the source for the preview mode and, with load, reads the editor's image into it.
  long UpdateSrcImage(unsigned char load);
  long CopySrcToDest();
  long CopyDestToSrc();

  long SetTransparentMode(long mode);
  long ResizePreview(unsigned long value, unsigned char redraw);
  long ResizePreview(C2iVector size, unsigned char redraw);
  long SetLocation(CiRect r, unsigned char invalidate);
  long SetItemLocation(unsigned char invalidate);
  long AddToTools(CElement* el, unsigned char redraw);
  using zCUIPanel::Invalidated;
  long Invalidated(unsigned char redraw);
  long DoButtonProc(CElement* e, const C2iVector& p, CPlatformData& pd);
  long DoRenderProc(CImage* target);
  void SetOptionPreviewSizeCheck(long first);
  void SetOptionRenderAgainstCheck(long first);

  // --- Panel operations.
  long SetMinimumState() override;
  long SetSmallState() override;
  long SetNormalState() override;
  void SetPanelMode(long mode) override;
  long SetPriority(long priority, unsigned char front, unsigned char redraw) override;
  long GetPanelStateInfo(SPanelStateInfo& info) override;
  long SetPanelStateInfo(SPanelStateInfo info) override;
  long UpdateAllControls(unsigned char) override { return 0; }
  long WakePanel(long ticks) override;
  long FadePanel(long ticks) override;
  long ProcessMessage(zCUIMsg* msg) override;

  // --- Zoom and pan (full-size view).
  static float ZoomFactor(long z) { return zCPreviewZoom::ZoomFactor(z); }
  static float InvZoomFactor(long z) { return zCPreviewZoom::InvZoomFactor(z); }
  static CiRect CenterAboutAndAlign(CiRect r, C2iVector c, CiRect bounds) {
    return zCPreviewZoom::CenterAboutAndAlign(r, c, bounds);
  }
  long UpdateZoomText();
  // Zooms to level z (the whole table) keeping at (view pixels) or the view's centre in place.
  long DoZoom(long z, const C2iVector* at);
  // One level step: out (or Option down) steps out, else in; kept between -12 and 8.
  long DoZoomStep(unsigned char out, const C2iVector* at);
  // Drags the view while the button stays down (anchor in desktop coordinates).
  long DoPan(const C2iVector& anchor);
  // Tracking messages with the normalised pointer position while the button stays down (mode 1).
  long DoCustom(const C2iVector& p);
  long CalcInitialZoom();
  long RenderZoomPan(CImage* target, CImage* source);

  // The z slider of the panel for an effect's value: its data with the value at t of the range and
  // no ghost; a panel that is not expanded expands to show it, else redraw invalidates it.
  long InitZSliderData(char* name, const SPanelSliderData* data, float t, unsigned char redraw);
  long InitZSliderGhost(unsigned char redraw);

  // --- Element procedures; the panel is in the element's user word 0.
  static long PreviewKey(CElement* element, CElement*& target, CPlatformData& pd);
  static long PreviewRender(CElement* element, unsigned long layer, CImage* target);
  static long PreviewHeartbeat(CElement* element, const C2iVector& p);
  static long BlackRender(CElement* element, unsigned long layer, CImage* target);
  static long WhiteRender(CElement* element, unsigned long layer, CImage* target);
  static long ImageRender(CElement* element, unsigned long layer, CImage* target);
  static long GridRender(CElement* element, unsigned long layer, CImage* target);
  static long DarkGridRender(CElement* element, unsigned long layer, CImage* target);
  static long GradientRender(CElement* element, unsigned long layer, CImage* target);
  static long GrayCrop(CElement* element, unsigned long layer, CImage* target);

  // --- Accessors.
  CImage* SrcPreview() { return &source; }
  CImage* DstPreview() { return &dest; }
  unsigned char RenderDest() const { return renderDest; }
  void SetRenderDest(unsigned char on) { renderDest = on; }
  CImage* ViewImage() { return renderDest ? &dest : &source; }
  long ZoomLevel() const { return zoom.Level(); }
  unsigned char Panned() const { return zoom.Panned(); }
  C2iVector PanOffset() const { return zoom.PanOffset(); }
  EButtonMode ClickMode() const { return clickMode; }
  void SetClickMode(EButtonMode mode) { clickMode = mode; }
  EPreviewMode PreviewMode() const { return previewMode; }
  void SetPreviewMode(EPreviewMode mode) { previewMode = mode; }
  unsigned char HasFlag(unsigned long f) const { return (flags & f) != 0; }
  void SetFlag(unsigned long f, unsigned char on) { flags = on ? (flags | f) : (flags & ~f); }
  void SetRenderProc(long (*proc)(CImage*)) { renderProc = proc; }
  void SetButtonProc(long (*proc)(CElement*, const C2iVector&, CPlatformData&)) { buttonProc = proc; }
  CElement* PreviewBack() const { return back; }
  CImElement* Preview() const { return image; }
  CElement* PreviewTools() const { return tools; }
  CTxElement* ZoomText() const { return zoomText; }
  CElement* CropOverlay() const { return cropOverlay; }
  unsigned long MinWidth() const { return minWidth; }
  unsigned long MinHeight() const { return minHeight; }
  unsigned long MaxWidth() const { return maxWidth; }
  unsigned long MaxHeight() const { return maxHeight; }
  void SetMinWidth(unsigned long v) { minWidth = v; }
  void SetMinHeight(unsigned long v) { minHeight = v; }
  void SetMaxWidth(unsigned long v) { maxWidth = v; }
  void SetMaxHeight(unsigned long v) { maxHeight = v; }
  unsigned long FittedWidth() const { return fittedWidth; }
  unsigned long FittedHeight() const { return fittedHeight; }
  C2iVector EdgeBuffer() const { return edgeBuffer; }
  void SetEdgeBuffer(const C2iVector& v) { edgeBuffer = v; }
  long TransparentMode() const { return transparentMode; }
  long PreviewSizeEnum() const { return previewSize; }
  void SetCanRenderImage(unsigned char on) { canRenderImage = on; }
  unsigned char CanRenderImage() const { return canRenderImage; }

 private:
  static zCPSPreview* PanelOf(CElement* element);
  void ReleaseElements();
  static long Backdrop(long mode, CElement* element, unsigned long layer, CImage* target);
  // a (top and bottom) and b (left and right) borders of the base panel element.
  void Borders(long& a, long& b) const;
  CiRect View() const;
  void InvalidateView();
  long MakeCropOverlay();

  unsigned char valid;
  CImage source;
  CImage dest;
  unsigned char renderDest;
  zCPreviewZoom zoom;
  EButtonMode clickMode;
  EPreviewMode previewMode;
  unsigned long flags;
  long (*renderProc)(CImage*);
  long (*buttonProc)(CElement*, const C2iVector&, CPlatformData&);
  CElement* back;
  CImElement* image;
  CElement* tools;
  CTxElement* zoomText;
  CElement* cropOverlay;
  unsigned long minWidth, minHeight;
  unsigned long maxWidth, maxHeight;
  unsigned long fittedWidth, fittedHeight;
  C2iVector edgeBuffer;
  long transparentMode;
  long previewSize;
  unsigned char canRenderImage;
  unsigned char blank;  // mode 3: the source is left as it is and cleared
};
