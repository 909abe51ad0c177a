// The main of every GoogleTest program. A run in which a test skipped and none
// failed ends with 77, the code ctest is told means "skipped" (SKIP_RETURN_CODE
// in cmake/BelvaroHelpers.cmake), so a passing entry is one in which every
// test ran. A failure keeps its own exit code and an entry whose filter
// matches no test fails, since it would pass having run nothing.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result != 0 || GTEST_FLAG_GET(list_tests)) return result;
  const testing::UnitTest& run = *testing::UnitTest::GetInstance();
  if (run.test_to_run_count() == 0) {
    std::fprintf(stderr, "No test matches the filter.\n");
    return 1;
  }
  constexpr int kSkipped = 77;
  return run.skipped_test_count() > 0 ? kSkipped : 0;
}
