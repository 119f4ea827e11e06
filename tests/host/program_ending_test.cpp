// How a run ends on a real front end: the status, and the report on standard error.
#include "host/program_ending.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/exit.h"

namespace bravik::host {
namespace {

// A report names a file the settings may choose (the song), so it is shown as text.
TEST(ProgramEnding, AReportReachesStandardErrorAsText) {
  const ProgramEnding ending =
      runToEnding([] { platform::runtimeError(100, "reading", "\x1b]52;c;QQ==\x07.amd"); });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(finish(ending), 100);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "Runtime error 100: reading \\x1B]52;c;QQ==\\x07.amd\n");
}

}  // namespace
}  // namespace bravik::host
