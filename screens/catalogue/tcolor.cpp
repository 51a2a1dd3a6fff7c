// tcolor: the colour screen, declared on the transaction pattern in its
// caller's mode.
#include "screens/catalogue/tcolor.h"

#include "daemon/session/session.h"
#include "runtime/forms/qvvalue.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

const std::vector<Bind> k_columns = {b_short(4), b_char(4), b_char(30), b_short(3), b_short(3), b_short(3)};
const StatementDef T01352 = {
    "T01352",
    "SELECT ColrCod, ColrAbrv, ColrDes, ColrRed, ColrBlue, ColrGreen FROM COLOR WHERE ColrCod = "
    "? FOR UPDATE OF ColrAbrv, ColrDes, ColrRed, ColrBlue, ColrGreen",
    k_columns,
    {b_short(4)}};
const StatementDef T01353 = {"T01353",
                             "SELECT ColrCod, ColrAbrv, ColrDes, ColrRed, ColrBlue, ColrGreen FROM COLOR WHERE ColrCod "
                             ">= ? ORDER BY ColrCod",
                             k_columns,
                             {b_short(4)},
                             10};
const StatementDef T01354 = {
    "T01354",
    "INSERT INTO COLOR (ColrCod, ColrAbrv, ColrDes, ColrRed, ColrBlue, ColrGreen) VALUES (?, ?, "
    "?, ?, ?, ?)",
    {},
    k_columns};
const StatementDef T01355 = {
    "T01355",
    "UPDATE COLOR SET ColrAbrv=?, ColrDes=?, ColrRed=?, ColrBlue=?, ColrGreen=? WHERE ColrCod = ?",
    {},
    {b_char(4), b_char(30), b_short(3), b_short(3), b_short(3), b_short(4)}};
const StatementDef T01356 = {"T01356", "DELETE FROM COLOR WHERE ColrCod = ?", {}, {b_short(4)}};
const StatementDef T01357 = {
    "T01357", "SELECT MapaCod, ColrCod1 FROM MAPCOL WHERE ColrCod2 = ?", {b_int(9), b_short(4)}, {b_short(4)}};
const StatementDef T01358 = {
    "T01358", "SELECT MapaCod, ColrCod1 FROM MAPCOL WHERE ColrCod1 = ?", {b_int(9), b_short(4)}, {b_short(4)}};
const StatementDef T01359 = {"T01359", "SELECT Cod_prod FROM PRODUC WHERE ColrCod = ?", {b_dec(15, 0)}, {b_short(4)}};
const StatementDef T013510 = {
    "T013510", "SELECT MastCod, ColrCod FROM MASCOL WHERE ColrCod = ?", {b_dec(15, 0), b_short(4)}, {b_short(4)}};
// The existence read (the screen's mode never comes from it) and the
// numbering of new colours.
const StatementDef T013511 = {
    "T013511",
    "SELECT ColrCod, ColrAbrv, ColrDes, ColrRed, ColrBlue, ColrGreen FROM COLOR WHERE ColrCod "
    "= ?",
    k_columns,
    {b_short(4)}};
const StatementDef k_highest = {"PSUMCOL1", "SELECT ColrCod FROM COLOR ORDER BY ColrCod DESC", {b_short(4)}, {}};
const StatementDef k_codes = {
    "PSUMCOL2", "SELECT ColrCod FROM COLOR WHERE ColrCod >= 1 ORDER BY ColrCod", {b_short(4)}, {}, 50};

constexpr long k_highest_code = 9999;

bool in_range(QVTransaction& t, const std::string& var, const char* message) {
  Decimal v = t.number(var);
  if (v < Decimal(0) || v > Decimal(255)) {
    qv_errmw(message);
    return false;
  }
  return true;
}

int component(QVTransaction& t, const std::string& var) { return static_cast<int>(t.number(var).to_integer()); }

// The code the dialog works on: the caller's, or for a negative one the
// next free code in insert mode and 0 otherwise.
long working_code(long code, const std::string& mode, long next_free) {
  if (code >= 0) return code;
  return mode == "INS" ? next_free : 0;
}

QVTrnDefinition colour_screen(long code, const std::string& mode, long next_free, CT135* screen) {
  QVTrnDefinition d;
  d.object = 135;
  d.module = "TCOLOR";
  d.program_name = "TColor";
  d.caption = "Color";
  d.level = 107;
  d.table = "COLOR";
  d.width = 599;
  d.height = 349;
  d.attrs = {
      {"a262colrco", 'N', 4, 0, Decimal(working_code(code, mode, next_free))},
      {"a263colrab", 'C', 4, 0, std::string(4, ' ')},
      {"a264colrde", 'C', 30, 0, std::string(30, ' ')},
      {"a1187colrr", 'N', 3, 0, Decimal(0)},
      {"a1188colrb", 'N', 3, 0, Decimal(0)},
      {"a1189colrg", 'N', 3, 0, Decimal(0)},
  };
  d.title_control = "CT135V6";
  d.program_control = "CT135V11";
  QVTrnField red{"CT135A1187", "a1187colrr", "Color Rojo", 150, 150, 40, false, {}, nullptr, nullptr};
  red.rule = [](QVTransaction& t) { return in_range(t, "a1187colrr", "Campo ColrRed fuera de rango"); };
  QVTrnField green{"CT135A1189", "a1189colrg", "Color Verde", 150, 180, 40, false, {}, nullptr, nullptr};
  green.rule = [](QVTransaction& t) { return in_range(t, "a1189colrg", "Campo ColrGreen fuera de rango"); };
  QVTrnField blue{"CT135A1188", "a1188colrb", "Color Azul", 150, 210, 40, false, {}, nullptr, nullptr};
  // Taking the blue component paints the swatch, before its range is checked.
  blue.rule = [screen](QVTransaction& t) {
    screen->swatch_red = component(t, "a1187colrr");
    screen->swatch_green = component(t, "a1189colrg");
    screen->swatch_blue = component(t, "a1188colrb");
    return in_range(t, "a1188colrb", "Campo ColrBlue fuera de rango");
  };
  d.fields = {
      {"CT135A262", "a262colrco", "Color", 150, 60, 50, false, {}, nullptr, nullptr},
      {"CT135A264", "a264colrde", "", 210, 60, 270, true, {}, nullptr, nullptr},
      {"CT135A263", "a263colrab", "Abreviación", 150, 90, 50, true, {}, nullptr, nullptr},
      red,
      green,
      blue,
  };
  d.lock_read = &T01352;
  d.navigation = &T01353;
  d.existence = &T013511;
  d.insert = &T01354;
  d.update = &T01355;
  d.remove = &T01356;
  d.checks = {{&T01357, " Color en Mapa "},
              {&T01358, " Color en Mapa "},
              {&T01359, " Producto "},
              {&T013510, " Color en Maestro "}};
  // The code is the dialog's own: whatever a load read, it goes back.
  long fixed = working_code(code, mode, next_free);
  bool display = mode == "DSP";
  auto put_back = [fixed, display, code](QVTransaction& t) {
    if (!display || code >= 0) t.key() = Decimal(fixed);
  };
  d.key_rule = [put_back](QVTransaction& t) {
    put_back(t);
    return true;
  };
  d.on_load = [screen, put_back](QVTransaction& t) {
    put_back(t);
    screen->swatch_red = component(t, "a1187colrr");
    screen->swatch_green = component(t, "a1189colrg");
    screen->swatch_blue = component(t, "a1188colrb");
  };
  // The mode of the write about to be made.
  d.after_confirm = [screen](QVTransaction& t) {
    screen->write_mode = t.qv_mode;
    return true;
  };
  if (display)
    d.display_only = true;
  else
    d.entry_mode = mode.empty() ? std::string(" ") : mode;
  return d;
}

long next_free_code(long code) {
  if (code >= 0) return 0;
  long next = 0;
  psumcolor(next);
  return next;
}

}  // namespace

void psumcolor(long& code) {
  Statement highest(k_highest, "PSUMCOLOR");
  long top = highest.fetch_first() == 0 ? highest.i(1) : 0;
  highest.closable();
  if (top < k_highest_code) {
    code = top < 1 ? 1 : top + 1;
    return;
  }
  // Every code up to the highest is looked at for the first gap.
  Statement codes(k_codes, "PSUMCOLOR");
  long expected = 1;
  for (int r = codes.fetch_first(); r == 0; r = codes.fetch_next()) {
    if (codes.i(1) != expected) break;
    ++expected;
  }
  codes.closable();
  code = expected <= k_highest_code ? expected : 0;
}

CT135::CT135(long code, const std::string& mode)
    : QVTransaction(colour_screen(code, mode, next_free_code(code), this)),
      av8color(code == -1 ? -2 : code),
      av10vienec(code) {
  key_field->ReadOnly = true;
  // No record but the dialog's own is reached from here.
  for (QVControl* b : {first_button, previous_button, next_button, last_button, select_button})
    if (b) b->Visible = false;
}

void CT135::BackToTop() {
  if (released || qv_mode == "DSP") return;
  qv_lastvld = key_field->qvobjorder - 1;
  if (QVControl* top = control("CT135A264")) top->SetFocus();
}

void CT135::Activate() {
  bool first = qv_init_activate;
  QVTransaction::Activate();
  if (!first || released || qv_mode == "DSP" || definition().entry_mode == "DLT") return;
  // The key is never entered: when its check refused, the focus stayed on it
  // and nothing else can be done in this dialog.
  if (focused() == key_field) QueryUnload();
}

QVValue CT135::NewRecordKey() const {
  // One dialog writes one colour: the committed insert ends it.
  auto* self = const_cast<CT135*>(this);
  self->completed_ = true;
  self->ReleaseAll();
  return self->key();
}

void CT135::ReleaseAll() {
  if (finishing_) return;
  finishing_ = true;
  // A write committed on the way out (an update, a delete, or an insert
  // still flagged when the dialog closed) completes the dialog too.
  if (write_mode == "UPD" || qv_atrn_mode == "DLT" || (write_mode == "INS" && qv_level_insert)) completed_ = true;
  if (completed_) {
    preservar("COLOR", 0);
    av8color = av10vienec;
  }
  QVTransaction::ReleaseAll();
}

void tcolor(long& code, std::string& mode) {
  CT135 screen(code, mode);
  qv_run_modal(screen);
  code = screen.av8color;
  mode = screen.qv_mode;
}

void register_tcolor() {
  qv_register_screen("tcolor", [](const QVValue& key) {
    long code = qv_long(key);
    std::string mode = "INS";
    tcolor(code, mode);
  });
}

}  // namespace brevant
