/*
 * Parses the tokens of one Oracle statement into a Statement tree by recursive descent. Parser
 * keeps a cursor into the token vector, which must end with its kEnd token. Every error is thrown
 * as a ParseError, and Parse catches it and turns it into a positioned Error. Expression
 * precedence runs OR, AND, NOT, comparison, additive (+ - ||), multiplicative, unary, primary.
 * DepthGuard and CountChain bound how deep the resulting trees can grow. Forms with an Oracle
 * equivalent fail with OraMessage texts, and unsupported syntax fails with plain English messages.
 */
#include "sql/parser.h"

#include <charconv>
#include <set>
#include <string>

#include "sql/oracle_messages.h"

namespace sql {
namespace {

// INTEGER, INT and SMALLINT are NUMBER(38): whole numbers, a value rounded to none.
constexpr int kIntegerPrecision = 38;
// Only these three names count. A column or CAST of such a type written without a size gets
// precision kIntegerPrecision and scale 0, as NUMBER(38) would.
bool IsIntegerType(std::string_view name) {
  return name == "INTEGER" || name == "INT" || name == "SMALLINT";
}

// Carries the byte offset of the offending token and a message without a position; Parse adds the
// position.
struct ParseError {
  size_t offset;
  std::string message;
};

// Words that end an expression or a FROM item and therefore never serve as an alias.
const std::set<std::string, std::less<>>& Reserved() {
  // std::less<> lets lookups compare without building another string. Quoted identifiers never
  // reach this check, so "FROM" written in double quotes can serve as an alias or a name.
  static const std::set<std::string, std::less<>> words = {
      "FROM",    "WHERE",    "GROUP", "HAVING", "ORDER",  "UNION",   "MINUS",  "INTERSECT",
      "ON",      "JOIN",     "INNER", "LEFT",   "RIGHT",  "FULL",    "CROSS",  "AND",
      "OR",      "NOT",      "IS",    "IN",     "LIKE",   "BETWEEN", "ASC",    "DESC",
      "THEN",    "WHEN",     "ELSE",  "END",    "SELECT", "SET",     "VALUES", "INTO",
      "CONNECT", "START",    "WITH",  "AS",     "BY",     "NULLS",   "ESCAPE", "USING",
      "NATURAL", "OUTER",    "FOR",   "FETCH",  "OFFSET", "LIMIT",   "OVER",   "PARTITION",
      "CASE",    "DISTINCT", "ALL",   "EXISTS", "PRIOR",  "NULL",    "WINDOW"};
  return words;
}

class Parser {
 public:
  explicit Parser(const std::vector<Token>& tokens) : tokens_(tokens) {}

  // Picks the statement form from its first token. After the statement one ';' may follow, and any
  // other token left raises ORA-00933. For example, 'SELECT A FROM T B C' fails at C because B was
  // already taken as T's alias.
  Statement ParseStatement() {
    Statement st;
    if (Peek().Is("SELECT") || Peek().Is("(") || Peek().Is("WITH")) {
      st.kind = StatementKind::kSelect;
      st.select = ParseQuery();
    } else if (Accept("INSERT")) {
      ParseInsert(st);
    } else if (Accept("UPDATE")) {
      ParseUpdate(st);
    } else if (Accept("DELETE")) {
      ParseDelete(st);
    } else if (Accept("CREATE")) {
      ParseCreate(st);
    } else {
      Fail(Peek().offset, OraMessage(Ora::k00900));
    }
    Accept(";");
    if (Peek().kind != TokenKind::kEnd) Fail(Peek().offset, OraMessage(Ora::k00933));
    return st;
  }

 private:
  // Counts nesting in queries, expressions, NOT, unary signs and primaries, and fails once
  // kMaxParseDepth is passed, so recursion stays bounded. The destructor gives the level back on
  // return and when an error unwinds through it.
  struct DepthGuard {
    explicit DepthGuard(Parser* p) : p(p) {
      if (++p->depth_ > kMaxParseDepth) p->Fail(p->Peek().offset, "statement nested too deeply");
    }
    ~DepthGuard() { --p->depth_; }
    Parser* p;
  };

  // Looking past the end returns the last token, which Tokenize makes kEnd. Callers can therefore
  // look several tokens ahead without a bounds check, provided tokens_ is not empty.
  const Token& Peek(size_t ahead = 0) const {
    size_t i = pos_ + ahead;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }
  // Never steps past the last token, so at the end of input it keeps returning the kEnd token.
  const Token& Next() {
    const Token& t = Peek();
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }
  // Matching goes through Token::Is, which takes only symbols and unquoted identifiers, so a
  // quoted word never counts as a keyword.
  bool Accept(std::string_view s) {
    if (Peek().Is(s)) {
      Next();
      return true;
    }
    return false;
  }
  [[noreturn]] void Fail(size_t offset, std::string message) {
    throw ParseError{offset, std::move(message)};
  }
  // On a mismatch the message names what was expected and what was found, e.g. "expected ) but
  // found 'X'".
  const Token& Expect(std::string_view s) {
    if (!Peek().Is(s)) {
      Fail(Peek().offset, "expected " + std::string(s) + Found());
    }
    return Next();
  }
  std::string Found() const {
    const Token& t = Peek();
    if (t.kind == TokenKind::kEnd) return " at end of statement";
    return " but found '" + t.text + "'";
  }
  // Reserved words are accepted too, because the caller has already decided that a name must come
  // next.
  const Token& ExpectIdentifier(std::string_view what) {
    if (Peek().kind != TokenKind::kIdentifier)
      Fail(Peek().offset, "expected " + std::string(what) + Found());
    return Next();
  }
  // A bare word is an alias only if it is quoted or not reserved. In 'SELECT A B FROM T', B is A's
  // alias, while FROM ends the item.
  bool IsAliasToken(const Token& t) const {
    return t.kind == TokenKind::kIdentifier && (t.quoted || !Reserved().count(t.text));
  }
  // A leading '-' is a separate token and is applied after parsing. The number text is parsed as
  // int64_t, and text that does not start with digits or that overflows is refused.
  int64_t ExpectInteger() {
    bool negative = Accept("-");
    const Token& t = Peek();
    int64_t v = 0;
    if (t.kind != TokenKind::kNumber ||
        std::from_chars(t.text.data(), t.text.data() + t.text.size(), v).ec != std::errc()) {
      Fail(t.offset, "expected an integer" + Found());
    }
    Next();
    return negative ? -v : v;
  }

  // ---- queries ----------------------------------------------------------------------------

  std::unique_ptr<Select> ParseQuery() {
    // Operands go into cores with the set operators between them in ops, so ops has one entry
    // fewer than cores. 'SELECT A FROM T UNION ALL SELECT B FROM U ORDER BY 1' gives two cores,
    // ops {kUnionAll} and one ORDER BY item for the whole result.
    DepthGuard guard(this);
    auto sel = std::make_unique<Select>();
    sel->offset = Peek().offset;
    if (Peek().Is("WITH")) Fail(Peek().offset, "WITH clauses are not supported");
    ParseQueryTerm(*sel);
    for (;;) {
      SetOp op;
      if (Accept("UNION")) {
        op = Accept("ALL") ? SetOp::kUnionAll : SetOp::kUnion;
      } else if (Accept("MINUS")) {
        op = SetOp::kMinus;
      } else if (Accept("INTERSECT")) {
        op = SetOp::kIntersect;
      } else {
        break;
      }
      sel->ops.push_back(op);
      ParseQueryTerm(*sel);
    }
    // Both words are needed; ORDER on its own is left for the caller.
    if (Peek().Is("ORDER") && Peek(1).Is("BY")) {
      Next();
      Next();
      sel->order_by = ParseOrderList();
    }
    return sel;
  }

  // One operand of a set operator: a block, or a parenthesized query (kept as an inline view
  // when it is more than one plain block).
  void ParseQueryTerm(Select& sel) {
    // A parenthesized single block without ORDER BY is unwrapped into the caller's cores.
    // Otherwise, as in '(SELECT A FROM T UNION SELECT A FROM U) MINUS ...', the inner query
    // becomes an inline view under a synthetic 'SELECT *' core placed at the '('.
    if (Peek().Is("(")) {
      size_t offset = Next().offset;
      auto inner = ParseQuery();
      Expect(")");
      if (inner->cores.size() == 1 && inner->order_by.empty()) {
        sel.cores.push_back(std::move(inner->cores.front()));
        return;
      }
      SelectCore core;
      core.offset = offset;
      SelectItem star;
      star.expr = MakeExpr(ExprKind::kStar, offset);
      core.items.push_back(std::move(star));
      FromItem from;
      from.subquery = std::move(inner);
      from.offset = offset;
      core.from.push_back(std::move(from));
      sel.cores.push_back(std::move(core));
      return;
    }
    sel.cores.push_back(ParseCore());
  }

  SelectCore ParseCore() {
    SelectCore core;
    core.offset = Expect("SELECT").offset;
    if (Accept("DISTINCT") || Accept("UNIQUE")) {
      core.distinct = true;
    } else {
      Accept("ALL");
    }
    do {
      core.items.push_back(ParseSelectItem());
    } while (Accept(","));
    // FROM is required, so a query with no FROM fails here with ORA-00923.
    if (!Peek().Is("FROM")) Fail(Peek().offset, OraMessage(Ora::k00923));
    Next();
    ParseFromList(core);
    if (Accept("WHERE")) core.where = ParseExpr();
    if (Peek().Is("CONNECT") || Peek().Is("START"))
      Fail(Peek().offset, "hierarchical queries are not supported");
    if (Peek().Is("GROUP")) {
      Next();
      Expect("BY");
      do {
        core.group_by.push_back(ParseExpr());
      } while (Accept(","));
    }
    if (Accept("HAVING")) core.having = ParseExpr();
    return core;
  }

  SelectItem ParseSelectItem() {
    SelectItem item;
    const Token& t = Peek();
    if (t.Is("*")) {
      item.expr = MakeExpr(ExprKind::kStar, Next().offset);
      return item;
    }
    // 'q.*' needs three tokens of lookahead: an identifier, '.' and '*'. All three are consumed,
    // and the qualifier is kept on the kStar node.
    if (t.kind == TokenKind::kIdentifier && Peek(1).Is(".") && Peek(2).Is("*")) {
      item.expr = MakeExpr(ExprKind::kStar, t.offset);
      item.expr->qualifier = t.text;
      Next();
      Next();
      Next();
      return item;
    }
    item.expr = ParseExpr();
    // After AS any identifier is taken, reserved or not; without AS, only a word that IsAliasToken
    // accepts becomes the alias.
    if (Accept("AS")) {
      const Token& a = ExpectIdentifier("an alias");
      item.alias = a.text;
      item.alias_quoted = a.quoted;
    } else if (IsAliasToken(Peek())) {
      const Token& a = Next();
      item.alias = a.text;
      item.alias_quoted = a.quoted;
    }
    return item;
  }

  // The first item and items after commas are kComma. JOIN or INNER JOIN gives kInner, LEFT
  // [OUTER] JOIN gives kLeft and CROSS JOIN gives kCross. Every join except CROSS must have an ON,
  // and the loop stops at the first token that starts neither a comma item nor a join.
  void ParseFromList(SelectCore& core) {
    core.from.push_back(ParseFromItem(JoinKind::kComma));
    for (;;) {
      if (Accept(",")) {
        core.from.push_back(ParseFromItem(JoinKind::kComma));
        continue;
      }
      JoinKind kind;
      size_t offset = Peek().offset;
      if (Peek().Is("JOIN") || Peek().Is("INNER")) {
        Accept("INNER");
        Expect("JOIN");
        kind = JoinKind::kInner;
      } else if (Peek().Is("LEFT")) {
        Next();
        Accept("OUTER");
        Expect("JOIN");
        kind = JoinKind::kLeft;
      } else if (Peek().Is("CROSS")) {
        Next();
        Expect("JOIN");
        kind = JoinKind::kCross;
      } else if (Peek().Is("RIGHT") || Peek().Is("FULL") || Peek().Is("NATURAL")) {
        Fail(offset, "RIGHT, FULL and NATURAL joins are not supported");
      } else {
        break;
      }
      FromItem item = ParseFromItem(kind);
      if (kind != JoinKind::kCross) {
        if (Peek().Is("USING")) Fail(Peek().offset, "JOIN ... USING is not supported");
        Expect("ON");
        item.on = ParseExpr();
      }
      core.from.push_back(std::move(item));
    }
  }

  // A subquery must start with SELECT or another '('. For schema.table only the table name is
  // kept, and an alias is taken only in the bare form IsAliasToken accepts.
  FromItem ParseFromItem(JoinKind join) {
    FromItem item;
    item.join = join;
    item.offset = Peek().offset;
    if (Accept("(")) {
      if (!Peek().Is("SELECT") && !Peek().Is("("))
        Fail(Peek().offset, "expected a subquery" + Found());
      item.subquery = ParseQuery();
      Expect(")");
    } else {
      const Token& t = ExpectIdentifier("a table name");
      item.table = t.text;
      if (Accept(".")) item.table = ExpectIdentifier("a table name").text;  // schema.table
    }
    if (IsAliasToken(Peek())) item.alias = Next().text;
    return item;
  }

  // dir changes only on DESC, and nulls_first is set only when NULLS FIRST or NULLS LAST is
  // written. Otherwise OrderItem keeps its default values.
  std::vector<OrderItem> ParseOrderList() {
    std::vector<OrderItem> items;
    do {
      OrderItem o;
      o.expr = ParseExpr();
      if (Accept("DESC")) {
        o.dir = SortDir::kDesc;
      } else {
        Accept("ASC");
      }
      if (Accept("NULLS")) {
        if (Accept("FIRST")) {
          o.nulls_first = true;
        } else {
          Expect("LAST");
          o.nulls_first = false;
        }
      }
      items.push_back(std::move(o));
    } while (Accept(","));
    return items;
  }

  // ---- expressions ------------------------------------------------------------------------

  ExprPtr ParseExpr() {
    // Every nested expression, such as each argument or parenthesized operand, enters here, so
    // depth_ follows the nesting of the text.
    DepthGuard guard(this);
    return ParseOr();
  }

  // Builds one n-ary node rather than a chain: 'A OR B OR C' gives kOr with three args, from A's
  // offset to C's end. ParseAnd works the same way.
  ExprPtr ParseOr() {
    ExprPtr left = ParseAnd();
    if (!Peek().Is("OR")) return left;
    auto e = MakeExpr(ExprKind::kOr, left->offset);
    e->args.push_back(std::move(left));
    while (Accept("OR")) e->args.push_back(ParseAnd());
    e->end = e->args.back()->end;
    return e;
  }

  ExprPtr ParseAnd() {
    ExprPtr left = ParseNot();
    if (!Peek().Is("AND")) return left;
    auto e = MakeExpr(ExprKind::kAnd, left->offset);
    e->args.push_back(std::move(left));
    while (Accept("AND")) e->args.push_back(ParseNot());
    e->end = e->args.back()->end;
    return e;
  }

  ExprPtr ParseNot() {
    if (Peek().Is("NOT")) {
      DepthGuard guard(this);
      auto e = MakeExpr(ExprKind::kNot, Next().offset);
      e->args.push_back(ParseNot());
      e->end = e->args.back()->end;
      return e;
    }
    return ParseComparison();
  }

  // Takes at most one operator, so in 'A = B = C' the second '=' is left for the caller. The
  // operands are additive expressions, so the AND in 'BETWEEN x AND y' is consumed here before
  // ParseAnd can see it.
  ExprPtr ParseComparison() {
    ExprPtr left = ParseAdditive();
    const Token& t = Peek();
    if (t.kind == TokenKind::kSymbol && (t.text == "=" || t.text == "<>" || t.text == "<" ||
                                         t.text == "<=" || t.text == ">" || t.text == ">=")) {
      auto e = MakeExpr(ExprKind::kCompare, left->offset);
      e->op = Next().text;
      if (Peek().Is("ANY") || Peek().Is("ALL") || Peek().Is("SOME")) {
        Fail(Peek().offset, "comparisons with ANY/ALL are not supported");
      }
      e->args.push_back(std::move(left));
      e->args.push_back(ParseAdditive());
      e->end = e->args.back()->end;
      return e;
    }
    if (Peek().Is("IS")) {
      Next();
      auto e = MakeExpr(ExprKind::kIsNull, left->offset);
      e->negated = Accept("NOT");
      e->end = Expect("NULL").offset + 4;
      e->args.push_back(std::move(left));
      return e;
    }
    bool negated = false;
    // NOT is taken here only when IN, LIKE or BETWEEN follows it; otherwise it is left for the
    // caller.
    if (Peek().Is("NOT") && (Peek(1).Is("IN") || Peek(1).Is("LIKE") || Peek(1).Is("BETWEEN"))) {
      Next();
      negated = true;
    }
    if (Accept("BETWEEN")) {
      auto e = MakeExpr(ExprKind::kBetween, left->offset);
      e->negated = negated;
      e->args.push_back(std::move(left));
      e->args.push_back(ParseAdditive());
      Expect("AND");
      e->args.push_back(ParseAdditive());
      e->end = e->args.back()->end;
      return e;
    }
    if (Accept("LIKE")) {
      auto e = MakeExpr(ExprKind::kLike, left->offset);
      e->negated = negated;
      e->args.push_back(std::move(left));
      e->args.push_back(ParseAdditive());
      if (Accept("ESCAPE")) e->args.push_back(ParseAdditive());
      e->end = e->args.back()->end;
      return e;
    }
    if (Accept("IN")) {
      Expect("(");
      ExprPtr e;
      // Only '(SELECT' makes an IN subquery. Anything else, including a query inside a second pair
      // of parentheses, is read as a list of expressions.
      if (Peek().Is("SELECT")) {
        e = MakeExpr(ExprKind::kInSelect, left->offset);
        e->args.push_back(std::move(left));
        e->subquery = ParseQuery();
      } else {
        e = MakeExpr(ExprKind::kInList, left->offset);
        e->args.push_back(std::move(left));
        do {
          e->args.push_back(ParseExpr());
        } while (Accept(","));
      }
      e->negated = negated;
      e->end = Expect(")").offset + 1;
      return e;
    }
    return left;
  }

  // Operator chains build left-deep trees without recursing here; their length still counts
  // against the depth the later passes recurse to.
  void CountChain(int& chain) {
    // chain counts the operators of one ParseAdditive or ParseMultiplicative loop. Together with
    // depth_ it may reach five times kMaxParseDepth, which bounds the left-deep trees those loops
    // build.
    if (++chain + depth_ > kMaxParseDepth * 5) Fail(Peek().offset, "statement nested too deeply");
  }

  // Left associative: 'A - B || C' gives ((A - B) || C), because '||' shares a level with '+' and
  // '-'.
  ExprPtr ParseAdditive() {
    ExprPtr left = ParseMultiplicative();
    int chain = 0;
    for (;;) {
      const Token& t = Peek();
      if (!(t.Is("+") || t.Is("-") || t.Is("||"))) return left;
      CountChain(chain);
      auto e = MakeExpr(ExprKind::kBinary, left->offset);
      e->op = Next().text;
      e->args.push_back(std::move(left));
      e->args.push_back(ParseMultiplicative());
      e->end = e->args.back()->end;
      left = std::move(e);
    }
  }

  ExprPtr ParseMultiplicative() {
    ExprPtr left = ParseUnary();
    int chain = 0;
    for (;;) {
      const Token& t = Peek();
      if (!(t.Is("*") || t.Is("/"))) return left;
      CountChain(chain);
      auto e = MakeExpr(ExprKind::kBinary, left->offset);
      e->op = Next().text;
      e->args.push_back(std::move(left));
      e->args.push_back(ParseUnary());
      e->end = e->args.back()->end;
      left = std::move(e);
    }
  }

  ExprPtr ParseUnary() {
    if (Peek().Is("-") || Peek().Is("+")) {
      DepthGuard guard(this);
      auto e = MakeExpr(ExprKind::kUnary, Peek().offset);
      e->op = Next().text;
      e->args.push_back(ParseUnary());
      e->end = e->args.back()->end;
      return e;
    }
    return ParsePrimary();
  }

  // A Token stores only its start offset, so the end is rebuilt from its text. A string's text
  // lost its outer quotes and had doubled quotes collapsed, so two quotes plus one per inner quote
  // are added back. 'It''s' has the text It's (4 bytes), plus 2, plus 1, giving 7. A bind adds its
  // ':', and a quoted identifier adds its two double quotes.
  static size_t TokenEnd(const Token& t) {
    switch (t.kind) {
      case TokenKind::kString: {
        size_t quotes = 2;
        for (char c : t.text) quotes += c == '\'';
        return t.offset + t.text.size() + quotes;
      }
      case TokenKind::kBind:
        return t.offset + t.text.size() + 1;
      case TokenKind::kIdentifier:
        return t.offset + t.text.size() + (t.quoted ? 2 : 0);
      default:
        return t.offset + t.text.size();
    }
  }

  // Literals keep literal_index and param_number from the lexer, so the printed statement refers
  // to the same lifted literal as the shape does.
  ExprPtr ParsePrimary() {
    DepthGuard guard(this);
    const Token& t = Peek();
    switch (t.kind) {
      case TokenKind::kNumber:
      case TokenKind::kString: {
        auto e = MakeExpr(t.kind == TokenKind::kNumber ? ExprKind::kNumber : ExprKind::kString,
                          t.offset);
        e->text = t.text;
        e->literal_index = t.literal_index;
        e->param_number = t.param_number;
        e->end = TokenEnd(t);
        Next();
        return e;
      }
      case TokenKind::kBind: {
        auto e = MakeExpr(ExprKind::kBind, t.offset);
        e->name = t.text;
        e->param_number = t.param_number;
        e->end = TokenEnd(t);
        Next();
        return e;
      }
      case TokenKind::kEnd:
        Fail(t.offset, OraMessage(Ora::k00936));
      case TokenKind::kSymbol:
        if (t.Is("(")) {
          size_t offset = Next().offset;
          if (Peek().Is("SELECT")) {
            auto e = MakeExpr(ExprKind::kSubquery, offset);
            e->subquery = ParseQuery();
            e->end = Expect(")").offset + 1;
            return e;
          }
          ExprPtr inner = ParseExpr();
          if (Peek().Is(",")) Fail(Peek().offset, "expression lists are not supported here");
          // A parenthesized expression is returned as itself, with offset and end widened to cover
          // the parentheses; no node is made for them.
          inner->offset = offset;
          inner->end = Expect(")").offset + 1;
          return inner;
        }
        Fail(t.offset, OraMessage(Ora::k00936));
      case TokenKind::kIdentifier:
        break;
    }
    // Keywords are recognized only when unquoted, so "NULL" or "ROWNUM" in double quotes is an
    // ordinary name.
    if (!t.quoted) {
      if (t.Is("NULL")) {
        auto e = MakeExpr(ExprKind::kNull, t.offset);
        e->end = TokenEnd(Next());
        return e;
      }
      if (t.Is("CASE")) return ParseCase();
      if (t.Is("EXISTS")) {
        auto e = MakeExpr(ExprKind::kExists, Next().offset);
        Expect("(");
        e->subquery = ParseQuery();
        e->end = Expect(")").offset + 1;
        return e;
      }
      // DATE 'YYYY-MM-DD' is TO_DATE of that text by that mask.
      if (t.Is("DATE") && Peek(1).kind == TokenKind::kString) {
        auto e = MakeExpr(ExprKind::kFunction, t.offset);
        e->name = "TO_DATE";
        Next();
        e->args.push_back(ParsePrimary());
        auto mask = MakeExpr(ExprKind::kString, e->args[0]->offset);
        mask->text = "YYYY-MM-DD";
        e->args.push_back(std::move(mask));
        e->end = e->args[0]->end;
        return e;
      }
      // SYSTIMESTAMP and CURRENT_DATE are read as SYSDATE: the ERP's columns are DATEs, to the
      // second, and its sessions run in the server's time zone.
      if ((t.Is("SYSDATE") || t.Is("SYSTIMESTAMP") || t.Is("CURRENT_DATE")) && !Peek(1).Is("(")) {
        auto e = MakeExpr(ExprKind::kSysdate, t.offset);
        e->end = TokenEnd(Next());
        return e;
      }
      // USER followed by '(' or '.' is read as a name, as in USER.T. On its own it becomes a call
      // with no arguments.
      if (t.Is("USER") && !Peek(1).Is("(") && !Peek(1).Is(".")) {
        auto e = MakeExpr(ExprKind::kFunction, t.offset);
        e->name = "USER";
        e->end = TokenEnd(Next());
        return e;
      }
      if (t.Is("ROWNUM")) {
        auto e = MakeExpr(ExprKind::kRownum, t.offset);
        e->end = TokenEnd(Next());
        return e;
      }
      // Other reserved words cannot start an operand and raise ORA-00936. LEFT and RIGHT are let
      // through, so they can still be read as names or calls.
      if (Reserved().count(t.text) && !t.Is("LEFT") && !t.Is("RIGHT")) {
        Fail(t.offset, OraMessage(Ora::k00936));
      }
    }
    // Up to three dotted parts are read. With three, the first part is dropped and the middle one
    // becomes the qualifier, so S.T.C gives qualifier T and name C. quoted reflects the last part
    // only.
    const Token& first = Next();
    std::string qualifier;
    std::string name = first.text;
    bool quoted = first.quoted;
    if (Peek().Is(".")) {
      Next();
      const Token& second = ExpectIdentifier("a name after '.'");
      qualifier = name;
      name = second.text;
      quoted = second.quoted;
      if (Peek().Is(".")) {  // SCHEMA.TABLE.COLUMN or SCHEMA.PACKAGE.FUNCTION: drop the schema
        Next();
        const Token& third = ExpectIdentifier("a name after '.'");
        qualifier = name;
        name = third.text;
        quoted = third.quoted;
      }
    }
    if (Peek().Is("(")) return ParseCall(first.offset, std::move(qualifier), std::move(name));
    auto e = MakeExpr(ExprKind::kColumn, first.offset);
    e->qualifier = std::move(qualifier);
    e->name = std::move(name);
    e->quoted = quoted;
    e->end = TokenEnd(tokens_[pos_ - 1]);
    // The lexer gives '(+)' as one symbol. The mark is taken only right after a column name and
    // sets outer_mark.
    if (Peek().Is("(+)")) {
      e->outer_mark = true;
      e->end = TokenEnd(Next());
    }
    return e;
  }

  // EXTRACT(field FROM date): the field becomes a first text argument. CAST(x AS type[(n[,s])]):
  // the type's name goes to `text`, its size and scale to `cast_size` and `cast_scale`.
  ExprPtr ParseKeywordCall(size_t offset, std::string name) {
    auto e = MakeExpr(ExprKind::kFunction, offset);
    e->name = std::move(name);
    Expect("(");
    if (e->name == "EXTRACT") {
      const Token& field = ExpectIdentifier("a date field");
      auto f = MakeExpr(ExprKind::kString, field.offset);
      f->text = field.text;
      for (char& c : f->text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      e->args.push_back(std::move(f));
      Expect("FROM");
      e->args.push_back(ParseExpr());
    } else {
      e->args.push_back(ParseExpr());
      Expect("AS");
      e->text = ExpectIdentifier("a type name").text;
      for (char& c : e->text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // 'CAST(X AS VARCHAR2(10 CHAR))' gives text VARCHAR2 and cast_size 10; a BYTE or CHAR
      // qualifier is accepted and dropped.
      if (Accept("(")) {
        e->cast_size = static_cast<int>(ExpectInteger());
        if (Accept(",")) e->cast_scale = static_cast<int>(ExpectInteger());
        if (!Accept("BYTE")) Accept("CHAR");
        Expect(")");
      } else if (IsIntegerType(e->text)) {
        e->cast_size = kIntegerPrecision;
        e->cast_scale = 0;
      }
    }
    e->end = Expect(")").offset + 1;
    return e;
  }

  ExprPtr ParseCall(size_t offset, std::string qualifier, std::string name) {
    if (qualifier.empty() && (name == "EXTRACT" || name == "CAST")) {
      return ParseKeywordCall(offset, std::move(name));
    }
    auto e = MakeExpr(ExprKind::kFunction, offset);
    e->qualifier = std::move(qualifier);
    e->name = std::move(name);
    Expect("(");
    if (!Peek().Is(")")) {
      if (Peek().Is("*")) {
        e->args.push_back(MakeExpr(ExprKind::kStarArg, Next().offset));
        e->arg_names.emplace_back();
      } else {
        if (Accept("DISTINCT")) {
          e->distinct = true;
        } else {
          Accept("ALL");
        }
        do {
          std::string arg_name;
          // arg_names runs parallel to args and is empty for positional arguments. 'F(A, B => 1)'
          // gives args [A, 1] and arg_names ["", "B"]. A positional argument after a named one
          // fails.
          if (Peek().kind == TokenKind::kIdentifier && Peek(1).Is("=>")) {
            arg_name = Next().text;
            Next();
          } else if (!e->arg_names.empty() && !e->arg_names.back().empty()) {
            Fail(Peek().offset, "a positional argument cannot follow a named one");
          }
          e->args.push_back(ParseExpr());
          e->arg_names.push_back(std::move(arg_name));
        } while (Accept(","));
      }
    }
    e->end = Expect(")").offset + 1;
    bool any_named = false;
    for (auto& n : e->arg_names) any_named |= !n.empty();
    if (!any_named) e->arg_names.clear();
    if (Peek().Is("OVER")) {
      Next();
      Expect("(");
      e->window = std::make_unique<Window>();
      if (Accept("PARTITION")) {
        Expect("BY");
        do {
          e->window->partition_by.push_back(ParseExpr());
        } while (Accept(","));
      }
      if (Accept("ORDER")) {
        Expect("BY");
        e->window->order_by = ParseOrderList();
      }
      if (Peek().Is("ROWS") || Peek().Is("RANGE"))
        Fail(Peek().offset, "window frames are not supported");
      e->end = Expect(")").offset + 1;
    }
    return e;
  }

  // All parts go into args in order: the operand if any, then the WHEN and THEN pairs, then the
  // ELSE. "CASE X WHEN 1 THEN 'a' ELSE 'b' END" gives [X, 1, 'a', 'b'] with has_operand and
  // has_else set, and these flags are how readers tell the parts apart.
  ExprPtr ParseCase() {
    auto e = MakeExpr(ExprKind::kCase, Expect("CASE").offset);
    if (!Peek().Is("WHEN")) {
      e->has_operand = true;
      e->args.push_back(ParseExpr());
    }
    if (!Peek().Is("WHEN")) Fail(Peek().offset, "expected WHEN" + Found());
    while (Accept("WHEN")) {
      e->args.push_back(ParseExpr());
      Expect("THEN");
      e->args.push_back(ParseExpr());
    }
    if (Accept("ELSE")) {
      e->has_else = true;
      e->args.push_back(ParseExpr());
    }
    e->end = Expect("END").offset + 3;
    return e;
  }

  // ---- data changes -----------------------------------------------------------------------

  void ParseTarget(Statement& st) {
    // table_offset is the offset of the first name, which is the schema when one is written, while
    // table keeps only the name after the dot.
    const Token& t = ExpectIdentifier("a table name");
    st.table = t.text;
    st.table_offset = t.offset;
    if (Accept(".")) st.table = ExpectIdentifier("a table name").text;
    if (IsAliasToken(Peek())) st.alias = Next().text;
  }

  // A qualified column keeps only its last part, and column_offsets stays parallel to columns.
  // VALUES takes a single row; otherwise a query must follow, or ORA-00926 is raised.
  void ParseInsert(Statement& st) {
    st.kind = StatementKind::kInsert;
    Expect("INTO");
    ParseTarget(st);
    if (Accept("(")) {
      do {
        const Token& c = ExpectIdentifier("a column name");
        std::string name = c.text;
        if (Accept(".")) name = ExpectIdentifier("a column name").text;
        st.columns.push_back(name);
        st.column_offsets.push_back(c.offset);
      } while (Accept(","));
      Expect(")");
    }
    if (Accept("VALUES")) {
      Expect("(");
      do {
        st.values.push_back(ParseExpr());
      } while (Accept(","));
      Expect(")");
    } else if (Peek().Is("SELECT") || Peek().Is("(")) {
      st.select = ParseQuery();
    } else {
      Fail(Peek().offset, OraMessage(Ora::k00926));
    }
  }

  void ParseUpdate(Statement& st) {
    st.kind = StatementKind::kUpdate;
    ParseTarget(st);
    Expect("SET");
    do {
      Assignment a;
      if (Peek().Is("(")) Fail(Peek().offset, "SET (columns) = (subquery) is not supported");
      const Token& c = ExpectIdentifier("a column name");
      a.offset = c.offset;
      a.column = c.text;
      if (Accept(".")) {
        // The qualifier must equal the target's alias or table name, and both are upper-cased when
        // unquoted. 'UPDATE T X SET Y.A = 1' fails with ORA-00904 naming "Y".
        if (c.text != st.alias && c.text != st.table) {
          Fail(c.offset, OraMessage(Ora::k00904, {"\"" + c.text + "\""}));
        }
        a.column = ExpectIdentifier("a column name").text;
      }
      Expect("=");
      a.value = ParseExpr();
      st.sets.push_back(std::move(a));
    } while (Accept(","));
    if (Accept("WHERE")) st.where = ParseExpr();
  }

  void ParseDelete(Statement& st) {
    st.kind = StatementKind::kDelete;
    Accept("FROM");
    ParseTarget(st);
    if (Accept("WHERE")) st.where = ParseExpr();
  }

  // ---- DDL --------------------------------------------------------------------------------

  void ParseCreate(Statement& st) {
    // OR REPLACE and FORCE are accepted for every CREATE and not recorded. Anything other than
    // TABLE, VIEW or SEQUENCE is read as an index, so an unknown word fails at Expect("INDEX").
    if (Accept("OR")) Expect("REPLACE");
    Accept("FORCE");
    if (Accept("TABLE")) {
      st.kind = StatementKind::kCreateTable;
      st.table_offset = Peek().offset;
      st.name = ExpectIdentifier("a table name").text;
      Expect("(");
      do {
        ParseTableElement(st);
      } while (Accept(","));
      Expect(")");
    } else if (Accept("VIEW")) {
      st.kind = StatementKind::kCreateView;
      st.name = ExpectIdentifier("a view name").text;
      if (Accept("(")) {
        do {
          st.columns.push_back(ExpectIdentifier("a column name").text);
        } while (Accept(","));
        Expect(")");
      }
      Expect("AS");
      st.select = ParseQuery();
    } else if (Accept("SEQUENCE")) {
      st.kind = StatementKind::kCreateSequence;
      st.name = ExpectIdentifier("a sequence name").text;
      // Options may come in any order and may repeat, with the last value kept. MINVALUE, MAXVALUE
      // and CACHE values are read and dropped, and the flag words are skipped. The first other
      // token ends the list.
      for (;;) {
        if (Accept("START")) {
          Expect("WITH");
          st.start_with = ExpectInteger();
        } else if (Accept("INCREMENT")) {
          Expect("BY");
          st.increment_by = ExpectInteger();
          // tokens_[pos_ - 1] is the number just read, so the error points at the zero.
          if (st.increment_by == 0) Fail(tokens_[pos_ - 1].offset, OraMessage(Ora::k04002));
        } else if (Accept("MINVALUE") || Accept("MAXVALUE") || Accept("CACHE")) {
          ExpectInteger();
        } else if (Accept("NOCACHE") || Accept("NOCYCLE") || Accept("CYCLE") ||
                   Accept("NOMINVALUE") || Accept("NOMAXVALUE") || Accept("ORDER") ||
                   Accept("NOORDER")) {
        } else {
          break;
        }
      }
    } else {
      st.kind = StatementKind::kCreateIndex;
      st.unique = Accept("UNIQUE");
      Expect("INDEX");
      st.name = ExpectIdentifier("an index name").text;
      Expect("ON");
      st.table_offset = Peek().offset;
      st.table = ExpectIdentifier("a table name").text;
      Expect("(");
      do {
        const Token& c = ExpectIdentifier("a column name");
        st.columns.push_back(c.text);
        st.column_offsets.push_back(c.offset);
        // ASC is consumed and leaves the name as it is; DESC is recorded by appending ' DESC' to
        // the column name.
        if (!Accept("ASC") && Accept("DESC")) st.columns.back() += " DESC";
      } while (Accept(","));
      Expect(")");
    }
  }

  std::vector<std::string> ParseNameList() {
    std::vector<std::string> names;
    Expect("(");
    do {
      names.push_back(ExpectIdentifier("a column name").text);
    } while (Accept(","));
    Expect(")");
    return names;
  }

  // A constraint name is read and discarded. Table-level PRIMARY KEY and UNIQUE fill lists on the
  // statement. Otherwise a column follows: 'AMOUNT NUMBER(12,2) DEFAULT 0 NOT NULL' gives size 12,
  // scale 2, a default and not_null. Column options may come in any order, and a bare NULL changes
  // nothing.
  void ParseTableElement(Statement& st) {
    if (Accept("CONSTRAINT")) ExpectIdentifier("a constraint name");
    if (Accept("PRIMARY")) {
      Expect("KEY");
      st.primary_key = ParseNameList();
      return;
    }
    if (Accept("UNIQUE")) {
      st.unique_keys.push_back(ParseNameList());
      return;
    }
    if (Peek().Is("FOREIGN") || Peek().Is("CHECK")) {
      Fail(Peek().offset, "FOREIGN KEY and CHECK constraints are not supported");
    }
    ColumnSpec col;
    col.name = ExpectIdentifier("a column name").text;
    col.type_name = ExpectIdentifier("a type name").text;
    if (Accept("(")) {
      col.size = static_cast<int>(ExpectInteger());
      if (Accept(",")) col.scale = static_cast<int>(ExpectInteger());
      if (!Accept("BYTE")) Accept("CHAR");
      Expect(")");
    } else if (IsIntegerType(col.type_name)) {
      col.size = kIntegerPrecision;
      col.scale = 0;
    }
    for (;;) {
      if (Accept("DEFAULT")) {
        col.default_value = ParseExpr();
      } else if (Accept("NOT")) {
        Expect("NULL");
        col.not_null = true;
      } else if (Accept("NULL")) {
      } else if (Accept("PRIMARY")) {
        Expect("KEY");
        col.primary_key = true;
      } else if (Accept("UNIQUE")) {
        col.unique = true;
      } else if (Accept("CONSTRAINT")) {
        ExpectIdentifier("a constraint name");
      } else {
        break;
      }
    }
    st.column_specs.push_back(std::move(col));
  }

  const std::vector<Token>& tokens_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

// Turns a ParseError into an Error whose message begins with Position's 'line L, column C: '.
// error may be null, and then only the nullopt reports the failure. Exceptions of other types are
// not caught.
std::optional<Statement> Parse(std::string_view text, const std::vector<Token>& tokens,
                               Error* error) {
  try {
    Parser parser(tokens);
    return parser.ParseStatement();
  } catch (const ParseError& e) {
    if (error) *error = Error{Position(text, e.offset) + e.message, e.offset};
    return std::nullopt;
  }
}

}  // namespace sql
