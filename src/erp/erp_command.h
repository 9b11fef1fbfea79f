// `syncserver erp ...`: creating embedded ERP files from the command line.
//   erp demo --dir DIR              the demo company in DIR/erp.db (kept when present)
//   erp generate --dir DIR --scale N  benchmark data in DIR/erp.db (replaced), N >= 1
#pragma once

namespace erp {

// argv[0] is the subcommand's first word after "erp". Answers the process exit code; writes
// a summary to stdout and errors to stderr.
int ErpCommand(int argc, char** argv);

}  // namespace erp
