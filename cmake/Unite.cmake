# Targets of several sources compile them sixteen at a time: each of our files includes the
# framework's headers, which weigh far more than the file itself. CMake's own unity builds include
# each file by its absolute path, so a new clone could never take them from the compiler cache;
# these include it by its path from the build folder, the same in every clone.
# A source with options or definitions of its own stays a translation unit of its own.
function(orvane_unite cible)
    get_target_property(sources ${cible} SOURCES)
    get_target_property(dossier_cible ${cible} SOURCE_DIR)
    set(dossier ${CMAKE_CURRENT_BINARY_DIR}/unite/${cible})
    set(lot "")
    set(dans_lot 0)
    set(numero 0)
    list(LENGTH sources restants)
    foreach(source IN LISTS sources)
        math(EXPR restants "${restants} - 1")
        get_filename_component(chemin ${source} ABSOLUTE BASE_DIR ${dossier_cible})
        get_source_file_property(options ${chemin} COMPILE_OPTIONS)
        get_source_file_property(definitions ${chemin} COMPILE_DEFINITIONS)
        if(chemin MATCHES "\\.cpp$" AND NOT options AND NOT definitions)
            file(RELATIVE_PATH relatif ${dossier} ${chemin})
            string(APPEND lot "#include \"${relatif}\"\n")
            set_source_files_properties(${chemin} PROPERTIES HEADER_FILE_ONLY ON)
            math(EXPR dans_lot "${dans_lot} + 1")
        endif()
        if(lot AND (dans_lot EQUAL 16 OR restants EQUAL 0))
            # Written only when it changes, so a new configuration rebuilds nothing.
            file(CONFIGURE OUTPUT ${dossier}/unite_${numero}.cpp CONTENT "${lot}")
            target_sources(${cible} PRIVATE ${dossier}/unite_${numero}.cpp)
            math(EXPR numero "${numero} + 1")
            set(lot "")
            set(dans_lot 0)
        endif()
    endforeach()
endfunction()
