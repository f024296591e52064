// Lookups in a resource file as it grows: 100,000 resources over 20 types (identities 0, 1, ...
// per type, each with a name), added through the resource environment. At 1,000, 10,000 and
// 100,000 resources the time of one lookup by identity and by name (GetResEntry of a random
// existing resource) is measured over a fixed number of lookups and printed, with the time the
// additions took.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "core/application/Appl.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/spool/SpoolSys.h"

namespace {

const unsigned long kTypes = 20;
const unsigned long kCheckpoints[] = {1000, 10000, 100000};
const int kLookups = 20000;

class CBenchAppl : public CAppl {
 public:
  CBenchAppl() : CAppl(CApplParms("resource bench", 0, 0, 512ul * 1024 * 1024)) {}
  ~CBenchAppl() override {
    spoolEnv = nullptr;
  }
  void SetSpoolEnv(CSpoolEnv* env) { spoolEnv = env; }
  void NotifyError(const char* text) override { std::fprintf(stderr, "error: %s\n", text); }
  long ResolveApplRelative(char* const, CFileSp&) override { return kErrNotImplemented; }
};

void TypeOf(unsigned long i, char* type) { std::snprintf(type, 16, "TYPE%02lu", i % kTypes); }
void NameOf(unsigned long i, char* name) { std::snprintf(name, 32, "resource name %07lu", i); }

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Nanoseconds per lookup of random resources among the first count, by identity or by name.
double TimeLookups(CResourceEnv& env, unsigned long count, bool byName) {
  std::mt19937 random(4242);
  std::uniform_int_distribution<unsigned long> pick(0, count - 1);
  char type[16], name[32];
  CResEntry row;
  auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < kLookups; ++n) {
    unsigned long i = pick(random);
    TypeOf(i, type);
    bool found;
    if (byName) {
      NameOf(i, name);
      found = env.GetResEntry(CResRef(type, name, 0), row);
    } else {
      found = env.GetResEntry(CResRef(type, (long)(i / kTypes), 0), row);
    }
    if (!found) {
      std::fprintf(stderr, "lookup of resource %lu failed: %ld\n", i, env.ResResult());
      return -1;
    }
  }
  return Seconds(start) * 1e9 / kLookups;
}

}  // namespace

int main() {
  CBenchAppl* appl = new CBenchAppl;
  if (!appl->IsValid()) return 1;
  CSpoolEnv* spool = new CSpoolEnv();
  appl->SetSpoolEnv(spool);
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  std::string path = std::string(folder) + "qelv_resource_bench_" + std::to_string(GetCurrentProcessId()) + ".res";
  CFileSp fsp;
  fsp.Set(path.c_str(), 0, 0);
  CResourceEnv* env = new CResourceEnv(fsp, CFile::kPermReadWrite, CResourceEnv::DefFormat(),
                                       CResourceEnv::DefCreator(), CResourceEnv::DefType(), nullptr,
                                       CSpoolSys::kSortByAccess, 1, CSpoolSys::MRCFProc, CSpoolSys::kDefaultPriority, 0);
  if (!spool->IsValid() || !env->IsValid()) {
    std::fprintf(stderr, "cannot open %s: %ld\n", path.c_str(), env->ResResult());
    return 1;
  }
  std::printf("resources  add (s)  by identity (ns/lookup)  by name (ns/lookup)\n");
  unsigned long added = 0;
  char type[16], name[32];
  int status = 0;
  for (unsigned long checkpoint : kCheckpoints) {
    auto start = std::chrono::steady_clock::now();
    for (; added < checkpoint; ++added) {
      TypeOf(added, type);
      NameOf(added, name);
      CResRef ref(type, (long)(added / kTypes), 0);
      ref.SetName(name);
      if (!env->AddResEntry(ref)) {
        std::fprintf(stderr, "adding resource %lu failed: %ld\n", added, env->ResResult());
        status = 1;
        break;
      }
    }
    if (status) break;
    double addSeconds = Seconds(start);
    double byIdentity = TimeLookups(*env, added, false);
    double byName = TimeLookups(*env, added, true);
    std::printf("%9lu  %7.2f  %23.0f  %19.0f\n", added, addSeconds, byIdentity, byName);
    std::fflush(stdout);
  }
  delete env;
  DeleteFileA(path.c_str());
  delete spool;
  delete appl;
  return status;
}
