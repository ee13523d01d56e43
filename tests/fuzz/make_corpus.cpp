// Writes the fuzzer's starting corpus: small well-formed dumps that the fuzzer then mutates.
#include <fstream>
#include <string>

#include "../crash_reporting/dump_fixture.h"
#include "crash_reporting/minidump/writer.h"

int main(int argc, char** argv) {
  // The one argument is the output folder; any other argument count ends the program with 64
  // before a file is written.
  if (argc != 2) return 64;
  using namespace vantrel::minidump;
  auto write = [&](const char* name, const DumpContent& content) {
    auto bytes = encode_minidump(content);
    std::ofstream(std::string(argv[1]) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  auto full = fixture::dump();
  write("full.dmp", full);
  // The second seed copies the first and empties its exception and maps, so the corpus also holds
  // a dump without either.
  auto bare = full;
  bare.exception.reset();
  bare.maps.clear();
  write("no-exception.dmp", bare);
  return 0;
}
