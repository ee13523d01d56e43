#pragma once
// Serving the embedded interface files over the window's asset scheme.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_table.h"
#include "window_shell/http_answer.h"

namespace vantrel::assets {

// The table compiled into this executable.
const AssetTable& embedded_table();

// Answers one request of the asset scheme; `csp` is the configured policy text, `origin`
// the window's own origin ("vantrel://localhost"); pages get the policy header, extended with
// their nonces and the script hashes, only when `csp` is not empty. Only the address is examined: the method,
// headers and body of the request never change the answer. A file larger than its first piece
// comes back as that piece with `rest` decompressing the remainder, which reads from `table`:
// the table must outlive it. Pure: no GTK, safe to call from any thread.
HttpAnswer serve(const AssetTable& table, std::string_view uri, std::string_view csp, std::string_view origin);

// The script the shell injects into its own pages, as text.
std::string_view page_internals_script();

}  // namespace vantrel::assets
