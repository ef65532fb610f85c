# Text files for Windows users: every line ended by CR LF, as Notepad of
# every Windows version shows them.
function(velmora_write_crlf output text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${output}" "${text}")
endfunction()
