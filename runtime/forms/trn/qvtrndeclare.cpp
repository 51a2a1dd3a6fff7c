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

namespace {

// The standard statements every kind of level makes from its column table
// by the ids it names, its whole key the first `keys` columns, and the
// statements of its reference checks, bound by that key; a level whose
// rows go with a record above it deletes them all by the first
// `parent_keys` columns. A statement the level gives itself stays.
template <class Level, class Ids>
void complete_level(Level& l, const Ids& ids, size_t keys, size_t parent_keys) {
  if (!l.lock_read && ids.lock_read) l.lock_read = &qv_trn_select(ids.lock_read, l.table, l.attrs, keys, true);
  if (!l.existence && ids.existence) l.existence = &qv_trn_select(ids.existence, l.table, l.attrs, keys, false);
  if (!l.insert && ids.insert) l.insert = &qv_trn_insert(ids.insert, l.table, l.attrs);
  if (!l.update && ids.update) l.update = qv_trn_update(ids.update, l.table, l.attrs, keys);
  if (!l.remove && ids.remove) l.remove = &qv_trn_delete(ids.remove, l.table, l.attrs, keys);
  if constexpr (requires { l.remove_all; })
    if (!l.remove_all && ids.remove_all) l.remove_all = &qv_trn_delete(ids.remove_all, l.table, l.attrs, parent_keys);
  const std::vector<QVTrnAttr> key_attrs(l.attrs.begin(),
                                         l.attrs.begin() + static_cast<long>(std::min(keys, l.attrs.size())));
  for (QVTrnCheck& c : l.checks)
    if (!c.statement && c.sql) c.statement = &qv_trn_exists(c.id, c.sql, qv_trn_binds(key_attrs));
}

// A grid's rows start with the key of the level above: the header's whole
// key, or the sub-level's.
void complete_grid(QVTrnGridDefinition& g, int parent_keys) {
  g.parent_keys = parent_keys;
  const size_t parents = static_cast<size_t>(parent_keys);
  const size_t keys = static_cast<size_t>(g.key_columns) + parents;
  const QVTrnGridStatementIds& ids = g.ids;
  if (!g.query && ids.query)
    g.query = parent_keys == 1 ? &qv_trn_rows_of(ids.query, g.table, g.attrs, keys, ids.query_rows)
                               : &qv_trn_rows_under(ids.query, g.table, g.attrs, parents, keys, ids.query_rows);
  complete_level(g, ids, keys, parents);
}

}  // namespace

void qv_trn_complete(QVTrnDefinition& d) {
  const QVTrnStatementIds& ids = d.ids;
  const size_t k = static_cast<size_t>(d.key_columns);
  if (!d.navigation && ids.navigation)
    d.navigation = &qv_trn_navigation(ids.navigation, d.table, d.attrs, ids.navigation_rows, k);
  complete_level(d, ids, k, 0);
  for (QVTrnGridDefinition& g : d.grids) complete_grid(g, d.key_columns);
  for (QVTrnSubLevelDefinition& s : d.sublevels) {
    // A sub-level's rows start with the header's key, of one column.
    const QVTrnSubLevelStatementIds& si = s.ids;
    const size_t keys = static_cast<size_t>(s.key_columns) + 1;
    if (!s.navigation && si.navigation)
      s.navigation = &qv_trn_rows_under(si.navigation, s.table, s.attrs, 1, keys, si.navigation_rows);
    complete_level(s, si, keys, 1);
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

namespace {

using RoledStatements = std::vector<std::pair<std::string, const StatementDef*>>;

// One level's statements by role, `prefix` before each role: those every
// level has, and those only some kinds of level declare (a grid's query,
// the header's and a sub-level's navigation, the rows deleted with a record).
template <class Level>
void add_level(RoledStatements& all, const std::string& prefix, const Level& l) {
  auto add = [&all](const std::string& role, const StatementDef* s) {
    if (s) all.emplace_back(role, s);
  };
  if constexpr (requires { l.query; }) add(prefix + "query", l.query);
  add(prefix + "lock read", l.lock_read);
  if constexpr (requires { l.navigation; }) add(prefix + "navigation", l.navigation);
  add(prefix + "existence", l.existence);
  add(prefix + "insert", l.insert);
  add(prefix + "update", l.update);
  add(prefix + "delete", l.remove);
  if constexpr (requires { l.remove_all; }) add(prefix + "delete all", l.remove_all);
  for (const QVTrnCheck& c : l.checks) add(prefix + "check" + c.display, c.statement);
  // The rows deleted with a record are named by their own table.
  if constexpr (requires { l.cascades; })
    for (const QVTrnCascade& c : l.cascades) {
      add(c.table + " rows", c.rows);
      add(c.table + " lock read", c.lock_read);
      add(c.table + " delete", c.remove);
    }
}

}  // namespace

std::vector<std::pair<std::string, const StatementDef*>> QVTrnDefinition::statements() const {
  RoledStatements all;
  add_level(all, "", *this);
  for (const QVTrnSubLevelDefinition& s : sublevels) add_level(all, s.table + " ", s);
  for (const QVTrnGridDefinition& g : grids) add_level(all, g.table + " ", g);
  for (const QVTrnSubLevelDefinition& s : sublevels)
    for (const QVTrnGridDefinition& g : s.grids) add_level(all, g.table + " ", g);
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
