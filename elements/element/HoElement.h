#pragma once
// CHoElement: the root element of a host canvas and the compositor of its tree.
//  A repaint of a canvas area: RenderSetup lists the elements to draw (back to front);
//  RenderDirect and RenderProcess decide which image supplies each part of the area (a direct
//  element's image, a blitter element's cache refreshed when must-render is set, or the canvas's
//  own image) and fill the blit list; RenderBlitEntries copies the pieces to the window or into
//  an image. Layers are drawn one after another over all entries (layer 0 of every element
//  before layer 1 of any); what lies behind an opaque part of an element in front is skipped.
//  RenderArea renders into the blitter caches and builds the blit list; it does not draw into
//  the canvas's image, which only supplies the background.
#include "core/runtime/memory/DynTable.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/Element.h"
#include "elements/element/RenderEntries.h"

class CHoCanvas;

class QELCORVIXUI_API CHoElement : public CElement {
 public:
  CHoElement(CHoCanvas* canvas, const CElemCreate& create);
  ~CHoElement() override;

  unsigned char IsValid() const;
  QELV_ELEMENT_PROCEDURES(CHoElement)

  CHoCanvas* Canvas() const { return canvas; }
  CDynTable<CRendEntry>& RenderingList() { return renderList; }
  CDynTable<CBlitEntry>& BlittingList() { return blitList; }
  void ResetRenderingList() { renderList.RemoveAllEntries(); }
  void ResetBlittingList() { blitList.RemoveAllEntries(); }
  unsigned long Layers() const { return layers; }
  long SetLayers(unsigned long value, unsigned char redraw);
  unsigned char DisabledOpaqOpt() const { return disabledOpaqOpt; }
  void SetDisabledOpaqOpt(unsigned char v) { disabledOpaqOpt = v; }
  unsigned char MustRender() const { return mustRender; }
  void SetMustRender(unsigned char v) { mustRender = v; }
  unsigned char BlitDisable() const { return blitDisable; }
  void SetBlitDisable(unsigned char v) { blitDisable = v; }

  long RenderArea(const CiRect& area, unsigned char refresh);
  long RenderBlit(const CiRect* area, CImage* image);

  long Identity() const override { return 'hoel'; }
  CiRect CorvixDesktopToLocal(const CiRect& r) const override;
  C2iVector CorvixDesktopToLocal(const C2iVector& p) const override;
  CiRect LocalToCorvixDesktop(const CiRect& r) const override;
  C2iVector LocalToCorvixDesktop(const C2iVector& p) const override;
  CiRect Clip(const CiRect& r, const CElement* stop) const override;
  unsigned char Clip(const C2iVector& p, const CElement* stop) const override;
  CiRect ClipPh(const CiRect& r, const CElement* stop) const override;
  unsigned char ClipPh(const C2iVector& p, const CElement* stop) const override;
  long InvalidatedPr(const CiRect& area, unsigned char containers) override;
  long InvalidatedDePr(const CiRect& area, unsigned char order) override;
  long Notification(CCFEntryParms& message, CElement* element) override;
  long Render(unsigned long layer, CImage* image) override;

  // The steps of a repaint (the pointer layer and the host canvas call them).
  long RenderSetup(const CiRect& area);
  long RenderDirect(const CiRect& area, unsigned long count, unsigned char refresh);
  long RenderProcess(const CiRect& area, unsigned long first, unsigned char refresh);
  long RenderSetupDirectBlitIm(CImage*& image, CElement* element, C2iVector& origin, CiRect& rect,
                               const C2iVector& map);
  long RenderSetupBlitIm(CImage*& image, CElement* element, C2iVector& origin, CiRect& rect, const C2iVector& map);
  long RenderRasterize(CImage* image);
  long RenderRasterizeAnalysis(CImage* image, const C2iVector& origin, const CiRect& area, unsigned long count);
  long RenderRasterizeRange(CImage* image, unsigned long first, const C2iVector& origin, const CiRect& area);
  long RenderBlitEntries(CImage* image);

 protected:
  CiRect EvaluateLocation(const CiRect& q) override;
  CiRect EvaluateLocation(const CiRect& q, const CiRect& reference) override;
  long AppendBlit(const CBlitEntry& entry) { return blitList.InsertEntries(&entry, 1) ? 0l : (long)kErrOutOfMemory; }
  // The canvas rectangle of an element rectangle with that map vector, and back.
  static CiRect ToCanvas(const CiRect& r, const C2iVector& map);

 private:
  // The canvas's own image drawn into image (its coordinates set to the canvas's).
  long RenderBackground(CImage* image);
  long BlitEntry(const CBlitEntry& entry, CImage* target);

  CHoCanvas* canvas;
  CDynTable<CRendEntry> renderList;
  CDynTable<CBlitEntry> blitList;
  unsigned long layers;
  unsigned char disabledOpaqOpt;
  unsigned char mustRender;
  unsigned char blitDisable;
};
