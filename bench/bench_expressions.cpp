// Cost of the expression language: evaluating a typical parameter expression
// in free and checking evaluations, and creating (parse and simplify) one.
#include <benchmark/benchmark.h>

#include <string>

#include "expressions/expressions.h"
#include "runtime/qorutils.h"

namespace {

const char *const kText = "2*x+sin(y)*max(x,y,1)-(x>y)*sqrt(abs(x-y))/(1+y^2)";

struct Model {
  GlobalSystem *system = SetGlobalSystem(InitGlobalSystem(1, 2, 2, 0));
  char x[2] = "x";
  char y[2] = "y";
  char *names[2] = {x, y};
  ~Model() {
    QorCallAtEnd(0);
    DeleteGlobalSystem(system);
    SetGlobalSystem(nullptr);
  }
  static void Flags(int flag) {
    int *oldFlag = nullptr, *newFlag = nullptr;
    GetFlagAddresses(&oldFlag, &newFlag);
    *oldFlag = *newFlag = flag;
  }
};

void BM_EvaluateExpression(benchmark::State &state) {
  Model model;
  const int id = CheckExpression(kText, 2, model.names);
  Model::Flags(static_cast<int>(state.range(0)));
  double vars[] = {1.5, 0.5};
  for (auto _ : state) {
    vars[0] += 1e-9;
    benchmark::DoNotOptimize(EvaluateExpression(id, vars));
  }
}
BENCHMARK(BM_EvaluateExpression)->Arg(0)->Arg(2);

void BM_CreateAndFreeExpression(benchmark::State &state) {
  Model model;
  for (auto _ : state) {
    int id = CheckExpression(kText, 2, model.names);
    benchmark::DoNotOptimize(id);
    expfree_(&id);
  }
}
BENCHMARK(BM_CreateAndFreeExpression);

// A sum of many terms: a tree as deep as the text is long.
void BM_EvaluateLongSum(benchmark::State &state) {
  Model model;
  std::string text = "x";
  for (int i = 1; i < state.range(0); ++i) text += "+x";
  const int id = CheckExpression(text.c_str(), 2, model.names);
  double vars[] = {1.0, 0.0};
  for (auto _ : state) benchmark::DoNotOptimize(EvaluateExpression(id, vars));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EvaluateLongSum)->Arg(1000)->Arg(100000);

}  // namespace
