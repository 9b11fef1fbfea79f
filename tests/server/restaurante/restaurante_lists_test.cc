// The restaurant lists over HTTP against the demo ERP: what each lists and leaves out, counts,
// windows, and the picture copies of the menu groups and products.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "restaurante_fixture.h"

namespace server::restaurante_testing {
namespace {

namespace fs = std::filesystem;

using Strings = std::vector<std::string>;

// A list call for operator 4, the demo's waiter (main warehouse: the restaurant's).
std::vector<std::string> Args(const std::string& tipo, int inicio = 1, int fim = 50) {
  return {"", "4", tipo, std::to_string(inicio), std::to_string(fim)};
}

TEST_F(RestauranteTest, EachListSendsWhatTheWaiterMayUseInItsOrder) {
  struct Case {
    std::string method, field;
    Strings expected;
  };
  const Case cases[] = {
      // Tab 104 is closed.
      {"GetJSONListaComanda", "FNr_Comanda", {"101", "102", "103", "105"}},
      // By description; the deactivated table is left out, the blocked one (04) is not.
      {"GetJSONListaMesa",
       "FDescricao",
       {"Balcão", "Mesa 01", "Mesa 02", "Mesa 03", "Mesa 04", "Varanda"}},
      // By product, then by description.
      {"GetJSONListaProdutoComplemento",
       "FDescricao",
       {"Sem açúcar", "Farofa especial", "Porção extra de couve", "Arroz biro-biro",
        "Molho chimichurri", "Calda de caramelo"}},
      // A product offered on two weekdays comes twice.
      {"GetJSONListaProduto_Semana",
       "FCd_Produto",
       {"3005", "3005", "3006", "3007", "3008", "3010", "3010"}},
      // The main warehouse only: the wine of the cellar (3009) is not on the menu.
      {"GetJSONListaProduto_Restaurante",
       "FCd_Produto",
       {"3001", "3002", "3003", "3004", "3005", "3006", "3007", "3008", "3010"}},
      // Active groups marked for the tablets, by name; "Petiscos" is inactive.
      {"GetJSONListaGrupo_Restaurante", "FNo_Grupo", {"Bebidas", "Pratos", "Sobremesas"}},
      {"GetJSONListaImagemProduto_Restaurante", "FCd_Produto", {"3001", "3005", "3006"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const json::value all = First(Get(c.method, Args("")));
    EXPECT_EQ(Column(all, c.field), c.expected);
    // The count call and two windows agree with the whole list.
    const auto count = Records(First(Get(c.method, Args("T"))));
    ASSERT_EQ(count.size(), 1u);
    const std::string_view count_field =
        c.method == "GetJSONListaImagemProduto_Restaurante" ? "FQtd_Imagem" : "FQtd_Registro";
    EXPECT_EQ(Text(count[0], count_field), std::to_string(c.expected.size()));
    Strings windows = Column(First(Get(c.method, Args("I", 1, 2))), c.field);
    const Strings rest = Column(First(Get(c.method, Args("I", 3, 99))), c.field);
    windows.insert(windows.end(), rest.begin(), rest.end());
    EXPECT_EQ(windows, c.expected);
    EXPECT_TRUE(First(Get(c.method, Args("I", 90, 99))).is_null());
  }
}

TEST_F(RestauranteTest, RecordsCarryTheRestaurantFields) {
  const auto produtos = Records(First(Get("GetJSONListaProduto_Restaurante", Args(""))));
  ASSERT_EQ(produtos.size(), 9u);
  const json::object& pudim = produtos.back();  // no minimum quantity, stock below zero
  EXPECT_EQ(Text(pudim, "FNo_Produto"), "Pudim de leite");
  EXPECT_EQ(Text(pudim, "FValor"), "14");
  EXPECT_EQ(Text(pudim, "FMenorValor"), "");
  EXPECT_EQ(Text(pudim, "FQtd_Minima"), "1");
  EXPECT_EQ(Text(pudim, "FQtd_Estoque"), "0");
  EXPECT_EQ(Text(pudim, "FCd_Estoque"), "4");
  EXPECT_EQ(Text(pudim, "FCd_Grupo"), "8");
  EXPECT_EQ(Text(pudim, "FVl_Custo"), "");

  const auto complementos = Records(First(Get("GetJSONListaProdutoComplemento", Args(""))));
  EXPECT_EQ(Text(complementos.back(), "FCd_Produto_Complemento"), "6");
  EXPECT_EQ(Text(complementos.back(), "FCd_Produto"), "3010");
  EXPECT_EQ(Text(complementos.back(), "FValor"), "3,5");

  const auto semana = Records(First(Get("GetJSONListaProduto_Semana", Args(""))));
  EXPECT_EQ(Text(semana.back(), "FDia_Semana"), "6");
  const auto mesas = Records(First(Get("GetJSONListaMesa", Args(""))));
  EXPECT_EQ(Text(mesas.front(), "FCd_Local_Rest"), "4");
  EXPECT_EQ(Text(mesas.front(), "FNr_Local_Rest"), "10");
  EXPECT_EQ(Text(Records(First(Get("GetJSONListaComanda", Args(""))))[0], "FCd_Comanda"), "1");

  // Log lines of the lists without pictures.
  EXPECT_TRUE(Logged("Obtendo comanda: 101"));
  EXPECT_TRUE(Logged("Obtendo mesa: Balcão"));
  EXPECT_TRUE(Logged("Obtendo Produto: Pudim de leite"));
  EXPECT_TRUE(Logged("Obtendo Produto da semana: Pudim de leite"));
  EXPECT_TRUE(Logged("Atualização de complementos - Processo Finalizado."));
  EXPECT_TRUE(Logged("Produto semana - Processo Finalizado."));
}

TEST_F(RestauranteTest, MenuGroupsAndProductPicturesCarryCopiesFromTheOperatorsFolder) {
  const fs::path pasta = folder_ / "Imagem_Mobile" / "4";
  fs::create_directories(pasta);
  std::ofstream(pasta / "copia_antiga.jpg") << "x";

  const auto grupos = Records(First(Get("GetJSONListaGrupo_Restaurante", Args(""))));
  ASSERT_EQ(grupos.size(), 3u);
  EXPECT_FALSE(Text(grupos[0], "FImagem").empty());  // bebidas.png
  EXPECT_FALSE(Text(grupos[1], "FImagem").empty());  // pratos.jpg
  EXPECT_EQ(Text(grupos[2], "FImagem"), "");         // no picture path
  EXPECT_EQ(Text(grupos[0], "FCd_Grupo"), "5");
  EXPECT_FALSE(fs::exists(pasta / "copia_antiga.jpg"));
  EXPECT_TRUE(fs::exists(pasta / "bebidas.png"));
  EXPECT_TRUE(fs::exists(pasta / "pratos.jpg"));
  EXPECT_TRUE(Logged("Obtendo grupo: Sobremesas"));
  EXPECT_TRUE(Logged("Atualização de grupo - Processo Finalizado."));

  const auto imagens = Records(First(Get("GetJSONListaImagemProduto_Restaurante", Args("I"))));
  ASSERT_EQ(imagens.size(), 3u);
  for (const auto& imagem : imagens) EXPECT_FALSE(Text(imagem, "FImagem").empty());
  EXPECT_EQ(Text(imagens[2], "FLinha"), "3");
  EXPECT_FALSE(fs::exists(pasta / "bebidas.png"));  // emptied by the picture call
  EXPECT_TRUE(fs::exists(pasta / "3005.jpg"));

  // An operator code that would name a folder outside Imagem_Mobile is refused.
  const json::value refused =
      Get("GetJSONListaGrupo_Restaurante", {"", "..%2F..%2Fx", "", "1", "9"});
  EXPECT_TRUE(refused.as_object().contains("error")) << json::serialize(refused);
}

// Two tablets of one waiter (or one tablet downloading groups and pictures at once) share the
// operator's copy folder: overlapping calls must each send every picture whole.
TEST_F(RestauranteTest, OverlappingPictureCallsOfOneOperatorSendEveryPicture) {
  const std::string methods[] = {"GetJSONListaGrupo_Restaurante",
                                 "GetJSONListaImagemProduto_Restaurante"};
  Get(methods[0], Args("T"));  // the server is up before the tablets start
  std::vector<std::thread> tablets;
  std::atomic<int> empty_pictures{0}, failed_calls{0};
  for (int t = 0; t < 6; ++t) {
    tablets.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        const std::string& method = methods[(t + round) % 2];
        const json::value reply = Get(method, Args(""));
        if (!reply.as_object().contains("result")) {
          ++failed_calls;
          continue;
        }
        const auto records = Records(reply.at("result").at(0));
        for (const auto& record : records) {
          const bool sem_imagem = method == methods[0] && Text(record, "FNo_Grupo") == "Sobremesas";
          if (!sem_imagem && Text(record, "FImagem").empty()) ++empty_pictures;
        }
      }
    });
  }
  for (auto& tablet : tablets) tablet.join();
  EXPECT_EQ(failed_calls, 0);
  EXPECT_EQ(empty_pictures, 0);
  for (const std::string& line : ModuleLines()) {
    EXPECT_EQ(line.rfind("Erro na imagem", 0), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace server::restaurante_testing
