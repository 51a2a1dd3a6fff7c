// The three procedures the policies screen calls for its events: the chooser
// of a family and subfamily, the copy of one key's profile rows to another
// key of the same policy and currency, and the generation of a policy's
// default content.
#pragma once

#include <functional>

namespace brevant {

// The family list, then that family's subfamily list: both codes come back
// chosen, or both as they came when either list is closed without a choice.
void wselfsf(long& family, long& subfamily);

// Copies the profile rows (POLITE) of the source family and subfamily, under
// the policy and currency given, to the target family and subfamily: a
// profile the target already has keeps its values, and the target's key
// (POLMSF) is created when it is missing and a row is to be copied. Nothing
// is copied for a policy POLITI lacks. Writes on the shared connection and
// commits nothing; false (after its message) when a write was refused.
bool pcopiarp(int policy, int currency, long source_family, long source_subfamily, long family, long subfamily);

// The default content of a policy: an installation registers how it is
// generated; without one nothing is generated. The code comes back as the
// generator leaves it.
using PolicyDefaults = std::function<void(int& policy)>;
void set_policy_defaults(PolicyDefaults generator);
void ppolidef(int& policy);

}  // namespace brevant
