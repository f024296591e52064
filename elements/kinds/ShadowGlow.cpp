/*
 * Keeps the shadow and glow settings of an owner element together with cached shadow and glow
 * images. Each setter returns 0 without calling the owner when the value is unchanged. Otherwise
 * it stores the value and has the owner redraw or move the area, with the owner told whether the
 * effect is visible. Shadow calls pass 1, 0 and glow calls pass 0, 1 as the last two arguments.
 * Changing a shape frees its cached image.
 */
#include "elements/kinds/ShadowGlow.h"

#include "core/imaging/Image.h"

// The shadow starts at offset 12, 12 with blur 16 and opacity 1; the glow starts at offset 0, 0.
// Both start switched off.
CShadowGlow::CShadowGlow()
    : shadowImage(nullptr),
      shadowData(C2iVector(12, 12), 16, 1.0f),
      shadowLayer(1),
      glowImage(nullptr),
      glowData(C2iVector(0, 0), 16, 1.0f),
      glowColor(0xFFFFFFFFul),
      glowLayer(1),
      hasShadow(0),
      shadowOnPhysical(0),
      hasGlow(0),
      glowOnPhysical(0),
      glowUseFillColor(0),
      glowAuto(0) {}

// The destructor frees both cached images.
CShadowGlow::~CShadowGlow() {
  DropShadowImage();
  DropGlowImage();
}

// Only the offset, blur radius and opacity are compared, and TakeShape copies exactly those three.
bool CShadowGlow::SameShape(const CShadowData& a, const CShadowData& b) {
  return a.Offset() == b.Offset() && a.BlurRadius() == b.BlurRadius() && a.Opacity() == b.Opacity();
}

void CShadowGlow::TakeShape(CShadowData& to, const CShadowData& from) {
  to.SetOffset(from.Offset());
  to.SetBlurRadius(from.BlurRadius());
  to.SetOpacity(from.Opacity());
}

void CShadowGlow::DropShadowImage() {
  delete shadowImage;
  // The pointer is nulled, so a second drop deletes nothing.
  shadowImage = nullptr;
}

void CShadowGlow::DropGlowImage() {
  delete glowImage;
  glowImage = nullptr;
}

// --- the shadow ---

long CShadowGlow::SetHasShadow(unsigned char on, unsigned char update, const COwner& owner) {
  if (hasShadow == on) return 0;
  hasShadow = on;
  return owner.Redraw(update, true, 1, 0);
}

long CShadowGlow::SetShadowOnPhysical(unsigned char on, unsigned char update, const COwner& owner) {
  if (shadowOnPhysical == on) return 0;
  // The owner's Move is given both the old and the requested setting, and it is told whether a
  // shadow is shown at all.
  return owner.Move(update, hasShadow != 0, 1, 0, shadowOnPhysical, on);
}

long CShadowGlow::SetShadowData(const CShadowData& data, unsigned char update, const COwner& owner) {
  if (SameShape(shadowData, data)) return 0;
  TakeShape(shadowData, data);
  // Dropping the image makes the next draw build it with the new shape; the redraw is asked for
  // only while the shadow is on.
  DropShadowImage();
  return owner.Redraw(update, hasShadow != 0, 1, 0);
}

long CShadowGlow::SetShadowLayer(unsigned long layer, unsigned char update, const COwner& owner) {
  if (shadowLayer == layer) return 0;
  shadowLayer = layer;
  return owner.Redraw(update, hasShadow != 0, 1, 0);
}

// --- the glow ---

long CShadowGlow::SetHasGlow(unsigned char on, unsigned char update, const COwner& owner) {
  if (hasGlow == on) return 0;
  hasGlow = on;
  // The visibility passed here is the owner's answer for the current automatic setting.
  return owner.Redraw(update, owner.GlowShown(glowAuto) != 0, 0, 1);
}

long CShadowGlow::SetGlowOnPhysical(unsigned char on, unsigned char update, const COwner& owner) {
  if (glowOnPhysical == on) return 0;
  return owner.Move(update, Glowing(owner) != 0, 0, 1, glowOnPhysical, on);
}

long CShadowGlow::SetGlowData(const CShadowData& data, unsigned char update, const COwner& owner) {
  if (SameShape(glowData, data)) return 0;
  TakeShape(glowData, data);
  DropGlowImage();
  return owner.Redraw(update, Glowing(owner) != 0, 0, 1);
}

long CShadowGlow::SetGlowColor(const CImVector& colour, unsigned char update, const COwner& owner) {
  if (glowColor.Word == colour.Word) return 0;
  glowColor = colour;
  // With the fill colour in use, the glow colour is not drawn, so no redraw is needed.
  return owner.Redraw(update, Glowing(owner) && !glowUseFillColor, 0, 1);
}

long CShadowGlow::SetGlowUseFillColor(unsigned char on, unsigned char update, const COwner& owner) {
  if (glowUseFillColor == on) return 0;
  glowUseFillColor = on;
  return owner.Redraw(update, Glowing(owner) != 0, 0, 1);
}

// Whether the automatic state shows the glow changes with the switch: the glow's area is drawn
// again whenever a glow can show at all.
long CShadowGlow::SetGlowAuto(unsigned char on, unsigned char update, const COwner& owner) {
  if (glowAuto == on) return 0;
  glowAuto = on;
  // The visibility passed uses the owner's answer for 0, together with whether the glow is on.
  return owner.Redraw(update, hasGlow && owner.GlowShown(0), 0, 1);
}

long CShadowGlow::SetGlowLayer(unsigned long layer, unsigned char update, const COwner& owner) {
  if (glowLayer == layer) return 0;
  glowLayer = layer;
  return owner.Redraw(update, Glowing(owner) != 0, 0, 1);
}
