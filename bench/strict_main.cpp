// The benchmarks' main: like benchmark_main, but a benchmark that reports an error (no GL
// context, nothing drawn, a run that ended early) makes the whole run fail instead of leaving
// one line among the figures.
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

class StrictReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        ++errors_;
        std::fprintf(stderr, "benchmark %s failed: %s\n", run.benchmark_name().c_str(),
                     run.error_message.c_str());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  int Errors() const { return errors_; }

 private:
  int errors_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  StrictReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (reporter.Errors() > 0) {
    std::fprintf(stderr, "%d benchmark(s) failed\n", reporter.Errors());
    return 1;
  }
  return 0;
}
