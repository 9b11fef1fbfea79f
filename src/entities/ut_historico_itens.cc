/*
 * Describes a customer's past documents, nested three deep, for writing to devices. The list holds
 * THistorico_Itens, and each of those holds its products through an Array entry over
 * THistorico_Itens_Produto. Every Class() builds its ClassInfo once in a function-local static,
 * and Historico_ItensToJSON passes the outer list pointer to EnvelopeText.
 */
#include "entities/ut_historico_itens.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& THistorico_Itens_Produto::Class() {
  using R = THistorico_Itens_Produto;
  // The product carries FCd_Produto and FCd_Produto_Original as two separate keys. Keep each
  // literal equal to its member name, since the compiler checks only the member pointer.
  static const ClassInfo info =
      MakeClass<R>("utHistorico_Itens", "THistorico_Itens_Produto",
                   {
                       Text<&R::FCd_Produto>("FCd_Produto"),
                       Text<&R::FCd_Produto_Original>("FCd_Produto_Original"),
                       Text<&R::FNo_Produto>("FNo_Produto"),
                       Text<&R::FQuantidade>("FQuantidade"),
                       Text<&R::FQtd_Entregar>("FQtd_Entregar"),
                       Text<&R::FQtd_Devolucao>("FQtd_Devolucao"),
                       Text<&R::FVl_Unitario>("FVl_Unitario"),
                   });
  return info;
}

const ClassInfo& THistorico_Itens::Class() {
  using R = THistorico_Itens;
  // The Array entry comes last, after the document's three text fields.
  static const ClassInfo info =
      MakeClass<R>("utHistorico_Itens", "THistorico_Itens",
                   {
                       Text<&R::FCodigo>("FCodigo"),
                       Text<&R::FTipo>("FTipo"),
                       Text<&R::FCd_Cliente>("FCd_Cliente"),
                       Array<&R::FHistorico_Itens_Produto>("FHistorico_Itens_Produto"),
                   });
  return info;
}

const ClassInfo& TListaHistorico_Itens::Class() {
  using R = TListaHistorico_Itens;
  static const ClassInfo info =
      MakeClass<R>("utHistorico_Itens", "TListaHistorico_Itens",
                   {
                       Array<&R::FListaHistorico_Itens>("FListaHistorico_Itens"),
                   });
  return info;
}

// The list pointer is forwarded unchanged, null included.
std::string Historico_ItensToJSON(const TListaHistorico_Itens* list) { return EnvelopeText(list); }

}  // namespace entities
