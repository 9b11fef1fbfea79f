// Golden statements of the lists: what each list call sends to the database, recorded against
// the demo ERP. tests/data/lists/<family>.golden holds the cases of one family, each a line
// "== <case>" followed by the statements of the call, one per line, in the order they were sent.
// Lines starting with "#" are comments. Statements compare with their blanks normalised (runs
// of blanks outside quoted literals are one blank; leading and trailing ones go), and today's
// date as "DD/MM/YYYY" reads "<HOJE>". Run with SYNC_UPDATE_GOLDEN=1 to rewrite the files from
// the current statements (then review the diff).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "entities/ut_cliente.h"
#include "entities/ut_codigo_barra.h"
#include "entities/ut_coleta.h"
#include "entities/ut_coleta_nota.h"
#include "entities/ut_coleta_produto.h"
#include "entities/ut_coleta_produto_cliente.h"
#include "entities/ut_coleta_tipo.h"
#include "entities/ut_comanda.h"
#include "entities/ut_contrato_produto.h"
#include "entities/ut_cotacao_new.h"
#include "entities/ut_dados_basico.h"
#include "entities/ut_dinamico.h"
#include "entities/ut_escalonado.h"
#include "entities/ut_espelho_entrada.h"
#include "entities/ut_estoque.h"
#include "entities/ut_fornecedor.h"
#include "entities/ut_grupo_produto.h"
#include "entities/ut_historico_itens.h"
#include "entities/ut_historico_pedido.h"
#include "entities/ut_imagem_produto.h"
#include "entities/ut_inventario.h"
#include "entities/ut_inventario_barra.h"
#include "entities/ut_item_coleta_reciclado.h"
#include "entities/ut_item_coleta_residuo.h"
#include "entities/ut_logistica.h"
#include "entities/ut_mesa.h"
#include "entities/ut_modulo.h"
#include "entities/ut_nr_serie_cotacao_new.h"
#include "entities/ut_operador.h"
#include "entities/ut_operador_tecnica.h"
#include "entities/ut_ordem_servico.h"
#include "entities/ut_pagamento.h"
#include "entities/ut_parametro.h"
#include "entities/ut_produto.h"
#include "entities/ut_produto_complemento.h"
#include "entities/ut_produto_semana.h"
#include "entities/ut_produtos_cotacao_new.h"
#include "entities/ut_servico.h"
#include "entities/ut_status_cancela.h"
#include "entities/ut_tabela_preco.h"
#include "entities/ut_transportadora.h"
#include "entities/ut_veiculo_transportadora.h"
#include "lists_fixture.h"
#include "server/catalogue.h"
#include "server/statement_text.h"

namespace server::lists::testing {
namespace {

using Call = std::function<void(TServerMethods1&)>;

// One golden case. `name` is the text after "== " in the family's file and is also the key Check
// looks the case up by, so renaming a case here needs the same heading renamed in the golden file
// or a rewrite run. `call` makes one or more list calls on the module Check hands it.
struct GoldenCase {
  std::string name;
  Call call;
};

// `sql` with runs of blanks outside quoted literals made one blank, trimmed, and today's date
// made "<HOJE>".
std::string Normalised(const std::string& sql) {
  // Walks the text once and keeps a pending blank instead of writing blanks as they come. A run of
  // blanks becomes one space only when a non-blank follows it, so leading blanks (while out is
  // still empty) and trailing ones (nothing follows) vanish. Example: "  A \n B  " gives "A B".
  std::string out;
  bool quoted = false, blank = false;
  for (char c : sql) {
    // Inside a literal a blank is an ordinary character, so 'x  y' keeps both spaces. Outside one,
    // tabs and line ends count as blanks too, which lets a statement split over lines match its
    // one-line golden.
    const bool is_blank = !quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    if (is_blank) {
      // Setting the flag only once something has been written is what drops the leading run;
      // further blanks in the same run just set it again.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    // The flag flips on every apostrophe, after the pending blank is written, so a blank before an
    // opening quote still collapses. A doubled apostrophe inside a literal, as in 'it''s', flips
    // it twice and leaves the literal open.
    if (c == '\'') quoted = !quoted;
    out += c;
  }
  // The date is replaced after blanks are collapsed, and inside literals as well. A statement that
  // quotes today's date therefore compares the same on any day.
  const std::string today = server::Today();
  // Each search resumes where the last match was replaced. "<HOJE>" holds no digits, so it is
  // never matched again, and the loop ends when no date is left.
  for (size_t at = out.find(today); at != std::string::npos; at = out.find(today, at)) {
    out.replace(at, today.size(), "<HOJE>");
  }
  return out;
}

using Goldens = std::map<std::string, std::vector<std::string>>;

// Reads one family's file into a map from case name to its statements. Each line is normalised the
// same way as the sent statements, so a hand-edited line with other spacing still compares equal.
Goldens ReadGoldens(const std::string& path) {
  Goldens goldens;
  // An unreadable or missing file leaves the map empty. Check then reports the size mismatch and
  // stops at the first case.
  std::ifstream in(path);
  std::string line, name;
  while (std::getline(in, line)) {
    // rfind at position 0 only tests the prefix, so a heading must start with "== " exactly.
    if (line.rfind("== ", 0) == 0) {
      name = line.substr(3);
      // Creating the entry here keeps a case that sends no statement: its heading alone gives an
      // empty list, not a missing case. A heading repeated later appends to this same entry
      // instead of replacing it.
      goldens[name];
    } else if (!name.empty() && !line.empty() && line[0] != '#') {
      goldens[name].push_back(Normalised(line));
    }
  }
  return goldens;
}

// Golden comparison on top of the ERP lists fixture. Each TEST_F below passes one family name and
// its cases to Check.
class ListGoldenTest : public ListsErpTest {
 protected:
  // Runs every case and compares (or, with SYNC_UPDATE_GOLDEN, rewrites) `family`.golden.
  void Check(const std::string& family, const std::vector<GoldenCase>& cases) {
    // SYNC_TEST_DATA is taken as the data directory; for the family "cliente" this gives
    // <data>/lists/cliente.golden.
    const std::string path = std::string(SYNC_TEST_DATA) + "/lists/" + family + ".golden";
    // A vector rather than a map keeps the cases in their declared order, and a rewrite writes
    // them in that order.
    std::vector<std::pair<std::string, std::vector<std::string>>> actual;
    for (const GoldenCase& c : cases) {
      // Each case gets its own module. Its statements are read from the recorder of that module
      // alone, after its call returns.
      auto module = NewModule();
      c.call(*module);
      std::vector<std::string> sent;
      // Sent statements are normalised before they are stored, so a rewritten file already holds
      // the form that is compared.
      for (const std::string& sql : Recorder(*module).statements) sent.push_back(Normalised(sql));
      actual.emplace_back(c.name, std::move(sent));
    }
    // Any value of the variable, even "0" or an empty one, turns the run into a rewrite. Only its
    // absence makes the run compare.
    if (std::getenv("SYNC_UPDATE_GOLDEN")) {
      // Binary mode writes "\n" as is, so the file has the same line ends on every platform. The
      // header line starts with "#", which ReadGoldens skips.
      std::ofstream out(path, std::ios::binary);
      out << "# Statements of the " << family
          << " lists per call (list_golden_test.cc; SYNC_UPDATE_GOLDEN=1 rewrites).\n";
      for (const auto& [name, statements] : actual) {
        out << "== " << name << "\n";
        for (const auto& sql : statements) out << sql << "\n";
      }
      // An update run compares nothing and so passes; the rewritten file is what must be reviewed.
      return;
    }
    const Goldens goldens = ReadGoldens(path);
    // EXPECT rather than ASSERT lets the per-case checks still run. This check catches cases left
    // in the file but no longer declared, which the loop below would not notice.
    EXPECT_EQ(goldens.size(), actual.size()) << path;
    for (const auto& [name, statements] : actual) {
      SCOPED_TRACE(name);
      auto golden = goldens.find(name);
      // A missing case ends the test here, since ASSERT returns from Check.
      ASSERT_NE(golden, goldens.end()) << "no case in " << path;
      // Vector equality needs the same number of statements, in the same order, each equal in
      // full.
      EXPECT_EQ(statements, golden->second);
    }
  }
};

TEST_F(ListGoldenTest, Cliente) {
  // Each case drops the list it gets back and only the statements sent are compared. Any change in
  // them fails the case even when the returned list is unchanged.
  Check("cliente", {
                       {"count of operator 2",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaCliente>>(
                              m, "GetListaCliente", "", "2", "T", 1, 50);
                        }},
                       // Row 2 is customer 101: one address and one contact statement for it.
                       {"window 2 to 2",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaCliente>>(
                              m, "GetListaCliente", "", "2", "I", 2, 2);
                        }},
                   });
}

// The restaurant's lists, for operator 4 (the demo's waiter).
TEST_F(ListGoldenTest, Restaurante) {
  Check("restaurante", {
                           {"comanda",
                            [](auto& m) {
                              server::Call<std::unique_ptr<entities::TListaComanda>>(
                                  m, "GetListaComanda", "", "4", "I", 1, 2);
                            }},
                           {"mesa T",
                            [](auto& m) {
                              server::Call<std::unique_ptr<entities::TListaMesa>>(
                                  m, "GetListaMesa", "", "4", "T", 1, 50);
                            }},
                           {"complemento",
                            [](auto& m) {
                              server::Call<std::unique_ptr<entities::TListaProdutoComplemento>>(
                                  m, "GetListaProdutoComplemento", "", "4", "", 1, 50);
                            }},
                           {"grupo",
                            [](auto& m) {
                              server::Call<std::unique_ptr<entities::TListaGrupo_Produto>>(
                                  m, "GetListaGrupo_Restaurante", "", "4", "I", 1, 1);
                            }},
                           {"produto",
                            [](auto& m) {
                              server::Call<std::unique_ptr<entities::TListaProduto>>(
                                  m, "GetListaProduto_Restaurante", "", "4", "I", 1, 2);
                            }},
                           {"imagem",
                            [](auto& m) {
                              server::Call<std::unique_ptr<entities::TListaImagem_Produto>>(
                                  m, "GetListaImagemProduto_Restaurante", "", "4", "I", 1, 1);
                            }},
                           {"imagem T",
                            [](auto& m) {
                              server::Call<std::unique_ptr<entities::TListaImagem_Produto>>(
                                  m, "GetListaImagemProduto_Restaurante", "", "4", "T", 0, 0);
                            }},
                           {"semana",
                            [](auto& m) {
                              server::Call<std::unique_ptr<entities::TListaProduto_Semana>>(
                                  m, "GetListaProduto_Semana", "", "4", "I", 1, 2);
                            }},
                       });
}

TEST_F(ListGoldenTest, Referencia) {
  Check("referencia", {
                          {"operador",
                           [](auto& m) {
                             server::Call<std::unique_ptr<entities::TListaOperador>>(
                                 m, "GetListaOperador", "", "2", "I", 1, 50);
                           }},
                          {"operador T",
                           [](auto& m) {
                             server::Call<std::unique_ptr<entities::TListaOperador>>(
                                 m, "GetListaOperador", "", "2", "T", 1, 50);
                           }},
                          {"modulo",
                           [](auto& m) {
                             server::Call<std::unique_ptr<entities::TListaModulo>>(
                                 m, "GetListaModulo", "", "2", "I", 1, 50);
                           }},
                          {"parametro LOGISTICA",
                           [](auto& m) {
                             server::Call<std::unique_ptr<entities::TListaParametro>>(
                                 m, "GetListaParametro", "LOGISTICA");
                           }},
                          {"parametro RESTAURANTE",
                           [](auto& m) {
                             server::Call<std::unique_ptr<entities::TListaParametro>>(
                                 m, "GetListaParametro", "RESTAURANTE");
                           }},
                          {"parametro other",
                           [](auto& m) {
                             // The lower-case key is its own case next to LOGISTICA. Its golden
                             // records what is sent when the key differs from an upper-case one
                             // only in letter case.
                             server::Call<std::unique_ptr<entities::TListaParametro>>(
                                 m, "GetListaParametro", "logistica");
                           }},
                          {"dados basico",
                           [](auto& m) {
                             // These two calls pass no mode letter and no window, only the first
                             // two arguments.
                             server::Call<std::unique_ptr<entities::TListaDadosBasico>>(
                                 m, "GetListaDadosBasico", "", "2");
                           }},
                          {"dinamico",
                           [](auto& m) {
                             server::Call<std::unique_ptr<entities::TListaDinamico>>(
                                 m, "GetListaDinamico", "", "2");
                           }},
                          {"pagamento",
                           [](auto& m) {
                             server::Call<std::unique_ptr<entities::TListaPagamento>>(
                                 m, "GetListaPagamento", "", "2", "I", 1, 50);
                           }},
                          {"servico",
                           [](auto& m) {
                             server::Call<std::unique_ptr<entities::TListaServico>>(
                                 m, "GetListaServico", "", "2", "I", 1, 50);
                           }},
                          {"status cancela",
                           [](auto& m) {
                             server::Call<std::unique_ptr<entities::TListaStatusCancela>>(
                                 m, "GetListaStatusCancela", "", "2", "I", 1, 50);
                           }},
                      });
}

TEST_F(ListGoldenTest, Produto) {
  Check("produto", {
                       {"produto T",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaProduto>>(
                              m, "GetListaProduto", "", "7", "T", 0, 0);
                        }},
                       {"produto I",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaProduto>>(
                              m, "GetListaProduto", "", "7", "I", 51, 100);
                        }},
                       {"produto t",
                        [](auto& m) {
                          // This case has the same window as "produto I". It records what a
                          // lower-case letter sends in place of "I".
                          server::Call<std::unique_ptr<entities::TListaProduto>>(
                              m, "GetListaProduto", "", "7", "t", 51, 100);
                        }},
                       {"grupo",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaGrupo_Produto>>(
                              m, "GetListaGrupo_Produto", "", "7", "", 0, 0);
                        }},
                       {"estoque",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaEstoque>>(
                              m, "GetListaEstoque", "", "7", "", 0, 0);
                        }},
                       {"codigo barra",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaCodigo_Barra>>(
                              m, "GetListaCodigo_Barra", "", "7", "I", 1, 50);
                        }},
                       {"escalonado",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaEscalonado>>(
                              m, "GetListaEscalonado", "", "1", "I", 1, 1);
                        }},
                       {"contrato",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaContratoProduto>>(
                              m, "GetListaContratoProduto", "", "7", "T", 0, 0);
                        }},
                       {"tabela vendedor",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaTabela_Preco>>(
                              m, "GetListaTabela_Preco", "", "2", "I", 1, 50);
                        }},
                       {"tabela supervisor",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaTabela_Preco>>(
                              m, "GetListaTabela_Preco", "", "1", "", 0, 0);
                        }},
                       {"imagem T",
                        [](auto& m) {
                          // Unlike the other calls in this family, the picture calls pass no
                          // leading empty argument: "7" comes first.
                          server::Call<std::unique_ptr<entities::TListaImagem_Produto>>(
                              m, "GetListaImagem_Produto", "7", "T", 0, 0);
                        }},
                       {"imagem I",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaImagem_Produto>>(
                              m, "GetListaImagem_Produto", "7", "I", 1, 50);
                        }},
                   });
}

TEST_F(ListGoldenTest, Historico) {
  Check("historico", {
                         {"historico T",
                          [](auto& m) {
                            server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
                                m, "GetListaHistorico_Pedido", "", "2", "null", "T", 0, 0);
                          }},
                         {"historico I cliente 101",
                          [](auto& m) {
                            server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
                                m, "GetListaHistorico_Pedido", "", "2", "101", "I", 1, 50);
                          }},
                         {"historico itens",
                          [](auto& m) {
                            // Two calls on one module. The golden lists the history statements
                            // first and then those of the items call, all under one case.
                            server::Call<std::unique_ptr<entities::TListaHistorico_Pedido>>(
                                m, "GetListaHistorico_Pedido", "", "2", "", "", 0, 0);
                            server::Call<std::unique_ptr<entities::TListaHistorico_Itens>>(
                                m, "GetListaHistorico_Itens", "", "", "");
                          }},
                         {"cotacao new",
                          [](auto& m) {
                            server::Call<std::unique_ptr<entities::TListaCotacao_new>>(
                                m, "GetListaCotacao_new", "", "", "I", 1, 50);
                          }},
                         {"produtos cotacao",
                          [](auto& m) {
                            server::Call<std::unique_ptr<entities::TListaProdutos_Cotacao_new>>(
                                m, "GetListaProdutos_Cotacao_new", "", "", "T", 0, 0);
                          }},
                         {"nr serie cotacao",
                          [](auto& m) {
                            server::Call<std::unique_ptr<entities::TListaNrSerie_Cotacao_new>>(
                                m, "GetListaNrSerie_Cotacao_new", "", "", "", 0, 0);
                          }},
                         {"espelho entrada",
                          [](auto& m) {
                            server::Call<std::unique_ptr<entities::TListaEspelho_Entrada>>(
                                m, "GetListaEspelho_Entrada", "", "", "", 0, 0);
                          }},
                     });
}

// Logistics: the delivery window holds the transfer 701 (items, a volume with items, one without);
// the next one the quote 702 and the service quote 703.
TEST_F(ListGoldenTest, Logistica) {
  UseChangedCopy({});  // the delivery list marks what it sends
  Check("logistica", {
                         {"transportadora",
                          [](auto& m) {
                            server::Call<std::unique_ptr<entities::TListaTransportadora>>(
                                m, "GetListaTransportadora", "", "1", "I", 1, 50);
                          }},
                         {"veiculo",
                          [](auto& m) {
                            server::Call<std::unique_ptr<entities::TListaVeiculoTransportadora>>(
                                m, "GetListaVeiculoTransportadora", "", "1", "", 0, 0);
                          }},
                         {"cliente",
                          [](auto& m) {
                            server::Call<std::unique_ptr<entities::TListaCliente>>(
                                m, "GetListaClienteLogistica", "", "1", "I", 1, 1);
                          }},
                         {"fornecedor",
                          [](auto& m) {
                            server::Call<std::unique_ptr<entities::TListaFornecedor>>(
                                m, "GetListaFornecedorLogistica", "", "1", "T", 0, 0);
                          }},
                         {"logistica 3 to 3",
                          [](auto& m) {
                            server::Call<std::unique_ptr<entities::TListaLogistica>>(
                                m, "GetListaLogistica", "", "1", "I", 3, 3);
                          }},
                         {"logistica 4 to 5",
                          [](auto& m) {
                            server::Call<std::unique_ptr<entities::TListaLogistica>>(
                                m, "GetListaLogistica", "", "1", "I", 4, 5);
                          }},
                     });
}

TEST_F(ListGoldenTest, Coleta) {
  Check("coleta", {
                      {"coleta S T",
                       [](auto& m) {
                         server::Call<std::unique_ptr<entities::TListaColeta>>(
                             m, "GetListaColeta", "", "5", "S", "T", 0, 0);
                       }},
                      {"coleta R I",
                       [](auto& m) {
                         server::Call<std::unique_ptr<entities::TListaColeta>>(
                             m, "GetListaColeta", "", "5", "R", "I", 1, 50);
                       }},
                      {"coleta other",
                       [](auto& m) {
                         // Lower-case "s" with an empty letter, next to "S T" and "R I", records
                         // what is sent for letters outside those pairs.
                         server::Call<std::unique_ptr<entities::TListaColeta>>(
                             m, "GetListaColeta", "", "5", "s", "", 0, 0);
                       }},
                      {"nota",
                       [](auto& m) {
                         server::Call<std::unique_ptr<entities::TListaColetaNota>>(
                             m, "GetListaColetaNota", "", "5", "I", 1, 50);
                       }},
                      {"tipo",
                       [](auto& m) {
                         server::Call<std::unique_ptr<entities::TListaColetaTipo>>(
                             m, "GetListaColetaTipo", "", "5", "T", 0, 0);
                       }},
                      {"produto",
                       [](auto& m) {
                         server::Call<std::unique_ptr<entities::TListaColetaProduto>>(
                             m, "GetListaColetaProduto", "", "5", "I", 1, 50);
                       }},
                      {"produto cliente",
                       [](auto& m) {
                         server::Call<std::unique_ptr<entities::TListaColetaProdutoCliente>>(
                             m, "GetListaColetaProdutoCliente", "", "5", "I", 1, 50);
                       }},
                      {"reciclado",
                       [](auto& m) {
                         server::Call<std::unique_ptr<entities::TListaItemColetaReciclado>>(
                             m, "GetListaItemColetaReciclado", "", "5", "I", 1, 50);
                       }},
                      {"residuo",
                       [](auto& m) {
                         server::Call<std::unique_ptr<entities::TListaItemColetaResiduo>>(
                             m, "GetListaItemColetaResiduo", "", "5", "", 0, 0);
                       }},
                  });
}

// Every key of RetornaSelect and every branch of its statements.
TEST_F(ListGoldenTest, RetornaSelect) {
  // key builds a case call from the RetornaSelect arguments. `where` comes last here so most cases
  // can default it to "NULL", but it is passed second to RetornaSelect, between tipo and op.
  auto key = [](std::string tipo, std::string op, std::string o1, std::string o2, std::string o3,
                std::string where = "NULL") {
    // Captured by value, since the lambda runs inside Check after key has returned.
    return [=](TServerMethods1& m) { m.RetornaSelect(tipo, where, op, o1, o2, o3); };
  };
  // Dates are passed as today's date, so Normalised turns them into <HOJE> and the golden compares
  // the same on any day. A fixed date would appear in the golden as written.
  const std::string today = server::Today();
  // The two restante cases differ only in the capital B of Balcão. The unknown key carries a whole
  // statement as its where argument. The golden records what RetornaSelect sends for each.
  Check(
      "retorna_select",
      {
          {"agenda residuo", key("AGENDA_RESIDUO", "", "", "", "")},
          {"agenda reciclado", key("AGENDA_RECICLADO", "", "", "", "", " AND 1 = 1")},
          {"historico cliente all", key("HISTORICO_PEDIDO_CLIENTE", "2", "NULL", "", "")},
          {"historico cliente 101", key("HISTORICO_PEDIDO_CLIENTE", "2", "101", "", "")},
          {"historico operador encerrado", key("HISTORICO_PEDIDO_OPERADOR", "2", today, "", "")},
          {"historico operador aberto", key("HISTORICO_PEDIDO_OPERADOR", "2", today, "ABERTO", "")},
          {"itens V sem nota",
           key("HISTORICO_PEDIDO_OPERADOR_ITENS", "", "Venda balcão", "5001", "0")},
          {"itens O sem nota",
           key("HISTORICO_PEDIDO_OPERADOR_ITENS", "", "Orçamento", "6001", "0")},
          {"itens C sem nota", key("HISTORICO_PEDIDO_OPERADOR_ITENS", "", "Cotação", "7001", "0")},
          {"itens V nota",
           key("HISTORICO_PEDIDO_OPERADOR_ITENS", "", "Venda balcão", "5003", "300001")},
          {"itens other letter nota",
           key("HISTORICO_PEDIDO_OPERADOR_ITENS", "", "Transferência", "8201", "300001")},
          {"devolvido orcamento",
           key("HISTORICO_PEDIDO_OPERADOR_ITENS_DEVOLVIDO", "", "Orçamento", "6002", "1")},
          {"restante venda",
           key("HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE", "", "Venda Balcão", "5001", "")},
          {"restante other word",
           key("HISTORICO_PEDIDO_OPERADOR_ITENS_RESTANTE", "", "Venda balcão", "5001", "")},
          {"imposto cotacao", key("IMPOSTO_PEDIDO_COTACAO", "", "7001", "", "")},
          {"inventario", key("INVENTARIO", "", "", "", "")},
          {"itens inventario", key("ITENS_INVENTARIO", "", "", "", "", " AND I.NR_INVENTARIO = 1")},
          {"dashboard total", key("DASHBOARD_META_OPERADOR_TOTAL", "2", today, "", "")},
          {"dashboard categoria", key("DASHBOARD_META_OPERADOR_CATEGORIA", "2", today, "", "")},
          {"dashboard acompanhamento",
           key("DASHBOARD_META_OPERADOR_ACOMPANHAMENTO", "2", "", "", "")},
          {"campo dinamico",
           key("PESQUISA_CAMPO_DINAMICO_VENDA", "", "SELECT 1 X FROM DUAL", "", "")},
          {"consumo comanda", key("CONSUMO_COMANDA", "", "1", "", "")},
          {"consumo comanda total", key("CONSUMO_COMANDA_TOTAL", "", "1", "", "")},
          {"couvert", key("PARAMETRO_VL_COUVERT", "", "", "", "")},
          {"apropriacao", key("APROPRIACAO_SERVICO_ONLINE", "3", "9001", "", "")},
          {"apropriacao equipamento",
           key("APROPRIACAO_SERVICO_ONLINE_EQUIPAMENTO", "", "106", "9001", "")},
          {"unknown key", key("NAO_EXISTE", "", "", "", "", "SELECT 2 Y FROM DUAL")},
      });
}

// Service orders and inventory counting. Window 1 to 2 of technician 3 is budget line 61051 and
// quote line 70051: equipment, appropriation and hours statements for each.
TEST_F(ListGoldenTest, Servico) {
  Check("servico", {
                       {"ordem servico T",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaOrdemServico>>(
                              m, "GetListaOrdemServico", "", "3", "T", "", 0, 0);
                        }},
                       {"ordem servico I",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaOrdemServico>>(
                              m, "GetListaOrdemServico", "", "3", "I", "", 1, 2);
                        }},
                       {"ordem servico cotacao",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaOrdemServico>>(
                              m, "GetListaOrdemServico", "", "3", "T", "9002", 0, 0);
                        }},
                       {"ordem servico sem pool",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaOrdemServico>>(
                              m, "GetListaOrdemServico", "", "2", "T", "", 0, 0);
                        }},
                       {"operador tecnica",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaOperadorTecnica>>(
                              m, "GetListaOperadorTecnica", "", "", "I", 1, 50);
                        }},
                       {"inventario",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaInventario>>(
                              m, "GetListaInventario", "", "", "I", 1, 1);
                        }},
                       {"inventario barra",
                        [](auto& m) {
                          server::Call<std::unique_ptr<entities::TListaInventario_barra>>(
                              m, "GetListaInventario_barra", "", "", "I", 1, 1);
                        }},
                   });
}

// Checks Normalised itself. In the first line the leading blanks go, the newline and blanks after
// "A," become one space, the two blanks inside 'x  y' stay, and the trailing blanks go. In the
// second, the doubled apostrophe in 'it''s  so' keeps the literal open, so its two blanks stay,
// while the pair after the closing quote collapses.
TEST(ListGoldenFormat, BlanksOutsideLiteralsAreNormalised) {
  EXPECT_EQ(Normalised("  SELECT  A,\n  'x  y'   FROM   T  "), "SELECT A, 'x  y' FROM T");
  EXPECT_EQ(Normalised("WHERE A = 'it''s  so'  AND B"), "WHERE A = 'it''s  so' AND B");
}

}  // namespace
}  // namespace server::lists::testing
