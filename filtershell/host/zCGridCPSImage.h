#pragma once
// The editor's picture as a grid parameter: the source (input planes, read-only), the destination
// (output planes) or the selection mask. It keeps no pixels; every operation is a request to the
// editor through zCPSFilter, so two parameters of one role share the editor's one request.
// The data that HoldArea gives lies in the editor's buffer and is good only until the editor's
// state next advances (the next HoldArea of any role, or a ReleaseArea with update): the editor
// may hand out new buffers at every advance. A reader uses or copies it before the next hold;
// a writer writes the destination before anything else advances the editor.
#include "components/zCParmServer/zCParm.h"
#include "filtershell/zCPSFilterSys_export.h"

class ZCPSFILTERSYS_API zCGridCPSImage : public zCGridParm {
 public:
  enum EPSImageType { kSource = 0, kDestination = 1, kMask = 2 };

  explicit zCGridCPSImage(EPSImageType type) : imageType(type) {}

  unsigned char IsValid() override { return imageType == kSource || imageType == kDestination || imageType == kMask; }
  long Type() override { return kGridCPSImageType; }
  unsigned char DerivedFrom(long code) override { return code == kGridParmType || code == kParmType; }
  unsigned char IsReadOnly() override { return imageType != kDestination; }
  long ParmDataType() override { return 0; }
  char* GetParmData() override { return nullptr; }

  long GetImageInfo(SDescriptor& d) override;
  long RequestImage(const SDescriptor& d) override;
  long HoldArea(const SDescriptor& d, char*& data, unsigned long& rowBytes) override;
  long ReleaseArea(unsigned char update) override;

  EPSImageType ImageType() const { return imageType; }

 private:
  EPSImageType imageType;
};
