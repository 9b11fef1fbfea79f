#include "server/catalogue.h"

#include "remote/method_table.h"
#include "server/server_methods.h"

namespace server {
namespace {

// One line per remote method; arguments and results follow from the signature.
const remote::MethodEntry<TServerMethods1> kMethods[] = {
    {"FormataFone", &TServerMethods1::FormataFone},
    {"EchoString", &TServerMethods1::EchoString},
    {"ReverseString", &TServerMethods1::ReverseString},
    {"MudaSQL", &TServerMethods1::MudaSQL},
    {"P_Gera_Log", &TServerMethods1::P_Gera_Log},
    // Orders and small utilities.
    {"SincronizarPedido", &TServerMethods1::SincronizarPedido},
    {"CancelaPedido", &TServerMethods1::CancelaPedido},
    {"Checa_Parametro",
     static_cast<std::string (TServerMethods1::*)(const std::string&, bool,
                                                  const boost::json::value&)>(
         &TServerMethods1::Checa_Parametro)},
    {"ProximoCodigo", &TServerMethods1::ProximoCodigo},
    {"RemoveArquivo", &TServerMethods1::RemoveArquivo},
    // Documents
    {"GerarPDF", &TServerMethods1::GerarPDF},
};

}  // namespace

std::shared_ptr<const remote::Dispatcher> MakeDispatcher(const infra::TDmDados& dados) {
  return std::make_shared<remote::MethodTable<TServerMethods1>>(kMethods, [&dados] {
    auto module = std::make_unique<TServerMethods1>(dados);
    module->DSServerModuleCreate();
    return module;
  });
}

}  // namespace server
