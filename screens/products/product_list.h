// The two product lists (by code, by alternative code) share their shape:
// the router's criteria shown read-only, an attribute filter preset from the
// asking module, a family filter, the attribute string of each row, the
// family and subfamily names on the status line, and an "Agregar" that sales
// with forced prices refuse.
#pragma once

#include <string>

#include "runtime/data/statement.h"
#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

inline const char* k_forced_price_refusal = "No Permite Agregar Producto si Precio es Forzado";
// How product codes show: nine digits, then two groups of three.
inline const char* k_product_code_mask = "999999999 999 999";

// "Agregar" of the product lists and of the router: with the installation
// switch answering 1, the installation's own product screen "tbrlprdnew"
// where one is registered; the system's product screen "tprdnew" otherwise.
void open_product_screen_to_add(int switch_answer);

// The criteria and answer that travel between the router and a list.
struct ProductCriteria {
  Decimal code;                            // lowest product code
  std::string alternative = std::string(15, ' ');
  std::string name = std::string(40, ' ');
  std::string module = "   ";              // "VEN", "COM", "STK", "PDX" or blanks
  Decimal chosen = Decimal(-1);            // the answer; -1 while nothing is chosen
  std::string assigned = std::string(16, ' ');  // lowest supplier-assigned code
  Decimal supplier;                        // the products' default supplier; 0 any
};

// The attribute filter a module presets: "V", "C", "S", "P", " ", and "C"
// for a module none of these names.
std::string attribute_for_module(const std::string& module);

// Five letters "CVSPT", each kept when its subfamily flag is "S".
std::string attribute_string(const std::string& com, const std::string& ven, const std::string& stk,
                             const std::string& pdx, const std::string& cst);

// The condition every product list puts on its rows: withdrawn products
// (flag "S") left out, and one without the flag, as other programs may leave
// one, left out too.
inline const std::string k_product_not_withdrawn = "PRODUC.DSTK_BAJA_ <> 'S'";

// The statement text of a product list: the columns of the list by code
// (query columns as `product_list_definition` of wselprd2 takes them) from
// the products with their family, subfamily and measure, the list's own
// `conditions` first, then the name prefix, the five attribute parameters,
// the family twice and the withdrawn products left out
// (k_product_not_withdrawn).
std::string product_rows_sql(const std::string& conditions, const std::string& order);
// An ORDER BY that puts the rows whose `column` is null first, as blank
// ones, on every server.
std::string product_nulls_first(const std::string& column);
// Its result columns, and its parameters after the list's own.
std::vector<Bind> product_row_columns();
std::vector<Bind> product_row_params(std::vector<Bind> own);
// The query columns of those rows, as `product_list_definition` takes them.
std::vector<int> product_row_query_columns();

class ProductList : public QVWorkPanel {
 public:
  ProductList(QVListDefinition definition, const ProductCriteria& criteria);

  // The criteria with the answer: the confirmed product, or what came in.
  ProductCriteria criteria() const;
  const std::string& preference() const { return preference_; }
  // The attribute filter's value: "C", "V", "S", "T", "P" or " ".
  std::string attribute() const;

  void StartEvent() override;
  void AgregarEvent() override;
  void LoadEvent() override;

 protected:
  // Binds the name prefix to parameter `first`, the attribute filter to the
  // next five and the family filter to the two after them.
  void bind_name_attribute_and_family(Statement& query, int first);
  // A lowest text code as the list compares it, "(column >= ? OR (column IS
  // NULL AND ? = 1))": trailing blanks do not count, and a null column
  // passes only a blank filter.
  static void bind_code_from(Statement& query, int first, const std::string& code);
  // The filter holding the variable; the number of filters when none does.
  size_t filter_of(const std::string& var) const;
  ProductCriteria criteria_;

 private:
  std::string preference_ = " ";
  long switch_answer_ = 0;
};

// The definition the lists start from; `query_columns` gives the query
// column of each row attribute in the order code, alternative, name,
// measure, assigned, family name, subfamily name, Com, Ven, Stk, Pdx, Cst.
// Its filters: the row "Producto" (code, alternative code, name), shown
// only, then the attribute and the family.
QVListDefinition product_list_definition(const std::vector<int>& query_columns);
// The same for the list on form `object` whose program is `program`
// ("WSelPrd2": statements under "WSELPRD2"), with its caption, help topic
// and statement.
QVListDefinition product_list_definition(int object, const std::string& program, const std::string& caption,
                                         int help_context, const StatementDef& query,
                                         const std::vector<int>& query_columns = product_row_query_columns());

// The supplier filter a list shows beside the criteria, "999,999".
QVListFilter product_supplier_filter(const std::string& var, const std::string& control);

}  // namespace brevant
