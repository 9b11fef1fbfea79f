// The Oracle-style messages of the embedded engine, in one table: the texts an ERP session under
// Brazilian NLS (BRAZILIAN PORTUGUESE_BRAZIL) answers, with Oracle's codes. The translator and
// the SQLite driver raise every ORA-/PLS- error through OraMessage(); no other file spells one.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace sql {

// Named after the code (k00942 is ORA-00942, kPls00306 is PLS-00306).
enum class Ora {
  k00001,
  k00900,
  k00904,
  k00907,
  k00909,
  k00911,
  k00913,
  k00918,
  k00920,
  k00923,
  k00926,
  k00932,
  k00933,
  k00936,
  k00942,
  k00947,
  k00955,
  k01008,
  k01031,
  k01400,
  k01416,
  k01425,
  k01426,
  k01427,
  k01428,
  k01438,
  k01468,
  k01476,
  k01481,
  k01489,
  k01705,
  k01719,
  k01722,
  k01730,
  k01740,
  k01741,
  k01756,
  k01760,
  k01785,
  k01789,
  k01799,
  k01821,
  k01830,
  k01839,
  k01841,
  k01843,
  k01846,
  k01847,
  k01849,
  k01850,
  k01851,
  k01852,
  k01855,
  k01858,
  k01861,
  k01899,
  k02289,
  k02290,
  k02291,
  k04002,
  k08002,
  k12702,
  k12722,
  k12725,
  k12726,
  k12899,
  k25156,
  k30484,
  kPls00201,
  kPls00306,
  kPls00703,
};

// "ORA-NNNNN: text" with {0}, {1}, ... of the text replaced by `args` in order.
std::string OraMessage(Ora code, std::initializer_list<std::string_view> args = {});
// The same followed by " (detail)": what the engine adds to say which name was at fault.
std::string OraMessageAbout(Ora code, std::string_view detail,
                            std::initializer_list<std::string_view> args = {});

}  // namespace sql
