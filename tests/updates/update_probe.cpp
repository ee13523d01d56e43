// A stand-in for the installed program: it installs the release it is told to and, once
// installed, starts its own path again like the program does. Each start prints the version
// found in the VERSION file beside it, so the test sees which build answered.
//   update_probe ENDPOINT PUBKEY CA_FILE VERSION
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "updates/flow.h"

extern char** environ;

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  auto target = vantrel::updates::running_install();
  if (!target) return 2;
  std::string running;
  std::ifstream(target->folder + "/VERSION") >> running;
  std::cout << "running " << running << std::endl;

  vantrel::updates::UpdaterConfig config;
  config.endpoints = {argv[1]};
  config.pubkey = argv[2];
  config.ca_file = argv[3];
  config.current_version = running;
  auto installed = vantrel::updates::install_update(config, argv[4], *target);
  if (!installed) {
    std::cout << installed.error() << std::endl;
    return 1;
  }
  const std::string self = target->folder + "/" + target->executable;
  argv[0] = const_cast<char*>(self.c_str());
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) {
    std::cout << "could not start again" << std::endl;
    return 1;
  }
  std::cout.flush();
  _exit(0);
}
