# The LV2 bundle's description, completed after JUCE's build step has written it (main.cpp): the
# plug-in's class, the parameters' units and steps, and the maintainer's e-mail. source/CMakeLists.txt
# includes this right after making the module: a step after a target's build is given in the folder
# that makes the target.
add_executable(orvane-unites-lv2 ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_include_directories(orvane-unites-lv2 PRIVATE ${PROJECT_SOURCE_DIR}/source)
target_compile_options(orvane-unites-lv2 PRIVATE ${ORVANE_WARNINGS})
add_custom_command(TARGET Orvane_LV2 POST_BUILD
    COMMAND orvane-unites-lv2 "$<TARGET_PROPERTY:Orvane,JUCE_LV2URI>" ${ORVANE_CONTACT} "$<TARGET_FILE_DIR:Orvane_LV2>/dsp.ttl"
    VERBATIM)
add_dependencies(Orvane_LV2 orvane-unites-lv2)
# A new version of it makes the bundle again, which runs both steps.
set_property(TARGET Orvane_LV2 APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:orvane-unites-lv2>)
