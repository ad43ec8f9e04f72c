# Installation and the Debian package, of what the target `livrables` builds (an install does
# not build the rest, tests and benchmarks):
#   bash scripts/installer.sh [PREFIX]         one user (~/.vst3, ~/.lv2), or every user
#   bash scripts/paquet.sh                     build/orvane_1.0.0_amd64.deb
# The bundles go where Linux hosts look for them, PREFIX/lib/vst3 and PREFIX/lib/lv2 (no
# multiarch folder: hosts do not look there). The modules are installed as targets so that
# --strip, which the package takes, strips them too.
get_target_property(sortie_lv2 Orvane_LV2 LIBRARY_OUTPUT_DIRECTORY)
install(TARGETS Orvane_VST3 LIBRARY DESTINATION lib/vst3/Orvane.vst3/Contents/x86_64-linux COMPONENT greffons)
install(TARGETS Orvane_LV2 LIBRARY DESTINATION lib/lv2/Orvane.lv2 COMPONENT greffons)
install(FILES ${sortie_lv2}/manifest.ttl ${sortie_lv2}/dsp.ttl ${sortie_lv2}/ui.ttl DESTINATION lib/lv2/Orvane.lv2 COMPONENT greffons)

install(TARGETS orvane-hote orvane-chef RUNTIME DESTINATION bin COMPONENT programmes)
foreach(programme orvane-hote orvane-chef)
    set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${programme}.1.gz)
    add_custom_command(OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
        COMMAND gzip -9n < ${CMAKE_CURRENT_SOURCE_DIR}/paquet/${programme}.1 > ${page}
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/paquet/${programme}.1)
    list(APPEND pages ${page})
endforeach()
add_custom_target(pages_man ALL DEPENDS ${pages})
install(FILES ${pages} DESTINATION share/man/man1 COMPONENT programmes)
install(FILES paquet/copyright DESTINATION share/doc/orvane COMPONENT programmes)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION share/doc/orvane COMPONENT programmes)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    COMMAND gzip -9n < ${CMAKE_CURRENT_SOURCE_DIR}/paquet/changelog > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/paquet/changelog)
add_custom_target(journal_paquet ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_target(livrables)
add_dependencies(livrables Orvane_VST3 Orvane_LV2 orvane-hote orvane-chef pages_man journal_paquet)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# One package: the two plug-in formats and the two programs are one release, tested together,
# and the host's tests load both formats; a user who wants only one format loses a few MB.
execute_process(COMMAND dpkg-query -W -f=\${Version} juce-modules-source OUTPUT_VARIABLE version_juce)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR Mirelda)
set(CPACK_PACKAGE_CONTACT "Mirelda <${ORVANE_CONTACT}>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://mirelda.audio")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack writes no Built-Using field, which Debian's JUCE asks of every package built with it:
# it follows the Source field's line.
set(CPACK_DEBIAN_PACKAGE_SOURCE "orvane\nBuilt-Using: juce (= ${version_juce})")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "true-peak clipper and limiter plug-in (VST3, LV2)")
# CPack puts the summary first and indents the rest, one paragraph per empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Orvane holds the true peak of audio, between samples as well as on them,
under a ceiling set in dBTP, with an oversampled soft-knee clipper, a
look-ahead limiter, or a blend of the two. An Auto key sets the input gain
for -10 LUFS from six seconds of the track.

This package holds the VST3 and LV2 plug-ins, the headless host
orvane-hote, which renders audio files through them, and the leader
orvane-chef, which lists and sets the instances running on the machine.")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
