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

    // Service orders and inventory counting.
    SYNC_LIST(OrdemServico),
    SYNC_LIST(OperadorTecnica),
    SYNC_LIST(Inventario),
    SYNC_LIST(Inventario_barra),
    {"SincronizarApropriacao", &TServerMethods1::SincronizarApropriacao},
    {"RetornaQtdProdutoInventario", &TServerMethods1::RetornaQtdProdutoInventario},
    {"AtualizaProdutoInventario", &TServerMethods1::AtualizaProdutoInventario},
    // Serial numbers, lots; quote, mirror, inventory and purchase uploads.
    {"F_Movimenta_Numero_de_Serie",
     static_cast<bool (TServerMethods1::*)(
         const std::string&, const std::string&, const std::string&, const std::string&,
         const std::string&, const std::string&, const std::string&, const std::string&,
         const std::string&, const std::string&, const std::string&, const std::string&,
         const std::string&, const std::string&, const std::string&, const std::string&,
         const std::string&, const std::string&)>(&TServerMethods1::F_Movimenta_Numero_de_Serie)},
    {"F_Gera_Lote", &TServerMethods1::F_Gera_Lote},
    {"SincronizarCotacao_new", &TServerMethods1::SincronizarCotacao_new},
    {"SincronizarEspelho", &TServerMethods1::SincronizarEspelho},
    {"SincronizarInventario", &TServerMethods1::SincronizarInventario},
    {"SincronizarCompra", &TServerMethods1::SincronizarCompra},
    // Logistics.
    SYNC_LIST(Transportadora),
    SYNC_LIST(VeiculoTransportadora),
    SYNC_LIST(ClienteLogistica),
    SYNC_LIST(FornecedorLogistica),
    SYNC_LIST(Logistica),
    {"RetornaSQLItensLogistica", &TServerMethods1::RetornaSQLItensLogistica},
    {"DesignaLogisticaTransportadora", &TServerMethods1::DesignaLogisticaTransportadora},
    {"SincronizarLogisticaAusencia", &TServerMethods1::SincronizarLogisticaAusencia},
    {"SincronizarLogistica", &TServerMethods1::SincronizarLogistica},
    {"SincronizarKM_Informado", &TServerMethods1::SincronizarKM_Informado},
    // Collection family.
    SYNC_LIST(Coleta),
    SYNC_LIST(ColetaNota),
    SYNC_LIST(ColetaTipo),
    SYNC_LIST(ColetaProduto),
    SYNC_LIST(ColetaProdutoCliente),
    SYNC_LIST(ItemColetaReciclado),
    SYNC_LIST(ItemColetaResiduo),
    {"SincronizarColeta", &TServerMethods1::SincronizarColeta},
    {"SincronizarFotos", &TServerMethods1::SincronizarFotos},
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
