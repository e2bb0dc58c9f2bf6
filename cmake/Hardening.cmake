# The usual hardening for release builds: fortified libc calls, stack protector,
# position-independent executables and full RELRO (relocations read-only, bound at start).
if(CONVERTER_HARDENING)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported()
    # _FORTIFY_SOURCE needs the optimizer; the Debug configuration has none.
    add_compile_options(-fstack-protector-strong
        $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
        $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
