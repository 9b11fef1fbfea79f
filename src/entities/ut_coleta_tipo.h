// Unit utColetaTipo: TColetaTipo, a type of classification of collected material; and the list
// wrapper TListaColetaTipo.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TColetaTipo {
  std::string FCd_Coleta_Tipo_Classificacao;
  std::string FDescricao;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaColetaTipo {
  std::vector<TColetaTipo> FListaColetaTipo;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string ColetaTipoToJSON(const TListaColetaTipo* list);

}  // namespace entities
