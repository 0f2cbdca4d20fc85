// The J-card's cost, module loaded: a short tape (9 pt, one column), a long
// one that goes over two columns, and one too long for the front, which is
// set at every size and both column counts before it is refused; each as
// PDF, the short one as SVG too. The first card of a process also loads the
// fonts, which the first iteration pays.
//
//   build/bench/card_bench

#include <benchmark/benchmark.h>

#include "report/card.h"
#include "support/card_plans.h"

namespace dubsort {
namespace {

void Card(benchmark::State& state, int side_one, int side_two, CardFormat format) {
  const TapePlan plan = testing::CardPlan(side_one, side_two, "The Examples");
  for (auto _ : state) {
    const dubsort::Card card = MakeCard(plan, "Summer Drive", CardPaper::kA4, format);
    if (card.without_module) {
      state.SkipWithError(card.error.c_str());
      return;
    }
    benchmark::DoNotOptimize(card.document.data());
  }
}

BENCHMARK_CAPTURE(Card, ShortPdf, 5, 4, CardFormat::kPdf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Card, ShortSvg, 5, 4, CardFormat::kSvg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Card, TwoColumnsPdf, 20, 20, CardFormat::kPdf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Card, RefusedPdf, 60, 60, CardFormat::kPdf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dubsort

BENCHMARK_MAIN();
