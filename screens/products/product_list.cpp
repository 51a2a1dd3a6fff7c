// The common part of the product lists.
#include "screens/products/product_list.h"

#include "runtime/forms/qvvalue.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/switches.h"
#include "screens/products/pvprepre.h"

namespace brevant {

std::string attribute_for_module(const std::string& module) {
  if (module == "VEN") return "V";
  if (module == "COM") return "C";
  if (module == "STK") return "S";
  if (module == "PDX") return "P";
  if (module == "   ") return " ";
  return "C";
}

std::string attribute_string(const std::string& com, const std::string& ven, const std::string& stk,
                             const std::string& pdx, const std::string& cst) {
  auto letter = [](const std::string& flag, char c) { return flag == "S" ? c : ' '; };
  return {letter(com, 'C'), letter(ven, 'V'), letter(stk, 'S'), letter(pdx, 'P'), letter(cst, 'T')};
}

QVListDefinition product_list_definition(const std::vector<int>& q) {
  QVListDefinition d;
  d.owner_screen = "tprdnew";
  d.filters = {
      {"av15codpro", "Producto", QVListFilter::Kind::CodeFrom, Decimal(0), 15, false, 130},
      {"av16alter", "", QVListFilter::Kind::Context, std::string(15, ' '), 15, true, 120},
      {"av17nompro", "", QVListFilter::Kind::Prefix, std::string(40, ' '), 40, true, 300},
      {"av22vatrib", "Atributo", QVListFilter::Kind::Context, std::string("C"), 1, true, 30},
      {"av27cod_fa", "Familia", QVListFilter::Kind::CodeFrom, Decimal(0), 3, false, 40},
  };
  d.attrs = {
      {"a333cod_pr", "sA333Cod_p", 'N', 15, 0, q[0], " Código ", 110},
      {"a526prodco", "sA526ProdC", 'C', 15, 0, q[1], " Alternativo ", 100},
      {"a347des_pr", "sA347Des_p", 'C', 40, 0, q[2], " Descripción  ", 220},
      {"a765des_me", "sA765Des_m", 'C', 10, 0, q[3], " Medida ", 70},
      {"a1130dstk_", "sA1130DSTK", 'C', 16, 0, q[4], " Asignado ", 100},
      {"av21atrib", "VAV21Atrib", 'C', 5, 0, 0, " Atrib ", 5},
      {"a989des_fa", "sA989Des_f", 'C', 30, 0, q[5], "", 0},
      {"a255sfamde", "sA255SFamD", 'C', 30, 0, q[6], "", 0},
      {"a931comact", "sA931ComAc", 'C', 1, 0, q[7], "", 0},
      {"a993venact", "sA993VenAc", 'C', 1, 0, q[8], "", 0},
      {"a511stkact", "sA511StkAc", 'C', 1, 0, q[9], "", 0},
      {"a506pdxact", "sA506PdxAc", 'C', 1, 0, q[10], "", 0},
      {"a994cstact", "sA994CstAc", 'C', 1, 0, q[11], "", 0},
  };
  d.return_attr = "a333cod_pr";
  return d;
}

ProductList::ProductList(QVListDefinition definition, const ProductCriteria& criteria)
    : QVWorkPanel(std::move(definition), criteria.chosen), criteria_(criteria) {
  // The router's criteria are shown, never typed here.
  filter_fields[k_code]->Value = criteria.code;
  filter_fields[k_alternative]->Value = criteria.alternative;
  filter_fields[k_name]->Value = criteria.name;
  for (size_t i : {k_code, k_alternative, k_name}) {
    filter_fields[i]->Enabled = false;
    filter_fields[i]->LoadOld();
  }
  grid->status_expression = [this] {
    return qv_text(av["a989des_fa"]) + " " + qv_text(av["a255sfamde"]);
  };
}

ProductCriteria ProductList::criteria() const {
  ProductCriteria c = criteria_;
  QVValue r = result();
  if (const auto* d = std::get_if<Decimal>(&r)) c.chosen = *d;
  return c;
}

void ProductList::StartEvent() {
  QVWorkPanel::StartEvent();
  preference_ = " ";
  pvprepre(preference_);
  QVFilterBox* attribute = filter_fields[k_attribute];
  attribute->Value = attribute_for_module(criteria_.module);
  attribute->LoadOld();
  attribute->changed();
  pesbrulo(switch_answer_);
  tooltips[add->Name] = "Agregar Producto";
  tooltips[confirm->Name] = "Confirmar el Producto Seleccionado";
}

void ProductList::AgregarEvent() {
  if (preference_ == "F" && criteria_.module == "VEN") {
    qv_errmw(k_forced_price_refusal);
    return;
  }
  grid->SaveGridPos();
  qv_run_screen(switch_answer_ == 1 ? "tbrlprdnew" : "tprdnew", Decimal(0));
  grid->RestoreGridPos();
  qv_refresh = 1;
}

void ProductList::LoadEvent() {
  av["av21atrib"] = attribute_string(qv_text(av["a931comact"]), qv_text(av["a993venact"]),
                                     qv_text(av["a511stkact"]), qv_text(av["a506pdxact"]),
                                     qv_text(av["a994cstact"]));
  QVWorkPanel::LoadEvent();
}

void ProductList::bind_attribute_and_family(Statement& query, int first) {
  std::string attribute = qv_text(filter_value(k_attribute));
  if (attribute.empty()) attribute = " ";
  attribute = attribute.substr(0, 1);
  av["av22vatrib"] = attribute;
  for (int i = 0; i < 5; ++i) query.set(first + i, attribute);
  QVValue family = filter_value(k_family);
  av["av27cod_fa"] = family;
  long f = qv_long(family);
  query.set(first + 5, f);
  query.set(first + 6, f);
}

}  // namespace brevant
