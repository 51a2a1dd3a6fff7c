// wselprd2: the product list by code.
#include "screens/products/wselprd2.h"

namespace brevant {
namespace {

const StatementDef W14282 = {
    "W14282",
    "SELECT PRODUC.SFamCod, SUBFAM.Cod_medida, PRODUC.Cod_famili, PRODUC.DSTK_BAJA_, SUBFAM.StkActua, "
    "SUBFAM.PdxActua, SUBFAM.CstActua, SUBFAM.ComActua, SUBFAM.VenActua, SUBFAM.SFamDesc, FAMILI.Des_famili, "
    "PRODUC.DSTK_COD_P, MEDIDA.Des_medida, PRODUC.Des_prod, PRODUC.ProdCodAlt, PRODUC.Cod_prod "
    "FROM PRODUC LEFT OUTER JOIN FAMILI ON FAMILI.Cod_famili = PRODUC.Cod_famili "
    "LEFT OUTER JOIN SUBFAM ON SUBFAM.Cod_famili = PRODUC.Cod_famili AND SUBFAM.SFamCod = PRODUC.SFamCod "
    "LEFT OUTER JOIN MEDIDA ON MEDIDA.Cod_medida = SUBFAM.Cod_medida "
    "WHERE PRODUC.Cod_prod >= ? AND PRODUC.ProdCodAlt >= ? AND NVL(PRODUC.Des_prod, ' ') LIKE ? "
    "AND (SUBFAM.VenActua = 'S' OR ? <> 'V') AND (SUBFAM.ComActua = 'S' OR ? <> 'C') "
    "AND (SUBFAM.CstActua = 'S' OR ? <> 'T') AND (SUBFAM.PdxActua = 'S' OR ? <> 'P') "
    "AND (SUBFAM.StkActua = 'S' OR ? <> 'S') AND (PRODUC.Cod_famili = ? OR ? = 0) "
    "AND NVL(PRODUC.DSTK_BAJA_, 'N') <> 'S' ORDER BY PRODUC.Cod_prod",
    {b_long(9), b_short(4), b_short(4), b_char(1), b_char(1), b_char(1), b_char(1), b_char(1), b_char(1),
     b_char(30), b_char(30), b_char(16), b_char(10), b_char(40), b_char(15), b_dec(15, 0)},
    {b_dec(15, 0), b_char(15), b_char(40), b_char(1), b_char(1), b_char(1), b_char(1), b_char(1),
     b_short(3), b_short(3)},
    9};

QVListDefinition list_definition() {
  // Row attributes: code, alternative, name, measure, assigned, family,
  // subfamily, then the flags Com, Ven, Stk, Pdx, Cst.
  QVListDefinition d = product_list_definition({16, 15, 14, 13, 12, 11, 10, 8, 9, 5, 6, 7});
  d.object = 1428;
  d.module = "WSELPRD2";
  d.program_name = "WSelPrd2";
  d.caption = "Selecc.Producto x Código";
  d.help_context = 263572;
  d.event_tag = "elPrd";
  d.program_field = "V30";
  d.query = &W14282;
  return d;
}

}  // namespace

CW1428::CW1428(const ProductCriteria& criteria) : ProductList(list_definition(), criteria) {}

void CW1428::BindQuery(Statement& query) {
  query.set(1, criteria_.code);
  // Compared as the server compares fixed-width texts: trailing blanks do
  // not count.
  query.set(2, qv_rtrim(criteria_.alternative));
  query.set(3, qv_like_prefix(criteria_.name, 40));
  bind_attribute_and_family(query, 4);
}

void wselprd2(ProductCriteria& criteria) {
  CW1428 list(criteria);
  qv_run_modal(list);
  criteria = list.criteria();
}

}  // namespace brevant
