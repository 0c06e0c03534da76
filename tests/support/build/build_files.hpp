// The files of the build that the tests start, read and write: the game program, its test
// variants, the picture and sound folders, the player's key guide.
//
// The build names each by a path relative to the folder of the test executable that uses
// it (ORV_REL_<NAME>), and this header turns that into the full path at run time. An
// absolute path on the compile line would differ in every clone, and ccache would compile
// every file of the executable anew in a fresh one (CI's).
#pragma once

namespace orv_test::build {

// The path `relative` to the running executable's folder, kept for the life of the process.
const char* beside_executable(const char* relative);

}  // namespace orv_test::build

#ifdef ORV_REL_ORVANE_BINARY
#define ORVANE_BINARY (::orv_test::build::beside_executable(ORV_REL_ORVANE_BINARY))
#endif
#ifdef ORV_REL_ORVANE_FIXTURE_BINARY
#define ORVANE_FIXTURE_BINARY (::orv_test::build::beside_executable(ORV_REL_ORVANE_FIXTURE_BINARY))
#endif
#ifdef ORV_REL_ORV_LAUNCHER_FIXTURE_BINARY
#define ORV_LAUNCHER_FIXTURE_BINARY (::orv_test::build::beside_executable(ORV_REL_ORV_LAUNCHER_FIXTURE_BINARY))
#endif
#ifdef ORV_REL_ORV_CAPTURE_DIR
#define ORV_CAPTURE_DIR (::orv_test::build::beside_executable(ORV_REL_ORV_CAPTURE_DIR))
#endif
#ifdef ORV_REL_ORV_LISTEN_DIR
#define ORV_LISTEN_DIR (::orv_test::build::beside_executable(ORV_REL_ORV_LISTEN_DIR))
#endif
#ifdef ORV_REL_ORV_LAUNCHER_CAPTURES
#define ORV_LAUNCHER_CAPTURES (::orv_test::build::beside_executable(ORV_REL_ORV_LAUNCHER_CAPTURES))
#endif
#ifdef ORV_REL_ORV_CONTROLS_DOC
#define ORV_CONTROLS_DOC (::orv_test::build::beside_executable(ORV_REL_ORV_CONTROLS_DOC))
#endif
