// tpmoned: the currency screen, declared on the transaction pattern.
#include "currency/screen/tpmoned.h"

#include "runtime/forms/qvvalue.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

// The nine MONEDA columns as every statement of the screen reads them.
const std::vector<Bind> k_moneda_columns = {b_short(2), b_char(15), b_char(5), b_char(3), b_dec(6, 3),
                                            b_dec(6, 3), b_dec(6, 3), b_char(1), b_char(3)};

const StatementDef T03952 = {
    "T03952",
    "SELECT Cod_moneda, Nom_moneda, Simbolo_mo, MonEquDGI, Redondeo_m, ListaPreRe, Diferencia, "
    "MoneCotiza, YMoneCod FROM MONEDA WHERE Cod_moneda = ? FOR UPDATE OF Nom_moneda, Simbolo_mo, "
    "MonEquDGI, Redondeo_m, ListaPreRe, Diferencia, MoneCotiza, YMoneCod",
    k_moneda_columns,
    {b_short(2)}};

const StatementDef T03953 = {
    "T03953",
    "SELECT Cod_moneda, Nom_moneda, Simbolo_mo, MonEquDGI, Redondeo_m, ListaPreRe, Diferencia, "
    "MoneCotiza, YMoneCod FROM MONEDA WHERE Cod_moneda >= ? ORDER BY Cod_moneda",
    k_moneda_columns,
    {b_short(2)},
    10};

const StatementDef T039530 = {
    "T039530",
    "SELECT Cod_moneda, Nom_moneda, Simbolo_mo, MonEquDGI, Redondeo_m, ListaPreRe, Diferencia, "
    "MoneCotiza, YMoneCod FROM MONEDA WHERE Cod_moneda = ?",
    k_moneda_columns,
    {b_short(2)}};

const StatementDef T03954 = {
    "T03954",
    "INSERT INTO MONEDA (Cod_moneda, Nom_moneda, Simbolo_mo, MonEquDGI, Redondeo_m, ListaPreRe, "
    "Diferencia, MoneCotiza, YMoneCod) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
    {},
    k_moneda_columns};

const StatementDef T03955 = {
    "T03955",
    "UPDATE MONEDA SET Nom_moneda = ?, Simbolo_mo = ?, MonEquDGI = ?, Redondeo_m = ?, ListaPreRe = ?, "
    "Diferencia = ?, MoneCotiza = ?, YMoneCod = ? WHERE Cod_moneda = ?",
    {},
    {b_char(15), b_char(5), b_char(3), b_dec(6, 3), b_dec(6, 3), b_dec(6, 3), b_char(1), b_char(3),
     b_short(2)}};

const StatementDef T03956 = {"T03956", "DELETE FROM MONEDA WHERE Cod_moneda = ?", {}, {b_short(2)}};

// The tables that name a currency, checked in this order before a delete.
const StatementDef T03957 = {"T03957", "SELECT Cod_prod, VRepoFech FROM VREPO WHERE VRepoMone = ?",
                             {b_dec(15, 0), b_date()}, {b_short(2)}};
const StatementDef T03958 = {"T03958", "SELECT PrPrProd, PrPrTipo, PrPrInicio FROM PRPROM WHERE PrPrMoneda = ?",
                             {b_dec(15, 0), b_char(4), b_date()}, {b_short(2)}};
const StatementDef T03959 = {"T03959", "SELECT RasiTip, RasiNro FROM TRASIE WHERE RasiMoneda = ?",
                             {b_char(7), b_long(9)}, {b_short(2)}};
const StatementDef T039510 = {"T039510", "SELECT kPrxProd, kPrxTipo, kPrxInicio FROM KPRX WHERE kPrxMoneda = ?",
                              {b_dec(15, 0), b_char(4), b_date()}, {b_short(2)}};
const StatementDef T039511 = {"T039511", "SELECT PagoTip, PagoNro FROM PAGOS WHERE PagoMoneda = ?",
                              {b_char(4), b_long(9)}, {b_short(2)}};
const StatementDef T039512 = {"T039512", "SELECT DoBaTip, DoBaNro, Bco_cod FROM DOBANC WHERE DoBaMoneda = ?",
                              {b_char(4), b_char(12), b_short(4)}, {b_short(2)}};
const StatementDef T039513 = {"T039513", "SELECT Cod_per FROM PERSON WHERE PCMoneda = ?", {b_long(9)},
                              {b_short(2)}};
const StatementDef T039514 = {"T039514", "SELECT FichaCod, CupNro FROM CUPONES WHERE CupkMon = ?",
                              {b_char(14), b_char(14)}, {b_short(2)}};
const StatementDef T039515 = {"T039515",
                              "SELECT PoliCod, PoliMoneda, Cod_famili, SFamCod FROM POLMSF WHERE PoliMoneda = ?",
                              {b_short(4), b_short(4), b_short(4), b_long(9)}, {b_short(2)}};
const StatementDef T039516 = {"T039516",
                              "SELECT CDocuTip, CDocuNro, Nro_acreed FROM CDOCUM WHERE CDocuMoned = ?",
                              {b_char(7), b_long(9), b_long(9)}, {b_short(2)}};
const StatementDef T039517 = {"T039517", "SELECT Cod_cargo FROM CARGOS WHERE CCMoneda = ?", {b_long(9)},
                              {b_short(2)}};
const StatementDef T039518 = {"T039518", "SELECT Nro_asient, CajaNro FROM CAJA WHERE CajaMone = ?",
                              {b_long(9), b_long(9)}, {b_short(2)}};
const StatementDef T039519 = {"T039519", "SELECT DocuTip, DocuNro FROM DOCUME WHERE DocuMoneda = ?",
                              {b_char(7), b_long(9)}, {b_short(2)}};
const StatementDef T039520 = {"T039520", "SELECT VPFecha, VPNro FROM REVAPE WHERE Cod_moneda = ?",
                              {b_date(), b_long(9)}, {b_short(2)}};
const StatementDef T039521 = {"T039521", "SELECT Cod_rubro FROM RUBROS WHERE Cod_moneda = ?", {b_long(9)},
                              {b_short(2)}};
const StatementDef T039522 = {"T039522", "SELECT OpFiTipo, OpFiNro, OpFiEmitNr FROM OPFI WHERE Cod_moneda = ?",
                              {b_char(7), b_char(14), b_long(9)}, {b_short(2)}};
const StatementDef T039523 = {"T039523", "SELECT Con_pre FROM CONPRE WHERE Cod_moneda = ?", {b_short(4)},
                              {b_short(2)}};
const StatementDef T039524 = {"T039524", "SELECT Cod_lista FROM LISTA WHERE Cod_moneda = ?", {b_long(9)},
                              {b_short(2)}};
const StatementDef T039525 = {"T039525", "SELECT ArtiCod, VaReFe FROM VARE WHERE Cod_moneda = ?",
                              {b_char(15), b_date()}, {b_short(2)}};
const StatementDef T039526 = {"T039526",
                              "SELECT OpFiStatus, OpFiTipo, Cod_moneda FROM OFSTIM WHERE Cod_moneda = ?",
                              {b_short(4), b_char(7), b_short(4)}, {b_short(2)}};
const StatementDef T039527 = {"T039527", "SELECT Cod_moneda, CamValor FROM CAMMON WHERE Cod_moneda = ?",
                              {b_short(4), b_dec(15, 5)}, {b_short(2)}};
const StatementDef T039528 = {"T039528", "SELECT Cod_moneda, Fecha_coti FROM COTIZA WHERE Cod_moneda = ?",
                              {b_short(4), b_date()}, {b_short(2)}};
const StatementDef T039529 = {"T039529",
                              "SELECT AuxRTipo, AuxRNro, Cod_moneda FROM AUXRUB WHERE Cod_moneda = ?",
                              {b_char(3), b_long(9), b_short(4)}, {b_short(2)}};

const QVValue k_blank = std::string();

QVTrnDefinition currency_screen(long entry_code) {
  QVTrnDefinition d;
  d.object = 395;
  d.module = "TPMONED";
  d.program_name = "TpMoned";
  d.caption = "Moneda Parametrizada";
  d.level = 258;
  d.table = "MONEDA";
  d.width = 520;
  d.height = 380;
  d.attrs = {
      {"A65Cod_mon", 'N', 2, 0, Decimal(0)},      {"A496Nom_mo", 'C', 15, 0, k_blank},
      {"A70Simbolo", 'C', 5, 0, k_blank},         {"A2333MonEq", 'C', 3, 0, k_blank},
      {"A2334Redon", 'N', 6, 3, Decimal(0)}, {"A2335Lista", 'N', 6, 3, Decimal(0)},
      {"A2336Difer", 'N', 6, 3, Decimal(0)}, {"A1418MoneC", 'C', 1, 0, std::string("C")},
      {"A2337YMone", 'C', 3, 0, k_blank},
  };
  d.title_control = "CT395V22";
  d.program_control = "CT395V24";
  d.fields = {
      {"CT395A65", "A65Cod_mon", "Moneda", 200, 50, 40, false, {}, nullptr, nullptr},
      {"CT395A496", "A496Nom_mo", "Nombre de Moneda", 200, 80, 150, true, {}, nullptr, nullptr},
      {"CT395A70", "A70Simbolo", "Símbolo Moneda", 200, 110, 60, false, {}, nullptr, nullptr},
      {"CT395A2333", "A2333MonEq", "Equivale a DGI", 200, 140, 50, false, {}, nullptr, nullptr},
      {"CT395A2334", "A2334Redon", "Redondeo moneda", 200, 170, 70, false, {}, nullptr, nullptr},
      {"CT395A2336", "A2336Difer", "Diferencia Moneda", 200, 200, 70, false, {}, nullptr, nullptr},
      {"CT395A1418",
       "A1418MoneC",
       "Cotiza por",
       200,
       230,
       130,
       false,
       {{std::string("C"), "Cotización"}, {std::string("A"), "Arbitraje"}, {std::string("I"), "Indice o Tasa"}},
       nullptr,
       nullptr},
      {"CT395A2335", "A2335Lista", "Redondeo Lista de Precios", 200, 260, 70, false, {}, nullptr, nullptr},
  };
  d.lock_read = &T03952;
  d.navigation = &T03953;
  d.existence = &T039530;
  d.insert = &T03954;
  d.update = &T03955;
  d.remove = &T03956;
  d.checks = {
      {&T03957, " Valor Reposicion "},
      {&T03958, " Proceso "},
      {&T03959, " Trasiego "},
      {&T039510, " KPrx "},
      {&T039511, " Pagos "},
      {&T039512, " DoBanc "},
      {&T039513, " Funcionario "},
      {&T039514, " Cupones "},
      {&T039515, " Subfamilia en Política "},
      {&T039516, " Comprobante de Compra "},
      {&T039517, " Cargos "},
      {&T039518, " Caja "},
      {&T039519, " Docume "},
      {&T039520, " ReVaPe "},
      {&T039521, " Rubro "},
      {&T039522, " Documentos "},
      {&T039523, " Parametro Contabilidad "},
      {&T039524, " Lista de Precios "},
      {&T039525, " VaRe "},
      {&T039526, " Imputacion de Status "},
      {&T039527, " CamMon "},
      {&T039528, " Cotizacion "},
      {&T039529, " Auxiliar para rubros "},
  };
  d.key_rule = [entry_code](QVTransaction& t) {
    if (entry_code != 0) t.key() = Decimal(entry_code);
    Decimal code = t.number("A65Cod_mon");
    if (code < Decimal(0)) {
      qv_errmw("Campo Moneda fuera de rango");
      return false;
    }
    if (code == Decimal(0)) {
      qv_errmw("La Moneda no Puede ser Cero");
      return false;
    }
    return true;
  };
  // A stored quotation kind outside the list is shown, and later stored, as "C".
  d.on_load = [entry_code](QVTransaction& t) {
    if (entry_code != 0) t.key() = Decimal(entry_code);
    if (t.qv_mode != "UPD") return;
    std::string kind = qv_trim(t.text("A1418MoneC"));
    if (kind != "C" && kind != "A" && kind != "I") {
      qv_errmw("Cotiza por fuera de rango");
      t.attr("A1418MoneC") = std::string("C");
    }
  };
  return d;
}

}  // namespace

CT395::CT395(long code) : QVTransaction(currency_screen(code)), AV15Mon(code) {
  if (code != 0) {
    // Held on the given currency: another code typed here would carry one
    // currency's values under another's key.
    key() = Decimal(code);
    key_field->ReadOnly = true;
  }
}


void tpmoned(long& code) {
  long entry = code;
  CT395 screen(entry);
  qv_run_modal(screen);
  code = screen.AV15Mon;
}

void register_tpmoned() {
  qv_register_screen("tpmoned", [](const QVValue& key) {
    long code = qv_long(key);
    tpmoned(code);
  });
}

namespace {
// Linked in with the screen, so the list finds it without a caller's help.
const bool k_registered = (register_tpmoned(), true);
}  // namespace

}  // namespace brevant
