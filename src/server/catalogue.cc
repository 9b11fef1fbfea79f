#include "server/catalogue.h"

#include "entities/envelope_writer.h"
#include "remote/method_table.h"
#include "server/server_methods.h"

namespace server {
namespace {

// Both members of a list pair, GetJSONLista<X> and GetLista<X>, are served by GetLista<X>: the
// transport writes the same envelope (or JSON null) for the list object.
#define SYNC_LIST(X)                                    \
  {"GetJSONLista" #X, &TServerMethods1::GetLista##X}, { \
    "GetLista" #X, &TServerMethods1::GetLista##X        \
  }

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
     static_cast<std::string (TServerMethods1::*)(
         const std::string&, bool, const boost::json::value&)>(&TServerMethods1::Checa_Parametro)},
    {"ProximoCodigo", &TServerMethods1::ProximoCodigo},
    {"RemoveArquivo", &TServerMethods1::RemoveArquivo},
    // Documents
    {"GerarPDF", &TServerMethods1::GerarPDF},

    // Lists: one line each (SYNC_LIST).
    SYNC_LIST(Cliente),
    SYNC_LIST(Operador),
    SYNC_LIST(Modulo),
    SYNC_LIST(Parametro),
    SYNC_LIST(DadosBasico),
    SYNC_LIST(Dinamico),
    SYNC_LIST(Pagamento),
    SYNC_LIST(Servico),
    SYNC_LIST(StatusCancela),
    SYNC_LIST(Produto),
    SYNC_LIST(Tabela_Preco),
    SYNC_LIST(Grupo_Produto),
    SYNC_LIST(Estoque),
    SYNC_LIST(Codigo_Barra),
    SYNC_LIST(Escalonado),
    SYNC_LIST(ContratoProduto),
    SYNC_LIST(Imagem_Produto),
    SYNC_LIST(Historico_Pedido),
    SYNC_LIST(Historico_Itens),
    SYNC_LIST(Cotacao_new),
    SYNC_LIST(Produtos_Cotacao_new),
    SYNC_LIST(NrSerie_Cotacao_new),
    SYNC_LIST(Espelho_Entrada),

    // Restaurant: lists, postings, customer ties, closings and the checks before them.
    SYNC_LIST(Comanda),
    SYNC_LIST(Mesa),
    SYNC_LIST(ProdutoComplemento),
    SYNC_LIST(Grupo_Restaurante),
    SYNC_LIST(Produto_Restaurante),
    SYNC_LIST(ImagemProduto_Restaurante),
    SYNC_LIST(Produto_Semana),
    {"SincronizarLancamento", &TServerMethods1::SincronizarLancamento},
    {"SincronizarControleClienteComanda", &TServerMethods1::SincronizarControleClienteComanda},
    {"SincronizarFechamentoRestaurante", &TServerMethods1::SincronizarFechamentoRestaurante},
    {"SolicitaFechamentoRestaurante", &TServerMethods1::SolicitaFechamentoRestaurante},
    {"VerificaStatusComandaMesa", &TServerMethods1::VerificaStatusComandaMesa},

    // Named read queries (the reply is a dataset list).
    {"RetornaSelect", &TServerMethods1::RetornaSelect},
};

#undef SYNC_LIST

}  // namespace

std::shared_ptr<const remote::Dispatcher> MakeDispatcher(const infra::TDmDados& dados) {
  return std::make_shared<remote::MethodTable<TServerMethods1>>(kMethods, [&dados] {
    auto module = std::make_unique<TServerMethods1>(dados);
    module->DSServerModuleCreate();
    return module;
  });
}

}  // namespace server
