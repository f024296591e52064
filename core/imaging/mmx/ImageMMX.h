#pragma once
// CImageMMX: the MMX forms of the most used image blends. The CImage blends call them while
// mmx64::hasmmx is set and run their own plain code otherwise.
//
// Pixels are CImVector words (not premultiplied), weights 0..256 where 256 means the source
// alone. mix(d, x, w) = d + floor((x - d) w / 256) per channel, computed in 16-bit lanes as
// ((256 d + (x - d) w) mod 65536) >> 8.
//
// Groups and left-over pixels. The colour, alpha, scaled-alpha and scaled line blenders work on
// groups of four pixels, the two weighted ones on pairs. Every complete group from the line's
// start gets the four-lane mix of all four channels with no shortcut; the pixels left over at
// the end (count modulo the group size) get the per-pixel rule of each blender, which for the
// alpha, scaled-alpha and scaled forms copies an opaque source exactly. So an opaque source
// inside a group comes out as d + floor((s - d) 255 / 256), one less than s where s > d, and the
// same pixel among the left-over ones is s. The alpha forms weigh by s.A (not by the plain
// path's a + 1 for a >= 128), so they differ from the plain image blends for source alphas
// from 128 to 254 as well; and they mix alpha like the colours.
//
// Every routine counts itself in CMMXContext::refcount while it works; the outermost exit ends
// the MMX state once (mmx64::EMMS, when mmx64::hasmmx is set), on every path.
#include "core/imaging/Image.h"
#include "core/imaging/Pixel.h"

class QELCORVIX_API CImageMMX {
 public:
  // ---- Line blenders: count pixels from the line's start ----

  // Colour: every pixel = mix(p, colour, k), all four channels (groups of four; left-over
  // pixels the same mix).
  static void BlendLineMMX_(unsigned long k, CImVector* line, const CImVector& colour, unsigned long count);
  // Alpha: d = mix(d, s, s.A) (groups of four); left over: s.A = 0 keeps d, 255 copies s,
  // otherwise the same mix.
  static void BlendLineMMX_(CImVector* destination, CImVector* source, unsigned long count);
  // Weighted: d = mix(d, s, k) (pairs; the left-over pixel the same mix).
  static void BlendLineMMX_(unsigned long k, CImVector* destination, CImVector* source, unsigned long count);
  // Three lines: output = mix(a, b, k) (pairs; the left-over pixel the same mix).
  static void BlendLineMMX_(unsigned long k, CImVector* output, CImVector* a, CImVector* b, unsigned long count);
  // Scaled alpha: d = mix(d, s, (s.A k) >> 8) (groups of four); left over: weight 0 keeps d,
  // 255 copies s, otherwise the same mix.
  static void BlendLineSAMMX_(CImVector* destination, CImVector* source, unsigned long k, unsigned long count);
  // Scaled: in groups of four d = mix(d, s', s.A) with s' = (s k) >> 8 on all four channels; left
  // over, with s'' = s's colours scaled and its alpha kept: s.A = 0 keeps d, 255 stores s'',
  // otherwise mix(d, s'', s.A). The source is not changed.
  static void BlendScaledLineMMX_(CImVector* destination, CImVector* source, unsigned long k, unsigned long count);

  // ---- Image blenders: 1 on success (also for k = 0 and an empty common area), 0 when an
  // image cannot be held (nothing changed then). Two- and three-image forms act on the common
  // part of the active areas placed at their logical origins; the colour form on the active
  // area. In the scaled forms a k above 256 acts as 256. ----

  // k = 0: nothing; k >= 256: SetIVs (colour); otherwise the colour line blender on every row.
  static unsigned char BlendIVsMMX(unsigned long k, CImage* image, const CImVector& colour);
  // The alpha line blender on every row.
  static unsigned char BlendIVsMMX(CImage* destination, CImage* source);
  // k = 0: nothing; k >= 256: CopyIVs; k = 128: BlendIVs50; otherwise the weighted blender.
  static unsigned char BlendIVsMMX(unsigned long k, CImage* destination, CImage* source);
  // k = 0: CopyIVs (a); k >= 256: CopyIVs (b); otherwise the three-line blender. Without a
  // counter every row; with one, every other row: with parity = *counter & 1 the rows
  // H - 1 - parity, H - 3 - parity, ... down to row 0 or 1, then *counter + 1, so that two calls
  // blend every row once (one row and parity 1 blends nothing).
  static unsigned char BlendIVsMMX(unsigned long k, CImage* destination, CImage* a, CImage* b, long* counter);
  // k = 0: nothing; k >= 256: the alpha image blender; otherwise BlendLineSAMMX_ on every row.
  static unsigned char BlendScaledAlphaIVsMMX(unsigned long k, CImage* destination, CImage* source);
  // k = 0: nothing; k >= 256: the alpha image blender; otherwise BlendScaledLineMMX_.
  static unsigned char BlendScaledIVsMMX(unsigned long k, CImage* destination, CImage* source);
};
