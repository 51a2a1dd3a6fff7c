// Tokens and ranges. A StringTokenizer splits a text at separator characters,
// skipping blanks and, unless asked to hand them back, the separators
// themselves, so empty fields vanish; a token keeps its inner and trailing
// blanks and loses a pair of enclosing quotes. A qorRange reads a range text
// such as "1,3-5" once and then answers whether a value lies in it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "library/value.h"

namespace brevant::xkernel {

class StringTokenizer : public Object {
 public:
  std::string texto;
  long i = 1;  // position of the next character, from 1
  bool parsen = false;
  bool retsep = false;
  std::string sep = "\t";
  int dblanco = 0;
  int hblanco = 32;
  std::string svalue;
  Decimal nvalue;

  // Separators that are not given keep the ones in force.
  void init(const std::string& text, std::optional<std::string> separators = std::nullopt);
  void parseNumbers() { parsen = true; }
  void returnSeparators() { retsep = true; }
  // -1 no token, 1 a text token, 2 a number token (with parseNumbers).
  int nextToken();
  bool hasMoreTokens();

 private:
  bool blank(unsigned char c) const { return c >= dblanco && c <= hblanco; }
  bool separator(char c) const { return sep.find(c) != std::string::npos; }
  void skip();
};

class qorRange : public Object {
 public:
  long tope = 0;  // rows in use; -1 an invalid text, -2 every value
  std::string tipo = "N";
  std::string codigo;

  // An empty code gives the range of every value, whatever the text.
  void init(const std::string& code, const std::string& type, const std::string& text);
  bool parse(const std::string& text);
  bool isValid() const { return tope != -1; }
  bool isElement(const Value& value) const;

 private:
  Value value_of(const std::string& token) const;
  std::vector<std::pair<Value, Value>> _array;
};

std::shared_ptr<StringTokenizer> tokenizer(const std::string& text,
                                           std::optional<std::string> separators = std::nullopt);
bool hasMoreTokens(StringTokenizer& t);
int nextToken(StringTokenizer& t);
std::string sToken(const StringTokenizer& t);
Decimal nToken(const StringTokenizer& t);
// The n-th token (from 1); "" when there are fewer or n is below 1.
std::string xtoken(const std::string& text, std::optional<std::string> separators, long n);

std::shared_ptr<qorRange> parseRange(const std::string& code, const std::string& type,
                                     const std::string& text);
bool rangeValid(const qorRange& range);
bool rangeElement(const qorRange& range, const Value& value);

}  // namespace brevant::xkernel
