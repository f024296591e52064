// The parameter server handing an 8000 x 8000 image from one component to another: the offering
// side puts a core-image parameter into a server, the consuming side requests it by name, holds
// an area through a holder and releases it. Printed beside a memcpy of the whole image in the
// same run: the time of a hold and release in the image's own byte order for growing areas
// (nothing is copied, so it should not grow with the area), and the rate of a hold with a
// layout conversion (A, R, G, B) of the whole image, hold alone and hold plus release.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "components/zCParmServer/zCGridCImage.h"
#include "components/zCParmServer/zCGridParmHolder.h"
#include "components/zCParmServer/zCParmServer.h"
#include "core/runtime/memory/MemPool.h"

namespace {

const unsigned long kSide = 8000;
const unsigned long kBytes = kSide * kSide * 4;
const int kRuns = 5;

typedef std::chrono::steady_clock Clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double MBs(double ms) { return kBytes / 1048576.0 / (ms / 1000.0); }

// The consuming component's side: request by name, hold the area, release. Answers the
// milliseconds of the hold and of the release.
bool HandOver(zCParmServer& server, const CiRect& area, unsigned long order, double& holdMs, double& releaseMs) {
  Clock::time_point t0 = Clock::now();
  zCGridParm* parm = static_cast<zCGridParm*>(server.ParmRequest("source"));
  if (!parm) return false;
  zCGridParmHolder holder;
  if (holder.Setup(parm) != 0) return false;
  holder.SDescriptor().area = area;
  holder.SDescriptor().pixelOrder = order;
  if (holder.RequestImage() != 0 || holder.HoldArea() != 0) return false;
  Clock::time_point t1 = Clock::now();
  volatile char touch = holder.GridData()[0];
  (void)touch;
  Clock::time_point t2 = Clock::now();
  holder.ReleaseArea(1);
  Clock::time_point t3 = Clock::now();
  holdMs = Ms(t0, t1);
  releaseMs = Ms(t2, t3);
  return true;
}

}  // namespace

int main() {
  if (!CMemPool::Initialize(1ul << 30, 1ul << 30, 1ul << 30)) return 1;
  CImage* image = new CImage(CImCreation(nullptr, kSide, kSide));
  if (!image || !image->Hold()) return 1;
  std::memset(image->Get(), 0x5A, kBytes);
  image->Release(1, 0);

  // The offering component.
  zCComponent* made = nullptr;
  if (zCComponent::CreateComponent(kParmServerClass, kParmServerClass, made) != 0) return 1;
  zCParmServer* server = static_cast<zCParmServer*>(made);
  server->AddUser();
  zCGridCImage* parm = new zCGridCImage;
  parm->SetImage(image, 1);
  server->AddParm(parm, "source", "8000 x 8000");

  std::vector<char> copy(kBytes);
  std::vector<double> copies;
  image->Hold();
  for (int run = 0; run < kRuns; ++run) {
    Clock::time_point t0 = Clock::now();
    std::memcpy(copy.data(), image->Get(), kBytes);
    copies.push_back(Ms(t0, Clock::now()));
  }
  image->Release(0, 0);
  double memcpyMs = Median(copies);
  std::printf("memcpy of the image (%lu MB): %8.2f ms  %8.0f MB/s\n", kBytes >> 20, memcpyMs, MBs(memcpyMs));

  const unsigned long sides[] = {100, 1000, 4000, 8000};
  for (unsigned long side : sides) {
    std::vector<double> holds, releases;
    for (int run = 0; run < kRuns; ++run) {
      double h, r;
      if (!HandOver(*server, CiRect(0, 0, (long)side, (long)side), kOrderBGRA, h, r)) return 1;
      holds.push_back(h);
      releases.push_back(r);
    }
    std::printf("own order, area %4lu x %4lu: hold %8.4f ms  release %8.4f ms\n", side, side, Median(holds),
                Median(releases));
  }

  std::vector<double> holds, both;
  for (int run = 0; run < kRuns; ++run) {
    double h, r;
    if (!HandOver(*server, CiRect(0, 0, kSide, kSide), kOrderARGB, h, r)) return 1;
    holds.push_back(h);
    both.push_back(h + r);
  }
  double holdMs = Median(holds), bothMs = Median(both);
  std::printf("converted (A, R, G, B), whole image: hold %8.2f ms  %8.0f MB/s  (%3.0f%% of memcpy)\n", holdMs,
              MBs(holdMs), 100.0 * memcpyMs / holdMs);
  std::printf("converted, hold and release:          %8.2f ms  %8.0f MB/s  (%3.0f%% of memcpy)\n", bothMs,
              MBs(bothMs), 100.0 * memcpyMs / bothMs);

  zCSharedBase::Delete(server);
  CMemPool::Terminate();
  return 0;
}
