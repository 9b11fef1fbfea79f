// Writes the systemd unit the Debian package installs: the server from /usr/bin, run as the
// package's system user on its base folder. Run at build time; the same text as
// `syncserver --install` writes, from the same function.
#include <fstream>
#include <iostream>

#include "service/systemd_unit.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_unit OUTPUT\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << service::UnitText({"/usr/bin/syncserver", "--dir", "/var/lib/syncserver"}, "syncserver");
  out.close();
  return out ? 0 : 1;
}
