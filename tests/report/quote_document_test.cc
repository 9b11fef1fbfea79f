/*
 * Tests quote rendering end to end: each test builds a QuoteDocument in memory, renders it with
 * RenderQuotePdf and inspects the bytes through PdfFile, which writes a temporary file and runs
 * qpdf and the poppler tools on it. Quote() fills every header field with accented Portuguese text
 * and adds numbered items that all carry the same values, so the text checks can look for exact
 * formatted amounts. Jpeg() builds real JPEG bytes with libjpeg, so the picture and logo tests
 * need no files on disk. The remaining tests cover the WinAnsi conversion and the PNG and JPEG
 * checks that decide whether a logo is drawn.
 */
#include "report/quote_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include "report/pdf_tools.h"
#include "report/picture.h"

namespace report {
namespace {

using testing::HasSubstr;
using testing::Not;

// A 2 x 2 RGB picture.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
    "\x00\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63"
    "\x38\x21\x27\x07\x44\x0c\x10\x0a\x00\x1f\x26\x04\x11\xa2\x8f\x22\xaf\x00\x00\x00\x00\x49"
    "\x45\x4e\x44\xae\x42\x60\x82",
    73);

// A grey `width` x `height` JPEG.
std::string Jpeg(unsigned width, unsigned height) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error manager has to be attached before jpeg_create_compress, and in_color_space has to be
  // set before jpeg_set_defaults, which reads it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows the output buffer itself; buffer and size are final only after
  // jpeg_finish_compress, so the copy comes after it and the caller frees the buffer.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  // Every scanline is the same mid-grey row with 128 in R, G and B, written one row per call;
  // Jpeg(16, 8) writes this 48-byte row 8 times.
  std::vector<unsigned char> row(width * 3, 128);
  while (info.next_scanline < height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&info);
  free(buffer);
  return bytes;
}

// The render test expects sums over the item values: with Quote(3), 3 × 21.0 gives R$ 63,00, 3 ×
// 1.0 gives R$ 3,00 and 3 × 0.25 gives R$ 0,75, while Total geral shows valor_total_proposta as
// set (R$ 1.234,50) rather than a sum.
QuoteDocument Quote(int item_count) {
  QuoteDocument document;
  QuoteHeader& h = document.header;
  h.cd_cotacao = "7001";
  h.dt_cotacao = "09/12/2026";
  h.nome_cliente = "João da Conceição";
  h.cpf = "123.456.789-00";
  h.ds_endereco = "Praça da Sé";
  h.cidade = "São Paulo";
  h.estado = "SP";
  h.email = "joao@exemplo.com.br";
  h.nome_empresa = "Orva Distribuidora Ltda";
  h.endereco_empresa = "Av. das Indústrias, 1500 - Campinas /SP";
  h.descricao = "30/60/90 dias";
  h.ds_tipo_pagto = "Boleto bancário";
  h.vl_frete = 30;
  h.vl_total_desconto = 0;
  h.valor_total_proposta = 1234.5;
  for (int i = 1; i <= item_count; ++i) {
    document.items.push_back({"P" + std::to_string(i), "ORIG-" + std::to_string(i),
                              "Item número " + std::to_string(i), "2", 10.5, 21.0, 1.0, 0.25});
  }
  // A fixed print time lets the footer check on every page match exact text.
  document.printed_at = "13/12/2026 09:41:07";
  return document;
}

TEST(Utf8ToWinAnsiTest, MapsPortugueseAndReplacesTheRest) {
  struct Case {
    std::string utf8;
    std::string expected;
  };
  const Case cases[] = {
      {"Cotação", "Cota\xE7\xE3o"},
      {"ÁÉÍÓÚ âêô ü Ç", "\xC1\xC9\xCD\xD3\xDA \xE2\xEA\xF4 \xFC \xC7"},
      {"€ “x” – …", "\x80 \x93x\x94 \x96 \x85"},
      {"a\tb\r\nc", "a b  c"},
      {"日本", "??"},
      {"\xC3", "?"},            // cut sequence
      {"\xC0\xAF", "??"},       // overlong '/'
      {"\xED\xA0\x80", "???"},  // surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWinAnsi(c.utf8), c.expected) << c.utf8;
}

TEST(RenderQuotePdfTest, OnePageHoldsEveryBandWithAccents) {
  QuoteDocument document = Quote(3);
  testpdf::PdfFile pdf(RenderQuotePdf(document));
  // gtest evaluates the streamed message only on failure, so Check() runs a second time only to
  // print qpdf's report.
  EXPECT_EQ(pdf.Check().status, 0) << pdf.Check().output;
  EXPECT_EQ(pdf.PageCount(), 1);
  std::string text = pdf.Text();
  // pdftotext decodes the WinAnsi text back to UTF-8, so finding the accented strings shows the
  // accents survive the round trip.
  for (const char* expected : {"RELATÓRIO DE COTAÇÃO",
                               "Orva Distribuidora Ltda",
                               "Av. das Indústrias",
                               "Cotação",
                               "7001",
                               "09/12/2026",
                               "Cliente:",
                               "João da Conceição",
                               "CPF/CNPJ:",
                               "Endereço:",
                               "Praça da Sé",
                               "São Paulo",
                               "Número:",
                               "E-mail:",
                               "Produto",
                               "Prod. Original",
                               "Descrição",
                               "Qtde",
                               "Vl. Unitário",
                               "Vl. Total",
                               "Item número 3",
                               "R$ 10,50",
                               "Valor total:",
                               "R$ 63,00",
                               "Valor frete:",
                               "R$ 30,00",
                               "Descontos:",
                               "Total geral:",
                               "R$ 1.234,50",
                               "Total de IPI:",
                               "R$ 3,00",
                               "Total de ICMS de subst.",
                               "R$ 0,75",
                               "Forma de pagamento:",
                               "30/60/90 dias",
                               "Tipo de pagamento:",
                               "Boleto bancário",
                               "13/12/2026 09:41:07",
                               "Página 1"}) {
    EXPECT_THAT(text, HasSubstr(expected));
  }
}

// A text longer than its box is cut at the box, so it never runs into the next column.
TEST(RenderQuotePdfTest, LongTextsAreCutToTheirColumn) {
  QuoteDocument document = Quote(1);
  // 300 X's overflow the product column; a distinct quantity of 7 lets the regex below find the
  // next column.
  document.items[0].no_produto = std::string(300, 'X');
  document.items[0].quantidade = "7";
  testpdf::PdfFile pdf(RenderQuotePdf(document));
  const std::string text = pdf.Text();
  // At least 20 X's must show and fewer than 60, so the cut lands inside the box; the regex then
  // checks that the cut name, the quantity and the unit price share one line in column order.
  EXPECT_THAT(text, HasSubstr(std::string(20, 'X')));
  EXPECT_THAT(text, Not(HasSubstr(std::string(60, 'X'))));
  EXPECT_THAT(text, testing::ContainsRegex("X +7 +R\\$ 10,50"));
}

// With no items the column headings are still drawn and the summed total prints as zero.
TEST(RenderQuotePdfTest, NoItemsPrintsAZeroTotal) {
  testpdf::PdfFile pdf(RenderQuotePdf(Quote(0)));
  EXPECT_EQ(pdf.Check().status, 0);
  std::string text = pdf.Text();
  EXPECT_THAT(text, HasSubstr("Vl. Total"));
  EXPECT_THAT(text, testing::ContainsRegex("Valor total: +R\\$ 0,00"));
}

TEST(PictureTest, OnlySoundPicturesDecode) {
  const std::string jpeg = Jpeg(16, 8);
  std::string bad_png = kPng;
  bad_png[40] ^= 0x55;  // inside the compressed data
  // 2 × 2 pixels at 3 bytes each makes 12 bytes.
  EXPECT_EQ(DecodePng(kPng)->pixels.size(), 2u * 2 * 3);
  EXPECT_FALSE(DecodePng(bad_png));
  EXPECT_FALSE(DecodePng(kPng.substr(0, 40)));
  EXPECT_FALSE(DecodePng(jpeg));
  EXPECT_TRUE(IsSoundJpeg(jpeg));
  EXPECT_FALSE(IsSoundJpeg(jpeg.substr(0, jpeg.size() / 2)));
  EXPECT_FALSE(IsSoundJpeg(kPng));
  // 5000 × 4000 is 20 million pixels; the data is sound, only its size is refused.
  EXPECT_FALSE(IsSoundJpeg(Jpeg(5000, 4000)));  // beyond the pixel limit
}

// A logo that does not decode is left out; the document still renders.
TEST(RenderQuotePdfTest, LogoIsDrawnOnlyWhenItDecodes) {
  const std::string jpeg = Jpeg(16, 8);
  struct Case {
    const char* name;
    std::string logo;
    int images;
  };
  // ImageCount counts the lines of pdfimages -list after its two heading lines, so a refused logo
  // must leave no image object at all, while the page still passes qpdf and keeps its totals.
  const Case cases[] = {
      {"png", kPng, 1},
      {"jpeg", jpeg, 1},
      {"none", "", 0},
      {"png header only", "\x89PNG\r\n\x1a\nnot really", 0},
      {"cut jpeg", jpeg.substr(0, jpeg.size() / 2), 0},
      {"text", "C:\\Logos\\empresa.bmp", 0},
  };
  for (const Case& c : cases) {
    // A default document with only the logo set, so rendering must also work with an empty header
    // and no items.
    QuoteDocument document;
    document.header.logo = c.logo;
    testpdf::PdfFile pdf(RenderQuotePdf(document));
    EXPECT_EQ(pdf.Check().status, 0) << c.name;
    EXPECT_EQ(pdf.ImageCount(), c.images) << c.name;
    EXPECT_THAT(pdf.Text(), HasSubstr("Total geral:")) << c.name;
  }
}

TEST(RenderQuotePdfTest, LongItemListsPaginateWithHeaderAndFooterOnEveryPage) {
  // 40 items are enough to force at least two pages.
  testpdf::PdfFile pdf(RenderQuotePdf(Quote(40)));
  EXPECT_EQ(pdf.Check().status, 0);
  const int pages = pdf.PageCount();
  ASSERT_GE(pages, 2);
  std::string all;
  for (int page = 1; page <= pages; ++page) {
    std::string text = pdf.Text(page);
    all += text;
    EXPECT_THAT(text, HasSubstr("Prod. Original")) << page;
    EXPECT_THAT(text, HasSubstr("Vl. Unitário")) << page;
    EXPECT_THAT(text, HasSubstr("13/12/2026 09:41:07")) << page;
    EXPECT_THAT(text, HasSubstr("Página " + std::to_string(page))) << page;
    // The report title appears on page 1 only, while the column headings and footer repeat on
    // every page.
    EXPECT_EQ(text.find("RELATÓRIO DE COTAÇÃO") != std::string::npos, page == 1) << page;
  }
  for (int i = 1; i <= 40; ++i)
    EXPECT_THAT(all, HasSubstr("Item número " + std::to_string(i) + " "));
  EXPECT_THAT(pdf.Text(pages), HasSubstr("Item número 40 "));
  EXPECT_THAT(pdf.Text(pages), HasSubstr("Total geral:"));
  // The totals come once, on the last page after the last item.
  EXPECT_THAT(pdf.Text(1), Not(HasSubstr("Total geral:")));
}

}  // namespace
}  // namespace report
