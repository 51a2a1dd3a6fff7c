// The declaration compiler: the standard statements a screen names by id,
// the statements a screen uses by role, a module's key argument and the
// user panel's source.
#include "runtime/forms/trn/qvtransaction.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvmenubar.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvsublevel.h"
#include "runtime/forms/model/qvsubfile.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/operator.h"
#include "runtime/support/picture.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

std::string qv_module_key(const QVModule& m, const std::string& argument, QVValue& key) {
  char type = m.key_type;
  int width = m.key_width, decimals = m.key_decimals;
  std::string name = m.key_name;
  if (m.screen) {
    std::unique_ptr<QVTransaction> screen = m.screen();
    const QVTrnDefinition& d = screen->definition();
    const QVTrnAttr& at = d.attrs.front();
    type = at.type;
    width = at.width;
    decimals = at.decimals;
    if (!d.fields.empty()) name = d.fields.front().range.name.empty() ? qv_trim(d.fields.front().label)
                                                                      : d.fields.front().range.name;
    screen->ReleaseAll();
  }
  if (type == 0) {
    // A list takes no key: what it is given is its caller's value as it came.
    key = argument;
    return std::string();
  }
  QVValue value = argument;
  if (type == 'N') {
    std::optional<Decimal> n = Decimal::parse(qv_trim(argument));
    if (!n) return k_qv_not_a_number_text;
    value = *n;
  }
  if (!qv_column_takes(type, width, decimals, value)) return qv_range_text(name);
  key = value;
  return std::string();
}

void qv_trn_complete(QVTrnDefinition& d) {
  const QVTrnStatementIds& ids = d.ids;
  const size_t k = static_cast<size_t>(d.key_columns);
  if (!d.lock_read && ids.lock_read) d.lock_read = &qv_trn_select(ids.lock_read, d.table, d.attrs, k, true);
  if (!d.navigation && ids.navigation)
    d.navigation = &qv_trn_navigation(ids.navigation, d.table, d.attrs, ids.navigation_rows, k);
  if (!d.existence && ids.existence) d.existence = &qv_trn_select(ids.existence, d.table, d.attrs, k, false);
  if (!d.insert && ids.insert) d.insert = &qv_trn_insert(ids.insert, d.table, d.attrs);
  if (!d.update && ids.update) d.update = qv_trn_update(ids.update, d.table, d.attrs, k);
  if (!d.remove && ids.remove) d.remove = &qv_trn_delete(ids.remove, d.table, d.attrs, k);
  for (QVTrnCheck& c : d.checks)
    if (!c.statement && c.sql)
      c.statement = &qv_trn_exists(c.id, c.sql, qv_trn_binds({d.attrs.begin(), d.attrs.begin() + static_cast<long>(k)}));
  // A grid's rows start with the key of the level above: the header's
  // whole key, or the sub-level's.
  auto complete_grid = [](QVTrnGridDefinition& g, int parent_keys) {
    g.parent_keys = parent_keys;
    size_t keys = static_cast<size_t>(g.key_columns + parent_keys);
    for (QVTrnCheck& c : g.checks)
      if (!c.statement && c.sql)
        c.statement = &qv_trn_exists(c.id, c.sql,
                                     qv_trn_binds({g.attrs.begin(), g.attrs.begin() + std::min(keys, g.attrs.size())}));
    const QVTrnGridStatementIds& gi = g.ids;
    if (!g.query && gi.query)
      g.query = parent_keys == 1 ? &qv_trn_rows_of(gi.query, g.table, g.attrs, keys, gi.query_rows)
                                 : &qv_trn_rows_under(gi.query, g.table, g.attrs, static_cast<size_t>(parent_keys),
                                                      keys, gi.query_rows);
    if (!g.lock_read && gi.lock_read) g.lock_read = &qv_trn_select(gi.lock_read, g.table, g.attrs, keys, true);
    if (!g.existence && gi.existence) g.existence = &qv_trn_select(gi.existence, g.table, g.attrs, keys, false);
    if (!g.insert && gi.insert) g.insert = &qv_trn_insert(gi.insert, g.table, g.attrs);
    if (!g.update && gi.update) g.update = qv_trn_update(gi.update, g.table, g.attrs, keys);
    if (!g.remove && gi.remove) g.remove = &qv_trn_delete(gi.remove, g.table, g.attrs, keys);
    if (!g.remove_all && gi.remove_all)
      g.remove_all = &qv_trn_delete(gi.remove_all, g.table, g.attrs, static_cast<size_t>(parent_keys));
  };
  for (QVTrnGridDefinition& g : d.grids) complete_grid(g, d.key_columns);
  for (QVTrnSubLevelDefinition& s : d.sublevels) {
    const QVTrnSubLevelStatementIds& si = s.ids;
    size_t keys = static_cast<size_t>(s.key_columns) + 1;
    if (!s.lock_read && si.lock_read) s.lock_read = &qv_trn_select(si.lock_read, s.table, s.attrs, keys, true);
    if (!s.navigation && si.navigation)
      s.navigation = &qv_trn_rows_under(si.navigation, s.table, s.attrs, 1, keys, si.navigation_rows);
    if (!s.existence && si.existence) s.existence = &qv_trn_select(si.existence, s.table, s.attrs, keys, false);
    if (!s.insert && si.insert) s.insert = &qv_trn_insert(si.insert, s.table, s.attrs);
    if (!s.update && si.update) s.update = qv_trn_update(si.update, s.table, s.attrs, keys);
    if (!s.remove && si.remove) s.remove = &qv_trn_delete(si.remove, s.table, s.attrs, keys);
    if (!s.remove_all && si.remove_all) s.remove_all = &qv_trn_delete(si.remove_all, s.table, s.attrs, 1);
    for (QVTrnCheck& c : s.checks)
      if (!c.statement && c.sql)
        c.statement = &qv_trn_exists(c.id, c.sql, qv_trn_binds({s.attrs.begin(), s.attrs.begin() + keys}));
    for (QVTrnGridDefinition& g : s.grids) complete_grid(g, s.key_columns + 1);
  }
}

QVTrnCascade qv_trn_grid_cascade(const QVTrnGridDefinition& g, const char* rows_id, int header_keys) {
  const size_t parents = static_cast<size_t>(header_keys);
  const size_t keys = parents + static_cast<size_t>(g.key_columns);
  const std::vector<QVTrnAttr> key_attrs(g.attrs.begin(), g.attrs.begin() + static_cast<long>(keys));
  return {.table = g.table,
          .rows = &qv_trn_rows_under(rows_id, g.table, key_attrs, parents, keys, 10),
          .lock_read = g.lock_read ? g.lock_read : &qv_trn_select(g.ids.lock_read, g.table, g.attrs, keys, true),
          .remove = g.remove ? g.remove : &qv_trn_delete(g.ids.remove, g.table, g.attrs, keys)};
}

std::vector<std::pair<std::string, const StatementDef*>> QVTrnDefinition::statements() const {
  std::vector<std::pair<std::string, const StatementDef*>> all;
  auto add = [&all](const std::string& role, const StatementDef* s) {
    if (s) all.emplace_back(role, s);
  };
  add("lock read", lock_read);
  add("navigation", navigation);
  add("existence", existence);
  add("insert", insert);
  add("update", update);
  add("delete", remove);
  for (const QVTrnCheck& c : checks) add("check" + c.display, c.statement);
  auto add_cascades = [&add](const std::vector<QVTrnCascade>& level_cascades) {
    for (const QVTrnCascade& c : level_cascades) {
      add(c.table + " rows", c.rows);
      add(c.table + " lock read", c.lock_read);
      add(c.table + " delete", c.remove);
    }
  };
  add_cascades(cascades);
  for (const QVTrnSubLevelDefinition& s : sublevels) {
    add(s.table + " lock read", s.lock_read);
    add(s.table + " navigation", s.navigation);
    add(s.table + " existence", s.existence);
    add(s.table + " insert", s.insert);
    add(s.table + " update", s.update);
    add(s.table + " delete", s.remove);
    add(s.table + " delete all", s.remove_all);
    for (const QVTrnCheck& c : s.checks) add(s.table + " check" + c.display, c.statement);
    add_cascades(s.cascades);
  }
  std::vector<const QVTrnGridDefinition*> every_grid;
  for (const QVTrnGridDefinition& g : grids) every_grid.push_back(&g);
  for (const QVTrnSubLevelDefinition& s : sublevels)
    for (const QVTrnGridDefinition& g : s.grids) every_grid.push_back(&g);
  for (const QVTrnGridDefinition* gp : every_grid) {
    const QVTrnGridDefinition& g = *gp;
    add(g.table + " query", g.query);
    add(g.table + " lock read", g.lock_read);
    add(g.table + " existence", g.existence);
    add(g.table + " insert", g.insert);
    add(g.table + " update", g.update);
    add(g.table + " delete", g.remove);
    add(g.table + " delete all", g.remove_all);
    for (const QVTrnCheck& c : g.checks) add(g.table + " check" + c.display, c.statement);
  }
  return all;
}

namespace {

std::function<void(QVUserPanel&)>& user_panel_source() {
  static std::function<void(QVUserPanel&)> source;
  return source;
}

}  // namespace

void set_user_panel_source(std::function<void(QVUserPanel&)> source) { user_panel_source() = std::move(source); }

void fill_user_panel(QVUserPanel& panel) {
  if (user_panel_source())
    user_panel_source()(panel);
  else
    qv_company_name(panel.company);
}

}  // namespace brevant
