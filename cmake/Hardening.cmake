# One INTERFACE target carries the usual hardening of release builds when CONVERTER_HARDENING
# is on: fortified libc calls, stack protector, position-independent executables and full
# RELRO (relocations read-only, bound at start). Every target of ours links it.
option(CONVERTER_HARDENING "Build with the usual hardening flags (release builds)" OFF)

add_library(project_hardening INTERFACE)
if(CONVERTER_HARDENING AND NOT MSVC)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported()
    # _FORTIFY_SOURCE needs the optimizer; the Debug configuration has none.
    target_compile_options(project_hardening INTERFACE
        -fstack-protector-strong
        $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
        $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
    target_link_options(project_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
