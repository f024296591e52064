// qelvhost: plays the image editor for one filter run. It reads an image file, lets a filter
// plug-in work on it and writes the result; the repeat parameters that the run leaves can be
// saved and given to a later run, which repeats the filter without a dialog. With --dialog the
// editor opens its window with the image and the plug-in shows its dialog over it; Cancel there
// leaves the image and the parameters as they were and writes nothing. The work is
// CHostProgram's (HostProgram.h).
#include <iostream>
#include <string>
#include <vector>

#include "examples/TestHost/HostProgram.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return CHostProgram(std::cout, std::cerr).Run(args);
}
