// The cost of the editor's redraw tick: animation functions, the needle
// update and the redraw of what changed (the Power switch with the seven
// switches it sets, and the two moving needles), at draw scales 1 and 2;
// and, for comparison, a redraw of the whole view.
#include <benchmark/benchmark.h>

#include <memory>

#include "Config.h"
#include "LinkedInstance.h"
#include "IGraphicsCairo.h"
#include "IGraphicsResources.h"
#include "VARNEL.h"

namespace
{
struct OpenEditor
{
  explicit OpenEditor(float scale)
  {
    iplug::SetBundleResourcesPath(BUNDLE_ID, VARNEL_SOURCE_DIR "/Resources");
    instance = std::make_unique<testsupport::LinkedInstance>();
    instance->Initialize(host::Layout::kStereo, 48000.0);
    plug = dynamic_cast<VARNEL*>(instance->Plugin());
    plug->OpenWindow(nullptr);
    ui = dynamic_cast<iplug::igraphics::IGraphicsCairo*>(plug->GetUI());
    ui->Resize(ui->Width(), ui->Height(), scale);
    ui->OnRedrawTick();
  }
  ~OpenEditor() { plug->CloseWindow(); }

  std::unique_ptr<testsupport::LinkedInstance> instance;
  VARNEL* plug = nullptr;
  iplug::igraphics::IGraphicsCairo* ui = nullptr;
};

void BM_RedrawTick(benchmark::State& state)
{
  OpenEditor editor(static_cast<float>(state.range(0)));
  int i = 0;
  for (auto _ : state)
  {
    // Needles on the move, as while audio plays.
    editor.plug->meterValueInt.store(0.5 + 0.004 * (i % 100));
    editor.plug->meterValueIntExt.store(0.9 - 0.004 * (i % 100));
    ++i;
    editor.ui->OnRedrawTick();
  }
  state.SetLabel("draw scale " + std::to_string(state.range(0)));
}
BENCHMARK(BM_RedrawTick)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_RedrawTickNeedlesAtRest(benchmark::State& state)
{
  OpenEditor editor(static_cast<float>(state.range(0)));
  for (auto _ : state) editor.ui->OnRedrawTick();
  state.SetLabel("draw scale " + std::to_string(state.range(0)));
}
BENCHMARK(BM_RedrawTickNeedlesAtRest)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_FullRedraw(benchmark::State& state)
{
  OpenEditor editor(static_cast<float>(state.range(0)));
  for (auto _ : state) editor.ui->DrawAll();
  state.SetLabel("draw scale " + std::to_string(state.range(0)));
}
BENCHMARK(BM_FullRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
