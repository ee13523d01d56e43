/*
 * Answers "platform" with available set to false and fails every other method.
 */
#include "native_media.h"

namespace vantrel::native_media {

Result<Json> NativeMedia::call(std::string_view method, const Json&) const {
  if (method == "platform") return Json{{"available", false}};
  return fail(kUnsupported);
}

}  // namespace vantrel::native_media
