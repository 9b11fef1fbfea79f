// Unit utStatusCancela: TStatusCancela, a cancellation reason; and the list wrapper
// TListaStatusCancela.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TStatusCancela {
  std::string FCd_Motivo;
  std::string FDs_Motivo;
  std::string FQtd_Registro;

  static const ClassInfo& Class();
};

struct TListaStatusCancela {
  std::vector<TStatusCancela> FListaStatusCancela;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string StatusCancelaToJSON(const TListaStatusCancela* list);

}  // namespace entities
