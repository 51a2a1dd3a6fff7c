// A small transaction screen with a grid level, over tables the tests
// create: header QVT_HDR (1 "UNO" with lines 10 and 20, 2 "SIN LINEAS"),
// lines QVT_LIN, and QVT_REF, which refers to line 20 of header 1.
#pragma once

#include "testing/db/test_db.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/trn/qvtransaction.h"

namespace brevant {

QVTrnDefinition lines_screen();
void create_lines_tables(testing::TestDatabase& db);

}  // namespace brevant
