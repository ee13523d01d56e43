/*
 * Asks GIO for each URI's local path without checking that the file exists; an empty or wholly
 * unmappable list gives an empty result.
 */
#include "window_shell/gtk/drop_paths.h"

#include <gio/gio.h>

namespace vantrel::gtk {

std::vector<std::string> local_paths_of(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const auto& uri : uris) {
    GFile* file = g_file_new_for_uri(uri.c_str());
    if (char* path = g_file_get_path(file)) {
      paths.emplace_back(path);
      g_free(path);
    }
    g_object_unref(file);
  }
  return paths;
}

}  // namespace vantrel::gtk
