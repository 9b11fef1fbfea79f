// Unit utDadosBasico: TDadosBasico, the server date and the control date (the server date plus the
// days allowed between synchronisations); and the list wrapper TListaDadosBasico.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TDadosBasico {
  std::string FData;
  std::string FDataControle;

  static const ClassInfo& Class();
};

struct TListaDadosBasico {
  std::vector<TDadosBasico> FListaDadosBasico;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string DadosBasicoToJSON(const TListaDadosBasico* list);

}  // namespace entities
