// The signed envelope of an e-invoice call ("sobre") for bodies from 0.5 to
// 10 MB: the payload escaped, its canonical form digested, the envelope
// built. The time should grow in proportion to the size.
#include <benchmark/benchmark.h>

#include <string>

#include "einvoice/pki/xcrypto.h"
#include "einvoice/ws/xcall.h"
#include "testing/pki/testcerts.h"

namespace {

using namespace brevant;

// A sobre of about `bytes`: many small CFE-like elements, the markup the
// escaping has to rewrite.
std::string sobre(size_t bytes) {
  std::string body = "<EnvioCFE><Caratula version=\"1.0\"><RUCReceptor>214844360018</RUCReceptor></Caratula>";
  for (int i = 0; body.size() < bytes; ++i)
    body += "<CFE version=\"1.0\"><Item><NroLinDet>" + std::to_string(i) +
            "</NroLinDet><NomItem>Art\xC3\xAD" "culo &amp; servicio</NomItem><PrecioUnitario>100.50</PrecioUnitario>"
            "</Item></CFE>";
  return body + "</EnvioCFE>";
}

void SignSoapSobre(benchmark::State& state) {
  static bool loaded = !xCrypCreate(testing_pki::material().signer + ".pem", "clave").empty();
  if (!loaded || !_xCryptoPub) {
    state.SkipWithError("no certificate");
    return;
  }
  const std::string body = sobre(static_cast<size_t>(state.range(0)) * 1024 * 1024 / 2);
  size_t envelope = 0;
  for (auto _ : state) {
    std::string e = SignSoap(*_xCryptoPub, body, "sobre");
    envelope = e.size();
    benchmark::DoNotOptimize(e);
  }
  state.counters["body_MB"] = static_cast<double>(body.size()) / 1e6;
  state.counters["envelope_MB"] = static_cast<double>(envelope) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
// Half-megabytes: 0.5, 1, 2, 4 and 10 MB.
BENCHMARK(SignSoapSobre)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
