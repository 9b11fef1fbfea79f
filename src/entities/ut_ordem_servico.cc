/*
 * Describes the service-order types field by field and converts lists of them both ways: to an
 * envelope string and from a device's JSON. The nesting goes three levels below the list.
 * TListaOrdemServico holds TOrdemServico entries, each entry holds appropriations and photos, and
 * each appropriation holds TOrdemServicoHora time spans. Each Class() returns a descriptor built
 * once from the unit name, the type name and the members in declaration order, with Text for
 * strings and Array for vectors. The definitions run innermost first, but as function-local
 * statics each is built on its first call, whatever order it appears in.
 */
#include "entities/ut_ordem_servico.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TOrdemServicoHora::Class() {
  using R = TOrdemServicoHora;
  // Nine text entries: the start and end positions are two separate latitude/longitude pairs,
  // suffixed _Ini and _Fim, kept in struct order.
  static const ClassInfo info =
      MakeClass<R>("utOrdemServico", "TOrdemServicoHora",
                   {
                       Text<&R::FCd_Ordem_Servico_Hora>("FCd_Ordem_Servico_Hora"),
                       Text<&R::FNreg_Mobile>("FNreg_Mobile"),
                       Text<&R::FHora_Inicio>("FHora_Inicio"),
                       Text<&R::FHora_Fim>("FHora_Fim"),
                       Text<&R::FObservacao>("FObservacao"),
                       Text<&R::FLatitude_Ini>("FLatitude_Ini"),
                       Text<&R::FLongitude_Ini>("FLongitude_Ini"),
                       Text<&R::FLatitude_Fim>("FLatitude_Fim"),
                       Text<&R::FLongitude_Fim>("FLongitude_Fim"),
                   });
  return info;
}

const ClassInfo& TOrdemServicoApropriado::Class() {
  using R = TOrdemServicoApropriado;
  // Eight text entries, then the Array of time spans last, the same position as in the struct.
  static const ClassInfo info =
      MakeClass<R>("utOrdemServico", "TOrdemServicoApropriado",
                   {
                       Text<&R::FCd_Serv_Apro_Orc>("FCd_Serv_Apro_Orc"),
                       Text<&R::FCd_Operador>("FCd_Operador"),
                       Text<&R::FDt_Ini_Prev>("FDt_Ini_Prev"),
                       Text<&R::FDt_Fim_Prev>("FDt_Fim_Prev"),
                       Text<&R::FDt_Ini_Real>("FDt_Ini_Real"),
                       Text<&R::FDt_Fim_Real>("FDt_Fim_Real"),
                       Text<&R::FStatus>("FStatus"),
                       Text<&R::FObservacao_Operador>("FObservacao_Operador"),
                       Array<&R::FOrdemServicoHora>("FOrdemServicoHora"),
                   });
  return info;
}

const ClassInfo& TOrdemServicoFoto::Class() {
  using R = TOrdemServicoFoto;
  // The photo fields are FImagem and FDataFoto, not the FFoto and FDt_Foto of the delivery photo
  // types; the strings follow this struct's own member names.
  static const ClassInfo info = MakeClass<R>("utOrdemServico", "TOrdemServicoFoto",
                                             {
                                                 Text<&R::FImagem>("FImagem"),
                                                 Text<&R::FDataFoto>("FDataFoto"),
                                                 Text<&R::FLatitude>("FLatitude"),
                                                 Text<&R::FLongitude>("FLongitude"),
                                             });
  return info;
}

const ClassInfo& TOrdemServico::Class() {
  using R = TOrdemServico;
  // Twenty-five text entries, then two arrays, appropriations before photos, as in the struct.
  // FQtd_Registro is fifteenth, not last, so a new member must go into its struct position, not
  // after it.
  static const ClassInfo info =
      MakeClass<R>("utOrdemServico", "TOrdemServico",
                   {
                       Text<&R::FNreg>("FNreg"),
                       Text<&R::FTipo>("FTipo"),
                       Text<&R::FCd_Cotacao>("FCd_Cotacao"),
                       Text<&R::FCd_Sequencia>("FCd_Sequencia"),
                       Text<&R::FCd_Servico>("FCd_Servico"),
                       Text<&R::FNo_Servico>("FNo_Servico"),
                       Text<&R::FCd_Cliente>("FCd_Cliente"),
                       Text<&R::FNo_Cliente>("FNo_Cliente"),
                       Text<&R::FCd_Indice>("FCd_Indice"),
                       Text<&R::FNo_Indice>("FNo_Indice"),
                       Text<&R::FQtd_Horas>("FQtd_Horas"),
                       Text<&R::FQtd_Horas_Tratada>("FQtd_Horas_Tratada"),
                       Text<&R::FObservacao>("FObservacao"),
                       Text<&R::FPlaca>("FPlaca"),
                       Text<&R::FQtd_Registro>("FQtd_Registro"),
                       Text<&R::FImagem_Assinatura>("FImagem_Assinatura"),
                       Text<&R::FCodigo_Mobile>("FCodigo_Mobile"),
                       Text<&R::FCd_Numero_Serie>("FCd_Numero_Serie"),
                       Text<&R::FMarca>("FMarca"),
                       Text<&R::FDefeito>("FDefeito"),
                       Text<&R::FDt_Previsao>("FDt_Previsao"),
                       Text<&R::FNo_Contato>("FNo_Contato"),
                       Text<&R::FTelefone>("FTelefone"),
                       Text<&R::FEndereco>("FEndereco"),
                       Text<&R::FApropriado_Outro_Operador>("FApropriado_Outro_Operador"),
                       Array<&R::FOrdemServicoApropriado>("FOrdemServicoApropriado"),
                       Array<&R::FOrdemServicoFoto>("FOrdemServicoFoto"),
                   });
  return info;
}

const ClassInfo& TListaOrdemServico::Class() {
  using R = TListaOrdemServico;
  // The wrapper has one Array entry, the list of TOrdemServico entries.
  static const ClassInfo info =
      MakeClass<R>("utOrdemServico", "TListaOrdemServico",
                   {
                       Array<&R::FListaOrdemServico>("FListaOrdemServico"),
                   });
  return info;
}

// The pointer is passed to EnvelopeText unchanged, which handles the case where there is no list.
std::string OrdemServicoToJSON(const TListaOrdemServico* list) { return EnvelopeText(list); }

ReadResult<TListaOrdemServico> JSONToOrdemServico(const boost::json::value& value) {
  // Uses the same outer list type as OrdemServicoToJSON; whether the value is refused, null or a
  // list is decided inside ReadEnvelope.
  return ReadEnvelope<TListaOrdemServico>(value);
}

}  // namespace entities
