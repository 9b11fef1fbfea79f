/*
 * Builds the descriptors of the checked-collection unit and turns a device's JSON value into a
 * TListaColetaConferido through ReadEnvelope. The reader matches each record's "type" against the
 * class of the array holding it, and each "fields" member against the names given here. It also
 * compares classes by the address each Class() returns, so every descriptor must be its single
 * static instance.
 */
#include "entities/ut_coleta_conferido.h"

namespace entities {

const ClassInfo& TFotoColetaConferido::Class() {
  using R = TFotoColetaConferido;
  // A photo is held as text like every other field, so its bytes count toward kMaxCopiedBytes
  // whenever a photo record is referenced.
  static const ClassInfo info =
      MakeClass<R>("utColetaConferido", "TFotoColetaConferido",
                   {
                       Text<&R::FDt_Foto>("FDt_Foto"),
                       Text<&R::FFoto>("FFoto"),
                       Text<&R::FCd_Item_Coleta_Reciclado>("FCd_Item_Coleta_Reciclado"),
                   });
  return info;
}

const ClassInfo& TItemColetaConferido::Class() {
  using R = TItemColetaConferido;
  static const ClassInfo info = MakeClass<R>("utColetaConferido", "TItemColetaConferido",
                                             {
                                                 Text<&R::FCd_Item>("FCd_Item"),
                                                 Text<&R::FStatus>("FStatus"),
                                             });
  return info;
}

const ClassInfo& TItemColetaRecClass::Class() {
  using R = TItemColetaRecClass;
  static const ClassInfo info =
      MakeClass<R>("utColetaConferido", "TItemColetaRecClass",
                   {
                       Text<&R::FCd_Item>("FCd_Item"),
                       Text<&R::FCd_Coleta_Tipo_Classificacao>("FCd_Coleta_Tipo_Classificacao"),
                   });
  return info;
}

// An observation can be sent once with an "id" and repeated elsewhere as a "ref". A ref that names
// a record of another class is refused even when its own "type" matches.
const ClassInfo& TColetaObservacaoReciclado::Class() {
  using R = TColetaObservacaoReciclado;
  static const ClassInfo info =
      MakeClass<R>("utColetaConferido", "TColetaObservacaoReciclado",
                   {
                       Text<&R::FObservacao>("FObservacao"),
                       Text<&R::FDt_Observacao>("FDt_Observacao"),
                       Text<&R::FCd_Operador>("FCd_Operador"),
                       Text<&R::FCd_Produto>("FCd_Produto"),
                       Text<&R::FCd_Coleta_Nota_Classificacao>("FCd_Coleta_Nota_Classificacao"),
                       Text<&R::FCd_Item_Coleta_Reciclado>("FCd_Item_Coleta_Reciclado"),
                   });
  return info;
}

const ClassInfo& TColetaObservacaoResiduo::Class() {
  using R = TColetaObservacaoResiduo;
  static const ClassInfo info = MakeClass<R>("utColetaConferido", "TColetaObservacaoResiduo",
                                             {
                                                 Text<&R::FObservacao>("FObservacao"),
                                                 Text<&R::FDt_Observacao>("FDt_Observacao"),
                                                 Text<&R::FCd_Operador>("FCd_Operador"),
                                                 Text<&R::FCd_Coleta>("FCd_Coleta"),
                                             });
  return info;
}

// A checked collection nests five arrays. A device may send any of them as null or leave it out,
// and the array then stays empty; each element must carry the "type" of its own array's class.
const ClassInfo& TColetaConferido::Class() {
  using R = TColetaConferido;
  static const ClassInfo info =
      MakeClass<R>("utColetaConferido", "TColetaConferido",
                   {
                       Text<&R::FCd_Coleta>("FCd_Coleta"),
                       Text<&R::FTipo>("FTipo"),
                       Text<&R::FConfere_Peso_Nota>("FConfere_Peso_Nota"),
                       Array<&R::FFotoColetaConferido>("FFotoColetaConferido"),
                       Array<&R::FItemColetaConferido>("FItemColetaConferido"),
                       Array<&R::FItemColetaRecClass>("FItemColetaRecClass"),
                       Array<&R::FColetaObservacaoReciclado>("FColetaObservacaoReciclado"),
                       Array<&R::FColetaObservacaoResiduo>("FColetaObservacaoResiduo"),
                   });
  return info;
}

const ClassInfo& TListaColetaConferido::Class() {
  using R = TListaColetaConferido;
  static const ClassInfo info =
      MakeClass<R>("utColetaConferido", "TListaColetaConferido",
                   {
                       Array<&R::FListaColetaConferido>("FListaColetaConferido"),
                   });
  return info;
}

// JSON null gives a result with no list and no error. On any refusal the partly read list is
// dropped and only the message is returned.
ReadResult<TListaColetaConferido> JSONToColetaConferido(const boost::json::value& value) {
  return ReadEnvelope<TListaColetaConferido>(value);
}

}  // namespace entities
