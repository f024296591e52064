// The process pool every test may rely on: started once for the whole test program.
#include <gtest/gtest.h>

#include "core/runtime/memory/MemPool.h"

namespace {

class ProcessPoolEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!CMemPool::Data()) {
      ASSERT_TRUE(CMemPool::Initialize(kPoolSize, kPoolSize, kPoolSize));
    }
  }
  void TearDown() override { CMemPool::Terminate(); }

 private:
  static const unsigned long kPoolSize = 512ul * 1024 * 1024;
};

const ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new ProcessPoolEnvironment);

}  // namespace
