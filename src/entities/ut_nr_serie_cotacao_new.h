// Unit utNrSerie_Cotacao_new: TNrSerie_Cotacao_new, a serial number available for such a quote; and
// the list wrapper TListaNrSerie_Cotacao_new.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TNrSerie_Cotacao_new {
  std::string FCd_Produto;
  std::string FNr_Serie;
  std::string FNr_Serie_For;
  std::string FPeso;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaNrSerie_Cotacao_new {
  std::vector<TNrSerie_Cotacao_new> FListaNrSerie_Cotacao_new;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string NrSerie_Cotacao_newToJSON(const TListaNrSerie_Cotacao_new* list);

}  // namespace entities
