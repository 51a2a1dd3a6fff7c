// The export of a form's grid: its columns (heading captions, the work
// table's field types) and live rows, exported through the export dialog.
#pragma once

#include <string>

#include "library/export.h"
#include "runtime/forms/model/qvsubfile.h"

namespace brevant::xkernel {

// The grid's columns and its live rows, in the grid's order.
GridExport grid_export(const CQvSubFile& grid);
// Exports the first grid among the active form's controls (controls inside
// other controls are not searched); false when there is none or nothing was
// exported. With an empty format the export dialog asks for file and format.
bool xSubfile(const std::string& format = "");

}  // namespace brevant::xkernel
