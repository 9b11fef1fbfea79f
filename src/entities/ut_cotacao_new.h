// Unit utCotacao_new: TCotacao_new, a quote awaiting exit check; and the list wrapper
// TListaCotacao_new.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TCotacao_new {
  std::string FCd_Cotacao;
  std::string FData;
  std::string FCd_Cliente;
  std::string FRazao_Social;
  std::string FNome_Fantasia;
  std::string FObservacao;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaCotacao_new {
  std::vector<TCotacao_new> FListaCotacao_new;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string Cotacao_newToJSON(const TListaCotacao_new* list);

}  // namespace entities
