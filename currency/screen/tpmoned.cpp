// tpmoned: the currency screen, declared on the transaction pattern.
#include "currency/screen/tpmoned.h"

#include "runtime/forms/panels/qvmodules.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

// Declares the currency screen as data and runs it. currency_screen builds the definition that
// CT395 hands to QVTransaction: the MONEDA columns, the form's fields, the statement ids, the
// checks before a delete, and two hooks for what the data can't express, a rule on the key and a
// repair of loaded values. tpmoned shows a CT395 modally for a caller, and register_tpmoned offers
// the same screen by name, so both ways in share one definition.
QVTrnDefinition currency_screen(long entry_code) {
  // A field finds its attribute by the var name, and the hooks below use the same names, so a
  // rename must reach them all. YMoneCod has an attribute but no field: the record carries it and
  // the form does not show it. The checks' order decides what the user reads: a currency named in
  // both PERSON and COTIZA is refused as " Funcionario ", because T039513 stands before T039528.
  QVTrnDefinition d{
      .object = 395,
      .module = "TPMONED",
      .program_name = "TpMoned",
      .caption = "Moneda Parametrizada",
      .level = 258,
      .table = "MONEDA",
      .width = 520,
      .height = 380,
      .attrs = {
          {.var = "A65Cod_mon", .column = "Cod_moneda", .type = 'N', .width = 2, .initial = Decimal(0)},
          {.var = "A496Nom_mo", .column = "Nom_moneda", .width = 15, .initial = std::string()},
          {.var = "A70Simbolo", .column = "Simbolo_mo", .width = 5, .initial = std::string()},
          {.var = "A2333MonEq", .column = "MonEquDGI", .width = 3, .initial = std::string()},
          {.var = "A2334Redon", .column = "Redondeo_m", .type = 'N', .width = 6, .decimals = 3, .initial = Decimal(0)},
          {.var = "A2335Lista", .column = "ListaPreRe", .type = 'N', .width = 6, .decimals = 3, .initial = Decimal(0)},
          {.var = "A2336Difer", .column = "Diferencia", .type = 'N', .width = 6, .decimals = 3, .initial = Decimal(0)},
          {.var = "A1418MoneC", .column = "MoneCotiza", .width = 1, .initial = std::string("C")},
          {.var = "A2337YMone", .column = "YMoneCod", .width = 3, .initial = std::string()},
      },
      .ids = {.lock_read = "T03952", .navigation = "T03953", .existence = "T039530", .insert = "T03954",
              .update = "T03955", .remove = "T03956"},
      .fields = {
          {.control = "CT395A65", .var = "A65Cod_mon", .label = "Moneda", .left = 200, .top = 50, .width = 40,
           .range = {.min = Decimal(0)}},
          {.control = "CT395A496", .var = "A496Nom_mo", .label = "Nombre de Moneda", .left = 200, .top = 80,
           .width = 150, .upper = true},
          {.control = "CT395A70", .var = "A70Simbolo", .label = "Símbolo Moneda", .left = 200, .top = 110, .width = 60},
          {.control = "CT395A2333", .var = "A2333MonEq", .label = "Equivale a DGI", .left = 200, .top = 140, .width = 50},
          {.control = "CT395A2334", .var = "A2334Redon", .label = "Redondeo moneda", .left = 200, .top = 170, .width = 70},
          {.control = "CT395A2336", .var = "A2336Difer", .label = "Diferencia Moneda", .left = 200, .top = 200,
           .width = 70},
          {.control = "CT395A1418", .var = "A1418MoneC", .label = "Cotiza por", .left = 200, .top = 230, .width = 130,
           .entries = {{std::string("C"), "Cotización"}, {std::string("A"), "Arbitraje"},
                       {std::string("I"), "Indice o Tasa"}},
           .click_validates = true},
          {.control = "CT395A2335", .var = "A2335Lista", .label = "Redondeo Lista de Precios", .left = 200, .top = 260,
           .width = 70},
      },
      .title_control = "CT395V22",
      .program_control = "CT395V24",
      // The tables that name a currency, checked in this order before a delete.
      .checks = {
          {"T03957", "SELECT Cod_prod, VRepoFech FROM VREPO WHERE VRepoMone = ?", " Valor Reposicion "},
          {"T03958", "SELECT PrPrProd, PrPrTipo, PrPrInicio FROM PRPROM WHERE PrPrMoneda = ?", " Proceso "},
          {"T03959", "SELECT RasiTip, RasiNro FROM TRASIE WHERE RasiMoneda = ?", " Trasiego "},
          {"T039510", "SELECT kPrxProd, kPrxTipo, kPrxInicio FROM KPRX WHERE kPrxMoneda = ?", " KPrx "},
          {"T039511", "SELECT PagoTip, PagoNro FROM PAGOS WHERE PagoMoneda = ?", " Pagos "},
          {"T039512", "SELECT DoBaTip, DoBaNro, Bco_cod FROM DOBANC WHERE DoBaMoneda = ?", " DoBanc "},
          {"T039513", "SELECT Cod_per FROM PERSON WHERE PCMoneda = ?", " Funcionario "},
          {"T039514", "SELECT FichaCod, CupNro FROM CUPONES WHERE CupkMon = ?", " Cupones "},
          {"T039515", "SELECT PoliCod, PoliMoneda, Cod_famili, SFamCod FROM POLMSF WHERE PoliMoneda = ?",
           " Subfamilia en Política "},
          {"T039516", "SELECT CDocuTip, CDocuNro, Nro_acreed FROM CDOCUM WHERE CDocuMoned = ?",
           " Comprobante de Compra "},
          {"T039517", "SELECT Cod_cargo FROM CARGOS WHERE CCMoneda = ?", " Cargos "},
          {"T039518", "SELECT Nro_asient, CajaNro FROM CAJA WHERE CajaMone = ?", " Caja "},
          {"T039519", "SELECT DocuTip, DocuNro FROM DOCUME WHERE DocuMoneda = ?", " Docume "},
          {"T039520", "SELECT VPFecha, VPNro FROM REVAPE WHERE Cod_moneda = ?", " ReVaPe "},
          {"T039521", "SELECT Cod_rubro FROM RUBROS WHERE Cod_moneda = ?", " Rubro "},
          {"T039522", "SELECT OpFiTipo, OpFiNro, OpFiEmitNr FROM OPFI WHERE Cod_moneda = ?", " Documentos "},
          {"T039523", "SELECT Con_pre FROM CONPRE WHERE Cod_moneda = ?", " Parametro Contabilidad "},
          {"T039524", "SELECT Cod_lista FROM LISTA WHERE Cod_moneda = ?", " Lista de Precios "},
          {"T039525", "SELECT ArtiCod, VaReFe FROM VARE WHERE Cod_moneda = ?", " VaRe "},
          {"T039526", "SELECT OpFiStatus, OpFiTipo, Cod_moneda FROM OFSTIM WHERE Cod_moneda = ?",
           " Imputacion de Status "},
          {"T039527", "SELECT Cod_moneda, CamValor FROM CAMMON WHERE Cod_moneda = ?", " CamMon "},
          {"T039528", "SELECT Cod_moneda, Fecha_coti FROM COTIZA WHERE Cod_moneda = ?", " Cotizacion "},
          {"T039529", "SELECT AuxRTipo, AuxRNro, Cod_moneda FROM AUXRUB WHERE Cod_moneda = ?",
           " Auxiliar para rubros "},
      },
  };
  // Held on the given currency: another code typed here would carry one
  // currency's values under another's key.
  if (entry_code != 0) d.held_key = Decimal(entry_code);
  // Completes the key field's range, whose minimum of 0 lets 0 itself through: -3 is refused by
  // the range and 0 by this rule. It matters beyond the form, since a code of 0 means "no currency
  // given" to CT395 and tpmoned. Returning false keeps the cursor on the key.
  d.key_rule = [](QVTransaction& t) {
    if (t.number("A65Cod_mon") == Decimal(0)) {
      qv_errmw("La Moneda no Puede ser Cero");
      return false;
    }
    return true;
  };
  // A stored quotation kind outside the list is shown, and later stored, as "C".
  d.on_load = [](QVTransaction& t) {
    // A new record already starts at "C" from its attribute, so only rows read from the table need
    // the repair.
    if (t.qv_mode != Mode::update) return;
    // The texts must match the codes of the "Cotiza por" entries above; a kind added there and not
    // here would be turned back into "C" on every load. The check also tells the user: a row
    // stored with "Z" shows "Cotiza por fuera de rango" and then "C".
    if (!qv_check_range({.texts = {"C", "A", "I"}, .name = "Cotiza por", .name_alone = true},
                        qv_trim(t.text("A1418MoneC"))))
      t.attr("A1418MoneC") = std::string("C");
  };
  return d;
}

}  // namespace

// The definition is built from the code before the base class exists, so currency_screen can't use
// anything of the screen. AV15Mon keeps the code the screen was opened with.
CT395::CT395(long code) : QVTransaction(currency_screen(code)), AV15Mon(code) {}

// The code goes in as the starting key and comes back from AV15Mon, which does not follow the
// record on view: opened with 0 and used to insert currency 9, it still gives 0. A caller that
// needs the new code must find it another way.
void tpmoned(long& code) {
  long entry = code;
  CT395 screen(entry);
  qv_run_modal(screen);
  code = screen.AV15Mon;
}

// Runs more than once: when the program's static objects are set up, through k_registered below,
// and again from register_currency_modules. It must therefore stay repeatable and need nothing
// that main prepares.
void register_tpmoned() {
  // run takes a key and shows the screen modally through tpmoned; screen only builds one, with no
  // currency held, and leaves showing it to whoever asked.
  qv_register_module({.name = "tpmoned",
                      .title = "Monedas",
                      .run = qv_key_runner(tpmoned),
                      .screen = [] { return std::make_unique<CT395>(0); }});
}

namespace {
// Linked in with the screen, so the list finds it without a caller's help.
const bool k_registered = (register_tpmoned(), true);
}  // namespace

}  // namespace brevant
