// tprdnew: the product screen, declared on the transaction pattern.
#include "screens/products/tprdnew.h"

#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "daemon/session/session.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/text.h"
#include "runtime/data/procedure.h"
#include "runtime/forms/model/qvmenubar.h"
#include "screens/catalogue/wselcolr.h"
#include "screens/catalogue/wselfami.h"
#include "screens/catalogue/wselgrup.h"
#include "screens/catalogue/wselmapa.h"
#include "screens/catalogue/wselorig.h"
#include "screens/catalogue/wselsfam.h"
#include "screens/catalogue/wseltalle.h"
#include "screens/catalogue/wselvari.h"
#include "screens/products/master_tools.h"
#include "screens/products/wfiltro.h"
#include "screens/products/wselprdmast.h"
#include "screens/products/wselprod.h"

namespace brevant {
namespace {

QVTrnAttr num(const char* var, const char* column, int width, int decimals = 0) {
  return {.var = var, .column = column, .type = 'N', .width = width, .decimals = decimals, .initial = Decimal(0)};
}
// A column the stock posting keeps: read and inserted, never updated.
QVTrnAttr kept(QVTrnAttr at) {
  at.kept = true;
  return at;
}
QVTrnAttr chr(const char* var, const char* column, int width, std::string initial = std::string()) {
  return {.var = var, .column = column, .width = width, .initial = std::move(initial)};
}

// PRODUC as the screen reads it, the key first. The six costs and the date
// of the last purchase are the stock posting's: read and inserted, never
// updated, so no commit made while the screen holds the row (by a program
// it calls) lets the update write stale costs back.
const std::vector<QVTrnAttr>& produc() {
  static const std::vector<QVTrnAttr> attrs = [] {
    std::vector<QVTrnAttr> v = {
        num("a333cod_pr", "Cod_prod", 15),
        {.var = "a1107prod_", .column = "Prod_fecha", .type = 'D', .initial = Date()},
        num("a1106prodf", "ProdFactor", 9, 3),
        num("a932pridup", "PridUPre", 12, 4),
        num("a1108prodi", "ProdIMEBA", 6, 3),
        num("a1116prodt", "ProdTR", 3),
        chr("a1128prodr", "ProdReUT", 1),
        chr("a347des_pr", "Des_prod", 40),
        chr("a526prodco", "ProdCodAlt", 15),
        {.var = "a1109prodc", .column = "ProdComent", .type = 'M', .width = 1000, .initial = std::string()},
        num("a1110prodm", "ProdMult", 15),
        {.var = "a1111produ", .column = "ProdUCOMFe", .type = 'D', .initial = Date(), .kept = true},
        num("a507prodma", "ProdMastCo", 10),
        num("a1112prodp", "ProdPeso", 12, 4),
        num("a1115prodv", "ProdVol", 12, 4),
        num("a268partic", "PartiCod", 4),
        num("a1117stkmi", "Stkmin_pro", 10, 2),
        num("a1118stkma", "Stkmax_pro", 10, 2),
        num("a1119prods", "ProdStkMed", 10, 2),
        kept(num("a1120cosdo", "Cosdo_prod", 13, 4)),
        kept(num("a1121cosme", "Cosme_prod", 13, 4)),
        kept(num("a1122cosmn", "Cosmn_prod", 13, 4)),
        kept(num("a1123ucodo", "Ucodo_prod", 13, 4)),
        kept(num("a1124ucomn", "Ucomn_prod", 13, 4)),
        kept(num("a1125ucomo", "Ucomo_prod", 13, 4)),
        num("a960prodma", "ProdMargen", 6, 2),
        num("a1126prodr", "ProdReinE", 7, 3),
        chr("a1127prodd", "ProdDetAbr", 10),
        num("a236cod_fa", "Cod_famili", 3),
        num("a253sfamco", "SFamCod", 6),
        num("a1105prodg", "ProdGrupCo", 3),
        num("a262colrco", "ColrCod", 4),
        num("a259varinr", "VariNro", 1),
        num("a256tallen", "TalleNro", 3),
        num("a265orignr", "OrigNro", 2),
        num("a1113pesom", "PesoMapa", 6),
    };
    return v;
  }();
  return attrs;
}

// Values shown beside the record: names of its codes, what its subfamily
// hands down, the master's description.
const std::vector<QVTrnAttr>& looked_up() {
  static const std::vector<QVTrnAttr> v = {
      chr("a989des_fa", "", 30),  chr("a255sfamde", "", 30), chr("a511stkact", "", 1, "N"),
      chr("a931comact", "", 1, "N"), chr("a993venact", "", 1, "N"), chr("a994cstact", "", 1, "N"),
      chr("a512loteac", "", 1, "N"), chr("a506pdxact", "", 1, "N"), chr("a513piezac", "", 1),
      num("a764cod_me", "", 3),   num("a991empaco", "", 3),  num("a992elabco", "", 3),
      num("a997com_im", "", 8, 3), num("a1000ven_i", "", 8, 3), num("a1003cst_i", "", 8, 3),
      num("a1008cmo_i", "", 8, 3), num("a930prodiv", "", 3),  chr("a765des_me", "", 10),
      chr("a1014empad", "", 30),  chr("a1015elabd", "", 20), num("a998com_ru", "", 9),
      chr("a999com_nr", "", 30),  num("a1001ven_r", "", 9),  chr("a1002ven_n", "", 30),
      num("a1004cst_r", "", 9),   chr("a1005cst_n", "", 30), num("a1009cmo_r", "", 9),
      chr("a1010cmo_n", "", 30),  chr("a1147prodg", "", 30), chr("a264colrde", "", 30),
      chr("a260varico", "", 3),   chr("a261varide", "", 20), chr("a257tallec", "", 3),
      chr("a258talled", "", 20),  chr("a267origde", "", 20), chr("a1114pesom", "", 30),
      chr("av28mastde", "", 15),
  };
  return v;
}

const QVTrnAttr& attr_named(const std::string& var) {
  for (const QVTrnAttr& at : produc())
    if (at.var == var) return at;
  for (const QVTrnAttr& at : looked_up())
    if (at.var == var) return at;
  throw std::logic_error("no attribute " + var);
}

// A lookup: one row by key, its columns into display values.
struct Lookup {
  StatementDef def;
  std::vector<const char*> params;
  std::vector<const char*> outputs;
};

const std::vector<Lookup>& lookups() {
  static const std::vector<Lookup> v = [] {
    auto make = [](const char* id, const char* sql, std::vector<const char*> params,
                   std::vector<const char*> outputs) {
      Lookup l{{id, sql, {}, {}}, std::move(params), std::move(outputs)};
      for (const char* p : l.params) l.def.params.push_back(qv_trn_bind_of(attr_named(p)));
      for (const char* o : l.outputs) l.def.columns.push_back(qv_trn_bind_of(attr_named(o)));
      return l;
    };
    return std::vector<Lookup>{
        make("T04033", "SELECT Des_famili FROM FAMILI WHERE Cod_famili = ?", {"a236cod_fa"}, {"a989des_fa"}),
        make("T04034",
             "SELECT SFamDesc, StkActua, ComActua, VenActua, CstActua, LoteActua, PdxActua, PiezActua, Cod_medida, "
             "EmpaCod, ElabCod, Com_imputa, Ven_Imputa, Cst_Imputa, Cmo_imputa, ProdIva FROM SUBFAM "
             "WHERE Cod_famili = ? AND SFamCod = ?",
             {"a236cod_fa", "a253sfamco"},
             {"a255sfamde", "a511stkact", "a931comact", "a993venact", "a994cstact", "a512loteac", "a506pdxact",
              "a513piezac", "a764cod_me", "a991empaco", "a992elabco", "a997com_im", "a1000ven_i", "a1003cst_i",
              "a1008cmo_i", "a930prodiv"}),
        make("T04035", "SELECT Des_medida FROM MEDIDA WHERE Cod_medida = ?", {"a764cod_me"}, {"a765des_me"}),
        make("T04036", "SELECT EmpaDes FROM EMPAQU WHERE EmpaCod = ?", {"a991empaco"}, {"a1014empad"}),
        make("T04037", "SELECT Des_seccio AS ElabDes FROM SECCIO WHERE Cod_seccio = ?", {"a992elabco"},
             {"a1015elabd"}),
        make("T04038", "SELECT Cod_rubro AS Com_Rubro FROM IMPUTA WHERE Cod_imputa = ?", {"a997com_im"},
             {"a998com_ru"}),
        make("T04039", "SELECT Nom_rubro AS Com_NRubro FROM RUBROS WHERE Cod_rubro = ?", {"a998com_ru"},
             {"a999com_nr"}),
        make("T040310", "SELECT Cod_rubro AS Ven_Rubro FROM IMPUTA WHERE Cod_imputa = ?", {"a1000ven_i"},
             {"a1001ven_r"}),
        make("T040311", "SELECT Nom_rubro AS Ven_NRubro FROM RUBROS WHERE Cod_rubro = ?", {"a1001ven_r"},
             {"a1002ven_n"}),
        make("T040312", "SELECT Cod_rubro AS Cst_Rubro FROM IMPUTA WHERE Cod_imputa = ?", {"a1003cst_i"},
             {"a1004cst_r"}),
        make("T040313", "SELECT Nom_rubro AS Cst_NRubro FROM RUBROS WHERE Cod_rubro = ?", {"a1004cst_r"},
             {"a1005cst_n"}),
        make("T040314", "SELECT Cod_rubro AS Cmo_Rubro FROM IMPUTA WHERE Cod_imputa = ?", {"a1008cmo_i"},
             {"a1009cmo_r"}),
        make("T040315", "SELECT Nom_rubro AS Cmo_NRubro FROM RUBROS WHERE Cod_rubro = ?", {"a1009cmo_r"},
             {"a1010cmo_n"}),
        make("T040316", "SELECT ProdGrupDe FROM GRUPOS WHERE ProdGrupCo = ?", {"a1105prodg"}, {"a1147prodg"}),
        make("T040317", "SELECT ColrDes FROM COLOR WHERE ColrCod = ?", {"a262colrco"}, {"a264colrde"}),
        make("T040318", "SELECT VariCod, VariDes FROM VARIAN WHERE VariNro = ?", {"a259varinr"},
             {"a260varico", "a261varide"}),
        make("T040319", "SELECT TalleCod, TalleDes FROM TALLES WHERE TalleNro = ?", {"a256tallen"},
             {"a257tallec", "a258talled"}),
        make("T040320", "SELECT OrigDes FROM ORIGEN WHERE OrigNro = ?", {"a265orignr"}, {"a267origde"}),
        make("T040321", "SELECT MapaDes AS PesoMaDes FROM MAPA WHERE MapaCod = ?", {"a1113pesom"},
             {"a1114pesom"}),
    };
  }();
  return v;
}

// The panel's date is today's again whenever the key is validated, a
// product is loaded or a new one follows a write.
void show_today(QVTransaction& t) {
  t.qv_date = clock().now().date;
  if (auto* date = dynamic_cast<CQVTextBox*>(t.control("CT403V33"))) {
    date->Value = t.qv_date;
    date->changed();
  }
}

const Lookup& lookup_of(const std::string& id) {
  for (const Lookup& l : lookups())
    if (l.def.id == id) return l;
  throw std::logic_error("no lookup " + id);
}

// The insert writes all 60 columns: the record's 36, then the defaults of
// the columns the suite's other programs keep.
const StatementDef& insert_statement() {
  static const std::string sql = [] {
    std::string cols = qv_trn_column_list(produc());
    std::string marks;
    for (size_t i = 0; i < produc().size(); ++i) marks += i ? ", ?" : "?";
    return "INSERT INTO PRODUC (" + cols +
           ", FabrCod, BSERCod, DSTK_CORTA, DSTK_COD_P, DSTK_CONT_, DSTK_IVA, DSTK_CANT_, DSTK_TIPET, DSTK_PRECA, "
           "DSTK_MEDPU, DSTK_SIGUE, DSTK_DECIM, DSTK_FECUL, DSTK_BAJA_, DSTK_ABIER, DSTK_PRECI, DSTK_FEMPA, "
           "DSTK_COLEC, DSTK_COD_B, DSTK_DIFPR, DSTK_PROVE, Stk_prod, UCOMCant, UCOMMon) VALUES (" +
           marks + ", 0, 0, '', '', '', 0, 0, '', '', '', '', '', '0001-01-01', '', '', '', 0, '', '', 0, 0, 0, 0, 0)";
  }();
  std::vector<std::string> vars;
  for (const QVTrnAttr& at : produc()) vars.push_back(at.var);
  return qv_trn_statement("T040323", sql.c_str(), produc(), {}, vars);
}

ProductSteps& steps() {
  static ProductSteps s;
  return s;
}

template <class Code>
std::function<void(QVValue&)> list_of(void (*list)(Code&)) {
  return [list](QVValue& v) {
    Code c = static_cast<Code>(qv_long(v));
    list(c);
    v = Decimal(static_cast<long>(c));
  };
}

// The fields a product of a master can't change, and the weight map only it can.
bool with_master(QVTransaction& t) { return t.number("a507prodma") > Decimal(0); }
bool without_master(QVTransaction& t) { return !with_master(t); }
// A subfamily that keeps no stock has no stock limits.
bool stock_not_kept(QVTransaction& t) { return t.text("a511stkact") == "N"; }

std::string missing(const std::string& name) { return "No existe \"" + name + "\".."; }

QVTrnDefinition product_screen(CT403* self, const Decimal& entry) {
  QVTrnDefinition d{
      .object = 403,
      .module = "TPRDNEW",
      .program_name = "TPrdNew",
      .caption = "Nuevo Producto",
      .level = 59,
      .table = "PRODUC",
      .width = 720,
      .height = 520,
      .attrs = produc(),
      .ids = {.lock_read = "T04032", .navigation = "T040322", .existence = "T040326", .update = "T040324",
              .remove = "T040325"},
      .looked_up = looked_up(),
      .fields = {
          {.control = "CT403A333", .var = "a333cod_pr", .label = "Producto", .left = 10, .top = 32,
           .width = 140, .label_above = true, .page = 1, .mask = "999999999 999 999", .tooltip = "Código del producto"},
          // Definición.
          {.control = "CT403A526", .var = "a526prodco", .label = "Alternativo", .left = 158, .top = 32,
           .width = 130, .upper = true, .label_above = true, .page = 1, .tooltip = "Código alternativo del producto"},
          {.control = "CT403A347", .var = "a347des_pr", .label = "Detalle", .left = 296, .top = 32, .width = 290,
           .upper = true, .label_above = true, .page = 1, .tooltip = "Descripción del producto"},
          {.control = "CT403A1127", .var = "a1127prodd", .label = "Abreviado", .left = 110, .top = 72, .width = 100,
           .upper = true, .page = 1},
          {.control = "CT403A236", .var = "a236cod_fa", .label = "Familia", .left = 110, .top = 102, .width = 40,
           .page = 1, .mask = "999", .tooltip = "Familia a la que pertenece"},
          {.control = "CT403A989", .var = "a989des_fa", .left = 160, .top = 102, .width = 220, .page = 1,
           .output = true},
          {.control = "CT403A253", .var = "a253sfamco", .label = "SubFamilia", .left = 110, .top = 132, .width = 60,
           .page = 1, .mask = "999999", .tooltip = "Subfamilia a la que pertenece"},
          {.control = "CT403A255", .var = "a255sfamde", .left = 180, .top = 132, .width = 220, .page = 1,
           .output = true},
          {.control = "CT403A1105", .var = "a1105prodg", .label = "Grupo", .left = 110, .top = 162, .width = 40,
           .page = 1, .mask = "999", .skip = with_master},
          {.control = "CT403A1147", .var = "a1147prodg", .left = 160, .top = 162, .width = 220, .page = 1,
           .output = true},
          {.control = "CT403A507", .var = "a507prodma", .label = "Maestro", .left = 110, .top = 192, .width = 90,
           .page = 1, .output = true, .mask = "9999999999"},
          {.control = "CT403V28", .var = "av28mastde", .left = 210, .top = 192, .width = 130, .page = 1,
           .output = true},
          {.control = "CT403A1107", .var = "a1107prod_", .label = "Ingresado el", .left = 110, .top = 222,
           .width = 90, .page = 1, .output = true, .mask = "99/99/9999"},
          // Atributos.
          {.control = "CT403A1112", .var = "a1112prodp", .label = "Peso", .left = 60, .top = 12, .width = 100,
           .range = {.min = Decimal(0), .name = "Peso del Producto"}, .page = 2, .mask = "9999999.9999"},
          {.control = "CT403A1115", .var = "a1115prodv", .label = "Volumen", .left = 240, .top = 12, .width = 100,
           .range = {.min = Decimal(0), .name = "Volumen del producto"}, .page = 2, .mask = "9999999.9999"},
          {.control = "CT403A1108", .var = "a1108prodi", .label = "Propio", .left = 410, .top = 12, .width = 60,
           .page = 2, .mask = "99.999", .help_topic = 328788},
          {.control = "CT403A1113", .var = "a1113pesom", .label = "Peso Mapa", .left = 110, .top = 42, .width = 60,
           .page = 2, .mask = "999999", .skip = without_master},
          {.control = "CT403A1114", .var = "a1114pesom", .left = 180, .top = 42, .width = 220, .upper = true, .page = 2,
           .output = true},
          {.control = "CT403A256", .var = "a256tallen", .label = "Talle", .left = 110, .top = 72, .width = 40,
           .page = 2, .mask = "999", .skip = with_master},
          {.control = "CT403A257", .var = "a257tallec", .left = 160, .top = 72, .width = 40, .upper = true, .page = 2,
           .output = true},
          {.control = "CT403A258", .var = "a258talled", .left = 210, .top = 72, .width = 170, .upper = true, .page = 2,
           .output = true},
          {.control = "CT403A259", .var = "a259varinr", .label = "Variante", .left = 110, .top = 102, .width = 20,
           .page = 2, .mask = "9", .skip = with_master},
          {.control = "CT403A260", .var = "a260varico", .left = 140, .top = 102, .width = 40, .upper = true, .page = 2,
           .output = true},
          {.control = "CT403A261", .var = "a261varide", .left = 190, .top = 102, .width = 170, .page = 2,
           .output = true},
          {.control = "CT403A262", .var = "a262colrco", .label = "Color", .left = 110, .top = 132, .width = 50,
           .page = 2, .mask = "9999", .skip = with_master, .help_topic = 327942},
          {.control = "CT403A264", .var = "a264colrde", .left = 170, .top = 132, .width = 220, .upper = true, .page = 2,
           .output = true},
          {.control = "CT403A265", .var = "a265orignr", .label = "Origen", .left = 110, .top = 162, .width = 30,
           .page = 2, .mask = "99", .skip = with_master},
          {.control = "CT403A267", .var = "a267origde", .left = 150, .top = 162, .width = 170, .upper = true, .page = 2,
           .output = true},
          {.control = "CT403A268", .var = "a268partic", .label = "Partida", .left = 110, .top = 192, .width = 50,
           .page = 2, .mask = "9999", .skip = with_master},
          {.control = "CT403A1128", .var = "a1128prodr", .label = "Requiere especificaciones?", .left = 400,
           .top = 192, .width = 60, .entries = {{std::string("S"), "Si"}, {std::string("N"), "No"}},
           .click_validates = true, .page = 2},
          {.control = "CT403A932", .var = "a932pridup", .label = "Unidad Precio", .left = 110, .top = 222,
           .width = 100, .range = {.min = Decimal(1), .name = "PridUPre"}, .page = 2, .mask = "9999999.9999"},
          {.control = "CT403A960", .var = "a960prodma", .label = "% Utilidad", .left = 300, .top = 222, .width = 60,
           .page = 2, .mask = "999.99"},
          {.control = "CT403A1126", .var = "a1126prodr", .label = "% Reintegro", .left = 450, .top = 222,
           .width = 70, .page = 2, .mask = "999.999"},
          // Stock.
          {.control = "CT403A1106", .var = "a1106prodf", .label = "Factor", .left = 170, .top = 12, .width = 90,
           .page = 3, .mask = "99999.999"},
          {.control = "CT403A1110", .var = "a1110prodm", .label = "Múltiplo de", .left = 170, .top = 42,
           .width = 140, .range = {.min = Decimal(0), .name = "Producto del que es Múltiplo"}, .page = 3,
           .mask = "999999999999999", .skip = with_master},
          {.control = "CT403A1117", .var = "a1117stkmi", .label = "Mínimo en Depósito", .left = 170, .top = 72,
           .width = 100, .range = {.min = Decimal(0), .name = "Stock Mínimo"}, .page = 3, .mask = "9,999,999.99",
           .skip = stock_not_kept},
          {.control = "CT403A1119", .var = "a1119prods", .label = "Crítico", .left = 170, .top = 102, .width = 100,
           .range = {.min = Decimal(0), .name = "Stock Crítico"}, .page = 3, .mask = "9999999.99",
           .skip = stock_not_kept},
          {.control = "CT403A1118", .var = "a1118stkma", .label = "Máximo", .left = 170, .top = 132, .width = 100,
           .range = {.min = Decimal(0), .name = "Stock Máximo"}, .page = 3, .mask = "9,999,999.99",
           .skip = stock_not_kept},
          {.control = "CT403A1116", .var = "a1116prodt", .label = "Tiempo de Reposición", .left = 170, .top = 162,
           .width = 40, .page = 3, .mask = "999",
           .skip = [](QVTransaction& t) { return t.text("a506pdxact") == "S"; }},
          // Observaciones.
          {.control = "CT403A1109", .var = "a1109prodc", .left = 10, .top = 10, .width = 540, .height = 250,
           .page = 4},
          // Herencia SubFamilia.
          {.control = "CT403A931", .var = "a931comact", .label = "Compras", .left = 10, .top = 12, .width = 90,
           .page = 5, .output = true, .check_values = {"N", "S"}},
          {.control = "CT403A506", .var = "a506pdxact", .label = "Producción", .left = 110, .top = 12, .width = 100,
           .page = 5, .output = true, .check_values = {"N", "S"}},
          {.control = "CT403A994", .var = "a994cstact", .label = "Costos", .left = 220, .top = 12, .width = 80,
           .page = 5, .output = true, .check_values = {"N", "S"}},
          {.control = "CT403A511", .var = "a511stkact", .label = "Stock", .left = 310, .top = 12, .width = 70,
           .page = 5, .output = true, .check_values = {"N", "S"}},
          {.control = "CT403A993", .var = "a993venact", .label = "Ventas", .left = 390, .top = 12, .width = 80,
           .page = 5, .output = true, .check_values = {"N", "S"}},
          {.control = "CT403A512", .var = "a512loteac", .label = "Lote", .left = 10, .top = 38, .width = 90,
           .page = 5, .output = true, .check_values = {"N", "S"}},
          {.control = "CT403A513", .var = "a513piezac", .label = " Ubicación", .left = 110, .top = 38, .width = 100,
           .page = 5, .output = true, .check_values = {" ", "S"}},
          {.control = "CT403A997", .var = "a997com_im", .label = "Compras/Stock", .left = 120, .top = 92,
           .width = 70, .page = 5, .output = true, .mask = "9999.999"},
          {.control = "CT403A998", .var = "a998com_ru", .left = 200, .top = 92, .width = 100, .page = 5,
           .output = true, .mask = "9,9,99,99,999"},
          {.control = "CT403A999", .var = "a999com_nr", .left = 310, .top = 92, .width = 220, .upper = true,
           .page = 5, .output = true},
          {.control = "CT403A1000", .var = "a1000ven_i", .label = "Ventas", .left = 120, .top = 118, .width = 70,
           .page = 5, .output = true, .mask = "9999.999"},
          {.control = "CT403A1001", .var = "a1001ven_r", .left = 200, .top = 118, .width = 100, .page = 5,
           .output = true, .mask = "9,9,99,99,999"},
          {.control = "CT403A1002", .var = "a1002ven_n", .left = 310, .top = 118, .width = 220, .upper = true,
           .page = 5, .output = true},
          {.control = "CT403A1003", .var = "a1003cst_i", .label = "Costo de Ventas", .left = 120, .top = 144,
           .width = 70, .page = 5, .output = true, .mask = "9999.999"},
          {.control = "CT403A1004", .var = "a1004cst_r", .left = 200, .top = 144, .width = 100, .page = 5,
           .output = true, .mask = "9,9,99,99,999"},
          {.control = "CT403A1005", .var = "a1005cst_n", .left = 310, .top = 144, .width = 220, .upper = true,
           .page = 5, .output = true},
          {.control = "CT403A1008", .var = "a1008cmo_i", .label = "Consumos", .left = 120, .top = 170, .width = 70,
           .page = 5, .output = true, .mask = "9999.999"},
          {.control = "CT403A1009", .var = "a1009cmo_r", .left = 200, .top = 170, .width = 100, .page = 5,
           .output = true, .mask = "9,9,99,99,999"},
          {.control = "CT403A1010", .var = "a1010cmo_n", .left = 310, .top = 170, .width = 220, .upper = true,
           .page = 5, .output = true},
          {.control = "CT403A764", .var = "a764cod_me", .label = "Medida", .left = 120, .top = 200, .width = 40,
           .page = 5, .output = true, .mask = "999"},
          {.control = "CT403A765", .var = "a765des_me", .left = 170, .top = 200, .width = 100, .upper = true,
           .page = 5, .output = true},
          {.control = "CT403A992", .var = "a992elabco", .label = "Elaboración", .left = 360, .top = 200,
           .width = 40, .page = 5, .output = true, .mask = "999"},
          {.control = "CT403A1015", .var = "a1015elabd", .left = 410, .top = 200, .width = 150, .upper = true,
           .page = 5, .output = true},
          {.control = "CT403A991", .var = "a991empaco", .label = "Empaque", .left = 120, .top = 230, .width = 40,
           .page = 5, .output = true, .mask = "999"},
          {.control = "CT403A1014", .var = "a1014empad", .left = 170, .top = 230, .width = 220, .upper = true,
           .page = 5, .output = true},
          {.control = "CT403A930", .var = "a930prodiv", .label = "Impuesto", .left = 480, .top = 230, .width = 40,
           .page = 5, .output = true, .mask = "999"},
      },
      .title_control = "CT403V16",
      .user_panel = {.user_code = "CT403V25", .branch_code = "CT403V26", .user_name = "CT403V22",
                     .workstation = "CT403V21", .branch_name = "CT403V20", .date = "CT403V33"},
      .program_control = "CT403V32",
      .pages = {"Definición", "Atributos", "Stock", "Observaciones", "Herencia SubFamilia"},
      .frame_left = 8,
      .frame_top = 110,
      .frame_width = 600,
      .frame_height = 330,
  };
  d.insert = &insert_statement();
  if (entry != Decimal(0)) d.held_key = entry;
  auto field = [&d](const char* var) -> QVTrnField& {
    for (QVTrnField& f : d.fields)
      if (f.var == var) return f;
    throw std::logic_error(std::string("no field for ") + var);
  };
  // A code whose row is missing is refused; the range comes after the
  // lookup, so a negative code's name is taken over first.
  auto looked_up_code = [self](const char* id, const char* var, const char* name, const char* range) {
    return [=](QVTransaction& t) {
      if (self->Read(id) == k_qv_no_data) {
        qv_errmw(missing(name));
        return false;
      }
      return qv_check_range({.min = Decimal(0), .name = range}, t.number(var));
    };
  };
  field("a526prodco").rule = [self](QVTransaction& t) {
    std::string alt = qv_rtrim(t.text("a526prodco"));
    if (alt.empty()) return true;  // a blank code is free
    int found = 0;
    pfndalte(t.number("a333cod_pr"), alt, found);
    self->av15hay = found;
    if (found != 1) return true;
    qv_errmw(k_prd_alt_used_text);
    return false;
  };
  field("a236cod_fa").rule = looked_up_code("T04033", "a236cod_fa", "Familia", "Familia");
  field("a1105prodg").rule = looked_up_code("T040316", "a1105prodg", "Grupo", "Grupo");
  field("a253sfamco").rule = [self](QVTransaction&) { return self->SubfamilyRule(); };
  // The attribute codes: 0 means none and always passes; a row held
  // elsewhere counts as found.
  for (const auto& [var, id, name] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"a1113pesom", "T040321", "PesoMapa"},
           {"a256tallen", "T040319", "Talle"},
           {"a259varinr", "T040318", "Variante"},
           {"a262colrco", "T040317", "Color"},
           {"a265orignr", "T040320", "Origen"}})
    field(var).rule = [self, var = var, id = id, name = name](QVTransaction& t) {
      if (self->Read(id) != k_qv_no_data) return true;
      if (t.number(var) == Decimal(0)) {
        self->Blank(id);
        return true;
      }
      qv_errmw(missing(name));
      return false;
    };
  field("a1128prodr").rule = [](QVTransaction& t) {
    std::string v = qv_trim(t.text("a1128prodr"));
    if (v.empty()) {
      t.attr("a1128prodr") = std::string("N");
      t.ShowField("CT403A1128");
      return true;
    }
    return qv_check_range({.texts = {"S", "N"}, .name = "Requiere especificaciones?"}, v);
  };
  field("a1106prodf").rule = [self](QVTransaction& t) {
    Decimal factor = t.number("a1106prodf");
    // A stored product's factor changed: a warning, never a refusal.
    if (t.qv_mode == "UPD" && factor != self->o1106prodf)
      self->av23resp = static_cast<int>(
          op().message_box(self->av24mensaj, t.Caption, Icon::Exclamation, Buttons::Ok, Answer::Ok));
    if (!qv_check_range({.min = Decimal(0), .name = "Factor"}, factor)) return false;
    if (factor == Decimal(0)) {
      qv_errmw("Debe Indicarse Factor");
      return false;
    }
    return true;
  };
  field("a1118stkma").rule = [](QVTransaction& t) {
    if (t.text("a511stkact") == "S" && t.number("a1118stkma") <= t.number("a1117stkmi")) {
      qv_errmw("Error: El Stock Máximo debe ser Mayor que el Mínimo");
      return false;
    }
    return true;
  };
  // The lists of the related tables (F4); any other field, the key
  // included, has none.
  const std::vector<std::pair<const char*, void (*)(long&)>> lists = {
      {"a1113pesom", wselmapa}, {"a265orignr", wselorig}, {"a256tallen", wseltalle}, {"a259varinr", wselvari},
      {"a262colrco", wselcolr}, {"a1105prodg", wselgrup}, {"a236cod_fa", wselfami}};
  for (const auto& [var, list] : lists) field(var).prompt = list_of(list);
  field("a1110prodm").prompt = [](QVValue& v) {
    Decimal c = qv_number(v);
    wselprod(c, "   ");
    // A search that chose nothing (-1) leaves the multiple as it was.
    if (c != Decimal(-1)) v = c;
  };
  field("a253sfamco").prompt = [self](QVValue& v) {
    // The subfamily's list takes and hands back the family too.
    long family = qv_long(self->attr("a236cod_fa"));
    long subfamily = qv_long(v);
    wselsfam(family, subfamily);
    self->attr("a236cod_fa") = Decimal(family);
    self->ShowField("CT403A236");
    v = Decimal(subfamily);
  };
  // Each page's button: "Sigue" on the first four, "Inicio" on the last.
  const std::pair<const char*, int> page_buttons[] = {
      {"cCT403B42", 1}, {"cCT403B56", 2}, {"cCT403B86", 3}, {"cCT403B102", 4}};
  for (const auto& [button, page] : page_buttons)
    d.actions.push_back({.name = "U162", .caption = "»", .button = button, .left = 560, .top = 262,
                         .width = 30, .page = page, .tooltip = "Sigue", .picture = "Last1.bmp",
                         .run = [self](QVTransaction&) { self->NextPageEvent(); }});
  d.actions.push_back({.name = "U172", .caption = "«", .button = "cCT403B118", .left = 560, .top = 262,
                       .width = 30, .page = 5, .tooltip = "Inicio", .picture = "First1.bmp",
                       .run = [self](QVTransaction&) { self->FirstPageEvent(); }});
  d.key_rule = [self](QVTransaction& t) {
    self->av15hay = 0;
    show_today(t);
    Decimal code = t.number("a333cod_pr");
    if (!qv_check_range(k_prd_range, code)) return false;
    if (t.qv_mode == "INS") {
      if (code <= Decimal(0)) {
        qv_errmw(k_prd_null_text);
        return false;
      }
      // A new product's defaults, shown before the user reaches them.
      t.attr("a1107prod_") = clock().now().date;
      if (t.number("a1106prodf") == Decimal(0)) t.attr("a1106prodf") = Decimal(1);
      if (t.number("a932pridup") == Decimal(0)) t.attr("a932pridup") = Decimal(1);
      if (t.text("a1128prodr").empty()) t.attr("a1128prodr") = std::string("N");
      self->o1106prodf = Decimal(0);
      for (const char* c : {"CT403A1107", "CT403A1106", "CT403A932", "CT403A1128"}) t.ShowField(c);
    }
    std::string description(15, ' ');
    pgetmdes(t.number("a507prodma"), description);
    t.attr("av28mastde") = qv_rtrim(description);
    t.ShowField("CT403V28");
    if (self->replicate_button) {
      self->replicate_button->Enabled = t.number("a507prodma") > Decimal(0);
      self->replicate_button->changed();
    }
    return true;
  };
  d.on_load = [self](QVTransaction&) { self->Loaded(); };
  d.select = [](QVValue& key) {
    Decimal c = qv_number(key);
    wselprod(c, "   ");
    key = c;
  };
  d.after_write = [self](QVTransaction& t, const std::string& mode) {
    if (mode != "INS") return;
    ProductSteps& s = steps();
    Decimal code = self->code();
    if (s.pfildepo) s.pfildepo(code);
    if (t.text("a993venact") == "S") {
      int tax = static_cast<int>(qv_long(t.attr("a930prodiv")));
      Decimal unit = t.number("a932pridup");
      Decimal imputation = t.number("a1000ven_i");
      if (s.pfillist) s.pfillist(code, tax, unit, imputation);
      t.attr("a930prodiv") = Decimal(tax);
      t.attr("a932pridup") = unit;
      t.attr("a1000ven_i") = imputation;
      for (const char* c : {"CT403A930", "CT403A932"}) t.ShowField(c);
      if (s.tprecpa) s.tprecpa(code);
    }
    self->o1106prodf = t.number("a1106prodf");
  };
  d.after_trn = [self](QVTransaction& t, const std::string&) {
    self->AfterTrnEvent();
    // Every commit brings the first page back.
    t.ShowFirstPage();
    show_today(t);
  };
  return d;
}

}  // namespace

void set_product_steps(ProductSteps s) { steps() = std::move(s); }

CT403::CT403(const Decimal& entry) : QVTransaction(product_screen(this, entry)), av27prod(entry) {
  for (auto& f : av18filtro) f = " ";
  // The company name stands out in a larger type.
  title_field->FontSize = 12;
  title_field->Height = 24;
  auto button = [this](const char* name, const char* caption, int left, std::function<void()> click) {
    auto* b = &Add<CQVCommandButton>(name, caption);
    b->Left = left;
    b->Top = Height - 36;
    b->Width = 90;
    b->Height = 26;
    b->rules.click = std::move(click);
    return b;
  };
  replicate_button = button("cCT403B140", "Replicar Pesos", 20, [this] { ReplicateEvent(); });
  models_button = button("cCT403B141", "Modelos", 114, [this] { ModelsEvent(); });
  master_button = button("cCT403B142", "Maestro", 208, [this] { SmartChoiceEvent(); });
  // The texts of the pages beside their fields.
  auto text_on = [this](int page, const char* name, const char* caption, int left, int top, int width) {
    CQVLabel& l = frame->QvPages(page).Add<CQVLabel>(name, caption);
    l.Left = left;
    l.Top = top;
    l.Width = width;
    l.Height = 18;
  };
  text_on(3, "lblCT403A1117b", "por defecto", 276, 75, 80);
  text_on(5, "lblImputaciones", "Imputaciones", 120, 68, 120);
  actions["DoU132"] = [this] { ModelsEvent(); };
  actions["DoU142"] = [this] { SmartChoiceEvent(); };
  actions["DoU152"] = [this] { ReplicateEvent(); };
  actions["DoU162"] = [this] { NextPageEvent(); };
  actions["DoU172"] = [this] { FirstPageEvent(); };
}

Decimal CT403::code() const {
  auto it = a.find("a333cod_pr");
  return it == a.end() ? Decimal(0) : qv_number(it->second);
}

void CT403::SetFKeys() {
  QVTransaction::SetFKeys();
  auto& keys = QVApplication::get().key_bindings;
  keys["F4"] = "DoPrompt";
  keys["F7"] = "DoU132";
  keys["F12"] = "DoU142";
}

void CT403::LoadMenuBar() {
  LoadStandardMenu(qvmenubar, true,
                   {{"Panel Id On/Off", "U122"},
                    {"Modelos", "U132"},
                    {"Elegir Inteligente", "U142"},
                    {"ReplPeso", "U152"},
                    {"Sigue", "U162"},
                    {"Inicio", "U172"}});
}

void CT403::StartEvent() {
  av31kpermi = 0;
  ptienepermiso(2150, 12, av31kpermi);
  if (av31kpermi == 0) {
    qv_errmw(k_prd_no_right_text);
    ReleaseAll();
    return;
  }
  QVTransaction::StartEvent();
  tooltips[replicate_button->Name] = "Replica pesos";
  tooltips[models_button->Name] = "Modelos y Códigos de Fábrica";
  tooltips[master_button->Name] = "Seleccionar producto de maestro";
  tooltips.erase("CT403V33");  // the date has none
  // The branch shows its first 15 characters.
  if (auto* branch = dynamic_cast<CQVTextBox*>(control("CT403V20"))) {
    branch->Value = qv_long_text(qv_text(branch->Value), 15);
    branch->changed();
  }
  av24mensaj =
      "Cambiar el factor de un producto que ha sido utilizado en comprobantes, puede producir resultados erróneos "
      "en los reportes por unidades de compras, ventas y stock.";
}

void CT403::event(const char* name, const std::function<void()>& body) {
  SetEvent(name);
  body();
  EndEvent();
}


int CT403::Read(const std::string& id) {
  const Lookup& l = lookup_of(id);
  Statement s(l.def, "TPRDNEW", 0);
  for (size_t i = 0; i < l.params.size(); ++i)
    qv_trn_bind(s, static_cast<int>(i) + 1, attr_named(l.params[i]), attr(l.params[i]));
  int r = s.fetch_first();
  if (r == k_qv_ok)
    for (size_t i = 0; i < l.outputs.size(); ++i)
      attr(l.outputs[i]) = qv_trn_column(s, static_cast<int>(i) + 1, attr_named(l.outputs[i]));
  s.closable();
  if (r == k_qv_ok) ShowValues(l.outputs);
  return r;
}

void CT403::Blank(const std::string& id) {
  const Lookup& l = lookup_of(id);
  for (const char* o : l.outputs) attr(o) = attr_named(o).initial;
  ShowValues(l.outputs);
}

void CT403::ShowValues(const std::vector<const char*>& vars) {
  for (const QVTrnField& f : definition().fields)
    for (const char* v : vars)
      if (f.var == v) ShowField(f.control);
}

bool CT403::SubfamilyRule() {
  if (Read("T04034") == k_qv_no_data) {
    qv_errmw(missing("SubFamilia"));
    return false;
  }
  // A produced subfamily's products have no replenishment time.
  if (text("a506pdxact") == "S") attr("a1116prodt") = Decimal(0);
  ShowField("CT403A1116");
  static const std::pair<const char*, const char*> chain[] = {
      {"T04035", "Medida"},  {"T04036", "Empaque"},  {"T04037", "Elab"},     {"T04038", "ComPrd"},
      {"T04039", "ComPrd"},  {"T040310", "VenPrd"}, {"T040311", "VenPrd"}, {"T040312", "CosPrd"},
      {"T040313", "CosPrd"}, {"T040314", "RubCons"}, {"T040315", "RubCons"}};
  for (const auto& [id, name] : chain)
    if (Read(id) == k_qv_no_data) {
      qv_errmw(missing(name));
      return false;
    }
  return true;
}

void CT403::LookUp() {
  // A code without its row shows blank, never the last product's values.
  for (const Lookup& l : lookups())
    if (Read(l.def.id) != k_qv_ok) Blank(l.def.id);
  if (text("a506pdxact") == "S") {
    attr("a1116prodt") = Decimal(0);
    ShowField("CT403A1116");
  }
}

void CT403::Loaded() {
  show_today(*this);
  LookUp();
  if (text("a1128prodr").empty()) attr("a1128prodr") = std::string("N");
  o1106prodf = number("a1106prodf");
  av15hay = 0;
  std::string alt = qv_rtrim(text("a526prodco"));
  if (!alt.empty()) pfndalte(code(), alt, av15hay);
  std::string description(15, ' ');
  pgetmdes(number("a507prodma"), description);
  attr("av28mastde") = qv_rtrim(description);
  if (replicate_button) {
    replicate_button->Enabled = number("a507prodma") > Decimal(0);
    replicate_button->changed();
  }
}

void CT403::DoDelete() {
  if (qv_mode == "INS") {
    key_field->SetFocus();
    return;
  }
  // The product is read again with its lock, and never deleted.
  SaveMode("DLT", "");
  Statement lock(*definition().lock_read, "TPRDNEW", 0);
  qv_trn_bind(lock, 1, produc().front(), key());
  int r = lock.fetch_first();
  if (r != k_qv_locked) note_lock();
  lock.closable();
  qv_errmw(r == k_qv_locked ? k_trn_locked_text : k_prd_no_delete_text);
  key_field->SetFocus();
}

void CT403::ModelsEvent() {
  event("MODELOS", [this] {
    Decimal c = code();
    if (steps().tprdold) steps().tprdold(c);
    // The key takes back what comes back; the rest of the record stays.
    key() = c;
    key_field->Value = c;
    key_field->changed();
  });
}

void CT403::SmartChoiceEvent() {
  event("ELEGIR INTELIGENTE", [this] {
    if (focused() != key_field) return;
    Decimal c = qv_number(key_field->Value);
    wselprdmast(c, 1);
    key_field->Value = c;
    key_field->changed();
    key_field->InteractiveChange();
  });
}

void CT403::ReplicateEvent() {
  event("REPLPESO", [this] {
    Decimal master = number("a507prodma");
    std::string filter[7];
    for (int i = 0; i < 7; ++i) filter[i] = av18filtro[i];
    wfiltro(master, filter, av19cancel);
    attr("a507prodma") = master;
    for (int i = 0; i < 7; ++i) av18filtro[i] = filter[i];
    if (av19cancel != "N") return;
    WeightSource src{.product = code(),
                     .master = master,
                     .subfamily = qv_long(attr("a253sfamco")),
                     .size = qv_long(attr("a256tallen")),
                     .variant = qv_long(attr("a259varinr")),
                     .colour = qv_long(attr("a262colrco")),
                     .origin = qv_long(attr("a265orignr")),
                     .batch = qv_long(attr("a268partic")),
                     .factor = number("a1106prodf"),
                     .weight = number("a1112prodp"),
                     .weight_map = qv_long(attr("a1113pesom"))};
    for (int i = 0; i < 7; ++i) filter[i] = av18filtro[i];
    preplpeso(src, filter);
  });
}

void CT403::NextPageEvent() {
  event("SIGUE", [this] {
    if (frame && frame->ActivePage < frame->page_total()) frame->Activate(frame->ActivePage + 1);
  });
}

void CT403::FirstPageEvent() {
  event("INICIO", [this] {
    // Four pages back, never before the first.
    if (frame && frame->ActivePage > 4) frame->Activate(frame->ActivePage - 4);
  });
}

void CT403::AfterTrnEvent() {
  event("AFTER TRN", [this] {
    auto* entered = std::get_if<Date>(&attr("a1107prod_"));
    if (!entered || *entered != clock().now().date) return;
    std::string text = "Alta producto " + code().to_string(0) + " - " + fit_width(this->text("a347des_pr"), 40);
    paudit(panel.user, text);
    Decimal c = code();
    if (steps().pgrbprco) steps().pgrbprco(c);
  });
}

void tprdnew(Decimal& code) {
  // Opened again from a list the screen itself opened: the open screen
  // stays, and no second one is made.
  if (qv_module_window_open("tprdnew")) return;
  CT403 screen(code);
  QVModuleWindow window("tprdnew", screen);
  qv_run_modal(screen);
  code = screen.av27prod;
}

void register_tprdnew() {
  auto run = qv_key_runner(tprdnew);
  qv_register_module(
      {.name = "tprdnew", .title = "Nuevo Producto", .run = run, .screen = [] {
         return std::make_unique<CT403>(Decimal(0));
       }});
  // The installation's variant of the lists' "Agregar" opens the same screen.
  qv_register_screen("tbrlprdnew", run);
}

}  // namespace brevant
