// A stand-in for the installed program. Each start does what the program does at start (settle
// the installation), prints the version found in the VERSION file beside it, so the test sees
// which build answered, and confirms the start as the program does once its window is up.
//   update_probe
//   update_probe ENDPOINT PUBKEY CA_FILE VERSION
// The second form then installs the release it is told to and, once installed, starts the
// installed program again with the same arguments, as the program does.
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "updates/flow.h"

extern char** environ;

namespace u = vantrel::updates;

int main(int argc, char** argv) {
  if (argc != 1 && argc != 5) return 2;
  auto installation = u::running_installation();
  if (installation) u::settle(*installation);
  std::string running;
  std::ifstream(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "VERSION") >> running;
  std::cout << "running " << running << std::endl;
  if (installation) u::confirm_started(*installation);
  if (argc == 1) return 0;

  u::UpdaterConfig config;
  config.endpoints = {argv[1]};
  config.pubkey = argv[2];
  config.ca_file = argv[3];
  config.current_version = running;
  auto installed = u::install_update(config, argv[4], installation);
  if (!installed) {
    std::cout << installed.error() << std::endl;
    return 1;
  }
  const std::string program = installed->string();
  std::vector<char*> args(argv, argv + argc);
  args[0] = const_cast<char*>(program.c_str());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), environ) != 0) {
    std::cout << "could not start again" << std::endl;
    return 1;
  }
  std::cout.flush();
  _exit(0);
}
