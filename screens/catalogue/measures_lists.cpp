// The measures, elaboration and packaging lists, built from their members.
#include "screens/catalogue/measures_lists.h"

#include "runtime/forms/qvopenforms.h"
#include "runtime/forms/qvvalue.h"


namespace brevant {
namespace {

using OpenLists = QVOpenForms<CatalogueList>;

QVListDefinition list_definition(const CatalogueListMember& m) {
  QVListDefinition d;
  d.object = m.object;
  d.module = m.module;
  d.program_name = m.program_name;
  d.caption = m.caption;
  d.help_context = m.help_context;
  d.event_tag = m.event_tag;
  d.program_field = "V21";
  d.query = m.query;
  d.filters = {
      {m.code_filter, "Código >=", QVListFilter::Kind::CodeFrom, Decimal(0), 3, false, 40},
      {m.name_filter, "Nombre ::", QVListFilter::Kind::Prefix, std::string(m.name_width, ' '), m.name_width, true,
       8 * m.name_width + 20},
  };
  d.attrs = {
      {m.code_var, m.code_field, 'N', 3, 0, 2, " Código ", 60},
      {m.name_var, m.name_field, 'C', m.name_width, 0, 1, " Descripción ", 8 * m.name_width + 20},
  };
  d.return_attr = m.code_var;
  d.owner_screen = m.owner_screen;
  return d;
}

}  // namespace

CatalogueList::CatalogueList(const CatalogueListMember& member, long code)
    : QVWorkPanel(list_definition(member), Decimal(code)), object_(member.object) {
  OpenLists::opened(this, object_);
}

CatalogueList::~CatalogueList() { OpenLists::closed(this, object_); }

long CatalogueList::code() const {
  return qv_long(result());
}

CatalogueList* open_catalogue_list(int object) { return OpenLists::find(object); }

void run_catalogue_list(const CatalogueListMember& member, long& code) {
  if (open_catalogue_list(member.object)) return;
  CatalogueList list(member, code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
