// TServerMethods1: the server class. One instance per client session, created by the session's
// first call (DSServerModuleCreate runs right after construction) and destroyed when the session
// ends; its public methods listed in catalogue.cc are the remote interface. An instance is used
// by one call at a time (the transport runs a session's calls one after another), so its members
// need no lock. What a session keeps between calls lives in its members; its database connection
// is the current call's, borrowed from a pool (call_connection.h) and given back by EndCall().
#pragma once

#include <boost/json/value.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "entities/ut_cliente.h"
#include "entities/ut_codigo_barra.h"
#include "entities/ut_coleta.h"
#include "entities/ut_coleta_conferido.h"
#include "entities/ut_coleta_nota.h"
#include "entities/ut_coleta_produto.h"
#include "entities/ut_coleta_produto_cliente.h"
#include "entities/ut_coleta_tipo.h"
#include "entities/ut_comanda.h"
#include "entities/ut_contrato_produto.h"
#include "entities/ut_cotacao_new.h"
#include "entities/ut_dados_basico.h"
#include "entities/ut_dinamico.h"
#include "entities/ut_escalonado.h"
#include "entities/ut_espelho_entrada.h"
#include "entities/ut_estoque.h"
#include "entities/ut_fornecedor.h"
#include "entities/ut_fotos.h"
#include "entities/ut_grupo_produto.h"
#include "entities/ut_historico_itens.h"
#include "entities/ut_historico_pedido.h"
#include "entities/ut_imagem_produto.h"
#include "entities/ut_item_coleta_reciclado.h"
#include "entities/ut_item_coleta_residuo.h"
#include "entities/ut_km_informado.h"
#include "entities/ut_logistica.h"
#include "entities/ut_logistica_ausencia.h"
#include "entities/ut_mesa.h"
#include "entities/ut_modulo.h"
#include "entities/ut_nr_serie_cotacao_new.h"
#include "entities/ut_operador.h"
#include "entities/ut_pagamento.h"
#include "entities/ut_parametro.h"
#include "entities/ut_produto.h"
#include "entities/ut_produto_complemento.h"
#include "entities/ut_produto_semana.h"
#include "entities/ut_produtos_cotacao_new.h"
#include "entities/ut_servico.h"
#include "entities/ut_status_cancela.h"
#include "entities/ut_tabela_preco.h"
// Service orders and inventory counting.
#include "entities/ut_inventario.h"
#include "entities/ut_inventario_barra.h"
#include "entities/ut_operador_tecnica.h"
#include "entities/ut_ordem_servico.h"
#include "entities/ut_transportadora.h"
#include "entities/ut_veiculo_transportadora.h"
#include "infra/data_module.h"
#include "remote/json_writer.h"
#include "server/call_connection.h"

namespace server {

class TServerMethods1 {
 public:
  // `dados` must outlive the instance; the account is read from it on creation.
  explicit TServerMethods1(const infra::TDmDados& dados);
  ~TServerMethods1();
  TServerMethods1(const TServerMethods1&) = delete;
  TServerMethods1& operator=(const TServerMethods1&) = delete;

  // Creation handler: proves that DmDados's account reaches the database by borrowing a
  // connection (given back at once) and logs it. A failure is logged and the instance kept;
  // each later call that needs the database tries again and fails on its own if it still cannot.
  void DSServerModuleCreate();

  // The end of every call (the catalogue calls it, also when the call failed): the call's
  // connection goes back to the pool.
  void EndCall() noexcept { FDConnection.Release(); }

  // Remote methods.
  std::string FormataFone(const std::string& Fone, const std::string& Area);
  std::string EchoString(const std::string& Value);
  std::string ReverseString(const std::string& Value);
  void MudaSQL(const std::string& vSQL, const std::string& vOp);
  // Appends "<stamp> - Erro: <text>" to the log. Line breaks in the text become spaces, so one
  // call is one line whoever sends it.
  void P_Gera_Log(const std::string& vErro);

  // Orders: upload, totals, cancellation (uploads/sincronizar_pedido.cc,
  // operations/order_totals.cc).
  // Creates or updates every document of the list in one transaction; true when the list was
  // processed to its end and committed, false for no list, a failure, or a refused last
  // creation (everything rolled back). After a true answer `vCodigoRetorno` holds the number of
  // the last document that got its taxes; otherwise it keeps the value sent.
  bool SincronizarPedido(const boost::json::value& JSONPedido, int64_t& vCodigoRetorno);
  // Recomputes the stored totals of quote "C", counter sale "V" or budget "O" `vCodigo` inside
  // the caller's transaction; other types change nothing. Database errors propagate.
  void AtualizaValoresTabelas(const std::string& vTipo, const std::string& vCodigo);
  // True when the ERP accepted the cancellation; its refusal or a database error is logged and
  // answers false.
  bool CancelaPedido(const std::string& vTipo, const std::string& vCodigo, const std::string& vSeq,
                     const std::string& vStatus, const std::string& vOperador,
                     const std::string& vObservacao);

  // Parameters and small utilities (operations/utilities.cc).
  // One row of the screen dataset Checa_Parametro fills for a settings screen.
  struct TParametroTela {
    std::string PARAMETRO;  // "Antigo" or "Novo": which table answered
    std::string CHAVE;
    std::string DS_PARAMETRO;
    std::string VALOR;
  };
  // The value of system parameter `Parametro` from PARAMETRO (or, with `Par_Antigo`, the column
  // of that name in PARAMETROS); the empty text when it does not exist, after logging the
  // notice (nobody is there to read a dialog). `vCDSParametroTela`, when given, gets one row.
  std::string Checa_Parametro(const std::string& Parametro, bool Par_Antigo = false,
                              std::vector<TParametroTela>* vCDSParametroTela = nullptr);
  // The remote form: a device has no screen dataset to hand over, so the third argument is
  // accepted and not used.
  std::string Checa_Parametro(const std::string& Parametro, bool Par_Antigo,
                              const boost::json::value& vCDSParametroTela);
  // The next value of sequence `vSequence` as text. The name must be a plain identifier
  // (optionally OWNER.NAME); anything else fails the call with std::invalid_argument.
  std::string ProximoCodigo(const std::string& vSequence);
  // Deletes the files (not the sub-folders) of folder `vCaminho`, which must be one of the
  // folders the server writes beside its executable ("Relatorio", "Imagem_Mobile",
  // "Erro_imagem") or below them; relative paths are taken from the executable's folder.
  // Anything else fails with std::invalid_argument. A missing folder deletes nothing.
  void RemoveArquivo(const std::string& vCaminho);

  // Documents (operations/gerar_pdf.cc).
  // Renders quote `vCodigo` as a PDF, writes it to "Relatorio/Operador_<vOperador>_Cotacao.pdf"
  // beside the executable and answers its bytes; `Size` gets their count. `vTipoPedido` and
  // `vTipoRelatorio` are accepted and not used. The operator code must be a plain code
  // (letters, digits, '_', '-'), else std::invalid_argument; database and file errors propagate.
  remote::Stream GerarPDF(const std::string& vTipoPedido, const std::string& vCodigo,
                          const std::string& vTipoRelatorio, const std::string& vOperador,
                          int64_t& Size);

  // Customer and reference lists (server/lists/): GetLista<X> answers the list object or none;
  // the catalogue serves GetJSONLista<X> by the same member, since the transport writes the
  // same envelope (or JSON null) for both. Database errors propagate.
  std::unique_ptr<entities::TListaCliente> GetListaCliente(const std::string& vData,
                                                           const std::string& vCd_Operador,
                                                           const std::string& vTipo,
                                                           int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaOperador> GetListaOperador(const std::string& vData,
                                                             const std::string& vCd_Operador,
                                                             const std::string& vTipo,
                                                             int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaModulo> GetListaModulo(const std::string& vData,
                                                         const std::string& vCd_Operador,
                                                         const std::string& vTipo, int32_t vInicio,
                                                         int32_t vFim);
  std::unique_ptr<entities::TListaParametro> GetListaParametro(const std::string& vModulo);
  std::unique_ptr<entities::TListaDadosBasico> GetListaDadosBasico(const std::string& vData,
                                                                   const std::string& vCd_Operador);
  std::unique_ptr<entities::TListaDinamico> GetListaDinamico(const std::string& vData,
                                                             const std::string& vCd_Operador);
  std::unique_ptr<entities::TListaPagamento> GetListaPagamento(const std::string& vData,
                                                               const std::string& vCd_Operador,
                                                               const std::string& vTipo,
                                                               int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaServico> GetListaServico(const std::string& vData,
                                                           const std::string& vCd_Operador,
                                                           const std::string& vTipo,
                                                           int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaStatusCancela> GetListaStatusCancela(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);

  // Product, price and stock lists and the product pictures (server/lists/produto_lists.cc,
  // imagem_produto_list.cc).
  std::unique_ptr<entities::TListaProduto> GetListaProduto(const std::string& vData,
                                                           const std::string& vCd_Operador,
                                                           const std::string& vTipo,
                                                           int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaTabela_Preco> GetListaTabela_Preco(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaGrupo_Produto> GetListaGrupo_Produto(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaEstoque> GetListaEstoque(const std::string& vData,
                                                           const std::string& vCd_Operador,
                                                           const std::string& vTipo,
                                                           int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaCodigo_Barra> GetListaCodigo_Barra(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaEscalonado> GetListaEscalonado(const std::string& vData,
                                                                 const std::string& vCd_Operador,
                                                                 const std::string& vTipo,
                                                                 int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaContratoProduto> GetListaContratoProduto(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaImagem_Produto> GetListaImagem_Produto(
      const std::string& vCd_Operador, const std::string& vTipo, int32_t vInicio, int32_t vFim);

  // Until the returned guard is released, P_Gera_Log gathers its lines and the guard appends
  // them together (infra::Log::Batch): a list writes one line per row. A guard taken while
  // another is held changes nothing.
  std::unique_ptr<entities::TListaHistorico_Pedido> GetListaHistorico_Pedido(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vCd_Cliente,
      const std::string& vTipo, int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaHistorico_Itens> GetListaHistorico_Itens(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vCd_Cliente);
  std::unique_ptr<entities::TListaCotacao_new> GetListaCotacao_new(const std::string& vData,
                                                                   const std::string& vCd_Operador,
                                                                   const std::string& vTipo,
                                                                   int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaProdutos_Cotacao_new> GetListaProdutos_Cotacao_new(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaNrSerie_Cotacao_new> GetListaNrSerie_Cotacao_new(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaEspelho_Entrada> GetListaEspelho_Entrada(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);

  // Serial numbers, lots; quote, mirror, inventory and purchase uploads
  // (operations/serie_lote.cc, uploads/sincronizar_cotacao_new.cc, sincronizar_espelho.cc,
  // sincronizar_inventario.cc, sincronizar_compra.cc).
  // One movement of a serial-numbered unit through PCK_ESTOQUE.P_MOVIMENTA_NUMERO_DE_SERIE on
  // `vConexao`, inside whatever transaction is open there. True when the procedure ran; a
  // database error is logged ("Erro: F_Movimenta_Numero_de_Serie - ...") and answers false.
  bool F_Movimenta_Numero_de_Serie(
      db::Connection& vConexao, const std::string& vNREG_NUMERO_SERIE, const std::string& vTIPO_MOV,
      const std::string& vID, const std::string& vCD_ESTOQUE, const std::string& vCD_CLIENTE,
      const std::string& vCHAVE, const std::string& vSEQUENCIA, const std::string& vTIPO,
      const std::string& vCD_OPERADOR, const std::string& vOBSERVACAO, const std::string& vNR_LOTE,
      const std::string& vNREG_CONF, const std::string& vCD_ITENS_PROD,
      const std::string& vNREG_ENDERECAMENTO, const std::string& vNREG_ENDERECAMENTO_SAIDA,
      const std::string& vCD_OPERADOR_SAIDA_CTL, const std::string& vCHAVE_DEST_CTL,
      const std::string& vSEQ_DEST_CTL);
  // The remote form: a device cannot send a connection, so the movement runs on the call's own
  // connection as a transaction of its own (committed when the procedure ran).
  bool F_Movimenta_Numero_de_Serie(
      const std::string& vNREG_NUMERO_SERIE, const std::string& vTIPO_MOV, const std::string& vID,
      const std::string& vCD_ESTOQUE, const std::string& vCD_CLIENTE, const std::string& vCHAVE,
      const std::string& vSEQUENCIA, const std::string& vTIPO, const std::string& vCD_OPERADOR,
      const std::string& vOBSERVACAO, const std::string& vNR_LOTE, const std::string& vNREG_CONF,
      const std::string& vCD_ITENS_PROD, const std::string& vNREG_ENDERECAMENTO,
      const std::string& vNREG_ENDERECAMENTO_SAIDA, const std::string& vCD_OPERADOR_SAIDA_CTL,
      const std::string& vCHAVE_DEST_CTL, const std::string& vSEQ_DEST_CTL);
  // A new lot number for product `CodProduto`: parameter MASCARA_LOTE with every placeholder of
  // LOTE_MASCARA (in SIGLA order) replaced by the first column of its formula, run read-only
  // (the product code as its first bind, when it has one). A failing formula throws db::Error
  // naming the placeholder; it runs inside the caller's transaction when one is open.
  std::string F_Gera_Lote(const std::string& CodProduto);
  // The four uploads: true when the list was written and committed; false for no list or a
  // failure, everything rolled back.
  bool SincronizarCotacao_new(const boost::json::value& JSONConferenciaSaida);
  bool SincronizarEspelho(const boost::json::value& JSONEspelho_Preenchido);
  bool SincronizarInventario(const boost::json::value& JSONInventario_Conferido);
  bool SincronizarCompra(const boost::json::value& JSONCompra);
  // Collection family (lists/coleta_lists.cc, uploads/sincronizar_coleta.cc,
  // uploads/sincronizar_fotos.cc). GetListaColeta's vTipoColeta picks the kind: "S" residues,
  // "R" recyclables, anything else both. The uploads answer true when the list was written and
  // committed; false for no list or a failure (rolled back, the call's files deleted).
  // SincronizarFotos skips (and logs) a picture it cannot store and commits the others.
  std::unique_ptr<entities::TListaColeta> GetListaColeta(const std::string& vData,
                                                         const std::string& vCd_Operador,
                                                         const std::string& vTipoColeta,
                                                         const std::string& vTipo, int32_t vInicio,
                                                         int32_t vFim);
  std::unique_ptr<entities::TListaColetaNota> GetListaColetaNota(const std::string& vData,
                                                                 const std::string& vCd_Operador,
                                                                 const std::string& vTipo,
                                                                 int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaColetaTipo> GetListaColetaTipo(const std::string& vData,
                                                                 const std::string& vCd_Operador,
                                                                 const std::string& vTipo,
                                                                 int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaColetaProduto> GetListaColetaProduto(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaColetaProdutoCliente> GetListaColetaProdutoCliente(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaItemColetaReciclado> GetListaItemColetaReciclado(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaItemColetaResiduo> GetListaItemColetaResiduo(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  bool SincronizarColeta(const boost::json::value& JSONColetaConferido);
  bool SincronizarFotos(const boost::json::value& JSONFotos);
  // Restaurant: tabs, tables, menu, postings and closings (server/lists/restaurante_*.cc,
  // uploads/sincronizar_lancamento.cc, uploads/sincronizar_fechamento_restaurante.cc,
  // operations/restaurante_status.cc).
  std::unique_ptr<entities::TListaComanda> GetListaComanda(const std::string& vData,
                                                           const std::string& vCd_Operador,
                                                           const std::string& vTipo,
                                                           int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaMesa> GetListaMesa(const std::string& vData,
                                                     const std::string& vCd_Operador,
                                                     const std::string& vTipo, int32_t vInicio,
                                                     int32_t vFim);
  std::unique_ptr<entities::TListaProdutoComplemento> GetListaProdutoComplemento(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaGrupo_Produto> GetListaGrupo_Restaurante(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaProduto> GetListaProduto_Restaurante(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaImagem_Produto> GetListaImagemProduto_Restaurante(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaProduto_Semana> GetListaProduto_Semana(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  // Each upload writes its whole list in one transaction: true when committed, false for no
  // list or a failure (everything rolled back).
  bool SincronizarLancamento(const boost::json::value& JSONLancamento);
  bool SincronizarControleClienteComanda(const boost::json::value& JSONControleClienteComanda);
  bool SincronizarFechamentoRestaurante(const boost::json::value& JSONFechamentoRestaurante);
  // Notifies the cashier's operator (ERP parameter CD_OPERADOR_MOBILE_AVISO); false on any error.
  bool SolicitaFechamentoRestaurante(const std::string& vCdOperador, const std::string& vMensagem);
  // The empty text when tab or table `vCodigo` may take a posting ("LANCAMENTO") or a customer
  // tie ("VINCULO"), else the reason shown to the waiter. Database errors propagate.
  std::string VerificaStatusComandaMesa(const std::string& vTipoMov, const std::string& vTipo,
                                        const std::string& vCodigo);

  // The named read queries: one dataset "QSQL" in a dataset list.
  remote::RawJson RetornaSelect(const std::string& vTipo, const std::string& vWhere,
                                const std::string& vOperador, const std::string& vOutrasInformacoes,
                                const std::string& vOutrasInformacoes2,
                                const std::string& vOutrasInformacoes3);

  // Service orders with time appropriation, and inventory counting
  // (lists/ordem_servico_lists.cc, lists/inventario_lists.cc, uploads/sincronizar_apropriacao.cc,
  // operations/inventario.cc).
  // The technician's work list: service lines of service quotes (all of quote
  // `vCdOrdemServico` when given), plus the technician's open appropriations of quotes and
  // budgets, each with its open appropriations, their hours, the signature and the equipment.
  std::unique_ptr<entities::TListaOrdemServico> GetListaOrdemServico(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      const std::string& vCdOrdemServico, int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaOperadorTecnica> GetListaOperadorTecnica(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaInventario> GetListaInventario(const std::string& vData,
                                                                 const std::string& vCd_Operador,
                                                                 const std::string& vTipo,
                                                                 int32_t vInicio, int32_t vFim);
  // Every mode but the count lists every row: this list has no window.
  std::unique_ptr<entities::TListaInventario_barra> GetListaInventario_barra(
      const std::string& vData, const std::string& vCd_Operador, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  // Writes the appropriations, worked hours, signatures and photos of the list in one
  // transaction; true when committed, false for no list or a failure (rolled back, the call's
  // image files deleted).
  bool SincronizarApropriacao(const boost::json::value& JSONOrdemServico);
  // The moment `vTotalHoras` hours of work starting at `vDataIni` end for operator `vOperador`,
  // by the ERP's working calendar. Database errors propagate.
  db::Date F_Retorna_Data_Fim_Apropriacao(int32_t vOperador, double vTotalHoras,
                                          const db::Date& vDataIni);
  // Finds the product of a scanned code (package bar code, bar code, serial number, product
  // code, in this order; a search with more than one product is passed over) and adds its
  // quantity to the inventory line, which is created on the first scan. Each scan is counted
  // exactly once even when several counters scan the same product at once. True when a product
  // was counted. Database errors propagate.
  bool RetornaQtdProdutoInventario(const std::string& vCodigoBusca,
                                   const std::string& vNrInventario);
  // Replaces the counted quantity of inventory line `vNreg`; false on any error.
  bool AtualizaProdutoInventario(const std::string& vNreg, const std::string& vNrInventario,
                                 const std::string& vCdProduto, const std::string& vQuantidade);
  // Logistics (server/lists/logistica_lists.cc, uploads/sincronizar_logistica.cc,
  // operations/designa_logistica.cc). The lists take the carrier's code where the others take
  // the operator's.
  std::unique_ptr<entities::TListaTransportadora> GetListaTransportadora(
      const std::string& vData, const std::string& vCd_Transportadora, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaVeiculoTransportadora> GetListaVeiculoTransportadora(
      const std::string& vData, const std::string& vCd_Transportadora, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaCliente> GetListaClienteLogistica(
      const std::string& vData, const std::string& vCd_Transportadora, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  std::unique_ptr<entities::TListaFornecedor> GetListaFornecedorLogistica(
      const std::string& vData, const std::string& vCd_Transportadora, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  // The pending deliveries with items and volumes; each one assembled is marked as downloaded
  // (committed at once; only the first download dates it).
  std::unique_ptr<entities::TListaLogistica> GetListaLogistica(
      const std::string& vData, const std::string& vCd_Transportadora, const std::string& vTipo,
      int32_t vInicio, int32_t vFim);
  // The statement of one delivery's items (the three values enter quoted).
  std::string RetornaSQLItensLogistica(const std::string& vCdLogistica,
                                       const std::string& vTipoVenda, const std::string& vNrVenda);
  // Assigns the deliveries a scanned key finds to carrier `vCdTransportadora`: "0<message>" when
  // some were found, "1<message>" when none.
  std::string DesignaLogisticaTransportadora(const std::string& vCdTransportadora,
                                             const std::string& vChave);
  // Delivery uploads: true when the whole list was written and committed.
  bool SincronizarLogisticaAusencia(const boost::json::value& JSONLogisticaAusencia);
  bool SincronizarLogistica(const boost::json::value& JSONLogistica);
  bool SincronizarKM_Informado(const boost::json::value& JSONKM_Informado);

  std::shared_ptr<void> GatherLog();

  // A document the order history listed in this session; the order-items list reads them.
  struct TPedidoRegistrado {
    std::string TIPO;
    std::string CODIGO;
    std::string SEQUENCIA;
    std::string CD_CLIENTE;
  };
  // Emptied by every history call, kept between calls of the session.
  std::vector<TPedidoRegistrado> CDSPedidos;

  const infra::TDmDados& DmDados;
  // The current call's connection: `*FDConnection`, `FDConnection->Query(...)`.
  CallConnection FDConnection;

 private:
  std::unique_ptr<infra::Log::Batch> log_batch_;
};

// Reverses `text` by Unicode code points (UTF-8), never splitting one; bytes that are not valid
// UTF-8 count as one character each.
std::string ReverseUtf8(std::string_view text);

// The bytes of standard Base64 `text` (line breaks and blanks ignored). Text that is not
// Base64 throws std::invalid_argument("Arquivo Base64 inválido"), so an upload fails and rolls
// back instead of storing a broken file.
std::string DecodeFile(std::string_view text);

}  // namespace server
