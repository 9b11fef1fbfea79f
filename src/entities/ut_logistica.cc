/*
 * Describes the delivery types field by field and converts delivery lists both ways: to an
 * envelope string and from a device's JSON. Each Class() builds a descriptor once from the unit
 * name, the type name and the members in declaration order, with Text for the string members and
 * Array for the vectors. Every scalar member is a std::string, whatever its name suggests, so
 * every scalar is registered with Text. TListaLogistica holds TLogistica entries; each entry
 * carries product lines, photos and packed volumes, and each volume in turn holds
 * TVolumeItensLogistica quantities. Both conversion functions work on the outer list type only.
 */
#include "entities/ut_logistica.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TItensLogistica::Class() {
  using R = TItensLogistica;
  // Function-local static: built on the first call and thread-safe under C++11, after which the
  // same object is returned by reference.
  static const ClassInfo info =
      MakeClass<R>("utLogistica", "TItensLogistica",
                   {
                       Text<&R::FNreg_Itens>("FNreg_Itens"),
                       Text<&R::FNreg_Conferencia>("FNreg_Conferencia"),
                       Text<&R::FCd_Produto>("FCd_Produto"),
                       Text<&R::FNo_Produto>("FNo_Produto"),
                       Text<&R::FQuantidade>("FQuantidade"),
                       Text<&R::FQuantidade_Original>("FQuantidade_Original"),
                       Text<&R::FCd_Item_Logistica>("FCd_Item_Logistica"),
                   });
  return info;
}

const ClassInfo& TLogisticaFoto::Class() {
  using R = TLogisticaFoto;
  // Five text fields, with FTipo_Foto last; TLogistica_Ausencia_foto has the same first four names
  // but a separate descriptor, so a change here does not carry over to it.
  static const ClassInfo info = MakeClass<R>("utLogistica", "TLogisticaFoto",
                                             {
                                                 Text<&R::FFoto>("FFoto"),
                                                 Text<&R::FDt_Foto>("FDt_Foto"),
                                                 Text<&R::FLatitude>("FLatitude"),
                                                 Text<&R::FLongitude>("FLongitude"),
                                                 Text<&R::FTipo_Foto>("FTipo_Foto"),
                                             });
  return info;
}

const ClassInfo& TVolumeItensLogistica::Class() {
  using R = TVolumeItensLogistica;
  static const ClassInfo info =
      MakeClass<R>("utLogistica", "TVolumeItensLogistica",
                   {
                       Text<&R::FCd_Volume_Itens_Logistica>("FCd_Volume_Itens_Logistica"),
                       Text<&R::FCd_Item_Logistica>("FCd_Item_Logistica"),
                       Text<&R::FQuantidade>("FQuantidade"),
                   });
  return info;
}

const ClassInfo& TVolumeLogistica::Class() {
  using R = TVolumeLogistica;
  // Three text fields followed by the Array of volume items; this is the only type in this unit
  // that nests one level below a TLogistica entry.
  static const ClassInfo info =
      MakeClass<R>("utLogistica", "TVolumeLogistica",
                   {
                       Text<&R::FCd_Volume_Logistica>("FCd_Volume_Logistica"),
                       Text<&R::FNr_Volume>("FNr_Volume"),
                       Text<&R::FCodigo_Barra>("FCodigo_Barra"),
                       Array<&R::FVolumeItensLogistica>("FVolumeItensLogistica"),
                   });
  return info;
}

const ClassInfo& TLogistica::Class() {
  using R = TLogistica;
  // The largest descriptor in this unit: 21 text entries followed by 3 arrays, 24 in all, each in
  // the same position as its member in the struct. A new member needs an entry in the matching
  // position here, or the descriptor no longer follows the struct.
  static const ClassInfo info =
      MakeClass<R>("utLogistica", "TLogistica",
                   {
                       Text<&R::FCd_Logistica>("FCd_Logistica"),
                       Text<&R::FTipo_Venda>("FTipo_Venda"),
                       Text<&R::FNr_Venda>("FNr_Venda"),
                       Text<&R::FStatus>("FStatus"),
                       Text<&R::FTipo>("FTipo"),
                       Text<&R::FCd_Cliente>("FCd_Cliente"),
                       Text<&R::FNreg_Endereco>("FNreg_Endereco"),
                       Text<&R::FCd_Transportadora>("FCd_Transportadora"),
                       Text<&R::FCd_Romaneio>("FCd_Romaneio"),
                       Text<&R::FNr_Nota>("FNr_Nota"),
                       Text<&R::FDt_Designacao>("FDt_Designacao"),
                       Text<&R::FObs_Designacao>("FObs_Designacao"),
                       Text<&R::FCd_Retirada>("FCd_Retirada"),
                       Text<&R::FQtd_Registro>("FQtd_Registro"),
                       Text<&R::FLatitude>("FLatitude"),
                       Text<&R::FLongitude>("FLongitude"),
                       Text<&R::FCd_Fornecedor>("FCd_Fornecedor"),
                       Text<&R::FObs_Entrega>("FObs_Entrega"),
                       Text<&R::FAssinatura_Romaneio>("FAssinatura_Romaneio"),
                       Text<&R::FAssinatura_Imagem>("FAssinatura_Imagem"),
                       Text<&R::FDt_Entrega>("FDt_Entrega"),
                       Array<&R::FItensLogistica>("FItensLogistica"),
                       Array<&R::FLogisticaFoto>("FLogisticaFoto"),
                       Array<&R::FVolumeLogistica>("FVolumeLogistica"),
                   });
  return info;
}

const ClassInfo& TListaLogistica::Class() {
  using R = TListaLogistica;
  // A single Array entry, so at the top level the list itself is the only thing described.
  static const ClassInfo info = MakeClass<R>("utLogistica", "TListaLogistica",
                                             {
                                                 Array<&R::FListaLogistica>("FListaLogistica"),
                                             });
  return info;
}

// The pointer goes to EnvelopeText as it is, so the case where there is no list is handled there.
std::string LogisticaToJSON(const TListaLogistica* list) { return EnvelopeText(list); }

ReadResult<TListaLogistica> JSONToLogistica(const boost::json::value& value) {
  // The same outer list type is used here and in LogisticaToJSON, so both directions work from one
  // type.
  return ReadEnvelope<TListaLogistica>(value);
}

}  // namespace entities
