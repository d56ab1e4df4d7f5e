# Compiler settings shared by every target of our own (not by third-party code).
function(vistrel_defaults target)
  # Sources are UTF-8; the ANSI API wants Windows-1252 bytes ("ü" -> 0xFC).
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /source-charset:utf-8 /execution-charset:windows-1252)
    return()
  endif()
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wshadow -finput-charset=UTF-8 -fexec-charset=CP1252)
  if(VISTREL_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()
