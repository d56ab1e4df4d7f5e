# Compiler settings shared by every target of our own (not by third-party code).
function(vistrel_defaults target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wshadow
    # Sources are UTF-8; the ANSI API wants Windows-1252 bytes ("ü" -> 0xFC).
    -finput-charset=UTF-8 -fexec-charset=CP1252)
  if(VISTREL_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()
