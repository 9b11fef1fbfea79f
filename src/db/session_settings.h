// The session conventions of the ERP connection: how dates and numbers turn into text and back
// when a statement gives no mask, the language of month names, and the order of text in ORDER BY.
// The defaults are those of the Brazilian ERP installation; the Oracle driver sets the same
// through NLS, the SQLite driver reproduces them in its runtime functions.
#pragma once

#include <array>
#include <string>

namespace db {

struct SessionSettings {
  std::string date_format = "DD/MM/RR";  // NLS_DATE_FORMAT
  char decimal_mark = ',';               // NLS_NUMERIC_CHARACTERS
  char group_mark = '.';
  // NLS_DATE_LANGUAGE: month names in upper case, January first.
  std::array<std::string, 12> month_names = {"JANEIRO",  "FEVEREIRO", "MARÇO",    "ABRIL",
                                             "MAIO",     "JUNHO",     "JULHO",    "AGOSTO",
                                             "SETEMBRO", "OUTUBRO",   "NOVEMBRO", "DEZEMBRO"};
  // Day names in upper case, Sunday first (the first day of the week in Brazil), and their
  // abbreviations (DY).
  std::array<std::string, 7> day_names = {"DOMINGO",      "SEGUNDA-FEIRA", "TERÇA-FEIRA",
                                          "QUARTA-FEIRA", "QUINTA-FEIRA",  "SEXTA-FEIRA",
                                          "SÁBADO"};
  std::array<std::string, 7> day_abbreviations = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};
  // NLS_SORT for ORDER BY on text: case- and accent-aware (equality stays binary).
  std::string sort = "WEST_EUROPEAN";
};

}  // namespace db
