# The Windows backend, cross-built with cmake/toolchain-mingw-w64-x86_64.cmake against the
# static freeglut and GLEW that scripts/windows-deps.sh builds (MICROMETRO_WINDOWS_DEPS):
# the window over freeglut, GLEW and OpenGL as on Linux (platform/glut), the system's own
# services for the rest. Programs linked with it are GUI programs (no console window) with
# the icon, manifest and version information of platform/windows/micrometro.rc.in.
#
# Also here, since the runtime's unit and end-to-end tests run on the Linux and headless
# builds: the backend's own unit tests (GoogleTest built from Debian's sources, run under
# Wine by ctest) and the test programs the Wine end-to-end tests drive (tests/windows/).
if(NOT WIN32)
  message(FATAL_ERROR "MICROMETRO_PLATFORM=windows cross-builds: configure with "
    "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake")
endif()

find_package(OpenGL REQUIRED)
find_package(FreeGLUT CONFIG REQUIRED)
set(GLEW_USE_STATIC_LIBS ON)
find_package(GLEW REQUIRED)

# The headless backend and the runtime's test programs are POSIX programs.
set_target_properties(micrometro_platform_headless PROPERTIES EXCLUDE_FROM_ALL TRUE)
set(MICROMETRO_TESTS OFF)
set(MICROMETRO_BENCHMARKS OFF)

# The icon, made from the desktop icon in the sizes Windows shows.
find_program(MICROMETRO_IMAGEMAGICK NAMES convert-im6.q16 convert-im6 convert REQUIRED)
set(windows_icon ${CMAKE_BINARY_DIR}/micrometro.ico)
add_custom_command(OUTPUT ${windows_icon}
  COMMAND ${MICROMETRO_IMAGEMAGICK} ${CMAKE_SOURCE_DIR}/packaging/micrometro.png
    -define icon:auto-resize=128,64,48,32,24,16 ${windows_icon}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/micrometro.png
  COMMENT "Converting the program icon" VERBATIM)
set(MICROMETRO_ICON ${windows_icon})
set(MICROMETRO_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/micrometro.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/micrometro.rc.in ${CMAKE_BINARY_DIR}/micrometro.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/micrometro.rc PROPERTIES
  OBJECT_DEPENDS "${windows_icon};${MICROMETRO_MANIFEST}")

file(GLOB windows_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/windows/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/glut/*.cpp)
add_library(micrometro_platform_windows OBJECT ${windows_sources}
  ${CMAKE_BINARY_DIR}/micrometro.rc)
target_include_directories(micrometro_platform_windows PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(micrometro_platform_windows PUBLIC micrometro_platform_common
  FreeGLUT::freeglut_static GLEW::GLEW OpenGL::GL winspool gdi32 user32 Threads::Threads)
# A GUI program, stripped in release builds.
target_link_options(micrometro_platform_windows INTERFACE -mwindows $<$<CONFIG:Release>:-s>)

option(MICROMETRO_WINDOWS_TESTS "Build the Windows backend's tests and test programs" ON)
if(MICROMETRO_WINDOWS_TESTS)
  enable_testing()
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/windows ${CMAKE_BINARY_DIR}/tests/windows)
endif()
