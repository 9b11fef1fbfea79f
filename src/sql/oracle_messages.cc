/*
 * Looks up the Oracle-style message for an Ora code in one constant table and fills in its
 * numbered placeholders. Each row pairs an enumerator with the printed code prefix and a message
 * text that may contain {0}, {1} and so on. Find scans the table for the code. OraMessage writes
 * the prefix, ': ' and the text with markers replaced. OraMessageAbout adds a parenthesized detail
 * after that. Calls keep no state between them.
 */
#include "sql/oracle_messages.h"

#include <array>

namespace sql {
namespace {

// One row of the table; the prefix is its own string because the enumerator names leave out the
// 'ORA-' or 'PLS-' part that must be printed.
struct Entry {
  Ora code;
  std::string_view prefix;  // "ORA-00942"
  // Message body; a placeholder is exactly '{', one digit and '}', so at most ten arguments can be
  // referenced.
  std::string_view text;
};

// Find scans every row, so the order of rows does not matter to it; only the first row with a
// given code is ever used.
constexpr Entry kMessages[] = {
    {Ora::k00001, "ORA-00001", "restrição exclusiva ({0}) violada"},
    {Ora::k00900, "ORA-00900", "instrução SQL inválida"},
    {Ora::k00904, "ORA-00904", "{0}: identificador inválido"},
    {Ora::k00907, "ORA-00907", "parêntese direito não encontrado"},
    {Ora::k00909, "ORA-00909", "número inválido de argumentos"},
    {Ora::k00911, "ORA-00911", "caractere inválido"},
    {Ora::k00913, "ORA-00913", "valores demais"},
    {Ora::k00918, "ORA-00918", "coluna definida de maneira ambígua"},
    {Ora::k00920, "ORA-00920",
     "o operador de junção externa (+) só é permitido em condições WHERE"},
    {Ora::k00923, "ORA-00923", "palavra-chave FROM não localizada onde esperada"},
    {Ora::k00926, "ORA-00926", "palavra-chave VALUES não encontrada"},
    {Ora::k00932, "ORA-00932", "tipos de dados inconsistentes: esperava {0} obteve {1}"},
    {Ora::k00933, "ORA-00933", "comando SQL não encerrado adequadamente"},
    {Ora::k00936, "ORA-00936", "expressão não encontrada"},
    {Ora::k00942, "ORA-00942", "a tabela ou view não existe"},
    {Ora::k00947, "ORA-00947", "valores insuficientes"},
    {Ora::k00955, "ORA-00955", "o nome já está sendo usado por um objeto existente"},
    {Ora::k01008, "ORA-01008", "nem todas as variáveis são limitadas"},
    {Ora::k01031, "ORA-01031", "privilégios insuficientes"},
    {Ora::k01400, "ORA-01400", "não é possível inserir NULL em ({0})"},
    {Ora::k01416, "ORA-01416", "duas tabelas não podem ser externamente unidas uma à outra"},
    {Ora::k01425, "ORA-01425",
     "o caractere de escape deve ser uma string de caractere de tamanho 1"},
    {Ora::k01426, "ORA-01426", "overflow numérico"},
    {Ora::k01427, "ORA-01427", "a subconsulta de uma única linha retorna mais de uma linha"},
    {Ora::k01428, "ORA-01428", "argumento '{0}' está fora da faixa"},
    {Ora::k01438, "ORA-01438", "valor maior que a precisão especificada usada para esta coluna"},
    {Ora::k01468, "ORA-01468",
     "um predicado pode fazer referência a apenas uma tabela externamente unida"},
    {Ora::k01476, "ORA-01476", "o divisor é igual a zero"},
    {Ora::k01481, "ORA-01481", "modelo de formato de número inválido"},
    {Ora::k01489, "ORA-01489", "o resultado da concatenação de string é muito longo"},
    {Ora::k01705, "ORA-01705",
     "não é possível especificar uma junção externa em uma coluna de correlação"},
    {Ora::k01719, "ORA-01719",
     "operador de junção externa (+) não permitido no operando de OR ou IN"},
    {Ora::k01722, "ORA-01722", "número inválido"},
    {Ora::k01730, "ORA-01730", "número inválido de nomes de colunas especificado"},
    {Ora::k01740, "ORA-01740", "aspas duplas ausentes no identificador"},
    {Ora::k01741, "ORA-01741", "identificador de tamanho zero inválido"},
    {Ora::k01756, "ORA-01756", "string entre aspas não finalizada adequadamente"},
    {Ora::k01760, "ORA-01760", "argumento inválido para a função"},
    {Ora::k01785, "ORA-01785",
     "o item ORDER BY deve ser o número de uma expressão da lista SELECT"},
    {Ora::k01789, "ORA-01789",
     "o bloco de consulta tem um número incorreto de colunas de resultado"},
    {Ora::k01799, "ORA-01799", "uma coluna não pode ser externamente unida a uma subconsulta"},
    {Ora::k01821, "ORA-01821", "formato de data não reconhecido"},
    {Ora::k01830, "ORA-01830",
     "a imagem do formato de data termina antes de converter toda a string de entrada"},
    {Ora::k01839, "ORA-01839", "data não válida para o mês especificado"},
    {Ora::k01841, "ORA-01841", "o ano (completo) deve estar entre -4713 e +9999 e não ser 0"},
    {Ora::k01843, "ORA-01843", "não é um mês válido"},
    {Ora::k01846, "ORA-01846", "não é um dia da semana válido"},
    {Ora::k01847, "ORA-01847", "o dia do mês deve estar entre 1 e o último dia do mês"},
    {Ora::k01849, "ORA-01849", "a hora deve estar entre 1 e 12"},
    {Ora::k01850, "ORA-01850", "a hora deve estar entre 0 e 23"},
    {Ora::k01851, "ORA-01851", "os minutos devem estar entre 0 e 59"},
    {Ora::k01852, "ORA-01852", "os segundos devem estar entre 0 e 59"},
    {Ora::k01855, "ORA-01855", "AM/A.M. ou PM/P.M. obrigatório"},
    {Ora::k01858, "ORA-01858",
     "foi localizado um caractere não numérico onde se esperava um caractere numérico"},
    {Ora::k01861, "ORA-01861", "o literal não corresponde à string de formato"},
    {Ora::k01899, "ORA-01899", "especificador de precisão inválido"},
    {Ora::k02289, "ORA-02289", "a sequência não existe"},
    {Ora::k02290, "ORA-02290", "restrição de verificação ({0}) violada"},
    {Ora::k02291, "ORA-02291", "restrição de integridade violada - chave mãe não localizada"},
    {Ora::k04002, "ORA-04002", "INCREMENT deve ser um inteiro diferente de zero"},
    {Ora::k08002, "ORA-08002", "a sequência {0}.CURRVAL ainda não foi definida nesta sessão"},
    {Ora::k12702, "ORA-12702", "parâmetro NLS inválido usado na função de conversão SQL"},
    {Ora::k12722, "ORA-12722", "erro interno de expressão regular"},
    {Ora::k12725, "ORA-12725", "parênteses sem correspondência na expressão regular"},
    {Ora::k12726, "ORA-12726", "colchete não correspondente na expressão regular"},
    {Ora::k12899, "ORA-12899", "valor muito grande para a coluna {0} (real: {1}, máximo: {2})"},
    {Ora::k25156, "ORA-25156",
     "a junção externa de estilo antigo (+) não pode ser usada com junções ANSI"},
    {Ora::k30484, "ORA-30484", "cláusula de janela ausente para esta função"},
    {Ora::kPls00201, "PLS-00201", "o identificador '{0}' deve ser declarado"},
    {Ora::kPls00306, "PLS-00306", "número incorreto de tipos de argumentos na chamada para '{0}'"},
    {Ora::kPls00703, "PLS-00703", "várias instâncias do argumento nomeado na lista"},
};

// Returns a reference into the static table, so the result stays valid for the life of the
// program.
const Entry& Find(Ora code) {
  for (const Entry& e : kMessages) {
    if (e.code == code) return e;
  }
  return kMessages[0];  // every enumerator has an entry (checked by the tests)
}

}  // namespace

// Example: OraMessage(Ora::k00904, {"\"A\""}) gives ORA-00904: "A": identificador inválido, which
// is the prefix, ': ' and the text with {0} replaced.
std::string OraMessage(Ora code, std::initializer_list<std::string_view> args) {
  const Entry& e = Find(code);
  std::string out(e.prefix);
  out += ": ";
  std::string_view t = e.text;
  // Copies the text byte by byte, so multi-byte UTF-8 characters pass through unchanged. Only a
  // complete three-byte marker such as {0} is replaced; any other brace is copied as is, so '{10}'
  // stays literal.
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '{' && i + 2 < t.size() && t[i + 2] == '}' && t[i + 1] >= '0' && t[i + 1] <= '9') {
      size_t n = static_cast<size_t>(t[i + 1] - '0');
      // An index with no matching argument drops the marker. OraMessage(Ora::k12899, {"X"}) names
      // column X but leaves the real and maximum values empty.
      if (n < args.size()) out += args.begin()[n];
      // Skips the digit and the closing brace; the loop's ++i then moves past the marker.
      i += 2;
    } else {
      out += t[i];
    }
  }
  return out;
}

std::string OraMessageAbout(Ora code, std::string_view detail,
                            std::initializer_list<std::string_view> args) {
  // Arguments are substituted first and the detail is appended verbatim, so braces in detail are
  // never read as markers. OraMessageAbout(Ora::k00942, "T") gives 'ORA-00942: a tabela ou view
  // não existe (T)'.
  std::string out = OraMessage(code, args);
  out += " (";
  out += detail;
  out += ')';
  return out;
}

}  // namespace sql
