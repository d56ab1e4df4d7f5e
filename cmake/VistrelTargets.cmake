# Compiler settings shared by every target of our own (not by third-party code).
function(vistrel_defaults target)
  # Sources are UTF-8. Narrow literals that the programs show hold Windows-1252 bytes as escapes
  # ("\xFC" for "ü"), so that every compiler and every tool reading the code sees the same bytes
  # without a charset flag.
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /utf-8)
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -finput-charset=UTF-8)
  if(VISTREL_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()
