// The statement rewriter. It works on tokens so that words inside quoted
// literals and comments, and identifiers that merely contain a keyword, are
// never touched.
#include "runtime/data/dialect.h"

#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>

#include "runtime/data/qvlib.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

struct Token {
  enum Kind { Word, Number, String, Punct, Space, Comment } kind;
  std::string text;
};

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    size_t j = i + 1;
    Token::Kind kind;
    if (std::isspace(static_cast<unsigned char>(c))) {
      while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
      kind = Token::Space;
    } else if (c == '-' && j < s.size() && s[j] == '-') {
      // To the end of the line.
      while (j < s.size() && s[j] != '\n') ++j;
      kind = Token::Comment;
    } else if (c == '/' && j < s.size() && s[j] == '*') {
      // To its closing mark, or the end of a text that leaves it open.
      const size_t close = s.find("*/", j + 1);
      j = close == std::string_view::npos ? s.size() : close + 2;
      kind = Token::Comment;
    } else if (c == '\'' || c == '"') {
      // Quoted text; a doubled quote stands for itself.
      while (j < s.size()) {
        if (s[j] == c) {
          if (j + 1 < s.size() && s[j + 1] == c) { j += 2; continue; }
          ++j;
          break;
        }
        ++j;
      }
      kind = Token::String;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      kind = Token::Word;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      kind = Token::Number;
    } else {
      kind = Token::Punct;
    }
    out.push_back({kind, std::string(s.substr(i, j - i))});
    i = j;
  }
  return out;
}

bool is_word(const Token& t, const char* w) { return t.kind == Token::Word && qv_ascii_upper(t.text) == w; }

// Index of the next token that is neither blank nor a comment, from i on
// (size() when none).
size_t next_solid(const std::vector<Token>& t, size_t i) {
  while (i < t.size() && (t[i].kind == Token::Space || t[i].kind == Token::Comment)) ++i;
  return i;
}

// Tokens from `from` to `to` (exclusive) as text.
std::string join(const std::vector<Token>& t, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < t.size(); ++i) s += t[i].text;
  return s;
}

// DATETIME ( ... ) YEAR TO DAY|SECOND|... : the literal inside as a quoted text.
// Returns the index after the qualifier, or 0 when the tokens at i are not one.
size_t datetime_literal(const std::vector<Token>& t, size_t i, std::string& literal, bool& is_date) {
  size_t p = next_solid(t, i + 1);
  if (p >= t.size() || t[p].text != "(") return 0;
  size_t close = p + 1;
  while (close < t.size() && t[close].text != ")") ++close;
  if (close >= t.size()) return 0;
  std::string inner = join(t, p + 1, close);
  size_t b = inner.find_first_not_of(' '), e = inner.find_last_not_of(' ');
  inner = b == std::string::npos ? "" : inner.substr(b, e - b + 1);
  size_t q = next_solid(t, close + 1);
  if (q >= t.size() || !is_word(t[q], "YEAR")) return 0;
  size_t to = next_solid(t, q + 1);
  if (to >= t.size() || !is_word(t[to], "TO")) return 0;
  size_t unit = next_solid(t, to + 1);
  if (unit >= t.size() || t[unit].kind != Token::Word) return 0;
  is_date = is_word(t[unit], "DAY");
  size_t end = unit + 1;
  // FRACTION(n)
  if (is_word(t[unit], "FRACTION")) {
    size_t f = next_solid(t, end);
    if (f < t.size() && t[f].text == "(") {
      while (f < t.size() && t[f].text != ")") ++f;
      end = f + 1;
    }
  }
  literal = inner;
  return end;
}

// CURRENT [YEAR TO unit] : returns the index after it, and whether it asks
// only for a date.
size_t current_qualifier(const std::vector<Token>& t, size_t i) {
  size_t q = next_solid(t, i + 1);
  if (q < t.size() && is_word(t[q], "YEAR")) {
    size_t to = next_solid(t, q + 1);
    if (to < t.size() && is_word(t[to], "TO")) {
      size_t unit = next_solid(t, to + 1);
      if (unit < t.size() && t[unit].kind == Token::Word) return unit + 1;
    }
  }
  return i + 1;
}

struct Frame {
  std::string limit;  // "n" of SELECT FIRST n, waiting for the end of this query
};

// The table an INSERT writes, lower case, or "" when it can't be told.
std::string insert_table(std::string_view sql) {
  std::string u = qv_ascii_upper(std::string(sql));
  size_t p = u.find("INTO");
  if (p == std::string::npos) return "";
  p += 4;
  while (p < sql.size() && std::isspace(static_cast<unsigned char>(sql[p]))) ++p;
  size_t e = p;
  while (e < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[e])) || sql[e] == '_')) ++e;
  std::string t(sql.substr(p, e - p));
  for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return t;
}

}  // namespace

std::string first_keyword(std::string_view sql) {
  for (const Token& t : tokenize(sql))
    if (t.kind == Token::Word) return qv_ascii_upper(t.text);
  return "";
}

std::vector<std::string> statement_words(std::string_view sql) {
  std::vector<std::string> out;
  for (const Token& t : tokenize(sql))
    if (t.kind == Token::Word) out.push_back(qv_ascii_upper(t.text));
  return out;
}

std::vector<std::string> tables_read(std::string_view sql, bool outer_only) {
  static const char* const k_after_table[] = {"WHERE", "ORDER", "GROUP", "LEFT", "RIGHT", "INNER", "OUTER", "JOIN",
                                              "ON", "FOR", "HAVING", "UNION", "CROSS", "FULL"};
  auto t = tokenize(sql);
  std::vector<std::string> tables;
  int depth = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind == Token::Punct && t[i].text == "(") ++depth;
    if (t[i].kind == Token::Punct && t[i].text == ")" && depth > 0) --depth;
    if (outer_only && depth > 0) continue;
    if (!is_word(t[i], "FROM") && !is_word(t[i], "JOIN")) continue;
    for (;;) {
      size_t n = next_solid(t, i + 1);
      if (n >= t.size()) return {};
      if (t[n].kind == Token::Punct && t[n].text == "(") break;  // a subquery: its own FROM follows
      if (t[n].kind != Token::Word) return {};
      tables.push_back(qv_ascii_upper(t[n].text));
      // An alias, then a comma for the next table of the list.
      size_t a = next_solid(t, n + 1);
      if (a < t.size() && t[a].kind == Token::Word) {
        const std::string w = qv_ascii_upper(t[a].text);
        bool keyword = false;
        for (const char* k : k_after_table) keyword = keyword || w == k;
        // "AS alias" as well as the bare alias.
        if (!keyword && w == "AS") a = next_solid(t, a + 1);
        if (!keyword && a < t.size() && t[a].kind == Token::Word) a = next_solid(t, a + 1);
      }
      if (a < t.size() && t[a].kind == Token::Punct && t[a].text == ",") {
        i = a;
        continue;
      }
      break;
    }
  }
  return tables;
}

std::optional<WherePosition> top_level_where(std::string_view sql) {
  WherePosition w;
  int depth = 0;
  for (const Token& k : tokenize(sql)) {
    if (k.kind == Token::Punct && k.text == "(") ++depth;
    else if (k.kind == Token::Punct && k.text == ")") --depth;
    else if (k.kind == Token::Punct && k.text == "?") ++w.markers_before;
    else if (depth == 0 && is_word(k, "WHERE")) return w;
    w.at += k.text.size();
  }
  return std::nullopt;
}

bool is_lock_read(std::string_view sql) {
  auto t = tokenize(sql);
  if (first_keyword(sql) != "SELECT") return false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (is_word(t[i], "FOR")) {
      size_t u = next_solid(t, i + 1);
      if (u < t.size() && is_word(t[u], "UPDATE")) return true;
    }
  }
  return false;
}

namespace {

// A column named at i (`col` or `alias.col`): the index after it, and the
// column in capitals; npos when no column stands there.
size_t column_at(const std::vector<Token>& t, size_t i, std::string& column) {
  i = next_solid(t, i);
  if (i >= t.size() || t[i].kind != Token::Word) return std::string::npos;
  column = qv_ascii_upper(t[i].text);
  size_t n = next_solid(t, i + 1);
  if (n < t.size() && t[n].kind == Token::Punct && t[n].text == ".") {
    n = next_solid(t, n + 1);
    if (n >= t.size() || t[n].kind != Token::Word) return std::string::npos;
    column = qv_ascii_upper(t[n].text);
    return n + 1;
  }
  return i + 1;
}

ChangedColumns set_list(const std::vector<Token>& t) {
  size_t i = 0;
  while (i < t.size() && !is_word(t[i], "SET")) ++i;
  if (i == t.size()) return {};
  ChangedColumns out;
  int depth = 0;
  bool target = true;  // a column and "=" come next
  for (++i; i < t.size(); ++i) {
    if (target) {
      std::string column;
      size_t after = column_at(t, i, column);
      if (after == std::string::npos) return {};
      size_t eq = next_solid(t, after);
      if (eq >= t.size() || t[eq].kind != Token::Punct || t[eq].text != "=") return {};
      out.columns.push_back(column);
      target = false;
      i = eq;
      continue;
    }
    const Token& k = t[i];
    if (k.kind == Token::Punct) {
      if (k.text == "(") ++depth;
      if (k.text == ")") --depth;
      if (k.text == "," && depth == 0) target = true;
    } else if (depth == 0 && (is_word(k, "WHERE") || is_word(k, "FROM") || is_word(k, "RETURNING"))) {
      break;
    }
  }
  out.known = !target && !out.columns.empty();
  if (!out.known) out.columns.clear();
  return out;
}

ChangedColumns locked_columns(const std::vector<Token>& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (!is_word(t[i], "FOR")) continue;
    size_t u = next_solid(t, i + 1);
    if (u >= t.size() || !is_word(t[u], "UPDATE")) continue;
    size_t of = next_solid(t, u + 1);
    if (of >= t.size() || !is_word(t[of], "OF")) return {};
    ChangedColumns out;
    size_t at = of + 1;
    for (;;) {
      std::string column;
      size_t after = column_at(t, at, column);
      if (after == std::string::npos) return {};
      out.columns.push_back(column);
      size_t n = next_solid(t, after);
      if (n < t.size() && t[n].kind == Token::Punct && t[n].text == ",") {
        at = n + 1;
        continue;
      }
      // Only the lock's own words may follow.
      for (; n < t.size(); n = next_solid(t, n + 1))
        if (!is_word(t[n], "NOWAIT") && !is_word(t[n], "SKIP") && !is_word(t[n], "LOCKED")) return {};
      out.known = true;
      return out;
    }
  }
  return {};
}

}  // namespace

// Comments, and a quote left open, hide words from the tokens: such a text
// is not read for its columns.
bool plainly_tokenized(const std::vector<Token>& t) {
  for (const Token& k : t) {
    if (k.kind == Token::String && (k.text.size() < 2 || k.text.back() != k.text.front())) return false;
    if (k.kind == Token::Comment) return false;
  }
  return true;
}

ChangedColumns changed_columns(std::string_view sql) {
  if (!plainly_tokenized(tokenize(sql))) return {};
  const std::string kw = first_keyword(sql);
  if (kw == "UPDATE") return set_list(tokenize(sql));
  if (kw == "SELECT") return locked_columns(tokenize(sql));
  return {};
}

bool names_all_columns(std::string_view sql) {
  const auto t = tokenize(sql);
  if (!plainly_tokenized(t)) return true;
  for (const Token& k : t) {
    if (k.kind == Token::Punct && k.text == "*") return true;
    if (k.kind == Token::String && k.text.front() == '"') return true;  // a quoted name
    if (is_word(k, "NATURAL")) return true;                            // columns joined unnamed
  }
  return false;
}

std::string rewrite_sql(std::string_view sql, Dialect dialect, const DialectOptions& options) {
  if (dialect == Dialect::Deployed) return std::string(sql);
  auto t = tokenize(sql);

  // The lock-mode statement run at connect.
  {
    std::string words;
    for (const Token& k : t)
      if (k.kind == Token::Word) words += qv_ascii_upper(k.text) + " ";
    if (words == "SET LOCK MODE TO NOT WAIT ") {
      return dialect == Dialect::PostgreSQL
                 ? "SET lock_timeout = " + std::to_string(options.lock_timeout_ms)
                 : "PRAGMA busy_timeout = 0";
    }
    if (words.rfind("SET LOCK MODE TO WAIT", 0) == 0)
      return dialect == Dialect::PostgreSQL ? "SET lock_timeout = 0" : "PRAGMA busy_timeout = 60000";
  }

  std::string out;
  std::vector<Frame> frames(1);  // one per parenthesis depth
  for (size_t i = 0; i < t.size(); ++i) {
    const Token& k = t[i];
    if (k.text == "(") {
      frames.emplace_back();
      out += k.text;
      continue;
    }
    if (k.text == ")") {
      if (frames.size() > 1) {
        if (!frames.back().limit.empty()) {
          while (!out.empty() && out.back() == ' ') out.pop_back();
          out += " LIMIT " + frames.back().limit;
        }
        frames.pop_back();
      }
      out += k.text;
      continue;
    }
    if (k.kind != Token::Word) {
      out += k.text;
      continue;
    }
    std::string w = qv_ascii_upper(k.text);
    if (w == "SELECT") {
      out += k.text;
      size_t f = next_solid(t, i + 1);
      if (f < t.size() && is_word(t[f], "FIRST")) {
        size_t n = next_solid(t, f + 1);
        if (n < t.size() && t[n].kind == Token::Number) {
          frames.back().limit = t[n].text;
          i = n;  // drop "FIRST n"; the blank after it stays
        }
      }
      continue;
    }
    if (w == "FOR") {
      size_t u = next_solid(t, i + 1);
      if (u < t.size() && is_word(t[u], "UPDATE")) {
        // Skip "FOR UPDATE [OF col, ...]" up to the end of this query.
        size_t end = u + 1;
        size_t of = next_solid(t, end);
        if (of < t.size() && is_word(t[of], "OF")) {
          end = of + 1;
          while (end < t.size() && t[end].text != ")" && t[end].text != ";") ++end;
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        if (!frames.back().limit.empty()) {
          out += " LIMIT " + frames.back().limit;
          frames.back().limit.clear();
        }
        // Without NOWAIT, which would fail at once whatever the session's
        // lock_timeout: a read for update waits for a held row as a write
        // does, the short wait of the lock mode (then the caller's retry) or,
        // inside a unit of work left queued at a lock error, the lock bound.
        if (dialect == Dialect::PostgreSQL) out += " FOR UPDATE";
        i = end - 1;
        continue;
      }
    }
    if (w == "DATETIME") {
      std::string literal;
      bool is_date = false;
      if (size_t end = datetime_literal(t, i, literal, is_date)) {
        if (dialect == Dialect::PostgreSQL)
          out += (is_date ? "DATE '" : "TIMESTAMP '") + literal + "'";
        else
          out += "'" + literal + "'";
        i = end - 1;
        continue;
      }
    }
    if (w == "TODAY") {
      out += dialect == Dialect::PostgreSQL ? "CURRENT_DATE" : "DATE('now', 'localtime')";
      continue;
    }
    if (w == "CURRENT") {
      size_t end = current_qualifier(t, i);
      out += dialect == Dialect::PostgreSQL ? "LOCALTIMESTAMP(0)" : "DATETIME('now', 'localtime')";
      i = end - 1;
      continue;
    }
    if (w == "NVL") {
      out += "COALESCE";
      continue;
    }
    out += k.text;
  }
  if (!frames.front().limit.empty()) {
    while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
    out += " LIMIT " + frames.front().limit;
  }
  return out;
}

Dialect dialect_of(int dbms_kind) {
  if (dbms_kind == k_dbms_postgresql) return Dialect::PostgreSQL;
  if (dbms_kind == k_dbms_sqlite) return Dialect::SQLite;
  return Dialect::Deployed;
}

std::string unit_of_work_text(std::string_view sql, Dialect dialect) {
  if (dialect != Dialect::SQLite) return std::string(sql);
  const std::vector<std::string> w = statement_words(sql);
  if (w.size() == 2 && w[1] == "WORK" && (w[0] == "BEGIN" || w[0] == "COMMIT" || w[0] == "ROLLBACK")) return w[0];
  if (w.size() >= 2 && w[0] == "SET" && w[1] == "TRANSACTION") return "";
  return std::string(sql);
}

namespace {

// SQLite keeps any number in any numeric column and any text in any text
// column; each column then gets a check that refuses what the other servers
// refuse: a decimal with more integer digits than its precision leaves, an
// integer out of its range, a text longer than its width (SQLite's length()
// counts characters, as PostgreSQL's CHAR(n) and VARCHAR(n) do). Column
// lines read "Name TYPE ...", one per line.
std::string with_range_checks(const std::string& sql) {
  std::istringstream in(sql);
  std::string out, line;
  while (std::getline(in, line)) {
    size_t b = line.find_first_not_of(" \t");
    std::string check;
    if (b != std::string::npos) {
      size_t e = b;
      while (e < line.size() && (std::isalnum(static_cast<unsigned char>(line[e])) || line[e] == '_')) ++e;
      const std::string name = line.substr(b, e - b);
      size_t t = line.find_first_not_of(" \t", e);
      const std::string rest = t == std::string::npos ? "" : qv_ascii_upper(line.substr(t));
      const std::string uname = qv_ascii_upper(name);
      if (!name.empty() && e < line.size() && uname != "PRIMARY" && uname != "UNIQUE" && uname != "FOREIGN" &&
          uname != "CONSTRAINT" && uname != "CHECK") {
        int precision = 0, scale = 0;
        if (rest.rfind("DECIMAL(", 0) == 0 && std::sscanf(rest.c_str(), "DECIMAL(%d,%d)", &precision, &scale) == 2) {
          check = " CHECK (" + name + " > -1e" + std::to_string(precision - scale) + " AND " + name + " < 1e" +
                  std::to_string(precision - scale) + ")";
        } else if (rest.rfind("SMALLINT", 0) == 0) {
          check = " CHECK (" + name + " BETWEEN -32768 AND 32767)";
        } else if (rest.rfind("INTEGER", 0) == 0) {
          check = " CHECK (" + name + " BETWEEN -2147483648 AND 2147483647)";
        } else if (int width = 0; (std::sscanf(rest.c_str(), "CHAR(%d)", &width) == 1 ||
                                   std::sscanf(rest.c_str(), "VARCHAR(%d)", &width) == 1) &&
                                  width > 0) {
          check = " CHECK (length(" + name + ") <= " + std::to_string(width) + ")";
        }
      }
    }
    if (!check.empty()) {
      // Before the line's closing comma, if any.
      size_t end = line.find_last_not_of(" \t\r");
      if (end != std::string::npos && line[end] == ',') line.insert(end, check);
      else line += check;
    }
    out += line + "\n";
  }
  // The text keeps its own last line end, or its lack of one.
  if (!out.empty() && (sql.empty() || sql.back() != '\n')) out.pop_back();
  return out;
}

}  // namespace

std::string rewrite_ddl(std::string_view ddl, Dialect dialect) {
  std::string sql(ddl);
  if (dialect != Dialect::SQLite) return sql;
  std::string out;
  size_t i = 0;
  while (i < sql.size()) {
    size_t p = sql.find("CHAR(", i);
    if (p == std::string::npos) break;
    bool var = p >= 3 && qv_ascii_upper(sql.substr(p - 3, 3)) == "VAR";
    size_t close = sql.find(')', p);
    if (close == std::string::npos) break;
    out += sql.substr(i, close + 1 - i);
    if (!var) out += " COLLATE RTRIM";
    i = close + 1;
  }
  return with_range_checks(out + sql.substr(i));
}

SkippingInsert duplicate_skipping_insert(std::string_view sql, Dialect dialect) {
  if (dialect != Dialect::PostgreSQL || first_keyword(sql) != "INSERT") return {};
  std::string u = qv_ascii_upper(std::string(sql));
  if (u.find("VALUES") == std::string::npos || u.find("ON CONFLICT") != std::string::npos) return {};
  std::string table = insert_table(sql);
  if (table.empty()) return {};
  return {table, std::string(sql) + " ON CONFLICT DO NOTHING"};
}

}  // namespace brevant
