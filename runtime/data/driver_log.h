// The PostgreSQL driver's log file of this process, kept out of the shared
// temporary folder.
#pragma once

namespace brevant::data_internal {

// psqlODBC, with its log of messages on in odbcinst.ini (Debian's own turns
// it on), still writes one line at each disconnect ("PQfinish: <address>")
// into /tmp/psqlodbc_<program>_<user><pid>.log when the connection gives
// CommLog=0: that file, this process's own, a regular file of this user
// holding nothing but such lines, is removed.
void remove_disconnect_log();

}  // namespace brevant::data_internal
