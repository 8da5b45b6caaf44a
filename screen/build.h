// Which of the two builds of the library this is: the configurator's or the directory editor's.
// The build system defines exactly one of the two macros; everything else asks the trait.
#pragma once

namespace screen {

enum class Build { dkcfg, teledit };

#if defined(SCREEN_BUILD_DKCFG) && SCREEN_BUILD_DKCFG && !(defined(SCREEN_BUILD_TELEDIT) && SCREEN_BUILD_TELEDIT)
inline constexpr Build kBuild = Build::dkcfg;
#elif defined(SCREEN_BUILD_TELEDIT) && SCREEN_BUILD_TELEDIT && !(defined(SCREEN_BUILD_DKCFG) && SCREEN_BUILD_DKCFG)
inline constexpr Build kBuild = Build::teledit;
#else
#error "define exactly one of SCREEN_BUILD_DKCFG=1 and SCREEN_BUILD_TELEDIT=1"
#endif

inline constexpr bool kDkcfgBuild = kBuild == Build::dkcfg;

}  // namespace screen
