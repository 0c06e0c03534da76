// The navigator's capture into a save record and its restore from one.
#include "orvane/navigation/navigator.hpp"
#include "orvane/navigation/navigator_save.hpp"

namespace orvane::navigation {

NavigatorSave Navigator::save_state() const { return {}; }

orv_core::Result<Navigator> Navigator::from_save(const orv_content::AssetLookup&, const NavigatorSave&) {
    return orv_core::Error{"The navigator restore is not built yet."};
}

}  // namespace orvane::navigation
