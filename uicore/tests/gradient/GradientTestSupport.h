#pragma once
// The gradient of the editor tests: an application with a spool environment and an edit holding
// an owned gradient from opaque red to opaque blue.
#include <gtest/gtest.h>

#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/SpoolAppl.h"
#include "uicore/gradient/GradientEdit.h"

class RedToBlueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(appl.IsValid());
    ASSERT_EQ(edit.CreateGradient(), kErrNone);
    ASSERT_EQ(edit.SetColor(CImVector(0xFFFF0000ul), 0, 0, 0), kErrNone);
    ASSERT_EQ(edit.SetColor(CImVector(0xFF0000FFul), 512, 0, 0), kErrNone);
  }
  unsigned long Colour(unsigned long position) {
    CImVector c;
    edit.GetColor(c, position);
    return c.Word;
  }

  CSpoolTestAppl appl;
  CGradientEdit edit;
};
