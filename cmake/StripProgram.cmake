# veyra_strip_program(PROGRAM SYMBOLS OBJCOPY): moves PROGRAM's debug symbols into the file SYMBOLS and
# strips PROGRAM in place (a twentieth of its size with them), leaving it a debug link to SYMBOLS and
# its build ID, by which gdb finds them. Used when the package installs the program and when the
# bundle copies it.
function(veyra_strip_program program symbols objcopy)
    get_filename_component(symbols_dir ${symbols} DIRECTORY)
    file(MAKE_DIRECTORY ${symbols_dir})
    file(REMOVE ${symbols})
    execute_process(COMMAND ${objcopy} --only-keep-debug ${program} ${symbols} RESULT_VARIABLE status)
    if(status EQUAL 0)
        execute_process(COMMAND ${objcopy} --strip-debug --strip-unneeded --remove-section=.comment
            --add-gnu-debuglink=${symbols} ${program} RESULT_VARIABLE status)
    endif()
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "could not strip ${program} into ${symbols} (${objcopy}: ${status})")
    endif()
    file(CHMOD ${symbols} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
