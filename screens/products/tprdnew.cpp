// tprdnew: the product screen, declared on the transaction pattern.
#include "screens/products/tprdnew.h"

#include <memory>
#include <vector>

#include "daemon/session/session.h"
#include "runtime/forms/trn/qvlevelprotocol.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/text.h"
#include "runtime/data/procedure.h"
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

// PRODUC as the screen reads it, the key first. The six costs and the date
// of the last purchase are the stock posting's: read and inserted, never
// updated, so no commit made while the screen holds the row (by a program
// it calls) lets the update write stale costs back.
const std::vector<QVTrnAttr>& produc() {
  // The order here drives several things. The key must stay first, because DoDelete binds
  // produc().front() as the parameter of the lock read. The insert takes its column names, its
  // markers and its bound variables from this one list, so a row added or moved here moves all
  // three together. Rows marked kept are the date of the last purchase and the six costs; leaving
  // the mark off a new column of that kind would let a plain update overwrite it.
  static const std::vector<QVTrnAttr> attrs = {
      {.var = "a333cod_pr", .column = "Cod_prod", .type = 'N', .width = 15, .initial = Decimal(0)},
      {.var = "a1107prod_", .column = "Prod_fecha", .type = 'D', .initial = Date()},
      {.var = "a1106prodf", .column = "ProdFactor", .type = 'N', .width = 9, .decimals = 3, .initial = Decimal(0)},
      {.var = "a932pridup", .column = "PridUPre", .type = 'N', .width = 12, .decimals = 4, .initial = Decimal(0)},
      {.var = "a1108prodi", .column = "ProdIMEBA", .type = 'N', .width = 6, .decimals = 3, .initial = Decimal(0)},
      {.var = "a1116prodt", .column = "ProdTR", .type = 'N', .width = 3, .initial = Decimal(0)},
      {.var = "a1128prodr", .column = "ProdReUT", .width = 1, .initial = std::string()},
      {.var = "a347des_pr", .column = "Des_prod", .width = 40, .initial = std::string()},
      {.var = "a526prodco", .column = "ProdCodAlt", .width = 15, .initial = std::string()},
      {.var = "a1109prodc", .column = "ProdComent", .type = 'M', .width = 1000, .initial = std::string()},
      {.var = "a1110prodm", .column = "ProdMult", .type = 'N', .width = 15, .initial = Decimal(0)},
      {.var = "a1111produ", .column = "ProdUCOMFe", .type = 'D', .initial = Date(), .kept = true},
      {.var = "a507prodma", .column = "ProdMastCo", .type = 'N', .width = 10, .initial = Decimal(0)},
      {.var = "a1112prodp", .column = "ProdPeso", .type = 'N', .width = 12, .decimals = 4, .initial = Decimal(0)},
      {.var = "a1115prodv", .column = "ProdVol", .type = 'N', .width = 12, .decimals = 4, .initial = Decimal(0)},
      {.var = "a268partic", .column = "PartiCod", .type = 'N', .width = 4, .initial = Decimal(0)},
      {.var = "a1117stkmi", .column = "Stkmin_pro", .type = 'N', .width = 10, .decimals = 2, .initial = Decimal(0)},
      {.var = "a1118stkma", .column = "Stkmax_pro", .type = 'N', .width = 10, .decimals = 2, .initial = Decimal(0)},
      {.var = "a1119prods", .column = "ProdStkMed", .type = 'N', .width = 10, .decimals = 2, .initial = Decimal(0)},
      {.var = "a1120cosdo", .column = "Cosdo_prod", .type = 'N', .width = 13, .decimals = 4, .initial = Decimal(0),
       .kept = true},
      {.var = "a1121cosme", .column = "Cosme_prod", .type = 'N', .width = 13, .decimals = 4, .initial = Decimal(0),
       .kept = true},
      {.var = "a1122cosmn", .column = "Cosmn_prod", .type = 'N', .width = 13, .decimals = 4, .initial = Decimal(0),
       .kept = true},
      {.var = "a1123ucodo", .column = "Ucodo_prod", .type = 'N', .width = 13, .decimals = 4, .initial = Decimal(0),
       .kept = true},
      {.var = "a1124ucomn", .column = "Ucomn_prod", .type = 'N', .width = 13, .decimals = 4, .initial = Decimal(0),
       .kept = true},
      {.var = "a1125ucomo", .column = "Ucomo_prod", .type = 'N', .width = 13, .decimals = 4, .initial = Decimal(0),
       .kept = true},
      {.var = "a960prodma", .column = "ProdMargen", .type = 'N', .width = 6, .decimals = 2, .initial = Decimal(0)},
      {.var = "a1126prodr", .column = "ProdReinE", .type = 'N', .width = 7, .decimals = 3, .initial = Decimal(0)},
      {.var = "a1127prodd", .column = "ProdDetAbr", .width = 10, .initial = std::string()},
      {.var = "a236cod_fa", .column = "Cod_famili", .type = 'N', .width = 3, .initial = Decimal(0)},
      {.var = "a253sfamco", .column = "SFamCod", .type = 'N', .width = 6, .initial = Decimal(0)},
      {.var = "a1105prodg", .column = "ProdGrupCo", .type = 'N', .width = 3, .initial = Decimal(0)},
      {.var = "a262colrco", .column = "ColrCod", .type = 'N', .width = 4, .initial = Decimal(0)},
      {.var = "a259varinr", .column = "VariNro", .type = 'N', .width = 1, .initial = Decimal(0)},
      {.var = "a256tallen", .column = "TalleNro", .type = 'N', .width = 3, .initial = Decimal(0)},
      {.var = "a265orignr", .column = "OrigNro", .type = 'N', .width = 2, .initial = Decimal(0)},
      {.var = "a1113pesom", .column = "PesoMapa", .type = 'N', .width = 6, .initial = Decimal(0)},
  };
  return attrs;
}

// Values shown beside the record: names of its codes, what its subfamily
// hands down, the master's description.
const std::vector<QVTrnAttr>& looked_up() {
  // The flags start at "N", so before a subfamily has been read stock_not_kept answers true and
  // the stock limits are skipped. a513piezac starts blank instead, because its check box takes " "
  // and "S" as its two values where the others take "N" and "S".
  static const std::vector<QVTrnAttr> v = {
      {.var = "a989des_fa", .width = 30, .initial = std::string()},
      {.var = "a255sfamde", .width = 30, .initial = std::string()},
      {.var = "a511stkact", .width = 1, .initial = std::string("N")},
      {.var = "a931comact", .width = 1, .initial = std::string("N")},
      {.var = "a993venact", .width = 1, .initial = std::string("N")},
      {.var = "a994cstact", .width = 1, .initial = std::string("N")},
      {.var = "a512loteac", .width = 1, .initial = std::string("N")},
      {.var = "a506pdxact", .width = 1, .initial = std::string("N")},
      {.var = "a513piezac", .width = 1, .initial = std::string()},
      {.var = "a764cod_me", .type = 'N', .width = 3, .initial = Decimal(0)},
      {.var = "a991empaco", .type = 'N', .width = 3, .initial = Decimal(0)},
      {.var = "a992elabco", .type = 'N', .width = 3, .initial = Decimal(0)},
      {.var = "a997com_im", .type = 'N', .width = 8, .decimals = 3, .initial = Decimal(0)},
      {.var = "a1000ven_i", .type = 'N', .width = 8, .decimals = 3, .initial = Decimal(0)},
      {.var = "a1003cst_i", .type = 'N', .width = 8, .decimals = 3, .initial = Decimal(0)},
      {.var = "a1008cmo_i", .type = 'N', .width = 8, .decimals = 3, .initial = Decimal(0)},
      {.var = "a930prodiv", .type = 'N', .width = 3, .initial = Decimal(0)},
      {.var = "a765des_me", .width = 10, .initial = std::string()},
      {.var = "a1014empad", .width = 30, .initial = std::string()},
      {.var = "a1015elabd", .width = 20, .initial = std::string()},
      {.var = "a998com_ru", .type = 'N', .width = 9, .initial = Decimal(0)},
      {.var = "a999com_nr", .width = 30, .initial = std::string()},
      {.var = "a1001ven_r", .type = 'N', .width = 9, .initial = Decimal(0)},
      {.var = "a1002ven_n", .width = 30, .initial = std::string()},
      {.var = "a1004cst_r", .type = 'N', .width = 9, .initial = Decimal(0)},
      {.var = "a1005cst_n", .width = 30, .initial = std::string()},
      {.var = "a1009cmo_r", .type = 'N', .width = 9, .initial = Decimal(0)},
      {.var = "a1010cmo_n", .width = 30, .initial = std::string()},
      {.var = "a1147prodg", .width = 30, .initial = std::string()},
      {.var = "a264colrde", .width = 30, .initial = std::string()},
      {.var = "a260varico", .width = 3, .initial = std::string()},
      {.var = "a261varide", .width = 20, .initial = std::string()},
      {.var = "a257tallec", .width = 3, .initial = std::string()},
      {.var = "a258talled", .width = 20, .initial = std::string()},
      {.var = "a267origde", .width = 20, .initial = std::string()},
      {.var = "a1114pesom", .width = 30, .initial = std::string()},
      {.var = "av28mastde", .width = 15, .initial = std::string()},
  };
  return v;
}

// The panel's date is today's again whenever the key is validated, a
// product is loaded or a new one follows a write.
void show_today(QVTransaction& t) {
  // The transaction's own date is set first and does not depend on the panel: if the control is
  // absent or is not a text box, qv_date is still today's and the display step is passed over.
  t.qv_date = clock().now().date;
  if (auto* date = dynamic_cast<CQVTextBox*>(t.control("CT403V33"))) {
    date->Value = t.qv_date;
    date->changed();
  }
}

// The insert writes all 60 columns: the record's 36, then the defaults of
// the columns the suite's other programs keep.
const StatementDef& insert_statement() {
  // The text is assembled once and kept static, since qv_trn_statement is handed a raw pointer
  // into it; a local string would leave that pointer dangling when this function returns.
  static const std::string sql = [] {
    std::string cols = qv_trn_column_list(produc());
    std::string marks;
    // One marker for each attribute with commas between them, so three attributes would give "?,
    // ?, ?". The count follows produc(), so a new attribute needs no change here.
    for (size_t i = 0; i < produc().size(); ++i) marks += i ? ", ?" : "?";
    // The 24 fixed columns and the 24 literals after the markers match by position alone. The one
    // date literal is the 13th value and belongs to DSTK_FECUL, the 13th name. Adding or dropping
    // a column means changing both lists at the same place, or the later values slide into the
    // wrong columns.
    return "INSERT INTO PRODUC (" + cols +
           ", FabrCod, BSERCod, DSTK_CORTA, DSTK_COD_P, DSTK_CONT_, DSTK_IVA, DSTK_CANT_, DSTK_TIPET, DSTK_PRECA, "
           "DSTK_MEDPU, DSTK_SIGUE, DSTK_DECIM, DSTK_FECUL, DSTK_BAJA_, DSTK_ABIER, DSTK_PRECI, DSTK_FEMPA, "
           "DSTK_COLEC, DSTK_COD_B, DSTK_DIFPR, DSTK_PROVE, Stk_prod, UCOMCant, UCOMMon) VALUES (" +
           marks + ", 0, 0, '', '', '', 0, 0, '', '', '', '', '', '0001-01-01', '', '', '', 0, '', '', 0, 0, 0, 0, 0)";
  }();
  std::vector<std::string> vars;
  // The variables are listed in the order of produc(), the same order that gave the column list,
  // so the nth marker receives the nth attribute.
  for (const QVTrnAttr& at : produc()) vars.push_back(at.var);
  return qv_trn_statement("T040323", sql.c_str(), produc(), {}, vars);
}

// One set of hooks for the whole process, shared by every CT403 and replaced by set_product_steps.
// A hook may be empty, so each place that calls one tests it first; a new call has to do the same.
ProductSteps& steps() {
  static ProductSteps s;
  return s;
}

// The fields a product of a master can't change, and the weight map only it can.
bool with_master(QVTransaction& t) { return t.number("a507prodma") > Decimal(0); }
// The exact opposite of with_master, so the weight map can be reached just when group, size,
// variant, colour, origin, batch and multiple are skipped. A master of 0 counts as none: with
// a507prodma at 0 the map is skipped and those seven are open, with 25 it is the other way round.
bool without_master(QVTransaction& t) { return !with_master(t); }
// A subfamily that keeps no stock has no stock limits.
bool stock_not_kept(QVTransaction& t) { return t.text("a511stkact") == "N"; }

// missing("Familia") gives: No existe "Familia".. with the quotes and both dots as part of the
// message.
std::string missing(const std::string& name) { return "No existe \"" + name + "\".."; }

// The subfamily's row by family and subfamily, what it hands down, then
// the names of its measure, packaging and elaboration and each imputation's
// account with the account's name, in that order; the first missing row is
// refused with its name.
QVTrnLookup subfamily_lookup() {
  // Builds a lookup that goes from one key variable to one shown variable. empty_too makes a code
  // of 0 be looked up as well, so a subfamily without a measure or an imputation is refused unless
  // a row 0 exists, unlike the attribute codes further down, where 0 passes.
  auto name_of = [](const char* id, const char* sql, const char* key, const char* shows, const char* name) {
    return QVTrnLookup{.id = id, .sql = sql, .shows = {shows}, .keys = {key}, .missing = missing(name),
                       .empty_too = true};
  };
  // The 16 selected columns and the 16 names in shows pair up by position, so they must be changed
  // together. The lookups under then feed one another: T04038 turns the imputation a997com_im into
  // the account a998com_ru, and T04039 uses that account as its key to get the name. Putting a
  // name lookup before its account lookup would search with the account of the subfamily read
  // before.
  return {
      .id = "T04034",
      .sql = "SELECT SFamDesc, StkActua, ComActua, VenActua, CstActua, LoteActua, PdxActua, PiezActua, Cod_medida, "
             "EmpaCod, ElabCod, Com_imputa, Ven_Imputa, Cst_Imputa, Cmo_imputa, ProdIva FROM SUBFAM "
             "WHERE Cod_famili = ? AND SFamCod = ?",
      .shows = {"a255sfamde", "a511stkact", "a931comact", "a993venact", "a994cstact", "a512loteac", "a506pdxact",
                "a513piezac", "a764cod_me", "a991empaco", "a992elabco", "a997com_im", "a1000ven_i", "a1003cst_i",
                "a1008cmo_i", "a930prodiv"},
      .keys = {"a236cod_fa", "a253sfamco"},
      .missing = missing("SubFamilia"),
      .empty_too = true,
      .then = {name_of("T04035", "SELECT Des_medida FROM MEDIDA WHERE Cod_medida = ?", "a764cod_me", "a765des_me",
                       "Medida"),
               name_of("T04036", "SELECT EmpaDes FROM EMPAQU WHERE EmpaCod = ?", "a991empaco", "a1014empad",
                       "Empaque"),
               name_of("T04037", "SELECT Des_seccio AS ElabDes FROM SECCIO WHERE Cod_seccio = ?", "a992elabco",
                       "a1015elabd", "Elab"),
               name_of("T04038", "SELECT Cod_rubro AS Com_Rubro FROM IMPUTA WHERE Cod_imputa = ?", "a997com_im",
                       "a998com_ru", "ComPrd"),
               name_of("T04039", "SELECT Nom_rubro AS Com_NRubro FROM RUBROS WHERE Cod_rubro = ?", "a998com_ru",
                       "a999com_nr", "ComPrd"),
               name_of("T040310", "SELECT Cod_rubro AS Ven_Rubro FROM IMPUTA WHERE Cod_imputa = ?", "a1000ven_i",
                       "a1001ven_r", "VenPrd"),
               name_of("T040311", "SELECT Nom_rubro AS Ven_NRubro FROM RUBROS WHERE Cod_rubro = ?", "a1001ven_r",
                       "a1002ven_n", "VenPrd"),
               name_of("T040312", "SELECT Cod_rubro AS Cst_Rubro FROM IMPUTA WHERE Cod_imputa = ?", "a1003cst_i",
                       "a1004cst_r", "CosPrd"),
               name_of("T040313", "SELECT Nom_rubro AS Cst_NRubro FROM RUBROS WHERE Cod_rubro = ?", "a1004cst_r",
                       "a1005cst_n", "CosPrd"),
               name_of("T040314", "SELECT Cod_rubro AS Cmo_Rubro FROM IMPUTA WHERE Cod_imputa = ?", "a1008cmo_i",
                       "a1009cmo_r", "RubCons"),
               name_of("T040315", "SELECT Nom_rubro AS Cmo_NRubro FROM RUBROS WHERE Cod_rubro = ?", "a1009cmo_r",
                       "a1010cmo_n", "RubCons")},
      // A produced subfamily's products have no replenishment time.
      .on_found =
          [](QVTransaction& t) {
            // The same test on a506pdxact skips the field CT403A1116 on the stock page, so the
            // user can't type a time back in. The zero also replaces a time already in the record
            // when its subfamily is a produced one.
            if (t.text("a506pdxact") == "S") t.attr("a1116prodt") = Decimal(0);
            // Shown in both cases, so the box agrees with the record whether or not the value was
            // just cleared.
            t.ShowField("CT403A1116");
          },
  };
}

// Builds the whole declaration of the screen: columns, fields, lookups, buttons and the handlers
// that the pattern calls. It runs while the base class of *self is still waiting to be
// constructed, so self may be captured by the lambdas here but must not be used until they are
// called. The field order carries meaning too: family stands before subfamily, whose lookup needs
// both codes, and the minimum stock before the maximum that is compared with it.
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
           .width = 130, .upper = true, .label_above = true,
           .rule =
               [self](QVTransaction& t) {
                 std::string alt = qv_rtrim(t.text("a526prodco"));
                 if (alt.empty()) return true;  // a blank code is free
                 int found = 0;
                 // found is set to 0 beforehand so it has a known value whatever the search does.
                 // Just the answer 1 refuses the code; any other answer lets it through. The
                 // answer is also left in av15hay, the member that Loaded fills in the same way
                 // for a stored product.
                 pfndalte(t.number("a333cod_pr"), alt, found);
                 self->av15hay = found;
                 if (found != 1) return true;
                 qv_errmw(k_prd_alt_used_text);
                 return false;
               },
           .page = 1, .tooltip = "Código alternativo del producto"},
          {.control = "CT403A347", .var = "a347des_pr", .label = "Detalle", .left = 296, .top = 32, .width = 290,
           .upper = true, .label_above = true, .page = 1, .tooltip = "Descripción del producto"},
          {.control = "CT403A1127", .var = "a1127prodd", .label = "Abreviado", .left = 110, .top = 72, .width = 100,
           .upper = true, .page = 1},
          // A code whose row is missing is refused; the range comes after the
          // lookup, so a negative code's name is taken over first.
          {.control = "CT403A236", .var = "a236cod_fa", .label = "Familia", .left = 110, .top = 102, .width = 40,
           .range = {.min = Decimal(0)},
           .lookup = {.id = "T04033", .sql = "SELECT Des_famili FROM FAMILI WHERE Cod_famili = ?",
                      .shows = {"a989des_fa"}, .missing = missing("Familia"), .empty_too = true,
                      .before_range = true},
           .prompt = qv_list_prompt(wselfami), .page = 1, .mask = "999", .tooltip = "Familia a la que pertenece"},
          {.control = "CT403A989", .var = "a989des_fa", .left = 160, .top = 102, .width = 220, .page = 1,
           .output = true},
          {.control = "CT403A253", .var = "a253sfamco", .label = "SubFamilia", .left = 110, .top = 132, .width = 60,
           .lookup = subfamily_lookup(),
           .prompt =
               [self](QVValue& v) {
                 // The subfamily's list takes and hands back the family too.
                 long family = qv_long(self->attr("a236cod_fa"));
                 long subfamily = qv_long(v);
                 wselsfam(family, subfamily);
                 // The prompt hands back a single value, the subfamily, through v. The family
                 // therefore has to be written into the record and shown here; otherwise the
                 // subfamily chosen would be looked up under the old family.
                 self->attr("a236cod_fa") = Decimal(family);
                 self->ShowField("CT403A236");
                 v = Decimal(subfamily);
               },
           .page = 1, .mask = "999999", .tooltip = "Subfamilia a la que pertenece"},
          {.control = "CT403A255", .var = "a255sfamde", .left = 180, .top = 132, .width = 220, .page = 1,
           .output = true},
          {.control = "CT403A1105", .var = "a1105prodg", .label = "Grupo", .left = 110, .top = 162, .width = 40,
           .range = {.min = Decimal(0)},
           .lookup = {.id = "T040316", .sql = "SELECT ProdGrupDe FROM GRUPOS WHERE ProdGrupCo = ?",
                      .shows = {"a1147prodg"}, .missing = missing("Grupo"), .empty_too = true, .before_range = true},
           .prompt = qv_list_prompt(wselgrup), .page = 1, .mask = "999", .skip = with_master},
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
          // The attribute codes: 0 means none and always passes.
          {.control = "CT403A1113", .var = "a1113pesom", .label = "Peso Mapa", .left = 110, .top = 42, .width = 60,
           .lookup = {.id = "T040321", .sql = "SELECT MapaDes AS PesoMaDes FROM MAPA WHERE MapaCod = ?",
                      .shows = {"a1114pesom"}, .missing = missing("PesoMapa")},
           .prompt = qv_list_prompt(wselmapa), .page = 2, .mask = "999999", .skip = without_master},
          {.control = "CT403A1114", .var = "a1114pesom", .left = 180, .top = 42, .width = 220, .upper = true, .page = 2,
           .output = true},
          {.control = "CT403A256", .var = "a256tallen", .label = "Talle", .left = 110, .top = 72, .width = 40,
           .lookup = {.id = "T040319", .sql = "SELECT TalleCod, TalleDes FROM TALLES WHERE TalleNro = ?",
                      .shows = {"a257tallec", "a258talled"}, .missing = missing("Talle")},
           .prompt = qv_list_prompt(wseltalle), .page = 2, .mask = "999", .skip = with_master},
          {.control = "CT403A257", .var = "a257tallec", .left = 160, .top = 72, .width = 40, .upper = true, .page = 2,
           .output = true},
          {.control = "CT403A258", .var = "a258talled", .left = 210, .top = 72, .width = 170, .upper = true, .page = 2,
           .output = true},
          {.control = "CT403A259", .var = "a259varinr", .label = "Variante", .left = 110, .top = 102, .width = 20,
           .lookup = {.id = "T040318", .sql = "SELECT VariCod, VariDes FROM VARIAN WHERE VariNro = ?",
                      .shows = {"a260varico", "a261varide"}, .missing = missing("Variante")},
           .prompt = qv_list_prompt(wselvari), .page = 2, .mask = "9", .skip = with_master},
          {.control = "CT403A260", .var = "a260varico", .left = 140, .top = 102, .width = 40, .upper = true, .page = 2,
           .output = true},
          {.control = "CT403A261", .var = "a261varide", .left = 190, .top = 102, .width = 170, .page = 2,
           .output = true},
          {.control = "CT403A262", .var = "a262colrco", .label = "Color", .left = 110, .top = 132, .width = 50,
           .lookup = {.id = "T040317", .sql = "SELECT ColrDes FROM COLOR WHERE ColrCod = ?",
                      .shows = {"a264colrde"}, .missing = missing("Color")},
           .prompt = qv_list_prompt(wselcolr), .page = 2, .mask = "9999", .skip = with_master, .help_topic = 327942},
          {.control = "CT403A264", .var = "a264colrde", .left = 170, .top = 132, .width = 220, .upper = true, .page = 2,
           .output = true},
          {.control = "CT403A265", .var = "a265orignr", .label = "Origen", .left = 110, .top = 162, .width = 30,
           .lookup = {.id = "T040320", .sql = "SELECT OrigDes FROM ORIGEN WHERE OrigNro = ?",
                      .shows = {"a267origde"}, .missing = missing("Origen")},
           .prompt = qv_list_prompt(wselorig), .page = 2, .mask = "99", .skip = with_master},
          {.control = "CT403A267", .var = "a267origde", .left = 150, .top = 162, .width = 170, .upper = true, .page = 2,
           .output = true},
          {.control = "CT403A268", .var = "a268partic", .label = "Partida", .left = 110, .top = 192, .width = 50,
           .page = 2, .mask = "9999", .skip = with_master},
          {.control = "CT403A1128", .var = "a1128prodr", .label = "Requiere especificaciones?", .left = 400,
           .top = 192, .width = 60, .entries = {{std::string("S"), "Si"}, {std::string("N"), "No"}},
           .click_validates = true,
           .rule =
               [](QVTransaction& t) {
                 std::string v = qv_trim(t.text("a1128prodr"));
                 if (v.empty()) {
                   // A blank is turned into "N" and accepted, so a user who passes over the
                   // question leaves a definite answer in the record. Anything else has to be "S"
                   // or "N".
                   t.attr("a1128prodr") = std::string("N");
                   t.ShowField("CT403A1128");
                   return true;
                 }
                 return qv_check_range({.texts = {"S", "N"}, .name = "Requiere especificaciones?"}, v);
               },
           .page = 2},
          {.control = "CT403A932", .var = "a932pridup", .label = "Unidad Precio", .left = 110, .top = 222,
           .width = 100, .range = {.min = Decimal(1), .name = "PridUPre"}, .page = 2, .mask = "9999999.9999"},
          {.control = "CT403A960", .var = "a960prodma", .label = "% Utilidad", .left = 300, .top = 222, .width = 60,
           .page = 2, .mask = "999.99"},
          {.control = "CT403A1126", .var = "a1126prodr", .label = "% Reintegro", .left = 450, .top = 222,
           .width = 70, .page = 2, .mask = "999.999"},
          // Stock.
          {.control = "CT403A1106", .var = "a1106prodf", .label = "Factor", .left = 170, .top = 12, .width = 90,
           .rule =
               [self](QVTransaction& t) {
                 // o1106prodf is the factor as Loaded found it or as the insert stored it. With 12
                 // stored, typing 10 brings the warning and typing 12 again does not. The answer
                 // is put in av23resp and decides nothing; the refusals come from the two tests
                 // below.
                 Decimal factor = t.number("a1106prodf");
                 // A stored product's factor changed: a warning, never a refusal.
                 if (t.qv_mode == Mode::update && factor != self->o1106prodf)
                   self->av23resp = static_cast<int>(
                       op().message_box(self->av24mensaj, t.Caption, Icon::Exclamation, Buttons::Ok, Answer::Ok));
                 // The range lets 0 through, so zero needs its own test and message below.
                 // Together they accept just factors above zero: -1 stops here, 0 stops at the
                 // next test, 0.001 passes.
                 if (!qv_check_range({.min = Decimal(0), .name = "Factor"}, factor)) return false;
                 if (factor == Decimal(0)) {
                   qv_errmw("Debe Indicarse Factor");
                   return false;
                 }
                 return true;
               },
           .page = 3, .mask = "99999.999"},
          {.control = "CT403A1110", .var = "a1110prodm", .label = "Múltiplo de", .left = 170, .top = 42,
           .width = 140, .range = {.min = Decimal(0), .name = "Producto del que es Múltiplo"},
           .prompt =
               [](QVValue& v) {
                 // The search starts from the multiple now in the field and changes the local copy
                 // c, so the field's value is untouched until the result has been looked at.
                 Decimal c = qv_number(v);
                 wselprod(c, "   ");
                 // A search that chose nothing (-1) leaves the multiple as it was.
                 if (c != Decimal(-1)) v = c;
               },
           .page = 3, .mask = "999999999999999", .skip = with_master},
          {.control = "CT403A1117", .var = "a1117stkmi", .label = "Mínimo en Depósito", .left = 170, .top = 72,
           .width = 100, .range = {.min = Decimal(0), .name = "Stock Mínimo"}, .page = 3, .mask = "9,999,999.99",
           .skip = stock_not_kept},
          {.control = "CT403A1119", .var = "a1119prods", .label = "Crítico", .left = 170, .top = 102, .width = 100,
           .range = {.min = Decimal(0), .name = "Stock Crítico"}, .page = 3, .mask = "9999999.99",
           .skip = stock_not_kept},
          {.control = "CT403A1118", .var = "a1118stkma", .label = "Máximo", .left = 170, .top = 132, .width = 100,
           .range = {.min = Decimal(0), .name = "Stock Máximo"},
           .rule =
               [](QVTransaction& t) {
                 // The maximum must be strictly greater: a minimum of 10 with a maximum of 10 is
                 // refused, and so is 0 with 0. As the minimum can't be negative, a product whose
                 // subfamily keeps stock needs a maximum above zero. For the other subfamilies the
                 // first half of the test is false and the rule passes.
                 if (t.text("a511stkact") == "S" && t.number("a1118stkma") <= t.number("a1117stkmi")) {
                   qv_errmw("Error: El Stock Máximo debe ser Mayor que el Mínimo");
                   return false;
                 }
                 return true;
               },
           .page = 3, .mask = "9,999,999.99", .skip = stock_not_kept},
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
      .labels = {{.name = "lblCT403A1117b", .caption = "por defecto", .left = 276, .top = 75, .width = 80,
                  .page = 3},
                 {.name = "lblImputaciones", .caption = "Imputaciones", .left = 120, .top = 68, .width = 120,
                  .page = 5}},
      .frame_left = 8,
      .frame_top = 110,
      .frame_width = 600,
      .frame_height = 330,
  };
  // The definition keeps an address, not a copy, so the statement has to outlive each screen built
  // from it.
  d.insert = &insert_statement();
  // An entry of 0 means that the caller has no product in mind, and the screen opens without a
  // held key. Any other number is handed to the pattern as the key to hold.
  if (entry != Decimal(0)) d.held_key = entry;
  // The bottom row's buttons in their tab order; the menu lists the events
  // by number. F7 is "Modelos" where the pattern has the previous product.
  d.actions = {
      {.name = "U152", .caption = "Replicar Pesos", .menu = "ReplPeso", .button = "cCT403B140", .left = 20,
       .top = -36, .width = 90, .tooltip = "Replica pesos",
       .run = [self](QVTransaction&) { self->ReplicateEvent(); }},
      {.name = "U132", .caption = "Modelos", .button = "cCT403B141", .left = 114, .top = -36, .width = 90,
       .tooltip = "Modelos y Códigos de Fábrica", .key = "F7",
       .run = [self](QVTransaction&) { self->ModelsEvent(); }},
      {.name = "U142", .caption = "Maestro", .menu = "Elegir Inteligente", .button = "cCT403B142", .left = 208,
       .top = -36, .width = 90, .tooltip = "Seleccionar producto de maestro", .key = "F12",
       .run = [self](QVTransaction&) { self->SmartChoiceEvent(); }},
  };
  // Each page's button: "Sigue" on the first four, "Inicio" on the last.
  const std::pair<const char*, int> page_buttons[] = {
      {"cCT403B42", 1}, {"cCT403B56", 2}, {"cCT403B86", 3}, {"cCT403B102", 4}};
  // The four buttons share one action name, caption and handler and differ just in control and
  // page. The handler works from the frame's active page, so it needs no page number of its own.
  for (const auto& [button, page] : page_buttons)
    d.actions.push_back({.name = "U162", .caption = "»", .menu = "Sigue", .button = button, .left = 560,
                         .top = 262, .width = 30, .page = page, .tooltip = "Sigue", .picture = "Last1.bmp",
                         .run = [self](QVTransaction&) { self->NextPageEvent(); }});
  d.actions.push_back({.name = "U172", .caption = "«", .menu = "Inicio", .button = "cCT403B118", .left = 560,
                       .top = 262, .width = 30, .page = 5, .tooltip = "Inicio", .picture = "First1.bmp",
                       .run = [self](QVTransaction&) { self->FirstPageEvent(); }});
  // Runs when the key is validated, and false refuses the key. The range is tested in each mode
  // and before anything is written to the record; the defaults belong to inserts alone, while the
  // master's description and the replicate button are refreshed for both stored and new products.
  d.key_rule = [self](QVTransaction& t) {
    // The answer on the alternative code belongs to the product shown before, so it is cleared
    // before the new key is looked at.
    self->av15hay = 0;
    show_today(t);
    Decimal code = t.number("a333cod_pr");
    if (!qv_check_range(k_prd_range, code)) return false;
    if (t.qv_mode == Mode::insert) {
      // A stricter test than the range, for new products: a code of 0 or less gets its own message
      // and no defaults are set.
      if (code <= Decimal(0)) {
        qv_errmw(k_prd_null_text);
        return false;
      }
      // A new product's defaults, shown before the user reaches them.
      t.attr("a1107prod_") = clock().now().date;
      // Each default fills just an empty value, because the key can be validated more than once
      // for the same new product. A factor of 6 already typed stays 6, while 0 becomes 1. The
      // entry date above is different: it is set to today each time.
      if (t.number("a1106prodf") == Decimal(0)) t.attr("a1106prodf") = Decimal(1);
      if (t.number("a932pridup") == Decimal(0)) t.attr("a932pridup") = Decimal(1);
      if (t.text("a1128prodr").empty()) t.attr("a1128prodr") = std::string("N");
      // Nothing is stored yet for a new product, so the factor to compare with is 0. The warning
      // in the factor's rule is limited to updates and does not appear here.
      self->o1106prodf = Decimal(0);
      for (const char* c : {"CT403A1107", "CT403A1106", "CT403A932", "CT403A1128"}) t.ShowField(c);
    }
    // The buffer starts as 15 blanks, the width of av28mastde. The blanks left at the end are cut
    // off afterwards, so if nothing is written into it the description shown is empty, not the
    // previous product's.
    std::string description(15, ' ');
    pgetmdes(t.number("a507prodma"), description);
    t.attr("av28mastde") = qv_rtrim(description);
    t.ShowField("CT403V28");
    if (self->replicate_button) {
      // Weights are replicated from a master, so the button is live just for a product that has
      // one. Loaded repeats this for a stored product; a change to the condition has to be made in
      // both places.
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
  // Updates leave at once: the depot and price rows and the steps that follow them belong to a new
  // product. The work has three stages whose order matters: the rows that share the product's
  // commit, then the values the price step may have changed, then tprecpa.
  d.after_write = [self](QVTransaction& t, Mode mode) {
    if (mode != Mode::insert) return;
    ProductSteps& s = steps();
    Decimal code = self->code();
    const bool sold = t.text("a993venact") == "S";
    // Tax, unit and imputation are copied to locals before the step. pfillist works on these
    // copies, so if the step is refused the record still holds what the user typed.
    int tax = static_cast<int>(qv_long(t.attr("a930prodiv")));
    Decimal unit = t.number("a932pridup");
    Decimal imputation = t.number("a1000ven_i");
    // The depot and price rows go with the product in one commit: a
    // statement of theirs the database refuses, or the database held past
    // the lock wait, keeps the screen on the new product as typed, nothing
    // of it stored, said once (the write then answers false).
    if (!qv_trn_own_step(t, [&] {
          // The depot rows are filled for every new product, the price rows just when the
          // subfamily's a993venact is "S". Both calls have to stay inside this body: a call moved
          // out of it would no longer be undone together with the product.
          if (s.pfildepo) s.pfildepo(code);
          if (sold && s.pfillist) s.pfillist(code, tax, unit, imputation);
        }))
      return;
    // Reached just when the step above succeeded. For a sold product the three values go back into
    // the record, and the two whose fields matter here are shown again. tprecpa comes last, so it
    // starts with the product's depot and price rows already accepted.
    if (sold) {
      t.attr("a930prodiv") = Decimal(tax);
      t.attr("a932pridup") = unit;
      t.attr("a1000ven_i") = imputation;
      for (const char* c : {"CT403A930", "CT403A932"}) t.ShowField(c);
      if (s.tprecpa) s.tprecpa(code);
    }
    // The factor just stored becomes the one to compare with, so changing it later in this same
    // screen brings the warning as it would for a product loaded from the table.
    self->o1106prodf = t.number("a1106prodf");
  };
  // The mode is ignored, so this runs alike after any kind of transaction; AfterTrnEvent decides
  // by the entry date whether there is something to record.
  d.after_trn = [self](QVTransaction& t, Mode) {
    self->AfterTrnEvent();
    // Every commit brings the first page back.
    if (t.frame) t.frame->ShowFirstPage();
    show_today(t);
  };
  return d;
}

}  // namespace

// Replaces the whole set, not single hooks: one left empty in the argument becomes empty even if
// it was set before. Screens already open see the change too, as they ask steps() at the moment of
// each call.
void set_product_steps(ProductSteps s) { steps() = std::move(s); }

// The definition is built from this before the base class exists, which works because
// product_screen just stores the pointer in its lambdas. Those lambdas go on pointing at this very
// object, so a screen must stay at one address for its whole life; a copy would have handlers that
// act on the original.
CT403::CT403(const Decimal& entry) : QVTransaction(product_screen(this, entry)), av27prod(entry) {
  for (auto& f : av18filtro) f = " ";
  // The company name stands out in a larger type.
  title_field->FontSize = 12;
  title_field->Height = 24;
  // Looked up once, when the base class has built the controls. The cast gives null if the control
  // is missing or of another type, which is why the key rule and Loaded test the pointer before
  // using it.
  replicate_button = dynamic_cast<CQVCommandButton*>(control("cCT403B140"));
}

// Answers 0 when the record has no entry for the key, without creating one, so it can be called at
// any moment and on a const screen. The key rule refuses 0 for a new product, so 0 can't be
// mistaken for one.
Decimal CT403::code() const {
  auto it = a.find("a333cod_pr");
  return it == a.end() ? Decimal(0) : qv_number(it->second);
}

// The right is asked for before the base class starts. av31kpermi is cleared first, so a check
// that sets nothing counts as a refusal, and a user without the right gets the message and the
// screen is released with none of the normal start carried out.
void CT403::StartEvent() {
  av31kpermi = 0;
  ptienepermiso(2150, 12, av31kpermi);
  if (av31kpermi == 0) {
    qv_errmw(k_prd_no_right_text);
    ReleaseAll();
    return;
  }
  QVTransaction::StartEvent();
  tooltips.erase("CT403V33");  // the date has none
  // The branch shows its first 15 characters.
  if (auto* branch = dynamic_cast<CQVTextBox*>(control("CT403V20"))) {
    // The text is cut just in the box, after the base class has done its own start; nothing else
    // on the panel is changed.
    branch->Value = qv_long_text(qv_text(branch->Value), 15);
    branch->changed();
  }
  av24mensaj =
      "Cambiar el factor de un producto que ha sido utilizado en comprobantes, puede producir resultados erróneos "
      "en los reportes por unidades de compras, ventas y stock.";
}

// Wraps a handler's work between SetEvent and EndEvent. A return inside the body leaves just the
// lambda, so the early exits in the handlers below still reach EndEvent. Code that must run within
// the event belongs in the body, not after the call.
void CT403::event(const char* name, const std::function<void()>& body) {
  SetEvent(name);
  body();
  EndEvent();
}


// Brings the screen's own members into line with a record just read. Whatever is derived from the
// record outside the pattern's lookups has to be refreshed here, or it would still describe the
// product shown before.
void CT403::Loaded() {
  show_today(*this);
  if (text("a1128prodr").empty()) attr("a1128prodr") = std::string("N");
  // Must be taken before the user can edit the field, since the factor's rule compares what is
  // typed with this value to decide on its warning.
  o1106prodf = number("a1106prodf");
  av15hay = 0;
  std::string alt = qv_rtrim(text("a526prodco"));
  // Here the answer is just noted. The refusal belongs to the field's rule, so a stored product
  // whose alternative code is also found elsewhere can still be opened.
  if (!alt.empty()) pfndalte(code(), alt, av15hay);
  std::string description(15, ' ');
  pgetmdes(number("a507prodma"), description);
  attr("av28mastde") = qv_rtrim(description);
  if (replicate_button) {
    replicate_button->Enabled = number("a507prodma") > Decimal(0);
    replicate_button->changed();
  }
}

// Replaces the pattern's removal with a refusal. On a new product there is nothing to read, so the
// focus goes back to the key. For a stored one the row is read with its lock to choose the
// message: locked by someone else, or not to be deleted. No delete statement is run on either
// path.
void CT403::DoDelete() {
  if (qv_mode == Mode::insert) {
    key_field->SetFocus();
    return;
  }
  // The product is read again with its lock, and never deleted.
  SaveMode(Mode::remove);
  Statement lock(*definition().lock_read, "TPRDNEW", 0);
  // The one parameter is the product code. It is bound with the description of the first
  // attribute, so it goes out with the type and width of the key column.
  qv_trn_bind(lock, 1, produc().front(), key());
  int r = lock.fetch_first();
  // The lock is noted just when the read was not turned away; with k_qv_locked there is no lock of
  // this screen's to note.
  if (r != k_qv_locked) note_lock();
  lock.closable();
  qv_errmw(r == k_qv_locked ? k_trn_locked_text : k_prd_no_delete_text);
  key_field->SetFocus();
}

void CT403::ModelsEvent() {
  event("MODELOS", [this] {
    // A copy goes to the hook and its result is written back to both the key and the box, which
    // have to agree. With no hook installed the copy is unchanged and the two assignments put the
    // same code back.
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
    // Only from the key: the field that last had the focus, a click on the
    // button having taken it since.
    if (qv_cursor != key_field->var) return;
    // The search starts from what the box holds, not from the record's key, so a code typed but
    // still to be validated counts. The result likewise goes just to the box; unlike ModelsEvent,
    // this handler does not write the record's key itself.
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
    // The seven filters travel through a local array, which wfiltro can change, and are copied
    // back to the members. They therefore keep their values between one use of the button and the
    // next while the screen is open.
    std::string filter[7];
    for (int i = 0; i < 7; ++i) filter[i] = av18filtro[i];
    wfiltro(master, filter, av19cancel);
    // The master and the filters are stored before the cancel test, so what was set in the filter
    // screen is remembered even when the user gives up.
    attr("a507prodma") = master;
    for (int i = 0; i < 7; ++i) av18filtro[i] = filter[i];
    // Just the answer "N", not cancelled, goes on. Any other value, a blank included, ends the
    // handler with no weights replicated.
    if (av19cancel != "N") return;
    // The source is taken from the record as it stands on the screen, so edits still to be written
    // count. A weight typed as 2.5 over a stored 2 is handed on as 2.5.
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
    // Nothing happens on the last page, so the page asked for is at most page_total(). From page 2
    // of 5 the button leads to 3; from 5 it stays.
    if (frame && frame->ActivePage < frame->page_total()) frame->Activate(frame->ActivePage + 1);
  });
}

void CT403::FirstPageEvent() {
  event("INICIO", [this] {
    // Four pages back, never before the first.
    if (frame && frame->ActivePage > 4) frame->Activate(frame->ActivePage - 4);
  });
}

// Records a new product by its entry date and not by the mode: a product entered on another day
// leaves here with neither an audit line nor the call to pgrbprco.
void CT403::AfterTrnEvent() {
  event("AFTER TRN", [this] {
    // get_if answers null if the value does not hold a Date, and that case is treated like a date
    // other than today's.
    auto* entered = std::get_if<Date>(&attr("a1107prod_"));
    if (!entered || *entered != clock().now().date) return;
    // Product 1001 with the detail TUBO gives a text that begins "Alta producto 1001 - TUBO". The
    // method has to be called as this->text, because the local string of the same name hides it.
    std::string text = "Alta producto " + code().to_string(0) + " - " + fit_width(this->text("a347des_pr"), 40);
    paudit(panel.user, text);
    // The hook gets a copy of the code, so whatever it does with its argument, the key on the
    // screen stays the same.
    Decimal c = code();
    if (steps().pgrbprco) steps().pgrbprco(c);
  });
}

// The caller's code is both the entry, where 0 opens the screen without a held product, and the
// place for the answer. It is written just when qv_run_modal answers true; otherwise it keeps the
// value it came with.
void tprdnew(Decimal& code) {
  CT403 screen(code);
  if (qv_run_modal(screen)) code = screen.av27prod;
}

// Registers two ways in: run goes through tprdnew and takes a key, while screen builds a CT403 on
// the heap with entry 0, so with no held product. The object is handed over by unique_ptr and
// keeps its address when the pointer moves, as its handlers require.
void register_tprdnew() {
  auto run = qv_key_runner(tprdnew);
  qv_register_module(
      {.name = "tprdnew", .title = "Nuevo Producto", .run = run, .screen = [] {
         return std::make_unique<CT403>(Decimal(0));
       }});
}

}  // namespace brevant
