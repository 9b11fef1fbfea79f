/*
 * Tests the JSON envelope for entity lists, both by round-tripping every registered list class
 * through its reflection data and by checking exact writer output and the reader's answers. Each
 * object is written as type, id and fields, ids are handed out depth-first from 1, and the reader
 * also accepts {"type","ref"} objects that copy an earlier id. Fill and Write drive the round trip
 * generically through ClassInfo and FieldInfo, while Order, ExpandingBands and DeepBands build
 * envelopes as text for the reader tests. Reader results give ok(), an optional list and an error
 * message that locates the fault by field path.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <string>
#include <vector>

#include "entities/all_units.h"
#include "entities/envelope_reader.h"
#include "entities/envelope_writer.h"

namespace entities {
namespace {

namespace json = boost::json;

// Texts that break naive writers: quotes, backslashes, line breaks, accents, emoji, controls.
const std::vector<std::string> kNastyTexts = {
    "",
    "aspas \"duplas\" e 'simples'",
    "barra \\ invertida \\\\ e /",
    "linha 1\r\nlinha 2\ttab",
    "Orçamento São João — ação",
    "emoji 😀🚚",
    std::string("controle \x01\x1f fim", 14),
    "{\"type\":\"utX.TY\",\"id\":9}",
};

// Fills every field of `object`: texts from kNastyTexts, arrays with two elements while
// `depth` allows (so recursive classes end), others left empty.
void Fill(const ClassInfo& info, void* object, int depth, size_t& counter) {
  // Every field that is not text is treated as an array of child objects. counter runs over the
  // whole tree, so consecutive text fields get different entries of kNastyTexts; array fields are
  // skipped from depth 3, which ends recursive classes such as TEscalonadoItens.
  for (const FieldInfo& f : info.fields) {
    if (f.kind == FieldKind::kText) {
      f.mutable_text(object) = kNastyTexts[counter++ % kNastyTexts.size()];
      continue;
    }
    if (depth >= 3) continue;
    f.reserve(object, 2);
    for (int i = 0; i < 2; ++i) Fill(f.child(), f.append(object), depth + 1, counter);
  }
}

std::string Write(const ClassInfo& info, const void* object) {
  std::string out;
  // The root gets id 1, as in the worked example; the objects below it are numbered on from there.
  int64_t id = 1;
  WriteObject(out, info, object, id);
  return out;
}

TEST(EnvelopeRoundTrip, EveryListClassReadsBackWhatWasWritten) {
  // The registry must list exactly 54 classes; the loop then round-trips each.
  ASSERT_EQ(ListClasses().size(), 54u);
  for (const ClassInfo* info : ListClasses()) {
    SCOPED_TRACE(info->qualified);
    auto original = info->make();
    size_t counter = 0;
    Fill(*info, original.get(), 0, counter);
    std::string text = Write(*info, original.get());

    // json::parse throws on invalid text, which fails the test here.
    json::value parsed = json::parse(text);  // the writer's output is valid JSON
    auto copy = info->make();
    // An empty message means the read succeeded.
    ASSERT_EQ(ReadEnvelopeInto(parsed, *info, copy.get()), "");
    // Writing the copy and comparing texts checks every field at once: any field lost or changed
    // on reading changes the output.
    EXPECT_EQ(Write(*info, copy.get()), text);
  }
}

TEST(EnvelopeRoundTrip, NastyTextsSurviveUnchanged) {
  TListaModulo list;
  // Each module carries the text in all five fields; only FDescricao is checked.
  for (const std::string& t : kNastyTexts) list.FListaModulo.push_back({t, t, t, t, t});
  // Modules have no upload reader of their own; read them through the generic one.
  auto read = ReadEnvelope<TListaModulo>(json::parse(ModuloToJSON(&list)));
  ASSERT_TRUE(read.ok()) << read.error;
  ASSERT_EQ(read.list->FListaModulo.size(), kNastyTexts.size());
  for (size_t i = 0; i < kNastyTexts.size(); ++i) {
    EXPECT_EQ(read.list->FListaModulo[i].FDescricao, kNastyTexts[i]);
  }
}

// The list gets id 1 and its modules 2 and 3; empty texts are written as "" and fields keep their
// declaration order.
TEST(EnvelopeWriter, WorkedExampleIsExact) {
  TListaModulo list;
  list.FListaModulo.push_back({"1", "Pedido", "S", "25", ""});
  list.FListaModulo.push_back({"2", "Coleta", "", "25", ""});
  EXPECT_EQ(
      ModuloToJSON(&list),
      R"({"type":"utModulo.TListaModulo","id":1,"fields":{"FListaModulo":[)"
      R"({"type":"utModulo.TModulo","id":2,"fields":{"FCd_Modulo":"1","FDescricao":"Pedido","FAcesso":"S","FCd_Operador":"25","FQtd_Registro":""}},)"
      R"({"type":"utModulo.TModulo","id":3,"fields":{"FCd_Modulo":"2","FDescricao":"Coleta","FAcesso":"","FCd_Operador":"25","FQtd_Registro":""}}]}})");
}

TEST(EnvelopeWriter, AppendsIntoAReplyBuffer) {
  TListaModulo list;
  list.FListaModulo.push_back({"1", "Pedido", "S", "25", ""});
  std::string reply = "{\"result\":[";
  // The envelope is appended after the text already in reply, not in place of it.
  AppendJson(reply, list);  // the overload the transport finds by argument-dependent lookup
  reply += "]}";
  EXPECT_EQ(reply, "{\"result\":[" + ModuloToJSON(&list) + "]}");
}

TEST(EnvelopeWriter, NoListIsNull) {
  // A null list pointer writes the JSON literal null.
  EXPECT_EQ(ClienteToJSON(nullptr), "null");
  EXPECT_EQ(LogisticaToJSON(nullptr), "null");
}

// Ids trace depth first: list 1, first customer 2, its two addresses 3 and 4 (the first is written
// although every field is empty), then the second customer 5. Arrays with no elements are written
// as null, never [].
TEST(EnvelopeWriter, EmptyArraysAreNullAndIdsRunDepthFirst) {
  TListaCliente list;
  TCliente& first = list.FListaCliente.emplace_back();
  first.FCd_Cliente = "10";
  first.FEnderecoCliente.resize(2);
  first.FEnderecoCliente[1].FCd_Endereco = "2";
  list.FListaCliente.emplace_back().FCd_Cliente = "11";

  json::value v = json::parse(ClienteToJSON(&list));
  const json::array& customers = v.at("fields").at("FListaCliente").as_array();
  EXPECT_EQ(customers[0].at("id"), 2);
  const json::array& addresses = customers[0].at("fields").at("FEnderecoCliente").as_array();
  EXPECT_EQ(addresses[0].at("id"), 3);
  EXPECT_EQ(addresses[1].at("id"), 4);
  EXPECT_EQ(addresses[1].at("type"), "utCliente.TEnderecoCliente");
  EXPECT_TRUE(customers[0].at("fields").at("FContatoCliente").is_null());
  EXPECT_EQ(customers[1].at("id"), 5);  // pushed on by the first customer's two addresses
  EXPECT_TRUE(customers[1].at("fields").at("FEnderecoCliente").is_null());
  // The last two members of a customer are its arrays, in declaration order.
  const json::object& fields = customers[1].at("fields").as_object();
  EXPECT_EQ((fields.end() - 2)->key(), "FEnderecoCliente");
  EXPECT_EQ((fields.end() - 1)->key(), "FContatoCliente");
}

// Ids run list 1, TEscalonado 2, band "1" 3, nested band "1.1" 4, band "2" 5; the innermost band
// has no bands of its own, so its array is null.
TEST(EnvelopeWriter, RecursiveBandsNest) {
  TListaEscalonado list;
  TEscalonado& e = list.FListaEscalonado.emplace_back();
  TEscalonadoItens& band = e.FEscalonadoItens.emplace_back();
  band.FCd_Escalonado = "1";
  band.FEscalonadoItens.emplace_back().FCd_Escalonado = "1.1";
  e.FEscalonadoItens.emplace_back().FCd_Escalonado = "2";

  std::string text = EscalonadoToJSON(&list);
  json::value v = json::parse(text);
  const json::array& bands =
      v.at("fields").at("FListaEscalonado").at(0).at("fields").at("FEscalonadoItens").as_array();
  const json::value& inner = bands[0].at("fields").at("FEscalonadoItens").at(0);
  EXPECT_EQ(inner.at("type"), "utEscalonado.TEscalonadoItens");
  EXPECT_EQ(inner.at("id"), 4);
  EXPECT_TRUE(inner.at("fields").at("FEscalonadoItens").is_null());
  EXPECT_EQ(bands[1].at("id"), 5);

  auto back = ReadEnvelope<TListaEscalonado>(v);
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(back.list->FListaEscalonado[0].FEscalonadoItens[0].FEscalonadoItens[0].FCd_Escalonado,
            "1.1");
}

// An order envelope with one product line; `lines` and `services` are spliced in raw.
std::string Order(const std::string& lines, const std::string& services = "null") {
  // The order takes id 2, so objects spliced in as lines or services start at 3.
  return R"({"type":"utPedido.TListaPedido","id":1,"fields":{"FListaPedido":[)"
         R"({"type":"utPedido.TPedido","id":2,"fields":{"FCd_Venda":"7","FItensPedido":)" +
         lines + R"(,"FItensPedidoServico":)" + services + "}}]}}";
}

// Its id 3 is what the reference and class tests below point at.
const char kLine[] = R"({"type":"utPedido.TItensPedido","id":3,"fields":{"FCd_Produto":"P1"}})";

TEST(EnvelopeReader, NullAndEmptyArraysReadBackEmpty) {
  // A null array and an empty one must both read back as an empty vector.
  for (const std::string services : {"null", "[]"}) {
    auto r = JSONToPedido(json::parse(Order(std::string("[") + kLine + "]", services)));
    ASSERT_TRUE(r.ok()) << r.error;
    const TPedido& p = r.list->FListaPedido.at(0);
    EXPECT_EQ(p.FCd_Venda, "7");
    EXPECT_EQ(p.FItensPedido.at(0).FCd_Produto, "P1");
    EXPECT_TRUE(p.FItensPedidoServico.empty());
    EXPECT_EQ(p.FObservacao, "");  // a field without a member stays empty
  }
}

TEST(EnvelopeReader, CheckedCollectionWithOneArray) {
  auto r = JSONToColetaConferido(json::parse(
      R"({"type":"utColetaConferido.TListaColetaConferido","id":1,"fields":{)"
      R"("FListaColetaConferido":[{"type":"utColetaConferido.TColetaConferido","id":2,"fields":{)"
      R"("FCd_Coleta":"5","FTipo":"R","FConfere_Peso_Nota":"N","FFotoColetaConferido":null,)"
      R"("FItemColetaConferido":[{"type":"utColetaConferido.TItemColetaConferido","id":3,)"
      R"("fields":{"FCd_Item":"9","FStatus":"C"}}],"FItemColetaRecClass":null,)"
      R"("FColetaObservacaoReciclado":null,"FColetaObservacaoResiduo":null}}]}})"));
  ASSERT_TRUE(r.ok()) << r.error;
  const TColetaConferido& c = r.list->FListaColetaConferido.at(0);
  EXPECT_EQ(c.FItemColetaConferido.at(0).FStatus, "C");
  EXPECT_TRUE(c.FFotoColetaConferido.empty());
  EXPECT_TRUE(c.FItemColetaRecClass.empty());
  EXPECT_TRUE(c.FColetaObservacaoReciclado.empty());
  EXPECT_TRUE(c.FColetaObservacaoResiduo.empty());
}

TEST(EnvelopeReader, NullValueIsNoList) {
  // A JSON null root is a valid answer holding no list, unlike a malformed root.
  auto r = JSONToPedido(json::value(nullptr));
  EXPECT_TRUE(r.ok());
  EXPECT_FALSE(r.list.has_value());
}

TEST(EnvelopeReader, ReferenceCopiesTheEarlierObject) {
  auto r = JSONToPedido(json::parse(
      Order(std::string("[") + kLine + R"(,{"type":"utPedido.TItensPedido","ref":3}])")));
  ASSERT_TRUE(r.ok()) << r.error;
  const auto& lines = r.list->FListaPedido.at(0).FItensPedido;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].FCd_Produto, "P1");
}

// A record without an id and a member that no field matches are both let through.
TEST(EnvelopeReader, UnknownMembersAndMissingIdsAreAccepted) {
  auto r = JSONToPedido(json::parse(
      Order(R"([{"type":"utPedido.TItensPedido","fields":{"FCd_Produto":"P2","FNovoCampo":1}}])")));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.list->FListaPedido.at(0).FItensPedido.at(0).FCd_Produto, "P2");
}

// Band objects chained so that each one refers twice to the one before it.
std::string ExpandingBands(int levels) {
  // Band id 3 holds FValor "x"; each later band id 3+i holds two references to band 2+i, so band
  // 3+i expands to 2^i copies of the first. With 5 levels the copies stay few; with 40 there would
  // be about 2^39.
  std::string bands = R"({"type":"utEscalonado.TEscalonadoItens","id":3,"fields":{"FValor":"x"}})";
  for (int i = 1; i < levels; ++i) {
    std::string ref =
        R"({"type":"utEscalonado.TEscalonadoItens","ref":)" + std::to_string(2 + i) + "}";
    bands += R"(,{"type":"utEscalonado.TEscalonadoItens","id":)" + std::to_string(3 + i) +
             R"(,"fields":{"FEscalonadoItens":[)" + ref + "," + ref + "]}}";
  }
  return R"({"type":"utEscalonado.TListaEscalonado","id":1,"fields":{"FListaEscalonado":[)"
         R"({"type":"utEscalonado.TEscalonado","id":2,"fields":{"FEscalonadoItens":[)" +
         bands + "]}}]}}";
}

// Wraps the band array in depth one-element arrays with no ids, innermost null: depth 30 passes
// the reader's limit of 32 and 40 exceeds it.
std::string DeepBands(int depth) {
  std::string inner = "null";
  for (int i = 0; i < depth; ++i) {
    inner =
        R"([{"type":"utEscalonado.TEscalonadoItens","fields":{"FEscalonadoItens":)" + inner + "}}]";
  }
  return R"({"type":"utEscalonado.TListaEscalonado","id":1,"fields":{"FListaEscalonado":[)"
         R"({"type":"utEscalonado.TEscalonado","id":2,"fields":{"FEscalonadoItens":)" +
         inner + "}}]}}";
}

TEST(EnvelopeReader, ExpansionWithinLimitsIsAccepted) {
  auto ok = ReadEnvelope<TListaEscalonado>(json::parse(ExpandingBands(5)));
  ASSERT_TRUE(ok.ok()) << ok.error;
  // Trace: [4] is band id 7, [1] its copy of band 6, and the three [0] steps reach copies of bands
  // 5, 4 and 3, whose FValor is "x".
  EXPECT_EQ(ok.list->FListaEscalonado[0]
                .FEscalonadoItens[4]
                .FEscalonadoItens[1]
                .FEscalonadoItens[0]
                .FEscalonadoItens[0]
                .FEscalonadoItens[0]
                .FValor,
            "x");
  json::parse_options deep;
  // Boost's parser has its own nesting limit, lower than this text needs, so it is raised to let
  // the reader's depth check decide.
  deep.max_depth = 1000;
  EXPECT_TRUE(ReadEnvelope<TListaEscalonado>(json::parse(DeepBands(30), {}, deep)).ok());
}

TEST(EnvelopeReader, MalformedEnvelopesAreRefused) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const std::string bad_line_start = R"([{"type":"utPedido.TItensPedido","id":3,"fields":)";
  const Case cases[] = {
      {"array root", "[]",
       "Invalid envelope: expected a JSON object of class "
       "utPedido.TListaPedido, found a JSON array"},
      {"other list class", R"({"type":"utCliente.TListaCliente","id":1,"fields":{}})",
       "Invalid class typecast: utCliente.TListaCliente is not utPedido.TListaPedido"},
      {"no type", R"({"id":1,"fields":{}})", "the root object has no \"type\" text"},
      {"no fields", R"({"type":"utPedido.TListaPedido","id":1})",
       "Invalid envelope: \"fields\" is missing or not an object"},
      {"fields not object", Order(bad_line_start + "[]}]"),
       "FListaPedido[0].FItensPedido[0]: \"fields\" is missing or not an object"},
      {"number in text field", Order(bad_line_start + R"({"FCd_Produto":12}}])"),
       "FListaPedido[0].FItensPedido[0].FCd_Produto: text field holds a JSON number, "
       "not a string"},
      {"null in text field", Order(bad_line_start + R"({"FCd_Produto":null}}])"),
       "text field holds a JSON null, not a string"},
      {"text in array field", Order(R"("x")"),
       "FListaPedido[0].FItensPedido: array field holds a JSON string, not an array or null"},
      {"element not object", Order("[1]"), "array element is a JSON number, not an object"},
      {"unknown record type",
       Order(R"([{"type":"utPedido.TItensPedidoServico","id":3,"fields":{}}])"),
       "unknown record type \"utPedido.TItensPedidoServico\" (expected utPedido.TItensPedido)"},
      {"record without type", Order(R"([{"id":3,"fields":{}}])"), "record without \"type\""},
      {"text id", Order(R"([{"type":"utPedido.TItensPedido","id":"3","fields":{}}])"),
       "\"id\" is a JSON string, not an integer"},
      {"duplicate id", Order(R"([{"type":"utPedido.TItensPedido","id":2,"fields":{}}])"),
       "duplicate id 2"},
      {"unknown ref", Order(R"([{"type":"utPedido.TItensPedido","ref":9}])"),
       "reference to unknown id 9"},
      {"cycle", Order(R"([{"type":"utPedido.TItensPedido","ref":2}])"),
       "reference to id 2 is a cycle"},
      {"ref of other class",
       Order(std::string("[") + kLine + "]",
             R"([{"type":"utPedido.TItensPedidoServico","ref":3}])"),
       "reference to id 3 names a utPedido.TItensPedido, not a utPedido.TItensPedidoServico"},
      {"root reference", R"({"type":"utPedido.TListaPedido","ref":1})",
       "the root object is a reference"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = JSONToPedido(json::parse(c.text));
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.list.has_value());
    // Matching a substring lets the full message add context such as the field path.
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
}

// Three shapes: a band referring to itself, bands nested 40 deep against the limit of 32, and 40
// levels of doubled references that would expand to about 2^39 copies.
TEST(EnvelopeReader, HostileShapesAreRefused) {
  auto cycle = ReadEnvelope<TListaEscalonado>(
      json::parse(R"({"type":"utEscalonado.TListaEscalonado","id":1,"fields":{"FListaEscalonado":[)"
                  R"({"type":"utEscalonado.TEscalonado","id":2,"fields":{"FEscalonadoItens":[)"
                  R"({"type":"utEscalonado.TEscalonadoItens","id":3,"fields":{"FEscalonadoItens":[)"
                  R"({"type":"utEscalonado.TEscalonadoItens","ref":3}]}}]}}]}})"));
  EXPECT_NE(cycle.error.find("reference to id 3 is a cycle"), std::string::npos) << cycle.error;

  json::parse_options deep;
  deep.max_depth = 1000;
  auto too_deep = ReadEnvelope<TListaEscalonado>(json::parse(DeepBands(40), {}, deep));
  EXPECT_NE(too_deep.error.find("nested deeper than 32"), std::string::npos) << too_deep.error;

  auto bomb = ReadEnvelope<TListaEscalonado>(json::parse(ExpandingBands(40)));
  EXPECT_NE(bomb.error.find("references expand the envelope beyond its limits"), std::string::npos)
      << bomb.error;
}

}  // namespace
}  // namespace entities
