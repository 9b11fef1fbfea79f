// Reads one envelope as the list class the input names, so that every class's fields are
// reached: the input is "<unit>.<class>" (a list class, e.g. "utPedido.TListaPedido"), a line
// feed, then the JSON value. An upload list goes through its JSONTo<X> and the generic reader
// both, which must agree; a list that reads back must write an envelope that reads back to the
// same text.
#include <boost/json/parse.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "entities/all_units.h"
#include "entities/envelope_reader.h"
#include "entities/envelope_writer.h"

namespace {

using namespace entities;

// The upload's own reader: the envelope it writes back, or nothing when it refused the value.
using UploadReader = std::optional<std::string> (*)(const boost::json::value&);

template <class List, ReadResult<List> (*kRead)(const boost::json::value&)>
std::optional<std::string> ThroughUpload(const boost::json::value& value) {
  ReadResult<List> result = kRead(value);
  if (result.ok() == !result.error.empty()) std::abort();
  if (!result.ok() && result.list.has_value()) std::abort();
  if (value.is_null() != (result.ok() && !result.list.has_value())) std::abort();
  if (!result.list) return std::nullopt;
  std::string text;
  WriteEnvelope(text, *result.list);
  return text;
}

#define SYNC_UPLOAD(List, Read) \
  { List::Class().qualified, &ThroughUpload<List, &Read> }

const std::map<std::string, UploadReader>& Uploads() {
  static const std::map<std::string, UploadReader> uploads = {
      SYNC_UPLOAD(TListaPedido, JSONToPedido),
      SYNC_UPLOAD(TListaEspelho_Preenchido, JSONToEspelho_Preenchido),
      SYNC_UPLOAD(TListaSincronizaConfSaida, JSONToSincronizaConfSaida),
      SYNC_UPLOAD(TListaColetaConferido, JSONToColetaConferido),
      SYNC_UPLOAD(TListaInventario_conferido, JSONToInventario_conferido),
      SYNC_UPLOAD(TListaOrdemServico, JSONToOrdemServico),
      SYNC_UPLOAD(TListaLogistica, JSONToLogistica),
      SYNC_UPLOAD(TListaLogistica_Ausencia, JSONToLogistica_Ausencia),
      SYNC_UPLOAD(TListaKM_Informado, JSONToKM_Informado),
      SYNC_UPLOAD(TListaCompra, JSONToCompra),
      SYNC_UPLOAD(TListaLancamento, JSONToLancamento),
      SYNC_UPLOAD(TListaControleClienteComanda, JSONToControleClienteComanda),
      SYNC_UPLOAD(TListaFechamentoRestaurante, JSONToFechamentoRestaurante),
      SYNC_UPLOAD(TListaFotos, JSONToFotos),
  };
  return uploads;
}

#undef SYNC_UPLOAD

const ClassInfo* FindList(std::string_view qualified) {
  for (const ClassInfo* info : ListClasses()) {
    if (info->qualified == qualified) return info;
  }
  return nullptr;
}

// The generic reader's envelope written back, or nothing when it refused the value.
std::optional<std::string> ThroughGeneric(const ClassInfo& info, const boost::json::value& value) {
  auto object = info.make();
  if (!ReadEnvelopeInto(value, info, object.get()).empty()) return std::nullopt;
  std::string text;
  int64_t id = 1;
  WriteObject(text, info, object.get(), id);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t line_end = input.find('\n');
  if (line_end == std::string_view::npos) return 0;
  const ClassInfo* info = FindList(input.substr(0, line_end));
  if (info == nullptr) return 0;
  boost::system::error_code ec;
  const boost::json::value value = boost::json::parse(input.substr(line_end + 1), ec);
  if (ec) return 0;

  std::optional<std::string> upload;
  const auto reader = Uploads().find(info->qualified);
  if (reader != Uploads().end()) upload = reader->second(value);
  if (value.is_null()) return 0;
  const std::optional<std::string> text = ThroughGeneric(*info, value);
  if (reader != Uploads().end() && upload != text) std::abort();
  if (!text) return 0;

  // Copies made for "ref" members may sit deeper than the reader admits parsed records.
  boost::json::parse_options deep;
  deep.max_depth = 1 << 20;
  auto again = info->make();
  const std::string error =
      ReadEnvelopeInto(boost::json::parse(*text, {}, deep), *info, again.get());
  if (error.find("nested deeper") != std::string::npos) return 0;
  if (!error.empty()) std::abort();
  std::string text2;
  int64_t id = 1;
  WriteObject(text2, *info, again.get(), id);
  if (*text != text2) std::abort();
  return 0;
}
