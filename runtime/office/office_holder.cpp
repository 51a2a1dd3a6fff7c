// A program for the tests of the office's lifetime: it starts the office
// (with the workbook its argument names open, when one is given), writes
// the office's private folder on a line of its standard output once the
// office answers, and waits to be killed.
#include <unistd.h>

#include <cstdio>

#include "runtime/office/qvexcel.h"

int main(int argc, char** argv) {
  long handle = 0;
  if (brevant::qvXOpen(argc > 1 ? argv[1] : "", handle) != 0) {
    std::printf("error %s\n", brevant::QvExcelApp().error_text.c_str());
    return 1;
  }
  std::printf("%s\n", brevant::OfficeProcess::instance().private_dir().c_str());
  std::fflush(stdout);
  for (;;) pause();
}
