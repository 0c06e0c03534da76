// The project's repository on the code-hosting service: the side bar's "GitHub" item shows
// and opens it, and self-update builds its release addresses from it. A build setting
// (the CMake cache variable ORV_REPOSITORY_URL); a build that names none has an empty
// address, and the item says so instead of opening anything.
#pragma once

#include <string_view>

#ifndef ORV_REPOSITORY_URL
#define ORV_REPOSITORY_URL ""
#endif

namespace orv_launcher {

inline constexpr std::string_view kRepositoryUrl = ORV_REPOSITORY_URL;
inline constexpr std::string_view kNoRepository = "This build names no repository address.";

}  // namespace orv_launcher
