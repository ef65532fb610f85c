// COM for the program's one thread: initialized at start-up before the
// windows exist (the folder browser and its path parsing need it) and
// uninitialized at exit, after them.
#pragma once

namespace shared {

void InitializeCom();
void UninitializeCom();

} // namespace shared
