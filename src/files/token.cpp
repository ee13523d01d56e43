/*
 * Draws a random UUID and returns its 36 characters, without the terminating zero.
 */
#include "files/token.h"

#include <uuid/uuid.h>

namespace vantrel::files {

std::string new_token() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return std::string(text, 36);
}

}  // namespace vantrel::files
