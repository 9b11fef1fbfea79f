#include "server/catalogue.h"

#include "entities/envelope_writer.h"
#include "remote/method_table.h"
#include "server/server_methods.h"

namespace server {
namespace {

// One line per remote method; arguments and results follow from the signature.
const remote::MethodEntry<TServerMethods1> kMethods[] = {
    {"FormataFone", &TServerMethods1::FormataFone, remote::Blocking::kCannotBlock},
    {"EchoString", &TServerMethods1::EchoString, remote::Blocking::kCannotBlock},
    {"ReverseString", &TServerMethods1::ReverseString, remote::Blocking::kCannotBlock},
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

    // Customer and reference lists
    {"GetJSONListaCliente", &TServerMethods1::GetJSONListaCliente},
    {"GetListaCliente", &TServerMethods1::GetListaCliente},
    {"GetJSONListaOperador", &TServerMethods1::GetJSONListaOperador},
    {"GetListaOperador", &TServerMethods1::GetListaOperador},
    {"GetJSONListaModulo", &TServerMethods1::GetJSONListaModulo},
    {"GetListaModulo", &TServerMethods1::GetListaModulo},
    {"GetJSONListaParametro", &TServerMethods1::GetJSONListaParametro},
    {"GetListaParametro", &TServerMethods1::GetListaParametro},
    {"GetJSONListaDadosBasico", &TServerMethods1::GetJSONListaDadosBasico},
    {"GetListaDadosBasico", &TServerMethods1::GetListaDadosBasico},
    {"GetJSONListaDinamico", &TServerMethods1::GetJSONListaDinamico},
    {"GetListaDinamico", &TServerMethods1::GetListaDinamico},
    {"GetJSONListaPagamento", &TServerMethods1::GetJSONListaPagamento},
    {"GetListaPagamento", &TServerMethods1::GetListaPagamento},
    {"GetJSONListaServico", &TServerMethods1::GetJSONListaServico},
    {"GetListaServico", &TServerMethods1::GetListaServico},
    {"GetJSONListaStatusCancela", &TServerMethods1::GetJSONListaStatusCancela},
    {"GetListaStatusCancela", &TServerMethods1::GetListaStatusCancela},
    // Product, price and stock lists and the product pictures
    {"GetJSONListaProduto", &TServerMethods1::GetJSONListaProduto},
    {"GetListaProduto", &TServerMethods1::GetListaProduto},
    {"GetJSONListaTabela_Preco", &TServerMethods1::GetJSONListaTabela_Preco},
    {"GetListaTabela_Preco", &TServerMethods1::GetListaTabela_Preco},
    {"GetJSONListaGrupo_Produto", &TServerMethods1::GetJSONListaGrupo_Produto},
    {"GetListaGrupo_Produto", &TServerMethods1::GetListaGrupo_Produto},
    {"GetJSONListaEstoque", &TServerMethods1::GetJSONListaEstoque},
    {"GetListaEstoque", &TServerMethods1::GetListaEstoque},
    {"GetJSONListaCodigo_Barra", &TServerMethods1::GetJSONListaCodigo_Barra},
    {"GetListaCodigo_Barra", &TServerMethods1::GetListaCodigo_Barra},
    {"GetJSONListaEscalonado", &TServerMethods1::GetJSONListaEscalonado},
    {"GetListaEscalonado", &TServerMethods1::GetListaEscalonado},
    {"GetJSONListaContratoProduto", &TServerMethods1::GetJSONListaContratoProduto},
    {"GetListaContratoProduto", &TServerMethods1::GetListaContratoProduto},
    {"GetJSONListaImagem_Produto", &TServerMethods1::GetJSONListaImagem_Produto},
    {"GetListaImagem_Produto", &TServerMethods1::GetListaImagem_Produto},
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
