// Feeds arbitrary bytes through the JSON parser into every upload reader and the generic
// reader of every list class. A list that reads back must write an envelope that reads back
// to the same text.
#include <boost/json/parse.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "entities/all_units.h"
#include "entities/envelope_reader.h"
#include "entities/envelope_writer.h"

namespace {

using namespace entities;

template <class R>
void Check(const R& result) {
  if (result.ok() == !result.error.empty()) std::abort();
  if (!result.ok() && result.list.has_value()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  boost::system::error_code ec;
  boost::json::value value =
      boost::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), ec);
  if (ec) return 0;
  Check(JSONToPedido(value));
  Check(JSONToEspelho_Preenchido(value));
  Check(JSONToSincronizaConfSaida(value));
  Check(JSONToColetaConferido(value));
  Check(JSONToInventario_conferido(value));
  Check(JSONToOrdemServico(value));
  Check(JSONToLogistica(value));
  Check(JSONToLogistica_Ausencia(value));
  Check(JSONToKM_Informado(value));
  Check(JSONToCompra(value));
  Check(JSONToLancamento(value));
  Check(JSONToControleClienteComanda(value));
  Check(JSONToFechamentoRestaurante(value));
  Check(JSONToFotos(value));
  if (value.is_null()) return 0;
  for (const ClassInfo* info : ListClasses()) {
    auto object = info->make();
    if (!ReadEnvelopeInto(value, *info, object.get()).empty()) continue;
    std::string text;
    int64_t id = 1;
    WriteObject(text, *info, object.get(), id);
    // Copies made for "ref" members may sit deeper than the reader admits parsed records.
    boost::json::parse_options deep;
    deep.max_depth = 1 << 20;
    auto again = info->make();
    std::string error = ReadEnvelopeInto(boost::json::parse(text, {}, deep), *info, again.get());
    if (error.find("nested deeper") != std::string::npos) continue;
    if (!error.empty()) std::abort();
    std::string text2;
    id = 1;
    WriteObject(text2, *info, again.get(), id);
    if (text != text2) std::abort();
  }
  return 0;
}
