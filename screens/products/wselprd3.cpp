// wselprd3: the product list by alternative code.
#include "screens/products/wselprd3.h"

namespace brevant {
namespace {

const StatementDef W14292 = {
    "W14292",
    "SELECT PRODUC.SFamCod, SUBFAM.Cod_medida, PRODUC.Cod_famili, PRODUC.DSTK_BAJA_, SUBFAM.ComActua, "
    "SUBFAM.VenActua, SUBFAM.StkActua, SUBFAM.PdxActua, SUBFAM.CstActua, SUBFAM.SFamDesc, FAMILI.Des_famili, "
    "PRODUC.DSTK_COD_P, MEDIDA.Des_medida, PRODUC.Des_prod, PRODUC.ProdCodAlt, PRODUC.Cod_prod "
    "FROM PRODUC LEFT OUTER JOIN FAMILI ON FAMILI.Cod_famili = PRODUC.Cod_famili "
    "LEFT OUTER JOIN SUBFAM ON SUBFAM.Cod_famili = PRODUC.Cod_famili AND SUBFAM.SFamCod = PRODUC.SFamCod "
    "LEFT OUTER JOIN MEDIDA ON MEDIDA.Cod_medida = SUBFAM.Cod_medida "
    "WHERE NVL(PRODUC.ProdCodAlt, ' ') LIKE ? AND NVL(PRODUC.Des_prod, ' ') LIKE ? "
    "AND (SUBFAM.VenActua = 'S' OR ? <> 'V') AND (SUBFAM.ComActua = 'S' OR ? <> 'C') "
    "AND (SUBFAM.CstActua = 'S' OR ? <> 'T') AND (SUBFAM.PdxActua = 'S' OR ? <> 'P') "
    "AND (SUBFAM.StkActua = 'S' OR ? <> 'S') AND (PRODUC.Cod_famili = ? OR ? = 0) "
    "AND PRODUC.DSTK_BAJA_ <> 'S' ORDER BY CASE WHEN PRODUC.ProdCodAlt IS NULL THEN 0 ELSE 1 END, PRODUC.ProdCodAlt",
    {b_long(9), b_short(4), b_short(4), b_char(1), b_char(1), b_char(1), b_char(1), b_char(1), b_char(1),
     b_char(30), b_char(30), b_char(16), b_char(10), b_char(40), b_char(15), b_dec(15, 0)},
    {b_char(15), b_char(40), b_char(1), b_char(1), b_char(1), b_char(1), b_char(1), b_short(3),
     b_short(3)},
    9};

QVListDefinition list_definition() {
  // Row attributes: code, alternative, name, measure, assigned, family,
  // subfamily, then the flags Com, Ven, Stk, Pdx, Cst.
  QVListDefinition d = product_list_definition(1429, "WSelPrd3", "Selecc.Producto x Cód.Altern.", 263573, W14292,
                                               {16, 15, 14, 13, 12, 11, 10, 5, 6, 7, 8, 9});
  d.grid_field = "S16";
  d.attrs[5].caption = " Atributos ";
  return d;
}

}  // namespace

CW1429::CW1429(const ProductCriteria& criteria) : ProductList(list_definition(), criteria) {}

void CW1429::BindQuery(Statement& query) {
  query.set(1, qv_like_prefix(criteria_.alternative, 15));
  bind_name_attribute_and_family(query, 2);
}

void wselprd3(ProductCriteria& criteria) {
  CW1429 list(criteria);
  qv_run_modal(list);
  criteria = list.criteria();
}

}  // namespace brevant
