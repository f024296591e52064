// resgen <description>... <resource file>: writes a resource file from its text descriptions
// (ResourceScript.h). Run by the build, under Wine, for the shared data folder.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/application/Appl.h"
#include "core/runtime/files/FileSpec.h"
#include "core/runtime/spool/SpoolSys.h"
#include "tools/resgen/ResourceScript.h"

namespace {

// The library wants an application: this one prints what it would show and resolves relative
// paths against the current folder.
class CResgenAppl : public CAppl {
 public:
  CResgenAppl() : CAppl(CApplParms("resgen", 4 << 20, 4 << 20, 32 << 20)) {
    if (IsValid()) spoolEnv = new CSpoolEnv();
  }
  ~CResgenAppl() override { delete spoolEnv; }
  void NotifyError(const char* text) override { std::fprintf(stderr, "resgen: %s\n", text); }
  long ResolveApplRelative(char* const path, CFileSp& out) override { return CFileSp::ResolveRelativeTo(nullptr, path, out); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: resgen <description>... <resource file>\n");
    return 2;
  }
  CResourceScript script;
  std::string error;
  for (int i = 1; i + 1 < argc; ++i) {
    std::ifstream input(argv[i], std::ios::binary);
    if (!input) {
      std::fprintf(stderr, "resgen: cannot read %s\n", argv[i]);
      return 1;
    }
    std::stringstream text;
    text << input.rdbuf();
    if (!script.Parse(text.str(), error)) {
      std::fprintf(stderr, "%s:%s\n", argv[i], error.c_str());
      return 1;
    }
  }
  CResgenAppl appl;
  if (!appl.IsValid() || !appl.SpoolEnv() || !appl.SpoolEnv()->IsValid()) {
    std::fprintf(stderr, "resgen: the library could not be started\n");
    return 1;
  }
  long status = script.Write(argv[argc - 1], error);
  if (status) {
    std::fprintf(stderr, "%s: %s (status %ld)\n", argv[argc - 1], error.c_str(), status);
    return 1;
  }
  return 0;
}
