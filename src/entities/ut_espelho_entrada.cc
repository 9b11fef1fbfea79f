/*
 * Describes a goods-receipt document to be checked, its product lines and the list wrapper, and
 * serialises such a list for devices. The wrapper holds documents, each document holds its lines
 * in FItensEspelho_Entrada, and lines hold no nested arrays.
 */
#include "entities/ut_espelho_entrada.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TItensEspelho_Entrada::Class() {
  using R = TItensEspelho_Entrada;
  // There are eleven text entries. Flags such as FUtiliza_Lote, FLote_Automatico and
  // FObriga_Vencimento are text too, in whatever form the struct holds them.
  static const ClassInfo info =
      MakeClass<R>("utEspelho_Entrada", "TItensEspelho_Entrada",
                   {
                       Text<&R::FCd_Produto>("FCd_Produto"),
                       Text<&R::FCd_Codigo_Barra>("FCd_Codigo_Barra"),
                       Text<&R::FCd_Codigo_Original>("FCd_Codigo_Original"),
                       Text<&R::FNo_Produto>("FNo_Produto"),
                       Text<&R::FCd_Unidade>("FCd_Unidade"),
                       Text<&R::FDs_Unidade>("FDs_Unidade"),
                       Text<&R::FUtiliza_Lote>("FUtiliza_Lote"),
                       Text<&R::FQuantidade>("FQuantidade"),
                       Text<&R::FNreg>("FNreg"),
                       Text<&R::FLote_Automatico>("FLote_Automatico"),
                       Text<&R::FObriga_Vencimento>("FObriga_Vencimento"),
                   });
  return info;
}

const ClassInfo& TEspelho_Entrada::Class() {
  using R = TEspelho_Entrada;
  // Six text fields come before the array of lines, in the struct's member order.
  static const ClassInfo info =
      MakeClass<R>("utEspelho_Entrada", "TEspelho_Entrada",
                   {
                       Text<&R::FNr_Entrada>("FNr_Entrada"),
                       Text<&R::FDt_Entrada>("FDt_Entrada"),
                       Text<&R::FCd_Fornecedor>("FCd_Fornecedor"),
                       Text<&R::FNo_Fornecedor>("FNo_Fornecedor"),
                       Text<&R::FNr_Documento>("FNr_Documento"),
                       Text<&R::FQtd_Registro>("FQtd_Registro"),
                       Array<&R::FItensEspelho_Entrada>("FItensEspelho_Entrada"),
                   });
  return info;
}

const ClassInfo& TListaEspelho_Entrada::Class() {
  using R = TListaEspelho_Entrada;
  static const ClassInfo info =
      MakeClass<R>("utEspelho_Entrada", "TListaEspelho_Entrada",
                   {
                       Array<&R::FListaEspelho_Entrada>("FListaEspelho_Entrada"),
                   });
  return info;
}

// Forwards the pointer, and a null list is handled inside EnvelopeText.
std::string Espelho_EntradaToJSON(const TListaEspelho_Entrada* list) { return EnvelopeText(list); }

}  // namespace entities
