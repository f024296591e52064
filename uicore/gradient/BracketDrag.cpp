/*
 * Computes one drag of the gradient range brackets in whole pixels. The constructor records the
 * centres and sets the limits of the dragged bracket. Each Step clamps the wanted move to those
 * limits and passes it to StepOuter or StepMiddle. Both turn float moves into whole pixels through
 * Move, which keeps the fraction in carry, and recompute rangeStart and rangeEnd from the centres.
 */
#include "uicore/gradient/BracketDrag.h"

CBracketDrag::CBracketDrag(EBracket dragged, long leftCentre, long middleCentre, long rightCentre,
                           long containerWidth, long leftWidth, long rightWidth)
    : dragged(dragged),
      left(leftCentre),
      right(rightCentre),
      width(containerWidth),
      leftWidth(leftWidth),
      rightWidth(rightWidth),
      centre(0),
      low(0),
      high(0),
      carry(0),
      rangeStart(PositionOf(leftCentre, containerWidth)),
      rangeEnd(PositionOf(rightCentre, containerWidth)) {
  TakeBracket(dragged, static_cast<float>(dragged == kLeft ? left : (dragged == kRight ? right : middleCentre)));
}

// Centre 100 in a width of 400 gives position 128; a width of zero or less gives 0.
long CBracketDrag::PositionOf(long centre, long containerWidth) {
  if (containerWidth <= 0) return 0;
  return static_cast<long>(static_cast<double>(centre) / containerWidth * 512);
}

// Position 128 in a width of 400 gives centre 100.
long CBracketDrag::CentreOf(long position, long containerWidth) {
  return static_cast<long>(static_cast<double>(position) * containerWidth / 512);
}

void CBracketDrag::TakeBracket(EBracket bracket, float c) {
  dragged = bracket;
  centre = c;
  // With leftWidth 10, width 400 and rightWidth 10 the limits are 6 and 394: the left bracket may
  // go from 0 to 394, the right from 6 to 400, and the middle from 6 to 394.
  float leftLimit = static_cast<float>(static_cast<long>(leftWidth / 2.0f + 1));
  float rightLimit = static_cast<float>(static_cast<long>(width - rightWidth / 2.0f - 1));
  low = bracket == kLeft ? 0.0f : leftLimit;
  high = bracket == kRight ? static_cast<float>(width) : rightLimit;
}

// A carry of 0.4 and m 0.8 return 1 and keep 0.2; a total of -1.2 returns -1 and keeps -0.2.
long CBracketDrag::Move(float m) {
  float total = carry + m;
  long whole = static_cast<long>(total);
  carry = total - whole;
  return whole;
}

void CBracketDrag::Step(float dx) {
  float target = centre + dx;
  if (target < low) target = low;
  if (target > high) target = high;
  float m = target - centre;
  if (dragged == kMiddle)
    StepMiddle(m);
  else
    StepOuter(m, dragged == kLeft);
}

void CBracketDrag::StepOuter(float m, unsigned char isLeft) {
  long& own = isLeft ? left : right;
  long other = isLeft ? right : left;
  // A move past the other bracket stops on its centre, and the drag goes on as that bracket with a
  // fresh carry and limits.
  unsigned char handOff = isLeft ? (other < own + m) : (other > own + m);
  if (handOff) {
    m = static_cast<float>(other - own);
    carry = 0;
  }
  own += Move(m);
  centre += m;
  if (isLeft)
    rangeStart = PositionOf(left, width);
  else
    rangeEnd = PositionOf(right, width);
  if (handOff) {
    carry = 0;
    TakeBracket(isLeft ? kRight : kLeft, static_cast<float>(other));
  }
}

void CBracketDrag::StepMiddle(float m) {
  // Both outer brackets move together, so m is cut until neither end leaves 0 ... width.
  if (left + m < 0) m = static_cast<float>(-left);
  if (right + m > width) m = static_cast<float>(width - right);
  long whole = Move(m);
  if (whole == 0) return;
  left += whole;
  right += whole;
  rangeStart = PositionOf(left, width);
  rangeEnd = PositionOf(right, width);
}
