// A small screen with a single-record sub-level and a grid under it, over
// tables the tests create: groups QVS_GRP (1 "UNO", 2 "DOS"), their items
// QVS_ITM keyed by group, kind and number (group 1: A 10 "DIEZ", A 20
// "VEINTE", B 5 "CINCO"), the rows QVS_ROW of an item (A 10 has lines 1 and
// 2) and QVS_REF, which refers to item A 20 of group 1.
#pragma once

#include "testing/db/test_db.h"
#include "runtime/forms/trn/qvsublevel.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/trn/qvtransaction.h"

namespace brevant {

QVTrnDefinition sublevel_screen();
void create_sublevel_tables(testing::TestDatabase& db);

}  // namespace brevant
