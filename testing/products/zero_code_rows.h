// Test rows: what the product screen looks up for a subfamily whose codes
// are all 0 (measure, packaging, section, imputation with its account) and
// the group 0, so that such a subfamily, and a product of it, pass.
#pragma once

#include <initializer_list>
#include <vector>

namespace brevant::product_testing {

inline const std::vector<const char*> k_zero_code_rows = {
    "INSERT INTO MEDIDA (Cod_medida, Des_medida) VALUES (0, 'UNIDAD')",
    "INSERT INTO EMPAQU (EmpaCod, EmpaDes) VALUES (0, 'SUELTO')",
    "INSERT INTO SECCIO (Cod_seccio, Des_seccio) VALUES (0, 'GENERAL')",
    "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (0, 0)",
    "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (0, 'SIN CUENTA')",
    "INSERT INTO GRUPOS (ProdGrupCo, ProdGrupDe) VALUES (0, 'SIN GRUPO')",
};

// `rows`, then the rows above.
inline std::vector<const char*> with_zero_code_rows(std::initializer_list<const char*> rows) {
  std::vector<const char*> all(rows);
  all.insert(all.end(), k_zero_code_rows.begin(), k_zero_code_rows.end());
  return all;
}

}  // namespace brevant::product_testing
