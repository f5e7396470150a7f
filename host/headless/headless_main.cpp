// skarnfeld-headless: runs the game on the headless host with a script of input.
#include <string>
#include <vector>

#include "host/headless/headless_runner.h"

int main(int argc, char** argv) {
  return runHeadlessCommand(std::vector<std::string>(argv + 1, argv + argc));
}
