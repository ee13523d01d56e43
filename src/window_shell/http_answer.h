#pragma once
// One HTTP-like answer of the shell's custom schemes: the asset scheme's files and the command
// channel's answers alike.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

struct FileHandoff;
class PieceSource;

struct HttpAnswer {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
  // When set, `body` is only the start: these pieces follow while it is being sent, and
  // `body_length` is the length of the whole (-1: not known).
  std::shared_ptr<PieceSource> rest;
  std::int64_t body_length = -1;
  // A file to hand to the requesting page beside this answer, under the page's id for it.
  std::shared_ptr<FileHandoff> handoff;
  std::string handoff_id;
  // Set for a file the page fills: the real answer once its write ended (0 or the error number).
  std::function<HttpAnswer(int)> after_fill;

  // The first header of that name (compared without case), or nothing.
  const std::string* header(std::string_view name) const;
};

}  // namespace vantrel
