// Unit utEscalonado: TEscalonado, the scaled prices of a product; TEscalonadoItens, one quantity
// band of a scaled price; and the list wrapper TListaEscalonado.
// Field names and order are those the devices expect in the envelope.
#pragma once

#include <string>
#include <vector>

#include "entities/descriptor.h"

namespace entities {

struct TEscalonadoItens {
  std::string FCd_Escalonado;
  std::string FQtd_Minima;
  std::string FQtd_Maxima;
  std::string FValor;
  std::vector<TEscalonadoItens> FEscalonadoItens;

  static const ClassInfo& Class();
};

struct TEscalonado {
  std::string FCd_Produto;
  std::string FQtd_Registro;
  std::vector<TEscalonadoItens> FEscalonadoItens;

  static const ClassInfo& Class();
};

struct TListaEscalonado {
  std::vector<TEscalonado> FListaEscalonado;

  static const ClassInfo& Class();
};

// The envelope of `list`, or "null" when there is no list.
std::string EscalonadoToJSON(const TListaEscalonado* list);

}  // namespace entities
