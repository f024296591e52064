#pragma once
// One drag of the gradient editor's range brackets as numbers: the centres of the left and right
// brackets in the bracket container (width pw), the bracket being dragged and its limits, and
// the editing range that the centres stand for (position = centre / pw x 512). The ends can meet
// but never cross: a bracket pushed onto the other stops at its centre and the drag goes on with
// the other bracket.
#include "uicore/uicore_export.h"

class UICORE_API CBracketDrag {
 public:
  enum EBracket { kLeft = 0, kMiddle = 1, kRight = 2 };

  // Centres and widths of the left and right brackets; middle is the middle bracket's centre.
  CBracketDrag(EBracket dragged, long leftCentre, long middleCentre, long rightCentre, long containerWidth,
               long leftWidth, long rightWidth);

  // One pointer step of dx pixels (already scaled for Shift). Fractions of a pixel are carried to
  // the next step, so slow or scaled movement still moves the bracket.
  void Step(float dx);

  EBracket Dragged() const { return dragged; }
  long LeftCentre() const { return left; }
  long RightCentre() const { return right; }
  unsigned long RangeStart() const { return rangeStart; }
  unsigned long RangeEnd() const { return rangeEnd; }
  float Low() const { return low; }
  float High() const { return high; }

  static long PositionOf(long centre, long containerWidth);
  static long CentreOf(long position, long containerWidth);

 private:
  void TakeBracket(EBracket bracket, float centre);
  long Move(float m);
  void StepOuter(float m, unsigned char isLeft);
  void StepMiddle(float m);

  EBracket dragged;
  long left, right, width, leftWidth, rightWidth;
  float centre;  // the dragged centre; the middle bracket keeps the centre it started at
  float low, high;
  float carry;
  unsigned long rangeStart, rangeEnd;
};
