// Appending a 4 KiB read to the receive pane through the receive routine's
// text path (normalising, appending, scrolling, repainting), with the pane
// already holding 0, 1, 8 or 32 MiB. The time per chunk should not grow with
// the pane.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "Unit1.h"
#include "temp_prefix.h"
#include "terminal_text.h"

namespace {

void AppendChunk(benchmark::State& state) {
  TempPrefix prefix;
  TForm1 form(nullptr);
  form.Show();
  const std::string mebibyte = Lines(1 << 20);
  for (int i = 0; i < state.range(0); ++i) form.AppendReceived(mebibyte);
  Application->ProcessMessages();
  const std::string chunk = Lines(4096);
  for (auto _ : state) {
    form.AppendReceived(chunk);
    Application->ProcessMessages();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
  state.counters["pane_MiB"] = static_cast<double>(state.range(0));
}

BENCHMARK(AppendChunk)->Arg(0)->Arg(1)->Arg(8)->Arg(32)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
