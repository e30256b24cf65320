// ACCEPT as the user drives it when holding a key down or typing fast: each round
// trip scripts a few keys into the selected field of a small form and runs one
// ACCEPT through the headless terminal (edit, check the picture, store, draw).
// Goal: far below the 30 ms between repeated keys, so the screen always keeps up.
#include <benchmark/benchmark.h>

#include <string_view>
#include <utility>

#include "services/fixed_string.h"
#include "services/screen/fields.h"
#include "services/screen/keys.h"
#include "services/screen/terminal.h"

namespace kel::bench {
namespace {

using namespace kel::screen;

struct FormVariables {
  Str<30> product;
  Str<8> nickname;
  Long cost;
  Long purchased;
};

FieldDef entry_at(int row, Picture picture, Var variable, bool upper = false) {
  FieldDef f;
  f.kind = FieldKind::Entry;
  f.row = row;
  f.col = 15;
  f.picture = picture;
  f.var = std::move(variable);
  f.upper = upper;
  return f;
}

ScreenDef form(FormVariables& v) {
  ScreenDef def{3, 3, 20, 76, 0x17, true, {}, {}};
  def.items = {Text{1, 4, "Software Registration", 0x1E}, Box{3, 2, 8, 60, kBase}};
  def.fields = {
      entry_at(4, Picture::string(30), var(v.product)),
      entry_at(5, Picture::string(8), var(v.nickname), true),
      entry_at(6, Picture::number(8, 2, true), var(v.cost)),
      entry_at(7, Picture::date(), var(v.purchased)),
  };
  return def;
}

// What the user types into each field before Enter.
constexpr std::string_view kTyped[] = {"Word Perfect", "wp51", "1,234.5", "12/31/93"};

void BM_AcceptRoundTrip(benchmark::State& state) {
  HeadlessTerminal& keys = use_headless();
  FormVariables v;
  Screen s(form(v));
  for (auto _ : state) {
    // Overwriting from the start keeps each field the same from one round to the
    // next (the cursor starts after the text, where typing would fill the field).
    keys.press(key::Home);
    keys.press(key::Ins);
    keys.type(kTyped[s.selected() - 1]);
    keys.press(key::Enter);
    s.accept();
  }
  // Every round must have edited and stored the field it names.
  if (keys.beeps() != 0) state.SkipWithError("a typed value was refused");
  if (v.product.trimmed() != kTyped[0] || v.nickname.trimmed() != "WP51" || v.cost.get() != 1235 ||
      v.purchased.get() == 0)
    state.SkipWithError("the fields do not hold what was typed");
}
BENCHMARK(BM_AcceptRoundTrip)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kel::bench

BENCHMARK_MAIN();
