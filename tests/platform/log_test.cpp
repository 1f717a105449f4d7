// Debug log: level prefixes on standard error, sink registration and capture filtering.
#include "platform/log.h"

#include <gtest/gtest.h>

namespace {

// The three functions share one signature, so one table of function pointers covers them. Each
// capture must be read before the next starts, since GoogleTest allows one stderr capture at a
// time.
TEST(LogTest, StderrLinesCarryTheLevelPrefix) {
  struct Case {
    void (*write)(std::string_view);
    const char* expected;
  };
  const Case cases[] = {
      {lp::Debug::Log, "[info] hello\n"},
      {lp::Debug::LogWarning, "[warning] hello\n"},
      {lp::Debug::LogError, "[error] hello\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    c.write("hello");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
  }
}

TEST(LogTest, StderrCanBeTurnedOff) {
  lp::Debug::SetStderrEnabled(false);
  testing::internal::CaptureStderr();
  lp::Debug::LogError("quiet");
  const std::string written = testing::internal::GetCapturedStderr();
  // The switch is static and outlives the test, so it goes back on before the check; the text was
  // already read above.
  lp::Debug::SetStderrEnabled(true);
  EXPECT_EQ(written, "");
}

// Two captures overlap in time, and each must hold exactly the lines logged between its
// construction and its destruction.
TEST(LogTest, CaptureSeesOnlyLinesWhileItLives) {
  lp::Debug::SetStderrEnabled(false);
  lp::LogCapture outer;
  lp::Debug::Log("before inner");
  {
    lp::LogCapture inner;
    lp::Debug::Log("both");
    EXPECT_EQ(inner.Lines(), std::vector<std::string>{"both"});
  }
  // The inner capture is gone: logging must not touch it.
  lp::Debug::Log("after inner");
  lp::Debug::SetStderrEnabled(true);
  EXPECT_EQ(outer.Lines(), (std::vector<std::string>{"before inner", "both", "after inner"}));
}

// Captured lines hold the bare message without the level prefix. Errors() keeps just those logged
// as errors, and Count() counts the lines containing a text: two for "no such file", four for
// "resource".
TEST(LogTest, CaptureFiltersAndCounts) {
  lp::Debug::SetStderrEnabled(false);
  lp::LogCapture capture;
  lp::Debug::Log("resource 'a': fine");
  lp::Debug::LogWarning("resource 'b': odd");
  lp::Debug::LogError("resource 'c': no such file");
  lp::Debug::LogError("resource 'd': no such file");
  lp::Debug::SetStderrEnabled(true);

  EXPECT_EQ(capture.Errors(),
            (std::vector<std::string>{"resource 'c': no such file", "resource 'd': no such file"}));
  EXPECT_EQ(capture.Count("no such file"), 2u);
  EXPECT_EQ(capture.Count("resource"), 4u);
  EXPECT_TRUE(capture.Contains("odd"));
  EXPECT_FALSE(capture.Contains("missing"));
  // Clearing must empty both views, the full list and the errors.
  capture.Clear();
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_TRUE(capture.Errors().empty());
}

// A sink that unregisters itself while being written to must not break the fan-out.
class SelfRemovingSink final : public lp::LogSink {
 public:
  void Write(lp::LogLevel, std::string_view) override {
    ++writes;
    lp::Debug::RemoveSink(this);
  }
  // Counts deliveries; it must stay at 1, because the first write takes the sink off the list.
  int writes = 0;
};

TEST(LogTest, SinkMayRemoveItselfWhileWriting) {
  lp::Debug::SetStderrEnabled(false);
  SelfRemovingSink selfRemoving;
  // This sink is registered before the capture, so its removal happens while another sink is still
  // registered behind it. The capture must get both lines, which shows that the removal made it
  // miss nothing.
  lp::Debug::AddSink(&selfRemoving);
  lp::LogCapture capture;
  lp::Debug::Log("one");
  lp::Debug::Log("two");
  lp::Debug::SetStderrEnabled(true);
  EXPECT_EQ(selfRemoving.writes, 1);
  EXPECT_EQ(capture.Lines().size(), 2u);
}

// Registering is idempotent: a second AddSink of the same pointer must not lead to a second copy
// of the line.
TEST(LogTest, AddingASinkTwiceDeliversOnce) {
  lp::Debug::SetStderrEnabled(false);
  lp::LogCapture capture;  // already registered by its constructor
  lp::Debug::AddSink(&capture);
  lp::Debug::Log("once");
  lp::Debug::SetStderrEnabled(true);
  EXPECT_EQ(capture.Lines().size(), 1u);
}

}  // namespace
