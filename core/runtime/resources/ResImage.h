#pragma once
// Loading image resources ("ImageIV32ARGB") of a resource environment; each answers a status (0
// success) and leaves out null on failure. The creation record's system is the environment to
// load from; the parameters carry the reference (restore 1) and CImage::StorageP.
//  GetSharedImage_: the image shared among all users of the resource (see SharedRes.h); given
//                   back with ReleaseSharedSubscriber_.
//  GetLocalImage_:  a private copy that lives in the application's spool environment and no
//                   longer depends on the resource file. kErrUnexpectedStatus when the
//                   environment is not valid, kErrUnexpectedType when it is no resource
//                   environment, kErrInvalidParameter when its pool is not that of the
//                   application's spool environment.
//  NewResImage_:    a private image linked to the resource itself (which no other subscriber
//                   may then link).
#include "core/imaging/Image.h"
#include "core/qelcorvix_export.h"

QELCORVIX_API long GetSharedImage_(CImage*& out, const CImCreation& creation, const CImParms& parms);
QELCORVIX_API long GetLocalImage_(CImage*& out, const CImCreation& creation, const CImParms& parms);
QELCORVIX_API long NewResImage_(CImage*& out, const CImCreation& creation, const CImParms& parms);
