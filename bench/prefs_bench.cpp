// The game flushes preferences on the main thread at save points (a purchase, a finished mission,
// closing the settings menu), typically a couple of dozen keys at a time, so one such flush has to
// fit well inside a frame: the goal is under 1 ms median on local disk.
#include "engine/prefs/PrefStore.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void BM_PrefsFlush20(benchmark::State& state) {
  // Under the system temp directory (TMPDIR to move it), which must be a real disk for the
  // figure to mean anything: on tmpfs the WAL's writes and checkpoints cost nothing.
  std::string tmpl = (fs::temp_directory_path() / "uc-prefs-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    state.SkipWithError("cannot make a temp directory");
    return;
  }
  const fs::path dir = tmpl;
  {
    std::string error;
    auto store = engine::PrefStore::Open(dir, &error);
    if (!store) {
      state.SkipWithError(error.c_str());
      return;
    }
    // A store that already holds a game's worth of keys, so each flush updates rows in a real tree.
    for (int i = 0; i < 300; ++i) store->SetString("other." + std::to_string(i), "value " + std::to_string(i));
    store->Flush();

    std::vector<std::string> keys;
    for (int i = 0; i < 20; ++i) keys.push_back("bench.key" + std::to_string(i));

    int gen = 0;
    for (auto _ : state) {
      ++gen;
      for (int i = 0; i < 20; ++i) {
        switch (i % 3) {
          case 0: store->SetInt(keys[i], gen * 31 + i); break;
          case 1: store->SetFloat(keys[i], static_cast<float>(gen) * 0.37f + static_cast<float>(i)); break;
          default: store->SetString(keys[i], "inventory-" + std::to_string(gen) + "-" + std::to_string(i)); break;
        }
      }
      if (!store->Flush()) {
        state.SkipWithError("Flush failed");
        break;
      }
    }
    state.SetItemsProcessed(state.iterations() * 20);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_PrefsFlush20)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
