/*
 * Renders a QuoteDocument to PDF bytes with libHaru. QuoteWriter creates the document, loads two
 * Helvetica fonts and the optional logo, then draws with a running baseline y_ that moves down
 * from the top margin. NewPage draws the footer, the title band on page one and the column header.
 * Every item and the summary call EnsureRoom first. A C callback records writer errors in errors_,
 * and Check turns them into report::Error at fixed points. All text passes through Utf8ToWinAnsi
 * before it is measured or drawn.
 */
#include "report/quote_document.h"

#include <hpdf.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "report/picture.h"
#include "text/number_text.h"
#include "text/utf8.h"

namespace report {
namespace {

// Page geometry in points.
constexpr float kMillimetre = 72.0f / 25.4f;
// 10 mm is about 28.35 points, at 72 points and 25.4 mm to the inch.
constexpr float kMargin = 10 * kMillimetre;
constexpr float kRowHeight = 12;     // title and summary lines
constexpr float kItemHeight = 16;    // item lines, about 5.6 mm
constexpr float kFooterHeight = 20;  // the page footer band above the bottom margin

enum class Align { kLeft, kCentre, kRight };

// A column of the item table: caption, left edge and width (relative to the left margin).
struct Column {
  const char* caption;
  float x;
  float width;
  Align align;
};
// Each column begins 2 points after the previous one ends; the last ends 538 points from the left
// margin, within A4's 595-point width less two margins.
constexpr Column kColumns[] = {
    {"Produto", 0, 68, Align::kLeft},         {"Prod. Original", 70, 78, Align::kLeft},
    {"Descrição", 150, 188, Align::kLeft},    {"Qtde", 340, 44, Align::kCentre},
    {"Vl. Unitário", 386, 74, Align::kRight}, {"Vl. Total", 462, 76, Align::kRight},
};

// One caption and value of the customer block.
struct Field {
  const char* caption;
  // A pointer to member lets one table choose the header string each caption shows, read as
  // document_.header.*value.
  std::string QuoteHeader::*value;
};
// Rows of the customer block: one field across, or two side by side.
struct FieldRow {
  Field left;
  std::optional<Field> right;
};
// A row without a right field spans the whole content width; the others split it into two equal
// halves.
const FieldRow kCustomerRows[] = {
    {{"Cliente:", &QuoteHeader::nome_cliente}, std::nullopt},
    {{"RG/IE:", &QuoteHeader::rg}, Field{"CPF/CNPJ:", &QuoteHeader::cpf}},
    {{"Endereço:", &QuoteHeader::ds_endereco}, Field{"Número:", &QuoteHeader::nr_endereco}},
    {{"Bairro:", &QuoteHeader::bairro}, Field{"Cidade:", &QuoteHeader::cidade}},
    {{"UF:", &QuoteHeader::estado}, Field{"E-mail:", &QuoteHeader::email}},
    {{"Telefone:", &QuoteHeader::telefone}, Field{"Celular:", &QuoteHeader::celular}},
};

// The writer reports errors through a C callback; it only records them here, and the C++ side
// turns the record into an exception after the call returns.
struct ErrorRecord {
  HPDF_STATUS error = HPDF_OK;
  HPDF_STATUS detail = 0;
};

// Only the first error is kept; later ones do not overwrite it.
void RecordError(HPDF_STATUS error, HPDF_STATUS detail, void* user_data) {
  auto* record = static_cast<ErrorRecord*>(user_data);
  if (record->error == HPDF_OK) {
    record->error = error;
    record->detail = detail;
  }
}

// HPDF_Free releases the document along with the pages, fonts and images it owns, so those handles
// are never freed on their own.
struct DocDeleter {
  void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
using DocPtr = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter>;

// Lays the document out page by page. One instance renders one document.
class QuoteWriter {
 public:
  explicit QuoteWriter(const QuoteDocument& document) : document_(document) {}

  std::string Render() {
    // errors_ is declared before pdf_, so it is destroyed after the document whose callback writes
    // into it.
    pdf_.reset(HPDF_New(&RecordError, &errors_));
    if (!pdf_) throw Error("PDF: cannot create the document");
    HPDF_SetCompressionMode(pdf_.get(), HPDF_COMP_ALL);
    // WinAnsiEncoding on the standard fonts is why every text goes through Utf8ToWinAnsi.
    regular_ = HPDF_GetFont(pdf_.get(), "Helvetica", "WinAnsiEncoding");
    bold_ = HPDF_GetFont(pdf_.get(), "Helvetica-Bold", "WinAnsiEncoding");
    // The font calls report failure only through the callback, so Check reads the record here.
    Check();
    LoadLogo();

    // NewPage must come first, because ItemBand and EnsureRoom need page_ and y_ set.
    NewPage();
    for (const QuoteItem& item : document_.items) ItemBand(item);
    SummaryBand();
    Check();
    return Save();
  }

 private:
  float Left() const { return kMargin; }
  float Right() const { return width_ - kMargin; }
  float Top() const { return height_ - kMargin; }
  float ContentBottom() const { return kMargin + kFooterHeight; }

  void Check() const {
    if (errors_.error != HPDF_OK) {
      char text[64];
      std::snprintf(text, sizeof text, "PDF: writer error 0x%04X (%u)",
                    static_cast<unsigned>(errors_.error), static_cast<unsigned>(errors_.detail));
      throw Error(text);
    }
  }

  // A logo that does not decode is dropped: the document matters more than the picture.
  void LoadLogo() {
    const std::string& bytes = document_.header.logo;
    if (auto png = DecodePng(bytes)) {
      logo_ = HPDF_LoadRawImageFromMem(pdf_.get(),
                                       reinterpret_cast<const HPDF_BYTE*>(png->pixels.data()),
                                       png->width, png->height, HPDF_CS_DEVICE_RGB, 8);
    } else if (IsSoundJpeg(bytes)) {
      logo_ =
          HPDF_LoadJpegImageFromMem(pdf_.get(), reinterpret_cast<const HPDF_BYTE*>(bytes.data()),
                                    static_cast<HPDF_UINT>(bytes.size()));
    }
    // A null image or an error during loading drops the logo; clearing the error in both the
    // document and errors_ keeps the next Check from failing the whole render.
    if (!logo_ || errors_.error != HPDF_OK) {
      logo_ = nullptr;
      HPDF_ResetError(pdf_.get());
      errors_ = {};
    }
  }

  // Starts a page: footer first (its number is known now), then the title band on the first
  // page, then the page header.
  void NewPage() {
    page_ = HPDF_AddPage(pdf_.get());
    HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    Check();
    // Read back after sizing; A4 portrait is about 595 by 842 points, and all edges derive from
    // these.
    width_ = HPDF_Page_GetWidth(page_);
    height_ = HPDF_Page_GetHeight(page_);
    ++page_number_;
    // The footer sits at fixed heights above the bottom margin and does not use y_, so it can be
    // drawn before anything else on the page.
    PageFooterBand();
    y_ = Top();
    if (page_number_ == 1) TitleBand();
    PageHeaderBand();
  }

  // Moves to a new page when `height` does not fit above the page footer.
  void EnsureRoom(float height) {
    // y_ is the top of the free space; with y_ at 60 and an item of 16, 44 falls below
    // ContentBottom (about 48.35), so a new page starts.
    if (y_ - height < ContentBottom()) NewPage();
  }

  void TitleBand() {
    const QuoteHeader& h = document_.header;
    Text(Left(), y_ - 14, Right() - Left(), Align::kCentre, "RELATÓRIO DE COTAÇÃO", bold_, 14);
    y_ -= 24;

    // Company block: logo on the left, the texts beside it.
    constexpr float kLogoWidth = 90, kLogoHeight = 48, kQuoteWidth = 110;
    float text_x = Left();
    if (logo_) {
      float w = HPDF_Image_GetWidth(logo_), hgt = HPDF_Image_GetHeight(logo_);
      // Fits the logo inside 90 by 48 points and keeps its aspect ratio; a 300 by 100 image scales
      // by min(0.3, 0.48) = 0.3 to 90 by 30, drawn top-aligned.
      float scale = std::min(kLogoWidth / w, kLogoHeight / hgt);
      HPDF_Page_DrawImage(page_, logo_, Left(), y_ - hgt * scale, w * scale, hgt * scale);
      // The texts move right by the full box width, not the scaled logo's width, so they start at
      // the same place for every logo.
      text_x += kLogoWidth + 8;
    }
    float text_width = Right() - kQuoteWidth - 8 - text_x;
    Text(text_x, y_ - 10, text_width, Align::kLeft, h.nome_empresa, bold_, 10);
    Text(text_x, y_ - 23, text_width, Align::kLeft, h.endereco_empresa, regular_, 8);
    Text(text_x, y_ - 35, text_width, Align::kLeft, h.dados_empresa, regular_, 8);

    // Quote block, centred in its column.
    float quote_x = Right() - kQuoteWidth;
    Text(quote_x, y_ - 10, kQuoteWidth, Align::kCentre, "Cotação", bold_, 10);
    Text(quote_x, y_ - 26, kQuoteWidth, Align::kCentre, h.cd_cotacao, bold_, 12);
    Text(quote_x, y_ - 40, kQuoteWidth, Align::kCentre, h.dt_cotacao, regular_, 9);
    // The company block always takes 56 points, with or without a logo.
    y_ -= kLogoHeight + 8;

    // Customer block.
    const float half = (Right() - Left()) / 2;
    for (const FieldRow& row : kCustomerRows) {
      CaptionedValue(Left(), row.right ? half : Right() - Left(), row.left);
      if (row.right) CaptionedValue(Left() + half, half, *row.right);
      y_ -= kRowHeight;
    }
    y_ -= 6;
  }

  // The caption gets a fixed 52-point box; the value takes what is left of the field less a
  // 4-point gap, and Text cuts it when it does not fit.
  void CaptionedValue(float x, float width, const Field& field) {
    constexpr float kCaptionWidth = 52;
    Text(x, y_ - 9, kCaptionWidth, Align::kLeft, field.caption, bold_, 8);
    Text(x + kCaptionWidth, y_ - 9, width - kCaptionWidth - 4, Align::kLeft,
         document_.header.*field.value, regular_, 8);
  }

  // Runs on every page: after the title band on page one and straight after the footer on later
  // pages.
  void PageHeaderBand() {
    y_ -= 2;
    Rule(y_, 2);
    y_ -= 3;
    for (const Column& column : kColumns) {
      Text(Left() + column.x, y_ - 9, column.width, column.align, column.caption, bold_, 8);
    }
    y_ -= kRowHeight + 3;
    // A thin rule 2 points above the new y_ separates the captions from the first item.
    Rule(y_ + 2, 0.5f);
  }

  void ItemBand(const QuoteItem& item) {
    // Each item is one fixed-height line; long texts are cut to their column and never wrapped.
    EnsureRoom(kItemHeight);
    const std::string cells[] = {
        item.cd_produto, item.cd_produto_original,         item.no_produto,
        item.quantidade, Currency(item.vl_unitario_acres), Currency(item.vl_total_liquido)};
    for (size_t i = 0; i < std::size(kColumns); ++i) {
      const Column& column = kColumns[i];
      Text(Left() + column.x, y_ - 11, column.width, column.align, cells[i], regular_, 9);
    }
    y_ -= kItemHeight;
  }

  void SummaryBand() {
    const QuoteHeader& h = document_.header;
    // Item totals are summed here, with absent values counted as zero; freight, discounts and the
    // grand total come from the header as stored.
    double total = 0, ipi = 0, icms_sub = 0;
    for (const QuoteItem& item : document_.items) {
      total += item.vl_total_liquido.value_or(0);
      ipi += item.vl_ipi.value_or(0);
      icms_sub += item.vl_icms_sub.value_or(0);
    }
    struct Line {
      const char* caption;
      std::string value;
      Align align;
    };
    const Line lines[] = {
        {"Valor total:", text::CurrencyText(total), Align::kRight},
        {"Valor frete:", Currency(h.vl_frete), Align::kRight},
        {"Descontos:", Currency(h.vl_total_desconto), Align::kRight},
        {"Total geral:", Currency(h.valor_total_proposta), Align::kRight},
        {"Total de IPI:", text::CurrencyText(ipi), Align::kRight},
        {"Total de ICMS de subst.", text::CurrencyText(icms_sub), Align::kRight},
        {"Forma de pagamento:", h.descricao, Align::kLeft},
        {"Tipo de pagamento:", h.ds_tipo_pagto, Align::kLeft},
    };
    constexpr float kValueWidth = 130, kCaptionWidth = 150;
    // The summary stays together: 8 lines of 12 points plus 8 is 104 points, and it moves whole to
    // a new page when that does not fit above the footer.
    EnsureRoom(std::size(lines) * kRowHeight + 8);
    y_ -= 6;
    const float value_x = Right() - kValueWidth;
    for (const Line& line : lines) {
      // The caption box ends 6 points before the value column, with right-aligned text against it.
      Text(value_x - 6 - kCaptionWidth, y_ - 9, kCaptionWidth, Align::kRight, line.caption, bold_,
           8);
      Text(value_x, y_ - 9, kValueWidth, line.align, line.value, regular_, 8);
      y_ -= kRowHeight;
    }
  }

  void PageFooterBand() {
    // The rule lies 14 points above the bottom margin and the footer text baseline 4 points above
    // it, below ContentBottom, so bands never overlap it.
    Rule(kMargin + kFooterHeight - 6, 0.5f);
    const float width = Right() - Left();
    Text(Left(), kMargin + 4, width / 2, Align::kLeft, document_.printed_at, regular_, 8);
    Text(Left() + width / 2, kMargin + 4, width / 2, Align::kRight,
         "Página " + std::to_string(page_number_), regular_, 8);
  }

  void Rule(float y, float thickness) {
    HPDF_Page_SetLineWidth(page_, thickness);
    HPDF_Page_MoveTo(page_, Left(), y);
    HPDF_Page_LineTo(page_, Right(), y);
    HPDF_Page_Stroke(page_);
  }

  // Draws UTF-8 `text` in the box [x, x + width] on `baseline`, cut to fit the box.
  void Text(float x, float baseline, float width, Align align, std::string_view text,
            HPDF_Font font, float size) {
    // Converting first means measuring and drawing both see the same WinAnsi bytes, one byte per
    // character.
    std::string encoded = Utf8ToWinAnsi(text);
    if (encoded.empty()) return;
    HPDF_REAL fitted_width = 0;
    // MeasureText returns how many bytes fit in `width` at this size; with word wrap off the text
    // is cut at that count, possibly mid-word.
    encoded.resize(HPDF_Font_MeasureText(font, reinterpret_cast<const HPDF_BYTE*>(encoded.data()),
                                         static_cast<HPDF_UINT>(encoded.size()), width, size, 0, 0,
                                         HPDF_FALSE, &fitted_width));
    // Nothing fits, for example when the box is narrower than the first character.
    if (encoded.empty()) return;
    const float text_width = Width(font, size, encoded);
    float left = x;
    // Centring a 40-point text in a 100-point box starts it 30 points in; right alignment starts
    // it 60 points in.
    if (align == Align::kCentre) left = x + (width - text_width) / 2;
    if (align == Align::kRight) left = x + width - text_width;
    HPDF_Page_BeginText(page_);
    HPDF_Page_SetFontAndSize(page_, font, size);
    HPDF_Page_TextOut(page_, left, baseline, encoded.c_str());
    HPDF_Page_EndText(page_);
  }

  static float Width(HPDF_Font font, float size, const std::string& encoded) {
    if (encoded.empty()) return 0;
    HPDF_TextWidth measure =
        HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(encoded.data()),
                            static_cast<HPDF_UINT>(encoded.size()));
    // Widths come in thousandths of the font size, so a measured 5000 at size 8 is 40 points.
    return static_cast<float>(measure.width) * size / 1000.0f;
  }

  static std::string Currency(const Money& value) {
    return value ? text::CurrencyText(*value) : std::string();
  }

  std::string Save() {
    // The PDF is written to the document's memory stream, whose size then sets the buffer size.
    HPDF_SaveToStream(pdf_.get());
    Check();
    std::string bytes(HPDF_GetStreamSize(pdf_.get()), '\0');
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    HPDF_ReadFromStream(pdf_.get(), reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
    // Shrinks to the count actually read.
    bytes.resize(size);
    // Reading to the end reports HPDF_STREAM_EOF, which is no failure.
    if (errors_.error == HPDF_STREAM_EOF) errors_ = {};
    Check();
    return bytes;
  }

  const QuoteDocument& document_;
  ErrorRecord errors_;
  DocPtr pdf_;
  HPDF_Font regular_ = nullptr;
  HPDF_Font bold_ = nullptr;
  HPDF_Image logo_ = nullptr;
  HPDF_Page page_ = nullptr;
  float width_ = 0;
  float height_ = 0;
  float y_ = 0;
  int page_number_ = 0;
};

// Code points 0x80-0x9F of Windows-1252 and the characters they stand for.
struct Cp1252Extra {
  char32_t code_point;
  unsigned char byte;
};
// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no entry, so no character is mapped to them.
constexpr Cp1252Extra kCp1252Extras[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

// Controls below 0x20 become spaces; 0xA0-0xFF keep their value because Latin-1 and Windows-1252
// agree there, so U+00E7 becomes byte 0xE7 while U+20AC becomes 0x80 through the table; 0x7F,
// 0x80-0x9F and everything unlisted become '?'.
char ToWinAnsi(char32_t cp) {
  if (cp < 0x20) return ' ';  // line breaks and tabs print as spaces
  if (cp < 0x7F || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (const Cp1252Extra& extra : kCp1252Extras) {
    if (extra.code_point == cp) return static_cast<char>(extra.byte);
  }
  return '?';
}

}  // namespace

// A fresh QuoteWriter per call, so no layout state carries over between documents.
std::string RenderQuotePdf(const QuoteDocument& document) { return QuoteWriter(document).Render(); }

std::string Utf8ToWinAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const text::Utf8Char c = text::DecodeUtf8(utf8, i);
    // An invalid sequence yields one '?', and decoding moves on by the length DecodeUtf8 reports.
    out += c.valid ? ToWinAnsi(c.code_point) : '?';
    i += c.length;
  }
  return out;
}

}  // namespace report
