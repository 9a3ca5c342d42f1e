// The game's sounds are synthesised at start-up instead of shipped, so generating the whole set
// is part of the time to the first frame: the goal is well under a second (it is paid once per
// run), with the music loop as the largest share. The playing side has to stay out of a frame's
// budget: a one-shot on the silent backend (what every headless run and test pays per sound)
// and a frame's bookkeeping with many voices alive.
#include "audio/SoundSet.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"

#include <benchmark/benchmark.h>

namespace {

void BM_GenerateSoundSet(benchmark::State& state) {
  for (auto _ : state) {
    engine::audio::ClipBank bank;
    game::GenerateSoundSet(bank);
    benchmark::DoNotOptimize(bank.size());
  }
}
BENCHMARK(BM_GenerateSoundSet)->Unit(benchmark::kMillisecond);

void BM_GenerateOne(benchmark::State& state, const char* name) {
  for (auto _ : state) benchmark::DoNotOptimize(game::GenerateSound(name));
}
BENCHMARK_CAPTURE(BM_GenerateOne, BG1, "BG1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GenerateOne, toilet, "toilet")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GenerateOne, dig1, "dig1")->Unit(benchmark::kMillisecond);

// Raw synthesis speed, seconds of sound made per second of work.
void BM_OscFilterSecond(benchmark::State& state) {
  using namespace engine::audio::synth;
  std::vector<float> b(Samples(1.0));
  for (auto _ : state) {
    std::fill(b.begin(), b.end(), 0.f);
    Osc(b, Wave::Square, 220, 440, 0.5f, 0.25f);
    BandPassSweep(b, 3000, 300, 1.5f);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}
BENCHMARK(BM_OscFilterSecond)->Unit(benchmark::kMicrosecond);

void BM_NullOneShot(benchmark::State& state) {
  engine::audio::AudioSystem audio(true);
  engine::Runtime rt;
  rt.AddSystem(&audio);
  engine::audio::AudioSource* src = nullptr;
  rt.RegisterScene("s", [&](engine::Scene& s) { src = s.CreateObject("o")->AddComponent<engine::audio::AudioSource>(); });
  rt.LoadScene("s");
  auto clip = engine::audio::MakeClip("c", std::vector<float>(4410, 0.1f));
  int n = 0;
  for (auto _ : state) {
    src->PlayOneShot(clip);
    if (++n % 64 == 0) rt.Frame(1.f / 60);  // lets voices end, as a running game does
  }
}
BENCHMARK(BM_NullOneShot);

void BM_FrameWithVoices(benchmark::State& state) {
  engine::audio::AudioSystem audio(true);
  engine::Runtime rt;
  rt.AddSystem(&audio);
  std::vector<engine::audio::AudioSource*> srcs;
  rt.RegisterScene("s", [&](engine::Scene& s) {
    for (int i = 0; i < state.range(0); ++i) srcs.push_back(s.CreateObject("o")->AddComponent<engine::audio::AudioSource>());
  });
  rt.LoadScene("s");
  auto clip = engine::audio::MakeClip("c", std::vector<float>(44100, 0.1f));
  for (auto* s : srcs) {
    s->clip = clip;
    s->loop = true;
    s->Play();
  }
  for (auto _ : state) rt.Frame(1.f / 60);
}
BENCHMARK(BM_FrameWithVoices)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
