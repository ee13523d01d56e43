#pragma once
// The compiled application context: identity, the window, the pages' security policy, the
// updater's settings and the resolved permission grants.
#include "window_shell/context.h"

namespace vantrel {

namespace assets {
class AssetTable;
}

// The seven directives, in order, as one text.
extern const char* const kContentSecurityPolicy;

// Builds the context over `table` (the embedded interface files).
ApplicationContext build_context(const assets::AssetTable& table);

// The same without the asset server, for callers that only read the configuration.
ApplicationContext build_configuration();

}  // namespace vantrel
