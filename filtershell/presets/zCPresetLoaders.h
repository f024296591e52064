#pragma once
// The filter shell's preset loaders: each writes, reads and deletes its part of one preset (a
// number) in an open preset file.
//  zCDefCompLoader:       a component's whole state as attribute text ("zCPdata").
//  zCDefImageLoader:      one image ("DefImLoader").
//  zCDefParmImageLoader:  a component's text and the image that it keeps in a parameter server
//                         under "defparmimname" ("defparmtype").
// Loaders without their object succeed and write nothing; none of them owns its objects.
#include "components/zCComponent/zCComponent.h"
#include "components/zCParmServer/zCParmServer.h"
#include "components/zPlatformUtils/PresetFile.h"
#include "filtershell/zCPSFilterSys_export.h"

class CImage;

class ZCPSFILTERSYS_API zCDefCompLoader : public zCPresetLoader {
 public:
  zCDefCompLoader() : component(nullptr) {}
  explicit zCDefCompLoader(zCComponent* component) : component(component) {}

  long Load(zCPresetFile* file, long id) override;
  long Save(zCPresetFile* file, long id) override;
  long Delete(zCPresetFile* file, long id) override;

 protected:
  zCComponent* component;
};

class ZCPSFILTERSYS_API zCDefImageLoader : public zCPresetLoader {
 public:
  zCDefImageLoader() : image(nullptr) {}
  explicit zCDefImageLoader(CImage* image) : image(image) {}

  long Load(zCPresetFile* file, long id) override;
  long Save(zCPresetFile* file, long id) override;
  long Delete(zCPresetFile* file, long id) override;
  virtual const char* ImageResType();

 protected:
  CImage* image;

 private:
  static const char defrestype[];
};

class ZCPSFILTERSYS_API zCDefParmImageLoader : public zCDefCompLoader {
 public:
  zCDefParmImageLoader() : server(nullptr) {}
  zCDefParmImageLoader(zCComponent* component, zCParmServer* server) : zCDefCompLoader(component), server(server) {}

  long Load(zCPresetFile* file, long id) override;
  long Save(zCPresetFile* file, long id) override;
  long Delete(zCPresetFile* file, long id) override;
  virtual const char* ParmImResType();
  virtual const char* ParmImName();
  static const char* DefParmImResType() { return defparmtype; }
  static const char* DefParmImName() { return defparmimname; }

 protected:
  zCParmServer* server;

 private:
  // Hands the loaded image to the server's parameter, making the parameter when it is missing.
  long GiveImageToServer(CImage* loaded);

  static const char defparmtype[];
  static const char defparmimname[];
};
