// Unit utColetaNota: TColetaNota, a grade of the classification of collected material; and the list
// wrapper TListaColetaNota.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TColetaNota {
  std::string FCd_Coleta_Nota_Classificacao;
  std::string FDescricao;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaColetaNota {
  std::vector<TColetaNota> FListaColetaNota;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string ColetaNotaToJSON(const TListaColetaNota* list);

}  // namespace entities
