// What the program tells the window system about itself: its name, its
// version and the icon every window carries.
#pragma once

namespace app {

constexpr const char* ApplicationName = "Velmora";
constexpr const char* ApplicationVersion = "1.1.0";

// Call once the application object exists.
void SetApplicationIdentity();

} // namespace app
