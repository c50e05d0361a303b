// korvel-bench: registers every benchmark, checks the pixels first, runs, and prints the ratios.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench_scene.h"
#include "memory_bound.h"
#include "pixel_check.h"
#include "platform/error.h"
#include "platform/executable_dir.h"
#include "text/text_renderer.h"
#include "sdl_scene.h"
#include "display/display.h"
#include "window/korvel_order.h"

namespace {

using bench::BenchScene;
using bench::SdlScene;

// Keeps each run's time (microseconds per iteration) by name, for the ratios, while printing as usual.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a log or a pipe gets plain text.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  // The ratios use CPU time, which other processes on a busy machine disturb far less than wall
  // time, and the median where repetitions were asked for.
  void ReportRuns(const std::vector<Run>& runs) override {
    // Goes through the batch only to record times; the base class call at the end still prints
    // every run, failed ones included.
    for (const Run& run : runs) {
      if (run.error_occurred) {
        // A failed run leaves no time behind, so TimeOf answers 0 for it unless another run of
        // that name stored one. The count makes main return 1 before any ratio is printed.
        ++errors;
        continue;
      }
      // The function name is the exact string given to Register. The full run name may carry
      // suffixes such as the fixed iteration count of a smoke run, which would break the lookups
      // in PrintRatios.
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate) {
        // Other aggregates, such as mean and standard deviation, are passed over. If three
        // repetitions take 10, 14 and 11, the last plain run leaves 11 until the median, also 11
        // here, takes its place and marks the name, so that no later plain run can overwrite it.
        if (run.aggregate_name == "median") {
          times[name] = run.GetAdjustedCPUTime();
          fromMedian.insert(name);
        }
      } else if (fromMedian.count(name) == 0) {
        times[name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::set<std::string> fromMedian;
  int errors = 0;
};

// Members stand in the order main fills them, as the later ones are built from the earlier: sdl
// from scene, coverage from the scene's layout, bounds from scene and coverage. Destruction runs
// the other way, so scene goes last.
struct Context {
  std::unique_ptr<BenchScene> scene;
  std::unique_ptr<SdlScene> sdl;
  std::vector<platform::Image> coverage;
  std::vector<std::unique_ptr<bench::MemoryBound>> bounds;  // one per ball side
  std::string pictureDir;
};

// The library keeps the body and calls it later, possibly several times while it looks for an
// iteration count, so a body must not rely on being entered once. A smoke run fixes the count at
// one iteration.
void Register(const std::string& name, bool smoke, std::function<void(benchmark::State&)> body) {
  benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), std::move(body));
  // The adjusted CPU times kept by RatioReporter come in this unit, and PrintRatios takes them to
  // be microseconds.
  b->Unit(benchmark::kMicrosecond);
  if (smoke) b->Iterations(1);
}

// Nothing is timed here. The closures keep references and raw pointers into c, so c must stay
// alive and its scene, sdl and bounds must not be replaced until the benchmarks have run.
void RegisterAll(Context& c, bool smoke) {
  BenchScene& scene = *c.scene;
  SdlScene& sdl = *c.sdl;
  platform::DirectDrawSurface7& back = *scene.back;
  const bench::SceneLayout& layout = scene.layout;

  // 1 to 3: the whole frame, side by side for each ball size.
  for (std::size_t i = 0; i < bench::kBallSides.size(); ++i) {
    const int side = bench::kBallSides[i];
    const std::string ball = "/ball:" + std::to_string(side);
    // The scene is captured by reference but side by value, because the loop's variable is gone
    // when the body runs.
    Register("frame/ours" + ball, smoke, [&scene, side](benchmark::State& state) {
      for (auto _ : state) {
        bench::ComposeOurScene(scene, side);
        // The fill is left waiting and is carried out with the backdrop blit of the next
        // iteration, so a steady loop pays for one clear and one scene per frame.
        bench::ClearOurBackBuffer(scene);
        // Makes the compiler treat the pixels as read by someone else, so it cannot drop the
        // writes.
        benchmark::ClobberMemory();
      }
    });
    Register("frame/sdl_key" + ball, smoke, [&sdl, side](benchmark::State& state) {
      for (auto _ : state) {
        sdl.Compose(side, false, true);
        sdl.Clear();
        benchmark::ClobberMemory();
      }
    });
    Register("frame/sdl_rle" + ball, smoke, [&sdl, side](benchmark::State& state) {
      for (auto _ : state) {
        // The second argument is all that separates this benchmark from sdl_key.
        sdl.Compose(side, true, true);
        sdl.Clear();
        benchmark::ClobberMemory();
      }
    });
    bench::MemoryBound& bound = *c.bounds[i];
    Register("frame/bound" + ball, smoke, [&bound](benchmark::State& state) {
      for (auto _ : state) {
        bound.Copy();
        benchmark::ClobberMemory();
      }
      // Doubled because a copy reads each byte once and writes it once: 1,000 bytes over 10
      // iterations count as 20,000. The casts come first so that the product is formed in 64 bits.
      state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bound.Bytes()) * 2);
    });
  }

  // 4: each blit, the fill and the text on their own.
  struct Sprite {
    const char* name;
    platform::DirectDrawSurface7* surface;
    SpriteRects rects;
    int sdlIndex;
  };
  // The last number is the picture's index for SdlScene::BlitSprite, so it must keep pointing at
  // the same picture as the surface beside it. The surfaces still belong to the scene.
  const Sprite sprites[] = {{"backdrop", scene.backdrop.get(), {bench::kWholeScreen, bench::kWholeScreen}, 0},
                            {"rocks", scene.rocks.get(), layout.rocks, 1},
                            {"sign", scene.sign.get(), layout.sign, 2},
                            {"babe", scene.babe.get(), layout.babe, 3}};
  for (const Sprite& s : sprites) {
    // The table entry is copied into the closure, since the array ends with this function. The
    // same holds for the two SDL bodies below.
    Register(std::string("part/ours/") + s.name, smoke, [&back, s](benchmark::State& state) {
      for (auto _ : state) {
        back.Blt(s.rects.dst, s.surface, s.rects.src, bench::kSpriteBlt);
        benchmark::ClobberMemory();
      }
    });
    Register(std::string("part/sdl_key/") + s.name, smoke, [&sdl, s](benchmark::State& state) {
      for (auto _ : state) {
        sdl.BlitSprite(s.sdlIndex, false);
        benchmark::ClobberMemory();
      }
    });
    Register(std::string("part/sdl_rle/") + s.name, smoke, [&sdl, s](benchmark::State& state) {
      for (auto _ : state) {
        sdl.BlitSprite(s.sdlIndex, true);
        benchmark::ClobberMemory();
      }
    });
  }
  for (int side : bench::kBallSides) {
    const SpriteRects rects = layout.BallAt(side);
    platform::DirectDrawSurface7* ball = scene.ball.get();
    Register("part/ours/ball:" + std::to_string(side), smoke, [&back, ball, rects](benchmark::State& state) {
      for (auto _ : state) {
        back.Blt(rects.dst, ball, rects.src, bench::kSpriteBlt);
        benchmark::ClobberMemory();
      }
    });
    Register("part/sdl/ball:" + std::to_string(side), smoke, [&sdl, side](benchmark::State& state) {
      for (auto _ : state) {
        sdl.BlitBall(side);
        benchmark::ClobberMemory();
      }
    });
  }
  // A whole-surface fill waits for the next operation; here the pixels are asked for at once, so
  // that the fill is written on its own.
  Register("part/ours/fill", smoke, [&scene](benchmark::State& state) {
    for (auto _ : state) {
      bench::ClearOurBackBuffer(scene);
      benchmark::DoNotOptimize(scene.back->Pixels().pixels.data());
      benchmark::ClobberMemory();
    }
  });
  // The fill and the backdrop as every frame has them: one pass.
  Register("part/ours/fill+backdrop", smoke, [&scene](benchmark::State& state) {
    for (auto _ : state) {
      bench::ClearOurBackBuffer(scene);
      scene.back->Blt(bench::kWholeScreen, scene.backdrop.get(), bench::kWholeScreen, bench::kSpriteBlt);
      benchmark::ClobberMemory();
    }
  });
  Register("part/sdl/fill", smoke, [&sdl](benchmark::State& state) {
    for (auto _ : state) {
      sdl.Clear();
      benchmark::ClobberMemory();
    }
  });

  // The overlay through the surface, as the frame draws it: every line from the line cache.
  Register("part/ours/text", smoke, [&back, &layout](benchmark::State& state) {
    for (auto _ : state) {
      for (const bench::OverlayLine& line : layout.lines) {
        back.SetFont(line.font);
        back.SetForeColor(line.colour);
        back.DrawText(line.x, line.y, line.text, false);
      }
      benchmark::ClobberMemory();
    }
  });
  Register("part/sdl/text", smoke, [&sdl](benchmark::State& state) {
    for (auto _ : state) {
      sdl.BlendLines();
      benchmark::ClobberMemory();
    }
  });
  // Warm and cold on a renderer of its own, whose count of rasterised lines the counters show: a warm
  // frame rasterises none, a cold one (cache emptied, face matches kept) all four.
  auto textFrame = [&back, &layout](benchmark::State& state, bool cold) {
    platform::TextRenderer renderer;
    platform::Image& pixels = back.Pixels();
    auto drawAll = [&] {
      for (const bench::OverlayLine& line : layout.lines) {
        // Swaps the red and blue bytes, as the overlay's colours hold red lowest while the
        // renderer is given red highest: 0x112233 becomes 0x332211.
        const std::uint32_t rgb = ((line.colour & 0xFFu) << 16) | (line.colour & 0xFF00u) | ((line.colour >> 16) & 0xFFu);
        renderer.Draw(pixels, line.x, line.y, line.text, line.font, rgb);
      }
    };
    drawAll();  // face matching and font opening happen once, at start-up
    // Taken after the first drawing, so the lines rasterised there do not count towards the
    // per-frame figure.
    const std::uint64_t before = renderer.RasterisedLines();
    for (auto _ : state) {
      // Emptying the cache falls inside the timed loop, so its cost is part of the cold figure.
      if (cold) renderer.ClearLineCache();
      drawAll();
      benchmark::ClobberMemory();
    }
    state.counters["rasterised_per_frame"] =
        static_cast<double>(renderer.RasterisedLines() - before) / static_cast<double>(state.iterations());
  };
  // textFrame is a local, so each closure takes its own copy; the references inside it lead to the
  // scene's surface and layout, which outlive this function.
  Register("text/warm", smoke, [textFrame](benchmark::State& state) { textFrame(state, false); });
  Register("text/cold", smoke, [textFrame](benchmark::State& state) { textFrame(state, true); });

  // LoadSurfaces on the real pictures, through the system's own procedure on the headless back-end.
  Register("load/LoadSurfaces", smoke, [&c](benchmark::State& state) {
    // The platform, order and DirectDraw objects are made once per call of the body, outside the
    // timed loop, so only the loading is measured.
    platform::HeadlessPlatform headless;
    Korvel_Order order(headless.services(), c.pictureDir);
    order.DirectXRoot = std::make_unique<platform::DirectX7>(headless.services());
    order.DirectDraw = order.DirectXRoot->DirectDrawCreate("");
    for (auto _ : state) {
      const int status = platform::RunToExit([&] {
        LoadSurfaces(order);
        // Reached when LoadSurfaces returns normally, so that success also ends in a process exit,
        // with status 0. Another status is treated as a failure.
        throw platform::ProcessExit{0};
      });
      if (status != 0) {
        state.SkipWithError("LoadSurfaces failed");
        // SkipWithError does not leave the loop by itself. The reporter then sees the run as
        // failed, and main returns 1.
        break;
      }
    }
  });
}

// Gives 0 for a benchmark without a stored time, for instance one left out by a filter; callers
// test for that before they divide by it.
double TimeOf(const RatioReporter& r, const std::string& name) {
  auto it = r.times.find(name);
  return it == r.times.end() ? 0.0 : it->second;
}

void PrintRatios(const RatioReporter& r) {
#if defined(KORVEL_NO_MULTIVERSIONING)
  const bool avx2 = false;
  const char* build = "baseline x86-64 build (no multiversioning)";
#else
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2");
  const char* build = avx2 ? "multiversioned build, AVX2 path chosen at run time" : "multiversioned build, baseline path";
#endif
  // The copy bound is held to a tighter goal where AVX2 is used. Goals are printed for the reader
  // and do not affect the exit status.
  const double boundGoal = avx2 ? 1.25 : 1.5;
  std::printf("\nRatios (%s):\n", build);
  std::printf("  %-8s %10s %10s %10s %10s  %11s %14s %14s\n", "ball", "ours us", "bound us", "SDL key", "SDL RLE",
              "ours/bound", "SDL key/ours", "SDL RLE/ours");
  for (int side : bench::kBallSides) {
    const std::string ball = "/ball:" + std::to_string(side);
    const double ours = TimeOf(r, "frame/ours" + ball);
    const double bound = TimeOf(r, "frame/bound" + ball);
    const double key = TimeOf(r, "frame/sdl_key" + ball);
    const double rle = TimeOf(r, "frame/sdl_rle" + ball);
    // Both values serve as divisors below, so a ball size lacking either gets no row.
    if (ours <= 0 || bound <= 0) continue;
    // With ours 100, bound 80, key 250 and RLE 150 the ratios are 1.25, 2.50 and 1.50. The first
    // is better when lower, the other two when higher.
    std::printf("  %-8d %10.1f %10.1f %10.1f %10.1f  %11.2f %14.2f %14.2f\n", side, ours, bound, key, rle, ours / bound,
                key / ours, rle / ours);
  }
  std::printf("  goals: ours/bound <= %.2f, SDL key/ours >= 2.5, SDL RLE/ours >= 1.5 (CPU time%s)\n", boundGoal,
              r.fromMedian.empty() ? "" : ", medians of the repetitions");
  const double warm = TimeOf(r, "text/warm");
  const double cold = TimeOf(r, "text/cold");
  if (warm > 0 && cold > 0) {
    std::printf("  text: warm %.1f us, cold %.1f us (goal: cold under 500 us)\n", warm, cold);
  }
  const double load = TimeOf(r, "load/LoadSurfaces");
  if (load > 0) std::printf("  LoadSurfaces: %.2f ms\n", load / 1000.0);
}

}  // namespace

// Returns 2 for arguments nobody recognises, 1 when set-up, the pixel check or a benchmark fails
// or none ran, and 0 otherwise.
int main(int argc, char** argv) {
  bool smoke = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    // Our own flag is taken out here, because the library would report it as unrecognised.
    if (i > 0 && std::strcmp(argv[i], "--smoke") == 0) {
      smoke = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  // Removes the library's own flags and lowers count, so whatever remains after the program name
  // is unknown.
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

  Context c;
  try {
    c.pictureDir = platform::ExecutableDirectory();
    c.scene = std::make_unique<BenchScene>(c.pictureDir);
    c.sdl = std::make_unique<SdlScene>(*c.scene);
    c.coverage = bench::OverlayCoverage(c.scene->layout);
    for (int side : bench::kBallSides) {
      c.bounds.push_back(std::make_unique<bench::MemoryBound>(*c.scene, c.coverage, side));
    }
  } catch (const std::exception& error) {
    std::cerr << "korvel-bench: " << error.what() << '\n';
    return 1;
  }

  // Comes before any timing, since times for two different pictures could not be compared.
  if (!bench::FramesMatch(*c.scene, *c.sdl, std::cout)) {
    std::cerr << "korvel-bench: our frame and SDL's differ; no figures are reported\n";
    return 1;
  }

  std::printf("memory bound: each byte below read once and written once per frame (memcpy row by row)\n");
  for (std::size_t i = 0; i < c.bounds.size(); ++i) {
    std::printf("  ball %d: %zu bytes, of which text %zu\n", bench::kBallSides[i], c.bounds[i]->Bytes(),
                c.bounds[i]->TextBytes());
  }
  // Gets the lines above out of stdio's buffer before the reporter starts to print, which keeps
  // the order in a log or pipe.
  std::fflush(stdout);

  RegisterAll(c, smoke);
  RatioReporter reporter;
  const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (ran == 0 || reporter.errors > 0) {
    std::cerr << "korvel-bench: " << (ran == 0 ? "no benchmark ran" : "a benchmark failed") << '\n';
    return 1;
  }
  PrintRatios(reporter);
  return 0;
}
