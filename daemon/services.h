// Wires the services that lower subsystems call through hooks (to keep their
// libraries free of cycles) to the procedures that provide them. Every
// program that confirms or refunds sales calls it once at start, and so do
// the tests that confirm: both install the same set.
#pragma once

#include <string>
#include <vector>

namespace brevant {

void install_back_office_services();

// The services without which a program that confirms or refunds sales
// would write sales short of their postings, by their names as the refusal
// gives them; empty when all are installed.
std::vector<std::string> missing_back_office_services();
// The refusal of a program's start when some are missing ("" when none
// is): the program says it and ends with k_exit_no_services.
std::string back_office_services_refusal();

// The exit code of a program that confirms or refunds sales started
// without a service it needs.
inline constexpr int k_exit_no_services = 7;

}  // namespace brevant
