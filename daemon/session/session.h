// Session services of the daemon and the screens: workstation login, audit
// records, who is logged on and where, the rights check, the names of the
// screen headers and the workstation's document number reservation. Each is
// a procedure: its results are the reference parameters after the call.
#pragma once

#include <string>

namespace brevant {

// This workstation's name as LOGIN and AUDITO key it: the network name cut or
// padded with blanks to 10 characters.
std::string station_name();

// What a screen program says when this workstation is registered for the
// daemon (user 666 in LOGIN): a screen acts as the user registered where it
// runs, and the daemon's rights and audit records are no person's. Empty
// when the workstation is any other's.
std::string daemon_workstation_refusal();

// Registers `user` as logged on at this workstation (666 the daemon, 0 when
// it leaves, which also releases the number reservation). Commits.
void plogin(int user);
// Writes one audit record of `text` (cut to 80) for `user`; a code outside
// 1..999 takes the user logged on here. Commits all pending work.
void paudit(int user, const std::string& text);
// The user logged on here and that user's name; each unchanged when its row
// is missing. No commit.
void pgetusua(int& user, std::string& name);
// The branch of this workstation; unchanged without a LOGIN row. No commit.
void pgetsucu(int& branch);
// 1 when the user logged on here may use the pair (menu, option), else 0.
void ptienepermiso(int menu, int option, int& permitted);
// The names of a screen header; each unchanged when its row is missing,
// the workstation always set.
void puspusu(int& user, std::string& user_name, std::string& workstation, int& branch,
             std::string& branch_name, std::string& company);
// The name of company 0; unchanged when there is no such row.
void pgetnemp(std::string& company);
// Records this workstation's reservation of a document number (an empty
// type and 0 release it) with the time of the change. Commits.
void preservar(const std::string& type, int number);

}  // namespace brevant
