#pragma once
// The drop shadow and the glow that an element throws around what it draws: the colour element
// around its fill, the image element around its image, the text element around its text (a text
// element carries all three pairs). A pair holds the shapes, colours, layers and switches, and the
// images computed from the shapes. Its setters keep one rule for every kind of element: a value
// equal to the present one changes nothing; a new shape drops the computed image; the element
// draws again what the change shows or, for a move onto or off the physical location, the area
// before and after it.
#include "core/imaging/Pixel.h"
#include "core/imaging/ShadowData.h"
#include "elements/qelcorvixui_export.h"

class CImage;

class QELCORVIXUI_API CShadowGlow {
 public:
  // The element's side of a change.
  class COwner {
   public:
    // Whether a glow shows now, its own switch aside: an automatic glow shows in some element
    // states only, and automatic 0 asks whether a glow can show at all.
    virtual unsigned char GlowShown(unsigned char automatic) const = 0;
    // Draws the area of the shadow (shadow 1) or of the glow (glow 1) again when update is set
    // and the change shows (condition).
    virtual long Redraw(unsigned char update, bool condition, unsigned char shadow, unsigned char glow) const = 0;
    // Sets field to value and draws what the change shows; an element whose pair can move onto its
    // physical location draws the area before and after the change instead.
    virtual long Move(unsigned char update, bool condition, unsigned char shadow, unsigned char glow,
                      unsigned char& field, unsigned char value) const {
      field = value;
      return Redraw(update, condition, shadow, glow);
    }

   protected:
    ~COwner() = default;
  };

  CShadowGlow();
  ~CShadowGlow();  // deletes the computed images
  CShadowGlow(const CShadowGlow&) = delete;
  CShadowGlow& operator=(const CShadowGlow&) = delete;

  // Offset, blur radius and opacity: the part of shadow data that callers give.
  static bool SameShape(const CShadowData& a, const CShadowData& b);
  static void TakeShape(CShadowData& to, const CShadowData& from);

  // Deletes a computed image; the next drawing computes it again.
  void DropShadowImage();
  void DropGlowImage();
  // The glow is switched on and the owner shows it now.
  unsigned char Glowing(const COwner& owner) const { return hasGlow && owner.GlowShown(glowAuto); }

  long SetHasShadow(unsigned char on, unsigned char update, const COwner& owner);
  long SetShadowOnPhysical(unsigned char on, unsigned char update, const COwner& owner);
  long SetShadowData(const CShadowData& data, unsigned char update, const COwner& owner);
  long SetShadowLayer(unsigned long layer, unsigned char update, const COwner& owner);
  long SetHasGlow(unsigned char on, unsigned char update, const COwner& owner);
  long SetGlowOnPhysical(unsigned char on, unsigned char update, const COwner& owner);
  long SetGlowData(const CShadowData& data, unsigned char update, const COwner& owner);
  long SetGlowColor(const CImVector& colour, unsigned char update, const COwner& owner);
  long SetGlowUseFillColor(unsigned char on, unsigned char update, const COwner& owner);
  long SetGlowAuto(unsigned char on, unsigned char update, const COwner& owner);
  long SetGlowLayer(unsigned long layer, unsigned char update, const COwner& owner);

  // The pair as the element's drawing and record code read and write it.
  CImage* shadowImage;
  CShadowData shadowData;
  unsigned long shadowLayer;
  CImage* glowImage;
  CShadowData glowData;
  CImVector glowColor;
  unsigned long glowLayer;
  unsigned char hasShadow;
  unsigned char shadowOnPhysical;
  unsigned char hasGlow;
  unsigned char glowOnPhysical;
  unsigned char glowUseFillColor;
  unsigned char glowAuto;
};
