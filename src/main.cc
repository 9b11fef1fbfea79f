// Process entry: hands the command line to the service layer.
#include "service/command_line.h"

int main(int argc, char** argv) { return service::Main(argc, argv); }
