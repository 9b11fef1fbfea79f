/*
 * Describes TProduto_Semana, a product code paired with a day-of-week field, and its list wrapper,
 * and serializes a list via EnvelopeText.
 */
#include "entities/ut_produto_semana.h"

#include "entities/envelope_writer.h"

namespace entities {

const ClassInfo& TProduto_Semana::Class() {
  using R = TProduto_Semana;
  // The unit name uses the underscore spelling utProduto_Semana, which matches the type names
  // rather than the file name.
  static const ClassInfo info = MakeClass<R>("utProduto_Semana", "TProduto_Semana",
                                             {
                                                 Text<&R::FCd_Produto>("FCd_Produto"),
                                                 Text<&R::FDia_Semana>("FDia_Semana"),
                                                 Text<&R::FQtd_Registro>("FQtd_Registro"),
                                             });
  return info;
}

const ClassInfo& TListaProduto_Semana::Class() {
  using R = TListaProduto_Semana;
  static const ClassInfo info =
      MakeClass<R>("utProduto_Semana", "TListaProduto_Semana",
                   {
                       Array<&R::FListaProduto_Semana>("FListaProduto_Semana"),
                   });
  return info;
}

// A one-line forwarder; the output format and the null case come from EnvelopeText.
std::string Produto_SemanaToJSON(const TListaProduto_Semana* list) { return EnvelopeText(list); }

}  // namespace entities
