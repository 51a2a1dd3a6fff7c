// The array object: the growable two-dimensional table of values that
// procedures fill and hand to each other. Rows and columns count from 1; a
// cell never written holds the logical false. `array` reports a failure with
// its dimensions, the call's row and column and a dump of its first rows;
// `qorarray` (the pivot-table definitions' sister class) reports the bare
// failure and matches texts by their beginning in `find`.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/value.h"

namespace brevant::xkernel {

// The error an array raises; the program-wide error handling shows it.
class ArrayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Table = std::vector<std::vector<Value>>;

// Storage and operations that both classes share.
class ArrayCore : public Object {
 public:
  long rows = 1;
  long columns = 1;
  long step = 10;
  long tope = 0;

 protected:
  ArrayCore() : cells_(1, std::vector<Value>(1)) {}

  // Arguments of the failing call, named in `array`'s error text.
  struct Args {
    std::optional<long> fila;
    std::optional<long> columna;
  };
  [[noreturn]] virtual void fail(const std::string& message, Args args) const = 0;
  // Whether a text cell matches the sought text in `find`.
  virtual bool text_matches(const std::string& cell, const std::string& sought) const = 0;

  void do_init(std::optional<long> filas, std::optional<long> columnas);
  void do_checksize(long fila);
  void do_set(long fila, long columna, const Value& valor, Args args);
  const Value& do_get(long fila, std::optional<long> columna) const;
  void do_assign(long fila, const std::vector<Value>& values);
  void do_copy(const Table& table);
  void do_cprow(long orig, long dest);
  void do_addto(long fila, long columna, const Value& valor);
  void do_inscol(long indcol);
  void do_delcol(long indcol);
  void do_sort(std::optional<long> columna, std::optional<long> filas, std::optional<long> orden);
  long do_find(const Value& valor, std::optional<long> columna, std::optional<long> bound) const;

  Value& cell(long fila, long columna, Args args);
  const Value& cell(long fila, long columna, Args args) const;

  Table cells_;
};

class array : public ArrayCore {
 public:
  array() = default;
  array(std::optional<long> filas, std::optional<long> columnas) { Init(filas, columnas); }
  virtual ~array() = default;

  // The storage, rows × columns cells, for readers that walk it directly.
  const Table& storage() const { return cells_; }

  void set(long fila, long columna, const Value& valor);
  // Column empty or 0 reads column 1.
  Value get(long fila, std::optional<long> columna = std::nullopt) const;
  // Rows 1 to `filas` (not given or -1: every row of the storage) ordered by
  // the column, ascending for order 0 and descending for any other.
  void sort(std::optional<long> columna = std::nullopt, std::optional<long> filas = std::nullopt,
            std::optional<long> orden = std::nullopt);
  // First row up to `bound` (not given: `tope`) whose cell equals the value;
  // texts ignore trailing blanks. 0 when none.
  long find(const Value& valor, std::optional<long> columna = std::nullopt,
            std::optional<long> bound = std::nullopt) const;
  // Value k into column k, for k up to min(columns, 19); the other columns
  // up to 19 take false.
  void assign(long fila, const std::vector<Value>& values);
  void checksize(long fila);
  void copy(const Table& table);
  void cprow(long orig, long dest);
  void addto(long fila, long columna, const Value& valor);
  void inscol(long indcol);
  void delcol(long indcol);
  // A new object of the same class with the same cells and `tope` 0.
  std::shared_ptr<array> clone() const;
  // The first 10 rows, one line each: "01: " then every cell and "; ".
  std::string dump() const;
  void Init(std::optional<long> filas = std::nullopt, std::optional<long> columnas = std::nullopt);
  // Builds the error text of a failure and raises it as an ArrayError.
  [[noreturn]] void Error(const std::string& message, std::optional<long> fila,
                          std::optional<long> columna) const;

 protected:
  // A subclass answers with a new object of its own class.
  virtual std::shared_ptr<array> make_same() const { return std::make_shared<array>(); }

 private:
  [[noreturn]] void fail(const std::string& message, Args args) const override {
    Error(message, args.fila, args.columna);
  }
  bool text_matches(const std::string& cell, const std::string& sought) const override;
};

class qorarray : public ArrayCore {
 public:
  qorarray() = default;
  qorarray(std::optional<long> filas, std::optional<long> columnas) { init(filas, columnas); }

  void init(std::optional<long> filas = std::nullopt, std::optional<long> columnas = std::nullopt);
  void assign(long fila, const std::vector<Value>& values);
  void checkSize(long fila);
  void copy(const Table& table);
  void cprow(long orig, long dest);
  // As `array`'s, but a text cell matches a sought text it begins with.
  long find(const Value& valor, std::optional<long> columna = std::nullopt,
            std::optional<long> bound = std::nullopt) const;
  void addTo(long fila, long columna, const Value& valor);
  Value get(long fila, std::optional<long> columna = std::nullopt) const;
  void set(long fila, long columna, const Value& valor);
  void sort(std::optional<long> columna = std::nullopt, std::optional<long> filas = std::nullopt,
            std::optional<long> orden = std::nullopt);
  void delCol(long indcol);
  void insCol(long indcol);

 private:
  [[noreturn]] void fail(const std::string& message, Args) const override {
    throw ArrayError(message);
  }
  bool text_matches(const std::string& cell, const std::string& sought) const override;
};

using ArrayRef = std::shared_ptr<array>;

// The procedures through which callers use an array. Those without a result
// give true. A null object is a failure like any other.
ArrayRef xarray(std::optional<long> filas = std::nullopt, std::optional<long> columnas = std::nullopt);
bool xassign(const ArrayRef& obj, long fila, const std::vector<Value>& values);
template <class... V>
bool xassign(const ArrayRef& obj, long fila, const V&... values) {
  return xassign(obj, fila, std::vector<Value>{Value(values)...});
}
long xfind(const ArrayRef& obj, const Value& valor, std::optional<long> columna = std::nullopt,
           std::optional<long> bound = std::nullopt);
bool xset(const ArrayRef& obj, long fila, long columna, const Value& valor);
bool xaddto(const ArrayRef& obj, long fila, long columna, const Value& valor);
Value xget(const ArrayRef& obj, long fila, std::optional<long> columna = std::nullopt);
bool xsort(const ArrayRef& obj, std::optional<long> columna = std::nullopt,
           std::optional<long> filas = std::nullopt, std::optional<long> orden = std::nullopt);
bool xatope(const ArrayRef& obj, long nuevotope);
bool xcopy(const ArrayRef& obj, const Table& table);
bool xcprow(const ArrayRef& obj, long orig, long dest);
bool xinscol(const ArrayRef& obj, long indcol);
bool xdelcol(const ArrayRef& obj, long indcol);
ArrayRef xclone(const ArrayRef& obj);

}  // namespace brevant::xkernel
