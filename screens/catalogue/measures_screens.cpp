// The measures, elaboration and packaging screens, built from their members.
#include "screens/catalogue/measures_screens.h"

#include "runtime/data/qvdatapr.h"
#include "runtime/forms/qvopenforms.h"
#include "runtime/forms/qvvalue.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

using OpenScreens = QVOpenForms<CatalogueScreen>;

// The member's list on a field's code, by reference.
std::function<void(QVValue&)> list_on(const std::function<void(long&)>& list) {
  return [list](QVValue& code) {
    long c = qv_long(code);
    list(c);
    code = Decimal(c);
  };
}

// The section's name for the code on screen, blanks when there is none.
bool section_name(QVTransaction& t, const CatalogueScreenMember& m) {
  Statement s(*m.name_lookup, m.module, 0);
  s.set(1, qv_long(t.key()));
  int r = s.fetch_first();
  t.attr(m.desc_var) = r == k_qv_ok ? qv_rtrim(s.s(1)) : std::string();
  s.closable();
  return r == k_qv_ok;
}

QVTrnField field(const std::string& control, const std::string& var, const std::string& label, int top,
                 int width, bool upper) {
  QVTrnField f;
  f.control = control;
  f.var = var;
  f.label = label;
  f.left = 170;
  f.top = top;
  f.width = width;
  f.upper = upper;
  return f;
}

QVTrnDefinition screen_definition(const CatalogueScreenMember& m) {
  QVTrnDefinition d;
  d.object = m.object;
  d.module = m.module;
  d.program_name = m.program_name;
  d.caption = m.caption;
  d.level = m.level;
  d.table = m.table;
  d.width = 599;
  d.height = 349;
  d.attrs = {{m.key_var, 'N', 3, 0, Decimal(0)}};
  QVTrnAttr desc{m.desc_var, 'C', m.desc_width, 0, std::string()};
  if (m.desc_stored)
    d.attrs.push_back(desc);
  else
    d.looked_up = {desc};
  d.title_control = m.title_control;
  d.program_control = m.program_control;

  QVTrnField key = field(m.key_control, m.key_var, m.key_label, 60, 50, false);
  if (m.list_on_key) key.prompt = list_on(m.list);
  QVTrnField description = field(m.desc_control, m.desc_var, m.desc_label, 90, 8 * m.desc_width + 20, true);
  description.output = !m.desc_stored;
  d.fields = {key, description};

  d.lock_read = m.lock_read;
  d.navigation = m.navigation;
  d.existence = m.existence;
  d.insert = m.insert;
  d.update = m.update;
  d.remove = m.remove;
  d.checks = {{m.subfamily_check, " SubFamilia "}};

  d.key_rule = [m](QVTransaction& t) {
    // An elaboration must be a section; its name comes from there.
    if (m.name_lookup) {
      if (!section_name(t, m)) {
        qv_errmw(std::string("No existe \"Elab\".") + ".");
        return false;
      }
      t.ShowField(m.desc_control);
    }
    if (!m.range_label.empty() && t.number(m.key_var) < Decimal(0)) {
      qv_errmw("Campo " + m.range_label + " fuera de rango");
      return false;
    }
    return true;
  };
  if (m.name_lookup) d.on_load = [m](QVTransaction& t) { section_name(t, m); };
  if (!m.update) {
    // A stored record that holds only its key has nothing to write: the
    // confirmation writes no row and leaves only the commit due, which ends
    // the lock of the key's read.
    d.after_confirm = [](QVTransaction& t) {
      if (t.qv_mode == "UPD") {
        t.qv_after_trn = 1;
        t.qv_atrn_mode = "UPD";
        t.qv_mode = "-";  // a mode that writes nothing; the commit sets "UPD" back
      }
      return true;
    };
  }
  d.select = list_on(m.list);
  return d;
}

}  // namespace

CatalogueScreen::CatalogueScreen(const CatalogueScreenMember& member)
    : QVTransaction(screen_definition(member)), object_(member.object) {
  OpenScreens::opened(this, object_);
}

CatalogueScreen::~CatalogueScreen() { OpenScreens::closed(this, object_); }

long CatalogueScreen::code() const {
  auto it = a.find(definition().attrs.front().var);
  return it == a.end() ? 0 : qv_long(it->second);
}

void CatalogueScreen::DoSelect() { ShowSelected(); }

CatalogueScreen* open_catalogue_screen(int object) { return OpenScreens::find(object); }

void run_catalogue_screen(const CatalogueScreenMember& member) {
  if (open_catalogue_screen(member.object)) return;
  CatalogueScreen screen(member);
  qv_run_modal(screen);
}

}  // namespace brevant
